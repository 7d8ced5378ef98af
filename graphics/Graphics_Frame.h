#pragma once
// Frames drawn over the game at the window's resolution, as the runner's dialogs are: the last room
// frame as the window shows it (scaled into its port, the bands around it), drawn over in client
// pixels and presented in place of it until closed. And the frames presented between two steps'
// frames, counted so that one of them can be captured as the window showed it.

#include "graphics/Graphics_Device.h"
#include "image/BM32_Bitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vl {

struct RFrameState {
  int32_t fs_texture = -1; // the pool's render target of the window's size, -1 none
  int32_t fs_width = 0, fs_height = 0;
  bool fs_shown = false;    // the window shows the frame drawn over the game
  bool fs_drawing = false;  // between Frame_Begin and Frame_End
  int32_t fs_presented = 0; // frames presented since counting started
  // The frames (from 1) to capture, and those captured.
  std::vector<int32_t> fs_wanted;
  std::vector<std::pair<int32_t, std::unique_ptr<TBitmap32>>> fs_captured;
  // What drawing over the game set aside, put back at its end.
  std::array<double, 5> fs_camera{};
  RRect fs_viewport{};
  bool fs_3d = false;
  RRenderStates fs_states;
  RMatrix fs_world = MatrixIdentity(); // the game's world transform, drawn without
};

RFrameState& FrameState();

// Begins a frame over the game, width × height client pixels with (0, 0) at the top left, drawn
// with the ordinary drawing functions in the default render states; false when there is no device.
bool Frame_Begin(int32_t& width, int32_t& height);
// Presents the frame; the window shows it, also when repainted, until Frame_Close.
void Frame_End();
// The window shows the game's own frame again.
void Frame_Close();
// Whether the window shows a frame drawn over the game, and presenting that frame again (a repaint).
bool Frame_Shown();
void Frame_Represent();

// Counting starts again: the frames presented from now on are numbered from 1, and those of
// frames are captured as presented.
void Frame_CountFrom(std::vector<int32_t> frames);
// A frame was presented: counted, and captured when it is wanted.
void Frame_Presented();
// The capture of that frame, null when it was never presented.
std::unique_ptr<TBitmap32> Frame_TakeCapture(int32_t frame);

} // namespace vl
