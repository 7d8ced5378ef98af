/*
 * Reads a project folder's game.json into an RGameProject, failing on the first problem with a
 * message that names the file, the line and the key path. Resource lists become index-ordered
 * slots, where null keeps an empty slot. ReadProject loads the text and ParseProject parses it
 * with comments allowed, then runs ReadGame. ReadGame reads most top-level keys as it meets them
 * but holds paths, objects, rooms and time lines for ReadWorld, which runs after every key, so
 * names of sprites and backgrounds resolve whatever the key order. The global ReadPlace stack,
 * kept by CAt scopes, records where reading is; every failure is an exception caught in
 * ParseProject, which turns that stack into text.
 */
#include "tools/writer/Project_Reader.h"

#include "data/Background_Class.h"
#include "data/Image_Record.h"
#include "data/Sprite_Class.h"
#include "data/Support_Stream.h"
#include "image/Image_File.h"
#include "script/Constant_Main.h"
#include "tools/writer/Json_Place.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <type_traits>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace vl {

namespace {

// This is a distinct type so that ReadImageFile can catch reading failures alone and turn them
// into a null image.
class EProjectError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The key path being read. A scope left by an exception does not pop its key, so that the handler
// still sees the deepest place that was being read.
std::vector<std::string> ReadPlace;

// A scope guard that pushes one key onto ReadPlace for its lifetime. It cannot be copied, so each
// push is matched by at most one pop.
class CAt {
public:
  // Records how many exceptions are in flight at construction, so the destructor can tell a normal
  // exit from unwinding by a new exception.
  explicit CAt(std::string key) : at_unwinding(std::uncaught_exceptions()) {
    ReadPlace.push_back(std::move(key));
  }
  // Array positions become "[3]", which PlaceText joins without a dot.
  explicit CAt(size_t index) : CAt("[" + std::to_string(index) + "]") {}
  ~CAt() {
    // Pops only on a normal exit. During unwinding the key stays, and ParseProject clears the
    // stack before the next read.
    if (std::uncaught_exceptions() == at_unwinding) ReadPlace.pop_back();
  }
  CAt(const CAt&) = delete;
  CAt& operator=(const CAt&) = delete;

private:
  int at_unwinding;
};

// Joins the stack into one path. For example, the keys "objects", "[2]", "events", "[0]" and
// "type" give "objects[2].events[0].type".
std::string PlaceText() {
  std::string text;
  for (const std::string& key : ReadPlace) {
    if (!text.empty() && key.front() != '[') text += '.';
    text += key;
  }
  return text;
}

constexpr const char* kNotAnImage = ": not a PNG, BMP, JPEG or GIF image it can decode";

// Fails with the operating system's reason when the file cannot be opened.
void RequireFile(const fs::path& path) {
  // C stdio is used so that errno supplies the operating system's reason, which the later CStream
  // load does not give.
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (!f) throw EProjectError("cannot read " + path.string() + ": " + std::strerror(errno));
  std::fclose(f);
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  RequireFile(path);
  CStream s;
  if (!s.LoadFromFile(path.string())) throw EProjectError("cannot read " + path.string());
  // Moves the loaded buffer out of the stream instead of copying it.
  return std::move(s.Bytes());
}

// A value read into T. Whole numbers must be whole and fit T: the library would convert other
// numbers silently, and reals beyond T's range with undefined behaviour.
template <typename T>
T Whole(const json& v) {
  // A non-number goes to the library, whose type error ParseProject reports through JsonReason.
  if (!v.is_number()) return v.get<T>(); // the library's own type error
  constexpr T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  bool fits;
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // A real must have no fraction and lie within T's range. For int32_t, 3.0 passes and 2.5 or
    // 3e10 fail.
    fits = d == std::floor(d) && d >= double(lo) && d <= double(hi);
  } else if (v.is_number_unsigned()) {
    // Unsigned JSON numbers are compared as uint64_t, so a large one cannot wrap when it is
    // checked.
    fits = v.get<uint64_t>() <= uint64_t(hi);
  } else {
    const int64_t n = v.get<int64_t>();
    // Signed values are compared in int64_t. For an unsigned T, lo is 0, so negatives fail.
    fits = n >= int64_t(lo) && n <= int64_t(hi);
  }
  if (!fits)
    throw EProjectError(fmt::format("expected a whole number from {} to {}, not {}", lo, hi, v.dump()));
  // The real is converted only after the range check, so the cast is defined.
  return v.is_number_float() ? T(v.get<double>()) : v.get<T>();
}

// A trait that tells whether T is a std::vector, so that As can read and check each element
// itself.
template <typename T>
struct RIsVector : std::false_type {};
template <typename T>
struct RIsVector<std::vector<T>> : std::true_type {};

template <typename T>
T As(const json& v) {
  // bool is integral in C++, but it must be read as a JSON boolean and not through the
  // whole-number check.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    return Whole<T>(v);
  } else if constexpr (RIsVector<T>::value) {
    // A non-array goes to the library for its type error. An array is read element by element so
    // that each whole number is checked.
    if (!v.is_array()) return v.get<T>();
    T items;
    for (size_t i = 0; i < v.size(); ++i) {
      // Each element's index is pushed, so a bad element is reported at its own position.
      CAt at(i);
      items.push_back(As<typename T::value_type>(v[i]));
    }
    return items;
  } else {
    return v.get<T>();
  }
}

// Settings by their project key; each reads its value from JSON into the record.
using RSettingReader = std::function<void(const json&, RGameSettings&, const fs::path&)>;

// Builds a setting reader for a plain member. It goes through As, so integer settings get the
// range check.
template <typename T>
RSettingReader Field(T RGameSettings::*field) {
  return [field](const json& v, RGameSettings& s, const fs::path&) { s.*field = As<T>(v); };
}

// Builds a reader for an image setting. The file name is relative to the project folder, and a
// file that opens but does not decode is reported with kNotAnImage.
RSettingReader Image(std::unique_ptr<TBitmap32> RGameSettings::*field) {
  return [field](const json& v, RGameSettings& s, const fs::path& folder) {
    const fs::path file = folder / v.get<std::string>();
    RequireFile(file);
    s.*field = ReadImageFile(file.string());
    if (!(s.*field)) throw EProjectError("cannot read the image " + file.string() + kNotAnImage);
  };
}

// A function-local static builds the table once. Its keys are the only names accepted under
// "settings", and ReadGame rejects any other name.
const std::map<std::string, RSettingReader>& SettingReaders() {
  static const std::map<std::string, RSettingReader> readers = {
      {"fullscreen", Field(&RGameSettings::gs_fullscreen)},
      {"interpolate", Field(&RGameSettings::gs_interpolate)},
      {"no_border", Field(&RGameSettings::gs_noborder)},
      {"show_cursor", Field(&RGameSettings::gs_showcursor)},
      {"scaling", Field(&RGameSettings::gs_scaling)},
      {"sizeable", Field(&RGameSettings::gs_sizeable)},
      {"stay_on_top", Field(&RGameSettings::gs_stayontop)},
      {"window_colour", Field(&RGameSettings::gs_windowcolor)},
      {"change_resolution", Field(&RGameSettings::gs_changeresolution)},
      {"colour_depth", Field(&RGameSettings::gs_colordepth)},
      {"resolution", Field(&RGameSettings::gs_resolution)},
      {"frequency", Field(&RGameSettings::gs_frequency)},
      {"no_buttons", Field(&RGameSettings::gs_nobuttons)},
      {"vsync", Field(&RGameSettings::gs_vsync)},
      {"no_screensaver", Field(&RGameSettings::gs_noscreensaver)},
      {"f4_fullscreen", Field(&RGameSettings::gs_fullscreenkey)},
      {"f1_help", Field(&RGameSettings::gs_helpkey)},
      {"esc_ends", Field(&RGameSettings::gs_quitkey)},
      {"f5_save_f6_load", Field(&RGameSettings::gs_savekey)},
      {"f9_screenshot", Field(&RGameSettings::gs_screenshotkey)},
      {"close_is_esc", Field(&RGameSettings::gs_closeesc)},
      {"priority", Field(&RGameSettings::gs_priority)},
      {"freeze_unfocused", Field(&RGameSettings::gs_freeze)},
      {"show_progress", Field(&RGameSettings::gs_showprogress)},
      {"progress_back_image", Image(&RGameSettings::gs_backimage)},
      {"progress_front_image", Image(&RGameSettings::gs_frontimage)},
      {"loading_image", Image(&RGameSettings::gs_loadimage)},
      {"loading_transparent", Field(&RGameSettings::gs_loadtransparent)},
      {"loading_alpha", Field(&RGameSettings::gs_loadalpha)},
      {"scale_progress", Field(&RGameSettings::gs_scaleprogress)},
      {"display_errors", Field(&RGameSettings::gs_displayerrors)},
      {"write_errors", Field(&RGameSettings::gs_writeerrors)},
      {"abort_errors", Field(&RGameSettings::gs_aborterrors)},
      {"uninitialized_as_zero", Field(&RGameSettings::gs_variableerrors)},
      {"argument_errors", Field(&RGameSettings::gs_argumenterrors)},
  };
  return readers;
}

// Dashes and braces are dropped wherever they appear, so both the braced, dashed form and the bare
// form of 32 digits are accepted. Any other stray character fails the length check or the
// conversion.
std::array<uint8_t, 16> ParseGuid(const std::string& text) {
  std::string hex;
  for (char c : text)
    if (c != '-' && c != '{' && c != '}') hex += c;
  if (hex.size() != 32) throw EProjectError("guid must have 32 hexadecimal digits");
  CStream s;
  try {
    s.ConvertFromString(hex);
  } catch (const EConvertError&) {
    throw EProjectError("guid must have 32 hexadecimal digits");
  }
  std::array<uint8_t, 16> guid;
  std::copy(s.Bytes().begin(), s.Bytes().end(), guid.begin());
  return guid;
}

// ---- Paths, objects and rooms -------------------------------------------------------------------

// Rejects keys outside `known`, so that typing mistakes do not pass unnoticed.
void CheckKeys(const json& value, const char* what, std::initializer_list<const char*> known) {
  // Also catches a resource written as a number, string or array where an object belongs.
  if (!value.is_object()) throw EProjectError(std::string(what) + " must be an object");
  for (const auto& item : value.items()) {
    const std::string& key = item.key();
    // Known keys are found by a linear search, which is enough for the short lists passed here.
    if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) != known.end())
      continue;
    // The unknown key is pushed before the throw, so the message's place ends at that key.
    CAt at(key); // the message then points at the key itself
    throw EProjectError("unknown key \"" + key + "\" in " + what);
  }
}

// An absent key leaves `into` untouched, so the record's default stands. A present key is pushed
// before conversion, so errors point at it.
template <typename T>
void Get(const json& value, const char* key, T& into) {
  if (!value.contains(key)) return;
  CAt at(key);
  into = As<T>(value.at(key));
}

// The id after the last one given; the counter stops at the largest.
int32_t NextId(int32_t& last, const char* what) {
  // Refuses rather than overflow a signed int. For example, last = 100000 returns 100001 and
  // stores it.
  if (last == std::numeric_limits<int32_t>::max())
    throw EProjectError(std::string("no ") + what + " id is left after " + std::to_string(last));
  return ++last;
}

// An object given by index or by name.
// A resource given by its name or its number.
template <typename T>
int32_t ResourceRef(const json& value, const std::vector<std::optional<T>>& list, const char* kind) {
  // A number is taken as the index as it is, without checking it against the list here. Whether it
  // names a resource is left to the project check.
  if (value.is_number_integer()) return Whole<int32_t>(value);
  const std::string name = value.get<std::string>();
  // Empty slots are skipped, and with duplicate names the first match wins. A value that is
  // neither an integer nor a string (2.0 included) fails in get<std::string> with the library's
  // type error.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->name == name) return int32_t(i);
  throw EProjectError(std::string("unknown ") + kind + " \"" + name + "\"");
}

template <typename T>
void GetRef(const json& value, const char* key, const std::vector<std::optional<T>>& list, const char* kind,
            int32_t& into) {
  if (!value.contains(key)) return;
  CAt at(key);
  into = ResourceRef(value.at(key), list, kind);
}

// Resolves against gp_objects, which ReadWorld fills with every name before reading any object, so
// later objects can be named.
int32_t ObjectRef(const json& value, const RGameProject& project) {
  return ResourceRef(value, project.gp_objects, "object");
}

void GetObjectRef(const json& value, const char* key, const RGameProject& project, int32_t& into) {
  GetRef(value, key, project.gp_objects, "object", into);
}

// A key event's key: its number, a constant's name such as "vk_left", or one letter or digit.
int32_t KeyRef(const json& value) {
  // A single letter or digit becomes its uppercase character code. For example, "a" and "A" give
  // 65 and "7" gives 55.
  if (value.is_number_integer()) return Whole<int32_t>(value);
  const std::string name = value.get<std::string>();
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  RValue constant;
  // Only names beginning "vk_" that resolve to a real constant are accepted, and the value is
  // truncated to an integer.
  if (name.starts_with("vk_") && FindConstant(name, constant) && constant.IsReal())
    return int32_t(constant.Real());
  throw EProjectError("unknown key \"" + name + "\" (a vk_ constant, a letter or a digit)");
}

// Code as one text, as an array of lines, or as {"file": NAME} read from the project's folder; the
// file's name (as the folder was given, for messages) goes to `file`.
std::string ReadCode(const json& v, const fs::path& folder, std::string& file) {
  // A plain string is taken as the code just as it is.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_array()) {
    std::string text;
    for (size_t i = 0; i < v.size(); ++i) {
      CAt line(i);
      // Lines are joined with "\n" and no trailing newline, so ["a", "b"] gives "a\nb". Each
      // line's index is pushed so that a non-string line is reported where it is.
      text += (i ? "\n" : "") + v[i].get<std::string>();
    }
    return text;
  }
  // Only an object whose single key is "file" counts as a file reference; any other object falls
  // through to the error below.
  if (v.is_object() && v.size() == 1 && v.contains("file")) {
    CAt at("file");
    // The path is joined to the folder exactly as the folder was given, and that path is what
    // `file` receives for later messages.
    file = (folder / v.at("file").get<std::string>()).string();
    const std::vector<uint8_t> bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
  }
  throw EProjectError("code is a text, an array of lines or {\"file\": NAME}");
}

void GetCode(const json& v, const char* key, const fs::path& folder, std::string& text, std::string& file) {
  if (!v.contains(key)) return;
  CAt at(key);
  text = ReadCode(v.at(key), folder, file);
}

// The "smooth" boolean is stored as kind 1, and anything else as kind 0.
RPackPath ReadPath(const json& v) {
  CheckKeys(v, "a path", {"name", "smooth", "closed", "precision", "points"});
  RPackPath path;
  Get(v, "name", path.name);
  path.kind = v.value("smooth", false) ? 1 : 0;
  Get(v, "closed", path.closed);
  Get(v, "precision", path.precision);
  size_t n = 0;
  // A missing "points" key gives a path with no points.
  for (const json& point : v.value("points", json::array())) {
    // Both "points" and the point's index are pushed, so an error reads like "paths[0].points[2]".
    CAt at("points"), index(n++);
    const auto p = As<std::vector<double>>(point);
    if (p.size() != 2 && p.size() != 3) throw EProjectError("a path point is [x, y] or [x, y, speed]");
    // A two-number point gets the default speed of 100.
    path.points.push_back({p[0], p[1], p.size() == 3 ? p[2] : 100.0});
  }
  return path;
}

// Names map to the event numbers below. An integer is taken as it is, with no check that it is one
// of them.
int32_t EventType(const json& v) {
  static const std::map<std::string, int32_t> types = {
      {"create", 0}, {"destroy", 1}, {"alarm", 2}, {"step", 3},     {"collision", 4},   {"keyboard", 5},
      {"mouse", 6},  {"other", 7},   {"draw", 8},  {"keypress", 9}, {"keyrelease", 10}, {"trigger", 11}};
  if (v.is_number_integer()) return Whole<int32_t>(v);
  auto it = types.find(v.get<std::string>());
  if (it == types.end()) throw EProjectError("unknown event type \"" + v.get<std::string>() + "\"");
  return it->second;
}

// Same scheme as EventType, but for action kinds. A variable action (6) and a code action (7) also
// get their own shorthands in ReadAction.
int32_t ActionKind(const json& v) {
  static const std::map<std::string, int32_t> kinds = {{"normal", 0},   {"begin", 1}, {"end", 2},
                                                       {"else", 3},     {"exit", 4},  {"repeat", 5},
                                                       {"variable", 6}, {"code", 7}};
  if (v.is_number_integer()) return Whole<int32_t>(v);
  auto it = kinds.find(v.get<std::string>());
  if (it == kinds.end()) throw EProjectError("unknown action kind \"" + v.get<std::string>() + "\"");
  return it->second;
}

// -1 self, -2 other, or an object.
int32_t ApplyTo(const json& v, const RGameProject& project) {
  // Only the exact strings "self" and "other" are special. Any other string or number is looked up
  // as an object.
  if (v.is_string() && v.get<std::string>() == "self") return -1;
  if (v.is_string() && v.get<std::string>() == "other") return -2;
  return ObjectRef(v, project);
}

// A "code", "variable", "repeat" or "function" key sets the base fields, checked in that order, so
// the first of them present wins. The explicit keys read afterwards override those fields, so the
// order of the Get calls below matters.
RPackAction ReadAction(const json& v, const RGameProject& project, const fs::path& folder) {
  CheckKeys(v, "an action",
            {"code", "function", "kind", "args", "arg_kinds", "who", "relative", "question", "not",
             "use_relative", "use_apply_to", "execute", "lib", "id", "variable", "value", "repeat"});
  RPackAction a;
  // The place is captured while the action's index is still on the stack, so checks made after
  // reading can say where the action lies.
  a.place = PlaceText();
  if (v.contains("code")) { // a code action
    a.kind = 7, a.exetype = 2, a.useapplyto = true;
    CAt at("code");
    // The code becomes the action's only argument, with argument kind 1.
    a.args = {ReadCode(v.at("code"), folder, a.codefile)};
    a.argkinds = {1};
  } else if (v.contains("variable")) { // name = value, or name += value when relative
    a.kind = 6, a.exetype = 2, a.useapplyto = true, a.userelative = true;
    // A missing "value" defaults to the text "0".
    a.args = {v.at("variable").get<std::string>(), v.value("value", std::string("0"))};
    a.argkinds = {0, 0};
  } else if (v.contains("repeat")) {
    a.kind = 5;
    a.args = {v.at("repeat").get<std::string>()};
    a.argkinds = {0};
  } else if (v.contains("function")) {
    a.exetype = 1, a.useapplyto = true;
    a.function = v.at("function").get<std::string>();
  }
  // An explicit "kind" replaces whatever kind the shorthand above set.
  if (v.contains("kind")) a.kind = ActionKind(v.at("kind"));
  // "args" would overwrite the code argument, so the two together are refused.
  if (v.contains("code") && v.contains("args"))
    throw EProjectError("a code action takes its code from \"code\" and no \"args\"");
  Get(v, "args", a.args);
  // Without "arg_kinds", every argument gets kind 0. When "arg_kinds" is given, it is read next
  // and replaces these.
  if (v.contains("args") && !v.contains("arg_kinds")) a.argkinds.assign(a.args.size(), 0);
  Get(v, "arg_kinds", a.argkinds);
  // For example, three args with two arg_kinds fail here, and so do nine args.
  if (a.args.size() > 8 || a.argkinds.size() != a.args.size())
    throw EProjectError("an action has at most 8 arguments and one kind per argument");
  if (v.contains("who")) a.who = ApplyTo(v.at("who"), project);
  Get(v, "relative", a.relative);
  // Giving "relative" means the action offers the choice.
  if (v.contains("relative") && v.contains("function")) a.userelative = true;
  Get(v, "question", a.isquestion);
  Get(v, "not", a.isnot);
  Get(v, "use_relative", a.userelative);
  Get(v, "use_apply_to", a.useapplyto);
  Get(v, "execute", a.exetype);
  Get(v, "lib", a.libid);
  Get(v, "id", a.id);
  return a;
}

// The "parent" key is accepted here but resolved by ReadWorld after the object is read.
RPackObject ReadObject(const json& v, const RGameProject& project, const fs::path& folder) {
  CheckKeys(v, "an object",
            {"name", "sprite", "solid", "visible", "depth", "persistent", "parent", "mask", "events"});
  RPackObject object;
  Get(v, "name", object.name);
  GetRef(v, "sprite", project.gp_sprites, "sprite", object.sprite);
  Get(v, "solid", object.solid);
  Get(v, "visible", object.visible);
  Get(v, "depth", object.depth);
  Get(v, "persistent", object.persistent);
  GetRef(v, "mask", project.gp_sprites, "sprite", object.mask);
  for (const json& e : v.value("events", json::array())) {
    // Events are indexed by how many have been read so far, which equals the array position.
    CAt at("events"), index(object.events.size());
    CheckKeys(e, "an event", {"type", "number", "actions"});
    RPackEvent event;
    {
      CAt type("type");
      event.type = EventType(e.at("type"));
    }
    if (e.contains("number")) {
      CAt number("number");
      // Types 5, 9 and 10 are keyboard, keypress and keyrelease, whose number is a key. Type 4,
      // collision, names an object, and any other type takes a plain integer.
      const bool key = event.type == 5 || event.type == 9 || event.type == 10;
      event.number = event.type == 4 ? ObjectRef(e.at("number"), project)
                     : key           ? KeyRef(e.at("number"))
                                     : Whole<int32_t>(e.at("number"));
    }
    for (const json& a : e.value("actions", json::array())) {
      CAt actions("actions"), action(event.actions.size());
      event.actions.push_back(ReadAction(a, project, folder));
    }
    object.events.push_back(std::move(event));
  }
  return object;
}

// The project is not const because instances and tiles without an id draw new ids from its
// counters.
RPackRoom ReadRoom(const json& v, RGameProject& project, const fs::path& folder) {
  CheckKeys(v, "a room",
            {"name", "caption", "width", "height", "speed", "persistent", "colour", "show_colour",
             "clear_view_background", "code", "views_enabled", "backgrounds", "views", "instances", "tiles"});
  RPackRoom room;
  Get(v, "name", room.name);
  Get(v, "caption", room.caption);
  Get(v, "width", room.width);
  Get(v, "height", room.height);
  Get(v, "speed", room.speed);
  Get(v, "persistent", room.persistent);
  Get(v, "colour", room.colour);
  Get(v, "show_colour", room.showcolour);
  Get(v, "clear_view_background", room.clearviews);
  GetCode(v, "code", folder, room.code, room.codefile);
  Get(v, "views_enabled", room.enableviews);
  const json backgrounds = v.value("backgrounds", json::array());
  // The eight fixed slots are filled by position. Slots that are not listed keep their defaults.
  if (backgrounds.size() > 8) throw EProjectError("a room has at most 8 backgrounds");
  for (size_t i = 0; i < backgrounds.size(); ++i) {
    CAt at("backgrounds"), index(i);
    const json& b = backgrounds[i];
    CheckKeys(
        b, "a room background",
        {"visible", "foreground", "background", "x", "y", "htiled", "vtiled", "hspeed", "vspeed", "stretch"});
    RPackBackground& back = room.backgrounds[i];
    Get(b, "visible", back.visible);
    Get(b, "foreground", back.foreground);
    GetRef(b, "background", project.gp_backgrounds, "background", back.index);
    Get(b, "x", back.x);
    Get(b, "y", back.y);
    Get(b, "htiled", back.htiled);
    Get(b, "vtiled", back.vtiled);
    Get(b, "hspeed", back.hspeed);
    Get(b, "vspeed", back.vspeed);
    Get(b, "stretch", back.stretch);
  }
  const json views = v.value("views", json::array());
  if (views.size() > 8) throw EProjectError("a room has at most 8 views");
  for (size_t i = 0; i < views.size(); ++i) {
    CAt at("views"), index(i);
    const json& w = views[i];
    CheckKeys(w, "a room view",
              {"visible", "xview", "yview", "wview", "hview", "xport", "yport", "wport", "hport", "hborder",
               "vborder", "hspeed", "vspeed", "object"});
    RPackView& view = room.views[i];
    Get(w, "visible", view.visible);
    Get(w, "xview", view.xview);
    Get(w, "yview", view.yview);
    Get(w, "wview", view.wview);
    Get(w, "hview", view.hview);
    Get(w, "xport", view.xport);
    Get(w, "yport", view.yport);
    Get(w, "wport", view.wport);
    Get(w, "hport", view.hport);
    Get(w, "hborder", view.hborder);
    Get(w, "vborder", view.vborder);
    Get(w, "hspeed", view.hspeed);
    Get(w, "vspeed", view.vspeed);
    GetObjectRef(w, "object", project, view.object);
  }
  for (const json& i : v.value("instances", json::array())) {
    CAt at("instances"), index(room.instances.size());
    CheckKeys(i, "an instance", {"x", "y", "object", "id", "code"});
    RPackInstance inst;
    Get(i, "x", inst.x);
    Get(i, "y", inst.y);
    {
      CAt object("object");
      inst.object = ObjectRef(i.at("object"), project);
    }
    // A given id is used as it is and does not move the counter. Only ids that are not given
    // advance gp_lastinstanceid.
    inst.id = i.contains("id") ? Whole<int32_t>(i.at("id")) : NextId(project.gp_lastinstanceid, "instance");
    GetCode(i, "code", folder, inst.code, inst.codefile);
    room.instances.push_back(std::move(inst));
  }
  for (const json& t : v.value("tiles", json::array())) {
    CAt at("tiles"), index(room.tiles.size());
    CheckKeys(t, "a tile", {"x", "y", "background", "xo", "yo", "w", "h", "depth", "id"});
    RPackTile tile;
    Get(t, "x", tile.x);
    Get(t, "y", tile.y);
    GetRef(t, "background", project.gp_backgrounds, "background", tile.background);
    Get(t, "xo", tile.xo);
    Get(t, "yo", tile.yo);
    Get(t, "w", tile.w);
    Get(t, "h", tile.h);
    Get(t, "depth", tile.depth);
    // Tile ids work the same way, using the separate gp_lasttileid counter.
    tile.id = t.contains("id") ? Whole<int32_t>(t.at("id")) : NextId(project.gp_lasttileid, "tile");
    room.tiles.push_back(tile);
  }
  return room;
}

// Resources in index order; null leaves the slot empty.
template <typename T, typename Read>
std::vector<std::optional<T>> ReadResources(const json& list, Read read) {
  // Each slot's index is pushed while it is read. A null entry leaves an empty optional, so later
  // resources keep their numbers.
  std::vector<std::optional<T>> items;
  for (const json& v : list) {
    CAt at(items.size());
    if (v.is_null())
      items.emplace_back();
    else
      items.emplace_back(read(v));
  }
  return items;
}

RPackTimeLine ReadTimeLine(const json& v, const RGameProject& project, const fs::path& folder) {
  CheckKeys(v, "a time line", {"name", "moments"});
  RPackTimeLine timeline;
  Get(v, "name", timeline.name);
  for (const json& m : v.value("moments", json::array())) {
    CAt at("moments"), index(timeline.moments.size());
    CheckKeys(m, "a moment", {"step", "actions"});
    RPackMoment moment;
    Get(m, "step", moment.step);
    for (const json& a : m.value("actions", json::array())) {
      CAt actions("actions"), action(moment.actions.size());
      moment.actions.push_back(ReadAction(a, project, folder));
    }
    timeline.moments.push_back(std::move(moment));
  }
  // A stable sort, so moments with the same step keep their order from the file.
  std::stable_sort(timeline.moments.begin(), timeline.moments.end(),
                   [](const RPackMoment& a, const RPackMoment& b) { return a.step < b.step; });
  return timeline;
}

void ReadWorld(const json& paths, const json& objects, const json& rooms, const json& timelines,
               const fs::path& folder, RGameProject& project) {
  {
    CAt at("paths");
    // Paths come first and reference nothing, so their order within ReadWorld does not matter.
    project.gp_paths = ReadResources<RPackPath>(paths, ReadPath);
  }
  // Names first, so that parents, collisions and apply-to may name objects defined later.
  for (const json& v : objects) {
    // Every entry gets a slot. A null entry stays empty, and any other gets a placeholder that
    // holds just its name, until the second pass replaces it.
    project.gp_objects.emplace_back();
    if (!v.is_null()) project.gp_objects.back().emplace().name = v.value("name", std::string());
  }
  for (size_t i = 0; i < objects.size(); ++i)
    if (!objects[i].is_null()) {
      CAt at("objects"), index(i);
      RPackObject object = ReadObject(objects[i], project, folder);
      // The parent is resolved while the object's own index is still pushed. Every name is known
      // by now, so a parent may come later in the list.
      GetObjectRef(objects[i], "parent", project, object.parent);
      // Replaces the placeholder, keeping the slot's index.
      project.gp_objects[i] = std::move(object);
    }
  {
    CAt at("rooms");
    // Rooms are read after all objects because instances and views name objects, and their id
    // counters change as they go.
    project.gp_rooms =
        ReadResources<RPackRoom>(rooms, [&](const json& v) { return ReadRoom(v, project, folder); });
  }
  // This guard has no inner scope and stays pushed until ReadWorld returns.
  CAt at("time_lines");
  project.gp_timelines = ReadResources<RPackTimeLine>(
      timelines, [&](const json& v) { return ReadTimeLine(v, project, folder); });
}

// ---- Sounds, included files, game information and extension packages ---------------------------

// A value given by its name in `names` (index = value) or as an integer.
int32_t NamedCode(const json& v, std::initializer_list<const char*> names, const char* what) {
  // The value is the name's position in `names`. For example, "background" among the sound kinds
  // gives 1, and an empty first entry makes "" mean 0.
  if (v.is_number_integer()) return Whole<int32_t>(v);
  const std::string name = v.get<std::string>();
  int32_t code = 0;
  for (const char* n : names) {
    if (name == n) return code;
    ++code;
  }
  throw EProjectError(std::string("unknown ") + what + " \"" + name + "\"");
}

RPackSound ReadSound(const json& v, const fs::path& folder) {
  CheckKeys(v, "a sound", {"name", "file", "kind", "preload", "effects", "volume", "pan"});
  RPackSound sound;
  Get(v, "name", sound.name);
  if (v.contains("file")) {
    const fs::path file = v.at("file").get<std::string>();
    sound.data = ReadBytes(folder / file);
    // The extension keeps its dot, so "beep.wav" gives ".wav".
    sound.extension = file.extension().string();
    sound.origname = file.filename().string();
  }
  if (v.contains("kind"))
    sound.kind = NamedCode(v.at("kind"), {"normal", "background", "3d", "multimedia"}, "sound kind");
  Get(v, "preload", sound.preload);
  Get(v, "effects", sound.effects);
  Get(v, "volume", sound.volume);
  Get(v, "pan", sound.pan);
  return sound;
}

RPackIncludedFile ReadIncludedFile(const json& v, const fs::path& folder) {
  CheckKeys(v, "an included file",
            {"file", "name", "export", "folder", "overwrite", "free_data", "remove_at_end", "store"});
  RPackIncludedFile file;
  // "file" is required; at() on a missing key throws the library's out_of_range error, reported
  // with this entry's place.
  const std::string source = v.at("file").get<std::string>();
  file.data = ReadBytes(folder / source);
  file.origname = fs::path(source).filename().string();
  // The stored name defaults to the source file's own name.
  file.filename = v.value("name", file.origname);
  if (v.contains("export"))
    file.exportaction = NamedCode(v.at("export"), {"none", "temp", "name", "folder"}, "export place");
  Get(v, "folder", file.exportdir);
  Get(v, "overwrite", file.overwrite);
  Get(v, "free_data", file.freedata);
  Get(v, "remove_at_end", file.removeend);
  Get(v, "store", file.store);
  // The file is still read, so it must exist, but its bytes are dropped when it is not to be
  // stored.
  if (!file.store) file.data.clear();
  return file;
}

RPackGameInfo ReadGameInfo(const json& v, const fs::path& folder) {
  CheckKeys(v, "the game information",
            {"text", "file", "colour", "embedded", "caption", "left", "top", "width", "height", "border",
             "sizeable", "stay_on_top", "pause"});
  RPackGameInfo info;
  Get(v, "text", info.text);
  // When both "text" and "file" are given, the file replaces the text.
  if (v.contains("file")) {
    const std::vector<uint8_t> bytes = ReadBytes(folder / v.at("file").get<std::string>());
    info.text.assign(bytes.begin(), bytes.end());
  }
  Get(v, "colour", info.color);
  Get(v, "embedded", info.embedded);
  Get(v, "caption", info.caption);
  Get(v, "left", info.left);
  Get(v, "top", info.top);
  Get(v, "width", info.width);
  Get(v, "height", info.height);
  Get(v, "border", info.border);
  Get(v, "sizeable", info.sizeable);
  Get(v, "stay_on_top", info.stayontop);
  Get(v, "pause", info.pause);
  return info;
}

RPackExtensionFunction ReadExtensionFunction(const json& v, int32_t& nextid) {
  CheckKeys(v, "an extension function",
            {"name", "external", "convention", "id", "args", "arg_types", "returns"});
  RPackExtensionFunction f;
  Get(v, "name", f.name);
  Get(v, "external", f.extname);
  if (v.contains("convention"))
    f.kind = NamedCode(v.at("convention"), {"stdcall", "cdecl"}, "convention") == 1 ? 12 : 11;
  f.id = v.contains("id") ? Whole<int32_t>(v.at("id")) : nextid;
  // The counter moves to one past the largest id seen, so a function without an id follows on. For
  // example, id 5 and then none gives 6. The maximum does not advance the counter, to avoid
  // overflow.
  if (f.id < std::numeric_limits<int32_t>::max()) nextid = std::max(nextid, f.id + 1);
  Get(v, "args", f.argcount);
  const auto types = v.value("arg_types", std::vector<std::string>());
  // The limit is the size of the argtypes array, which the message gives as 17.
  if (types.size() > f.argtypes.size())
    throw EProjectError("an extension function has at most 17 argument types");
  for (size_t i = 0; i < types.size(); ++i)
    f.argtypes[i] = NamedCode(types[i], {"", "string", "real"}, "argument type");
  if (v.contains("returns")) f.returntype = NamedCode(v.at("returns"), {"", "string", "real"}, "result type");
  return f;
}

RPackExtension ReadExtension(const json& v, const fs::path& folder, int32_t& nextid) {
  CheckKeys(v, "an extension package", {"name", "folder", "key", "files"});
  RPackExtension package;
  Get(v, "name", package.name);
  package.folder = v.value("folder", package.name);
  Get(v, "key", package.key);
  for (const json& f : v.value("files", json::array())) {
    CheckKeys(f, "an extension file", {"file", "name", "kind", "init", "final", "functions", "constants"});
    RPackExtensionFile file;
    if (f.contains("kind"))
      file.kind = NamedCode(f.at("kind"), {"", "library", "script", "none", "other"}, "file kind");
    if (f.contains("file")) {
      const std::string source = f.at("file").get<std::string>();
      // A file of kind 3 ("none") keeps only its name; its bytes are not read, so it need not
      // exist.
      if (file.kind != 3) file.data = ReadBytes(folder / source);
      file.filename = fs::path(source).filename().string();
    }
    // An explicit "name" replaces the name taken from "file".
    Get(f, "name", file.filename);
    Get(f, "init", file.init);
    Get(f, "final", file.final);
    for (const json& fn : f.value("functions", json::array()))
      file.functions.push_back(ReadExtensionFunction(fn, nextid));
    for (const json& c : f.value("constants", json::array())) {
      CheckKeys(c, "an extension constant", {"name", "value"});
      file.constants.emplace_back(c.at("name").get<std::string>(), c.at("value").get<std::string>());
    }
    package.files.push_back(std::move(file));
  }
  return package;
}

// ---- Sprites and backgrounds --------------------------------------------------------------------

int32_t MaskKind(const json& v) {
  static const std::map<std::string, int32_t> kinds = {
      {"precise", 0}, {"rectangle", 1}, {"ellipse", 2}, {"diamond", 3}};
  // Same scheme as EventType, for the four mask kinds.
  if (v.is_number_integer()) return Whole<int32_t>(v);
  auto it = kinds.find(v.get<std::string>());
  if (it == kinds.end()) throw EProjectError("unknown mask kind \"" + v.get<std::string>() + "\"");
  return it->second;
}

void ReadMask(const json& v, RPackSprite& sprite) {
  CheckKeys(v, "a sprite mask", {"kind", "tolerance", "separate", "bbox"});
  if (v.contains("kind")) sprite.maskkind = MaskKind(v.at("kind"));
  Get(v, "tolerance", sprite.tolerance);
  Get(v, "separate", sprite.sepmasks);
  if (!v.contains("bbox")) return;
  const json& box = v.at("bbox");
  // An array means a manual box (mode 2), "automatic" means mode 0, and "full" means mode 1. Any
  // other value is refused below.
  if (box.is_array()) {
    const auto b = As<std::vector<int32_t>>(box);
    if (b.size() != 4) throw EProjectError("a mask's bbox is [left, top, right, bottom]");
    sprite.bboxmode = 2, sprite.bbox = {b[0], b[1], b[2], b[3]};
  } else if (box == "automatic") {
    sprite.bboxmode = 0;
  } else if (box == "full") {
    sprite.bboxmode = 1;
  } else {
    throw EProjectError("a mask's bbox is \"automatic\", \"full\" or [left, top, right, bottom]");
  }
}

// Frames from one image file (a strip, or every frame of a GIF) or one frame per file.
RPackSprite ReadSprite(const json& v, const fs::path& folder) {
  CheckKeys(v, "a sprite",
            {"name", "file", "files", "frames", "origin", "remove_background", "smooth", "mask"});
  RPackSprite pack;
  Get(v, "name", pack.name);
  const bool removeback = v.value("remove_background", false), smooth = v.value("smooth", false);
  // Exactly one of "file" or "files" must be given: both or neither fails.
  if (v.contains("file") == v.contains("files"))
    throw EProjectError("a sprite needs either \"file\" or \"files\"");
  if (v.contains("file")) {
    const std::string file = (folder / v.at("file").get<std::string>()).string();
    RequireFile(file);
    CSprite sprite;
    // The frame count goes to the sprite loader and is 1 when absent. The frames that loader
    // yields become the pack's frames.
    if (!sprite.LoadFromFile(file, v.contains("frames") ? Whole<int32_t>(v.at("frames")) : 1, removeback,
                             smooth, 0, 0))
      throw EProjectError("cannot read the image " + file + kNotAnImage);
    pack.frames = std::move(sprite.i_bitmap);
  } else {
    for (const json& name : v.at("files")) {
      const std::string file = (folder / name.get<std::string>()).string();
      RequireFile(file);
      // With "files", each file is one frame. PrepareImage applies the same background removal and
      // smoothing that the single-file loader receives.
      std::unique_ptr<TBitmap32> frame = LoadImageFile(file);
      if (!frame) throw EProjectError("cannot read the image " + file + kNotAnImage);
      PrepareImage(*frame, removeback, smooth);
      pack.frames.push_back(std::move(*frame));
    }
  }
  if (v.contains("origin")) {
    const auto origin = As<std::vector<int32_t>>(v.at("origin"));
    if (origin.size() != 2) throw EProjectError("a sprite's origin is [x, y]");
    pack.xorigin = origin[0], pack.yorigin = origin[1];
  }
  if (v.contains("mask")) ReadMask(v.at("mask"), pack);
  return pack;
}

RPackBackgroundImage ReadBackgroundImage(const json& v, const fs::path& folder) {
  CheckKeys(v, "a background", {"name", "file", "remove_background", "smooth"});
  RPackBackgroundImage pack;
  Get(v, "name", pack.name);
  // "file" is required here; there is no multi-file form for backgrounds.
  const std::string file = (folder / v.at("file").get<std::string>()).string();
  RequireFile(file);
  CBackground back;
  if (!back.LoadFromFile(file, v.value("remove_background", false), v.value("smooth", false)))
    throw EProjectError("cannot read the image " + file + kNotAnImage);
  pack.image = std::move(back.i_bitmap);
  return pack;
}

// A script's code is inline ("code") or in a file of the project ("file").
RPackScript ReadScript(const json& v, const fs::path& folder) {
  CheckKeys(v, "a script", {"name", "code", "file"});
  RPackScript script;
  Get(v, "name", script.name);
  if (v.contains("code") == v.contains("file"))
    throw EProjectError("a script needs either \"code\" or \"file\"");
  if (v.contains("code")) {
    // Inline code goes through ReadCode, so it may itself be {"file": NAME}, and that also sets
    // script.file.
    GetCode(v, "code", folder, script.text, script.file);
  } else {
    CAt at("file");
    // script.file keeps the joined path, so that compile messages can name the file the code came
    // from.
    script.file = (folder / v.at("file").get<std::string>()).string();
    const std::vector<uint8_t> bytes = ReadBytes(script.file);
    script.text.assign(bytes.begin(), bytes.end());
  }
  return script;
}

// An integer key of a font that must lie in lo..hi.
void GetInRange(const json& v, const char* key, int32_t lo, int32_t hi, int32_t& into) {
  // An absent key is checked too, so the record's default must lie in the range.
  Get(v, key, into);
  if (into >= lo && into <= hi) return;
  CAt at(key);
  // The message shows the stored value rather than the JSON text.
  throw EProjectError(fmt::format("expected a whole number from {} to {}, not {}", lo, hi, into));
}

// The face is rasterized when the game is written, so a bad entry is refused here rather than
// packed as an empty atlas.
RPackFont ReadFont(const json& v) {
  CheckKeys(v, "a font",
            {"name", "family", "size", "bold", "italic", "first", "last", "charset", "antialias"});
  RPackFont font;
  Get(v, "name", font.name);
  Get(v, "family", font.family);
  if (font.family.empty()) {
    CAt at("family");
    throw EProjectError("a font's family names an installed face and cannot be empty");
  }
  // The size must be from 1 to 1000.
  GetInRange(v, "size", 1, 1000, font.size);
  Get(v, "bold", font.bold);
  Get(v, "italic", font.italic);
  GetInRange(v, "first", 0, 255, font.first);
  GetInRange(v, "last", 0, 255, font.last);
  if (font.last < font.first) {
    // The error points at "last" when it is given, and otherwise at "first", because the default
    // last is what fell below the given first.
    CAt at(v.contains("last") ? "last" : "first");
    throw EProjectError(
        fmt::format("a font's last code {} is below its first code {}", font.last, font.first));
  }
  GetInRange(v, "charset", 0, 255, font.charset);
  GetInRange(v, "antialias", 0, 254, font.antialias);
  return font;
}

int32_t TriggerMoment(const json& value) {
  // Integers outside 0 to 2 fall through to the error at the end.
  if (value.is_number_integer()) {
    const int32_t moment = Whole<int32_t>(value);
    if (moment >= 0 && moment <= 2) return moment;
  } else if (value.is_string()) {
    const std::string name = value.get<std::string>();
    if (name == "step") return 0;
    if (name == "begin_step") return 1;
    if (name == "end_step") return 2;
  }
  throw EProjectError("a trigger's moment is 0 to 2 or \"step\", \"begin_step\", \"end_step\"");
}

RPackTrigger ReadTrigger(const json& v, const fs::path& folder) {
  CheckKeys(v, "a trigger", {"name", "condition", "moment", "constant"});
  RPackTrigger trigger;
  Get(v, "name", trigger.name);
  // The condition is optional and takes any of ReadCode's three forms.
  GetCode(v, "condition", folder, trigger.condition, trigger.conditionfile);
  if (v.contains("moment")) trigger.moment = TriggerMoment(v.at("moment"));
  Get(v, "constant", trigger.constname);
  return trigger;
}

void ReadGame(const json& doc, const fs::path& folder, RGameProject& project) {
  RGameData& game = project.gp_game;
  // These defaults are set before any key is read, so the document's own keys can replace them.
  game.gd_libraryname = "D3DX8.dll";
  // The default room order is just room 0, used unless "room_order" is given.
  project.gp_roomorder = {0};
  project.gp_lastinstanceid = 100000; // instance ids live at 100000 and above
  project.gp_lasttileid = 10000000;
  json paths = json::array(), objects = json::array(), rooms = json::array(), timelines = json::array();
  // The room order stays null when it is absent, and then the default {0} is kept.
  json roomorder;     // rooms by number or name, read once the rooms are
  int32_t nextid = 0; // extension function identifiers not given count on from the highest so far
  // Keys are handled in the document's order. Each is pushed, so errors inside one name it first.
  for (const auto& [key, value] : doc.items()) {
    CAt at(key);
    if (key == "paths")
      paths = value;
    else if (key == "objects")
      objects = value;
    else if (key == "rooms")
      rooms = value;
    else if (key == "time_lines")
      timelines = value;
    else if (key == "sounds")
      project.gp_sounds =
          ReadResources<RPackSound>(value, [&](const json& v) { return ReadSound(v, folder); });
    else if (key == "included_files") {
      // Included files are a plain list, not indexed slots, so a null entry fails in CheckKeys
      // instead of leaving a gap.
      for (const json& v : value) {
        CAt index(project.gp_includes.size());
        project.gp_includes.push_back(ReadIncludedFile(v, folder));
      }
    } else if (key == "game_info") {
      project.gp_info = ReadGameInfo(value, folder);
    } else if (key == "extensions") {
      for (const json& v : value) {
        CAt index(project.gp_extensions.size());
        project.gp_extensions.push_back(ReadExtension(v, folder, nextid));
      }
    } else if (key == "scripts")
      project.gp_scripts =
          ReadResources<RPackScript>(value, [&](const json& v) { return ReadScript(v, folder); });
    else if (key == "fonts")
      project.gp_fonts = ReadResources<RPackFont>(value, ReadFont);
    else if (key == "triggers")
      project.gp_triggers =
          ReadResources<RPackTrigger>(value, [&](const json& v) { return ReadTrigger(v, folder); });
    else if (key == "sprites")
      project.gp_sprites =
          ReadResources<RPackSprite>(value, [&](const json& v) { return ReadSprite(v, folder); });
    else if (key == "backgrounds")
      project.gp_backgrounds = ReadResources<RPackBackgroundImage>(
          value, [&](const json& v) { return ReadBackgroundImage(v, folder); });
    else if (key == "game_id")
      game.gd_gameid = Whole<int32_t>(value);
    else if (key == "guid")
      game.gd_guid = ParseGuid(value.get<std::string>());
    else if (key == "debug")
      game.gd_debug = value.get<bool>();
    else if (key == "key_number")
      project.gp_keynumber = Whole<uint32_t>(value);
    else if (key == "padding")
      project.gp_padding = Whole<int32_t>(value);
    else if (key == "last_instance_id")
      project.gp_lastinstanceid = Whole<int32_t>(value);
    else if (key == "last_tile_id")
      project.gp_lasttileid = Whole<int32_t>(value);
    else if (key == "room_order")
      roomorder = value;
    else if (key == "init_code")
      game.gd_libinit = value.get<std::vector<std::string>>();
    else if (key == "library") {
      // "name" is required whenever "library" is given. "file" is optional and is read relative to
      // the folder.
      game.gd_libraryname = value.at("name").get<std::string>();
      if (value.contains("file"))
        project.gp_library = ReadBytes(folder / value.at("file").get<std::string>());
    } else if (key == "constants") {
      for (const auto& c : value) {
        CAt index(game.gd_constants.size());
        game.gd_constants.emplace_back(c.at("name").get<std::string>(), c.at("value").get<std::string>());
      }
    } else if (key == "settings") {
      for (const auto& [name, setting] : value.items()) {
        CAt named(name);
        // Each setting is handled by its reader from the table, which may read an image file
        // relative to the folder.
        auto it = SettingReaders().find(name);
        if (it == SettingReaders().end()) throw EProjectError("unknown setting \"" + name + "\"");
        it->second(setting, game.gd_settings, folder);
      }
    } else {
      throw EProjectError("unknown key \"" + key + "\"");
    }
  }
  // The deferred sections are read after every other key, so sprites and backgrounds exist before
  // objects and rooms name them.
  ReadWorld(paths, objects, rooms, timelines, folder, project);
  if (!roomorder.is_null()) {
    CAt at("room_order");
    if (!roomorder.is_array()) throw EProjectError("the room order is an array of rooms");
    // The default {0} is replaced, so an empty array gives an empty order. Entries may be room
    // names because the rooms are already read.
    project.gp_roomorder.clear();
    for (size_t i = 0; i < roomorder.size(); ++i) {
      CAt index(i);
      project.gp_roomorder.push_back(ResourceRef(roomorder[i], project.gp_rooms, "room"));
    }
  }
}

// The library's text without its "[json.exception...]" tag and the place it already gave.
std::string JsonReason(const json::exception& e) {
  // For example, "[json.exception.type_error.302] type must be string, but is number" becomes
  // "type must be string, but is number".
  std::string text = e.what();
  if (const size_t tag = text.find("] "); text.rfind("[json.exception", 0) == 0 && tag != std::string::npos)
    text.erase(0, tag + 2);
  // For a parse error, the library's own "line …, column …" prefix is removed, because the caller
  // gives the position from TextPosition.
  if (text.rfind("parse error at line", 0) == 0)
    if (const size_t colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
  return text;
}

// "line:column" of a byte offset, both from 1.
std::string TextPosition(const std::string& text, size_t byte) {
  // The loop walks the bytes before offset byte − 1, so the result points at the byte-th byte,
  // counting from 1. For example, in "a\nb" offset 3 gives "2:1", the 'b'. Offset 0 or 1 gives
  // "1:1". Columns count bytes, not characters.
  int32_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n')
      ++line, column = 1;
    else
      ++column;
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

} // namespace

// A file that cannot be read gives null instead of an exception.
std::unique_ptr<TBitmap32> ReadImageFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadBytes(path);
  } catch (const EProjectError&) {
    return nullptr;
  }
  // Files that start with "BM" go to the BMP decoder, and every other format goes to DecodeImage.
  // A null from either means the image could not be decoded.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    return BitmapFromBmp(bytes.data(), bytes.size());
  return DecodeImage(bytes.data(), bytes.size());
}

std::string PlacedMessage(const RProjectSource& source, const std::string& place,
                          const std::string& message) {
  std::string text = source.ps_file;
  // The line number is added only when LineOfPlace finds the place, that is, gives a value above
  // 0.
  if (const int32_t line = LineOfPlace(source.ps_text, place); line > 0) text += ":" + std::to_string(line);
  text += ": ";
  // For example, "folder/game.json:12: objects[0].events[1]: unknown key …". An empty place is
  // left out.
  if (!place.empty()) text += place + ": ";
  return text + message;
}

bool ReadProject(const std::string& folder, RGameProject& project, std::string& error,
                 RProjectSource* given) {
  // A caller that passes `given` keeps the file name and text for later messages, such as
  // CheckProject's problems. Otherwise a local copy is used.
  RProjectSource own;
  RProjectSource& source = given ? *given : own;
  source.ps_file = (fs::path(folder) / "game.json").string();
  std::ifstream in(source.ps_file, std::ios::binary);
  if (!in) {
    error = "cannot read " + source.ps_file + ": " + std::strerror(errno);
    return false;
  }
  // The whole file is read in binary, so TextPosition's byte offsets match the parser's.
  source.ps_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return ParseProject(folder, source, project, error);
}

bool ParseProject(const std::string& folder, const RProjectSource& source, RGameProject& project,
                  std::string& error) {
  json doc;
  try {
    doc = json::parse(source.ps_text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    error = source.ps_file + ":" + TextPosition(source.ps_text, e.byte) + ": " + JsonReason(e);
    return false;
  } catch (const json::exception& e) { // such as a number too large for a double
    error = source.ps_file + ": " + JsonReason(e);
    return false;
  }
  // Clears any stack left by an earlier failed read.
  ReadPlace.clear();
  try {
    ReadGame(doc, folder, project);
  } catch (const json::exception& e) {
    error = PlacedMessage(source, PlaceText(), JsonReason(e));
    return false;
  } catch (const std::exception& e) {
    error = PlacedMessage(source, PlaceText(), e.what());
    return false;
  }
  return true;
}

} // namespace vl
