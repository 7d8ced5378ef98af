#pragma once
// The render device on OpenGL 3.3 core or OpenGL ES 3.0, the same on every context provider: the SDL
// game window and EGL without a display server (headless). Only the graphics floor's users and the
// program link this library.

#include "platform/Platform_Render.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vl {

// Where an OpenGL 3.3 core or OpenGL ES 3.0 context comes from.
class TGlContext {
public:
  virtual ~TGlContext() = default;
  virtual bool MakeCurrent() = 0;
  // Whether the context is OpenGL ES; the address of one of its functions ("glClear"), or null.
  virtual bool IsEs() const = 0;
  virtual void* Proc(const char* name) = 0;
  // Whether a window's default framebuffer receives presents; without one presenting shows nothing.
  virtual bool HasWindow() const = 0;
  // The default framebuffer's size in pixels.
  virtual void DrawableSize(int32_t& width, int32_t& height) = 0;
  virtual void SwapBuffers() = 0;
  virtual void SetSwapInterval(int32_t interval) = 0;
  virtual void WaitForRetrace() = 0;
};

// Null when the context cannot be made current or is neither OpenGL 3.3 core nor OpenGL ES 3.0.
std::unique_ptr<TRenderDevice> CreateGlDevice(std::unique_ptr<TGlContext> context,
                                              const RDeviceRequest& request);

// Whether contexts are to be OpenGL ES 3.0, as the browser's are: the environment's VL_GL is "es".
bool GlEsWanted();

// Devices on EGL's surfaceless platform (Mesa), made when an operation first needs the driver. When
// no such context can be had, one line on standard error says so and the null device stands in,
// so that the game still runs.
std::unique_ptr<TRenderFactory> CreateEglRenderFactory();
// "OpenGL <version> (<renderer>)" of the context EGL gives without a window; empty without one.
std::string EglOpenGlVersion();

} // namespace vl
