#include "script/Dll_Function.h"

#include "platform/Platform_Path.h"
#include "script/Code_Error.h"
#include "script/Code_Operator.h"
#include "script/Script_State.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vl {

namespace fs = std::filesystem;

namespace {

// Library names compare as the system they were written for compares them.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool IsWindowsLibrary(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[2] = {};
  return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

void SetDllError(std::string text) {
  if (!ErrorPending()) ErrorText() = std::move(text);
}

} // namespace

CDllTable::~CDllTable() {
  Clear();
}

void CDllTable::Clear() {
  for (auto& [name, library] : dt_opened) CloseLibrary(library);
  dt_opened.clear();
  dt_functions.clear();
  dt_reported.clear();
}

// The name as the game gives it when it exists and is not a Windows library; otherwise a native
// replacement named after its stem, "x.so" then "libx.so", in the working folder, beside the game,
// in the temporary folder (where games unpack the libraries they include), in the package's folder
// and in the named library's own folder. A library that cannot be loaded is named once on
// standard error.
void* CDllTable::Load(const std::string& dll, const std::string& packagefolder) {
  const std::string mapped = MapPath(dll);
  std::error_code ec;
  const bool exists = !mapped.empty() && fs::is_regular_file(mapped, ec);
  const bool windows = exists && IsWindowsLibrary(mapped);
  std::string failure;
  if (exists && !windows) {
    if (void* library = OpenLibraryFile(mapped, failure)) return library;
  }
  std::string stem = fs::path(mapped.empty() ? dll : mapped).filename().string();
  if (stem.size() > 4 && Lower(stem.substr(stem.size() - 4)) == ".dll") stem.resize(stem.size() - 4);
  std::vector<std::string> folders;
  for (const std::string& folder : {fs::current_path(ec).string(), dt_programfolder, dt_tempfolder,
                                    packagefolder.empty() ? std::string() : MapPath(packagefolder),
                                    fs::path(mapped).parent_path().string()}) {
    if (folder.empty()) continue;
    const std::string normal = fs::path(folder).lexically_normal().string();
    if (std::find(folders.begin(), folders.end(), normal) == folders.end()) folders.push_back(normal);
  }
  if (!stem.empty())
    for (const std::string& folder : folders)
      for (const std::string& file : {stem + ".so", "lib" + stem + ".so"}) {
        const std::string path = MapPath((fs::path(folder) / file).string());
        if (!fs::is_regular_file(path, ec)) continue;
        std::string error;
        if (void* library = OpenLibraryFile(path, error)) return library;
        if (failure.empty()) failure = error;
      }
  if (dt_reported.insert(Lower(dll)).second) {
    const std::string replacements = "no " + stem + ".so or lib" + stem +
                                     ".so was found in the working folder, beside the game or in the "
                                     "temporary folder";
    std::string why;
    if (!failure.empty())
      why = failure;
    else if (windows)
      why = "it is a Windows library, which this build cannot load, and " + replacements;
    else
      why = "there is no such file, and " + replacements;
    std::fprintf(stderr, "vlrun: cannot load library %s: %s\n", dll.c_str(), why.c_str());
  }
  return nullptr;
}

int32_t CDllTable::Define(const std::string& dll, const std::string& name, int32_t calltype,
                          int32_t resulttype, int32_t argnumb, const int32_t* argtypes,
                          const std::string& packagefolder) {
  if (argnumb > 16) return -1;
  if (argnumb > 4 && std::any_of(argtypes, argtypes + argnumb, [](int32_t t) { return t == kDllString; }))
    return -1;
  void* library = nullptr;
  const std::string key = Lower(dll);
  for (auto it = dt_functions.rbegin(); it != dt_functions.rend(); ++it)
    if (Lower(it->df_dllname) == key) {
      library = it->df_handle;
      break;
    }
  const bool fresh = library == nullptr;
  if (fresh && !(library = Load(dll, packagefolder))) return -1;
  auto give_back = [&] {
    if (fresh) CloseLibrary(library);
    return -1;
  };
  void* address = SharedSymbol(library, name.c_str());
  if (!address) return give_back();

  RDllFunction f;
  f.df_dllname = dll;
  f.df_handle = library;
  f.df_functionname = name;
  f.df_calltype = calltype == kDllStdcall ? kDllStdcall : kDllCdecl;
  f.df_argnumb = argnumb;
  f.df_resulttype = resulttype == kDllString ? kDllString : kDllReal;
  // A negative count (a package function taking any count) binds, yet no call ever matches it.
  if (argnumb >= 0) {
    std::array<bool, 16> strings{};
    for (int32_t i = 0; i < argnumb; ++i) {
      f.df_argtype[size_t(i)] = argtypes[i] == kDllString ? kDllString : kDllReal;
      strings[size_t(i)] = argtypes[i] == kDllString;
    }
    std::string error;
    // On this platform there is one C convention: stdcall and cdecl declarations call alike.
    f.df_call = TForeignFunction::Make(address, std::span(strings.data(), size_t(argnumb)),
                                       f.df_resulttype == kDllString, name, dll, error);
    if (!f.df_call) return give_back();
  }
  if (fresh) dt_opened.emplace_back(dll, library);
  dt_functions.push_back(std::move(f));
  return int32_t(dt_functions.size() - 1);
}

void CDllTable::Call(int32_t id, int32_t count, const RValue* args, RValue& result) {
  result = RValue();
  if (id < 0 || size_t(id) >= dt_functions.size())
    return SetDllError("Unable to find DLL function with id=" + std::to_string(id));
  const RDllFunction& f = dt_functions[size_t(id)];
  if (count != f.df_argnumb) return SetDllError("Calling DLL function with wrong number of arguments.");
  if (!f.df_handle) return SetDllError("Calling DLL function - unable to load DLL");
  // The declared type decides what is passed, whatever the value holds: a real reads as the
  // empty string, a string as 0. A value's text always ends with a zero byte, so it passes as is.
  std::array<RForeignValue, 16> values;
  for (int32_t i = 0; i < count; ++i) {
    if (f.df_argtype[size_t(i)] == kDllString) {
      const std::string_view text = args[i].Str();
      values[size_t(i)].fv_text = text.empty() ? "" : text.data();
    } else {
      values[size_t(i)].fv_real = ArgumentReal(args[i]);
    }
  }
  const RForeignValue out = f.df_call->Call(values.data());
  // The library keeps the text it returned only until its next call: copied now. A null pointer
  // reads as the empty string.
  if (f.df_resulttype == kDllString)
    result = RValue(std::string_view(out.fv_text ? out.fv_text : ""));
  else
    result = RValue(out.fv_real);
}

void CDllTable::Free(const std::string& dll) {
  const std::string key = Lower(dll);
  for (RDllFunction& f : dt_functions)
    if (Lower(f.df_dllname) == key) f.df_handle = nullptr;
  std::erase_if(dt_opened, [&](const std::pair<std::string, void*>& open) {
    if (Lower(open.first) != key) return false;
    CloseLibrary(open.second);
    return true;
  });
}

CDllTable& Dlls() {
  return *ScriptState().ss_dlls;
}

} // namespace vl
