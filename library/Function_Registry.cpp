/*
 * Provides the script functions that store and read named values in a registry store. Plain
 * functions use the game's own key, built from its game id; the _ext variants use a key text from
 * the game under the root chosen by registry_set_root. Strings are kept as strings and reals as
 * the 8 bytes of their double. Writes go through ChangeRegistry, whose callback returns whether it
 * changed the store, and reads load the store on each call. Secure mode forbids _ext writes and
 * creating foreign keys, and ReadSecureMode decides secure mode from stored preference values.
 */
#include "library/Function_Registry.h"

#include "data/Game_File.h"
#include "library/File_System.h"
#include "library/Library_State.h"
#include "library/Registry_Store.h"
#include "script/Builtin.h"
#include "script/Support_Report.h"

#include <cmath>
#include <cstring>

namespace vl {

namespace {

constexpr const char* kPreferences = "Software\\Velmora\\Version 8.1\\Preferences";

// The root used by every _ext key: 0 after ResetRegistryState, or 1 to 3 once registry_set_root
// chooses one.
int32_t& ExtRoot() {
  return LibraryState().ls_registryroot;
}

// Under root 0, a subkey named by the game id, so games with different ids do not share values.
std::string GameKey() {
  return RegistryKeyPath(0, "Software\\Velmora\\" + std::to_string(GameData().gd_gameid));
}

std::string ArgText(const RValue& v) {
  return std::string(v.Str());
}

// A real is kept as the 8 bytes of its double, lowest first.
RRegistryValue RealValue(double x) {
  // For example 1.0 has bits 0x3FF0000000000000 and is stored as 00 00 00 00 00 00 F0 3F.
  std::vector<uint8_t> bytes(8);
  uint64_t bits;
  std::memcpy(&bits, &x, 8);
  for (size_t i = 0; i < 8; ++i) bytes[i] = uint8_t(bits >> (8 * i));
  return bytes;
}

RValue StringOf(const RRegistryValue* value) {
  // A missing value, or one that is not a string, reads as the empty string.
  const auto* text = value ? std::get_if<std::string>(value) : nullptr;
  return RValue(text ? std::string_view(*text) : std::string_view());
}

RValue RealOf(const RRegistryValue* value) {
  const auto* bytes = value ? std::get_if<std::vector<uint8_t>>(value) : nullptr;
  // Anything other than exactly 8 bytes, including a string value, reads as 0.
  if (!bytes || bytes->size() != 8) return RValue(0.0);
  uint64_t bits = 0;
  for (size_t i = 0; i < 8; ++i) bits |= uint64_t((*bytes)[i]) << (8 * i);
  double x;
  std::memcpy(&x, &bits, 8);
  return RValue(x);
}

// A number is true when it is not 0, text when atof gives a non-zero value ("1" is true, "0" and
// "abc" are false), and bytes when any one of them is not 0.
bool IsTrue(const RRegistryValue& value) {
  if (const auto* n = std::get_if<uint32_t>(&value)) return *n != 0;
  if (const auto* text = std::get_if<std::string>(&value)) return std::atof(text->c_str()) != 0;
  for (const uint8_t b : std::get<std::vector<uint8_t>>(value))
    if (b) return true;
  return false;
}

void Write(const std::string& key, const RValue& name, RRegistryValue value) {
  // Setting a value always alters the store, so the callback reports a change.
  ChangeRegistry([&](CRegistryStore& store) {
    store.Set(key, name.Str(), std::move(value));
    return true;
  });
}

// Secure mode lets a game write its own key only.
bool RefusedExt(const RValue& key) {
  if (!SecureMode()) return false;
  ReportFunctionError("In Secure mode you cannot write registry entries in " + ArgText(key));
  return true;
}

// Whether the value is there; the key is created when missing, unless `create` is false.
RValue Exists(const std::string& key, const RValue& name, bool create) {
  // Stays 0 when the key was missing, even if it is created now.
  RValue found(0.0);
  ChangeRegistry([&](CRegistryStore& store) {
    // An existing key is only read, so the callback reports no change.
    if (store.KeyExists(key)) {
      found = RValue(store.Find(key, name.Str()) ? 1.0 : 0.0);
      return false;
    }
    if (create) store.CreateKey(key);
    // Reports a change only when the key was created.
    return create;
  });
  return found;
}

std::string ExtKey(const RValue& key) {
  return RegistryKeyPath(ExtRoot(), key.Str());
}

void registry_write_string(RCall& c) {
  Write(GameKey(), c.Arg(0), ArgText(c.Arg(1)));
}
void registry_write_real(RCall& c) {
  Write(GameKey(), c.Arg(0), RealValue(c.Real(1)));
}
void registry_read_string(RCall& c) {
  // The store is loaded afresh on every read, so values that were just written are seen.
  c.c_result = StringOf(LoadRegistry().Find(GameKey(), c.Str(0)));
}
void registry_read_real(RCall& c) {
  c.c_result = RealOf(LoadRegistry().Find(GameKey(), c.Str(0)));
}
void registry_exists(RCall& c) {
  c.c_result = Exists(GameKey(), c.Arg(0), true);
}

void registry_write_string_ext(RCall& c) {
  if (!RefusedExt(c.Arg(0))) Write(ExtKey(c.Arg(0)), c.Arg(1), ArgText(c.Arg(2)));
}
void registry_write_real_ext(RCall& c) {
  if (!RefusedExt(c.Arg(0))) Write(ExtKey(c.Arg(0)), c.Arg(1), RealValue(c.Real(2)));
}
void registry_read_string_ext(RCall& c) {
  c.c_result = StringOf(LoadRegistry().Find(ExtKey(c.Arg(0)), c.Str(1)));
}
void registry_read_real_ext(RCall& c) {
  c.c_result = RealOf(LoadRegistry().Find(ExtKey(c.Arg(0)), c.Str(1)));
}
// Creating a missing key writes a foreign key, which secure mode forbids: there it only looks.
void registry_exists_ext(RCall& c) {
  c.c_result = Exists(ExtKey(c.Arg(0)), c.Arg(1), !SecureMode());
}

void registry_set_root(RCall& c) {
  // The argument is rounded, and only 1, 2 or 3 are kept: 2.6 gives 3, while 4 or -1 gives 0.
  const double root = std::nearbyint(c.Real(0));
  ExtRoot() = root == 1 || root == 2 || root == 3 ? int32_t(root) : 0;
}

// Names, handlers and signatures that Register_Function_Registry hands to RegisterBuiltins.
const RBuiltin kRegistryFunctions[] = {
    {"registry_write_string", Builtin<registry_write_string>, "arg0:any, arg1:any"},
    {"registry_write_real", Builtin<registry_write_real>, "arg0:any, arg1"},
    {"registry_read_string", Builtin<registry_read_string>, "arg0:string"},
    {"registry_read_real", Builtin<registry_read_real>, "arg0:string"},
    {"registry_exists", Builtin<registry_exists>, "name:any"},
    {"registry_write_string_ext", Builtin<registry_write_string_ext>, "arg0:any, arg1:any, arg2:any"},
    {"registry_write_real_ext", Builtin<registry_write_real_ext>, "arg0:any, arg1:any, arg2"},
    {"registry_read_string_ext", Builtin<registry_read_string_ext>, "arg0:any, arg1:string"},
    {"registry_read_real_ext", Builtin<registry_read_real_ext>, "arg0:any, arg1:string"},
    {"registry_exists_ext", Builtin<registry_exists_ext>, "key:any, name:any"},
    {"registry_set_root", Builtin<registry_set_root>, "root"},
};

} // namespace

// False without the preferences key. Otherwise secure mode needs Warning to be true; the second
// value, when present, must be true as well, and when absent it leaves the Warning result as it
// is.
bool ReadSecureMode() {
  const CRegistryStore store = LoadRegistry();
  const std::string key = RegistryKeyPath(0, kPreferences);
  if (!store.KeyExists(key)) return false;
  bool secure = false;
  if (const RRegistryValue* warning = store.Find(key, "Warning")) secure = IsTrue(*warning);
  if (const RRegistryValue* running = store.Find(key, "VelmoraRunning")) secure = secure && IsTrue(*running);
  return secure;
}

void Register_Function_Registry() {
  RegisterBuiltins(kRegistryFunctions);
}

// Puts the _ext root back to 0, the same root GameKey uses.
void ResetRegistryState() {
  ExtRoot() = 0;
}

} // namespace vl
