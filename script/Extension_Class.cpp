/*
 * Reads a game's extension packages from its stream, unpacks their files into the temporary
 * folder, and then binds each function identifier to compiled script code or to a library
 * function. LoadSection must come first, then Prepare, which builds the identifier map that Call
 * and the init and final runners use. Until Prepare runs, t_highest stays -1 and every call is
 * refused. Script bodies are moved out of the functions when they are compiled, so a second
 * Prepare finds no body to compile. Library-bound functions go through the library table, and
 * script functions run through the code runner with an argument frame.
 */
#include "script/Extension_Class.h"

#include "data/Game_File.h"
#include "data/Support_Stream.h"
#include "platform/Platform_Path.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Names.h"
#include "script/Dll_Function.h"

#include <array>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace vl {

namespace {

// Strips every byte at or below space from both ends. The uint8_t cast keeps bytes above 127 from
// comparing as negative and being stripped.
std::string Trim(std::string_view s) {
  while (!s.empty() && uint8_t(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && uint8_t(s.back()) <= ' ') s.remove_suffix(1);
  return std::string(s);
}

// A folder or file name of a package is joined to the temporary folder, so it must stay inside it.
bool LeavesFolder(std::string_view name) {
  // A leading letter and colon, such as "C:", makes the name a drive path.
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  // Refuses any "..", even inside a name such as "a..b", as well as a drive prefix or a leading
  // slash or backslash. An empty name passes.
  return name.find("..") != std::string_view::npos || drive ||
         (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

// Identifiers the function-identifier space can hold; others can never be called.
bool CallableId(int32_t id) {
  // The upper bound keeps kFirstExtensionFunction plus the identifier within int32_t. Negative
  // identifiers are never callable.
  return id >= 0 && id <= std::numeric_limits<int32_t>::max() - kFirstExtensionFunction;
}

constexpr const char* kSecureRefusal = "In secure mode you cannot use extension packages.";

} // namespace

void CExtensionFunction::LoadFromExeStream(CStream& stream) {
  *this = CExtensionFunction();
  // On another version only the version integer has been read, and the record stays default.
  if (stream.ReadInteger() != kExtensionVersion) return;
  s_name = stream.ReadString();
  s_extname = stream.ReadString();
  s_kind = stream.ReadInteger();
  s_id = stream.ReadInteger();
  s_argcount = stream.ReadInteger();
  // All 17 types are read, whatever s_argcount says.
  for (int32_t& type : s_argtype) type = stream.ReadInteger();
  s_returntype = stream.ReadInteger();
  // Any return type other than 1 (string) or 2 (real) becomes real.
  if (s_returntype != 1 && s_returntype != 2) s_returntype = 2;
}

void CExtensionConstant::LoadFromExeStream(CStream& stream) {
  *this = CExtensionConstant();
  if (stream.ReadInteger() != kExtensionVersion) return;
  s_name = stream.ReadString();
  s_value = stream.ReadString();
}

void CExtensionFile::LoadFromExeStream(CStream& stream) {
  *this = CExtensionFile();
  if (stream.ReadInteger() != kExtensionVersion) return;
  s_filename = stream.ReadString();
  s_kind = stream.ReadInteger();
  s_init = stream.ReadString();
  s_final = stream.ReadString();
  // Counts come from the data: records are read one by one, so a huge count ends in a read error
  // rather than a huge allocation.
  for (int32_t i = 0, n = stream.ReadInteger(); i < n; ++i)
    s_functions.emplace_back().LoadFromExeStream(stream);
  for (int32_t i = 0, n = stream.ReadInteger(); i < n; ++i)
    s_constants.emplace_back().LoadFromExeStream(stream);
}

void CExtensionFile::CreateScripts(std::string_view content) {
  // Bodies from an earlier call are dropped first, so a function that no "#define" names ends with
  // no script.
  for (CExtensionFunction& f : s_functions) f.s_script.reset();
  if (s_kind != kScript) return;
  std::vector<std::string> lines;
  std::string line;
  for (char c : content) {
    // Each CR ends a line and every LF is discarded, so "a\r\nb\r\n" gives "a" and "b". Text that
    // uses LF alone never ends a line.
    if (c == '\r') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\n') {
      line += c;
    }
  }
  // A last line without CR is dropped.
  auto define = [&](const std::string& name, const std::string& body) {
    // Every function with that export name gets the body, not only the first one.
    for (CExtensionFunction& f : s_functions)
      if (f.s_extname == name) f.s_script = body;
  };
  std::optional<std::string> name;
  std::string body;
  bool first = true;
  for (const std::string& l : lines) {
    // "#define" counts only at the start of a line, and the rest of the line, trimmed, is the
    // name. Lines before the first "#define" are ignored.
    if (l.rfind("#define", 0) == 0) {
      if (name) define(*name, body);
      name = Trim(std::string_view(l).substr(7));
      body.clear();
      first = true;
    } else if (name) {
      // Body lines are joined with CR LF, with none after the last line.
      if (!first) body += "\r\n";
      body += l;
      first = false;
    }
  }
  // The last section has no following "#define" to store it.
  if (name) define(*name, body);
}

const CExtensionFunction* CExtensionFile::FunctionFindName(std::string_view name) const {
  for (const CExtensionFunction& f : s_functions)
    if (f.s_name == name) return &f;
  return nullptr;
}

bool CExtensionPackage::LoadFromExeStream(CStream& stream, const std::string& tempfolder,
                                          std::string& error) {
  *this = CExtensionPackage();
  if (stream.ReadInteger() != kExtensionVersion) return false;
  s_name = stream.ReadString();
  s_folder = stream.ReadString();
  for (int32_t i = 0, n = stream.ReadInteger(); i < n; ++i)
    s_includes.emplace_back().LoadFromExeStream(stream);
  for (CExtensionFile& file : s_includes)
    for (CExtensionFunction& f : file.s_functions) {
      f.s_name = Trim(f.s_name);
      f.s_extname = Trim(f.s_extname);
      if (f.s_extname.empty()) f.s_extname = f.s_name;
      // With more than four arguments every type becomes 2, so Prepare binds all arguments as
      // reals.
      if (f.s_argcount > 4) f.s_argtype.fill(2);
    }

  auto refuse = [&](const std::string& name) {
    error = "Extension package " + s_name + ": the name \"" + name +
            "\" would place a file outside the temporary folder.";
    return false;
  };
  // Names are checked before any folder or file is written, so a refused package writes nothing.
  // Script and no-content files are not written to disk, so their names are not checked.
  if (LeavesFolder(s_folder)) return refuse(s_folder);
  for (const CExtensionFile& file : s_includes)
    if ((file.s_kind == CExtensionFile::kDll || file.s_kind == CExtensionFile::kOther) &&
        LeavesFolder(file.s_filename))
      return refuse(file.s_filename);

  // The content stream follows the file records, and its first integer is the key for its
  // decryption.
  std::unique_ptr<CStream> content = stream.ReadStream();
  const int32_t key = content->ReadInteger();
  content->Decrypt(key, 5, 0);
  const std::string folder = MapPath(tempfolder + "\\" + s_folder);
  std::error_code ec;
  // Directory errors are collected in ec and ignored here.
  fs::create_directories(folder, ec);
  for (CExtensionFile& file : s_includes) {
    // Every file except a no-content one consumes one stream, in include order; skipping these
    // keeps later files aligned with their bytes.
    if (file.s_kind == CExtensionFile::kNoContent) continue;
    std::unique_ptr<CStream> bytes = content->ReadStreamC();
    if (file.s_kind == CExtensionFile::kScript) {
      file.CreateScripts(std::string_view(reinterpret_cast<const char*>(bytes->Data()), bytes->Size()));
    } else {
      const std::string path = MapPath(folder + "/" + file.s_filename);
      // A file name may hold sub-folders, so its parent folder is created first.
      fs::create_directories(fs::path(path).parent_path(), ec);
      bytes->SaveToFile(path);
    }
  }
  return true;
}

// ---- The package table --------------------------------------------------------------------------

bool CExtensionTable::LoadSection(CStream& stream, const std::string& tempfolder) {
  ClearAll();
  t_tempfolder = tempfolder;
  if (stream.ReadInteger() != kExtensionVersion) return false;
  for (int32_t i = 0, n = stream.ReadInteger(); i < n; ++i) {
    t_items.push_back(std::make_unique<CExtensionPackage>());
    // The name is added before the package loads, so names and items stay parallel even when that
    // package fails.
    t_names.emplace_back();
    if (!t_items.back()->LoadFromExeStream(stream, tempfolder, t_loaderror)) return false;
    t_names.back() = t_items.back()->s_name;
  }
  return true;
}

void CExtensionTable::ClearAll() {
  CResourceTable::ClearAll();
  t_loaderror.clear();
  t_entries.clear();
  // With t_highest at -1, Call refuses every identifier until Prepare runs again.
  t_highest = -1;
}

int32_t CExtensionTable::FindFunction(std::string_view name) const {
  for (const auto& package : t_items)
    for (const CExtensionFile& file : package->s_includes)
      if (const CExtensionFunction* f = file.FunctionFindName(name); f && CallableId(f->s_id)) return f->s_id;
  return -1;
}

// For example, two functions with identifier 7 and counts -1 and 2 give 2, because -1 is returned
// only when no match has a count.
int32_t CExtensionTable::ArgCount(int32_t id) const {
  bool found = false;
  for (const auto& package : t_items)
    for (const CExtensionFile& file : package->s_includes)
      for (const CExtensionFunction& f : file.s_functions) {
        if (f.s_id != id) continue;
        if (f.s_argcount >= 0) return f.s_argcount;
        found = true;
      }
  return found ? -1 : -100;
}

bool CExtensionTable::Prepare(TConstantDefiner define) {
  for (const auto& package : t_items)
    for (const CExtensionFile& file : package->s_includes)
      for (const CExtensionConstant& c : file.s_constants) define(c.s_name, c.s_value);
  t_entries.clear();
  t_highest = -1;
  for (const auto& package : t_items)
    for (CExtensionFile& file : package->s_includes)
      for (CExtensionFunction& f : file.s_functions) {
        if (!CallableId(f.s_id)) continue;
        t_highest = std::max(t_highest, f.s_id);
        // The map is keyed by identifier, so a later function with the same identifier replaces an
        // earlier entry.
        RExtensionEntry& entry = t_entries[f.s_id];
        entry = RExtensionEntry{&f, nullptr, -1};
        if (file.s_kind == CExtensionFile::kDll) {
          // A failure is not reported here: each call of the function reports an unknown id.
          const std::string folder = (fs::path(t_tempfolder) / package->s_folder).string();
          std::array<int32_t, 17> types{};
          for (size_t i = 0; i < types.size(); ++i) types[i] = f.s_argtype[i] == 1 ? kDllString : kDllReal;
          // Kind 12 binds as cdecl and any other kind as stdcall. Return type 1 binds as string,
          // and anything else as real.
          entry.e_dllid = DefineDllFunction((fs::path(folder) / file.s_filename).string(), f.s_extname,
                                            f.s_kind == 12 ? kDllCdecl : kDllStdcall,
                                            f.s_returntype == 1 ? kDllString : kDllReal, f.s_argcount,
                                            types.data(), folder);
        } else if (file.s_kind == CExtensionFile::kScript && f.s_script) {
          auto code = std::make_unique<CCode>(*f.s_script, false);
          f.s_script.reset();
          if (!code->Compile()) {
            ReportError("COMPILATION ERROR in extension package " + package->s_name + "\r" + ErrorText(),
                        true);
            ClearError();
            // Returning here leaves functions after the failing one without entries.
            return false;
          }
          entry.e_code = std::move(code);
        }
      }
  return true;
}

bool CExtensionTable::Call(int32_t id, CInstance* self, CInstance* other, RValue& result, const RValue* args,
                           int32_t count) {
  // Identifiers outside the range give false with no error recorded.
  if (id < 0 || id > t_highest) return false;
  if (GameData().gd_securemode) {
    ErrorText() = kSecureRefusal;
    ErrorPending() = true;
    return false;
  }
  auto it = t_entries.find(id);
  // An identifier with no compiled code calls the library table, which reports an unknown function
  // for -1. This covers library functions, script functions without a body and missing entries.
  // Library errors only set the error text, so the result is still true.
  if (it == t_entries.end() || !it->second.e_code) {
    CallDllFunction(it == t_entries.end() ? -1 : it->second.e_dllid, count, args, result);
    return true;
  }
  RExtensionEntry& entry = it->second;
  CArgumentFrame frame;
  // Arguments are copied into the new frame before Enter is given the count and name.
  for (int32_t i = 0; i < count; ++i) frame.Slot(i) = args[i];
  const std::string& name = entry.e_function->s_name;
  frame.Enter(count, name);
  result = RValue();
  if (RunCodeOrError(self, other, *entry.e_code, result)) return true;
  // The function name is put before the runner's error text.
  ErrorText() = "In extension function " + name + ":\r" + ErrorText();
  return false;
}

bool CExtensionTable::CallEntries(CInstance* temporary, bool init) {
  for (const auto& package : t_items)
    for (const CExtensionFile& file : package->s_includes) {
      const std::string& name = init ? file.s_init : file.s_final;
      if (name.empty()) continue;
      // Secure mode is checked only when a file names an entry function, so packages without any
      // init or final functions still load.
      if (GameData().gd_securemode) {
        ReportError(kSecureRefusal, true);
        return false;
      }
      // The entry function is looked up only among the functions of the same file.
      const CExtensionFunction* f = file.FunctionFindName(name);
      if (!f) {
        ReportError(
            (init ? "Could not locate initialization function " : "Could not locate finalization function ") +
                name,
            true);
        return false;
      }
      RValue result;
      if (!Call(f->s_id, temporary, temporary, result, nullptr, 0)) {
        ReportError(ErrorText(), true);
        ClearError();
        return false;
      }
    }
  return true;
}

CExtensionTable& Extensions() {
  return *ScriptState().ss_extensions;
}

} // namespace vl
