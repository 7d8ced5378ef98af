// Rich text as game information carries it: formatting, code pages, Unicode and skipped groups.
#include "data/Rich_Text.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

TEST(RichText, ReadsTheSubsetGamesUse) {
  const RRichText text = ReadRichText(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 "
      "Courier;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n\\pard\\qc\\f0\\fs28\\b Title\\b0\\par\n\\ql\\cf1 "
      "Caf\\'e9 \\f1\\'c4\\f0  \\u8364?\\line next\\tab x\\par\n{\\*\\generator Skipped;}{\\info{\\title "
      "T}}end}");
  EXPECT_EQ(PlainText(text), "Title\nCaf\xC3\xA9 \xD0\x94 \xE2\x82\xAC\nnext\tx\nend\n");
  ASSERT_EQ(text.rt_paragraphs.size(), 3u);
  const RRichRun& title = text.rt_paragraphs[0].rp_runs.at(0);
  EXPECT_EQ(text.rt_paragraphs[0].rp_align, ERichAlign::Centre);
  EXPECT_TRUE(title.rr_bold);
  EXPECT_EQ(title.rr_halfpoints, 28);
  EXPECT_EQ(text.rt_fonts.at(size_t(title.rr_font)).rf_name, "Arial");
  const RRichParagraph& second = text.rt_paragraphs[1];
  EXPECT_EQ(second.rp_align, ERichAlign::Left);
  EXPECT_EQ(second.rp_runs.at(0).rr_color, 0x0000FF); // red, as 0xBBGGRR
  EXPECT_FALSE(second.rp_runs.at(0).rr_bold);
  EXPECT_EQ(text.rt_fonts.at(size_t(second.rp_runs.at(1).rr_font)).rf_name, "Courier");
  EXPECT_EQ(text.rt_paragraphs[2].rp_align, ERichAlign::Left); // kept until \pard
}

TEST(RichText, PlainTextAndBrokenRtfReadSafely) {
  EXPECT_EQ(PlainText(ReadRichText("one\r\ntwo\nthree")), "one\ntwo\nthree\n");
  EXPECT_EQ(PlainText(ReadRichText("caf\xE9")), "caf\xC3\xA9\n"); // not UTF-8: code page 1252
  EXPECT_EQ(PlainText(ReadRichText("{\\rtf1 {{{{a\\'zz\\u-3\\")), "azz\xEF\xBF\xBD\n");
  // Groups nested 5000 deep still give the text inside them.
  EXPECT_EQ(PlainText(ReadRichText("{\\rtf1 " + std::string(5000, '{') + "deep")), "deep\n");
  EXPECT_EQ(PlainText(ReadRichText("{\\rtf1 a}b")), "a\n"); // nothing after the document's group
}

} // namespace
} // namespace vl::test
