#include "platform/Platform.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Text.h"
#include "tests/support/Test_Support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace vl {
namespace {

// UTF-8 stays; anything else is code page 1252, its undefined bytes kept as the controls of that
// number.
TEST(TextFromFileBytes, Utf8OrCodePage1252) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"\x81\x9F", "\xC2\x81\xC5\xB8"},
      {"\xC3", "\xC3\x83"},                             // cut short
      {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},             // overlong
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(TextFromFileBytes(bytes), text) << bytes;
}

TEST(MapPath, BackslashesDrivesAndCase) {
  test::TScratchDir dir;
  fs::create_directories(dir.Path() / "Saves" / "Slot1");
  std::ofstream(dir.Path() / "Saves" / "Slot1" / "Game.INI") << "x";
  const std::string base = dir.Path().string();

  // Existing entries are found whatever the case the game writes.
  EXPECT_EQ(MapPath(base + "\\saves\\SLOT1\\game.ini"),
            (dir.Path() / "Saves" / "Slot1" / "Game.INI").string());
  // Missing parts keep the case given.
  EXPECT_EQ(MapPath(base + "\\SAVES\\new\\File.txt"), (dir.Path() / "Saves" / "new" / "File.txt").string());

  // Drive letters live in the user's data folder, never at the root.
  setenv("XDG_DATA_HOME", base.c_str(), 1);
  EXPECT_EQ(MapPath("C:\\temp\\x.txt"), (dir.Path() / "vlrun" / "drive_c" / "temp" / "x.txt").string());
  EXPECT_EQ(MapPath("d:/Data"), (dir.Path() / "vlrun" / "drive_d" / "Data").string());
  EXPECT_FALSE(fs::exists(dir.Path() / "vlrun" / "drive_d"));
  // Writing to a drive makes its own folder, not the folders below it.
  EXPECT_EQ(MapPath("D:\\x.txt", EPathUse::Create), (dir.Path() / "vlrun" / "drive_d" / "x.txt").string());
  EXPECT_TRUE(fs::is_directory(dir.Path() / "vlrun" / "drive_d"));
  MapPath("D:\\sub\\x.txt", EPathUse::Create);
  EXPECT_FALSE(fs::exists(dir.Path() / "vlrun" / "drive_d" / "sub"));
  unsetenv("XDG_DATA_HOME");

  EXPECT_EQ(MapPath("relative\\file.txt"), "relative/file.txt");
}

// A read-only game's shipped files seen beneath its working folder, copied only when written.
TEST(MapPath, ShippedFilesAreCopiedOnlyWhenWritten) {
  test::TScratchDir dir;
  const fs::path shipped = dir.Path() / "shipped", working = dir.Path() / "working";
  const std::string record = (dir.Path() / "working.copies").string();
  fs::create_directories(shipped / "Levels");
  fs::create_directories(working);
  std::ofstream(shipped / "scores.txt") << "shipped";
  std::ofstream(shipped / "Levels" / "one.txt") << "1";
  std::ofstream(shipped / "big.dat") << "big";
  fs::permissions(shipped / "scores.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SetShippedFolder(shipped.string(), working.string(), record);
  const fs::path start = fs::current_path();
  fs::current_path(working);

  // Reading sees the shipped file, by a relative name, the shipped path or another case; nothing is copied.
  EXPECT_EQ(MapPath("scores.txt"), (shipped / "scores.txt").string());
  EXPECT_EQ(MapPath((shipped / "SCORES.TXT").string()), (shipped / "scores.txt").string());
  EXPECT_EQ(MapPath("levels\\ONE.txt"), (shipped / "Levels" / "one.txt").string());
  EXPECT_TRUE(fs::is_empty(working));

  // Appending copies the shipped file first, writable by its owner; writing anew copies nothing.
  const std::string modified = MapPath("scores.txt", EPathUse::Modify);
  EXPECT_EQ(modified, (working / "scores.txt").string());
  EXPECT_EQ(test::ReadFile(modified), "shipped");
  EXPECT_TRUE((fs::status(modified).permissions() & fs::perms::owner_write) != fs::perms::none);
  EXPECT_EQ(MapPath("Levels/two.txt", EPathUse::Create), (working / "Levels" / "two.txt").string());
  EXPECT_TRUE(fs::is_directory(working / "Levels"));
  EXPECT_FALSE(fs::exists(working / "Levels" / "one.txt"));
  EXPECT_EQ(MapPath("big.dat", EPathUse::Create), (working / "big.dat").string());
  EXPECT_FALSE(fs::exists(working / "big.dat"));

  // A deleted shipped file is seen no more, in this run and the next, until it is written again.
  MapPath("big.dat", EPathUse::Remove);
  EXPECT_FALSE(fs::exists(MapPath("big.dat")));
  SetShippedFolder(shipped.string(), working.string(), record);
  EXPECT_FALSE(fs::exists(MapPath("big.dat")));
  std::ofstream(working / "keep.txt") << "mine";
  std::vector<std::string> names;
  for (const std::string& path : ListFolder("")) names.push_back(fs::path(path).filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Levels", "keep.txt", "scores.txt"}));
  EXPECT_EQ(ListFolder("LEVELS").size(), 1u);

  MapPath("big.dat", EPathUse::Create);
  SetShippedFolder(shipped.string(), working.string(), record);
  EXPECT_EQ(MapPath("big.dat"), (shipped / "big.dat").string());

  ClearShippedFolder();
  EXPECT_EQ(MapPath("scores.txt"), "scores.txt");
  fs::current_path(start);
}

// The XDG rule: a relative folder in the variable is ignored; without HOME nothing is made up.
TEST(OsServices, UserFoldersFollowTheXdgRules) {
  const std::optional<std::string> home = GetEnvironment("HOME"), data = GetEnvironment("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(DataFolder(), "/home/player/.local/share/vlrun");
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(DataFolder(), "/data/vlrun");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(DataFolder(), "");
  if (home) setenv("HOME", home->c_str(), 1);
  if (data) setenv("XDG_DATA_HOME", data->c_str(), 1);
}

TEST(OsServices, ExecutableAndEnvironment) {
  EXPECT_TRUE(fs::exists(ExecutablePath()));
  setenv("VL_TEST_VARIABLE", "value", 1);
  EXPECT_EQ(GetEnvironment("VL_TEST_VARIABLE"), "value");
  unsetenv("VL_TEST_VARIABLE");
  EXPECT_EQ(GetEnvironment("VL_TEST_VARIABLE"), std::nullopt);
  EXPECT_FALSE(SystemTempFolder().empty());
}

TEST(HeadlessPlatform, VirtualClockAndDefaultAnswers) {
  auto services = CreateHeadlessServices();
  TClock& clock = *services->sv_clock;
  EXPECT_TRUE(clock.IsVirtual());
  EXPECT_EQ(clock.Microseconds(), 0);
  clock.SleepMicroseconds(16667);
  clock.SleepMicroseconds(-5);
  EXPECT_EQ(clock.Microseconds(), 16667);

  TDialogs& dialogs = *services->sv_dialogs;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(dialogs.AskYesNo("Switch?", true));
  EXPECT_FALSE(dialogs.AskYesNo("Really?", false));
  dialogs.ShowMessage("Hello");
  // The error window prints the newest message's lines and takes Abort, its default.
  EXPECT_EQ(dialogs.ShowError({"", "___", "old", "", "___", "ERROR in", "action number 1"}, 5, true),
            EErrorAnswer::Abort);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Switch? [Yes]\nReally? [No]\nHello\nERROR in\naction number 1\n");

  services->sv_display->SetMode({800, 600, 0, 0});
  const RDisplayMode mode = services->sv_display->CurrentMode();
  EXPECT_EQ(mode.width, 800);
  EXPECT_EQ(mode.bits, 32);
}

TEST(Display, DesktopDepthCountsTwentyFourBitsAsThirtyTwo) {
  const int32_t cases[][2] = {{8, 8}, {15, 15}, {16, 16}, {24, 32}, {30, 32}, {32, 32}};
  for (const auto& c : cases) EXPECT_EQ(DesktopDepth(c[0]), c[1]) << c[0];
}

// Every service is there, so that nothing above has to ask.
TEST(HeadlessPlatform, EveryServicePresentAndInstalledByDefault) {
  auto services = CreateHeadlessServices();
  EXPECT_TRUE(services->sv_dialogs && services->sv_clock && services->sv_events && services->sv_display &&
              services->sv_windows && services->sv_render && services->sv_audio && services->sv_fonts &&
              services->sv_clipboard);
  EXPECT_NE(services->sv_windows->CreateLoadWindow(), nullptr);
  int32_t error = 0;
  EXPECT_NE(services->sv_render->CreateDevice(nullptr, {}, error), nullptr);
  EXPECT_NE(services->sv_fonts->OpenFont({}), nullptr);
  EXPECT_TRUE(Clock().IsVirtual());
  InstallServices(services.get());
  EXPECT_EQ(&Dialogs(), services->sv_dialogs.get());
  InstallServices(nullptr);
  EXPECT_NE(&Dialogs(), services->sv_dialogs.get());
}

} // namespace
} // namespace vl
