#pragma once
// The keyboard as virtual-key codes: the code a game sees for a key, from the character the key
// types in the current layout (letters and digits) or from where the key sits (all other keys).
// Physical keys are named by their USB HID usage (keyboard page), which is also SDL's scancode.

#include <cstdint>

namespace vl {

// The virtual-key code of a key, 0 for a key without one. symbol: the character the key types
// unshifted in the current layout (a code point, lower case for letters); scancode: the HID usage
// of the key; numlock: whether the keypad types digits (else it moves, as the arrows do).
int32_t VirtualKeyOf(int32_t symbol, int32_t scancode, bool numlock);

// The left/right code of a shift, control or alt key (160 to 165), else 0.
int32_t SideKeyOf(int32_t scancode);

} // namespace vl
