/*
 * Checks how included data files leave the program. Each entry in the included-file table holds a
 * name, stored contents and an export action. Prepare or PrepareAll writes the entry to the
 * temporary folder, the working folder or a named folder, and Remove or RemoveAll deletes it again
 * afterwards. The script functions export_include_file, export_include_file_location and
 * discard_include_file find entries by exact name and report failures through the sink. Secure
 * mode narrows which of these writes and removals are allowed.
 */
#include "data/Game_File.h"
#include "library/Include_File.h"
#include "script/Code_Function.h"
#include "script/Support_Report.h"
#include "tests/library/File_Test_Support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace vl {
namespace {

using test::Contents;

// Writes the text byte for byte, replacing any file already at that path.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test runs in a scratch folder that is also the working folder, with a temporary folder
// inside it, and calls the built-in functions through the function table.
class IncludedFile : public test::CFileFunctionTest {
protected:
  void SetUp() override {
    // Registration runs once per test binary; the table itself is replaced before and after every
    // test.
    static const bool registered = (Register_Function_IncludedFiles(), true);
    (void)registered;
    CFileFunctionTest::SetUp();
    fs::create_directory(temp);
    // A fresh table restarts entry numbers at 0, which the tests rely on when they call Get(0)
    // through Get(4) in the order Add made the entries.
    IncludedFiles() = CIncludedFileTable();
    IncludedFiles().t_tempfolder = temp.string();
  }
  void TearDown() override {
    IncludedFiles() = CIncludedFileTable();
    CFileFunctionTest::TearDown();
  }

  // Builds an entry marked as existing and stored that holds the given contents; callers change
  // its other fields before Prepare.
  CDataFile& Add(const std::string& name, int32_t action, const std::string& contents = "data") {
    CDataFile& file = *IncludedFiles().Get(IncludedFiles().Add());
    file.s_filename = name;
    file.s_exists = file.s_store = true;
    file.s_data.WriteBuffer(contents.data(), contents.size());
    file.s_exportaction = action;
    return file;
  }

  void Call(const char* function, std::string_view name, std::string_view location = {}) {
    CallBuiltin(function, {RValue(name), RValue(location)}, 2);
  }

  fs::path temp = scratch.Path() / "tmp";
};

TEST_F(IncludedFile, ExportsToEachPlaceAndRemovesAtTheEnd) {
  Add("a.txt", CDataFile::kExportTemp, "to temp");
  Add("b.txt", CDataFile::kExportName, "to name");
  // The backslash is read as a folder separator, so the file lands in sub/c.txt.
  Add("Sub\\c.txt", CDataFile::kExportName, "to a path");
  CDataFile& folder = Add("d.txt", CDataFile::kExportFolder, "to folder");
  // Folders on the export path are created when missing, and they remain after removal.
  folder.s_exportdir = "out\\deep";
  fs::create_directory("sub"); // an existing folder is found in another letter case
  // With no export action, the player's e.txt is neither overwritten nor removed, even though
  // s_removeend asks for removal at the end.
  CDataFile& none = Add("e.txt", CDataFile::kExportNone, "kept");
  none.s_removeend = true;
  Put("e.txt", "the player's own");

  ASSERT_TRUE(IncludedFiles().PrepareAll());
  EXPECT_EQ(Contents(temp / "a.txt"), "to temp");
  EXPECT_EQ(Contents("b.txt"), "to name");
  EXPECT_EQ(Contents("sub/c.txt"), "to a path");
  EXPECT_EQ(Contents("out/deep/d.txt"), "to folder");
  EXPECT_EQ(Contents("e.txt"), "the player's own");
  // Freed after export, except the file that is not exported.
  for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(IncludedFiles().Get(i)->s_exists) << i;
  EXPECT_TRUE(none.s_exists);

  ASSERT_TRUE(IncludedFiles().RemoveAll());
  for (const fs::path& gone :
       {temp / "a.txt", fs::path("b.txt"), fs::path("sub/c.txt"), fs::path("out/deep/d.txt")})
    EXPECT_FALSE(fs::exists(gone)) << gone;
  EXPECT_TRUE(fs::exists("out/deep")); // folders made for the export stay
  EXPECT_EQ(Contents("e.txt"), "the player's own");

  // Action 0 kept its contents for an export to a location.
  Call("export_include_file_location", "e.txt", "copy\\E.txt");
  EXPECT_TRUE(sink.messages.empty());
  fs::create_directory("copy");
  Call("export_include_file_location", "e.txt", "copy\\E.txt");
  EXPECT_EQ(Contents("copy/E.txt"), "kept");
}

TEST_F(IncludedFile, OverwriteKeepAndRemoveRules) {
  Put("keep.txt", "old");
  CDataFile& kept = Add("keep.txt", CDataFile::kExportName, "new");
  // Without s_overwrite, an existing file is left alone and Prepare returns false.
  EXPECT_FALSE(kept.Prepare(temp.string()));
  EXPECT_EQ(Contents("keep.txt"), "old");
  EXPECT_FALSE(kept.s_exists); // freed all the same
  EXPECT_TRUE(kept.Remove(temp.string()));
  EXPECT_FALSE(fs::exists("keep.txt")); // deleted at the end although this run did not write it

  Put("over.txt", "old");
  CDataFile& over = Add("over.txt", CDataFile::kExportName, "new");
  over.s_overwrite = true;
  // Clearing s_freedata keeps the contents after export, and clearing s_removeend makes Remove
  // return true without deleting the file.
  over.s_freedata = false;
  over.s_removeend = false;
  EXPECT_TRUE(over.Prepare(temp.string()));
  EXPECT_EQ(Contents("over.txt"), "new");
  EXPECT_TRUE(over.s_exists);
  EXPECT_TRUE(over.Remove(temp.string()));
  EXPECT_TRUE(fs::exists("over.txt"));

  CDataFile& unstored = Add("empty.txt", CDataFile::kExportName, "");
  // An entry that is not stored still produces a file, of zero bytes.
  unstored.s_store = false;
  EXPECT_TRUE(unstored.Prepare(temp.string()));
  ASSERT_TRUE(fs::exists("empty.txt"));
  EXPECT_EQ(fs::file_size("empty.txt"), 0u);

  // An action outside the known ones makes both Prepare and Remove fail, and the contents are
  // freed anyway.
  CDataFile& odd = Add("odd.txt", 7);
  EXPECT_FALSE(odd.Prepare(temp.string()));
  EXPECT_FALSE(odd.s_exists);
  EXPECT_FALSE(odd.Remove(temp.string()));
}

TEST_F(IncludedFile, FunctionsReachTheFirstOfANameAndReportMissingNames) {
  Add("same.txt", CDataFile::kExportName, "first");
  Add("same.txt", CDataFile::kExportName, "second");
  Call("export_include_file", "same.txt");
  EXPECT_EQ(Contents("same.txt"), "first");
  fs::remove("same.txt");
  Call("export_include_file", "same.txt"); // freed by the first export: nothing more is written
  EXPECT_FALSE(fs::exists("same.txt"));

  CDataFile& discarded = Add("gone.txt", CDataFile::kExportName);
  Call("discard_include_file", "gone.txt");
  EXPECT_FALSE(discarded.s_exists);
  Call("export_include_file", "gone.txt");
  EXPECT_FALSE(fs::exists("gone.txt"));
  EXPECT_TRUE(sink.messages.empty());

  // Each failed lookup adds one message, and the location form uses the same text as the plain
  // export.
  Call("export_include_file", "Same.txt"); // names match exactly
  Call("export_include_file_location", "none", "x.txt");
  Call("discard_include_file", "none");
  EXPECT_EQ(sink.messages, (std::vector<std::string>{"Trying to export non-existing file.",
                                                     "Trying to export non-existing file.",
                                                     "Trying to discard non-existing file."}));
}

TEST_F(IncludedFile, SecureModeRefusesFoldersAndLocations) {
  GameData().gd_securemode = true;
  struct RCase {
    const char* name;
    int32_t action;
    const char* message; // null: exported
  };
  const RCase cases[] = {
      {"plain.txt", CDataFile::kExportName, nullptr},
      {"temp.txt", CDataFile::kExportTemp, nullptr},
      {"sub\\back.txt", CDataFile::kExportName,
       "In secure mode you cannot export a data file to sub\\back.txt"},
      {"sub/slash.txt", CDataFile::kExportTemp,
       "In secure mode you cannot export a data file to sub/slash.txt"},
      {"dir.txt", CDataFile::kExportFolder,
       "In secure mode you cannot export a data file to an indicated directory."},
  };
  // Both sub folders exist, so any refusal comes from secure mode and not from a missing folder.
  fs::create_directory("sub");
  fs::create_directory(temp / "sub");
  for (const RCase& c : cases) {
    sink.messages.clear();
    CDataFile& file = Add(c.name, c.action);
    // Every entry gets a folder, but only the folder action would use it; out is never created
    // because that export is refused.
    file.s_exportdir = "out";
    EXPECT_EQ(file.Prepare(temp.string()), c.message == nullptr) << c.name;
    EXPECT_EQ(sink.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(file.s_exists, c.message != nullptr) << c.name; // a refusal keeps the contents
  }
  EXPECT_TRUE(fs::exists("plain.txt"));
  EXPECT_TRUE(fs::exists(temp / "temp.txt"));
  EXPECT_FALSE(fs::exists("sub/back.txt"));
  EXPECT_FALSE(fs::exists(temp / "sub/slash.txt"));
  EXPECT_FALSE(fs::exists("out"));

  sink.messages.clear();
  // The location form is refused even for an entry that still holds its contents.
  Call("export_include_file_location", "dir.txt", "here.txt");
  EXPECT_EQ(sink.messages,
            std::vector<std::string>{"In secure mode you cannot export a file to a location."});
  EXPECT_FALSE(fs::exists("here.txt"));

  // Removal refuses path names and folders too.
  Put("sub/back.txt", "x");
  // Entry 2 is sub\back.txt and entry 4 is the folder export; only the plain name in entry 0 may
  // be removed.
  EXPECT_FALSE(IncludedFiles().Get(2)->Remove(temp.string()));
  EXPECT_TRUE(fs::exists("sub/back.txt"));
  EXPECT_FALSE(IncludedFiles().Get(4)->Remove(temp.string()));
  EXPECT_TRUE(IncludedFiles().Get(0)->Remove(temp.string()));
}

} // namespace
} // namespace vl
