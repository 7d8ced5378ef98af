/*
 * Keeps the script's table of named constants: a fixed array of built-in names with numeric
 * values, followed by any constants added while running. The table is built on first use from the
 * built-in array. Lookups go through a hash map from each name to the index of its newest entry,
 * so adding a name that already exists hides the older entry without removing it. ResetConstants
 * drops every added entry and restores the built-in view. IsConstantName checks only how a name is
 * spelt, not whether it is defined.
 */
#include "script/Constant_Main.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace vl {

namespace {

// One built-in entry; the double becomes the entry's RValue when the table is built.
struct RBuiltinConstant {
  const char* name;
  double value;
};

// These always stay the first std::size(kBuiltinConstants) entries of the table, which
// ResetConstants relies on to tell added entries from built-ins. Several names share a value, for
// example vk_enter and vk_return are both 13. That is harmless because lookup is by name. If a
// name appeared twice, the index built from this array would point at its last entry.
constexpr RBuiltinConstant kBuiltinConstants[] = {
    // Scopes and general
    {"self", -1},
    {"other", -2},
    {"all", -3},
    {"noone", -4},
    {"global", -5},
    {"local", -7},
    {"true", 1},
    {"false", 0},
    {"pi", 3.141592653589793},
    // Primitive kinds
    {"pr_pointlist", 1},
    {"pr_linelist", 2},
    {"pr_linestrip", 3},
    {"pr_trianglelist", 4},
    {"pr_trianglestrip", 5},
    {"pr_trianglefan", 6},
    // Colours
    {"c_aqua", 16776960},
    {"c_black", 0},
    {"c_blue", 16711680},
    {"c_dkgray", 4210752},
    {"c_fuchsia", 16711935},
    {"c_gray", 8421504},
    {"c_green", 32768},
    {"c_lime", 65280},
    {"c_ltgray", 12632256},
    {"c_maroon", 128},
    {"c_navy", 8388608},
    {"c_olive", 32896},
    {"c_purple", 8388736},
    {"c_red", 255},
    {"c_silver", 12632256},
    {"c_teal", 8421376},
    {"c_white", 16777215},
    {"c_yellow", 65535},
    {"c_orange", 4235519},
    // Blend modes
    {"bm_normal", 0},
    {"bm_add", 1},
    {"bm_max", 2},
    {"bm_subtract", 3},
    {"bm_zero", 1},
    {"bm_one", 2},
    {"bm_src_color", 3},
    {"bm_inv_src_color", 4},
    {"bm_src_alpha", 5},
    {"bm_inv_src_alpha", 6},
    {"bm_dest_alpha", 7},
    {"bm_inv_dest_alpha", 8},
    {"bm_dest_color", 9},
    {"bm_inv_dest_color", 10},
    {"bm_src_alpha_sat", 11},
    // Sound effects
    {"se_none", 0},
    {"se_chorus", 1},
    {"se_echo", 2},
    {"se_flanger", 4},
    {"se_gargle", 8},
    {"se_reverb", 16},
    {"se_compressor", 32},
    {"se_equalizer", 64},
    // Alignment and file attributes
    {"fa_left", 0},
    {"fa_center", 1},
    {"fa_right", 2},
    {"fa_top", 0},
    {"fa_middle", 1},
    {"fa_bottom", 2},
    {"fa_readonly", 1},
    {"fa_hidden", 2},
    {"fa_sysfile", 4},
    {"fa_volumeid", 8},
    {"fa_directory", 16},
    {"fa_archive", 32},
    // Mouse buttons
    {"mb_any", -1},
    {"mb_none", 0},
    {"mb_left", 1},
    {"mb_right", 2},
    {"mb_middle", 3},
    // Virtual keys
    {"vk_nokey", 0},
    {"vk_anykey", 1},
    {"vk_enter", 13},
    {"vk_return", 13},
    {"vk_shift", 16},
    {"vk_control", 17},
    {"vk_alt", 18},
    {"vk_escape", 27},
    {"vk_space", 32},
    {"vk_backspace", 8},
    {"vk_tab", 9},
    {"vk_pause", 19},
    {"vk_printscreen", 44},
    {"vk_left", 37},
    {"vk_right", 39},
    {"vk_up", 38},
    {"vk_down", 40},
    {"vk_home", 36},
    {"vk_end", 35},
    {"vk_delete", 46},
    {"vk_insert", 45},
    {"vk_pageup", 33},
    {"vk_pagedown", 34},
    {"vk_f1", 112},
    {"vk_f2", 113},
    {"vk_f3", 114},
    {"vk_f4", 115},
    {"vk_f5", 116},
    {"vk_f6", 117},
    {"vk_f7", 118},
    {"vk_f8", 119},
    {"vk_f9", 120},
    {"vk_f10", 121},
    {"vk_f11", 122},
    {"vk_f12", 123},
    {"vk_numpad0", 96},
    {"vk_numpad1", 97},
    {"vk_numpad2", 98},
    {"vk_numpad3", 99},
    {"vk_numpad4", 100},
    {"vk_numpad5", 101},
    {"vk_numpad6", 102},
    {"vk_numpad7", 103},
    {"vk_numpad8", 104},
    {"vk_numpad9", 105},
    {"vk_divide", 111},
    {"vk_multiply", 106},
    {"vk_subtract", 109},
    {"vk_add", 107},
    {"vk_decimal", 110},
    {"vk_lshift", 160},
    {"vk_lcontrol", 162},
    {"vk_lalt", 164},
    {"vk_rshift", 161},
    {"vk_rcontrol", 163},
    {"vk_ralt", 165},
    // Event types and numbers
    {"ev_create", 0},
    {"ev_destroy", 1},
    {"ev_step", 3},
    {"ev_alarm", 2},
    {"ev_keyboard", 5},
    {"ev_mouse", 6},
    {"ev_collision", 4},
    {"ev_other", 7},
    {"ev_draw", 8},
    {"ev_keypress", 9},
    {"ev_keyrelease", 10},
    {"ev_trigger", 11},
    {"ev_left_button", 0},
    {"ev_right_button", 1},
    {"ev_middle_button", 2},
    {"ev_no_button", 3},
    {"ev_left_press", 4},
    {"ev_right_press", 5},
    {"ev_middle_press", 6},
    {"ev_left_release", 7},
    {"ev_right_release", 8},
    {"ev_middle_release", 9},
    {"ev_mouse_enter", 10},
    {"ev_mouse_leave", 11},
    {"ev_global_press", 12},
    {"ev_global_release", 13},
    {"ev_joystick1_left", 16},
    {"ev_joystick1_right", 17},
    {"ev_joystick1_up", 18},
    {"ev_joystick1_down", 19},
    {"ev_joystick1_button1", 21},
    {"ev_joystick1_button2", 22},
    {"ev_joystick1_button3", 23},
    {"ev_joystick1_button4", 24},
    {"ev_joystick1_button5", 25},
    {"ev_joystick1_button6", 26},
    {"ev_joystick1_button7", 27},
    {"ev_joystick1_button8", 28},
    {"ev_joystick2_left", 31},
    {"ev_joystick2_right", 32},
    {"ev_joystick2_up", 33},
    {"ev_joystick2_down", 34},
    {"ev_joystick2_button1", 36},
    {"ev_joystick2_button2", 37},
    {"ev_joystick2_button3", 38},
    {"ev_joystick2_button4", 39},
    {"ev_joystick2_button5", 40},
    {"ev_joystick2_button6", 41},
    {"ev_joystick2_button7", 42},
    {"ev_joystick2_button8", 43},
    {"ev_global_left_button", 50},
    {"ev_global_right_button", 51},
    {"ev_global_middle_button", 52},
    {"ev_global_left_press", 53},
    {"ev_global_right_press", 54},
    {"ev_global_middle_press", 55},
    {"ev_global_left_release", 56},
    {"ev_global_right_release", 57},
    {"ev_global_middle_release", 58},
    {"ev_mouse_wheel_up", 60},
    {"ev_mouse_wheel_down", 61},
    {"ev_outside", 0},
    {"ev_boundary", 1},
    {"ev_game_start", 2},
    {"ev_game_end", 3},
    {"ev_room_start", 4},
    {"ev_room_end", 5},
    {"ev_no_more_lives", 6},
    {"ev_animation_end", 7},
    {"ev_end_of_path", 8},
    {"ev_no_more_health", 9},
    {"ev_user0", 10},
    {"ev_user1", 11},
    {"ev_user2", 12},
    {"ev_user3", 13},
    {"ev_user4", 14},
    {"ev_user5", 15},
    {"ev_user6", 16},
    {"ev_user7", 17},
    {"ev_user8", 18},
    {"ev_user9", 19},
    {"ev_user10", 20},
    {"ev_user11", 21},
    {"ev_user12", 22},
    {"ev_user13", 23},
    {"ev_user14", 24},
    {"ev_user15", 25},
    {"ev_close_button", 30},
    {"ev_step_normal", 0},
    {"ev_step_begin", 1},
    {"ev_step_end", 2},
    // Argument types
    {"ty_real", 0},
    {"ty_string", 1},
    // Calling conventions
    {"dll_cdecl", 0},
    {"dll_stdcall", 1},
    // Cursors
    {"cr_default", 0},
    {"cr_none", -1},
    {"cr_arrow", -2},
    {"cr_arrrow", -2},
    {"cr_cross", -3},
    {"cr_beam", -4},
    {"cr_size_nesw", -6},
    {"cr_size_ns", -7},
    {"cr_size_nwse", -8},
    {"cr_size_we", -9},
    {"cr_uparrow", -10},
    {"cr_hourglass", -11},
    {"cr_drag", -12},
    {"cr_nodrop", -13},
    {"cr_hsplit", -14},
    {"cr_vsplit", -15},
    {"cr_multidrag", -16},
    {"cr_sqlwait", -17},
    {"cr_no", -18},
    {"cr_appstart", -19},
    {"cr_help", -20},
    {"cr_handpoint", -21},
    {"cr_size_all", -22},
    // Particle shapes
    {"pt_shape_pixel", 0},
    {"pt_shape_disk", 1},
    {"pt_shape_square", 2},
    {"pt_shape_line", 3},
    {"pt_shape_star", 4},
    {"pt_shape_circle", 5},
    {"pt_shape_ring", 6},
    {"pt_shape_sphere", 7},
    {"pt_shape_flare", 8},
    {"pt_shape_spark", 9},
    {"pt_shape_explosion", 10},
    {"pt_shape_cloud", 11},
    {"pt_shape_smoke", 12},
    {"pt_shape_snow", 13},
    // Particle system options
    {"ps_distr_linear", 0},
    {"ps_distr_gaussian", 1},
    {"ps_distr_invgaussian", 2},
    {"ps_shape_rectangle", 0},
    {"ps_shape_ellipse", 1},
    {"ps_shape_diamond", 2},
    {"ps_shape_line", 3},
    {"ps_force_constant", 0},
    {"ps_force_linear", 1},
    {"ps_force_quadratic", 2},
    {"ps_deflect_vertical", 0},
    {"ps_deflect_horizontal", 1},
    {"ps_change_all", 0},
    {"ps_change_shape", 1},
    {"ps_change_motion", 2},
    // Effects
    {"ef_explosion", 0},
    {"ef_ring", 1},
    {"ef_ellipse", 2},
    {"ef_firework", 3},
    {"ef_smoke", 4},
    {"ef_smokeup", 5},
    {"ef_star", 6},
    {"ef_spark", 7},
    {"ef_flare", 8},
    {"ef_cloud", 9},
    {"ef_rain", 10},
    {"ef_snow", 11},
    // Operating systems
    {"os_win32", 0},
    {"os_win64", 1},
    {"os_macosx", 2},
    {"os_psp", 3},
    {"os_ios", 4},
    {"os_android", 5},
    // Devices
    {"device_ios_iphone", 0},
    {"device_ios_iphone_retina", 1},
    {"device_ios_ipad", 2},
    // Message kinds
    {"text_type", 0},
    {"button_type", 1},
    {"input_type", 2},
    // Font character sets
    {"ANSI_CHARSET", 0},
    {"DEFAULT_CHARSET", 1},
    {"EASTEUROPE_CHARSET", 238},
    {"RUSSIAN_CHARSET", 204},
    {"SYMBOL_CHARSET", 2},
    {"SHIFTJIS_CHARSET", 128},
    {"HANGEUL_CHARSET", 129},
    {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136},
    {"JOHAB_CHARSET", 130},
    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},
    {"GREEK_CHARSET", 161},
    {"TURKISH_CHARSET", 162},
    {"VIETNAMESE_CHARSET", 163},
    {"THAI_CHARSET", 222},
    {"MAC_CHARSET", 77},
    {"BALTIC_CHARSET", 186},
    {"OEM_CHARSET", 255},
};

// Pairs an append-only list of entries with a name index, so replacing a constant never moves or
// erases an earlier entry.
struct RConstantTable {
  // Every entry in the order it was added, built-ins first. Hidden entries stay here, so the size
  // counts them as well.
  std::vector<std::pair<std::string, RValue>> c_list;
  // The newest entry of each name, which hides the older ones.
  std::unordered_map<std::string, size_t> c_newest;
};

// A function-local static, so the table is built once on the first call, and C++ runs that
// initialisation only once even if first calls race. Every public function reaches the table
// through here, so none can see it unbuilt.
RConstantTable& Table() {
  static RConstantTable table = [] {
    RConstantTable t;
    for (const RBuiltinConstant& c : kBuiltinConstants) {
      // The index is taken before emplace_back so that it equals the new entry's position: for the
      // first entry, size() is 0 and the entry lands at index 0.
      t.c_newest[c.name] = t.c_list.size();
      t.c_list.emplace_back(c.name, RValue(c.value));
    }
    return t;
  }();
  return table;
}

// The underscore counts as a letter here, so a name such as "_x" passes.
bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace

// Restores the view in which only built-ins exist. Constants added since the last reset become
// unreachable and are removed from the list.
void ResetConstants() {
  RConstantTable& t = Table();
  // Constants are only ever appended: a table of just the built-ins is already reset, and rebuilding
  // its look-up would cost every reset (one per loaded game) hundreds of allocations.
  if (t.c_list.size() == std::size(kBuiltinConstants)) return;
  // This only ever shrinks the list, since entries are only appended. It cuts the added entries
  // off the end and keeps the built-ins intact.
  t.c_list.resize(std::size(kBuiltinConstants));
  // The index is cleared and rebuilt rather than patched, because an added constant may have
  // repointed a built-in name to an index that is now past the end. Walking the list in order
  // restores the same last-entry-wins rule used in Table.
  t.c_newest.clear();
  for (size_t i = 0; i < t.c_list.size(); ++i) t.c_newest[t.c_list[i].first] = i;
}

void AddConstant(std::string_view name, const RValue& value) {
  RConstantTable& t = Table();
  // As in Table, the index is recorded before appending. Adding an existing name, built-in or not,
  // repoints that name to the new entry, and the older value stays in the list but is no longer
  // found.
  t.c_newest[std::string(name)] = t.c_list.size();
  t.c_list.emplace_back(std::string(name), value);
}

// Returns false for an unknown name and leaves value unchanged. On a hit it assigns the value of
// the name's newest entry. Each call builds a std::string key, because the map is keyed by
// std::string.
bool FindConstant(std::string_view name, RValue& value) {
  const RConstantTable& t = Table();
  auto it = t.c_newest.find(std::string(name));
  if (it == t.c_newest.end()) return false;
  value = t.c_list[it->second].second;
  return true;
}

// Counts hidden entries too. For example, with N built-ins, adding "a" twice gives N+2, although
// FindConstant finds only the second "a".
int32_t ConstantCount() {
  return int32_t(Table().c_list.size());
}

// Checks spelling only: the first character must be a letter or underscore, and the rest letters,
// digits or underscores. "_a1" passes, while "1a", "a-b" and the empty string fail. Whether the
// name is actually defined is left to FindConstant.
bool IsConstantName(std::string_view name) {
  if (name.empty() || !IsAsciiLetter(name[0])) return false;
  for (char c : name)
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

} // namespace vl
