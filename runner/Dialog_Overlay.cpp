/*
 * Keeps the stack of drawn dialogs over the running game in the runner state. While any dialog or
 * the debug window exists, it sets them as the present hook and the event filter. Overlay_Show and
 * Overlay_Tick both end with Overlay_Hook, so the hooks always match what is shown. PresentOver
 * paints the dialogs from bottom to top, then the debug window.
 */
#include "runner/Dialog_Overlay.h"

#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_State.h"
#include "runner/Debug_Window.h"
#include "runner/Runner_State.h"

#include <algorithm>

namespace vl {

namespace {

std::vector<std::unique_ptr<CDrawnDialog>>& Shown() {
  return RunnerState().ru_overlays.Get().ov_shown;
}

// The game's frame with the overlays and the debug window over it.
void PresentOver() {
  int32_t width = 0, height = 0;
  if (!Frame_Begin(width, height)) return;
  for (const auto& dialog : Shown()) dialog->Paint(width, height);
  if (CDebugWindow* debug = DebugWindow()) debug->Paint(width, height);
  Frame_End();
  // Drawn afresh each time: a repaint draws them again over the game's last frame.
  FrameState().fs_shown = false;
}

bool TakeOver(const REvent& event) {
  auto& shown = Shown();
  if (!shown.empty()) {
    CDrawnDialog& top = *shown.back();
    const bool pointer = event.ev_kind == EEventKind::MouseMove || event.ev_kind == EEventKind::MouseDown ||
                         event.ev_kind == EEventKind::MouseUp || event.ev_kind == EEventKind::WheelUp ||
                         event.ev_kind == EEventKind::WheelDown;
    const bool escape =
        (event.ev_kind == EEventKind::KeyDown || event.ev_kind == EEventKind::KeyUp) && event.ev_key == 27;
    // Only the top dialog hears events: pointer events inside it, and Esc pressed or released
    // anywhere.
    if ((pointer && top.Covers(event.ev_x, event.ev_y)) || escape) {
      top.OnEvent(event);
      // Mouse moves also reach the game and the debug window; every other event taken here is
      // consumed.
      return event.ev_kind != EEventKind::MouseMove;
    }
  }
  CDebugWindow* debug = DebugWindow();
  return debug && debug->Take(event);
}

} // namespace

void Overlay_Show(std::unique_ptr<CDrawnDialog> dialog) {
  Shown().push_back(std::move(dialog));
  Overlay_Hook();
}

void Overlay_Tick() {
  auto& shown = Shown();
  for (const auto& dialog : shown) dialog->Tick();
  // Finished dialogs are removed after ticking, so one that finishes in its own Tick goes in the
  // same call.
  std::erase_if(shown, [](const std::unique_ptr<CDrawnDialog>& dialog) { return dialog->Done(); });
  Overlay_Hook();
}

void Overlay_Hook() {
  const bool any = !Shown().empty() || DebugWindow();
  GraphicsState().gs_host.gh_present = any ? PresentOver : nullptr;
  RunnerState().ru_filter = any ? TakeOver : nullptr;
}

} // namespace vl
