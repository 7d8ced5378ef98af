// The rules of the dialogs apart from their look, and the dialog and high-score functions in a
// running game with the test platform's answers.
#include "graphics/Graphics_Text.h"
#include "image/BM32_Bitmap.h"
#include "library/Function_Registry.h"
#include "runner/Dialog_Colour.h"
#include "runner/Dialog_Error.h"
#include "runner/Dialog_Files.h"
#include "runner/Dialog_Highscore.h"
#include "runner/Dialog_Message.h"
#include "runner/Dialog_Splash.h"
#include "runner/Dialog_Window.h"
#include "runner/Help_Main.h"
#include "runner/Run_Main.h"
#include "tests/runner/Run_Test_Support.h"
#include "tests/support/Test_Support.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

TEST(DialogRules, KeysChooseAsTheDialogSays) {
  // Button 1 is the left, 2 the middle and 3 the right one; an empty caption hides a button, and 0
  // means Esc.
  const RMessageRequest yesno{"?", {"&Yes", "", "&No"}};
  const RMessageRequest field{"?", {"", "&OK", ""}, true};
  const RMessageRequest escape{"?", {"&\x1b", "&Go", ""}};
  struct {
    const RMessageRequest& request;
    int32_t key;
    uint32_t typed;
    bool alt;
    std::optional<int32_t> answer;
  } cases[] = {
      {yesno, 27, 27, false, 0},              // Esc
      {escape, 27, 27, false, 0},             // Esc even when a button's shortcut is its character
      {yesno, 13, 0, false, 1},               // Enter: the first visible button
      {field, 13, 0, false, 2},               //   which may be the middle one
      {yesno, 32, ' ', false, 1},             // space without the text field
      {field, 32, ' ', false, std::nullopt},  //   types a space with it
      {yesno, 'N', 'N', false, 3},            // a shortcut, whatever its case
      {yesno, 'X', 'x', false, std::nullopt}, // no button's letter
      {field, 'O', 'o', false, std::nullopt}, // letters go into the text field
      {field, 'O', 0, true, 2},               //   unless Alt is held
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageKey(c.request, c.key, c.typed, c.alt), c.answer) << c.key << " " << c.alt;
  // With no visible button, FirstButton gives 0.
  EXPECT_EQ(FirstButton({"?", {"", "", ""}}), 0);
  // "&&" stands for a literal ampersand and a single "&" marks the shortcut, which comes back
  // lowercase ('q' for "Q").
  EXPECT_EQ(ButtonLabel("Save && &Quit"), "Save & Quit");
  EXPECT_EQ(ButtonShortcut("Save && &Quit"), uint32_t('q'));
}

TEST(DialogRules, TheTextFieldTakesTypingCaretMovesAndPaste) {
  // The preset "player" starts fully selected, so the first typing replaces it.
  CMessageDialog input({"Name?", {"", "OK", ""}, true, "player"});
  EXPECT_TRUE(input.AllSelected());
  EXPECT_FALSE(input.Typed("Bob"));               // the selected preset is replaced
  EXPECT_FALSE(input.KeyDown('O', false, false)); // a letter key chooses nothing
  input.KeyDown(37, false, false);                // left
  // Left put the caret before the final 'b', so é goes between "Bo" and "b".
  input.Typed("\xC3\xA9");                        // é, two bytes
  EXPECT_EQ(input.Field(), "Bo\xC3\xA9"
                           "b");
  // The caret counts bytes: B, o and the two bytes of é give 4.
  EXPECT_EQ(input.Caret(), 4u);
  input.KeyDown(8, false, false);  // backspace takes the whole character
  input.KeyDown(46, false, false); // delete
  EXPECT_EQ(input.Field(), "Bo");
  // Pasting turns the newline into a space, so "x\ny" adds "x y".
  input.KeyDown('V', false, true, "x\ny");
  EXPECT_EQ(input.Field(), "Box y");
  EXPECT_EQ(input.KeyDown(13, false, false), 2); // Enter: OK
  // Esc answers 0 on a dialog with a text field too.
  EXPECT_EQ(CMessageDialog({"?", {"", "OK", ""}, true, "p"}).KeyDown(27, false, false), 0);

  CMessageDialog question({"?", {"&Yes", "", "&No"}});
  // A letter key alone chooses nothing; the shortcut works through Typed, where "n" picks No,
  // button 3.
  EXPECT_FALSE(question.KeyDown('N', false, false));
  EXPECT_EQ(question.Typed("n"), 3);
  // The middle button has an empty caption, so clicking it chooses nothing.
  EXPECT_FALSE(question.Click(2)); // hidden
  EXPECT_EQ(question.Click(1), 1);
}

TEST(DialogRules, TextsMenusAndIntegers) {
  // "#" becomes a break (\r), while a backslash before it keeps a literal "#".
  EXPECT_EQ(Text_Breaks("a#b\\#c"), "a\rb#c");
  EXPECT_EQ(Text_Breaks("x\r\ny\nz"), "x\ry\rz"); // a dialog shows one break for each
  std::vector<std::pair<std::string, int32_t>> menu;
  for (const RMenuItem& item : MenuItems("Open|-|Save|Quit|"))
    menu.emplace_back(item.mi_caption, item.mi_number);
  // A "-" item is a separator numbered -1, and the others are numbered from 0 skipping separators,
  // so Save is 1. A trailing "|" adds no item.
  EXPECT_EQ(menu,
            (std::vector<std::pair<std::string, int32_t>>{{"Open", 0}, {"-", -1}, {"Save", 1}, {"Quit", 2}}));
  EXPECT_TRUE(MenuItems("").empty());
  EXPECT_EQ(MenuItems("a||b").size(), 3u); // an empty item inside counts
  // Spaces around the number and one sign are allowed. Fractions, letters, empty text, a value
  // past the int32 range and two signs give no integer.
  for (const auto& [text, value] :
       std::vector<std::pair<std::string, std::optional<int32_t>>>{{"12", 12},
                                                                   {" -7 ", -7},
                                                                   {"+3", 3},
                                                                   {"3.5", {}},
                                                                   {"abc", {}},
                                                                   {"", {}},
                                                                   {"9999999999", {}},
                                                                   {"+-3", {}}})
    EXPECT_EQ(AnswerInteger(text), value) << text;
}

TEST(DialogRules, HighscoreValuesFollowTheStatedEncoding) {
  // "Al" with 300 for game 5, written by hand: entry k (from 0) is shifted by k + 1 + 5, and each
  // byte is two letters from 'A'. Score bytes 44, 1, 0 x 14; name bytes 65, 108.
  const std::string expected = "DCAI"
                               "AIAJAKALAMANAOAPBABBBCBDBEBF"
                               "FHID";
  // For instance, score byte 44 shifted by 0 + 1 + 5 gives 50 = 3 × 16 + 2, written "DC"; byte 1
  // shifted by 7 gives 8, written "AI". The score fills 16 bytes, low byte first (300 = 44 + 1 ×
  // 256), before the name.
  EXPECT_EQ(EncodeHighscore({"Al", 300}, 5), expected);
  const std::optional<RHighscoreEntry> read = DecodeHighscore(expected, 5);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->he_name, "Al");
  EXPECT_EQ(read->he_score, 300);
  // Round trips must keep an empty name, a negative score, a non-ASCII name, the int32 maximum and
  // a negative key.
  for (const RHighscoreEntry& entry : {RHighscoreEntry{"", -5}, RHighscoreEntry{"Zoë", 2147483647}}) {
    const auto back = DecodeHighscore(EncodeHighscore(entry, -123456), -123456);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->he_name, entry.he_name);
    EXPECT_EQ(back->he_score, entry.he_score);
  }
  // Each of these strings is refused: empty, odd length, and two of even length.
  for (const std::string& bad :
       std::vector<std::string>{"", "ABC", std::string(32, 'Z'), std::string(30, 'A')})
    EXPECT_FALSE(DecodeHighscore(bad, 5)) << bad;
}

TEST(DialogRules, SplashesFitScaleAndKeepTheirPlace) {
  // Fitting 320 × 240 into 640 × 480 scales by 2 and fills the area; unstretched, it is centred at
  // ((640 - 320) / 2, (480 - 240) / 2).
  EXPECT_EQ(SplashFit(-1, 640, 480, 320, 240), (RSplashArea{0, 0, 640, 480}));    // fitted: s = 2
  EXPECT_EQ(SplashFit(1, 640, 480, 320, 240), (RSplashArea{160, 120, 320, 240})); // unstretched, centred
  // A 300 × 100 picture in 100 × 100 scales by 1/3 to 100 × 33, and its top is at 33.
  EXPECT_EQ(SplashFit(-1, 100, 100, 300, 100), (RSplashArea{0, 33, 100, 33}));
  RSplashSettings settings;
  settings.sp_x = -1, settings.sp_y = 50;
  EXPECT_EQ(SplashWindow(settings, 1024, 768), (RSplashArea{290, 50, 640, 480})); // the left edge stays
  // Fullscreen takes the whole screen whatever the position and size.
  settings.sp_fullscreen = true;
  EXPECT_EQ(SplashWindow(settings, 1024, 768), (RSplashArea{0, 0, 1024, 768}));
}

// message_position is in screen coordinates; the client area here starts at (100, 50) and is 640 x 480.
TEST(DialogRules, ADrawnDialogIsPlacedInTheWindowAndFittedToIt) {
  struct RCase {
    int32_t w, h, left, top;
    int32_t x, y;
    double scale;
  };
  const RRect client{100, 50, 640, 480};
  // Centred: (640 - 200) / 2 = 220 and (480 - 100) / 2 = 190. (150, 80) minus the client's (100,
  // 50) gives (50, 30). Top 500 becomes 450, then is pulled back to 480 - 100 = 380. A dialog 1280
  // wide is scaled by 0.5 to 640 × 120 and centred at y 180. A dialog 960 high scales to 160 ×
  // 480, and left 900 becomes 800, then is pulled back to 640 - 160 = 480.
  for (const RCase& c : {RCase{200, 100, -1, -1, 220, 190, 1},  // centred
                         RCase{200, 100, 150, 80, 50, 30, 1},   // mapped into the window
                         RCase{200, 100, -1, 500, 220, 380, 1}, // kept inside it
                         RCase{200, 100, 0, 0, 0, 0, 1},        // left of it
                         RCase{1280, 240, -1, -1, 0, 180, 0.5}, // scaled down to fit
                         RCase{320, 960, 900, -1, 480, 0, 0.5}}) {
    const RDialogPlace place = DialogPlace(c.w, c.h, c.left, c.top, client);
    EXPECT_EQ((std::tuple{place.dp_x, place.dp_y, place.dp_scale}), (std::tuple{c.x, c.y, c.scale}))
        << c.w << "x" << c.h << " at " << c.left << "," << c.top;
  }
}

// The error window wraps by characters, so a code line and its caret line keep their columns.
TEST(DialogRules, ErrorLinesWrapAtColumns) {
  const std::vector<std::string> lines{"   b = ;", "       ^", std::string(25, 'x'), "",
                                       "\xC3\xA9t\xC3\xA9s"};
  // The 25 x's are cut at 10 columns into 10, 10 and 5, while an empty line stays one empty line.
  EXPECT_EQ(WrapColumns(lines, 10),
            (std::vector<std::string>{"   b = ;", "       ^", std::string(10, 'x'), std::string(10, 'x'),
                                      std::string(5, 'x'), "", "\xC3\xA9t\xC3\xA9s"}));
  // Columns count characters, not bytes: "étés" at 2 columns splits into "ét" and "és".
  EXPECT_EQ(WrapColumns({"\xC3\xA9t\xC3\xA9s"}, 2), (std::vector<std::string>{"\xC3\xA9t", "\xC3\xA9s"}));
}

TEST(DialogRules, ColoursGoToHueSaturationValueAndBack) {
  struct RCase {
    int32_t colour;
    RDialogHsv hsv;
  };
  // The low byte is red: 0x0000FF has hue 0 and 0xFF0000 hue 240. 0x4080C0 has red 192, green 128
  // and blue 64, so saturation (192 - 64) / 192 = 2/3 and value 192/255. Each colour must come
  // back exactly from its HSV.
  for (const RCase& c :
       {RCase{0x0000FF, {0, 1, 1}}, RCase{0x00FF00, {120, 1, 1}}, RCase{0xFF0000, {240, 1, 1}},
        RCase{0xFFFFFF, {0, 0, 1}}, RCase{0, {0, 0, 0}}, RCase{0x808000, {180, 1, 128 / 255.0}},
        RCase{0x4080C0, {30, 2 / 3.0, 192 / 255.0}}}) {
    const RDialogHsv hsv = HsvOfColour(c.colour);
    EXPECT_NEAR(hsv.hs_h, c.hsv.hs_h, 1e-9) << std::hex << c.colour;
    EXPECT_NEAR(hsv.hs_s, c.hsv.hs_s, 1e-9) << std::hex << c.colour;
    EXPECT_NEAR(hsv.hs_v, c.hsv.hs_v, 1e-9) << std::hex << c.colour;
    EXPECT_EQ(ColourOfHsv(hsv), c.colour) << std::hex << c.colour;
  }
}

TEST(DialogRules, FiltersMatchTheirGlobsIgnoringCase) {
  struct RCase {
    const char* name;
    const char* globs;
    bool matches;
  };
  // Globs are separated by spaces: "*.png;*.bmp" is one pattern and matches neither. "?" stands
  // for exactly one character, "*" also matches an empty name, and "*.gz" needs the dot.
  for (const RCase& c : {RCase{"level.TXT", "*.txt", true}, RCase{"level.txt", "*.png *.txt", true},
                         RCase{"level.txt", "*.png;*.bmp", false}, RCase{"a1.sav", "a?.sav", true},
                         RCase{"a12.sav", "a?.sav", false}, RCase{"notes", "*", true},
                         RCase{"x.tar.gz", "*.gz", true}, RCase{"gz", "*.gz", false}, RCase{"", "*", true}})
    EXPECT_EQ(GlobMatches(c.name, c.globs), c.matches) << c.name << " " << c.globs;
}

TEST(DialogRules, TheGameInformationIsCentredAndLimitedToTheScreen) {
  RGameInfo info;
  info.gi_left = -1, info.gi_top = 10, info.gi_width = 400, info.gi_height = 900;
  // Left -1 centres the window, (1024 - 400) / 2 = 312, and the height of 900 is limited to the
  // screen's 768.
  EXPECT_EQ(GameInfoPlace(info, 1024, 768), (RInfoPlace{312, 10, 400, 768}));
  info.gi_top = -5, info.gi_width = 1025;
  // A negative top becomes 0, and a width past the screen is cut to 1024 with the left at 0.
  EXPECT_EQ(GameInfoPlace(info, 1024, 767), (RInfoPlace{0, 0, 1024, 767}));
}

class DialogFunctions : public RunnerGame {
protected:
  // The dialog state, the registry and the config location are reset around each test, so high
  // scores and settings never carry from one test to the next.
  void SetUp() override {
    RunnerGame::SetUp();
    platform.errorAnswer = EErrorAnswer::Ignore;
    DialogState() = RDialogState(); // the settings last for a run: each test starts afresh
    // The high-score table goes to a registry of the test's own, not the user's.
    ResetRegistryState();
    // The registry is reset first, then pointed at the scratch directory; TearDown does the same
    // in reverse order.
    setenv("XDG_CONFIG_HOME", (scratch.Path() / "config").c_str(), 1);
    Room();
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    ResetRegistryState();
    RunnerGame::TearDown();
  }
  // Play is meant to be called once per test, since each call adds another "controller" object.
  std::string Play(const std::string& code) {
    const int32_t controller = Object("controller");
    On(controller, ev_step, 0, {code});
    Rooms().Get(0)->AddInstance(controller, 0, 0);
    Compile();
    Game_Start();
    // This Trace() discards anything traced while starting, so the result holds only the one
    // step's output.
    Trace();
    Run_Step();
    return Trace();
  }
  TScratchDir scratch;
};

TEST_F(DialogFunctions, MessagesQuestionsAndInputsTakeTheAnswers) {
  platform.textAnswer = "4.5";
  platform.menuAnswer = 2; // the third caption, "Save": item 1
  const std::string seen =
      Play("show_message('a#b'); trace(show_question(12), show_message_ext('m', 'x', '', 'y'), "
           "get_integer('n', 6.5), get_string('s', 'p'), show_menu('Open|-|Save', -1))");
  // "4.5" is not an integer, so get_integer gives its default 6.5, as 6. get_string takes "4.5",
  // and menu answer 2, the third caption, is item 1 because the separator has no number.
  EXPECT_EQ(seen, "1 1 6 4.5 1");
  ASSERT_EQ(platform.buttonCaptions.size(), 3u);
  EXPECT_EQ(platform.buttonCaptions[0], (std::array<std::string, 3>{"", "OK", ""}));
  // "#" in a message becomes a newline in the shown text.
  EXPECT_EQ(platform.questions[0], "a\nb");
  EXPECT_EQ(platform.questions[1], "12");
  EXPECT_EQ(platform.menus.at(0), (std::vector<std::string>{"Open", "-", "Save"}));
}

TEST_F(DialogFunctions, AMenuLeftWithoutChoiceGivesItsDefault) {
  // Headless, nothing is chosen: the menu gives its default, get_color gives -1 and the file
  // chooser an empty name.
  EXPECT_EQ(Play("trace(show_menu_pos(0, 0, 'a|b', 'none'), get_color(255), "
                 "string_length(get_open_filename('', '')))"),
            "none -1 0");
}

TEST_F(DialogFunctions, HighscoresRankKeepAndRead) {
  // Equal scores keep their order, so the later 'd' ranks after 'c'. Places run from 1: a value
  // past the table gives 0, and name 0 gives "<nobody>".
  EXPECT_EQ(
      Play("highscore_clear(); highscore_add('a', 500); highscore_add('b', 400); highscore_add('c', 300); "
           "highscore_add('d', 300); trace(highscore_name(3), highscore_name(4), highscore_value(4), "
           "highscore_value(11), highscore_name(0))"),
      "c d 300 0 <nobody>");
  // Dropping the cached table makes Highscores() read it back, so the stored table is checked; it
  // is indexed from 0 and holds 10 entries.
  DialogState().ds_scores.reset(); // read back from the registry
  EXPECT_EQ(Highscores()[3].he_name, "d");
  EXPECT_EQ(Highscores()[9].he_name, "<nobody>");
}

TEST_F(DialogFunctions, AddCurrentAtRankTensScoreAsksButKeepsTheTable) {
  // A score of 0 still asks for the name, yet the table's first place stays empty.
  EXPECT_EQ(Play("highscore_clear(); score = 0; highscore_add_current(); trace(highscore_name(1))"),
            "<nobody>");
  ASSERT_EQ(platform.questions.size(), 1u);
  EXPECT_EQ(platform.questions[0], "You reached a place in the highscore table.\nPlease provide your name.");
}

// The look and splash setters only store, with the argument rules of their Part.
TEST_F(DialogFunctions, TheSettersStoreWhatTheySay) {
  // message_alpha is called with 0.5 and then 7, the second giving 255. A colour of -1 leaves the
  // input font's colour at 0, and charset type 2 sets the input font's charset to 204.
  const std::string seen = Play(
      "message_text_font('Serif', 14, 255, 3); message_button_font('', -1, 65280, 9); "
      "message_input_font('Mono', 9, "
      "-1, 1); message_text_charset(2, 204); message_text_charset(5, 1); message_alpha(0.5); "
      "message_alpha(7); "
      "message_mouse_color(123); message_input_color(456); message_position(10, 20); message_size(300, 0); "
      "message_caption(1, 'Note'); splash_set_caption('Hi'); splash_set_border(0.4); splash_set_size(200, "
      "100); "
      "splash_set_position(-1, 40); splash_set_adapt(0); splash_set_color(99); splash_set_cursor(0); "
      "splash_set_interrupt(0); splash_set_stop_key(0); splash_set_stop_mouse(1.6); "
      "splash_set_close_button(0); "
      "highscore_set_background(2); highscore_set_border(0); highscore_set_font('Sans', 12, 2); "
      "highscore_set_strings('Best', '-', 'bye'); highscore_set_colors(1, 2, 3); "
      "trace(Kiri_GetPlatform(), Kiri_GetDevice())");
  EXPECT_EQ(seen, "0 0");
  const RDialogState& d = DialogState();
  const RMessageLook& m = d.ds_message;
  EXPECT_EQ((std::tuple{m.ml_textfont.df_name, m.ml_textfont.df_size, m.ml_textfont.df_color,
                        m.ml_textfont.df_style}),
            (std::tuple{std::string("Serif"), 14, 255, 3}));
  // An empty name, a negative size or colour and a style beyond 3 leave the font's own.
  EXPECT_EQ((std::tuple{m.ml_buttonfont.df_name, m.ml_buttonfont.df_size, m.ml_buttonfont.df_color,
                        m.ml_buttonfont.df_style}),
            (std::tuple{std::string("Arial"), 10, 65280, 0}));
  EXPECT_EQ((std::tuple{m.ml_inputfont.df_color, m.ml_inputfont.df_style, m.ml_inputfont.df_charset}),
            (std::tuple{0, 1, 204}));
  EXPECT_EQ(m.ml_alpha, 255); // 7 * 255 limited; 0.5 gave 128 first
  EXPECT_EQ((std::tuple{m.ml_mousecolor, m.ml_inputcolor, m.ml_left, m.ml_top, m.ml_width, m.ml_height}),
            (std::tuple{123, 456, 10, 20, 300, 0}));
  EXPECT_TRUE(m.ml_caption);
  EXPECT_EQ(m.ml_captiontext, "Note");
  const RSplashSettings& sp = d.ds_splash;
  EXPECT_EQ(
      (std::tuple{sp.sp_caption, sp.sp_border, sp.sp_width, sp.sp_height, sp.sp_x, sp.sp_y, sp.sp_adapt}),
      (std::tuple{std::string("Hi"), false, 200, 100, -1, 40, false}));
  EXPECT_EQ((std::tuple{sp.sp_color, sp.sp_cursor, sp.sp_interrupt, sp.sp_stopkey, sp.sp_stopmouse,
                        sp.sp_closebutton}),
            (std::tuple{99, false, false, false, true, false}));
  const RHighscoreLook& h = d.ds_highscore;
  EXPECT_EQ(
      (std::tuple{h.hl_background, h.hl_border, h.hl_font.df_name, h.hl_font.df_size, h.hl_font.df_style}),
      (std::tuple{2, false, std::string("Sans"), 12, 2}));
  EXPECT_EQ((std::tuple{h.hl_caption, h.hl_nobody, h.hl_escape, h.hl_color, h.hl_newcolor, h.hl_othercolor}),
            (std::tuple{std::string("Best"), std::string("-"), std::string("bye"), 1, 2, 3}));
}

// The message alpha rounds and is limited to 0..255.
TEST_F(DialogFunctions, TheMessageAlphaRoundsAndIsLimited) {
  // 0.5 × 255 = 127.5 rounds up to 128.
  Play("message_alpha(0.5)");
  EXPECT_EQ(DialogState().ds_message.ml_alpha, 128);
}

// The other choosers and the information: headless they cancel, load_info reads a file, show_info
// shows the text loaded, and the actions reach the same functions.
TEST_F(DialogFunctions, ChoosersInformationAndActions) {
  // The file is written to the current directory so that load_info finds it by its bare name.
  std::ofstream("info.rtf") << R"({\rtf1\ansi Read \b me\b0\par})";
  const std::string seen = Play(
      "trace(string_length(get_save_filename('Text|*.txt', 'a.txt')), string_length(get_directory('')), "
      "string_length(get_directory_alt('Pick', '')), load_info('info.rtf'), load_info('missing.rtf')); "
      "show_info(); action_show_info(); highscore_clear(); highscore_add('x', 5); action_highscore_clear(); "
      "trace(highscore_name(1))");
  // The choosers cancel, so the lengths are 0. load_info gives 1 for the file it read and 0 for
  // the missing one. action_highscore_clear empties the table filled just before.
  EXPECT_EQ(seen, "0 0 0 1 0 <nobody>");
  // show_info and action_show_info each show the RTF as plain text, the \b markup dropped.
  ASSERT_GE(platform.messages.size(), 2u);
  EXPECT_EQ(platform.messages[0], "Read me");
  EXPECT_EQ(platform.messages[1], "Read me");
}

// show_error reports through the error window: not fatal, the code goes on; fatal, the game ends.
TEST_F(DialogFunctions, ShowErrorReportsAndMayEndTheGame) {
  // The trace after the non-fatal error shows the code continued, while the fatal one leaves the
  // game to end.
  EXPECT_EQ(Play("show_error('oops', 0); trace('after'); show_error('fatal one', 1)"), "after");
  ASSERT_EQ(platform.errors.size(), 2u);
  EXPECT_NE(platform.errors[0].find("oops"), std::string::npos);
  EXPECT_NE(platform.errors[1].find("fatal one"), std::string::npos);
  // After a fatal error, the next room is kRoomFatal.
  EXPECT_EQ(New_Room(), kRoomFatal);
}

TEST_F(DialogFunctions, AMissingLookResourceIsReported) {
  // Neither index exists, so each call is reported once.
  Play("message_background(3); message_button(4)");
  ASSERT_EQ(platform.errors.size(), 2u);
  EXPECT_NE(platform.errors[0].find("Trying to set a non-existing message background"), std::string::npos);
  EXPECT_NE(platform.errors[1].find("Trying to set a non-existing message button"), std::string::npos);
}

TEST_F(DialogFunctions, SplashesOfMissingFilesAreReportedAndSettersRoundTheirTruth) {
  std::filesystem::create_directories("splash");
  const std::string longname = "splash/" + std::string(119, 'v') + ".avi"; // 127 characters
  std::ofstream(longname) << "x";
  // A file that exists but cannot be decoded gets the same message as a missing one.
  std::ofstream("splash/bad.avi") << "no video"; // there, but nothing the decoder reads
  Play("splash_show_video('" + longname +
       "', 0); splash_show_video('splash/bad.avi', 1); splash_show_image('no.png', 0); show_text('no.txt', "
       "1, 255, 0); "
       "splash_set_fullscreen(0.5); splash_set_top(0.6); action_splash_settings('Intro', 0, 0.4, 1, 0)");
  ASSERT_EQ(platform.errors.size(), 4u);
  EXPECT_NE(platform.errors[0].find("Video file not found (or name too long)."), std::string::npos);
  EXPECT_NE(platform.errors[1].find("Video file not found (or name too long)."), std::string::npos);
  EXPECT_NE(platform.errors[2].find("Image file not found."), std::string::npos);
  EXPECT_NE(platform.errors[3].find("Text file not found."), std::string::npos);
  const RSplashSettings& splash = DialogState().ds_splash;
  // show_text turned fullscreen on; the setter's 0.5 rounds to 0 and turns it off, while 0.6
  // rounds to 1 for top. show_text's 255 stays as the colour.
  EXPECT_FALSE(splash.sp_fullscreen); // show_text set it, the setter's 0.5 rounds to 0
  EXPECT_TRUE(splash.sp_top);
  EXPECT_EQ(splash.sp_color, 255);
  EXPECT_EQ(splash.sp_caption, "Intro");
  EXPECT_FALSE(splash.sp_closebutton); // 0.4 rounds to 0
  EXPECT_TRUE(splash.sp_stopkey);
  EXPECT_FALSE(splash.sp_stopmouse);
}

TEST_F(DialogFunctions, ASplashImageIsFittedOrScaledIntoItsPanel) {
  // Saved as PNG, the 320 × 240 image is what splash_show_image loads.
  const TBitmap32 image(320, 240, 0xFF102030u);
  const std::vector<uint8_t> png = BitmapToPng(image);
  std::ofstream("splash.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  // The headless splash prints what it would show to stderr, and these lines are what the test
  // checks.
  testing::internal::CaptureStderr();
  Play("splash_show_image('splash.png', 0); splash_set_scale(1); splash_show_image('splash.png', 0); "
       "splash_set_main(0); splash_show_image('splash.png', 0)");
  const std::string printed = testing::internal::GetCapturedStderr();
  // First fitted to the whole 640 × 480 game window; after splash_set_scale(1) it keeps its size,
  // centred at (160, 120). After splash_set_main(0) it goes to a window of its own.
  EXPECT_NE(printed.find("splash.png 640x480 at 0,0 of 640x480 in the game window\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("splash.png 320x240 at 160,120 of 640x480 in the game window\n"), std::string::npos);
  // A window of its own takes the picture's size.
  EXPECT_NE(printed.find("splash.png 320x240 at 0,0 of 320x240 in a window at 290,164\n"), std::string::npos);
}

} // namespace
} // namespace vl::test
