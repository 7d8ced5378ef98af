/*
 * Each string is one heap block: a header followed by the bytes and a terminating zero. It is
 * created with one reference and freed when the last RValue holding it releases it. The character
 * count is computed once the bytes are filled in. Appending grows the block in place only when no
 * other value shares it.
 */
#include "script/Variable_Value.h"

#include "platform/Platform_Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vl {

size_t Utf8CharCount(std::string_view s) {
  size_t n = 0;
  // A byte of the form 10xxxxxx continues a sequence, so the two bytes of "é" count as one
  // character.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

RString* RValue::NewString(size_t bytes) {
  // Zero bytes gives null, which is how the empty string is represented.
  if (bytes == 0) return nullptr;
  auto* s = static_cast<RString*>(TakeMemory(sizeof(RString) + bytes + 1));
  if (!s) throw EOutOfMemory();
  s->s_refs = 1;
  s->s_bytes = static_cast<uint32_t>(bytes);
  s->s_chars = 0;
  s->s_capacity = static_cast<uint32_t>(bytes);
  s->Data()[bytes] = 0;
  return s;
}

bool RValue::AppendString(const RValue& right) {
  const RString* b = right.str;
  if (!b) return true;
  if (!str) {
    *this = right;
    return true;
  }
  const uint32_t added = b->s_bytes, chars = b->s_chars;
  const bool itself = b == str; // read again from where the text goes
  const size_t bytes = size_t(str->s_bytes) + added;
  if (bytes > kMaxStringBytes) return false;
  if (str->s_refs != 1 || bytes > str->s_capacity) {
    // Twice the text, and not too little, leaves room for the pieces that usually follow.
    const size_t capacity = std::min(std::max(bytes * 2, size_t(32)), kMaxStringBytes);
    RString* grown;
    if (str->s_refs == 1) {
      grown = static_cast<RString*>(RetakeMemory(str, sizeof(RString) + capacity + 1));
      if (!grown) throw EOutOfMemory();
    } else {
      grown = static_cast<RString*>(TakeMemory(sizeof(RString) + capacity + 1));
      if (!grown) throw EOutOfMemory();
      // The header is copied too, which carries the byte and character counts; only the reference
      // count and capacity are reset afterwards.
      std::memcpy(grown, str, sizeof(RString) + str->s_bytes);
      grown->s_refs = 1;
      --str->s_refs; // shared, so never the last
    }
    grown->s_capacity = static_cast<uint32_t>(capacity);
    str = grown;
  }
  // When a string is appended to itself, the bytes are read from the current storage, since b
  // still points at the block as it was before growing.
  std::memcpy(str->Data() + str->s_bytes, itself ? str->Data() : b->Data(), added);
  str->s_bytes = static_cast<uint32_t>(bytes);
  str->s_chars += chars;
  str->Data()[bytes] = 0;
  return true;
}

void RValue::FinishString(RString* s) {
  if (s) s->s_chars = static_cast<uint32_t>(Utf8CharCount({s->Data(), s->s_bytes}));
}

RString* RValue::MakeString(std::string_view text) {
  RString* s = NewString(text.size());
  if (!s) return nullptr;
  std::memcpy(s->Data(), text.data(), text.size());
  FinishString(s);
  return s;
}

void RValue::FreeString(RString* s) {
  GiveMemory(s);
}

} // namespace vl
