// Input through the replay path: the events of a replay reach the game before the steps they name,
// and the keyboard, mouse and joystick state, events and functions follow them as they would follow
// the devices.
#include "data/Game_File.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "runner/IO_Main.h"
#include "runner/IO_Replay.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Wiring.h"
#include "tests/runner/Run_Test_Support.h"
#include "tests/support/Test_Sprites.h"
#include "tests/support/Test_Support.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace vl::test {
namespace {

// A game window that never has the keyboard; everything else as headless.
class TInactiveWindow final : public TGameWindow {
public:
  explicit TInactiveWindow(std::unique_ptr<TGameWindow> w) : m_w(std::move(w)) {}
  void SetCaption(const std::string& c) override { m_w->SetCaption(c); }
  std::string Caption() const override { return m_w->Caption(); }
  void SetStyle(const RWindowStyle& s) override { m_w->SetStyle(s); }
  RWindowStyle Style() const override { return m_w->Style(); }
  void SetStayOnTop(bool t) override { m_w->SetStayOnTop(t); }
  bool StayOnTop() const override { return m_w->StayOnTop(); }
  void SetVisible(bool v) override { m_w->SetVisible(v); }
  bool Visible() const override { return m_w->Visible(); }
  void SetCursor(int32_t c) override { m_w->SetCursor(c); }
  int32_t Cursor() const override { return m_w->Cursor(); }
  RRect ClientRect() override { return m_w->ClientRect(); }
  void SetClientRect(const RRect& r) override { m_w->SetClientRect(r); }
  void FrameExtra(int32_t& w, int32_t& h) override { m_w->FrameExtra(w, h); }
  void SetMinimumClientSize(int32_t w, int32_t h) override { m_w->SetMinimumClientSize(w, h); }
  void MouseOnScreen(int32_t& x, int32_t& y) override { m_w->MouseOnScreen(x, y); }
  void SetMouseOnScreen(int32_t x, int32_t y) override { m_w->SetMouseOnScreen(x, y); }
  void MouseInClient(int32_t& x, int32_t& y) override { m_w->MouseInClient(x, y); }
  void SetMouseInClient(int32_t x, int32_t y) override { m_w->SetMouseInClient(x, y); }
  bool Active() override { return false; }

private:
  std::unique_ptr<TGameWindow> m_w;
};

class TInactiveWindows final : public TWindows {
public:
  std::unique_ptr<TLoadWindow> CreateLoadWindow() override {
    return m_headless->sv_windows->CreateLoadWindow();
  }
  std::unique_ptr<TGameWindow> CreateGameWindow() override {
    return std::make_unique<TInactiveWindow>(m_headless->sv_windows->CreateGameWindow());
  }

private:
  std::unique_ptr<TServices> m_headless = CreateHeadlessServices();
};

class Input : public RunnerGame {
protected:
  void SetUp() override {
    RunnerGame::SetUp();
    Room();
    obj = Object("obj");
  }
  // Plays the game for steps steps with the events of the replay text.
  void Play(const std::string& replay, int64_t steps) {
    Rooms().Get(0)->AddInstance(obj, 0, 0);
    Compile();
    std::vector<RReplayEvent> events;
    std::string error;
    ASSERT_TRUE(ParseReplay(replay, events, error)) << error;
    Replay().SetEvents(std::move(events));
    RunState().rs_steplimit = steps;
    Run_Game();
  }
  // Traces "|" at the start of every step, so that the trace shows which step saw what.
  void MarkSteps() { On(obj, ev_step, ev_step_begin, {"trace('|')"}); }

  int32_t obj = -1;
};

TEST_F(Input, AutoRepeatPressesOnlyOnce) {
  MarkSteps();
  On(obj, ev_keypress, 65, {"trace('press', keyboard_key)"});
  On(obj, ev_keyboard, 65, {"trace('held')"});
  On(obj, ev_keyrelease, 65, {"trace('release', keyboard_key, keyboard_lastkey)"});
  Play("1 key_down 65\n1 key_down 65  # auto-repeat\n2 key_down 65\n3 key_up 65\n", 4);
  EXPECT_EQ(Trace(), "| held press 65 | held | release 0 65 |");
}

TEST_F(Input, TheKeyMapComesBeforeTheFlags) {
  MarkSteps();
  On(obj, ev_create, 0, {"keyboard_set_map(65, 66); trace(keyboard_get_map(65), keyboard_get_map(300))"});
  On(obj, ev_keypress, 66, {"trace('B', keyboard_lastkey, keyboard_check(65), keyboard_check(66))"});
  On(obj, ev_keypress, 65, {"trace('A')"});
  On(obj, ev_step, 0,
     {"if keyboard_check_released(66) { keyboard_unset_map(); trace(keyboard_get_map(65)) }"});
  Play("1 key_down 65\n2 key_up 65\n3 key_down 65\n", 3);
  EXPECT_EQ(Trace(), "66 300 | B 66 0 1 | 65 | A");
}

// keyboard_string keeps its last 1024 characters before each character is handled; backspace on an
// empty string changes nothing but is still the last character.
TEST_F(Input, TypedStringCutAndBackspace) {
  On(obj, ev_create, 0, {"keyboard_string = string_repeat('a', 1030)"});
  On(obj, ev_step, 0,
     {"trace(string_length(keyboard_string), string_char_at(keyboard_string, "
      "string_length(keyboard_string)), "
      "ord(keyboard_lastchar))"});
  On(obj, ev_keypress, 32, {"keyboard_string = ''"});
  Play("1 char 98\n2 key_down 32\n2 key_up 32\n3 char 8\n4 char 233\n4 char 8\n4 char 31\n", 4);
  EXPECT_EQ(Trace(), "1025 b 98 0  98 0  8 0  31");
}

TEST_F(Input, LastCharWritesKeepTheFirstCharacter) {
  On(obj, ev_create, 0,
     {"keyboard_lastchar = 'xyz'; trace(keyboard_lastchar); keyboard_lastchar = ''; "
      "trace(keyboard_lastchar); "
      "keyboard_lastchar = 'éa'; trace(keyboard_lastchar); keyboard_key = 300; keyboard_lastkey = 7; "
      "mouse_button = 0; mouse_lastbutton = 2; trace(keyboard_key, keyboard_lastkey, mouse_button, "
      "mouse_lastbutton)"});
  Play("", 0);
  EXPECT_EQ(Trace(), "x x é 0 7 0 2");
}

TEST_F(Input, CloseButtonAsEventOrAsEsc) {
  MarkSteps();
  On(obj, ev_other, ev_close_button, {"trace('close')"});
  RGameSettings& settings = GameData().gd_settings;
  settings.gs_quitkey = true;
  settings.gs_closeesc = false;
  Play("2 close\n", 3);
  EXPECT_EQ(Trace(), "| close | |");
  Reset_Runner();
  SetUp();
  MarkSteps();
  GameData().gd_settings.gs_quitkey = GameData().gd_settings.gs_closeesc = true;
  Play("2 close\n", 5);
  EXPECT_EQ(Trace(), "|"); // Esc ends the game in the step after the close button
}

TEST_F(Input, ButtonAndWheelFlagsLastOneStep) {
  On(obj, ev_step, 0,
     {"trace('|', mouse_check_button(1), mouse_check_button_pressed(1), mouse_check_button_released(1), "
      "mouse_check_button(-1), mouse_check_button(0), mouse_wheel_up(), mouse_wheel_down(), mouse_button, "
      "mouse_lastbutton)"});
  Play("1 mouse_down 1\n1 wheel_up\n3 mouse_up 1\n3 wheel_down\n3 mouse_down 3\n", 4);
  EXPECT_EQ(Trace(), "| 1 1 0 1 0 1 0 1 1 | 1 0 0 1 0 0 0 1 1 | 0 0 1 1 0 0 1 3 3 | 0 0 0 1 0 0 0 3 3");
}

TEST_F(Input, GlobalButtonEventsAndWheelEvents) {
  MarkSteps();
  On(obj, ev_mouse, 50, {"trace('global left')"});
  On(obj, ev_mouse, 53, {"trace('global left press')"});
  On(obj, ev_mouse, 12, {"trace('global press')"});
  On(obj, ev_mouse, 56, {"trace('global left release')"});
  On(obj, ev_mouse, 60, {"trace('wheel up')"});
  On(obj, ev_mouse, 61, {"trace('wheel down')"});
  Play("1 mouse_down 1\n2 mouse_up 1\n2 wheel_up\n2 wheel_down\n", 2);
  EXPECT_EQ(Trace(),
            "| global left global press global left press | global left release wheel up wheel down");
}

// io_clear is Clear_Input, as after a dialog: typed text, last key, character and button and every
// flag go; the key map stays.
TEST_F(Input, ClearInputForgetsWhatWasTyped) {
  On(obj, ev_create, 0, {"keyboard_set_map(70, 71)"});
  On(obj, ev_step, 0,
     {"io_clear(); trace(string_length(keyboard_string), keyboard_key, keyboard_lastkey, "
      "ord(keyboard_lastchar), "
      "keyboard_check(0), mouse_check_button(0), mouse_lastbutton, keyboard_get_map(70))"});
  Play("1 key_down 65\n1 char 97\n1 mouse_down 2\n", 1);
  EXPECT_EQ(Trace(), "0 0 0 0 1 1 0 71");
}

TEST_F(Input, JoysticksThroughReplayedEvents) {
  MarkSteps();
  On(obj, ev_mouse, 16, {"trace('j1 left')"});
  On(obj, ev_mouse, 17, {"trace('j1 right')"});
  On(obj, ev_mouse, 23, {"trace('j1 button3')"});
  On(obj, ev_mouse, 33, {"trace('j2 up')"});
  On(obj, ev_step, 0,
     {"trace(joystick_exists(1), joystick_exists(2), joystick_exists(0), joystick_direction(1), "
      "joystick_direction(2), round(joystick_xpos(1) * 32767 + 32767), joystick_check_button(1, 3), "
      "joystick_check_button(1, 33), joystick_pov(1), joystick_axes(1), joystick_buttons(7), "
      "joystick_has_pov(1))"});
  Play("1 joy_axis 1 0 0\n1 joy_button_down 1 3\n2 joy_axis 1 0 65535\n2 joy_axis 2 1 0\n2 joy_pov 1 9000\n"
       "3 joy_button_up 1 3\n3 joy_pov 1 65535\n",
       3);
  EXPECT_EQ(Trace(),
            "| j1 left j1 button3 1 0 1 100 101 0 1 0 -1 6 32 0 | j1 right j1 button3 j2 up 1 1 1 102 104 "
            "65535 1 0 90 6 32 1 | j1 right j2 up 1 1 1 102 104 65535 0 0 -1 6 32 1");
}

// With a dead zone, an axis resting near its centre reads centred; a full movement is untouched.
TEST_F(Input, TheDeadZoneCentresSmallMovements) {
  On(obj, ev_step, 0, {"trace(string(joystick_xpos(1)), string(joystick_ypos(1)), joystick_direction(1))"});
  Runner().rn_options.ro_deadzone = 20;
  Play("1 joy_axis 1 0 36000\n1 joy_axis 1 1 0\n", 1);
  Runner().rn_options.ro_deadzone = 0;
  EXPECT_EQ(Trace(), "0 -1 104");
}

TEST_F(Input, JoystickFromTheDevicesComesAndGoes) {
  On(obj, ev_step, 0, {"trace(joystick_exists(2), string(joystick_ypos(2)))"});
  Rooms().Get(0)->AddInstance(obj, 0, 0);
  Compile();
  Game_Start();
  REvent axis{EEventKind::JoyAxis};
  axis.ev_joy = 2, axis.ev_axis = 1, axis.ev_value = 65535;
  platform.pending = {axis};
  IO_Pump();
  Run_Step();
  platform.pending = {REvent{EEventKind::JoyRemoved}};
  platform.pending[0].ev_joy = 2;
  IO_Pump();
  Run_Step();
  EXPECT_EQ(Trace(), "1 1.00 0 0");
}

TEST_F(Input, MousePositionThroughTheRegionAndTheViews) {
  On(obj, ev_step, 0, {"trace(mouse_x, mouse_y)"});
  CRoom& room = *Rooms().Get(0);
  room.r_enableviews = true;
  room.r_view[0] = {true, 1000, 500, 320, 240, 0, 0, 640, 480};
  Play("1 mouse_move 100 50\n2 mouse_move 700 50\n", 2);
  EXPECT_EQ(Trace(), "1050 525 1350 525"); // beyond the port: through the lowest view
}

TEST_F(Input, MouseEnterAndLeave) {
  CSquareSprite square{8, 0, 0};
  SetSpriteShapes(&square);
  Objects().Get(obj)->o_spriteindex = 0;
  MarkSteps();
  On(obj, ev_mouse, ev_mouse_enter, {"trace('enter')"});
  On(obj, ev_mouse, ev_mouse_leave, {"trace('leave')"});
  On(obj, ev_mouse, ev_left_press, {"trace('pressed on me')"});
  On(obj, ev_create, 0, {"x = 100; y = 100"});
  Play("2 mouse_move 100 100\n3 mouse_down 1\n4 mouse_move 300 300\n", 4);
  SetSpriteShapes(nullptr);
  EXPECT_EQ(Trace(), "| | enter | pressed on me | leave");
}

// keyboard_wait takes the events of the next step that has any; with none left it returns at once.
TEST_F(Input, WaitingTakesTheNextStepOfTheReplay) {
  On(obj, ev_step, 0,
     {"keyboard_wait(); trace(keyboard_key); mouse_wait(); trace(mouse_button, mouse_lastbutton)"});
  Play("1 mouse_down 1\n5 key_down 70\n7 mouse_down 2\n", 2);
  EXPECT_EQ(Trace(), "70 2 2 0 0 2");
}

TEST_F(Input, DirectKeysNumLockAndKeysTheGameSends) {
  On(obj, ev_step, 0,
     {"trace(keyboard_check_direct(16), keyboard_check_direct(160), keyboard_check_direct(161), "
      "keyboard_check(160), keyboard_get_numlock())",
      "keyboard_set_numlock(0); keyboard_key_press(75); io_handle(); trace(keyboard_get_numlock(), "
      "keyboard_lastkey, keyboard_check_direct(75)); keyboard_key_release(75)"});
  Play("1 key_down 16\n1 key_down 144\n1 key_up 144\n", 1);
  EXPECT_EQ(Trace(), "1 1 0 0 1 0 75 1");
}

// A recording of a replayed run writes the replayed events again, at the steps they reached, and
// leaves out the keys the game sent itself.
TEST_F(Input, RecordingAReplayedRunWritesTheSameEvents) {
  On(obj, ev_step, 0, {"keyboard_key_press(80); keyboard_key_release(80)"});
  const std::string events = "1 key_down 65\n1 char 97\n2 mouse_move 10 -4\n2 mouse_down 3\n3 wheel_down\n"
                             "3 joy_axis 2 4 100\n3 joy_button_down 1 32\n4 close\n4 key_up 65\n";
  TScratchDir dir;
  std::string error;
  ASSERT_TRUE(Recorder().Open(dir / "rec.txt", error)) << error;
  IO_Ready();
  Play("# a comment\n" + events + "\n", 5);
  Recorder().Close();
  std::ifstream in(dir / "rec.txt");
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  recorded.erase(0, recorded.find('\n') + 1); // the heading comment
  EXPECT_EQ(recorded, events);
}

// The keyboard delivers backspace, tab, enter and escape as characters too; a recording writes both.
TEST_F(Input, KeysThatTypeThemselvesFromTheDevices) {
  TScratchDir dir;
  std::string error;
  ASSERT_TRUE(Recorder().Open(dir / "rec.txt", error)) << error;
  IO_Ready();
  REvent enter{EEventKind::KeyDown}, shift{EEventKind::KeyDown};
  enter.ev_key = 13, shift.ev_key = 16, shift.ev_side = 161;
  platform.pending = {enter, shift};
  IO_Pump();
  Recorder().Close();
  EXPECT_EQ(StepInput().si_lastchar, 13u);
  EXPECT_TRUE(StepInput().si_direct[161]);
  EXPECT_FALSE(StepInput().si_direct[160]);
  std::ifstream in(dir / "rec.txt");
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(recorded.substr(recorded.find('\n') + 1), "1 key_down 13\n1 char 13\n1 key_down 16\n");
}

// F1 shows the game information and F9 acts through its hook when their settings allow; F1 clears
// the input afterwards.
TEST_F(Input, HelpAndScreenshotKeysCallTheirHooks) {
  static int shots = 0;
  RunState().rs_screenshotkey = [] { ++shots; };
  On(obj, ev_step, 0, {"trace(keyboard_lastkey, string_length(keyboard_string))"});
  Play("1 char 97\n1 key_down 112\n2 char 98\n2 key_down 120\n3 key_down 112\n", 3);
  EXPECT_EQ(Trace(), "0 0 0 1 0 0");
  EXPECT_EQ(platform.messages.size(), 2u);
  EXPECT_EQ(shots, 1);
}

// A window without the keyboard loses its input at every step; with the setting to freeze the game
// then, the step does not run at all. A replay counts the window as having the keyboard.
TEST_F(Input, WindowWithoutTheKeyboard) {
  std::unique_ptr<TWindows> windows = std::make_unique<TInactiveWindows>();
  std::swap(platform.Services().sv_windows, windows);
  On(obj, ev_step, 0, {"trace(keyboard_check(65), keyboard_lastkey)"});
  Rooms().Get(0)->AddInstance(obj, 0, 0);
  Compile();
  Window_Create();
  Game_Start();
  REvent down{EEventKind::KeyDown};
  down.ev_key = 65;
  platform.pending = {down};
  IO_Pump();
  Run_Step();
  EXPECT_EQ(Trace(), "0 0");
  GameData().gd_settings.gs_freeze = true;
  Run_Step();
  EXPECT_EQ(Trace(), "");
  Replay().SetEvents({{1, false, down}});
  IO_PumpBeforeStep();
  Run_Step();
  EXPECT_EQ(Trace(), "1 65");
  ResetWindowState();
  std::swap(platform.Services().sv_windows, windows);
}

// What arrives while the game loads is not recorded: the game starts with its input cleared, and the
// recording begins with where the pointer and the joysticks are.
TEST_F(Input, ARecordingStartsWhenTheGameIsReady) {
  TScratchDir dir;
  std::string error;
  ASSERT_TRUE(Recorder().Open(dir / "rec.txt", error)) << error;
  REvent key{EEventKind::KeyDown}, move{EEventKind::MouseMove}, axis{EEventKind::JoyAxis},
      button{EEventKind::JoyButtonDown};
  key.ev_key = 65;
  move.ev_x = 30, move.ev_y = 40;
  axis.ev_joy = 2, axis.ev_axis = 3, axis.ev_value = 0;
  button.ev_joy = 2, button.ev_button = 5;
  platform.pending = {key, move, axis, button};
  IO_Pump();
  IO_Ready();
  Recorder().Close();
  EXPECT_FALSE(StepInput().si_keyheld[65]);
  std::ifstream in(dir / "rec.txt");
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(recorded.substr(recorded.find('\n') + 1),
            "1 mouse_move 30 40\n1 joy_axis 2 3 0\n1 joy_button_down 2 5\n");
}

// Input that arrives after a step and is cleared before the next one (by the room that starts) is
// recorded with a clear line, which a replay acts on too.
TEST_F(Input, ClearedInputIsRecordedAsCleared) {
  TScratchDir dir;
  std::string error;
  ASSERT_TRUE(Recorder().Open(dir / "rec.txt", error)) << error;
  IO_Ready();
  REvent key{EEventKind::KeyDown};
  key.ev_key = 65;
  platform.pending = {key};
  IO_Pump();
  StepInput().Clear(); // as a room start does
  StepInput().Clear(); // nothing new to clear
  Recorder().Close();
  std::ifstream in(dir / "rec.txt");
  std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(recorded.substr(recorded.find('\n') + 1), "1 key_down 65\n1 clear\n");

  On(obj, ev_step, 0, {"trace(keyboard_check(65), keyboard_check(66), keyboard_lastkey)"});
  Play("1 key_down 65\n1 clear\n1 key_down 66\n", 1);
  EXPECT_EQ(Trace(), "0 1 66");
}

TEST(ReplayText, MalformedLinesAreNamed) {
  struct RCase {
    const char* text;
    const char* error;
  };
  const RCase cases[] = {
      {"1 key_down 65\nx key_down 65\n", "line 2: expected a step number (1 or more) first"},
      {"0 close\n", "line 1: expected a step number (1 or more) first"},
      {"# only a comment\n\n3\n", "line 3: expected an event after the step"},
      {"1 key_dwn 65\n", "line 1: unknown event \"key_dwn\""},
      {"1 key_down\n", "line 1: key_down takes 1 number"},
      {"1 close 3\n", "line 1: close takes 0 numbers"},
      {"1 clear 3\n", "line 1: clear takes 0 numbers"},
      {"1 key_down 256\n", "line 1: key_down: \"256\" is not a number from 1 to 255"},
      {"1 mouse_down 1.5\n", "line 1: mouse_down: \"1.5\" is not a number from 1 to 3"},
      {"1 joy_axis 3 0 0\n", "line 1: joy_axis: \"3\" is not a number from 1 to 2"},
      {"1 char 55296\n", "line 1: char: 55296 is not a character"},
      {"5 close\r\n4 close\r\n", "line 2: step 4 comes after step 5"},
  };
  for (const RCase& c : cases) {
    std::vector<RReplayEvent> events;
    std::string error;
    EXPECT_FALSE(ParseReplay(c.text, events, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(events.empty());
  }
  std::vector<RReplayEvent> events;
  std::string error;
  ASSERT_TRUE(ParseReplay("\t2   mouse_move  -3 7 # moved\r\n2 joy_pov 1 65535\n3 clear", events, error))
      << error;
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[2].re_clear);
  EXPECT_EQ(ReplayLine(events[2]), "3 clear");
  EXPECT_EQ(events[0].re_step, 2);
  EXPECT_EQ(events[0].re_event.ev_x, -3);
  EXPECT_EQ(events[1].re_event.ev_value, 65535);
}

} // namespace
} // namespace vl::test
