#pragma once
// The runner's windows shown over the game while it goes on: a splash in a window of its own that
// does not interrupt the game, the game information that does not pause it, and the debug window.
// They are painted over every frame presented, the newest on top; the pointer's events over one of
// them, and Esc, go to the newest, the rest to the game. Each goes once it is done.

#include "runner/Dialog_Paint.h"

#include <memory>
#include <vector>

namespace vl {

struct ROverlays {
  std::vector<std::unique_ptr<CDrawnDialog>> ov_shown;
};

void Overlay_Show(std::unique_ptr<CDrawnDialog> dialog);
// After each step: time passes for them, and those done go.
void Overlay_Tick();
// The hooks into presenting and into the events, while an overlay or the debug window is there.
void Overlay_Hook();

} // namespace vl
