/*
 * Draws a pop-up menu as a modal dialog and reports the index of the chosen item. Paint sizes the
 * menu from the captions, moves it to stay inside the window and fills mn_rects with each item's
 * rectangle. ItemAt, and so all mouse handling, uses the rectangles from the last Paint. Arrow
 * keys move mn_highlight past separators, and Choose stores the answer and ends the dialog.
 */
#include "runner/Dialog_Menu.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Text.h"
#include "runner/Dialog_Message.h"

#include <algorithm>
#include <cctype>

namespace vl {

namespace {

constexpr int32_t kSeparator = 9, kIndent = 16;

} // namespace

CMenuWindow::CMenuWindow(std::vector<RMenuItem> items, int32_t x, int32_t y)
    : mn_items(std::move(items)), mn_font(Dialog_Font(RDialogFont{})), mn_x(x), mn_y(y) {}

CMenuWindow::~CMenuWindow() = default;

int32_t CMenuWindow::ItemAt(int32_t x, int32_t y) const {
  for (size_t k = 0; k < mn_rects.size(); ++k)
    if (mn_items[k].mi_number >= 0 && Dialog_Inside(mn_rects[k], x, y)) return int32_t(k);
  return -1;
}

void CMenuWindow::Choose(int32_t index) {
  mn_chosen = index;
  mn_done = true;
}

// The next item that is not a separator, up or down.
void CMenuWindow::Move(int32_t step) {
  const int32_t n = int32_t(mn_items.size());
  for (int32_t k = 1; k <= n; ++k) {
    // Steps k places from the highlight modulo n; with no highlight, Down starts at 0 and Up at n
    // - 1. With n = 4, no highlight and step -1: (0 - 1 + 4) % 4 = 3. When every item is a
    // separator, nothing changes.
    const int32_t at = ((mn_highlight < 0 ? (step > 0 ? -1 : 0) : mn_highlight) + step * k % n + n) % n;
    if (mn_items[size_t(at)].mi_number >= 0) {
      mn_highlight = at;
      mn_dirty = true;
      return;
    }
  }
}

void CMenuWindow::OnEvent(const REvent& event) {
  constexpr int32_t kEnter = 13, kEscape = 27, kUp = 38, kDown = 40;
  if (mn_done) return;
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
    if (event.ev_key == kEscape) return Choose(-1);
    if (event.ev_key == kEnter && mn_highlight >= 0) return Choose(mn_highlight);
    if (event.ev_key == kUp || event.ev_key == kDown) Move(event.ev_key == kDown ? 1 : -1);
    return;
  case EEventKind::Character:
    for (size_t k = 0; k < mn_items.size(); ++k) {
      const uint32_t letter = ButtonShortcut(mn_items[k].mi_caption);
      // Only ASCII characters are compared, lowered the same way ButtonShortcut lowers its letter.
      if (letter && mn_items[k].mi_number >= 0 && event.ev_character < 128 &&
          letter == uint32_t(std::tolower(int(event.ev_character))))
        return Choose(int32_t(k));
    }
    return;
  case EEventKind::MouseMove:
    // Moving off every item sets the highlight to -1, so the release that follows chooses nothing.
    if (const int32_t at = ItemAt(event.ev_x, event.ev_y); at != mn_highlight) {
      mn_highlight = at;
      mn_dirty = true;
    }
    return;
  // Menus choose on the release, as the desktop's do; a press outside closes without a choice.
  case EEventKind::MouseDown:
    // A press on an item does nothing here; the choice waits for the MouseUp.
    if (mn_highlight < 0) Choose(-1);
    return;
  case EEventKind::MouseUp:
    if (mn_highlight >= 0) Choose(mn_highlight);
    return;
  case EEventKind::Close: return Choose(-1);
  case EEventKind::Resized:
  case EEventKind::Exposed: mn_dirty = true; return;
  default: return;
  }
}

void CMenuWindow::Paint(int32_t width, int32_t height) {
  mn_dirty = false;
  const int32_t lineh = mn_font->TextHeight() + 8;
  // The width is at least 100; the starting height of 4 is the 2-pixel padding above and below the
  // items.
  int32_t w = 100, h = 4;
  for (const RMenuItem& item : mn_items) {
    w = std::max(w, mn_font->TextWidth(ButtonLabel(item.mi_caption)) + 2 * kIndent);
    h += item.mi_number >= 0 ? lineh : kSeparator;
  }
  // Opened towards where there is room, as the desktop's menus are.
  const int32_t x = mn_x + w > width ? std::max(mn_x - w, 0) : mn_x;
  const int32_t y = mn_y + h > height ? std::max(mn_y - h, 0) : mn_y;
  mn_rects.clear();
  int32_t at = y + 2;
  for (const RMenuItem& item : mn_items) {
    const int32_t ih = item.mi_number >= 0 ? lineh : kSeparator;
    // Each rectangle is inset 2 pixels from the menu's sides, matching the padding in h.
    mn_rects.push_back({x + 2, at, w - 4, ih});
    at += ih;
  }
  Dialog_Fill({x, y, w, h}, kDialogFace);
  Dialog_Outline({x, y, w, h}, kDialogOutline);
  for (size_t k = 0; k < mn_items.size(); ++k) {
    const RRect& r = mn_rects[k];
    if (mn_items[k].mi_number < 0) {
      // A separator is a one-pixel line across the middle of its 9-pixel row.
      Dialog_Fill({r.x + 4, r.y + kSeparator / 2, r.w - 8, 1}, kDialogOutline);
      continue;
    }
    const bool lit = int32_t(k) == mn_highlight;
    if (lit) Dialog_Fill(r, kDialogSelection);
    Font_DrawString(*mn_font, r.x + kIndent - 2, r.y + 4, ButtonLabel(mn_items[k].mi_caption),
                    lit ? 0xFFFFFF : 0, 1);
  }
}

std::optional<int32_t> Menu_Drawn(std::vector<RMenuItem> items, int32_t x, int32_t y) {
  CMenuWindow menu(std::move(items), x, y);
  if (!Modal_Run(menu)) return std::nullopt;
  // The chosen index, or -1 when the menu closed without a choice.
  return menu.Chosen();
}

} // namespace vl
