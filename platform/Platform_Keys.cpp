#include "platform/Platform_Keys.h"

#include <array>
#include <cstddef>

namespace vl {

namespace {

struct RKeyRow {
  int32_t usage, key;
};

// Every key that is neither a letter nor a digit in the layout, by its place on a US keyboard.
constexpr RKeyRow kKeys[] = {
    {40, 13},   {41, 27},   {42, 8},   {43, 9},   {44, 32},  {45, 189}, {46, 187}, {47, 219},  {48, 221},
    {49, 220},  {50, 220},  {51, 186}, {52, 222}, {53, 192}, {54, 188}, {55, 190}, {56, 191},  {57, 20},
    {70, 44},   {71, 145},  {72, 19},  {73, 45},  {74, 36},  {75, 33},  {76, 46},  {77, 35},   {78, 34},
    {79, 39},   {80, 37},   {81, 40},  {82, 38},  {83, 144}, {84, 111}, {85, 106}, {86, 109},  {87, 107},
    {88, 13},   {100, 226}, {101, 93}, {116, 43}, {117, 47}, {118, 93}, {119, 41}, {127, 173}, {128, 175},
    {129, 174}, {224, 17},  {225, 16}, {226, 18}, {227, 91}, {228, 17}, {229, 16}, {230, 18},  {231, 92},
};

// The keypad's digits 1..9, 0 and its point: with NumLock, and without it.
constexpr std::array<int32_t, 11> kPadDigits = {97, 98, 99, 100, 101, 102, 103, 104, 105, 96, 110};
constexpr std::array<int32_t, 11> kPadMoves = {35, 40, 34, 37, 12, 39, 36, 38, 33, 45, 46};

} // namespace

int32_t VirtualKeyOf(int32_t symbol, int32_t scancode, bool numlock) {
  if (symbol >= 'a' && symbol <= 'z') return symbol - 'a' + 'A';
  if (symbol >= 'A' && symbol <= 'Z') return symbol;
  if (symbol >= '0' && symbol <= '9') return symbol;
  if (scancode >= 4 && scancode <= 29) return scancode - 4 + 'A';
  if (scancode >= 30 && scancode <= 38) return scancode - 30 + '1';
  if (scancode == 39) return '0';
  if (scancode >= 58 && scancode <= 69) return scancode - 58 + 112;    // F1..F12
  if (scancode >= 104 && scancode <= 115) return scancode - 104 + 124; // F13..F24
  if (scancode >= 89 && scancode <= 99) return (numlock ? kPadDigits : kPadMoves)[std::size_t(scancode - 89)];
  for (const RKeyRow& row : kKeys)
    if (row.usage == scancode) return row.key;
  return 0;
}

int32_t SideKeyOf(int32_t scancode) {
  switch (scancode) {
  case 225: return 160; // left shift
  case 229: return 161;
  case 224: return 162; // left control
  case 228: return 163;
  case 226: return 164; // left alt
  case 230: return 165;
  default: return 0;
  }
}

} // namespace vl
