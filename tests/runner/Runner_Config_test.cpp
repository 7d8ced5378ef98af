// The config file: sections and keys as read, the lines it refuses, which section wins for a game,
// and what each key's values make of the options.
#include "runner/Runner_Config.h"
#include "runner/Runner_Load.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(RunnerConfig, SectionsAndTheLinesItRefuses) {
  std::vector<std::string> problems;
  // Spaces around keys and values are trimmed, so "  volume=80  " reads as "80", and "[id  -12 ]"
  // is named "id -12".
  const std::vector<RConfigSection> sections = ReadConfig("# the player's defaults\n"
                                                          "stretch = fit\n"
                                                          "  volume=80  \n"
                                                          "colour = blue\n"
                                                          "no equals sign\n"
                                                          "[file my game.vlg]\n"
                                                          "scale = 3\n"
                                                          "[id  -12 ]\n"
                                                          "volume = 25\n"
                                                          "[id twelve]\n"
                                                          "scale = 9\n"
                                                          "; comment\n"
                                                          "[file my game.vlg]\n"
                                                          "volume = 50\n",
                                                          "vlrun.conf", problems);
  EXPECT_EQ(problems, (std::vector<std::string>{"vlrun.conf:4: unknown key \"colour\"",
                                                "vlrun.conf:5: expected KEY = VALUE",
                                                "vlrun.conf:10: expected [file NAME] or [id N]"}));
  // There are three sections: the main one, the file section, and "id -12". The second "[file my
  // game.vlg]" header merges into the first rather than adding a fourth, and "[id twelve]" adds
  // none.
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].sc_settings.at("volume").cs_value, "80");
  // An origin is the file name and line number, with the section header appended for any setting
  // outside the main section.
  EXPECT_EQ(sections[0].sc_settings.at("volume").cs_origin, "vlrun.conf:3");
  EXPECT_EQ(sections[1].sc_name, "file my game.vlg");
  EXPECT_EQ(sections[1].sc_settings.at("volume").cs_origin, "vlrun.conf:14 [file my game.vlg]");
  EXPECT_EQ(sections[2].sc_name, "id -12");
  // "scale = 9" follows the refused header, so it is dropped rather than attached to the previous
  // section.
  EXPECT_EQ(sections[2].sc_settings.count("scale"), 0u) << "a section that cannot be read is skipped whole";
}

// The main section, then the game's id's, then its file's.
TEST(RunnerConfig, TheFileSectionWinsOverTheIdSectionOverTheMain) {
  std::vector<std::string> problems;
  const std::vector<RConfigSection> sections = ReadConfig(
      "volume = 80\nscale = 2\nfilter = linear\n[id 7]\nvolume = 25\nscale = 4\n[file g.vlg]\nscale = 3\n",
      "c", problems);
  const auto value = [](const std::map<std::string, RConfigSetting>& m, const char* key) {
    return m.at(key).cs_value;
  };
  // Sections are laid over each other in order: main, then id 7, then file g.vlg. So scale comes
  // from the file section (3), volume from the id section (25), and filter only from the main one.
  std::map<std::string, RConfigSetting> s = ConfigFor(sections, "g.vlg", 7);
  EXPECT_EQ(value(s, "scale"), "3");
  EXPECT_EQ(value(s, "volume"), "25");
  EXPECT_EQ(value(s, "filter"), "linear");
  // With no id and a file name that has no section, only the main section applies.
  s = ConfigFor(sections, "other.vlg", std::nullopt);
  EXPECT_EQ(value(s, "scale"), "2");
  EXPECT_EQ(value(s, "volume"), "80");
}

// The bounds show in the cases: scale takes 16 but not 17 or "2x", volume refuses -1, dead-zone
// takes 20 but not 100, and an empty filter or soundfont is refused.
TEST(RunnerConfig, ValuesEachKeyTakes) {
  struct RCase {
    const char* key;
    const char* value;
    bool taken;
  };
  const RCase cases[] = {
      {"stretch", "integer", true}, {"stretch", "wide", false},     {"filter", "nearest", true},
      {"filter", "", false},        {"scale", "16", true},          {"scale", "17", false},
      {"scale", "2x", false},       {"volume", "0", true},          {"volume", "-1", false},
      {"fullscreen", "yes", true},  {"fullscreen", "maybe", false}, {"soundfont", "gm.sf2", true},
      {"soundfont", "", false},     {"dead-zone", "20", true},      {"dead-zone", "100", false},
  };
  for (const RCase& c : cases) {
    RRunOptions options;
    const std::string error =
        ApplyConfigSetting(c.key, {c.value, "o", "/home/u/.config/vlrun/vlrun.conf"}, options);
    EXPECT_EQ(error.empty(), c.taken) << c.key << " = " << c.value << ": " << error;
  }
  RRunOptions options;
  ApplyConfigSetting("soundfont", {"gm.sf2", "o", "/home/u/.config/vlrun/vlrun.conf"}, options);
  // A relative soundfont is joined to the config file's directory.
  EXPECT_EQ(options.ro_soundfont, "/home/u/.config/vlrun/gm.sf2") << "relative to the config file";
  ApplyConfigSetting("controller-db", {"/pads/db.txt", "o", "/home/u/.config/vlrun/vlrun.conf"}, options);
  // An absolute path is kept as written.
  EXPECT_EQ(options.ro_controllerdb, "/pads/db.txt");
  ApplyConfigSetting("fullscreen", {"off", "o", "f"}, options);
  EXPECT_EQ(options.ro_fullscreen, false);
  ApplyConfigSetting("stretch", {"center", "o", "f"}, options);
  EXPECT_EQ(options.ro_stretch, EStretch::Center);
}

} // namespace
} // namespace vl
