/*
 * Draws the game information as a modal dialog run by Info_Drawn through Modal_Run. Each Paint
 * recomputes the panel, its placement and the text view from the current window size. It rebuilds
 * the rich text layout only when the view width changes, and records the close box. OnEvent relies
 * on those rectangles, mapping pointer positions back through the placement with ClientX and
 * ClientY. Keys, the wheel and layout rebuilds all go through Scroll, which clamps iw_top.
 */
#include "runner/Dialog_Info.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"

#include <algorithm>

namespace vl {

namespace {

constexpr int32_t kBarWidth = 16, kLineStep = 20;

// A cross in a box of the caption bar.
void DrawCloseBox(const RRect& box) {
  // The cross is single pixels along both diagonals, inset 6 from each side; a 24-pixel box draws
  // k from 6 to 17.
  Dialog_Fill(box, 0x2311E8);
  for (int32_t k = 6; k < box.w - 6; ++k) {
    Dialog_Fill({box.x + k, box.y + k, 1, 1}, 0xFFFFFF);
    Dialog_Fill({box.x + box.w - 1 - k, box.y + k, 1, 1}, 0xFFFFFF);
  }
}

} // namespace

CInfoWindow::CInfoWindow(const RGameInfo& info)
    : iw_info(info), iw_text(ReadRichText(info.gi_text)), iw_captionfont(Dialog_Font(RDialogFont{})) {}

CInfoWindow::~CInfoWindow() = default;

int32_t CInfoWindow::ClientX(int32_t x) const {
  // Undoes the placement's offset and scale: with dp_x 100 and dp_scale 2, window x 148 is client
  // x 24.
  return int32_t((x - iw_place.dp_x) / iw_place.dp_scale);
}
int32_t CInfoWindow::ClientY(int32_t y) const {
  return int32_t((y - iw_place.dp_y) / iw_place.dp_scale);
}

void CInfoWindow::Scroll(int32_t pixels) {
  // The furthest scroll is the layout's height less the view's, and 0 when the text fits or no
  // Paint has built the layout yet.
  const int32_t most = iw_layout ? std::max(iw_layout->Height() - iw_view.h, 0) : 0;
  iw_top = std::clamp(iw_top + pixels, 0, most);
  iw_dirty = true;
}

void CInfoWindow::OnEvent(const REvent& event) {
  constexpr int32_t kEscape = 27, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kUp = 38, kDown = 40;
  if (iw_done) return;
  // A page is the view height less one line, but at least one line; a 200-pixel view pages by 180.
  const int32_t page = std::max(iw_view.h - kLineStep, kLineStep);
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
    switch (event.ev_key) {
    case kEscape:
      // When embedded, the press is ignored so that closing waits for the KeyUp handled below.
      if (!iw_info.gi_embedded) iw_done = true;
      return;
    case kUp: return Scroll(-kLineStep);
    case kDown: return Scroll(kLineStep);
    case kPageUp: return Scroll(-page);
    case kPageDown: return Scroll(page);
    // Home and End pass a huge distance that Scroll clamps to the top or the bottom.
    case kHome: return Scroll(-(1 << 30));
    case kEnd: return Scroll(1 << 30);
    default: return;
    }
  // Embedded, the information ends when Esc is released.
  case EEventKind::KeyUp:
    if (event.ev_key == kEscape && iw_info.gi_embedded) iw_done = true;
    return;
  case EEventKind::WheelUp: return Scroll(-3 * kLineStep);
  case EEventKind::WheelDown: return Scroll(3 * kLineStep);
  case EEventKind::MouseDown:
    // Only the left button counts; without a border iw_close is empty, so no click closes.
    if (event.ev_button == 1 && Dialog_Inside(iw_close, ClientX(event.ev_x), ClientY(event.ev_y)))
      iw_done = true;
    return;
  case EEventKind::Close: iw_done = true; return;
  case EEventKind::Resized:
  case EEventKind::Exposed: iw_dirty = true; return;
  default: return;
  }
}

void CInfoWindow::Paint(int32_t width, int32_t height) {
  iw_dirty = false;
  const RRect client = Window_Client();
  const bool embedded = iw_info.gi_embedded, border = !embedded && iw_info.gi_border;
  const int32_t caption = border ? kCaption : 0;
  if (embedded) {
    iw_panel = {0, 0, width, height};
    iw_place = {};
  } else {
    // The size passed is at least 1 by 1 even when the window reports 0.
    const RInfoPlace place = GameInfoPlace(iw_info, std::max(width, 1), std::max(height, 1));
    // The panel is the information's own size plus the caption and one border pixel on each side
    // when bordered.
    iw_panel = {0, 0, place.ip_width + (border ? 2 : 0), place.ip_height + caption + (border ? 2 : 0)};
    // A negative gi_left or gi_top passes -1 for that axis; otherwise the position is the client
    // origin plus the information's offset.
    iw_place =
        DialogPlace(iw_panel.w, iw_panel.h, iw_info.gi_left < 0 ? -1 : client.x + place.ip_left,
                    iw_info.gi_top < 0 ? -1 : client.y + place.ip_top, {client.x, client.y, width, height});
  }
  const int32_t edge = border ? 1 : 0;
  // The view sits inside the border, caption and margins, with kBarWidth kept on the right for the
  // scroll bar; a bordered 400-wide panel gives 400 - 2 - 8 - 16 = 374.
  iw_view = {iw_panel.x + edge + kMargin, iw_panel.y + caption + edge + kMargin,
             iw_panel.w - 2 * edge - 2 * kMargin - kBarWidth, iw_panel.h - caption - 2 * edge - 2 * kMargin};
  // Rewrapping changes the text height, so Scroll(0) re-clamps iw_top against the new layout.
  if (iw_view.w != iw_layoutwidth) {
    iw_layout = std::make_unique<CRichLayout>(iw_text, iw_view.w, 0);
    iw_layoutwidth = iw_view.w;
    Scroll(0);
  }
  Dialog_Camera(iw_place, width, height);
  Dialog_Fill(iw_panel, iw_info.gi_color);
  if (border) {
    Dialog_Fill({iw_panel.x, iw_panel.y, iw_panel.w, caption}, kDialogCaption);
    Dialog_Outline(iw_panel, kDialogCaption);
    const CFont& font = *iw_captionfont;
    Font_DrawString(font, iw_panel.x + 8, iw_panel.y + (caption - font.TextHeight()) / 2, iw_info.gi_caption,
                    0xFFFFFF, 1);
    iw_close = {iw_panel.x + iw_panel.w - caption, iw_panel.y, caption, caption};
    DrawCloseBox(iw_close);
  } else {
    iw_close = {};
  }
  // Draws the layout starting iw_top pixels down, into the view's height.
  iw_layout->Draw(iw_view.x, iw_view.y, iw_top, iw_view.h, 1);
  // The scroll bar, when the text is taller than the view.
  if (iw_layout->Height() > iw_view.h)
    Dialog_ScrollBar({iw_view.x + iw_view.w + kMargin, iw_view.y, kBarWidth - kMargin, iw_view.h},
                     iw_layout->Height(), iw_view.h, iw_top);
}

bool Info_Drawn(const RGameInfo& info) {
  CInfoWindow window(info);
  return Modal_Run(window);
}

} // namespace vl
