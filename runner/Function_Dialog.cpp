/*
 * Gives scripts the player dialogs: messages, questions, text and number input, pop-up menus,
 * colour, file and folder choosers, and the settings for how the message dialog looks. Each asking
 * function first tries the runner's own drawn dialog when the dialogs option is "draw", and falls
 * back to the platform's Dialogs() when the drawn one gives no answer. Every asking path ends by
 * clearing StepInput(), so keys and buttons used in the dialog are not seen by the game's next
 * step. The look setters only write fields of DialogState().ds_message, which the drawn message
 * dialog reads.
 */
#include "runner/Function_Dialog.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "library/Function_Math.h"
#include "library/Resource_Image.h"
#include "platform/Platform.h"
#include "runner/Dialog_Colour.h"
#include "runner/Dialog_Files.h"
#include "runner/Dialog_Menu.h"
#include "runner/Dialog_Message.h"
#include "runner/Dialog_State.h"
#include "runner/Dialog_Window.h"
#include "runner/Help_Main.h"
#include "runner/IO_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_State.h"
#include "script/Builtin.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vl {

// The dialog settings are kept in the runner state, so every function here reads and writes the
// same record.
RDialogState& DialogState() {
  return RunnerState().ru_dialogs.Get();
}

namespace {

// A dialog's text: a real as string() writes it, "#" as line breaks, shown with the platform's.
std::string ShownText(const RValue& v) {
  std::string text = Text_Breaks(v.IsString() ? std::string(v.Str()) : RealToString(v.Real()));
  // Each carriage return is turned into a line feed, so only line feeds break the shown text.
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// The message dialog; keys and buttons used in it do not reach the game. Drawn over the game, or
// where it cannot be, the platform's.
int32_t AskMessage(const RValue& text, std::array<std::string, 3> captions) {
  // Message_Drawn returns an empty answer when it cannot draw; the platform's dialog then asks
  // instead, with FirstButton(request) as its default button.
  RMessageRequest request{ShownText(text), std::move(captions)};
  std::optional<int32_t> answer;
  if (Dialogs_Drawn()) answer = Message_Drawn(request);
  if (!answer) answer = Dialogs().AskButtons(request.mr_text, request.mr_captions, FirstButton(request));
  StepInput().Clear();
  return *answer;
}

std::string AskInput(const RValue& text, const std::string& preset) {
  return Dialogs_AskInput(ShownText(text), preset);
}

} // namespace

bool Dialogs_Drawn() {
  return Runner().rn_options.ro_dialogs == "draw";
}

std::string Dialogs_AskInput(std::string_view text, const std::string& preset) {
  // Only the middle caption is set, so the input dialog has one button; the true flag marks it as
  // an input dialog that starts with preset in its field.
  RMessageRequest request{std::string(text), {"", "OK", ""}, true, preset};
  std::string answer;
  // Message_Drawn reports failure with false, and answer is then filled by the platform's text
  // dialog.
  if (!Dialogs_Drawn() || !Message_Drawn(request, &answer))
    answer = Dialogs().AskText(request.mr_text, preset);
  StepInput().Clear();
  return answer;
}

namespace {

void show_message(RCall& c) {
  AskMessage(c.Arg(0), {"", "OK", ""});
}

void show_question(RCall& c) {
  // Only an answer of 1 gives 1; every other answer gives 0.
  c.Return(AskMessage(c.Arg(0), {"Yes", "", "No"}) == 1 ? 1.0 : 0.0);
}

void show_message_ext(RCall& c) {
  std::array<std::string, 3> captions;
  // A caption argument that is not a string leaves its slot empty.
  for (int32_t b = 0; b < 3; ++b)
    if (c.Arg(b + 1).IsString()) captions[size_t(b)] = c.Str(b + 1);
  c.Return(double(AskMessage(c.Arg(0), std::move(captions))));
}

void get_string(RCall& c) {
  const RValue& def = c.Arg(1);
  // A real default is turned into text as string() writes it, so get_string("", 3) starts with the
  // field holding 3's text.
  const std::string preset = def.IsString() ? std::string(def.Str()) : RealToString(def.Real());
  c.Return(std::string_view(AskInput(c.Arg(0), preset)));
}

void get_integer(RCall& c) {
  const int32_t preset = c.Whole(1);
  // An answer that AnswerInteger cannot turn into an integer gives the default: with def 5, a
  // non-numeric answer returns 5.
  c.Return(double(AnswerInteger(AskInput(c.Arg(0), std::to_string(preset))).value_or(preset)));
}

// The menu's items at (x, y) in the client area; the number of the one chosen, or def.
void Menu(RCall& c, std::string_view text, const RValue& def, int32_t x, int32_t y) {
  // The menu text is parsed into items, each with a caption and the number returned when that item
  // is chosen.
  const std::vector<RMenuItem> items = MenuItems(text);
  std::optional<int32_t> chosen;
  if (Dialogs_Drawn()) chosen = Menu_Drawn(items, x, y);
  if (!chosen) {
    std::vector<std::string> captions;
    for (const RMenuItem& item : items) captions.push_back(item.mi_caption);
    chosen = Dialogs().AskMenu(captions);
  }
  StepInput().Clear();
  // An index outside the items, as from a cancelled menu, gives -1: with three items, an index of
  // 3 or -1 returns def.
  const int32_t number =
      *chosen >= 0 && *chosen < int32_t(items.size()) ? items[size_t(*chosen)].mi_number : -1;
  // A negative item number is also treated as no choice, so def is returned unchanged, whatever
  // its type.
  c.c_result = number >= 0 ? RValue(double(number)) : def;
}

void show_menu(RCall& c) {
  const RWindowState& window = WindowState();
  // The pointer position is already in client coordinates, so the menu opens under the mouse.
  Menu(c, c.Str(0), c.Arg(1), window.ws_pointerx, window.ws_pointery);
}

// At a point of the screen.
void show_menu_pos(RCall& c) {
  const RRect client = Window_Client();
  // Screen coordinates become client ones by subtracting the client area's origin: x 500 with the
  // client at 100 gives 400.
  Menu(c, c.Str(2), c.Arg(3), c.Whole(0) - client.x, c.Whole(1) - client.y);
}

void get_color(RCall& c) {
  std::optional<int32_t> colour;
  if (Dialogs_Drawn()) colour = Colour_Drawn(c.Whole(0));
  // A cancelled platform chooser gives -1.
  if (!colour) colour = Dialogs().ChooseColor(c.Whole(0)).value_or(-1);
  StepInput().Clear();
  c.Return(double(*colour));
}

// A chooser leaves the current directory as it found it.
template <class Choose>
void Chosen(RCall& c, Choose choose) {
  std::error_code ec;
  // The error code keeps a failure from throwing; before is then empty and nothing is restored.
  const std::filesystem::path before = std::filesystem::current_path(ec);
  const std::string chosen = choose();
  // The chooser may change the working directory; putting it back keeps relative file names
  // resolving as before.
  if (!before.empty()) std::filesystem::current_path(before, ec);
  StepInput().Clear();
  c.Return(std::string_view(chosen));
}

// The desktop's chooser where it has one; else, where dialogs are drawn, the runner's own.
std::string ChooseFile(bool save, const std::string& filter, const std::string& name) {
  // The runner's chooser is used only when dialogs are drawn and the platform has none; an empty
  // result from it falls through to the platform.
  if (Dialogs_Drawn() && !Dialogs().HasChooser())
    if (auto chosen = Files_Drawn(save ? EChooseKind::Save : EChooseKind::Open, filter, name, "", ""))
      return *chosen;
  return Dialogs().ChooseFile(save, filter, name);
}

std::string ChooseFolder(const std::string& caption, const std::string& start) {
  if (Dialogs_Drawn() && !Dialogs().HasChooser())
    if (auto chosen = Files_Drawn(EChooseKind::Folder, "", "", start, caption)) return *chosen;
  return Dialogs().ChooseFolder(caption, start);
}

void get_open_filename(RCall& c) {
  Chosen(c, [&] { return ChooseFile(false, std::string(c.Str(0)), std::string(c.Str(1))); });
}

void get_save_filename(RCall& c) {
  Chosen(c, [&] { return ChooseFile(true, std::string(c.Str(0)), std::string(c.Str(1))); });
}

void get_directory(RCall& c) {
  Chosen(c, [&] { return ChooseFolder("", std::string(c.Str(0))); });
}

void get_directory_alt(RCall& c) {
  Chosen(c, [&] { return ChooseFolder(std::string(c.Str(0)), std::string(c.Str(1))); });
}

// ---- The message dialog's look ------------------------------------------------------------------

bool BottomLeftClear(const TBitmap32& image) {
  // The top byte of the bottom-left pixel is its alpha; a zero there marks the image as having a
  // clear colour. An empty image never does.
  return !image.Empty() && (image.GetPixel(0, image.s_h - 1) >> 24) == 0;
}

void message_background(RCall& c) {
  const int32_t back = c.Whole(0);
  const CBackground* background = Backgrounds().Get(back);
  // An unknown background raises a script error and leaves the look as it was.
  if (!background) return c.Error("Trying to set a non-existing message background");
  RMessageLook& look = DialogState().ds_message;
  look.ml_background = back;
  const TBitmap32& image = background->i_bitmap;
  // The previous background's clear colour is dropped first, so a background without one shows
  // opaque.
  look.ml_transparent.reset();
  // The clear colour is taken from that bottom-left pixel.
  if (BottomLeftClear(image)) look.ml_transparent = PixelColor(image.GetPixel(0, image.s_h - 1));
}

void message_button(RCall& c) {
  const int32_t spr = c.Whole(0);
  const CSprite* sprite = Sprites().Get(spr);
  if (!sprite) return c.Error("Trying to set a non-existing message button");
  RMessageLook& look = DialogState().ds_message;
  look.ml_button = spr;
  // Only the sprite's first image decides masking; a sprite with no images is never masked.
  look.ml_buttonmasked = sprite->Count() > 0 && BottomLeftClear(sprite->i_bitmap[0]);
}

// Name when a non-empty string, size and colour when not negative, style 0 to 3.
void SetFont(RDialogFont& font, RCall& c) {
  // Each argument keeps the current setting when it is out of range, so (-1, -1, -1) changes only
  // the name.
  if (c.Arg(0).IsString() && !c.Str(0).empty()) font.df_name = c.Str(0);
  if (const int32_t size = c.Whole(1); size >= 0) font.df_size = size;
  if (const int32_t colour = c.Whole(2); colour >= 0) font.df_color = colour;
  if (const int32_t style = c.Whole(3); style >= 0 && style <= 3) font.df_style = style;
}

void message_text_font(RCall& c) {
  SetFont(DialogState().ds_message.ml_textfont, c);
}
void message_button_font(RCall& c) {
  SetFont(DialogState().ds_message.ml_buttonfont, c);
}
void message_input_font(RCall& c) {
  SetFont(DialogState().ds_message.ml_inputfont, c);
}

void message_text_charset(RCall& c) {
  RMessageLook& look = DialogState().ds_message;
  RDialogFont* fonts[] = {&look.ml_textfont, &look.ml_buttonfont, &look.ml_inputfont};
  // Type 0 is the text font, 1 the button font, 2 the input font; other types change nothing.
  if (const int32_t type = c.Whole(0); type >= 0 && type <= 2) fonts[type]->df_charset = c.Whole(1);
}

void message_alpha(RCall& c) {
  // Alpha 0 to 1 becomes 0 to 255, rounded to nearest even: 0.5 gives 127.5, which rounds to 128.
  const double v = std::nearbyint(c.Real(0) * 255);
  // NaN becomes 0 and out-of-range values clamp, so 2 gives 255 and -1 gives 0.
  DialogState().ds_message.ml_alpha = int32_t(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0));
}

void message_mouse_color(RCall& c) {
  DialogState().ds_message.ml_mousecolor = c.Whole(0);
}
void message_input_color(RCall& c) {
  DialogState().ds_message.ml_inputcolor = c.Whole(0);
}
void message_position(RCall& c) {
  DialogState().ds_message.ml_left = c.Whole(0);
  DialogState().ds_message.ml_top = c.Whole(1);
}
void message_size(RCall& c) {
  DialogState().ds_message.ml_width = c.Whole(0);
  DialogState().ds_message.ml_height = c.Whole(1);
}
void message_caption(RCall& c) {
  DialogState().ds_message.ml_caption = c.Flag(0);
  DialogState().ds_message.ml_captiontext = c.Str(1);
}

void show_info(RCall&) {
  Show_GameInfo();
}

void load_info(RCall& c) {
  // GameFile resolves the name against the game's files; 1 only when the file loaded.
  c.Return(Load_GameInfoFile(GameFile(c.Str(0))) ? 1.0 : 0.0);
}

// This platform's codes, as os_type and os_device give them.
void Kiri_GetPlatform(RCall& c) {
  c.Return(0.0);
}
void Kiri_GetDevice(RCall& c) {
  c.Return(0.0);
}

// The action_ entries reuse the same functions as their script counterparts; the third field gives
// each function's argument list.
const RBuiltin kDialogFunctions[] = {
    {"show_message", Builtin<show_message>, "str:any"},
    {"show_question", Builtin<show_question>, "str:any"},
    {"show_message_ext", Builtin<show_message_ext>, "str:any, but1:any, but2:any, but3:any"},
    {"action_message", Builtin<show_message>, "message:any"},
    {"action_if_question", Builtin<show_question>, "question:any"},
    {"get_string", Builtin<get_string>, "str:any, def:any"},
    {"get_integer", Builtin<get_integer>, "str:any, def"},
    {"show_menu", Builtin<show_menu>, "str:string, def:any"},
    {"show_menu_pos", Builtin<show_menu_pos>, "x, y, str:string, def:any"},
    {"get_color", Builtin<get_color>, "defcol"},
    {"get_open_filename", Builtin<get_open_filename>, "filter:string, fname:string"},
    {"get_save_filename", Builtin<get_save_filename>, "filter:string, fname:string"},
    {"get_directory", Builtin<get_directory>, "dname:string"},
    {"get_directory_alt", Builtin<get_directory_alt>, "capt:string, root:string"},
    {"message_background", Builtin<message_background>, "back:resource"},
    {"message_button", Builtin<message_button>, "spr:resource"},
    {"message_text_font", Builtin<message_text_font>, "name:any, size, color, style"},
    {"message_button_font", Builtin<message_button_font>, "name:any, size, color, style"},
    {"message_input_font", Builtin<message_input_font>, "name:any, size, color, style"},
    {"message_text_charset", Builtin<message_text_charset>, "type, charset"},
    {"message_alpha", Builtin<message_alpha>, "alpha"},
    {"message_mouse_color", Builtin<message_mouse_color>, "col"},
    {"message_input_color", Builtin<message_input_color>, "col"},
    {"message_position", Builtin<message_position>, "x, y"},
    {"message_size", Builtin<message_size>, "w, h"},
    {"message_caption", Builtin<message_caption>, "show, str:string"},
    {"show_info", Builtin<show_info>, ""},
    {"action_show_info", Builtin<show_info>, ""},
    {"load_info", Builtin<load_info>, "fname:string"},
    {"Kiri_GetPlatform", Builtin<Kiri_GetPlatform>, ""},
    {"Kiri_GetDevice", Builtin<Kiri_GetDevice>, ""},
};

} // namespace

void Register_Function_Dialog() {
  RegisterBuiltins(kDialogFunctions);
}

} // namespace vl
