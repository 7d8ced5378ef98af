#pragma once
// The packets the session service exchanges around the bodies it carries. A search probe and its
// answer travel as raw datagrams to the session's port, behind a four-byte mark; everything else
// travels inside the connection. Every packet comes from a peer that is not trusted: the reader
// checks each length and count against the packet and refuses anything else.
//
// Little-endian. Names are a 16-bit length and that many bytes, at most kSessionNameBytes.
//   probe   "vlmp" 1 game[16]
//   answer  "vlmp" 2 game[16] instance:u32 name
//   join    3 game[16] instance:u32 id:i32 name        (id: the player's own when it rejoins a
//                                                       session whose host moved, else 0)
//   welcome 4 instance:u32 you:i32 host:i32 migrate:u8 limit:u16 name players
//   players 5 host:i32 players
//   refuse  6 reason:u8
//   body    7 from:i32 to:i32 bytes...                 (at most kSessionBodyBytes)
// players: count:u16 (at most kSessionPlayers), then per player id:i32 address:u32 name.

#include "platform/Platform_Session.h"

#include <optional>

namespace vl {

enum class ESessionPacket : uint8_t {
  Probe = 1,
  Answer = 2,
  Join = 3,
  Welcome = 4,
  Players = 5,
  Refuse = 6,
  Body = 7,
};

enum class ESessionRefusal : uint8_t { Full = 1, NotThisSession = 2 };

struct RSessionMember {
  int32_t sm_id = 0;
  uint32_t sm_address = 0; // IPv4 as the host sees the player, network byte order
  std::string sm_name;
};

struct RSessionPacket {
  ESessionPacket sp_kind = ESessionPacket::Probe;
  TSessionGame sp_game{};
  uint32_t sp_instance = 0;
  int32_t sp_id = 0; // join: the id kept; welcome: yours; body: the sender
  int32_t sp_host = 0;
  int32_t sp_to = 0;
  int32_t sp_limit = 0; // welcome: the session's player limit, 0 none
  bool sp_migrate = false;
  uint8_t sp_reason = 0;
  std::string sp_name;
  std::vector<RSessionMember> sp_players;
  std::span<const uint8_t> sp_body; // body: a view into the packet read
};

std::vector<uint8_t> WriteSessionPacket(const RSessionPacket& packet);
// The packet the bytes hold, or nothing when they are not exactly one well-formed packet.
std::optional<RSessionPacket> ReadSessionPacket(std::span<const uint8_t> bytes);
// A name cut to kSessionNameBytes.
std::string SessionName(const std::string& name);

} // namespace vl
