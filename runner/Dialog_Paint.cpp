/*
 * Builds the drawing pieces shared by the runner's dialogs and runs the modal loop that shows one
 * of them. DialogPlace works out a scale and a client-pixel offset. Dialog_Camera turns these into
 * a camera so that later draws use the dialog's own pixels, and Dialog_Begin does both from the
 * window's client area. CDrawnDialog::Draw ticks a dialog and, only when it reports a change,
 * opens a frame, lets it paint and presents it. Modal_Run repeats that, with the events routed to
 * the dialog, until it is done.
 */
#include "runner/Dialog_Paint.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "image/BM32_Bitmap.h"
#include "platform/Platform.h"
#include "runner/IO_Main.h"
#include "sound/Sound_Play.h"

#include <algorithm>
#include <cmath>

namespace vl {

std::unique_ptr<CFont> Dialog_Font(const RDialogFont& look) {
  auto font = std::make_unique<CFont>();
  // A size below 1 becomes 1, and style bit 1 asks for bold and bit 2 for italic, as RDialogFont
  // describes.
  font->CreateFont(look.df_name, std::max(look.df_size, 1), look.df_style & 1, look.df_style & 2, 32, 255,
                   look.df_charset);
  return font;
}

int32_t Dialog_Texture(const TBitmap32& image, std::optional<int32_t> transparent) {
  if (image.Empty()) return -1;
  if (!transparent) return GR_Texture_Create_Bitmap(image);
  // The caller's image stays untouched: the key colour is cleared in a copy, where each matching
  // pixel is set to 0.
  TBitmap32 copy = image;
  for (uint32_t& pixel : copy.s_data)
    if (PixelColor(pixel) == *transparent) pixel = 0;
  return GR_Texture_Create_Bitmap(copy);
}

void Dialog_Fill(const RRect& r, int32_t colour, double alpha) {
  const uint32_t c = VertexColor(colour, alpha);
  // Right and bottom are inclusive, so {10, 10, 4, 2} covers x 10 to 13 and y 10 to 11.
  GR_Draw_Rectangle(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, c, c, c, c, false);
}

void Dialog_Outline(const RRect& r, int32_t colour, double alpha) {
  const uint32_t c = VertexColor(colour, alpha);
  GR_Draw_Rectangle(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, c, c, c, c, true);
}

bool Dialog_Inside(const RRect& r, int32_t x, int32_t y) {
  // A rectangle of width 0, such as an empty RRect{}, contains no point.
  return r.w > 0 && x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

RDialogPlace DialogPlace(int32_t w, int32_t h, int32_t left, int32_t top, const RRect& client) {
  RDialogPlace place;
  // The scale only shrinks, never enlarges. An 800 × 600 dialog in a 640 × 480 client gets min(1,
  // 0.8, 0.8) = 0.8. The max with 1 avoids a division by zero.
  place.dp_scale = std::min({1.0, double(client.w) / std::max(w, 1), double(client.h) / std::max(h, 1)});
  const int32_t sw = int32_t(std::floor(w * place.dp_scale)), sh = int32_t(std::floor(h * place.dp_scale));
  const auto axis = [](int32_t wanted, int32_t origin, int32_t size, int32_t room) {
    // Negative centres the dialog: a room of 640 and a size of 400 give 120. A wanted 500 with
    // origin 100 gives 400, clamped to 240 so it stays inside. A dialog larger than the room goes
    // to 0.
    const int32_t at = wanted < 0 ? (room - size) / 2 : wanted - origin;
    return std::clamp(at, 0, std::max(room - size, 0));
  };
  place.dp_x = axis(left, client.x, sw, client.w);
  place.dp_y = axis(top, client.y, sh, client.h);
  return place;
}

void Dialog_Camera(const RDialogPlace& place, int32_t width, int32_t height) {
  const double s = place.dp_scale;
  // The view spans width/s dialog pixels from -x/s, so the dialog's (0, 0) lands at client (x, y).
  // With s = 0.8, 640 client pixels show 800 dialog pixels.
  GR_Set_Camera(-place.dp_x / s, -place.dp_y / s, width / s, height / s, 0);
}

RDialogPlace Dialog_Begin(int32_t w, int32_t h, int32_t left, int32_t top, int32_t width, int32_t height) {
  const RRect client = Window_Client();
  // The client's screen position is kept, but the frame's width and height stand in for its size.
  const RDialogPlace place = DialogPlace(w, h, left, top, {client.x, client.y, width, height});
  Dialog_Camera(place, width, height);
  return place;
}

void Dialog_Frame(int32_t w, int32_t h, int32_t bar, const CFont& font, std::string_view caption) {
  const RRect whole{0, 0, w, h};
  Dialog_Fill(whole, kDialogFace);
  Dialog_Fill({0, 0, w, bar}, kDialogCaption);
  Dialog_Outline(whole, kDialogCaption);
  Font_DrawString(font, 8, (bar - font.TextHeight()) / 2, caption, 0xFFFFFF, 1);
}

void Dialog_ScrollBar(const RRect& bar, int32_t total, int32_t visible, int32_t top) {
  Dialog_Fill(bar, 0xE0E0E0);
  // Raising total to at least visible keeps the thumb no taller than the bar. For bar.h 200, total
  // 1000, visible 100 and top 450: thumbh = 20 and thumby = bar.y + 180 * 450 / 900 = bar.y + 90.
  total = std::max({total, visible, 1});
  const int32_t thumbh = std::max(bar.h * visible / total, 12);
  // The max with 1 avoids a division by zero when everything is visible.
  const int32_t thumby = bar.y + (bar.h - thumbh) * top / std::max(total - visible, 1);
  Dialog_Fill({bar.x + 2, thumby, bar.w - 4, thumbh}, 0xA0A0A0);
}

void Dialog_Button(const RRect& r, std::string_view label, const CFont& font, bool lit) {
  Dialog_Fill(r, 0xE1E1E1);
  Dialog_Outline(r, lit ? kDialogSelection : 0xADADAD);
  Font_DrawString(font, r.x + (r.w - font.TextWidth(label)) / 2, r.y + (r.h - font.TextHeight()) / 2, label,
                  0, 1);
}

bool CDrawnDialog::Draw() {
  Tick();
  // Ticking first lets a change made by time, such as a new video picture, be painted in this same
  // call.
  if (!Dirty()) return true;
  int32_t width = 0, height = 0;
  // False from Frame_Begin means nothing can be drawn, and that is passed up to the caller.
  if (!Frame_Begin(width, height)) return false;
  Paint(width, height);
  Frame_End();
  return true;
}

bool Modal_Run(CDrawnDialog& dialog) {
  // The first draw happens before the dialog takes the events, so a dialog that can't be drawn
  // never gets them.
  if (!dialog.Draw()) return false;
  IO_SetModal(&dialog);
  // A redraw only when something changed: a dialog left open costs next to nothing. Sound goes on
  // meanwhile, also where the game's clock drives the mixer.
  IO_WaitUntil(
      [&] {
        SoundLayer().AdvanceTo(Clock().Microseconds());
        // This is the wait's stop condition: each check also advances the sound and redraws when
        // dirty. True is returned once the first draw has succeeded, even if a later one stops the
        // loop.
        return dialog.Done() || !dialog.Draw();
      },
      10000);
  IO_SetModal(nullptr);
  Frame_Close();
  return true;
}

} // namespace vl
