/*
 * Variables live in lists of records keyed by identifier. Each record has a simple value for index
 * 0 and a grid of rows for array cells. Lists write and read themselves as versioned records.
 * User-variable names map to identifiers counted up from kFirstUserVariable. The global list is
 * saved together with one flag byte per user variable that tells whether it was declared global.
 */
#include "script/Variable_Class.h"

#include "data/Support_Stream.h"
#include "script/Name_Map.h"
#include "script/Variable_BuiltIn.h"

namespace vl {

namespace {

constexpr int32_t kListVersion = 440;
constexpr int32_t kGlobalsVersion = 700;

// Every value is written as the same three fields: its kind, its number (0 for a string) and its
// text (empty for a real).
void SaveValue(CStream& stream, const RValue& v) {
  stream.WriteInteger(v.Kind());
  stream.WriteReal(v.IsReal() ? v.Real() : 0);
  stream.WriteString(v.Str());
}

RValue LoadValue(CStream& stream) {
  int32_t kind = stream.ReadInteger();
  double val = stream.ReadReal();
  std::string str = stream.ReadString();
  // Any kind other than the string kind reads back as a real.
  return kind == RValue::kString ? RValue(str) : RValue(val);
}

} // namespace

RValue& GrowVariableCell(RVariable& var, int32_t k) {
  // For k = 32005 this gives row 1, column 5. Rows and cells grow only as far as that cell, and
  // the new ones are the real 0.
  size_t row = size_t(k) / kArrayRow, col = size_t(k) % kArrayRow;
  if (row >= var.value.size()) var.value.resize(row + 1);
  auto& cells = var.value[row];
  if (col >= cells.size()) cells.resize(col + 1);
  return cells[col];
}

RVariable* CVariableList::Find(int32_t id) {
  // Searching backwards makes the latest of several entries with one identifier win.
  for (size_t i = v_vars.size(); i-- > 0;)
    if (v_vars[i].ind == id) return &v_vars[i];
  return nullptr;
}

const RVariable* CVariableList::Find(int32_t id) const {
  return const_cast<CVariableList*>(this)->Find(id);
}

void CVariableList::SetVar(int32_t id, int32_t k, const RValue& value) {
  RVariable* var = Find(id);
  if (!var) {
    // A write to an unknown variable creates it, so SetVar never fails.
    var = &v_vars.emplace_back();
    var->ind = id;
  }
  VariableCellForWrite(*var, k) = value;
}

bool CVariableList::GetVar(int32_t id, int32_t k, RValue& value) const {
  if (const RVariable* var = Find(id))
    if (const RValue* cell = VariableCell(*var, k)) {
      value = *cell;
      return true;
    }
  if (!TreatUninitializedAsZero()) return false;
  value = RValue();
  return true;
}

void CVariableList::Init(int32_t id) {
  if (!Find(id)) v_vars.emplace_back().ind = id;
}

void CVariableList::SaveToStream(CStream& stream) const {
  stream.WriteInteger(kListVersion);
  stream.WriteInteger(Count());
  for (const RVariable& var : v_vars) {
    stream.WriteInteger(var.ind);
    SaveValue(stream, var.simplevalue);
    stream.WriteInteger(static_cast<int32_t>(var.value.size()));
    for (const auto& row : var.value) {
      stream.WriteInteger(static_cast<int32_t>(row.size()));
      for (const RValue& cell : row) SaveValue(stream, cell);
    }
  }
}

void CVariableList::LoadFromStream(CStream& stream) {
  Clear();
  if (stream.ReadInteger() != kListVersion) return;
  int32_t count = stream.ReadInteger();
  // Counts come from outside: grow as data actually arrives rather than trusting them up front.
  for (int32_t i = 0; i < count; ++i) {
    RVariable& var = v_vars.emplace_back();
    var.ind = stream.ReadInteger();
    var.simplevalue = LoadValue(stream);
    int32_t rows = stream.ReadInteger();
    for (int32_t r = 0; r < rows; ++r) {
      auto& row = var.value.emplace_back();
      int32_t cells = stream.ReadInteger();
      for (int32_t c = 0; c < cells; ++c) row.push_back(LoadValue(stream));
    }
  }
}

int32_t FindOrAddUserVariable(std::string_view name) {
  int32_t id = FindName(ScriptState().ss_variableids, name);
  if (id >= 0) return id;
  // Identifiers follow the order in which names were first seen, so the third user name gets
  // 100002.
  id = kFirstUserVariable + static_cast<int32_t>(ScriptState().ss_variablenames.size());
  ScriptState().ss_variablenames.emplace_back(name);
  ScriptState().ss_variableids.emplace(name, id);
  return id;
}

int32_t FindVariableId(std::string_view name) {
  int32_t id = FindBuiltinVariable(name);
  return id >= 0 ? id : FindOrAddUserVariable(name);
}

std::string VariableName(int32_t id) {
  if (id < kFirstUserVariable) return BuiltinVariableName(id);
  size_t n = size_t(id) - kFirstUserVariable;
  return n < ScriptState().ss_variablenames.size() ? ScriptState().ss_variablenames[n] : "<unknown variable>";
}

void ResetGlobals() {
  GlobalVariables().Clear();
  // This resets the flags to 10000 zero bytes, one for each of the first 10000 user variables.
  GlobalVarFlags().assign(10000, 0);
}

void DeclareGlobal(int32_t id) {
  if (id < kFirstUserVariable) return;
  size_t n = size_t(id) - kFirstUserVariable;
  // Growing to id - 99000 entries, that is n + 1000, leaves room for the next thousand user
  // variables before another resize.
  if (n >= GlobalVarFlags().size()) GlobalVarFlags().resize(size_t(id) - 99000, 0);
  GlobalVarFlags()[n] = 1;
  // A declared global also gets an entry in the global list, and its value is untouched if the
  // entry already existed.
  GlobalVariables().Init(id);
}

void SaveGlobals(CStream& stream) {
  stream.WriteInteger(kGlobalsVersion);
  GlobalVariables().SaveToStream(stream);
  stream.WriteInteger(static_cast<int32_t>(GlobalVarFlags().size()));
  for (uint8_t flag : GlobalVarFlags()) stream.WriteBoolean(flag != 0);
}

void LoadGlobals(CStream& stream) {
  // A record of another version leaves both the globals and their flags as they were.
  if (stream.ReadInteger() != kGlobalsVersion) return;
  GlobalVariables().LoadFromStream(stream);
  int32_t count = stream.ReadInteger();
  std::vector<uint8_t> flags;
  for (int32_t i = 0; i < count; ++i) flags.push_back(stream.ReadBoolean());
  GlobalVarFlags() = std::move(flags);
}

} // namespace vl
