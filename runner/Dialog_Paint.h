#pragma once
// What the runner's drawn dialogs are made of: fonts by name, images with a transparent colour,
// filled and outlined rectangles, and the modal loop that shows a dialog over the game.

#include "platform/Platform_Events.h"
#include "platform/Platform_Windows.h"
#include "runner/Dialog_State.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace vl {

class CFont;
class TBitmap32;

// The look shared by dialogs without one of the game's: colours 0xBBGGRR.
inline constexpr int32_t kDialogFace = 0xF0F0F0, kDialogOutline = 0x808080, kDialogCaption = 0x993300;
inline constexpr int32_t kDialogSelection = 0xD77800;

std::unique_ptr<CFont> Dialog_Font(const RDialogFont& look);
// A texture of its own of an image, the pixels of the transparent colour (0xBBGGRR) made clear;
// -1 for an empty image.
int32_t Dialog_Texture(const TBitmap32& image, std::optional<int32_t> transparent = std::nullopt);
void Dialog_Fill(const RRect& r, int32_t colour, double alpha = 1);
void Dialog_Outline(const RRect& r, int32_t colour, double alpha = 1);
bool Dialog_Inside(const RRect& r, int32_t x, int32_t y);

// Where a dialog of w × h goes in a client area (client: its place on the screen, the window's
// client size): left and top are screen coordinates, negative to centre on that axis; a dialog
// larger than the client area is scaled down to fit, and kept inside it. x, y are client pixels of
// its top-left corner.
struct RDialogPlace {
  int32_t dp_x = 0, dp_y = 0;
  double dp_scale = 1;
};
RDialogPlace DialogPlace(int32_t w, int32_t h, int32_t left, int32_t top, const RRect& client);

// Draws from here on in the dialog's own pixels, at its place in the frame (width × height).
void Dialog_Camera(const RDialogPlace& place, int32_t width, int32_t height);
// Places a dialog of w × h in the frame (as DialogPlace, left and top screen coordinates or -1) and
// draws from here on in its pixels.
RDialogPlace Dialog_Begin(int32_t w, int32_t h, int32_t left, int32_t top, int32_t width, int32_t height);
// The face of a dialog of w × h under a caption bar of the given height, with its caption.
void Dialog_Frame(int32_t w, int32_t h, int32_t bar, const CFont& font, std::string_view caption);
// A vertical scroll bar for a view of visible of total pixels or lines, scrolled down by top.
void Dialog_ScrollBar(const RRect& bar, int32_t total, int32_t visible, int32_t top);
// A push button; lit for the default one or the one under the pointer.
void Dialog_Button(const RRect& r, std::string_view label, const CFont& font, bool lit);

// A dialog the runner draws over the game: it takes the events while shown, and draws itself when
// something changed.
class CDrawnDialog : public TEventSink {
public:
  // What time does to it (a video's pictures, a delay running out).
  virtual void Tick() {}
  virtual bool Done() const = 0;
  // Whether something changed since it was last painted.
  virtual bool Dirty() const = 0;
  // Draws it into the frame being drawn over the game, width × height client pixels.
  virtual void Paint(int32_t width, int32_t height) = 0;
  // Whether a point of the client area lies on it, as last painted.
  virtual bool Covers(int32_t /*x*/, int32_t /*y*/) const { return true; }
  // Ticks, then draws and presents it over the game when something changed; false when nothing
  // can be drawn.
  bool Draw();
};

// Shows the dialog until it is done, or nothing more can come (a replay used up, the game
// stopping); false when it could not be drawn at all.
bool Modal_Run(CDrawnDialog& dialog);

} // namespace vl
