#include "platform/Platform_Session_Packet.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

RSessionPacket Packet(ESessionPacket kind) {
  RSessionPacket p;
  p.sp_kind = kind;
  for (size_t k = 0; k < p.sp_game.size(); ++k) p.sp_game[k] = uint8_t(k * 7);
  p.sp_instance = 0xA1B2C3D4, p.sp_id = 3, p.sp_host = 1, p.sp_to = 2, p.sp_limit = 4;
  p.sp_migrate = true, p.sp_reason = 1, p.sp_name = "séance";
  p.sp_players = {{1, 0x0100007F, "alice"}, {3, 0, std::string(300, 'n')}};
  return p;
}

// Each kind reads back as written, its fields in place; names travel cut to 256 bytes.
TEST(SessionPacket, EachKindReadsBackAsWritten) {
  const uint8_t body[] = {1, 2, 3};
  for (int kind = 1; kind <= 7; ++kind) {
    RSessionPacket in = Packet(ESessionPacket(kind));
    in.sp_body = body;
    const std::vector<uint8_t> bytes = WriteSessionPacket(in);
    const std::optional<RSessionPacket> out = ReadSessionPacket(bytes);
    ASSERT_TRUE(out) << kind;
    EXPECT_EQ(out->sp_kind, in.sp_kind);
    const ESessionPacket k = in.sp_kind;
    if (k == ESessionPacket::Probe || k == ESessionPacket::Answer || k == ESessionPacket::Join) {
      EXPECT_EQ(out->sp_game, in.sp_game);
    }
    if (k == ESessionPacket::Answer || k == ESessionPacket::Join || k == ESessionPacket::Welcome) {
      EXPECT_EQ(out->sp_name, in.sp_name) << kind;
    }
    if (k == ESessionPacket::Welcome || k == ESessionPacket::Players) {
      EXPECT_EQ(out->sp_host, 1);
      ASSERT_EQ(out->sp_players.size(), 2u);
      EXPECT_EQ(out->sp_players[0].sm_address, 0x0100007Fu);
      EXPECT_EQ(out->sp_players[1].sm_name, std::string(256, 'n'));
    }
    if (k == ESessionPacket::Welcome) {
      EXPECT_TRUE(out->sp_migrate && out->sp_limit == 4 && out->sp_id == 3);
    }
    if (k == ESessionPacket::Body) {
      EXPECT_TRUE(out->sp_id == 3 && out->sp_to == 2);
      EXPECT_EQ(std::vector<uint8_t>(out->sp_body.begin(), out->sp_body.end()),
                std::vector<uint8_t>({1, 2, 3}));
    }
  }
}

// What a peer may send wrongly: cut short, one byte more, an unknown kind, a probe without its
// mark or a join with one, a name or a list longer than allowed, a player id 0, a body too long.
TEST(SessionPacket, RefusesWhatIsNotExactlyOnePacket) {
  const auto bytes = [](ESessionPacket kind) { return WriteSessionPacket(Packet(kind)); };
  std::vector<std::vector<uint8_t>> bad = {{}, {0}, {8}, {'v', 'l', 'm', 'p'}, {'v', 'l', 'm', 'p', 3}};
  for (int kind = 1; kind <= 6; ++kind) {
    std::vector<uint8_t> b = bytes(ESessionPacket(kind));
    bad.push_back({b.begin(), b.end() - 1});
    b.push_back(0);
    bad.push_back(b);
  }
  std::vector<uint8_t> probe = bytes(ESessionPacket::Probe);
  bad.push_back({probe.begin() + 4, probe.end()});
  std::vector<uint8_t> join = bytes(ESessionPacket::Join);
  join.insert(join.begin(), {'v', 'l', 'm', 'p'});
  bad.push_back(join);
  std::vector<uint8_t> longName = bytes(ESessionPacket::Refuse);
  longName = {5, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01}; // a 257-byte name
  longName.resize(longName.size() + 257, 'x');
  bad.push_back(longName);
  bad.push_back({5, 1, 0, 0, 0, 65, 0});                              // 65 players announced
  bad.push_back({5, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // player id 0
  bad.push_back({5, 0, 0, 0, 0, 0, 0});                               // host id 0
  std::vector<uint8_t> body(9 + kSessionBodyBytes + 1, 0);
  body[0] = 7;
  bad.push_back(body);
  for (const std::vector<uint8_t>& b : bad)
    EXPECT_FALSE(ReadSessionPacket(b)) << b.size() << " " << int(b.empty() ? 0 : b[0]);
  body.pop_back();
  EXPECT_TRUE(ReadSessionPacket(body));
}

} // namespace
} // namespace vl
