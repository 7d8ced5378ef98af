/*
 * Gathers the OpenGL entry points the render device calls into one table of function pointers,
 * RGlApi, filled at run time through a lookup the caller passes in. The two X-macro lists name
 * each function once without its gl prefix, and each expansion turns a name either into a member
 * whose type comes from the matching prototype in glcorearb.h or into a load step that asks the
 * lookup for the gl-prefixed name. The shared list is loaded for every context, while the
 * desktop-only list is loaded only when the context is not OpenGL ES, so on ES those members keep
 * their null default. Load has to run before any member is called, and its result tells whether
 * every function requested for that kind of context was found. Adding a function means adding one
 * X(name) line to the right list; the member, its type and its load step all follow from it.
 */
#pragma once
// The OpenGL functions the render device calls, taken through the context that makes them current
// (eglGetProcAddress, SDL_GL_GetProcAddress, or the browser's own), so that one device runs on
// desktop OpenGL 3.3 core and on OpenGL ES 3.0 (and so WebGL 2) whatever library provides them.

#define GL_GLEXT_PROTOTYPES 1 // only for the types of the pointers below; nothing links them
#include <GL/glcorearb.h>

namespace vl {

// Those OpenGL ES 3.0 and OpenGL 3.3 core share.
#define VL_GL_FUNCTIONS(X)                                                                                   \
  X(ActiveTexture)                                                                                           \
  X(AttachShader)                                                                                            \
  X(BindBuffer)                                                                                              \
  X(BindFramebuffer)                                                                                         \
  X(BindRenderbuffer)                                                                                        \
  X(BindSampler)                                                                                             \
  X(BindTexture)                                                                                             \
  X(BindVertexArray)                                                                                         \
  X(BlendEquation)                                                                                           \
  X(BlendFunc)                                                                                               \
  X(BlendFuncSeparate)                                                                                       \
  X(BlitFramebuffer)                                                                                         \
  X(BufferData)                                                                                              \
  X(BufferSubData)                                                                                           \
  X(CheckFramebufferStatus)                                                                                  \
  X(Clear)                                                                                                   \
  X(ClearColor)                                                                                              \
  X(ClearDepthf)                                                                                             \
  X(CompileShader)                                                                                           \
  X(CreateProgram)                                                                                           \
  X(CreateShader)                                                                                            \
  X(CullFace)                                                                                                \
  X(DeleteBuffers)                                                                                           \
  X(DeleteFramebuffers)                                                                                      \
  X(DeleteProgram)                                                                                           \
  X(DeleteRenderbuffers)                                                                                     \
  X(DeleteSamplers)                                                                                          \
  X(DeleteShader)                                                                                            \
  X(DeleteTextures)                                                                                          \
  X(DeleteVertexArrays)                                                                                      \
  X(DepthFunc)                                                                                               \
  X(DepthMask)                                                                                               \
  X(Disable)                                                                                                 \
  X(DisableVertexAttribArray)                                                                                \
  X(DrawArrays)                                                                                              \
  X(Enable)                                                                                                  \
  X(EnableVertexAttribArray)                                                                                 \
  X(FramebufferRenderbuffer)                                                                                 \
  X(FramebufferTexture2D)                                                                                    \
  X(FrontFace)                                                                                               \
  X(GenBuffers)                                                                                              \
  X(GenFramebuffers)                                                                                         \
  X(GenRenderbuffers)                                                                                        \
  X(GenSamplers)                                                                                             \
  X(GenTextures)                                                                                             \
  X(GenVertexArrays)                                                                                         \
  X(GetError)                                                                                                \
  X(GetIntegerv)                                                                                             \
  X(GetProgramiv)                                                                                            \
  X(GetShaderiv)                                                                                             \
  X(GetString)                                                                                               \
  X(GetUniformLocation)                                                                                      \
  X(LinkProgram)                                                                                             \
  X(PixelStorei)                                                                                             \
  X(ReadPixels)                                                                                              \
  X(RenderbufferStorage)                                                                                     \
  X(RenderbufferStorageMultisample)                                                                          \
  X(SamplerParameteri)                                                                                       \
  X(Scissor)                                                                                                 \
  X(ShaderSource)                                                                                            \
  X(TexImage2D)                                                                                              \
  X(TexParameteri)                                                                                           \
  X(TexSubImage2D)                                                                                           \
  X(Uniform1f)                                                                                               \
  X(Uniform1i)                                                                                               \
  X(Uniform2f)                                                                                               \
  X(Uniform2fv)                                                                                              \
  X(Uniform3fv)                                                                                              \
  X(Uniform4fv)                                                                                              \
  X(UniformMatrix3fv)                                                                                        \
  X(UniformMatrix4fv)                                                                                        \
  X(UseProgram)                                                                                              \
  X(VertexAttribPointer)                                                                                     \
  X(Viewport)

// Those only desktop OpenGL has; null on OpenGL ES.
#define VL_GL_DESKTOP_FUNCTIONS(X) X(ProvokingVertex)

// One pointer per listed function, each null until Load fills it, plus the es flag, which tells
// callers whether the desktop-only members such as ProvokingVertex were requested at all or are
// null because the context is OpenGL ES.
struct RGlApi {
// decltype(&::glName) takes the exact pointer type from the prototype that GL_GLEXT_PROTOTYPES
// makes visible, so every call through a member is checked against the real signature. The
// prototypes are used here only for their types, so no OpenGL library needs to provide those
// symbols at link time.
#define VL_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
  // Expands to one member per shared function; X(Clear), for example, becomes a member named
  // Clear, of the type of &glClear, initialised to nullptr.
  VL_GL_FUNCTIONS(VL_GL_MEMBER)
  VL_GL_DESKTOP_FUNCTIONS(VL_GL_MEMBER)
#undef VL_GL_MEMBER
  bool es = false; // OpenGL ES: no BGRA formats, flat shading from the last vertex

  // Takes every function from proc ("glClear" to its address); false when one is missing.
  template <class Proc>
  bool Load(Proc proc, bool isEs) {
    // Stored first, so the flag always matches the set of functions this call tried to load, even
    // when Load then returns false.
    es = isEs;
    // all starts true and each load step can only turn it false, so one missing function makes the
    // whole result false while every remaining function is still tried and stored.
    bool all = true;
// Each step pastes gl before the name ("gl" #name gives "glClear"), stores whatever proc returns
// cast to the member's type, and keeps all true only if that pointer is non-null. The assignment
// sits on the left of && so it runs even after all has gone false; with all on the left,
// short-circuiting would skip every load after the first failure and leave those members null.
#define VL_GL_LOAD(name) all = (name = reinterpret_cast<decltype(name)>(proc("gl" #name))) && all;
    // Loads every shared function in list order; a proc that returns null for any of them leaves
    // that member null and makes Load return false, and a member that was set is kept even then.
    VL_GL_FUNCTIONS(VL_GL_LOAD)
    if (!es) {
      // Skipped on OpenGL ES, so a context without ProvokingVertex does not make Load fail there;
      // the member is simply not touched and, on a fresh table, stays null.
      VL_GL_DESKTOP_FUNCTIONS(VL_GL_LOAD)
    }
#undef VL_GL_LOAD
    // True only when every function requested for this kind of context was found; the caller gets
    // just this flag, and to learn which function was missing it has to test the members for null.
    return all;
  }
};

} // namespace vl
