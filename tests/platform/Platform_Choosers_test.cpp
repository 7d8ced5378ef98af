// The desktop choosers' commands and answers, and running a program for its output.
#include "platform/Platform_Choosers.h"
#include "platform/Platform_Process.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using TCommand = std::vector<std::string>;

// The entry "Lone" has no pattern and is dropped; patterns joined by semicolons come back
// separated by spaces.
TEST(Choosers, FiltersBecomeEachToolsForm) {
  EXPECT_EQ(FilterPairs("Images|*.png;*.jpg|All|*.*|Lone"),
            (std::vector<std::pair<std::string, std::string>>{{"Images", "*.png *.jpg"}, {"All", "*.*"}}));
  // Zenity gets the folder and file name joined into one --filename, and saving adds the overwrite
  // confirmation before the filters.
  EXPECT_EQ(FileChooserCommand(EChooserTool::Zenity, true, "Text|*.txt", "/home/p", "a.txt"),
            (TCommand{"zenity", "--file-selection", "--filename=/home/p/a.txt", "--save",
                      "--confirm-overwrite", "--file-filter=Text | *.txt"}));
  // KDialog takes the folder unchanged and wants each filter as patterns, a bar, then the name,
  // one filter per line.
  EXPECT_EQ(FileChooserCommand(EChooserTool::KDialog, false, "Images|*.png;*.gif|All|*.*", "/g/", ""),
            (TCommand{"kdialog", "--getopenfilename", "/g/", "*.png *.gif|Images\n*.*|All"}));
  EXPECT_EQ(FolderChooserCommand(EChooserTool::Zenity, "Pick", "/d"),
            (TCommand{"zenity", "--file-selection", "--directory", "--filename=/d/", "--title=Pick"}));
  // Colours are held with red in the low byte, so 0x0080FF is written as #ff8000.
  EXPECT_EQ(ColorChooserCommand(EChooserTool::KDialog, 0x0080FF),
            (TCommand{"kdialog", "--getcolor", "--default", "#ff8000"}));
  EXPECT_TRUE(FileChooserCommand(EChooserTool::None, false, "", "", "").empty());
}

TEST(Choosers, AnswersReadBack) {
  EXPECT_EQ(ChosenColor("rgb(255,128,0)\n"), 0x0080FF);
  // The alpha part is ignored: red 1 lands in the low byte and blue 3 in the high one.
  EXPECT_EQ(ChosenColor("rgba(1,2,3,0.5)"), 0x030201);
  EXPECT_EQ(ChosenColor("#ff8000\n"), 0x0080FF);
  EXPECT_FALSE(ChosenColor("rgb(300,0,0)"));
  EXPECT_FALSE(ChosenColor(""));
  EXPECT_EQ(ChosenPath("/a/b c.txt\n"), "/a/b c.txt");
}

TEST(Choosers, RunForOutputGivesWhatAProgramWroteWhenItSucceeds) {
  EXPECT_EQ(RunForOutput({"sh", "-c", "printf 'x y'"}), "x y");
  EXPECT_FALSE(RunForOutput({"sh", "-c", "echo cancelled; exit 1"}));
  EXPECT_FALSE(RunForOutput({"no-such-program-here"}));
  EXPECT_TRUE(ProgramOnPath("sh"));
  EXPECT_FALSE(ProgramOnPath("no-such-program-here"));
}

} // namespace
} // namespace vl::test
