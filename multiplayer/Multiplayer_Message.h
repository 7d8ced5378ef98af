#pragma once
// What players send each other: the message record, the queue received messages wait in until the
// game takes them, and the body a record travels as.
//
// The body (little-endian): kind:u8 (1 a message, 0 a shared-data write), id:i32, is string:u8,
// then a string as length:i32 (at most kMessageTextBytes) and its bytes, or a real as 8 bytes.

#include "script/Variable_Value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vl {

// A longer string is sent as its first this many bytes.
inline constexpr size_t kMessageTextBytes = 32000;
inline constexpr size_t kMessageQueueSize = 4000;

struct TMess {
  int32_t ms_player = 0;     // the sender received from; the addressee sent to; 0 everyone
  bool ms_ismessage = false; // false: a shared-data write
  int32_t ms_messid = 0;     // the message id, or the shared-data index
  RValue ms_val;
};

std::vector<uint8_t> EncodeMessage(const TMess& message);
// The record a body holds (its player left 0), or nothing when the bytes are not exactly one body.
std::optional<TMess> DecodeMessage(std::span<const uint8_t> body);

// Received messages in arrival order, each with its read flag; a player p takes, counts and clears
// only messages from p (0: from anyone; below 0: from no one).
class CMessageQueue {
public:
  // Appends unread; a queue still full after compacting drops the message.
  void Add(TMess message);
  // The first unread match, marked read; nothing without one.
  std::optional<TMess> Take(int32_t player);
  int32_t Count(int32_t player) const;
  // Marks the matches read, then compacts.
  void Clear(int32_t player);

private:
  struct REntry {
    TMess e_message;
    bool e_read = false;
  };
  static bool Matches(const TMess& m, int32_t player) {
    return player == 0 || (player > 0 && m.ms_player == player);
  }
  // Moves the unread entries from the first unread on to the front, in order.
  void Compact();

  std::vector<REntry> mq_entries; // grows to kMessageQueueSize
  size_t mq_first = 0;            // the first entry not yet read
};

} // namespace vl
