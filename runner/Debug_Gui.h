#pragma once
// Dear ImGui on the runner's own drawing: a UI layer drawn over the game at the window's
// resolution (the debug window and its listings), fed with the window's events. Its triangles go
// through the 2D primitive builder, cut to their clip rectangles on the processor.

#include "platform/Platform_Events.h"

#include <cstdint>
#include <string>

struct ImGuiContext;
struct ImDrawData;

namespace vl {

class CGuiLayer {
public:
  CGuiLayer();
  ~CGuiLayer();
  CGuiLayer(const CGuiLayer&) = delete;
  CGuiLayer& operator=(const CGuiLayer&) = delete;

  // Takes a window event; true when the UI keeps it from the game (the pointer over one of its
  // windows, or typing into one of its fields).
  bool Take(const REvent& event);
  // Begins a UI frame of width × height client pixels, seconds after the last; later ImGui calls
  // build it until Render draws it into the frame being drawn over the game.
  void Begin(int32_t width, int32_t height, double seconds);
  void Render();
  // Whether the UI asked to be drawn again (an animation, a blinking caret).
  bool Busy() const;

private:
  void Use() const;
  void Draw(const ImDrawData& data);

  ImGuiContext* gl_context = nullptr;
  int32_t gl_atlas = -1;    // the font atlas's texture, made on the first frame
  std::string gl_clipboard; // the text ImGui last asked the clipboard for
};

} // namespace vl
