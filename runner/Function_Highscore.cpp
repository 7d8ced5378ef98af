/*
 * Scripts use these built-in functions to set up, change, read and show the ten-rank high-score
 * table. The settings for how the table looks live in DialogState().ds_highscore and are reached
 * through Look(). The table's entries come from Highscores(). Showing the table adds the score
 * first and then, through a drawn table or the platform's text dialog, puts the typed name at the
 * new entry's rank and saves the table. Every showing ends by clearing the step's input, so keys
 * used in the window do not reach the game.
 */
#include "data/Background_Class.h"
#include "graphics/Graphics_Text.h"
#include "library/Function_Math.h"
#include "platform/Platform.h"
#include "runner/Dialog_Highscore.h"
#include "runner/Dialog_Message.h"
#include "runner/Dialog_Table.h"
#include "runner/Function_Dialog.h"
#include "runner/IO_Main.h"
#include "script/Builtin.h"
#include "world/Variable_World.h"

#include <cmath>
#include <string>

namespace vl {

namespace {

RHighscoreLook& Look() {
  return DialogState().ds_highscore;
}

// The table as its window shows it: caption, the ranks with their scores, the footer.
std::string TableText() {
  std::string text = Look().hl_caption + "\n";
  int32_t rank = 1;
  for (const RHighscoreEntry& entry : Highscores())
    text += std::to_string(rank++) + ". " + entry.he_name + "  " + std::to_string(entry.he_score) + "\n";
  return text + Look().hl_escape;
}

// Enters the score with an empty name and shows the table; the name typed at the new entry's rank
// is written there when the window closes.
void Highscore_Show(int32_t score) {
  // Highscore_Add returns the 1-based rank the score took, with 0 meaning it was not entered, so a
  // rank of 0 skips both asking for a name and saving.
  const int32_t rank = Highscore_Add("", score);
  std::optional<std::string> typed;
  // The drawn table gives an empty answer when it cannot be drawn, and the platform dialogs are
  // used instead.
  if (Dialogs_Drawn()) typed = Table_Drawn(rank);
  if (!typed && rank) typed = Dialogs().AskText(TableText(), "");
  // When no name was asked for, the table is only shown.
  if (!typed) Dialogs().ShowMessage(TableText());
  if (rank) {
    // The entry's name is replaced at rank - 1 because ranks start at 1.
    Highscores()[size_t(rank - 1)].he_name = *typed;
    Highscore_Save();
  }
  StepInput().Clear();
}

void SetFontStyle(int32_t style) {
  // Styles outside 0 to 3 leave the current one.
  if (style >= 0 && style <= 3) Look().hl_font.df_style = style;
}

void highscore_show(RCall& c) {
  Highscore_Show(c.Whole(0));
}

// Background, border, new-entry and other colours from four arguments starting at first.
void SetShownLook(RCall& c, int32_t first) {
  RHighscoreLook& look = Look();
  // The four settings are read from arguments first to first + 3, which lets highscore_show_ext,
  // whose score comes first, and action_highscore_show share this code.
  look.hl_background = c.Whole(first);
  look.hl_border = c.Flag(first + 1);
  look.hl_newcolor = c.Whole(first + 2);
  look.hl_othercolor = c.Whole(first + 3);
}

void highscore_show_ext(RCall& c) {
  SetShownLook(c, 1);
  RHighscoreLook& look = Look();
  // Arguments 5 and 6 are the font name and size, taken as given; argument 0 is the score.
  look.hl_font.df_name = c.Str(5);
  look.hl_font.df_size = c.Whole(6);
  Highscore_Show(c.Whole(0));
}

void highscore_set_background(RCall& c) {
  Look().hl_background = c.Whole(0);
}
void highscore_set_border(RCall& c) {
  Look().hl_border = c.Flag(0);
}
void highscore_set_font(RCall& c) {
  // Name and size are set as given, while the style passes through SetFontStyle's range check.
  Look().hl_font.df_name = c.Str(0);
  Look().hl_font.df_size = c.Whole(1);
  SetFontStyle(c.Whole(2));
}
void highscore_set_strings(RCall& c) {
  Look().hl_caption = c.Str(0);
  Look().hl_nobody = c.Str(1);
  Look().hl_escape = c.Str(2);
}
void highscore_set_colors(RCall& c) {
  Look().hl_color = c.Whole(0);
  Look().hl_newcolor = c.Whole(1);
  Look().hl_othercolor = c.Whole(2);
}

void highscore_clear(RCall&) {
  Highscore_Clear();
}
void highscore_add(RCall& c) {
  Highscore_Add(std::string(c.Str(0)), c.Whole(1));
}

// Ranks outside 1 to 10 read as an empty entry.
const RHighscoreEntry* EntryAt(int32_t rank) {
  return rank >= 1 && rank <= kHighscoreRanks ? &Highscores()[size_t(rank - 1)] : nullptr;
}
void highscore_value(RCall& c) {
  const RHighscoreEntry* entry = EntryAt(c.Whole(0));
  c.Return(entry ? double(entry->he_score) : 0.0);
}
void highscore_name(RCall& c) {
  const RHighscoreEntry* entry = EntryAt(c.Whole(0));
  // Ranks outside the table give the "nobody" text rather than an empty name.
  c.Return(std::string_view(entry ? entry->he_name : Look().hl_nobody));
}

// Asks for a name when the score reaches rank 10's; the table takes it only when it is higher.
void highscore_add_current(RCall&) {
  const int32_t score = GameVariables().gv_score;
  // Only a score below the last rank's score is turned away without asking; an equal score still
  // asks, and Highscore_Add decides.
  if (score < Highscores()[kHighscoreRanks - 1].he_score) return;
  const std::string name =
      Dialogs_AskInput("You reached a place in the highscore table.\nPlease provide your name.", "player");
  Highscore_Add(name, score);
}

// Names as draw_text draws them, scores ending at the right edge.
void draw_highscore(RCall& c) {
  const double x1 = std::nearbyint(c.Real(0)), y1 = std::nearbyint(c.Real(1));
  // Row height is a tenth of the box height, rounded: y1 0 and y2 200 give 20, so rank 3 is drawn
  // at y 40.
  const double w = std::nearbyint(c.Real(2) - c.Real(0)), h = std::nearbyint((c.Real(3) - c.Real(1)) / 10);
  for (int32_t i = 1; i <= kHighscoreRanks; ++i) {
    const RHighscoreEntry& entry = Highscores()[size_t(i - 1)];
    const double y = y1 + (i - 1) * h;
    Text_Draw(x1, y, entry.he_name, -1, -1);
    const std::string score = std::to_string(entry.he_score);
    // The score's left edge is moved in by its width, so its right edge meets x1 + w.
    Text_Draw(x1 + w - Text_Width(score), y, score, -1, -1);
  }
}

void action_highscore_show(RCall& c) {
  SetShownLook(c, 0);
  // The font name changes only for a non-empty string; the score shown is the game's current
  // score.
  if (c.Arg(4).IsString() && !c.Str(4).empty()) Look().hl_font.df_name = c.Str(4);
  Highscore_Show(GameVariables().gv_score);
}

const RBuiltin kHighscoreFunctions[] = {
    {"highscore_show", Builtin<highscore_show>, "numb"},
    {"highscore_show_ext", Builtin<highscore_show_ext>, "numb, back, border, col1, col2, name:string, size"},
    {"highscore_set_background", Builtin<highscore_set_background>, "back"},
    {"highscore_set_border", Builtin<highscore_set_border>, "show"},
    {"highscore_set_font", Builtin<highscore_set_font>, "name:string, size, style"},
    {"highscore_set_strings", Builtin<highscore_set_strings>, "caption:string, nobody:string, escape:string"},
    {"highscore_set_colors", Builtin<highscore_set_colors>, "back, new, other"},
    {"highscore_clear", Builtin<highscore_clear>, ""},
    {"highscore_add", Builtin<highscore_add>, "str:string, numb"},
    {"highscore_value", Builtin<highscore_value>, "place"},
    {"highscore_name", Builtin<highscore_name>, "place"},
    {"highscore_add_current", Builtin<highscore_add_current>, ""},
    {"draw_highscore", Builtin<draw_highscore>, "x1, y1, x2, y2"},
    {"action_highscore_show", Builtin<action_highscore_show>, "back, border, newcol, othercol, font:any"},
    {"action_highscore_clear", Builtin<highscore_clear>, ""},
};

} // namespace

void Register_Function_Highscore() {
  RegisterBuiltins(kHighscoreFunctions);
}

} // namespace vl
