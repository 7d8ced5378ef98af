/*
 * Declares a table with one function pointer for each SDL call the backend makes, so each call
 * goes through a pointer instead of a direct call into SDL. A single list macro names the
 * functions. The table struct expands that list into members whose types come from the SDL
 * headers. LoadSdl and Sdl are the only entry points: LoadSdl must succeed before Sdl hands out
 * the table, and a failure reports its reason through the string argument. Calls then read as
 * Sdl().SDL_Name(arguments), with the same signature the header declares.
 */
#pragma once
// SDL, opened when the first window backend is made: a headless run never loads it, nor the display,
// sound and input libraries it brings, which would take longer to load than a small game takes to
// run. The backend calls SDL through this table only.

#include <SDL.h>
#include <SDL_shape.h>
#include <string>

namespace vl {

// X-macro list: each X(name) entry is handed to whatever macro the caller passes as X. To add a
// call, insert X(SDL_Name) and keep the trailing backslash on every line but the last. The list is
// in ASCII order, which is why the lowercase SDL_free comes after all the capitalized names. Every
// name must be declared by SDL.h or SDL_shape.h, the latter for the shaped-window calls, because
// the table takes each member's type from that declaration. A misspelled or absent name therefore
// stops compilation. Passing a different X walks the same names again, so any code built from this
// list stays in step with it.
#define VL_SDL_FUNCTIONS(X)                                                                                  \
  X(SDL_CloseAudioDevice)                                                                                    \
  X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                      \
  X(SDL_CreateRenderer)                                                                                      \
  X(SDL_CreateShapedWindow)                                                                                  \
  X(SDL_CreateSystemCursor)                                                                                  \
  X(SDL_CreateTexture)                                                                                       \
  X(SDL_CreateWindow)                                                                                        \
  X(SDL_Delay)                                                                                               \
  X(SDL_DestroyRenderer)                                                                                     \
  X(SDL_DestroyTexture)                                                                                      \
  X(SDL_DestroyWindow)                                                                                       \
  X(SDL_FreeCursor)                                                                                          \
  X(SDL_FreeSurface)                                                                                         \
  X(SDL_GL_CreateContext)                                                                                    \
  X(SDL_GL_DeleteContext)                                                                                    \
  X(SDL_GL_GetCurrentContext)                                                                                \
  X(SDL_GL_GetDrawableSize)                                                                                  \
  X(SDL_GL_GetProcAddress)                                                                                   \
  X(SDL_GL_MakeCurrent)                                                                                      \
  X(SDL_GL_SetAttribute)                                                                                     \
  X(SDL_GL_SetSwapInterval)                                                                                  \
  X(SDL_GL_SwapWindow)                                                                                       \
  X(SDL_GameControllerAddMapping)                                                                            \
  X(SDL_GameControllerClose)                                                                                 \
  X(SDL_GameControllerGetAxis)                                                                               \
  X(SDL_GameControllerGetButton)                                                                             \
  X(SDL_GameControllerGetJoystick)                                                                           \
  X(SDL_GameControllerName)                                                                                  \
  X(SDL_GameControllerOpen)                                                                                  \
  X(SDL_GetClipboardText)                                                                                    \
  X(SDL_GetCurrentDisplayMode)                                                                               \
  X(SDL_GetCurrentVideoDriver)                                                                               \
  X(SDL_GetGlobalMouseState)                                                                                 \
  X(SDL_GetModState)                                                                                         \
  X(SDL_GetMouseFocus)                                                                                       \
  X(SDL_GetMouseState)                                                                                       \
  X(SDL_GetPerformanceCounter)                                                                               \
  X(SDL_GetPerformanceFrequency)                                                                             \
  X(SDL_GetVersion)                                                                                          \
  X(SDL_GetWindowBordersSize)                                                                                \
  X(SDL_GetWindowDisplayIndex)                                                                               \
  X(SDL_GetWindowFlags)                                                                                      \
  X(SDL_GetWindowPosition)                                                                                   \
  X(SDL_GetWindowSize)                                                                                       \
  X(SDL_GetWindowTitle)                                                                                      \
  X(SDL_HasClipboardText)                                                                                    \
  X(SDL_HideWindow)                                                                                          \
  X(SDL_Init)                                                                                                \
  X(SDL_InitSubSystem)                                                                                       \
  X(SDL_IsGameController)                                                                                    \
  X(SDL_JoystickClose)                                                                                       \
  X(SDL_JoystickGetAttached)                                                                                 \
  X(SDL_JoystickGetAxis)                                                                                     \
  X(SDL_JoystickGetButton)                                                                                   \
  X(SDL_JoystickGetDeviceInstanceID)                                                                         \
  X(SDL_JoystickGetHat)                                                                                      \
  X(SDL_JoystickInstanceID)                                                                                  \
  X(SDL_JoystickName)                                                                                        \
  X(SDL_JoystickNumAxes)                                                                                     \
  X(SDL_JoystickNumButtons)                                                                                  \
  X(SDL_JoystickNumHats)                                                                                     \
  X(SDL_JoystickOpen)                                                                                        \
  X(SDL_LogSetOutputFunction)                                                                                \
  X(SDL_NumJoysticks)                                                                                        \
  X(SDL_OpenAudioDevice)                                                                                     \
  X(SDL_PauseAudioDevice)                                                                                    \
  X(SDL_PollEvent)                                                                                           \
  X(SDL_Quit)                                                                                                \
  X(SDL_QuitSubSystem)                                                                                       \
  X(SDL_RenderClear)                                                                                         \
  X(SDL_RenderCopy)                                                                                          \
  X(SDL_RenderPresent)                                                                                       \
  X(SDL_SetClipboardText)                                                                                    \
  X(SDL_SetCursor)                                                                                           \
  X(SDL_SetModState)                                                                                         \
  X(SDL_SetRenderDrawColor)                                                                                  \
  X(SDL_SetTextureBlendMode)                                                                                 \
  X(SDL_SetWindowAlwaysOnTop)                                                                                \
  X(SDL_SetWindowBordered)                                                                                   \
  X(SDL_SetWindowFullscreen)                                                                                 \
  X(SDL_SetWindowMinimumSize)                                                                                \
  X(SDL_SetWindowOpacity)                                                                                    \
  X(SDL_SetWindowPosition)                                                                                   \
  X(SDL_SetWindowResizable)                                                                                  \
  X(SDL_SetWindowShape)                                                                                      \
  X(SDL_SetWindowSize)                                                                                       \
  X(SDL_SetWindowTitle)                                                                                      \
  X(SDL_ShowCursor)                                                                                          \
  X(SDL_ShowMessageBox)                                                                                      \
  X(SDL_ShowSimpleMessageBox)                                                                                \
  X(SDL_ShowWindow)                                                                                          \
  X(SDL_UpdateTexture)                                                                                       \
  X(SDL_WarpMouseGlobal)                                                                                     \
  X(SDL_WarpMouseInWindow)                                                                                   \
  X(SDL_free)

// Holds one member per list entry, named exactly like the SDL function it stands for. A
// default-made RSdlApi holds only null pointers. Sdl returns it by const reference, so callers can
// call through the pointers but cannot reassign them. The members share their names with SDL's
// global functions. Sdl().SDL_Delay(10) goes through the table, but a bare SDL_Delay(10) in
// backend code would call the header's function directly and skip the table. Calls therefore need
// the Sdl() prefix.
struct RSdlApi {
// The leading :: makes the lookup find SDL's global declaration rather than the member being
// declared with the same name. Without it, the name inside decltype could resolve to different
// declarations before and after the class is complete, which the language rejects. For
// X(SDL_Delay) this expands to decltype(&::SDL_Delay) SDL_Delay = nullptr;, a pointer to a
// function that takes a Uint32 and returns void. The helper macro is undefined right after this
// single use, so the short name does not leak to files that include this header.
#define VL_SDL_POINTER(f) decltype(&::f) f = nullptr;
  // Expands the list once inside the struct. Member order, and so the struct's layout, follows the
  // order of the list. Reordering entries changes the layout but not any call written by member
  // name. Removing an entry breaks every call that still names it, at compile time.
  VL_SDL_FUNCTIONS(VL_SDL_POINTER)
#undef VL_SDL_POINTER
};

// Opens SDL once; false, with the reason in error, when it cannot be.
bool LoadSdl(std::string& error);
// The functions; only reached after LoadSdl succeeded.
const RSdlApi& Sdl();

} // namespace vl
