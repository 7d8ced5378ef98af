#pragma once
// Functions of dynamic libraries bound for code: by extension packages and by the external_
// functions. Ids index an append-only table; freeing a library only clears its entries' handles,
// so an id never names another function later.

#include "platform/Platform_Library.h"
#include "script/Variable_Value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vl {

enum : int32_t { kDllStdcall = 1, kDllCdecl = 0 };
enum : int32_t { kDllReal = 0, kDllString = 1 };

struct RDllFunction {
  std::string df_dllname;      // as the game named it
  void* df_handle = nullptr;   // null once freed
  std::string df_functionname; // the export
  int32_t df_calltype = kDllCdecl;
  int32_t df_argnumb = 0; // -1: declared with any count, which no call matches
  std::array<int32_t, 17> df_argtype{};
  int32_t df_resulttype = kDllReal;
  std::unique_ptr<TForeignFunction> df_call; // absent for a count of -1
};

class CDllTable {
public:
  CDllTable() = default;
  ~CDllTable(); // releases every library still open
  CDllTable(const CDllTable&) = delete;
  CDllTable& operator=(const CDllTable&) = delete;

  // Binds export name of library dll: its id, or -1. packagefolder, when given, is one more folder
  // where a native replacement of a Windows library is looked for.
  int32_t Define(const std::string& dll, const std::string& name, int32_t calltype, int32_t resulttype,
                 int32_t argnumb, const int32_t* argtypes, const std::string& packagefolder = {});
  // Calls function id; its errors only set the error text, the result staying the real 0.
  void Call(int32_t id, int32_t count, const RValue* args, RValue& result);
  // Clears the handle of every function of that library (names compared without case) and releases
  // the library once.
  void Free(const std::string& dll);
  void Clear();

  // Where native replacements of a game's libraries are looked for beside the working folder.
  std::string dt_programfolder;
  std::string dt_tempfolder;

private:
  void* Load(const std::string& dll, const std::string& packagefolder);

  std::vector<RDllFunction> dt_functions;
  std::vector<std::pair<std::string, void*>> dt_opened; // one entry per open, by the name used
  std::set<std::string> dt_reported;                    // libraries already named on standard error
};

CDllTable& Dlls();

inline int32_t DefineDllFunction(const std::string& dll, const std::string& name, int32_t calltype,
                                 int32_t resulttype, int32_t argnumb, const int32_t* argtypes,
                                 const std::string& packagefolder = {}) {
  return Dlls().Define(dll, name, calltype, resulttype, argnumb, argtypes, packagefolder);
}
inline void CallDllFunction(int32_t id, int32_t count, const RValue* args, RValue& result) {
  Dlls().Call(id, count, args, result);
}
inline void FreeDll(const std::string& dll) {
  Dlls().Free(dll);
}

} // namespace vl
