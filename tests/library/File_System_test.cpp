/*
 * Checks the file-name text helpers, the Windows-style mask matcher and the script file-system
 * built-ins. The built-ins take Windows names and map them onto the scratch folder's real entries
 * regardless of case. The name helpers split only on backslash and colon, and treat a
 * \\server\share prefix as a drive. The built-in tests cover existence checks, copy, rename and
 * delete, secure-mode refusals, attribute-filtered searches with file_find_first and
 * file_find_next, file_attributes, and disk sizes found by drive letter.
 */
#include "data/Game_File.h"
#include "library/File_System.h"
#include "platform/Platform_File.h"
#include "script/Code_Function.h"
#include "script/Support_Report.h"
#include "tests/library/File_Test_Support.h"
#include "tests/library/Function_Test_Support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace vl {
namespace {

using test::Contents;

TEST(FileNames, TextOperationsOnBackslashAndColon) {
  const struct {
    const char* fname;
    const char* name;
    const char* path;
    const char* dir;
    const char* drive;
    const char* ext;
  } cases[] = {
      {"C:\\games\\a.txt", "a.txt", "C:\\games\\", "C:\\games", "C:", ".txt"},
      {"C:\\a.txt", "a.txt", "C:\\", "C:\\", "C:", ".txt"},
      {"C:a.txt", "a.txt", "C:", "C:", "C:", ".txt"},
      {"\\a.txt", "a.txt", "\\", "\\", "", ".txt"},
      {"a", "a", "", "", "", ""},
      {"", "", "", "", "", ""},
      {"dir.d\\file", "file", "dir.d\\", "dir.d", "", ""}, // a dot before the name is no extension
      {"a.b.c", "a.b.c", "", "", "", ".c"},
      {"saves/a.txt", "saves/a.txt", "", "", "", ".txt"}, // "/" separates nothing here
      {"\\\\server\\share\\x\\y.ini", "y.ini", "\\\\server\\share\\x\\", "\\\\server\\share\\x",
       "\\\\server\\share", ".ini"},
      {"\\\\server\\share", "share", "\\\\server\\", "\\\\server", "\\\\server\\share", ""},
      {"\\\\server", "server", "\\\\", "\\\\", "\\\\server", ""},
      {"a\\\\b", "b", "a\\\\", "a\\\\", "", ""},
  };
  // The name is the part after the last separator, and the path keeps that separator. The dir
  // drops it, except after a drive root, a lone backslash or a doubled separator: C:\games\a.txt
  // gives C:\games, but C:\a.txt keeps C:\.
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameName(c.fname), c.name) << c.fname;
    EXPECT_EQ(FileNamePath(c.fname), c.path) << c.fname;
    EXPECT_EQ(FileNameDir(c.fname), c.dir) << c.fname;
    EXPECT_EQ(FileNameDrive(c.fname), c.drive) << c.fname;
    EXPECT_EQ(FileNameExt(c.fname), c.ext) << c.fname;
  }
  // The extension is replaced from the last dot of the name part. An empty one removes it, and a
  // name without one gets it appended even when its folder has a dot.
  EXPECT_EQ(FileNameChangeExt("C:\\games\\a.txt", ".ini"), "C:\\games\\a.ini");
  EXPECT_EQ(FileNameChangeExt("C:\\games\\a.txt", ""), "C:\\games\\a");
  EXPECT_EQ(FileNameChangeExt("x.d\\a", ".bak"), "x.d\\a.bak");
}

// Runs in a scratch folder that is also the working folder and calls the built-in functions
// through the function table.
class FileSystem : public test::CFileFunctionTest {
protected:
  void SetUp() override {
    static const bool registered = (Register_Function_FileSystem(), true);
    (void)registered;
    CFileFunctionTest::SetUp();
  }

  RValue Call(const char* function, std::vector<RValue> args) {
    return CallBuiltin(function, std::move(args), 2);
  }
};

TEST_F(FileSystem, ExistsCreateCopyRenameDeleteThroughMappedNames) {
  // All three levels are created by one call.
  EXPECT_EQ(Call("directory_create", {RValue("Saves\\Slot1\\Deep")}).Real(), 0);
  EXPECT_TRUE(fs::is_directory("Saves/Slot1/Deep"));
  EXPECT_EQ(Call("directory_exists", {RValue("saves\\SLOT1")}).Real(), 1);
  // A folder is found by directory_exists alone and a file by file_exists alone, whatever case the
  // name uses.
  EXPECT_EQ(Call("file_exists", {RValue("saves\\SLOT1")}).Real(), 0); // a folder is no file
  std::ofstream("Saves/Slot1/Game.sav") << "data";
  EXPECT_EQ(Call("file_exists", {RValue("SAVES\\slot1\\game.SAV")}).Real(), 1);
  EXPECT_EQ(Call("directory_exists", {RValue("saves\\slot1\\game.sav")}).Real(), 0);

  Call("file_copy", {RValue("saves\\slot1\\game.sav"), RValue("Saves\\Copy.sav")});
  EXPECT_EQ(Contents("Saves/Copy.sav"), "data");
  std::ofstream("Saves/Slot1/Game.sav") << "newer";
  // The target already exists under another case and is overwritten.
  Call("file_copy", {RValue("saves\\slot1\\game.sav"), RValue("saves\\copy.SAV")}); // overwrites
  EXPECT_EQ(Contents("Saves/Copy.sav"), "newer");

  Call("file_rename", {RValue("saves\\copy.sav"), RValue("saves\\Moved.sav")});
  EXPECT_FALSE(fs::exists("Saves/Copy.sav"));
  EXPECT_EQ(Contents("Saves/Moved.sav"), "newer");
  // The target exists, so the rename does nothing and the source stays.
  Call("file_rename", {RValue("saves\\moved.sav"), RValue("saves\\slot1\\game.sav")}); // never over a file
  EXPECT_TRUE(fs::exists("Saves/Moved.sav"));

  Call("file_delete", {RValue("SAVES\\MOVED.SAV")});
  EXPECT_FALSE(fs::exists("Saves/Moved.sav"));
  // Deleting a folder and the three calls on a missing source change nothing and raise no message.
  Call("file_delete", {RValue("saves\\slot1\\deep")}); // not a folder
  Call("file_delete", {RValue("missing")});
  Call("file_copy", {RValue("missing"), RValue("x")});
  Call("file_rename", {RValue("missing"), RValue("x")});
  EXPECT_TRUE(fs::is_directory("Saves/Slot1/Deep"));
  EXPECT_FALSE(fs::exists("x"));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FileSystem, SecureModeRefusesPaths) {
  std::ofstream("a.txt") << "a";
  fs::create_directory("d");
  GameData().gd_securemode = true;
  // Any folder part or drive in either name is refused with a message that names both, even when
  // the source does not exist.
  const struct {
    const char* function;
    const char* first;
    const char* second;
    const char* message;
  } cases[] = {
      {"file_delete", "d\\a.txt", "", "In Secure mode you cannot delete file d\\a.txt"},
      {"file_rename", "a.txt", "d/b.txt", "In Secure mode you cannot rename file a.txt into d/b.txt"},
      {"file_rename", "none.txt", "d/b.txt", "In Secure mode you cannot rename file none.txt into d/b.txt"},
      {"file_rename", "d\\a.txt", "b.txt", "In Secure mode you cannot rename file d\\a.txt into b.txt"},
      {"file_copy", "a.txt", "C:\\b.txt", "In Secure mode you cannot copy file a.txt to C:\\b.txt"},
      {"file_copy", "d/a.txt", "b.txt", "In Secure mode you cannot copy file d/a.txt to b.txt"},
      {"directory_create", "d\\e", "", "In Secure mode you cannot create directory d\\e"},
  };
  for (const auto& c : cases) {
    Call(c.function, {RValue(c.first), RValue(c.second)});
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.function;
  }
  EXPECT_FALSE(fs::exists("d/e"));
  EXPECT_FALSE(fs::exists("b.txt"));

  // Plain names stay allowed.
  Call("file_copy", {RValue("a.txt"), RValue("b.txt")});
  Call("file_rename", {RValue("b.txt"), RValue("c.txt")});
  Call("directory_create", {RValue("e")});
  Call("file_delete", {RValue("a.txt")});
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Contents("c.txt"), "a");
  EXPECT_TRUE(fs::is_directory("e"));
  EXPECT_FALSE(fs::exists("a.txt"));
}

TEST(FileMasks, WindowsMaskRules) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"save1.sav", "*.sav", true},
      {"SAVE1.SAV", "save?.sav", true},
      {"save10.sav", "save?.sav", false},
      {"readme", "*.*", true},
      {"a.b.c", "*.*", true},
      {".hidden", "*.*", true},
      {"readme", "readme.*", true},
      {"readme.txt", "readme.*", true},
      {"readme", "*.txt", false},
      {"readme", "*.", true},
      {"readme.txt", "*.", false},
      {"level12.dat", "level*2.dat", true},
      {"level12.dat", "level*3.dat", false},
      {"abc", "*", true},
      {"", "*", true},
      {"abc", "a*b*c*", true},
      {"abc", "a*b*c?", false},
      {"x.tar.gz", "*.gz", true},
      {"Äpfel.txt", "äPFEL.*", true},
      {"abc", "abc", true},
      {"abc", "abd", false},
  };
  // "*.*" matches names with no dot or a leading dot, "readme.*" also matches the bare name, and
  // "*." matches only dotless names. Letters compare without case, beyond ASCII as well.
  for (const auto& c : cases) EXPECT_EQ(MatchMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST_F(FileSystem, FindListsMatchesByAttributeThroughMixedCaseFolders) {
  fs::create_directories("Data/Levels/Sub");
  // These include a hidden .c.lvl, a name with no extension, a folder named d.lvl and a subfolder.
  for (const char* f : {"Data/Levels/b.lvl", "Data/Levels/A.LVL", "Data/Levels/.c.lvl", "Data/Levels/notes"})
    std::ofstream(f) << "x";
  fs::create_directory("Data/Levels/d.lvl");
  // Attribute 0 lists plain files, 2 adds names with a leading dot, 16 adds folders, and 18 adds
  // both, so folder d.lvl needs 16 despite matching *.lvl. Names come sorted ignoring case, so
  // A.LVL precedes b.lvl and Sub comes last.
  const struct {
    const char* mask;
    double attr;
    std::vector<std::string> names;
  } cases[] = {
      {"data\\LEVELS\\*.lvl", 0, {"A.LVL", "b.lvl"}},
      {"data/levels/*.lvl", 2, {".c.lvl", "A.LVL", "b.lvl"}}, // hidden: a leading dot
      {"DATA\\levels\\*.*", 16, {"A.LVL", "b.lvl", "d.lvl", "notes", "Sub"}},
      {"data\\levels\\*", 18, {".c.lvl", "A.LVL", "b.lvl", "d.lvl", "notes", "Sub"}},
      {"data\\levels\\*.txt", 0, {}},
      {"missing\\*.*", 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    // The search runs until an empty name, and a further next call must give empty again.
    for (std::string name(Call("file_find_first", {RValue(c.mask), RValue(c.attr)}).Str()); !name.empty();
         name = Call("file_find_next", {}).Str())
      found.push_back(name);
    EXPECT_EQ(found, c.names) << c.mask;
    EXPECT_EQ(Call("file_find_next", {}).Str(), "") << c.mask;
  }
  // Closing ends the search.
  Call("file_find_first", {RValue("data\\levels\\*.lvl"), RValue(0.0)});
  Call("file_find_close", {});
  EXPECT_EQ(Call("file_find_next", {}).Str(), "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FileSystem, AttributesOfFilesAndFolders) {
  fs::create_directory("Dir");
  std::ofstream("Plain.txt") << "x";
  std::ofstream(".hidden") << "x";
  std::ofstream("Locked.txt") << "x";
  // With no write permission left, the file counts as read-only.
  fs::permissions("Locked.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // When the process can still write the file, the read-only bit is not reported, so the expected
  // result follows that check.
  const bool root = CanWrite("Locked.txt"); // root may write anything
  const struct {
    const char* fname;
    double attr;
    double result;
  } cases[] = {
      {"missing.txt", 63, -1},
      {"plain.TXT", 32, 1},
      {"plain.txt", 1 | 2 | 4 | 8 | 16, 0},
      {"DIR", 16, 1},
      {"dir", 32, 0},
      {".hidden", 2, 1},
      {"plain.txt", 2, 0},
      {"locked.txt", 1, root ? 0.0 : 1.0},
      {"plain.txt", 1, 0},
      {"dir\\..\\PLAIN.txt", 32, 1},
      {"plain.txt", 1e300, 0},
      {"plain.txt", 4294967296.0 + 32, 1}, // the low 32 bits
  };
  // Missing names give -1, and otherwise the answer is 1 when the entry has any of the requested
  // bits: 32 for a file, 16 for a folder, 2 for a dot name, 1 for read-only. The attribute keeps
  // its low 32 bits, so 2^32 + 32 asks for 32.
  for (const auto& c : cases)
    EXPECT_EQ(Call("file_attributes", {RValue(c.fname), RValue(c.attr)}).Real(), c.result)
        << c.fname << " " << c.attr;
}

TEST_F(FileSystem, DisksByLetterOrTheCurrentFolder) {
  // Drive folders live under the data home, so pointing it at the scratch folder makes the Q
  // folder below there.
  setenv("XDG_DATA_HOME", (scratch.Path() / "data").c_str(), 1);
  // With no argument, or an empty name, the disk of the current folder is measured.
  const double here = test::CallFunction("disk_size", {}, nullptr, true).Real();
  EXPECT_GT(here, 0);
  // The free space must be no more than the size.
  EXPECT_GE(here, test::CallFunction("disk_free", {}, nullptr, true).Real());
  EXPECT_EQ(test::CallFunction("disk_size", {RValue("")}, nullptr, true).Real(), here);
  // C exists before a game wrote there; another letter once its folder does.
  EXPECT_GT(test::CallFunction("disk_size", {RValue("c")}, nullptr, true).Real(), 0);
  // Q has no folder yet, so both its size and its free space are -1.
  EXPECT_EQ(test::CallFunction("disk_free", {RValue("q:\\")}, nullptr, true).Real(), -1);
  EXPECT_EQ(test::CallFunction("disk_size", {RValue("Q")}, nullptr, true).Real(), -1);
  fs::create_directories(scratch.Path() / "data/vlrun/drive_q");
  // Once data/vlrun/drive_q exists, qx is answered as drive Q.
  EXPECT_GT(test::CallFunction("disk_size", {RValue("qx")}, nullptr, true).Real(), 0);
  // Unset so that later tests do not see the scratch path.
  unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace vl
