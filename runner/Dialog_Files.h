#pragma once
// The file and folder chooser the runner draws over the game where the desktop offers none: the
// folder's path, its subfolders and the files that match the chosen filter, the filters, the name
// field, and OK and Cancel. A click selects, a second click on the same entry (or Enter) opens a
// folder or chooses a file; ".." goes up; typing goes into the name; Tab moves to the next filter.

#include "runner/Dialog_Paint.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl {

// Whether a file name matches one of the globs ("*" any run, "?" one character), ignoring case.
bool GlobMatches(std::string_view name, std::string_view globs);

enum class EChooseKind { Open, Save, Folder };

class CFileWindow final : public CDrawnDialog {
public:
  CFileWindow(EChooseKind kind, std::string_view filter, const std::string& name, const std::string& start,
              const std::string& caption);
  ~CFileWindow() override;
  CFileWindow(const CFileWindow&) = delete;
  CFileWindow& operator=(const CFileWindow&) = delete;

  void OnEvent(const REvent& event) override;
  bool Dirty() const override { return fw_dirty; }
  void Paint(int32_t width, int32_t height) override;
  bool Done() const override { return fw_done; }
  // The full path chosen, "" when cancelled.
  const std::string& Chosen() const { return fw_chosen; }

  static constexpr int32_t kWidth = 480, kHeight = 340, kRows = 10;

private:
  void List();
  void Activate(int32_t index);
  void Accept();
  void Select(int32_t index);

  EChooseKind fw_kind;
  std::vector<std::pair<std::string, std::string>> fw_filters;
  size_t fw_filter = 0;
  std::string fw_name, fw_caption;
  std::filesystem::path fw_folder;
  std::vector<std::string> fw_entries; // folders end in "/"
  int32_t fw_selected = -1, fw_top = 0;
  int32_t fw_lastclick = -1;
  int64_t fw_lastclicktime = 0;
  std::unique_ptr<CFont> fw_font;
  RDialogPlace fw_place;
  std::string fw_chosen;
  bool fw_done = false, fw_dirty = true;
};

// Shows the chooser until a choice or Cancel: the path, "" when cancelled; nothing when it cannot
// be drawn.
std::optional<std::string> Files_Drawn(EChooseKind kind, std::string_view filter, const std::string& name,
                                       const std::string& start, const std::string& caption);

} // namespace vl
