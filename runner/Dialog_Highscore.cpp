/*
 * Keeps the high-score table cached in the dialog state, loading it from the registry on the first
 * call to Highscores and rewriting all ranks after each change. Each rank is a string value made
 * by EncodeHighscore and read by DecodeHighscore with the same game id, so the per-byte shift
 * undoes exactly. HighscoreRank, Highscore_Add and Highscore_Clear all go through Highscores, so
 * any of them triggers the load; the last two finish with Highscore_Save.
 */
#include "runner/Dialog_Highscore.h"

#include "data/Game_File.h"
#include "library/Registry_Store.h"
#include "platform/Platform_Text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vl {

namespace {

// Caps the encoded entries at 1024, so a name keeps at most 1008 code units and a value has at
// most 2048 letters.
constexpr size_t kTableSize = 1024;
constexpr size_t kScoreBytes = 16;

std::string ScoresKey() {
  return RegistryKeyPath(0, "Software\\Velmora\\Scores\\" + std::to_string(GameData().gd_gameid));
}

std::string RankName(int32_t rank) {
  return "Rank" + std::to_string(rank);
}

// The UTF-16 code units of a UTF-8 text, as the table keeps a name: their low 8 bits.
std::vector<uint8_t> CodeUnitBytes(std::string_view text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodePoint(text, i);
    // A code point above U+FFFF becomes a surrogate pair of two entries; U+1F600 gives 0xD83D and
    // 0xDE00, stored as 0x3D and 0x00.
    if (cp >= 0x10000) {
      out.push_back(uint8_t((0xD800 + ((cp - 0x10000) >> 10)) & 0xFF));
      out.push_back(uint8_t((0xDC00 + ((cp - 0x10000) & 0x3FF)) & 0xFF));
    } else {
      out.push_back(uint8_t(cp & 0xFF));
    }
  }
  return out;
}

// Character codes 0 to 255 as UTF-8.
std::string TextOfCodes(const std::vector<uint8_t>& codes) {
  std::string out;
  // Each byte is read back as the code point of the same value, so a character above 255 returns
  // as the character with its low byte.
  for (const uint8_t c : codes) AppendUtf8(out, c);
  return out;
}

// The entry at 0-based position k is shifted by k + 1 and the game id.
uint8_t Shift(int32_t gameid, size_t k) {
  // The sum is taken in 64 bits before the mask. With game id 5, position 0 shifts by 6; with game
  // id 0, position 300 gives 301 & 0xFF = 45.
  return uint8_t((int64_t(k) + 1 + gameid) & 0xFF);
}

RHighscoreEntry Nobody() {
  return {DialogState().ds_highscore.hl_nobody, 0};
}

} // namespace

std::string EncodeHighscore(const RHighscoreEntry& entry, int32_t gameid) {
  std::array<uint8_t, kTableSize> table{};
  // A negative score keeps its two's-complement bytes (-1 is FF FF FF FF), and the int32_t cast in
  // DecodeHighscore restores it.
  const auto score = static_cast<uint32_t>(entry.he_score);
  // Only bytes 0 to 3 are set; bytes 4 to 15 stay zero but are still encoded, so every value has
  // at least 32 letters.
  for (size_t b = 0; b < 4; ++b) table[b] = uint8_t(score >> (8 * b));
  const std::vector<uint8_t> name = CodeUnitBytes(entry.he_name);
  // Example: the name "Ann" gives 16 + 3 = 19 entries, written as 38 letters.
  const size_t used = kScoreBytes + std::min(name.size(), kTableSize - kScoreBytes);
  std::copy(name.begin(), name.begin() + ptrdiff_t(used - kScoreBytes), table.begin() + kScoreBytes);
  std::string text;
  for (size_t k = 0; k < used; ++k) {
    // The addition wraps modulo 256: byte 0xFF at position 0 with game id 0 becomes 0x00 and is
    // written "AA".
    const uint8_t v = uint8_t(table[k] + Shift(gameid, k));
    text += char('A' + (v >> 4));
    text += char('A' + (v & 0x0F));
  }
  return text;
}

std::optional<RHighscoreEntry> DecodeHighscore(std::string_view text, int32_t gameid) {
  // An even length between 32 and 2048 letters is the same range EncodeHighscore produces.
  if (text.size() % 2 || text.size() < 2 * kScoreBytes || text.size() > 2 * kTableSize) return std::nullopt;
  std::vector<uint8_t> entries;
  for (size_t k = 0; k < text.size() / 2; ++k) {
    const int hi = text[2 * k] - 'A', lo = text[2 * k + 1] - 'A';
    if (hi < 0 || hi > 15 || lo < 0 || lo > 15) return std::nullopt;
    // The subtraction wraps the same way, so "AA" at position 0 with game id 0 reads back as 0xFF.
    entries.push_back(uint8_t(hi * 16 + lo - Shift(gameid, k)));
  }
  uint32_t score = 0;
  for (size_t b = 0; b < 4; ++b) score |= uint32_t(entries[b]) << (8 * b);
  return RHighscoreEntry{TextOfCodes({entries.begin() + kScoreBytes, entries.end()}), int32_t(score)};
}

std::array<RHighscoreEntry, kHighscoreRanks>& Highscores() {
  auto& scores = DialogState().ds_scores;
  // Later calls return the cached array and do not read the registry again.
  if (scores) return *scores;
  scores.emplace();
  const CRegistryStore store = LoadRegistry();
  const std::string key = ScoresKey();
  for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank) {
    RHighscoreEntry& entry = (*scores)[size_t(rank - 1)];
    // Each rank starts as Nobody, so a missing value, a non-string value or one that
    // DecodeHighscore rejects leaves that default.
    entry = Nobody();
    const RRegistryValue* value = store.Find(key, RankName(rank));
    if (const auto* text = value ? std::get_if<std::string>(value) : nullptr)
      if (auto read = DecodeHighscore(*text, GameData().gd_gameid)) entry = std::move(*read);
  }
  return *scores;
}

int32_t HighscoreRank(int32_t score) {
  const auto& scores = Highscores();
  for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank)
    if (scores[size_t(rank - 1)].he_score < score) return rank;
  return 0;
}

int32_t Highscore_Add(const std::string& name, int32_t score) {
  const int32_t rank = HighscoreRank(score);
  if (!rank) return 0;
  auto& scores = Highscores();
  // Shifts ranks from the new one down by one slot; for rank 3, indices 2 to 8 move to 3 to 9 and
  // the old index 9 is overwritten.
  std::move_backward(scores.begin() + rank - 1, scores.end() - 1, scores.end());
  scores[size_t(rank - 1)] = {name, score};
  Highscore_Save();
  return rank;
}

void Highscore_Clear() {
  Highscores().fill(Nobody());
  Highscore_Save();
}

void Highscore_Save() {
  const auto& scores = Highscores();
  const std::string key = ScoresKey();
  const int32_t gameid = GameData().gd_gameid;
  // Every save rewrites all ten values, not only the rank that changed.
  ChangeRegistry([&](CRegistryStore& store) {
    for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank)
      store.Set(key, RankName(rank), EncodeHighscore(scores[size_t(rank - 1)], gameid));
    return true;
  });
}

} // namespace vl
