// The key table: what code a game sees for each key, from the layout's character for letters and
// digits and from the key's place for every other key.
#include "platform/Platform_Keys.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(KeyTable, VirtualKeys) {
  struct RCase {
    int32_t symbol, scancode;
    bool numlock;
    int32_t key;
  };
  const RCase cases[] = {
      {'a', 4, true, 65},    // A on a US keyboard
      {'q', 4, true, 81},    // the same key types q on a French one: Q, as the layout says
      {'z', 29, true, 90},   //
      {'y', 29, false, 89},  // a German keyboard swaps Y and Z
      {'7', 36, true, 55},   // digits of the top row
      {'&', 30, true, 49},   // a French top row types & unshifted: still the digit 1
      {0xE9, 31, true, 50},  // é on that row: 2
      {0xF6, 51, true, 186}, // ö where the US semicolon sits: the key's place
      {'m', 51, true, 77},   // a French M there is a letter
      {0, 40, true, 13},     // enter
      {0, 88, true, 13},     // keypad enter
      {0, 41, true, 27},     // escape
      {0, 42, true, 8},      // backspace
      {0, 43, true, 9},      // tab
      {' ', 44, true, 32},   // space
      {0, 58, true, 112},    // F1
      {0, 69, true, 123},    // F12
      {0, 104, true, 124},   // F13
      {0, 80, true, 37},     // left
      {0, 82, true, 38},     // up
      {0, 79, true, 39},     // right
      {0, 81, true, 40},     // down
      {0, 73, true, 45},     // insert
      {0, 76, true, 46},     // delete
      {0, 74, true, 36},     // home
      {0, 77, true, 35},     // end
      {0, 75, true, 33},     // page up
      {0, 78, true, 34},     // page down
      {0, 89, true, 97},     // keypad 1 with NumLock
      {0, 89, false, 35},    // and without: end
      {0, 93, false, 12},    // keypad 5 without NumLock: clear
      {0, 97, true, 105},    // keypad 9
      {0, 98, true, 96},     // keypad 0
      {0, 98, false, 45},    // keypad 0 without NumLock: insert
      {0, 99, true, 110},    // keypad point
      {0, 84, true, 111},    // keypad divide
      {0, 85, true, 106},    // keypad multiply
      {0, 86, true, 109},    // keypad minus
      {0, 87, true, 107},    // keypad plus
      {0, 83, true, 144},    // NumLock
      {0, 57, true, 20},     // caps lock
      {0, 71, true, 145},    // scroll lock
      {0, 72, true, 19},     // pause
      {0, 70, true, 44},     // print screen
      {0, 225, true, 16},    // left shift
      {0, 229, true, 16},    // right shift
      {0, 224, true, 17},    // left control
      {0, 230, true, 18},    // right alt
      {0, 227, true, 91},    // left Windows key
      {'-', 45, true, 189},  //
      {'=', 46, true, 187},  //
      {'[', 47, true, 219},  //
      {']', 48, true, 221},  //
      {'\\', 49, true, 220}, //
      {'\'', 52, true, 222}, //
      {'`', 53, true, 192},  //
      {',', 54, true, 188},  //
      {'.', 55, true, 190},  //
      {'/', 56, true, 191},  //
      {'<', 100, true, 226}, // the extra key of ISO keyboards
      {0, 0, true, 0},       // no key
      {0, 1000, true, 0},    //
  };
  for (const RCase& c : cases)
    EXPECT_EQ(VirtualKeyOf(c.symbol, c.scancode, c.numlock), c.key) << c.symbol << " " << c.scancode;
}

TEST(KeyTable, SidesOfShiftControlAndAlt) {
  const int32_t sides[][2] = {{225, 160}, {229, 161}, {224, 162}, {228, 163}, {226, 164}, {230, 165}, {4, 0}};
  for (const auto& [scancode, side] : sides) EXPECT_EQ(SideKeyOf(scancode), side) << scancode;
}

} // namespace
} // namespace vl
