/*
 * Encodes and decodes the little-endian body that messages and data writes travel as, and keeps
 * the receive queue. The queue appends entries with a read flag, and Take and Clear mark them
 * read. mq_first skips the read prefix, and Compact drops read entries when the queue fills or
 * after a clear, setting mq_first back to 0.
 */
#include "multiplayer/Multiplayer_Message.h"

#include <bit>
#include <cstring>

namespace vl {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Writes the lowest byte first, so 0x01020304 becomes 04 03 02 01.
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}
uint32_t GetU32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

std::vector<uint8_t> EncodeMessage(const TMess& message) {
  std::vector<uint8_t> out;
  out.push_back(message.ms_ismessage ? 1 : 0);
  PutU32(out, uint32_t(message.ms_messid));
  if (message.ms_val.IsString()) {
    // A longer string is cut to its first kMessageTextBytes bytes.
    const std::string_view text = message.ms_val.Str().substr(0, kMessageTextBytes);
    out.push_back(1);
    PutU32(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  } else {
    out.push_back(0);
    // Any non-string value is sent as its real: the IEEE bits, low word first.
    const uint64_t bits = std::bit_cast<uint64_t>(message.ms_val.Real());
    PutU32(out, uint32_t(bits)), PutU32(out, uint32_t(bits >> 32));
  }
  return out;
}

std::optional<TMess> DecodeMessage(std::span<const uint8_t> body) {
  // The fixed head is six bytes: kind, four id bytes and the string flag. A flag above 1 in either
  // place rejects the body.
  if (body.size() < 6 || body[0] > 1 || body[5] > 1) return std::nullopt;
  TMess m;
  m.ms_ismessage = body[0] == 1;
  m.ms_messid = int32_t(GetU32(&body[1]));
  const std::span<const uint8_t> rest = body.subspan(6);
  if (body[5] == 1) {
    if (rest.size() < 4) return std::nullopt;
    const uint32_t length = GetU32(rest.data());
    // The length must equal the bytes that follow exactly, so trailing bytes reject the body, as
    // does a length above kMessageTextBytes.
    if (length > kMessageTextBytes || rest.size() - 4 != length) return std::nullopt;
    m.ms_val = RValue(std::string_view(reinterpret_cast<const char*>(rest.data() + 4), length));
  } else {
    if (rest.size() != 8) return std::nullopt;
    m.ms_val = RValue(
        std::bit_cast<double>(uint64_t(GetU32(rest.data())) | uint64_t(GetU32(rest.data() + 4)) << 32));
  }
  return m;
}

void CMessageQueue::Add(TMess message) {
  // A full queue compacts first; if 4000 unread entries still remain, the new message is lost.
  if (mq_entries.size() >= kMessageQueueSize) Compact();
  if (mq_entries.size() >= kMessageQueueSize) return;
  mq_entries.push_back({std::move(message), false});
}

std::optional<TMess> CMessageQueue::Take(int32_t player) {
  for (size_t k = mq_first; k < mq_entries.size(); ++k) {
    REntry& e = mq_entries[k];
    if (e.e_read || !Matches(e.e_message, player)) continue;
    e.e_read = true;
    TMess taken = e.e_message;
    while (mq_first < mq_entries.size() && mq_entries[mq_first].e_read) ++mq_first;
    return taken;
  }
  return std::nullopt;
}

int32_t CMessageQueue::Count(int32_t player) const {
  int32_t count = 0;
  for (size_t k = mq_first; k < mq_entries.size(); ++k)
    count += !mq_entries[k].e_read && Matches(mq_entries[k].e_message, player);
  return count;
}

void CMessageQueue::Clear(int32_t player) {
  for (size_t k = mq_first; k < mq_entries.size(); ++k)
    if (Matches(mq_entries[k].e_message, player)) mq_entries[k].e_read = true;
  Compact();
}

void CMessageQueue::Compact() {
  std::vector<REntry> kept;
  for (size_t k = mq_first; k < mq_entries.size(); ++k)
    if (!mq_entries[k].e_read) kept.push_back(std::move(mq_entries[k]));
  // Every entry before mq_first is read, so starting the copy there loses nothing unread.
  mq_entries = std::move(kept);
  mq_first = 0;
}

} // namespace vl
