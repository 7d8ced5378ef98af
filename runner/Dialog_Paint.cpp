#include "runner/Dialog_Paint.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Primitive.h"
#include "image/BM32_Bitmap.h"
#include "platform/Platform.h"
#include "runner/IO_Main.h"
#include "sound/Sound_Play.h"

#include <algorithm>
#include <cmath>

namespace vl {

std::unique_ptr<CFont> Dialog_Font(const RDialogFont& look) {
  auto font = std::make_unique<CFont>();
  font->CreateFont(look.df_name, std::max(look.df_size, 1), look.df_style & 1, look.df_style & 2, 32, 255,
                   look.df_charset);
  return font;
}

int32_t Dialog_Texture(const TBitmap32& image, std::optional<int32_t> transparent) {
  if (image.Empty()) return -1;
  if (!transparent) return GR_Texture_Create_Bitmap(image);
  TBitmap32 copy = image;
  const int32_t t = *transparent;
  const uint32_t rgb = uint32_t((t & 0xFF) << 16 | (t & 0xFF00) | (t >> 16 & 0xFF));
  for (uint32_t& pixel : copy.s_data)
    if ((pixel & 0xFFFFFF) == rgb) pixel = 0;
  return GR_Texture_Create_Bitmap(copy);
}

int32_t Dialog_ColourOf(uint32_t pixel) {
  return int32_t((pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16);
}

void Dialog_Fill(const RRect& r, int32_t colour, double alpha) {
  const uint32_t c = VertexColor(colour, alpha);
  GR_Draw_Rectangle(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, c, c, c, c, false);
}

void Dialog_Outline(const RRect& r, int32_t colour, double alpha) {
  const uint32_t c = VertexColor(colour, alpha);
  GR_Draw_Rectangle(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, c, c, c, c, true);
}

bool Dialog_Inside(const RRect& r, int32_t x, int32_t y) {
  return r.w > 0 && x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

RDialogPlace DialogPlace(int32_t w, int32_t h, int32_t left, int32_t top, const RRect& client) {
  RDialogPlace place;
  place.dp_scale = std::min({1.0, double(client.w) / std::max(w, 1), double(client.h) / std::max(h, 1)});
  const int32_t sw = int32_t(std::floor(w * place.dp_scale)), sh = int32_t(std::floor(h * place.dp_scale));
  const auto axis = [](int32_t wanted, int32_t origin, int32_t size, int32_t room) {
    const int32_t at = wanted < 0 ? (room - size) / 2 : wanted - origin;
    return std::clamp(at, 0, std::max(room - size, 0));
  };
  place.dp_x = axis(left, client.x, sw, client.w);
  place.dp_y = axis(top, client.y, sh, client.h);
  return place;
}

bool CDrawnDialog::Draw() {
  Tick();
  if (!Dirty()) return true;
  int32_t width = 0, height = 0;
  if (!Frame_Begin(width, height)) return false;
  Paint(width, height);
  Frame_End();
  return true;
}

bool Modal_Run(CDrawnDialog& dialog) {
  if (!dialog.Draw()) return false;
  IO_SetModal(&dialog);
  // A redraw only when something changed: a dialog left open costs next to nothing. Sound goes on
  // meanwhile, also where the game's clock drives the mixer.
  IO_WaitUntil(
      [&] {
        SoundLayer().AdvanceTo(Clock().Microseconds());
        return dialog.Done() || !dialog.Draw();
      },
      10000);
  IO_SetModal(nullptr);
  Frame_Close();
  return true;
}

} // namespace vl
