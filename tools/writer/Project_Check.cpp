/*
 * Checks a game project before it is written and returns a list of problems, each with a key path,
 * a message and, for warnings, a set flag. CCheckNames builds the tables the compiler resolves
 * names through: scripts, extension functions, built-ins, resources in the runner's lookup order,
 * trigger constants and then defined constants. CProjectCheck::Run installs those tables as the
 * compiler's name source, then defines the constants before it compiles any trigger, script,
 * action, room or library code, because compiling may fold those constants in. When code from a
 * file fails, the error text is parsed for line and column, and that location is attached to the
 * next problem recorded. Afterwards the name source is removed and the constants are reset, so
 * nothing carries over into a later check.
 */
#include "tools/writer/Project_Check.h"

#include "platform/Platform_Font.h"
#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "script/Code_Names.h"
#include "script/Constant_Main.h"
#include "script/Script_State.h"
#include "world/Event_Class.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fmt/format.h>
#include <optional>
#include <unordered_map>

namespace vl {

namespace {

using TNameMap = std::unordered_map<std::string, int32_t>;

// The first resource of each name, as the runner's tables find them.
template <typename T>
TNameMap NamesOf(const std::vector<std::optional<T>>& items) {
  // emplace never overwrites, so the lowest index wins: sprites named "a" at 0 and 2 map "a" to 0.
  // Empty slots are skipped but keep their indices.
  TNameMap names;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]) names.emplace(items[i]->name, int32_t(i));
  return names;
}

// The names the runner's compiler would resolve for this project.
class CCheckNames final : public CCodeNames {
public:
  CCheckNames(const RGameProject& project, std::span<const RBuiltinName> builtins) {
    // Kept separately because FindFunction looks scripts up first and n_resources reuses this
    // table.
    n_scripts = NamesOf(project.gp_scripts);
    for (const RPackExtension& package : project.gp_extensions)
      for (const RPackExtensionFile& file : package.files)
        for (const RPackExtensionFunction& f : file.functions) {
          // For a duplicate function name or id, the first one met, in package, file and function
          // order, is kept.
          n_extensions.emplace(f.name, f.id);
          n_extensioncounts.emplace(f.id, f.argcount);
        }
    for (size_t i = 0; i < builtins.size(); ++i) n_builtins.emplace(builtins[i].bn_name, int32_t(i));
    // Only a view of the caller's table is kept, so the builtins must outlive this object.
    n_builtincounts = builtins;
    // The order in which the runner looks resource names up.
    n_resources = {NamesOf(project.gp_objects),   NamesOf(project.gp_sprites),
                   NamesOf(project.gp_sounds),    NamesOf(project.gp_backgrounds),
                   NamesOf(project.gp_paths),     NamesOf(project.gp_fonts),
                   NamesOf(project.gp_timelines), n_scripts,
                   NamesOf(project.gp_rooms)};
    // Only triggers with a constant name become resolvable, each as its trigger index.
    for (size_t i = 0; i < project.gp_triggers.size(); ++i)
      if (project.gp_triggers[i] && !project.gp_triggers[i]->constname.empty())
        n_triggers.emplace(project.gp_triggers[i]->constname, int32_t(i));
  }

  // A script shadows an extension function, which shadows a built-in. A script at index 3 gives
  // kFirstScriptFunction + 3, an extension function gives kFirstExtensionFunction + its id, and a
  // built-in gives its table position.
  int32_t FindFunction(std::string_view name) const override {
    const std::string key(name);
    if (auto it = n_scripts.find(key); it != n_scripts.end()) return kFirstScriptFunction + it->second;
    if (auto it = n_extensions.find(key); it != n_extensions.end())
      return kFirstExtensionFunction + it->second;
    if (auto it = n_builtins.find(key); it != n_builtins.end()) return it->second;
    return -1;
  }

  // The built-in function of an id FindFunction gave, or null for scripts and extension functions.
  const RBuiltinName* Builtin(int32_t id) const {
    // Ids from kFirstScriptFunction up are scripts or extension functions, and -1 (unknown) also
    // gives null, so callers can pass FindFunction's result straight in.
    return id >= 0 && id < kFirstScriptFunction && size_t(id) < n_builtincounts.size()
               ? &n_builtincounts[size_t(id)]
               : nullptr;
  }

  // Extension ids are checked first, so this range must lie above the script range for the later
  // test to read as scripts. A negative stored count is reported as -1, as is an unknown id.
  int32_t FunctionArgCount(int32_t id) const override {
    if (id >= kFirstExtensionFunction) {
      auto it = n_extensioncounts.find(id - kFirstExtensionFunction);
      return it != n_extensioncounts.end() && it->second >= 0 ? it->second : -1;
    }
    // Scripts and unknown ids have no fixed count.
    if (id >= kFirstScriptFunction || id < 0 || size_t(id) >= n_builtincounts.size()) return -1;
    return n_builtincounts[size_t(id)].bn_argcount;
  }

  // The first kind that has the name wins: an object and a sprite both named "x" give the object's
  // index. Then come trigger constants, then defined constants.
  bool LookupName(std::string_view name, RValue& value) const override {
    const std::string key(name);
    for (const TNameMap& kind : n_resources)
      if (auto it = kind.find(key); it != kind.end()) {
        value = RValue(double(it->second));
        return true;
      }
    if (auto it = n_triggers.find(key); it != n_triggers.end()) {
      value = RValue(double(it->second));
      return true;
    }
    return FindConstant(name, value);
  }

private:
  TNameMap n_scripts, n_extensions, n_builtins, n_triggers;
  std::unordered_map<int32_t, int32_t> n_extensioncounts;
  std::span<const RBuiltinName> n_builtincounts;
  std::vector<TNameMap> n_resources;
};

class CProjectCheck {
public:
  CProjectCheck(const RGameProject& project, std::span<const RBuiltinName> builtins)
      : c_project(project), c_names(project, builtins) {}

  std::vector<RProjectProblem> Run() {
    // The compiler resolves names through this pointer while any check compiles code, so it must
    // be set before the first check and cleared before c_names goes away.
    SetCodeNames(&c_names);
    ResetConstants();
    CheckRoomOrder();
    CheckUniqueNames();
    // Must come before every check that compiles code, so that constant names fold while it runs.
    CheckConstants();
    CheckTriggers();
    CheckScripts();
    CheckTimeLines();
    CheckObjects();
    CheckRooms();
    CheckFonts();
    CheckLibraryCode();
    SetCodeNames(nullptr);
    ResetConstants();
    // Moving the list out leaves this checker empty, so Run is meant to be called once.
    return std::move(c_problems);
  }

private:
  // A compilation error's location from Locate is consumed here. Callers call Problem right after
  // a failed Compiles so that the location lands on the right problem.
  void Problem(std::string place, std::string message) {
    c_problems.push_back({std::move(place), std::move(message)});
    // A compilation error just found in code from a file says where in the file.
    if (!c_located.pp_file.empty()) {
      RProjectProblem& p = c_problems.back();
      p.pp_file = std::move(c_located.pp_file), p.pp_what = std::move(c_located.pp_what);
      p.pp_line = c_located.pp_line, p.pp_column = c_located.pp_column;
      // Reset so that a later problem from other code does not pick up the same location.
      c_located = RProjectProblem();
    }
  }

  // Code reaches a resource by its name, and the runner takes the first of a name: a second one of
  // the same kind could never be named.
  template <typename T>
  void UniqueNames(const std::vector<std::optional<T>>& items, const char* kinds, const char* kind) {
    // Empty names are skipped, so several unnamed resources are not reported. Objects named "wall"
    // at 2 and 5 give a problem at objects[5].name naming object 2.
    TNameMap first;
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i] || items[i]->name.empty()) continue;
      const auto [at, fresh] = first.emplace(items[i]->name, int32_t(i));
      if (!fresh)
        Problem(fmt::format("{}[{}].name", kinds, i),
                fmt::format("{} {} is named {} too: names of one kind must differ", kind, at->second,
                            items[i]->name));
    }
  }

  void CheckUniqueNames() {
    UniqueNames(c_project.gp_sprites, "sprites", "sprite");
    UniqueNames(c_project.gp_sounds, "sounds", "sound");
    UniqueNames(c_project.gp_backgrounds, "backgrounds", "background");
    UniqueNames(c_project.gp_paths, "paths", "path");
    UniqueNames(c_project.gp_scripts, "scripts", "script");
    UniqueNames(c_project.gp_fonts, "fonts", "font");
    UniqueNames(c_project.gp_timelines, "time_lines", "time line");
    UniqueNames(c_project.gp_objects, "objects", "object");
    UniqueNames(c_project.gp_rooms, "rooms", "room");
  }

  // Compiles text; on failure returns false with the recorded error text in `error`. The forms the
  // runner accepts beyond the language become warnings at `place`.
  bool Compiles(const std::string& text, bool isexpression, std::string& error, const std::string& place,
                const std::string& file = "") {
    // Clears any earlier error so that ErrorText below reports only this compile.
    ClearError();
    // Notes on forms the runner accepts are recorded only while this flag is set; they are cleared
    // on both sides so none leak between compiles.
    ScriptState().ss_keepnotes = true;
    ScriptState().ss_compilenotes.clear();
    CCode code(text, isexpression);
    const bool compiled = code.Compile();
    ScriptState().ss_keepnotes = false;
    for (const auto& [position, what] : ScriptState().ss_compilenotes) {
      // The text before the first space of the composed error is replaced with "Warning". These
      // entries are pushed directly, so they do not take up a pending location.
      const std::string composed = ComposeError(text, isexpression, position, what);
      c_problems.push_back({place, "Warning" + composed.substr(composed.find(' ')), true});
    }
    ScriptState().ss_compilenotes.clear();
    if (compiled) return true;
    error = ErrorText();
    ClearError();
    // Code with no file, such as action arguments and library code, gets no line or column.
    if (!file.empty()) Locate(error, file);
    return false;
  }

  // The line, column and message of a statements error ("Error in code at line L: ... at position
  // C: message") for the problem about to be named.
  void Locate(const std::string& error, const std::string& file) {
    int line = 0, column = 0;
    const size_t atline = error.find("at line "), atposition = error.rfind("at position ");
    // Text without both markers leaves nothing pending, and the problem is reported without a
    // location.
    if (atline == std::string::npos || atposition == std::string::npos) return;
    if (std::sscanf(error.c_str() + atline, "at line %d:", &line) != 1 ||
        std::sscanf(error.c_str() + atposition, "at position %d:", &column) != 1)
      return;
    const size_t colon = error.find(": ", atposition);
    // The message is whatever follows the first ": " after the position. Without one, the whole
    // error text is kept.
    c_located = {
        "", "", false, file, line, column, colon == std::string::npos ? error : error.substr(colon + 2)};
  }

  template <typename T>
  static bool Exists(const std::vector<std::optional<T>>& items, int32_t index) {
    // An index inside the vector but on an empty slot does not exist either.
    return index >= 0 && size_t(index) < items.size() && items[size_t(index)].has_value();
  }

  // A reference that may be "none" (any negative number) or must name a resource.
  template <typename T>
  void Reference(const std::vector<std::optional<T>>& items, int32_t index, const char* kind,
                 std::string place, bool optional = true) {
    // With optional set, -1 passes. Without it, -1 is reported, for example "room -1 does not
    // exist".
    if ((optional && index < 0) || Exists(items, index)) return;
    Problem(std::move(place), fmt::format("{} {} does not exist", kind, index));
  }

  void CheckRoomOrder() {
    // Still reported per entry below. An empty order gives only this one problem.
    if (c_project.gp_roomorder.empty())
      Problem("room_order", "the room order names no room, so no game can start");
    for (size_t i = 0; i < c_project.gp_roomorder.size(); ++i)
      Reference(c_project.gp_rooms, c_project.gp_roomorder[i], "room", fmt::format("room_order[{}]", i),
                false);
  }

  // As the runner defines them: the extension packages' first, then the game's, in order, each
  // value an expression that may use the ones before.
  void CheckConstants() {
    // Extension constants are defined first, so the game's own constants may use them.
    for (size_t p = 0; p < c_project.gp_extensions.size(); ++p)
      for (size_t f = 0; f < c_project.gp_extensions[p].files.size(); ++f) {
        const auto& constants = c_project.gp_extensions[p].files[f].constants;
        for (size_t i = 0; i < constants.size(); ++i)
          Constant(fmt::format("extensions[{}].files[{}].constants[{}]", p, f, i), constants[i].first,
                   constants[i].second);
      }
    const auto& constants = c_project.gp_game.gd_constants;
    for (size_t i = 0; i < constants.size(); ++i)
      Constant(fmt::format("constants[{}]", i), constants[i].first, constants[i].second);
  }

  void Constant(const std::string& place, std::string name, const std::string& valuetext) {
    // Surrounding blanks are trimmed before the name is checked and defined: "  MAX " becomes
    // "MAX".
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!name.empty() && blank(name.front())) name.erase(0, 1);
    while (!name.empty() && blank(name.back())) name.pop_back();
    if (!IsConstantName(name)) {
      Problem(place, "Constant name " + name + "  is not valid.");
      return;
    }
    CCode code(valuetext, true);
    // The error is cleared so that it does not show up in a later compile's ErrorText.
    if (!code.Compile()) {
      ClearError();
      Problem(place, "Value for constant " + name + "  is not valid.");
      return;
    }
    // A value that needs running is only known at run time. Compiling folds constants, so a guessed
    // value could fail code that runs; such a name is left to compile as a variable.
    if (code.i_kind == CCode::kConstant) AddConstant(name, code.i_value);
  }

  // One error string is reused. Compiles sets it only on failure, and it is read only then.
  void CheckTriggers() {
    std::string error;
    for (size_t i = 0; i < c_project.gp_triggers.size(); ++i)
      if (const auto& trigger = c_project.gp_triggers[i];
          trigger && !Compiles(trigger->condition, false, error, fmt::format("triggers[{}].condition", i),
                               trigger->conditionfile))
        Problem(fmt::format("triggers[{}].condition", i),
                "COMPILATION ERROR in condition of trigger " + trigger->name + "\r" + error);
  }

  void CheckScripts() {
    std::string error;
    for (size_t i = 0; i < c_project.gp_scripts.size(); ++i)
      if (const auto& script = c_project.gp_scripts[i];
          script && !Compiles(script->text, false, error, fmt::format("scripts[{}]", i), script->file))
        Problem(fmt::format("scripts[{}]", i), "COMPILATION ERROR in Script: " + script->name + "\r" + error);
  }

  // The event header the runner puts before a compilation error of an action (always fatal).
  std::string ObjectHeader(int32_t object, const RPackEvent& event, size_t action) const {
    std::string description;
    // Collision and trigger events name their object or trigger, and a missing one reads
    // "<undefined>". Other events take their text from EventName.
    if (event.type == ev_collision)
      description = "Collision Event with object " + (Exists(c_project.gp_objects, event.number)
                                                          ? c_project.gp_objects[size_t(event.number)]->name
                                                          : std::string("<undefined>"));
    else if (event.type == ev_trigger)
      description = "Trigger Event: " + (Exists(c_project.gp_triggers, event.number)
                                             ? c_project.gp_triggers[size_t(event.number)]->name
                                             : std::string("<undefined>"));
    else
      description = EventName(event.type, event.number);
    // Action numbers are shown counting from 1, so the third action reads "action number 3".
    return fmt::format("FATAL ERROR in\r\naction number {}\r\nof {}\r\nfor object {}:\r\n\r\n", action + 1,
                       description, c_project.gp_objects[size_t(object)]->name);
  }

  // A built-in function's action gives it as many arguments as it takes, and text only where it takes
  // text or any value: the runner would pass the function zeros for the rest, and 0 for a text where
  // a number is read.
  void CheckFunctionArguments(const RPackAction& a) {
    // An unresolved name gives -1, and a script or extension function gives an id for which
    // Builtin returns null, so only built-ins are checked.
    const RBuiltinName* f = c_names.Builtin(c_names.FindFunction(a.function));
    if (!f) return;
    // A negative count is taken to mean any number of arguments, so no count is reported.
    if (f->bn_argcount >= 0 && a.args.size() != size_t(f->bn_argcount))
      Problem(a.place, fmt::format("Action function {} takes {} argument{}, not {}", a.function,
                                   f->bn_argcount, f->bn_argcount == 1 ? "" : "s", a.args.size()));
    // The parameter list is read as "name:kind" entries separated by ", ", and a name without a
    // kind counts as "real". For "x, text:string", x is real and text is string.
    const std::string_view params = f->bn_params;
    size_t at = 0;
    for (size_t i = 0; i < a.args.size() && at < params.size(); ++i) {
      const size_t end = std::min(params.find(", ", at), params.size());
      const std::string_view param = params.substr(at, end - at);
      // Jumping two past the end also ends the loop after the last entry, since at then exceeds
      // the size.
      at = end + 2;
      const size_t colon = param.find(':');
      const std::string_view kind = colon == std::string_view::npos ? "real" : param.substr(colon + 1);
      if (kind == "string" || kind == "any" || !IsTextArgument(a, i)) continue;
      Problem(fmt::format("{}.args[{}]", a.place, i),
              fmt::format("Action function {} takes a number as {}, not text", a.function,
                          param.substr(0, colon)));
    }
  }

  static bool IsTextArgument(const RPackAction& a, size_t i) {
    // An argument with no kind entry counts as kind 0, an expression.
    const int32_t kind = i < a.argkinds.size() ? a.argkinds[i] : 0;
    const std::string& text = a.args[i];
    // Kinds 1 and 15 are always text. Kind 2 is text unless it starts with a quote, so "abc" is
    // text and "'abc'" is an expression.
    return kind == 1 || kind == 15 || (kind == 2 && (text.empty() || (text[0] != '\'' && text[0] != '"')));
  }

  // What the runner checks of an action when it loads and compiles it.
  void CheckAction(const RPackAction& a, const std::string& header) {
    // Only who values from 0 below 100000 are taken as object indices; others pass unchecked.
    if (a.who >= 0 && a.who < 100000) Reference(c_project.gp_objects, a.who, "object", a.place + ".who");
    if (a.exetype == 1 && c_names.FindFunction(a.function) < 0)
      Problem(a.place, "Failed to locate action function " + a.function);
    if (a.exetype == 1) CheckFunctionArguments(a);
    std::string code = a.code;
    size_t argcount = a.args.size();
    // A variable action with args ["x", "5"] is checked as the code "x += 5" when relative, or "x
    // = 5" otherwise. Its arguments are then not compiled one by one.
    if (a.kind == 6 && a.args.size() >= 2) {
      code = a.args[0] + (a.relative ? " += " : " = ") + a.args[1];
      argcount = 0;
    } else if (a.kind == 7) {
      // A code action's code is its first argument, and an empty list compiles empty code.
      code = a.args.empty() ? std::string() : a.args[0];
      argcount = 0;
    }
    std::string error;
    // Only actions with execution type 2 have their code compiled. A failure ends this action's
    // checks, so its arguments are not looked at.
    if (a.exetype == 2 && !Compiles(code, false, error, a.place, a.codefile)) {
      Problem(a.place, header + "COMPILATION ERROR in code action\r" + error);
      return;
    }
    // Arguments beyond the kinds list are not compiled.
    for (size_t i = 0; i < argcount && i < a.argkinds.size(); ++i) {
      const std::string& text = a.args[i];
      int32_t kind = a.argkinds[i];
      // Kind 2 becomes 0 (an expression) when quoted and 1 (text, skipped) otherwise, matching
      // IsTextArgument.
      if (kind == 2) kind = !text.empty() && (text[0] == '\'' || text[0] == '"') ? 0 : 1;
      if (kind == 1 || kind == 15) continue;
      if (!Compiles(text, true, error, fmt::format("{}.args[{}]", a.place, i))) {
        Problem(fmt::format("{}.args[{}]", a.place, i),
                header + "COMPILATION ERROR in argument " + std::to_string(i) + "\r" + error);
        // Only the first bad argument of an action is reported.
        return;
      }
    }
  }

  void CheckTimeLines() {
    // A time line's header gives the moment's step instead of an event and object.
    for (const auto& timeline : c_project.gp_timelines) {
      if (!timeline) continue;
      for (const RPackMoment& moment : timeline->moments)
        for (size_t k = 0; k < moment.actions.size(); ++k)
          CheckAction(
              moment.actions[k],
              fmt::format("FATAL ERROR in\r\naction number {}\r\nat time step {}\r\nof time line {}:\r\n\r\n",
                          k + 1, moment.step, timeline->name));
    }
  }

  void CheckObjects() {
    const auto& objects = c_project.gp_objects;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i]) continue;
      const RPackObject& object = *objects[i];
      const std::string place = fmt::format("objects[{}]", i);
      // The sprite, mask and parent may be negative for none. Collision targets below must exist.
      Reference(c_project.gp_sprites, object.sprite, "sprite", place + ".sprite");
      Reference(c_project.gp_sprites, object.mask, "sprite", place + ".mask");
      Reference(objects, object.parent, "object", place + ".parent");
      for (size_t e = 0; e < object.events.size(); ++e) {
        const RPackEvent& event = object.events[e];
        if (event.type == ev_collision)
          Reference(objects, event.number, "object", fmt::format("{}.events[{}].number", place, e), false);
        // The runner keeps twelve alarms: an alarm event beyond them never happens.
        if (event.type == ev_alarm && (event.number < 0 || event.number > 11))
          c_problems.push_back(
              {fmt::format("{}.events[{}].number", place, e),
               fmt::format("Warning: alarm {} never goes off (alarms are 0 to 11)", event.number), true});
        // The header is built for every action, although it is used only when a compilation error
        // is reported.
        for (size_t k = 0; k < event.actions.size(); ++k)
          CheckAction(event.actions[k], ObjectHeader(int32_t(i), event, k));
      }
    }
  }

  // A font whose face is not installed is drawn with the face that stands in for it: say which.
  void CheckFonts() {
    // Converts through unsigned char, since std::tolower needs a non-negative value.
    const auto lower = [](std::string s) {
      for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    for (size_t i = 0; i < c_project.gp_fonts.size(); ++i) {
      const auto& font = c_project.gp_fonts[i];
      if (!font) continue;
      const std::optional<RFontFile> face =
          FindFontFile({font->family, font->size, font->bold, font->italic});
      // A face whose family matches the requested one, ignoring case, is installed, so no warning
      // is given.
      if (face && lower(face->ff_family) == lower(font->family)) continue;
      c_problems.push_back(
          {fmt::format("fonts[{}].family", i),
           face ? fmt::format("Warning: the face \"{}\" is not installed; \"{}\" is used in its place",
                              font->family, face->ff_family)
                : fmt::format("Warning: the face \"{}\" is not installed, nor any other", font->family),
           true});
    }
  }

  void CheckRooms() {
    const auto& rooms = c_project.gp_rooms;
    std::string error;
    for (size_t i = 0; i < rooms.size(); ++i) {
      if (!rooms[i]) continue;
      const RPackRoom& room = *rooms[i];
      const std::string place = fmt::format("rooms[{}]", i);
      // Backgrounds and views may be -1 for none. Tiles and instances below must name an existing
      // resource.
      for (size_t b = 0; b < room.backgrounds.size(); ++b)
        Reference(c_project.gp_backgrounds, room.backgrounds[b].index, "background",
                  fmt::format("{}.backgrounds[{}].background", place, b));
      for (size_t v = 0; v < room.views.size(); ++v)
        Reference(c_project.gp_objects, room.views[v].object, "object",
                  fmt::format("{}.views[{}].object", place, v));
      for (size_t t = 0; t < room.tiles.size(); ++t)
        Reference(c_project.gp_backgrounds, room.tiles[t].background, "background",
                  fmt::format("{}.tiles[{}].background", place, t), false);
      for (size_t n = 0; n < room.instances.size(); ++n) {
        const RPackInstance& inst = room.instances[n];
        const std::string at = fmt::format("{}.instances[{}]", place, n);
        Reference(c_project.gp_objects, inst.object, "object", at + ".object", false);
        // Empty creation code is not compiled. Each failure is reported, and the room's other
        // checks still run.
        if (!inst.code.empty() && !Compiles(inst.code, false, error, at + ".code", inst.codefile))
          Problem(at + ".code",
                  fmt::format("COMPILATION ERROR in creation code for instance {} in room {}\r{}", inst.id,
                              room.name, error));
      }
      if (!room.code.empty() && !Compiles(room.code, false, error, place + ".code", room.codefile))
        Problem(place + ".code", "COMPILATION ERROR in creation code of room " + room.name + "\r" + error);
    }
  }

  void CheckLibraryCode() {
    std::string error;
    const auto& pieces = c_project.gp_game.gd_libinit;
    // These pieces have no file, so their errors carry no line or column.
    for (size_t i = 0; i < pieces.size(); ++i)
      if (!pieces[i].empty() && !Compiles(pieces[i], false, error, fmt::format("init_code[{}]", i)))
        Problem(fmt::format("init_code[{}]", i),
                "COMPILATION ERROR in library initialization code\r" + error);
  }

  // The project is held by reference and must outlive the check.
  const RGameProject& c_project;
  // Built from the project before Run, so Run's name tables reflect the project as given.
  CCheckNames c_names;
  std::vector<RProjectProblem> c_problems;
  RProjectProblem c_located; // where in its file the last compilation error lies, when it has a file
};

} // namespace

std::vector<RProjectProblem> CheckProject(const RGameProject& project,
                                          std::span<const RBuiltinName> builtins) {
  // A new checker per call, so problems and the pending location never carry over between
  // projects.
  return CProjectCheck(project, builtins).Run();
}

} // namespace vl
