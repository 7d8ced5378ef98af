/*
 * Draws the runner's error-message window and turns its input into an answer. WrapColumns wraps
 * the memo's lines to the character width of a monospace font. Layout redoes the wrap, the scroll
 * range and the button rectangles on every Paint, so a cleared or grown memo shows on the next
 * redraw. OnEvent sends keys, Alt shortcuts, the wheel and the mouse to Scroll or Press. Copy and
 * Clear act in place, while Abort or Ignore sets ew_answer, which ends the modal loop Error_Drawn
 * runs.
 */
#include "runner/Dialog_Error.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "platform/Platform_Text.h"
#include "runner/Dialog_Message.h"
#include "runner/Dialog_Window.h"

#include <algorithm>
#include <cctype>

namespace vl {

namespace {

constexpr int32_t kPad = 8, kBarWidth = 16, kButtonW = 75, kButtonH = 25;
constexpr int32_t kMemoColour = 0xFFFFFF;
// Indexes match kAnswers and ew_buttons: Abort, Ignore, Copy, Clear.
constexpr std::array<const char*, 4> kCaptions{"&Abort", "&Ignore", "&Copy", "C&lear"};
constexpr std::array<EErrorAnswer, 4> kAnswers{EErrorAnswer::Abort, EErrorAnswer::Ignore, EErrorAnswer::Copy,
                                               EErrorAnswer::Clear};

// The byte offset of UTF-8 text's character n.
size_t ByteOf(const std::string& text, size_t n) {
  // Each step passes one lead byte and any continuation bytes (10xxxxxx). For example, "é!" (C3 A9
  // 21) with n 1 gives 2, and an n past the end gives the size.
  size_t at = 0;
  while (at < text.size() && n > 0) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    --n;
  }
  return at;
}

} // namespace

std::vector<std::string> WrapColumns(const std::vector<std::string>& lines, int32_t columns) {
  std::vector<std::string> out;
  // The width is at least 1 so every cut makes progress. A 10-character line at width 4 gives
  // pieces of 4, 4 and 2, and an empty line still yields one empty piece.
  const size_t width = size_t(std::max(columns, 1));
  for (const std::string& line : lines) {
    std::string rest = line;
    while (CodePointCount(rest) > width) {
      const size_t cut = ByteOf(rest, width);
      out.push_back(rest.substr(0, cut));
      rest.erase(0, cut);
    }
    out.push_back(std::move(rest));
  }
  return out;
}

CErrorWindow::CErrorWindow(TErrorMemo& memo, bool ignoreVisible) : ew_memo(memo), ew_ignore(ignoreVisible) {
  ew_font = Dialog_Font({"Courier New", 10, 0, 0, 1});
  ew_buttonfont = Dialog_Font(RDialogFont{});
}

CErrorWindow::~CErrorWindow() = default;

void CErrorWindow::Layout() {
  const int32_t top = kCaption + 1;
  ew_memorect = {1 + kPad, top + kPad, kClientW - 2 * kPad, kClientH - 3 * kPad - kButtonH};
  ew_bar = {ew_memorect.x + ew_memorect.w - kBarWidth, ew_memorect.y, kBarWidth, ew_memorect.h};
  // The width of "M" stands for every character of the monospace font; the floor of 1 avoids
  // dividing by zero.
  const int32_t advance = std::max(ew_font->TextWidth("M"), 1);
  ew_lines = WrapColumns(ew_memo.Lines(), (ew_memorect.w - kBarWidth - 8) / advance);
  ew_visible = std::max((ew_memorect.h - 4) / std::max(ew_font->TextHeight(), 1), 1);
  const int32_t last = std::max(int32_t(ew_lines.size()) - ew_visible, 0);
  // While ew_atend holds, the view stays on the newest lines as the memo grows; otherwise ew_top
  // is clamped to the new range.
  ew_top = ew_atend ? last : std::clamp(ew_top, 0, last);
  // The buttons in a row, right-aligned under the memo.
  int32_t x = 1 + kClientW - kPad;
  // Buttons are placed right to left from Clear. A hidden Ignore gets an empty rectangle and
  // leaves no gap.
  for (int32_t b = 3; b >= 0; --b) {
    if (b == 1 && !ew_ignore) {
      ew_buttons[1] = {};
      continue;
    }
    x -= kButtonW;
    ew_buttons[size_t(b)] = {x, top + kClientH - kPad - kButtonH, kButtonW, kButtonH};
    x -= kPad;
  }
}

void CErrorWindow::Scroll(int32_t lines) {
  const int32_t last = std::max(int32_t(ew_lines.size()) - ew_visible, 0);
  ew_top = std::clamp(ew_top + lines, 0, last);
  // Reaching the last line re-arms following the end; scrolling up drops it.
  ew_atend = ew_top == last;
  ew_dirty = true;
}

void CErrorWindow::Press(EErrorAnswer button) {
  ew_dirty = true;
  if (button == EErrorAnswer::Copy) {
    std::string text;
    for (const std::string& line : ew_memo.Lines()) text += line + "\n";
    Clipboard().SetText(text);
  } else if (button == EErrorAnswer::Clear) {
    ew_memo.Clear();
    ew_top = 0;
    ew_atend = true;
  } else if (button != EErrorAnswer::Ignore || ew_ignore) {
    ew_answer = button;
  }
}

int32_t CErrorWindow::ButtonAt(int32_t x, int32_t y) const {
  const int32_t dx = int32_t((x - ew_place.dp_x) / ew_place.dp_scale);
  const int32_t dy = int32_t((y - ew_place.dp_y) / ew_place.dp_scale);
  // Returns the button index 0..3 under a window position, or -1.
  for (int32_t b = 0; b < 4; ++b)
    if (Dialog_Inside(ew_buttons[size_t(b)], dx, dy)) return b;
  return -1;
}

void CErrorWindow::OnEvent(const REvent& event) {
  constexpr int32_t kEnter = 13, kEscape = 27, kAlt = 18, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
                    kUp = 38, kDown = 40;
  if (ew_answer) return;
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
    switch (event.ev_key) {
    case kAlt: ew_alt = true; return;
    case kEnter:
    // Enter and Escape both answer Abort, the default button.
    case kEscape: return Press(EErrorAnswer::Abort);
    case kUp: return Scroll(-1);
    case kDown: return Scroll(1);
    case kPageUp: return Scroll(-ew_visible);
    case kPageDown: return Scroll(ew_visible);
    case kHome: return Scroll(-int32_t(ew_lines.size()));
    case kEnd: return Scroll(int32_t(ew_lines.size()));
    default: break;
    }
    // An unhandled key counts as a shortcut only while Alt is held, and then falls into the
    // Character handling with its key code.
    if (!ew_alt) return;
    [[fallthrough]];
  case EEventKind::Character: {
    const int32_t code = event.ev_kind == EEventKind::Character ? int32_t(event.ev_character) : event.ev_key;
    // Only ASCII codes are compared, lower-cased against each caption's shortcut letter.
    if (code <= 0 || code >= 128) return;
    for (size_t b = 0; b < 4; ++b)
      if (ButtonShortcut(kCaptions[b]) == uint32_t(std::tolower(code)) && (b != 1 || ew_ignore))
        return Press(kAnswers[b]);
    return;
  }
  case EEventKind::KeyUp:
    if (event.ev_key == kAlt) ew_alt = false;
    return;
  case EEventKind::WheelUp: return Scroll(-3);
  case EEventKind::WheelDown: return Scroll(3);
  case EEventKind::MouseMove: {
    const int32_t hover = ButtonAt(event.ev_x, event.ev_y);
    // The window is redrawn only when the hovered button changes.
    ew_dirty |= hover != ew_hover;
    ew_hover = hover;
    return;
  }
  case EEventKind::MouseUp:
    // A release presses whichever button the last MouseMove left under the pointer.
    if (event.ev_button == 1 && ew_hover >= 0) Press(kAnswers[size_t(ew_hover)]);
    return;
  case EEventKind::Close: return Press(EErrorAnswer::Abort);
  case EEventKind::Resized:
  case EEventKind::Exposed: ew_dirty = true; return;
  default: return;
  }
}

void CErrorWindow::Paint(int32_t width, int32_t height) {
  ew_dirty = false;
  Layout();
  const int32_t w = kClientW + 2, h = kCaption + kClientH + 2;
  ew_place = Dialog_Begin(w, h, -1, -1, width, height);
  const CFont& bf = *ew_buttonfont;
  Dialog_Frame(w, h, kCaption, bf, "Error Messages");
  // The memo and its scroll bar.
  Dialog_Fill(ew_memorect, kMemoColour);
  Dialog_Outline(ew_memorect, kDialogOutline);
  const CFont& font = *ew_font;
  const int32_t lineh = std::max(font.TextHeight(), 1);
  // At most ew_visible lines are drawn, starting at ew_top.
  for (int32_t k = 0; k < ew_visible && ew_top + k < int32_t(ew_lines.size()); ++k)
    Font_DrawString(font, ew_memorect.x + 4, ew_memorect.y + 2 + k * lineh, ew_lines[size_t(ew_top + k)], 0,
                    1);
  Dialog_ScrollBar(ew_bar, int32_t(ew_lines.size()), ew_visible, ew_top);
  // The default button is marked as the one under the pointer is.
  for (size_t b = 0; b < 4; ++b)
    if (ew_buttons[b].w > 0)
      Dialog_Button(ew_buttons[b], ButtonLabel(kCaptions[b]), bf, int32_t(b) == ew_hover || b == 0);
}

std::optional<EErrorAnswer> Error_Drawn(TErrorMemo& memo, bool ignoreVisible) {
  CErrorWindow window(memo, ignoreVisible);
  if (!Modal_Run(window)) return std::nullopt;
  return window.Answer();
}

} // namespace vl
