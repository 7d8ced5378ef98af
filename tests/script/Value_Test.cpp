#include "script/Variable_Value.h"

#include <gtest/gtest.h>
#include <string>

namespace vl {
namespace {

TEST(Value, NewValueIsRealZero) {
  RValue v;
  EXPECT_TRUE(v.IsReal());
  EXPECT_EQ(v.Real(), 0);
  EXPECT_EQ(v.Str(), "");
}

TEST(Value, CopiesShareTextButNotChanges) {
  RValue a(std::string_view("hello"));
  RValue b = a;
  EXPECT_EQ(a.Str().data(), b.Str().data()); // shared, no allocation
  b.SetString("other");
  EXPECT_EQ(a.Str(), "hello");
  EXPECT_EQ(b.Str(), "other");
  a = b;
  b.SetReal(2);
  EXPECT_EQ(a.Str(), "other");
  EXPECT_TRUE(b.IsReal());
}

TEST(Value, MoveLeavesRealZero) {
  RValue a(std::string_view("x"));
  RValue b = std::move(a);
  EXPECT_EQ(b.Str(), "x");
  EXPECT_TRUE(a.IsReal()); // NOLINT: a moved-from value is the real 0
  EXPECT_EQ(a.Real(), 0);
  RValue c;
  c = std::move(b);
  EXPECT_EQ(c.Str(), "x");
  c = c; // self-assignment keeps the text
  EXPECT_EQ(c.Str(), "x");
}

TEST(Value, EmptyStringIsAStringWithoutStorage) {
  RValue v{std::string_view()};
  EXPECT_TRUE(v.IsString());
  EXPECT_EQ(v.Str(), "");
  EXPECT_EQ(v.CharCount(), 0u);
}

TEST(Value, CountsCharactersOfUtf8) {
  RValue ascii(std::string_view("abc")), text(std::string_view("h\xC3\xA9llo \xE2\x82\xAC"));
  EXPECT_TRUE(ascii.IsAscii());
  EXPECT_EQ(ascii.CharCount(), 3u);
  EXPECT_FALSE(text.IsAscii());
  EXPECT_EQ(text.CharCount(), 7u);
  EXPECT_EQ(text.Str().size(), 10u);
}

// Appending grows the text in place while it is not shared; its copies, the text appended and the
// character count stay right either way.
TEST(Value, AppendingKeepsSharedTextsAndCountsCharacters) {
  const RValue piece(std::string_view("\xC3\xA9"
                                      "b")); // two characters, three bytes
  RValue text{std::string_view()};
  ASSERT_TRUE(text.AppendString(piece));
  EXPECT_EQ(text.Str().data(), piece.Str().data()); // onto nothing: the piece itself, shared
  RValue copy = text;
  ASSERT_TRUE(text.AppendString(piece));
  EXPECT_EQ(copy.Str(), "\xC3\xA9"
                        "b");
  EXPECT_EQ(piece.Str(), "\xC3\xA9"
                         "b");
  const char* storage = text.Str().data();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(text.AppendString(piece));
  EXPECT_EQ(text.Str().data(), storage); // room was left for these
  EXPECT_EQ(text.Str().size(), 24u);
  EXPECT_EQ(text.CharCount(), 16u);
  copy = text;
  ASSERT_TRUE(text.AppendString(text)); // onto itself, while shared
  EXPECT_EQ(copy.Str().size(), 24u);
  EXPECT_EQ(text.Str().size(), 48u);
  EXPECT_EQ(text.CharCount(), 32u);
  copy = RValue();
  ASSERT_TRUE(text.AppendString(text)); // onto itself, alone
  EXPECT_EQ(text.Str().substr(0, 48), text.Str().substr(48));
  EXPECT_EQ(text.Str().data()[text.Str().size()], '\0');
  ASSERT_TRUE(text.AppendString(RValue(std::string_view())));
  EXPECT_EQ(text.CharCount(), 64u);
  RValue big(std::string(kMaxStringBytes - 1, 'a'));
  ASSERT_TRUE(big.AppendString(RValue(std::string_view("b"))));
  EXPECT_FALSE(big.AppendString(RValue(std::string_view("c"))));
  EXPECT_EQ(big.Str().size(), kMaxStringBytes);
}

} // namespace
} // namespace vl
