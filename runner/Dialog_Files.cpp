/*
 * Runs the runner's own open, save and folder chooser. The constructor resolves the start folder
 * and lists it. List rebuilds fw_entries as "../", then sorted subfolders ending in "/", then
 * sorted files passing the current filter, and resets selection and scroll. Input goes through
 * Select, which moves the highlight and copies a file name into the name box, and Activate, which
 * enters a folder or accepts a file. Accept sets fw_chosen and ends the modal loop in Files_Drawn.
 */
#include "runner/Dialog_Files.h"

#include "data/Font_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "platform/Platform_Choosers.h"
#include "platform/Platform_Text.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace vl {

namespace {

// kDoubleClick is in microseconds, as compared with Clock().Microseconds(): half a second.
constexpr int32_t kPad = 10, kRowHeight = 18, kDoubleClick = 500000;
// The list shows kRows rows plus a 2-pixel margin above and below.
constexpr RRect kList{kPad, 52, CFileWindow::kWidth - 2 * kPad, CFileWindow::kRows* kRowHeight + 4};
constexpr RRect kFilterBox{90, 276, 380, 20}, kNameBox{90, 250, 380, 20};
constexpr RRect kOk{CFileWindow::kWidth - 2 * 85, 306, 75, 25},
    kCancel{CFileWindow::kWidth - 85, 306, 75, 25};

bool Matches(std::string_view name, std::string_view glob) {
  // This is a case-insensitive '*' and '?' match that remembers only the last star. On a mismatch
  // it retries with that star swallowing one more name character. For example, "a.txt" against
  // "*.TXT" fails '.' against 'a', retries from n 1, then matches.
  size_t n = 0, g = 0, star = std::string_view::npos, back = 0;
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (g < glob.size() && (glob[g] == '?' || same(glob[g], name[n]))) {
      ++g, ++n;
    } else if (g < glob.size() && glob[g] == '*') {
      star = g++, back = n;
    } else if (star != std::string_view::npos) {
      g = star + 1, n = ++back;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

} // namespace

bool GlobMatches(std::string_view name, std::string_view globs) {
  // Globs are separated by spaces or semicolons, as in "*.png;*.jpg", and empty pieces are
  // skipped; an empty list matches nothing.
  size_t start = 0;
  // The <= lets the last piece, ending at the size, be tried before start passes the end.
  while (start <= globs.size()) {
    const size_t end = std::min(globs.find_first_of(" ;", start), globs.size());
    if (end > start && Matches(name, globs.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

CFileWindow::CFileWindow(EChooseKind kind, std::string_view filter, const std::string& name,
                         const std::string& start, const std::string& caption)
    : fw_kind(kind), fw_filters(FilterPairs(filter)), fw_name(name), fw_caption(caption),
      fw_font(Dialog_Font(RDialogFont{})) {
  std::error_code ec;
  // The error_code overloads report failure instead of throwing; a start that is not a folder
  // falls back to the current one.
  fw_folder = start.empty() ? fs::current_path(ec) : fs::absolute(start, ec);
  if (!fs::is_directory(fw_folder, ec)) fw_folder = fs::current_path(ec);
  if (fw_caption.empty())
    fw_caption = kind == EChooseKind::Open ? "Open" : kind == EChooseKind::Save ? "Save As" : "Select Folder";
  List();
}

CFileWindow::~CFileWindow() = default;

void CFileWindow::List() {
  std::vector<std::string> folders, files;
  std::error_code ec;
  for (fs::directory_iterator it(fw_folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Names starting with '.' are hidden.
    if (name.empty() || name.front() == '.') continue;
    std::error_code kind;
    // Folders are always listed. Files are listed only outside Folder mode, and only if there are
    // no filters or the current filter matches.
    if (it->is_directory(kind))
      folders.push_back(name + "/");
    else if (fw_kind != EChooseKind::Folder &&
             (fw_filters.empty() || GlobMatches(name, fw_filters[fw_filter].second)))
      files.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  fw_entries.clear();
  // There is no "../" at a root.
  if (fw_folder.has_parent_path() && fw_folder != fw_folder.root_path()) fw_entries.emplace_back("../");
  fw_entries.insert(fw_entries.end(), folders.begin(), folders.end());
  fw_entries.insert(fw_entries.end(), files.begin(), files.end());
  fw_selected = -1, fw_top = 0;
  fw_dirty = true;
}

void CFileWindow::Select(int32_t index) {
  if (index < 0 || index >= int32_t(fw_entries.size())) return;
  fw_selected = index;
  // The scroll moves just enough to keep the selected row among the kRows shown.
  fw_top = std::clamp(fw_top, std::max(index - kRows + 1, 0), index);
  const std::string& entry = fw_entries[size_t(index)];
  // Selecting a folder leaves the typed name alone.
  if (entry.back() != '/') fw_name = entry;
  fw_dirty = true;
}

// A folder opens; a file is chosen.
void CFileWindow::Activate(int32_t index) {
  const std::string& entry = fw_entries[size_t(index)];
  if (entry == "../") {
    fw_folder = fw_folder.parent_path();
    List();
  } else if (entry.back() == '/') {
    // The trailing slash is dropped before descending.
    fw_folder /= entry.substr(0, entry.size() - 1);
    List();
  } else {
    fw_name = entry;
    Accept();
  }
}

void CFileWindow::Accept() {
  std::error_code ec;
  if (fw_kind == EChooseKind::Folder) {
    fw_chosen = fw_folder.string();
  } else {
    // An empty name keeps the dialog open, and Open also needs an existing regular file; Save
    // accepts any name.
    if (fw_name.empty()) return;
    const fs::path path = fw_folder / fw_name;
    if (fw_kind == EChooseKind::Open && !fs::is_regular_file(path, ec)) return;
    fw_chosen = path.lexically_normal().string();
  }
  fw_done = true;
}

void CFileWindow::OnEvent(const REvent& event) {
  constexpr int32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27, kUp = 38, kDown = 40;
  if (fw_done) return;
  const int32_t x = int32_t((event.ev_x - fw_place.dp_x) / fw_place.dp_scale);
  const int32_t y = int32_t((event.ev_y - fw_place.dp_y) / fw_place.dp_scale);
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
    switch (event.ev_key) {
    // Leaving without Accept keeps fw_chosen empty, so Files_Drawn returns nothing chosen.
    case kEscape: fw_done = true; return;
    case kEnter:
      // Enter on a selected folder opens it; otherwise it tries to accept the typed name.
      if (fw_selected >= 0 && fw_entries[size_t(fw_selected)].back() == '/') return Activate(fw_selected);
      return Accept();
    // From no selection (-1), both Up and Down select the first entry.
    case kUp: return Select(std::max(fw_selected - 1, 0));
    case kDown: return Select(std::min(fw_selected + 1, int32_t(fw_entries.size()) - 1));
    case kTab:
      // Changing the filter relists, which also clears the selection.
      if (!fw_filters.empty()) fw_filter = (fw_filter + 1) % fw_filters.size(), List();
      return;
    case kBackspace:
      DropLastCodePoint(fw_name);
      fw_dirty = true;
      return;
    default: return;
    }
  case EEventKind::Character:
    // Control characters and '/' are refused so the name stays one path component.
    if (event.ev_character < 32 || event.ev_character == 127 || event.ev_character == '/') return;
    AppendUtf8(fw_name, event.ev_character);
    fw_dirty = true;
    return;
  case EEventKind::WheelUp:
  case EEventKind::WheelDown:
    fw_top = std::clamp(fw_top + (event.ev_kind == EEventKind::WheelUp ? -3 : 3), 0,
                        std::max(int32_t(fw_entries.size()) - kRows, 0));
    fw_dirty = true;
    return;
  case EEventKind::MouseDown: {
    if (event.ev_button != 1) return;
    if (Dialog_Inside(kOk, x, y)) {
      // OK on a selected folder enters it, except in Folder mode, where it accepts the current
      // folder.
      if (fw_selected >= 0 && fw_entries[size_t(fw_selected)].back() == '/' && fw_kind != EChooseKind::Folder)
        return Activate(fw_selected);
      return Accept();
    }
    if (Dialog_Inside(kCancel, x, y)) {
      fw_done = true;
      return;
    }
    if (Dialog_Inside(kFilterBox, x, y) && !fw_filters.empty()) {
      fw_filter = (fw_filter + 1) % fw_filters.size();
      return List();
    }
    if (!Dialog_Inside(kList, x, y)) return;
    // The row under the pointer is worked out from y, past the list's 2-pixel margin.
    const int32_t index = fw_top + (y - kList.y - 2) / kRowHeight;
    if (index < 0 || index >= int32_t(fw_entries.size())) return;
    const int64_t now = Clock().Microseconds();
    // Two clicks on the same row within half a second count as a double click. Resetting
    // fw_lastclick afterwards stops a third click counting again.
    const bool twice = index == fw_lastclick && now - fw_lastclicktime < kDoubleClick;
    fw_lastclick = twice ? -1 : index;
    fw_lastclicktime = now;
    Select(index);
    if (twice) Activate(index);
    return;
  }
  case EEventKind::Close: fw_done = true; return;
  case EEventKind::Resized:
  case EEventKind::Exposed: fw_dirty = true; return;
  default: return;
  }
}

void CFileWindow::Paint(int32_t width, int32_t height) {
  fw_dirty = false;
  fw_place = Dialog_Begin(kWidth, kHeight, -1, -1, width, height);
  const CFont& font = *fw_font;
  Dialog_Frame(kWidth, kHeight, 24, font, fw_caption);
  Font_DrawString(font, kPad, 30, fw_folder.string(), 0, 1);
  Dialog_Fill(kList, 0xFFFFFF);
  Dialog_Outline(kList, kDialogOutline);
  for (int32_t row = 0; row < kRows && fw_top + row < int32_t(fw_entries.size()); ++row) {
    const int32_t index = fw_top + row;
    const RRect line{kList.x + 2, kList.y + 2 + row * kRowHeight, kList.w - 4, kRowHeight};
    const bool lit = index == fw_selected;
    if (lit) Dialog_Fill(line, kDialogSelection);
    Font_DrawString(font, line.x + 4, line.y + (kRowHeight - font.TextHeight()) / 2,
                    fw_entries[size_t(index)], lit ? 0xFFFFFF : 0, 1);
  }
  const auto field = [&](const RRect& box, const char* label, const std::string& text, bool caret) {
    Font_DrawString(font, kPad, box.y + (box.h - font.TextHeight()) / 2, label, 0, 1);
    Dialog_Fill(box, 0xFFFFFF);
    Dialog_Outline(box, kDialogOutline);
    Font_DrawString(font, box.x + 4, box.y + (box.h - font.TextHeight()) / 2, text, 0, 1);
    // The caret is drawn as a 1-pixel bar just after the text.
    if (caret) Dialog_Fill({box.x + 4 + font.TextWidth(text), box.y + 3, 1, box.h - 6}, 0);
  };
  if (fw_kind != EChooseKind::Folder) {
    field(kNameBox, "File name:", fw_name, true);
    // With no filters, the box shows "*", matching List's show-every-file behaviour.
    field(kFilterBox, "Files of type:", fw_filters.empty() ? "*" : fw_filters[fw_filter].first, false);
  }
  Dialog_Button(kOk, "OK", font, true);
  Dialog_Button(kCancel, "Cancel", font, false);
}

std::optional<std::string> Files_Drawn(EChooseKind kind, std::string_view filter, const std::string& name,
                                       const std::string& start, const std::string& caption) {
  CFileWindow window(kind, filter, name, start, caption);
  if (!Modal_Run(window)) return std::nullopt;
  return window.Chosen();
}

} // namespace vl
