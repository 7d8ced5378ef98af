/*
 * Turns rich text (RTF) or plain text bytes into paragraphs of UTF-8 runs, each run with one font,
 * size, weight, slant, underline and colour. CRtfReader walks the input once. Braces save and
 * restore the group state (character formatting and destination) on a stack, and control words
 * change that state or fill the font and colour tables. Text bytes wait in a buffer until a
 * formatting change, a group edge or a special character flushes them through the current font's
 * code page into the current run. After the walk, each run's font number and colour index become a
 * table position and a packed colour. Input that does not start with "{\rtf" is split into lines
 * instead.
 */
#include "data/Rich_Text.h"

#include "data/Font_Class.h"
#include "platform/Platform_CodePage.h"
#include "platform/Platform_Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace vl {

namespace {

// Deeper groups than this are read as part of the deepest one: nothing real nests so far.
constexpr size_t kMaxDepth = 256;

// Where the current group's bytes and control words go: the document's text, the entry of the font
// or colour table being read, or nowhere.
enum class EDestination { Text, FontTable, ColorTable, Skip };

// The groups whose text is not the document's.
constexpr std::string_view kSkipped[] = {"stylesheet",
                                         "info",
                                         "pict",
                                         "object",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "footnote",
                                         "fldinst",
                                         "listtable",
                                         "rsidtbl",
                                         "generator",
                                         "themedata",
                                         "datastore",
                                         "listoverridetable",
                                         "xmlnstbl",
                                         "latentstyles",
                                         "colorschememapping",
                                         "filetbl",
                                         "revtbl",
                                         "mmathPr",
                                         "bkmkstart",
                                         "bkmkend"};

struct RCharacter {
  int32_t ch_font = -1; // the font's number in the table
  int32_t ch_halfpoints = 24;
  bool ch_bold = false, ch_italic = false, ch_underline = false;
  int32_t ch_color = 0; // index into the colour table
  int32_t ch_ucskip = 1;
};

// The state copied onto the stack at '{' and restored at '}', so a destination or formatting set
// inside a group ends with that group.
struct RGroup {
  RCharacter g_char;
  EDestination g_dest = EDestination::Text;
};

// Expects its input to start just after the document's opening brace, so the document's group is
// r_group itself and its closing brace is met with an empty stack.
class CRtfReader {
public:
  explicit CRtfReader(std::string_view in) : r_in(in) {}

  RRichText Read() {
    r_text.rt_paragraphs.emplace_back();
    while (r_pos < r_in.size()) {
      const char c = r_in[r_pos++];
      // The group's state is saved before anything inside the group changes it. Past kMaxDepth
      // only a count is kept, and those groups share and change the deepest kept group's state.
      if (c == '{') {
        Flush();
        if (r_stack.size() < kMaxDepth)
          r_stack.push_back(r_group);
        else
          ++r_deeper;
      } else if (c == '}') {
        // Pending bytes are decoded with the formatting of the group that is closing, before the
        // outer state is restored.
        Flush();
        if (r_deeper) {
          --r_deeper;
          continue;
        }
        if (r_stack.empty()) break; // the document's own group has closed
        r_group = r_stack.back();
        r_stack.pop_back();
      } else if (c == '\\') {
        Control();
      } else if (c != '\r' && c != '\n') {
        Byte(c);
      }
    }
    Flush();
    // A final paragraph with no runs, as left by a trailing \par, is dropped; earlier empty
    // paragraphs stay.
    if (r_text.rt_paragraphs.back().rp_runs.empty()) r_text.rt_paragraphs.pop_back();
    // Font numbers and colour indices are resolved only now, against the finished tables; anything
    // not found becomes -1.
    for (RRichParagraph& p : r_text.rt_paragraphs)
      for (RRichRun& run : p.rp_runs)
        run.rr_color = ColourAt(run.rr_color), run.rr_font = FontIndex(run.rr_font);
    return std::move(r_text);
  }

private:
  void Control() {
    if (r_pos >= r_in.size()) return;
    const char c = r_in[r_pos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++r_pos;
      Symbol(c);
      return;
    }
    const size_t start = r_pos;
    // A control word is its letters, at most 32, then an optional signed number and one delimiting
    // space, which belongs to the word and is not text.
    while (r_pos < r_in.size() && r_pos - start < 32 && std::isalpha(static_cast<unsigned char>(r_in[r_pos])))
      ++r_pos;
    const std::string_view word = r_in.substr(start, r_pos - start);
    std::optional<int32_t> number;
    const bool negative = r_pos < r_in.size() && r_in[r_pos] == '-';
    if (negative) ++r_pos;
    int64_t value = 0;
    size_t digits = 0;
    while (r_pos < r_in.size() && std::isdigit(static_cast<unsigned char>(r_in[r_pos]))) {
      // Only the first 10 digits count, so value stays below 10^10 and fits int64 before clamping;
      // e.g. \fs99999999999 reads 9999999999, clamped to INT32_MAX.
      if (digits++ < 10) value = value * 10 + (r_in[r_pos] - '0');
      ++r_pos;
    }
    if (digits) number = int32_t(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
    if (r_pos < r_in.size() && r_in[r_pos] == ' ') ++r_pos;
    Word(word, number);
  }

  void Symbol(char c) {
    switch (c) {
    case '\'': {
      const auto hex = [&](size_t at) -> int {
        if (at >= r_in.size() || !std::isxdigit(static_cast<unsigned char>(r_in[at]))) return -1;
        const char h = char(std::tolower(static_cast<unsigned char>(r_in[at])));
        return h <= '9' ? h - '0' : h - 'a' + 10;
      };
      // \'hh is one byte in the code page; without two hex digits nothing after the quote is
      // consumed and no byte is added.
      const int hi = hex(r_pos), lo = hex(r_pos + 1);
      if (hi < 0 || lo < 0) return;
      r_pos += 2;
      Byte(char(hi * 16 + lo));
      return;
    }
    // \* makes the whole group skipped, whether or not the word after it is known.
    case '*': r_group.g_dest = EDestination::Skip; return; // an ignorable destination
    case '~': Text("\xC2\xA0"); return;
    case '_': Text("-"); return;
    case '\r':
    // A backslash before a line break acts as \par.
    case '\n': Paragraph(); return;
    case '\\':
    case '{':
    case '}': Byte(c); return;
    default: return; // "\-" and the rest: nothing to show
    }
  }

  void Word(std::string_view w, std::optional<int32_t> n) {
    // A word without a number counts as 1, so \b turns bold on and \b0 turns it off.
    const int32_t v = n.value_or(1);
    // Skipped destinations are checked before the table states, so such a group inside a table is
    // skipped too.
    if (std::find(std::begin(kSkipped), std::end(kSkipped), w) != std::end(kSkipped)) {
      r_group.g_dest = EDestination::Skip;
    } else if (w == "fonttbl") {
      r_group.g_dest = EDestination::FontTable;
    } else if (w == "colortbl") {
      r_group.g_dest = EDestination::ColorTable;
      // A new colour table replaces any earlier one.
      r_colors.clear();
    } else if (w == "ansicpg") {
      // \ansicpg is taken in any destination; it is the code page for fonts without one of their
      // own.
      r_codepage = v;
    } else if (w == "deff") {
      r_default = v;
    } else if (r_group.g_dest == EDestination::FontTable) {
      // Each \f in the table opens an entry, or reopens the entry with that number; later name
      // bytes and \fcharset or \cpg apply to it.
      if (w == "f") r_font = FontNumbered(v);
      if (w == "fcharset" && r_font >= 0) r_text.rt_fonts[size_t(r_font)].rf_codepage = CodePageOfCharset(v);
      if (w == "cpg" && r_font >= 0) r_text.rt_fonts[size_t(r_font)].rf_codepage = v;
    } else if (r_group.g_dest == EDestination::ColorTable) {
      // Each component keeps only its low byte.
      if (w == "red") r_rgb[0] = v & 0xFF, r_rgbset = true;
      if (w == "green") r_rgb[1] = v & 0xFF, r_rgbset = true;
      if (w == "blue") r_rgb[2] = v & 0xFF, r_rgbset = true;
    } else if (r_group.g_dest == EDestination::Text) {
      TextWord(w, n, v);
    }
  }

  void TextWord(std::string_view w, std::optional<int32_t> n, int32_t v) {
    RCharacter& ch = r_group.g_char;
    if (w == "par")
      Paragraph();
    else if (w == "line")
      Text("\n");
    else if (w == "tab")
      Text("\t");
    else if (w == "pard")
      Current().rp_align = ERichAlign::Left;
    else if (w == "ql")
      Current().rp_align = ERichAlign::Left;
    else if (w == "qc")
      Current().rp_align = ERichAlign::Centre;
    else if (w == "qr")
      Current().rp_align = ERichAlign::Right;
    else if (w == "qj")
      Current().rp_align = ERichAlign::Justify;
    else if (w == "plain")
      ch = RCharacter{r_default, 24, false, false, false, 0, ch.ch_ucskip};
    else if (w == "b")
      Flush(), ch.ch_bold = v != 0;
    else if (w == "i")
      Flush(), ch.ch_italic = v != 0;
    else if (w == "ul")
      Flush(), ch.ch_underline = v != 0;
    else if (w == "ulnone")
      Flush(), ch.ch_underline = false;
    else if (w == "f")
      Flush(), ch.ch_font = v;
    else if (w == "fs")
      Flush(), ch.ch_halfpoints = std::clamp(v, 1, 3276);
    else if (w == "cf")
      Flush(), ch.ch_color = v;
    else if (w == "uc")
      ch.ch_ucskip = std::clamp(v, 0, 16);
    else if (w == "u" && n)
      Unicode(uint32_t(*n < 0 ? *n + 65536 : *n) & 0xFFFF);
    else if (w == "emdash")
      Text("\xE2\x80\x94");
    else if (w == "endash")
      Text("\xE2\x80\x93");
    else if (w == "bullet")
      Text("\xE2\x80\xA2");
    else if (w == "lquote")
      Text("\xE2\x80\x98");
    else if (w == "rquote")
      Text("\xE2\x80\x99");
    else if (w == "ldblquote")
      Text("\xE2\x80\x9C");
    else if (w == "rdblquote")
      Text("\xE2\x80\x9D");
  }

  // A byte of text: kept until the text's code page decodes it with its neighbours.
  void Byte(char c) {
    if (r_skip > 0) {
      --r_skip;
      return;
    }
    switch (r_group.g_dest) {
    case EDestination::Text: r_bytes += c; return;
    case EDestination::FontTable:
      // ';' ends a font entry. Bytes outside an entry are ignored, and name bytes are kept
      // undecoded.
      if (c == ';')
        r_font = -1;
      else if (r_font >= 0)
        r_text.rt_fonts[size_t(r_font)].rf_name += c;
      return;
    case EDestination::ColorTable:
      if (c == ';') {
        // Each ';' ends an entry packed as red | green<<8 | blue<<16, e.g. red 255, green 128,
        // blue 0 gives 0x0080FF; an entry naming no component (the usual first one) is -1.
        r_colors.push_back(r_rgbset ? r_rgb[0] | r_rgb[1] << 8 | r_rgb[2] << 16 : -1);
        r_rgb = {}, r_rgbset = false;
      }
      return;
    case EDestination::Skip: return;
    }
  }

  // A \uN character, then the \ucN stand-ins that follow it are skipped.
  void Unicode(uint32_t cp) {
    if (r_group.g_dest != EDestination::Text) return;
    Flush();
    // A surrogate half cannot be encoded as UTF-8 on its own, so it becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD; // halves of a pair do not stand alone
    std::string utf8;
    AppendUtf8(utf8, cp);
    Append(utf8);
    r_skip = r_group.g_char.ch_ucskip;
  }

  void Text(std::string_view utf8) {
    // Special characters outside document text are dropped; pending bytes are flushed first so the
    // text keeps its order.
    if (r_group.g_dest != EDestination::Text) return;
    Flush();
    Append(utf8);
  }

  // The bytes waiting, decoded in the code page of the font they are in.
  void Flush() {
    if (r_bytes.empty()) return;
    const int32_t index = FontIndex(r_group.g_char.ch_font);
    // The code page is the current font's own, else \ansicpg, else 1252; a font number missing
    // from the table counts as no font.
    int32_t codepage = index >= 0 ? r_text.rt_fonts[size_t(index)].rf_codepage : 0;
    if (codepage <= 0) codepage = r_codepage > 0 ? r_codepage : 1252;
    std::string utf8 = CodePageToUtf8(r_bytes, codepage);
    r_bytes.clear();
    Append(utf8);
  }

  void Append(std::string_view utf8) {
    std::vector<RRichRun>& runs = Current().rp_runs;
    const RCharacter& ch = r_group.g_char;
    // A run grows while its formatting matches. rr_font and rr_color hold the raw font number and
    // colour index until Read resolves them.
    if (runs.empty() || !Same(runs.back(), ch))
      runs.push_back(
          {"", ch.ch_font, ch.ch_halfpoints, ch.ch_bold, ch.ch_italic, ch.ch_underline, ch.ch_color});
    runs.back().rr_text += utf8;
  }

  static bool Same(const RRichRun& run, const RCharacter& ch) {
    return run.rr_font == ch.ch_font && run.rr_halfpoints == ch.ch_halfpoints && run.rr_bold == ch.ch_bold &&
           run.rr_italic == ch.ch_italic && run.rr_underline == ch.ch_underline &&
           run.rr_color == ch.ch_color;
  }

  RRichParagraph& Current() { return r_text.rt_paragraphs.back(); }

  // Ends the paragraph; the next keeps its alignment until \pard.
  RRichParagraph& Paragraph() {
    // Paragraph marks inside tables or skipped groups do nothing.
    if (r_group.g_dest != EDestination::Text) return Current();
    Flush();
    // The new paragraph inherits the alignment; only \pard or an alignment word changes it.
    const ERichAlign align = Current().rp_align;
    r_text.rt_paragraphs.push_back({align, {}});
    return Current();
  }

  int32_t FontNumbered(int32_t number) {
    if (const int32_t index = FontIndex(number); index >= 0) return index;
    // r_fontnumbers and rt_fonts grow together, so a number's position in one is its entry in the
    // other.
    r_fontnumbers.push_back(number);
    r_text.rt_fonts.emplace_back();
    return int32_t(r_text.rt_fonts.size()) - 1;
  }

  int32_t FontIndex(int32_t number) const {
    const auto at = std::find(r_fontnumbers.begin(), r_fontnumbers.end(), number);
    return at == r_fontnumbers.end() ? -1 : int32_t(at - r_fontnumbers.begin());
  }

  int32_t ColourAt(int32_t index) const {
    return index >= 0 && index < int32_t(r_colors.size()) ? r_colors[size_t(index)] : -1;
  }

  std::string_view r_in;
  size_t r_pos = 0;
  RRichText r_text;
  RGroup r_group;
  std::vector<RGroup> r_stack;
  size_t r_deeper = 0; // groups opened beyond the deepest kept
  std::string r_bytes;
  int32_t r_skip = 0;
  // From \ansicpg; 0 until it is seen.
  int32_t r_codepage = 0;
  // From \deff: the font that \plain returns to.
  int32_t r_default = -1;
  int32_t r_font = -1; // the font table's entry being read
  std::vector<int32_t> r_fontnumbers;
  std::vector<int32_t> r_colors;
  std::array<int32_t, 3> r_rgb{};
  // Whether the colour entry being read named any component; an entry without one becomes -1.
  bool r_rgbset = false;
};

// Lines split at CR, LF or CRLF become paragraphs of one unformatted run each. An empty line gives
// a paragraph with no runs, and a trailing break adds no empty paragraph: "a\n\nb" gives "a", an
// empty paragraph and "b".
RRichText PlainLines(std::string_view bytes) {
  RRichText text;
  const std::string utf8 = TextFromFileBytes(bytes);
  std::string_view rest = utf8;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    RRichParagraph& p = text.rt_paragraphs.emplace_back();
    // npos is nonzero, so a last line without a break is kept whole.
    if (end) p.rp_runs.push_back({std::string(rest.substr(0, end))});
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return text;
}

} // namespace

RRichText ReadRichText(std::string_view bytes) {
  // The leading brace is left out so that its closing brace ends Read with an empty stack.
  if (bytes.substr(0, 5) != "{\\rtf") return PlainLines(bytes);
  return CRtfReader(bytes.substr(1)).Read();
}

std::string PlainText(const RRichText& text) {
  std::string out;
  // Every paragraph, the last included, ends with '\n'; runs are joined without their formatting.
  for (const RRichParagraph& p : text.rt_paragraphs) {
    for (const RRichRun& run : p.rp_runs) out += run.rr_text;
    out += '\n';
  }
  return out;
}

} // namespace vl
