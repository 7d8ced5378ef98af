#include "multiplayer/Multiplayer_Message.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TMess Message(int32_t player, int32_t id, RValue val = RValue(0.0)) {
  return TMess{player, true, id, std::move(val)};
}

// A body holds the kind, the id and the value; a string beyond 32,000 bytes travels as its first
// 32,000 bytes, one of exactly 32,000 bytes whole.
TEST(MultiplayerBody, RoundTripsAndCutsLongStrings) {
  struct RCase {
    TMess in;
    size_t bytes;     // the body's size
    std::string text; // the string that arrives ("" for a real)
  };
  const std::string exact(32000, 'a'), longer = std::string(32000, 'b') + std::string(8000, 'c');
  const RCase cases[] = {
      {TMess{0, false, 1000000, RValue(-2.5)}, 14, ""},
      {Message(0, -7, RValue(std::string_view("hé"))), 13, "hé"},
      {Message(0, 1, RValue(std::string_view(exact))), 32010, exact},
      {Message(0, 1, RValue(std::string_view(longer))), 32010, longer.substr(0, 32000)},
  };
  for (const RCase& c : cases) {
    const std::vector<uint8_t> body = EncodeMessage(c.in);
    EXPECT_EQ(body.size(), c.bytes);
    const std::optional<TMess> out = DecodeMessage(body);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->ms_ismessage, c.in.ms_ismessage);
    EXPECT_EQ(out->ms_messid, c.in.ms_messid);
    EXPECT_EQ(out->ms_val.IsString(), c.in.ms_val.IsString());
    if (c.in.ms_val.IsString())
      EXPECT_EQ(out->ms_val.Str(), c.text);
    else
      EXPECT_EQ(out->ms_val.Real(), c.in.ms_val.Real());
  }
}

TEST(MultiplayerBody, RefusesWhatIsNotExactlyOneBody) {
  std::vector<uint8_t> real = EncodeMessage(Message(0, 3, RValue(1.0)));
  std::vector<uint8_t> text = EncodeMessage(Message(0, 3, RValue(std::string_view("abc"))));
  const auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  const auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  std::vector<uint8_t> huge = text;
  huge[6] = 0x01, huge[7] = 0x7D, huge[8] = 0, huge[9] = 0; // 32001 bytes announced
  std::vector<uint8_t> trailing = real;
  trailing.push_back(0);
  const std::vector<std::vector<uint8_t>> bad = {
      {},           {1, 0, 0, 0, 0}, with(real, 0, 2), with(real, 5, 2),
      cut(real, 1), cut(text, 1),    with(text, 6, 4), with(text, 9, 0x80),
      huge,         trailing,
  };
  for (const std::vector<uint8_t>& b : bad) EXPECT_FALSE(DecodeMessage(b)) << b.size();
}

// Three messages from players 5, 7 and 5: taking from anyone goes in arrival order; taking from 7
// first takes the middle one and leaves two.
TEST(MultiplayerQueue, TakesCountsAndClearsByPlayer) {
  CMessageQueue queue;
  for (auto [player, id] : {std::pair{5, 1}, {7, 2}, {5, 3}}) queue.Add(Message(player, id));
  CMessageQueue copy = queue;
  for (int id : {1, 2, 3}) EXPECT_EQ(queue.Take(0)->ms_messid, id);
  EXPECT_FALSE(queue.Take(0));

  EXPECT_EQ(copy.Take(7)->ms_messid, 2);
  EXPECT_EQ(copy.Count(0), 2);
  EXPECT_EQ(copy.Count(5), 2);
  EXPECT_EQ(copy.Count(-1), 0);
  EXPECT_FALSE(copy.Take(-5));
  EXPECT_FALSE(copy.Take(7));
  copy.Add(Message(7, 4));
  copy.Clear(5);
  EXPECT_EQ(copy.Count(0), 1);
  EXPECT_EQ(copy.Take(0)->ms_messid, 4);
}

// A full queue compacts away what was read; still full, it drops the newcomer.
TEST(MultiplayerQueue, HoldsAtMost4000Unread) {
  CMessageQueue queue;
  for (int32_t k = 0; k < 4001; ++k) queue.Add(Message(1, k));
  EXPECT_EQ(queue.Count(0), 4000);
  EXPECT_EQ(queue.Take(0)->ms_messid, 0);
  queue.Add(Message(2, 9999));
  EXPECT_EQ(queue.Count(0), 4000);
  EXPECT_EQ(queue.Take(2)->ms_messid, 9999);
  EXPECT_EQ(queue.Take(0)->ms_messid, 1);
}

} // namespace
} // namespace vl
