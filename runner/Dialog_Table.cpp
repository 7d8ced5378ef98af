/*
 * Draws the high-score table as a modal dialog of fixed size, centred and scaled into the frame,
 * and collects the name typed for a new entry. The constructor copies the look from DialogState
 * and makes the body font, a caption font 4 points larger and bold, and the background texture.
 * OnEvent edits tw_typed and marks the window dirty. Paint lays out the caption, the ten rows and
 * the footer from the fonts' heights. Table_Drawn runs the window through Modal_Run and hands back
 * what was typed.
 */
#include "runner/Dialog_Table.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Text.h"
#include "runner/Dialog_Highscore.h"
#include "runner/Dialog_Window.h"

#include <algorithm>

namespace vl {

namespace {

constexpr int32_t kPad = 16;

} // namespace

CTableWindow::CTableWindow(int32_t rank) : tw_rank(rank), tw_look(DialogState().ds_highscore) {
  tw_font = Dialog_Font(tw_look.hl_font);
  RDialogFont caption = tw_look.hl_font;
  caption.df_size += 4;
  // Bold is added while italic is kept.
  caption.df_style |= 1;
  tw_captionfont = Dialog_Font(caption);
  // With no such background, the texture stays -1 and is neither drawn nor freed.
  if (const CBackground* back = Backgrounds().Get(tw_look.hl_background))
    tw_background = Dialog_Texture(back->i_bitmap);
}

CTableWindow::~CTableWindow() {
  if (tw_background >= 0) GR_Texture_Free(tw_background);
}

void CTableWindow::OnEvent(const REvent& event) {
  constexpr int32_t kBackspace = 8, kEnter = 13, kEscape = 27;
  if (tw_done) return;
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
    if (event.ev_key == kEnter || event.ev_key == kEscape) tw_done = true;
    return;
  case EEventKind::Character:
    // Typing only counts when there is a new entry, meaning rank is not 0.
    if (!tw_rank) return;
    // Characters are counted apart from bytes, so backspace drops a whole UTF-8 sequence and the
    // limit counts characters. An "é" is 2 bytes but 1 character.
    if (event.ev_character == kBackspace && !tw_typed.empty()) {
      DropLastCodePoint(tw_typed);
      --tw_characters;
    } else if (event.ev_character >= 32 && event.ev_character != 127 && tw_characters < kMostTyped) {
      AppendUtf8(tw_typed, event.ev_character);
      ++tw_characters;
    }
    tw_dirty = true;
    return;
  case EEventKind::Close: tw_done = true; return;
  case EEventKind::Resized:
  case EEventKind::Exposed: tw_dirty = true; return;
  default: return;
  }
}

void CTableWindow::Paint(int32_t width, int32_t height) {
  tw_dirty = false;
  // Passing -1, -1 centres the table; a frame smaller than 360 × 400 scales it down.
  Dialog_Begin(kWidth, kHeight, -1, -1, width, height);
  const RRect whole{0, 0, kWidth, kHeight};
  Dialog_Fill(whole, tw_look.hl_color);
  if (tw_background >= 0)
    GR_Draw_Tiled(tw_background, 0, 0, 1, 1, 0, 0, true, true, 0, 0, kWidth, kHeight, 0xFFFFFF, 1);
  if (tw_look.hl_border) {
    Dialog_Outline(whole, kDialogOutline);
    Dialog_Outline({1, 1, kWidth - 2, kHeight - 2}, kDialogOutline);
  }
  const CFont& font = *tw_font;
  const int32_t other = tw_look.hl_othercolor;
  Font_DrawString(*tw_captionfont, (kWidth - tw_captionfont->TextWidth(tw_look.hl_caption)) / 2, kPad,
                  tw_look.hl_caption, other, 1);
  const int32_t top = kPad + tw_captionfont->TextHeight() + kPad;
  const int32_t bottom = kHeight - kPad - font.TextHeight() - kPad;
  // The ten rows share the room between caption and footer, and none is shorter than a line. With
  // a font 16 high and a caption 20 high, top = 52, bottom = 400 - 48 = 352, and row = 30.
  const int32_t row = std::max((bottom - top) / kHighscoreRanks, font.TextHeight());
  const auto& table = Highscores();
  for (int32_t i = 1; i <= kHighscoreRanks; ++i) {
    const RHighscoreEntry& entry = table[size_t(i - 1)];
    const bool fresh = i == tw_rank;
    const int32_t colour = fresh ? tw_look.hl_newcolor : other;
    const int32_t y = top + (i - 1) * row;
    const std::string number = std::to_string(i) + ".";
    // Numbers end at x 40, so they line up on the right. Names start at x 48.
    Font_DrawString(font, kPad + 24 - font.TextWidth(number), y, number, colour, 1);
    // The new entry's row shows the text being typed in place of the stored name.
    Font_DrawString(font, kPad + 32, y, fresh ? tw_typed + "|" : entry.he_name, colour, 1);
    const std::string score = std::to_string(entry.he_score);
    Font_DrawString(font, kWidth - kPad - font.TextWidth(score), y, score, colour, 1);
  }
  Font_DrawString(font, (kWidth - font.TextWidth(tw_look.hl_escape)) / 2, kHeight - kPad - font.TextHeight(),
                  tw_look.hl_escape, other, 1);
}

std::optional<std::string> Table_Drawn(int32_t rank) {
  CTableWindow window(rank);
  if (!Modal_Run(window)) return std::nullopt;
  // For rank 0, nothing can be typed, so the empty string comes back.
  return window.Typed();
}

} // namespace vl
