#include "platform/Platform_Path.h"

#include "platform/Platform_File.h"
#include "platform/Platform_Installed.h"
#include "platform/Platform_Os.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace vl {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Drive letters live under the user's data folder, so that "C:\..." never reaches the real root.
fs::path DriveRoot(char letter) {
  return fs::path(DataFolder()) /
         (std::string("drive_") + char(std::tolower(static_cast<unsigned char>(letter))));
}

// base / rest, each part matching an existing entry without regard to case where one exists.
fs::path MatchParts(fs::path result, const fs::path& rest) {
  for (const auto& part : rest) {
    const std::string name = part.string();
    if (name.empty() || (name == "." && !result.empty())) continue;
    fs::path exact = result / name;
    std::error_code ec;
    if (name == "." || name == ".." || fs::exists(exact, ec)) {
      result = exact;
      continue;
    }
    const fs::path dir = result.empty() ? fs::path(".") : result;
    fs::path found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (SameIgnoringCase(it->path().filename().string(), name)) {
        found = result / it->path().filename();
        break;
      }
    result = found.empty() ? exact : found;
  }
  return result;
}

std::optional<RShipped>& Shipped() {
  return PathState().ps_shipped;
}

std::vector<fs::path>& WriteRoots() {
  return PathState().ps_writeroots;
}

// Where path leads with every link followed, dangling ones too: writing through a link to a file
// that does not exist yet makes it at the link's target.
fs::path LinkTarget(const std::string& path, std::error_code& ec) {
  fs::path target = fs::absolute(path, ec);
  for (int hops = 0; !ec && hops < 40; ++hops) {
    target = fs::weakly_canonical(target.parent_path(), ec) / target.filename();
    std::error_code missing; // a name not there yet is no link
    if (ec || !fs::is_symlink(fs::symlink_status(target, missing))) break;
    const fs::path link = fs::read_symlink(target, ec);
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return ec ? fs::path() : fs::weakly_canonical(target, ec);
}

// Whether path, with every link on its way followed, lies in one of the write roots.
bool InsideWriteRoots(const std::string& path) {
  std::error_code ec;
  const fs::path target = LinkTarget(path, ec);
  if (ec || target.empty()) return false;
  for (const fs::path& root : WriteRoots()) {
    const fs::path rel = target.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

void SaveDeleted(const RShipped& s) {
  WriteCopyRecord(s.sh_record.string(), {s.sh_deleted.begin(), s.sh_deleted.end()});
}

// The name below the working or the shipped folder that an absolute or relative path means.
std::optional<fs::path> NameBelow(const RShipped& s, const fs::path& path) {
  const fs::path full = (path.is_absolute() ? path : s.sh_working / path).lexically_normal();
  for (const fs::path* base : {&s.sh_working, &s.sh_shipped}) {
    const fs::path rel = full.lexically_relative(*base);
    if (!rel.empty() && *rel.begin() != "..") return rel;
  }
  return std::nullopt;
}

// With `look`, only where the name leads: nothing is copied, made or recorded.
std::string Resolve(RShipped& s, const fs::path& name, EPathUse use, bool look) {
  const fs::path working = MatchParts(s.sh_working, name), shipped = MatchParts(s.sh_shipped, name);
  const std::string key = shipped.lexically_relative(s.sh_shipped).generic_string();
  const bool deleted = s.sh_deleted.count(key) != 0;
  if (look && use != EPathUse::Read) return working.string();
  std::error_code ec;
  const bool inWorking = fs::exists(working, ec), inShipped = !deleted && fs::exists(shipped, ec);
  switch (use) {
  case EPathUse::Read: return (inWorking || !inShipped ? working : shipped).string();
  case EPathUse::Remove:
    if (inShipped && fs::is_regular_file(shipped, ec)) {
      s.sh_deleted.insert(key);
      SaveDeleted(s);
    }
    return working.string();
  case EPathUse::Create:
  case EPathUse::Modify:
    fs::create_directories(working.parent_path(), ec);
    if (use == EPathUse::Modify && !inWorking && inShipped && fs::is_regular_file(shipped, ec) &&
        fs::copy_file(shipped, working, ec))
      fs::permissions(working, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (deleted) {
      s.sh_deleted.erase(key);
      SaveDeleted(s);
    }
    return working.string();
  }
  return working.string();
}

// The system path, before secure mode's boundary; with `look`, without side effects.
std::string Mapped(const std::string& path, EPathUse use, bool look = false) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    // A drive's own folder is there once a game writes to it; folders below it are the game's to make.
    const fs::path root = DriveRoot(p[0]);
    std::error_code ec;
    if (use != EPathUse::Read && !look) fs::create_directories(root, ec);
    return MatchParts(root, fs::path(p.substr(2)).relative_path()).string();
  }
  const fs::path rest(p);
  if (std::optional<RShipped>& s = Shipped())
    if (std::optional<fs::path> name = NameBelow(*s, rest)) return Resolve(*s, *name, use, look);
  return MatchParts(rest.is_absolute() ? fs::path("/") : fs::path(), rest.relative_path()).string();
}

} // namespace

std::string MapPath(const std::string& path, EPathUse use) {
  if (use == EPathUse::Read || WriteRoots().empty()) return Mapped(path, use);
  // Where the name leads is known before anything is copied, made or recorded for it.
  return InsideWriteRoots(Mapped(path, use, true)) ? Mapped(path, use) : std::string();
}

void SetWriteRoots(const std::vector<std::string>& roots) {
  std::vector<fs::path>& to = WriteRoots();
  to.clear();
  std::error_code ec;
  for (const std::string& root : roots)
    if (!root.empty()) to.push_back(fs::weakly_canonical(fs::absolute(root, ec), ec));
}

void SetShippedFolder(const std::string& shipped, const std::string& working, const std::string& record) {
  std::error_code ec;
  RShipped s{fs::weakly_canonical(shipped, ec), fs::weakly_canonical(working, ec), record, {}};
  for (std::string& name : ReadCopyRecord(record).cr_deleted) s.sh_deleted.insert(std::move(name));
  Shipped() = std::move(s);
}

void ClearShippedFolder() {
  Shipped().reset();
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::string p = folder.empty() ? "." : folder;
  std::replace(p.begin(), p.end(), '\\', '/');
  const std::optional<RShipped>& s = Shipped();
  const std::optional<fs::path> name = s ? NameBelow(*s, p) : std::nullopt;
  std::vector<fs::path> layers = {name ? MatchParts(s->sh_working, *name) : fs::path(MapPath(p))};
  if (name) layers.push_back(MatchParts(s->sh_shipped, *name));
  std::vector<std::string> entries;
  std::set<std::string> seen; // lower-case names: the working folder's shadow the shipped ones
  for (size_t layer = 0; layer < layers.size(); ++layer) {
    std::error_code ec;
    for (fs::directory_iterator it(layers[layer], ec), end; !ec && it != end; it.increment(ec)) {
      if (layer && s->sh_deleted.count(it->path().lexically_relative(s->sh_shipped).generic_string()))
        continue;
      std::string lower = it->path().filename().string();
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
      if (seen.insert(lower).second) entries.push_back(it->path().string());
    }
  }
  return entries;
}

bool WriteCopyRecord(const std::string& file, const std::vector<std::string>& deleted) {
  std::string text;
  for (const std::string& name : deleted) text += "deleted\t" + name + "\n";
  return WriteFileAtomically(file, text);
}

RCopyRecord ReadCopyRecord(const std::string& file) {
  RCopyRecord record;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab + 1 >= line.size()) continue;
    const std::string tag = line.substr(0, tab), name = line.substr(tab + 1);
    if (tag == "deleted")
      record.cr_deleted.push_back(name);
    else if (!tag.empty() &&
             std::all_of(tag.begin(), tag.end(), [](char c) { return c == '-' || std::isdigit(c); }))
      record.cr_copied.push_back(name);
  }
  return record;
}

namespace {

CInstalledState<RPathState> PathStates;

} // namespace

RPathState& PathState() {
  return PathStates.Get();
}

void InstallPathState(RPathState* state) {
  PathStates.Install(state);
}

} // namespace vl
