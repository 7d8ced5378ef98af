#pragma once
// The high-score table: ten ranks of a name and a score, kept in the registry of the current user
// under "\Software\Velmora\Scores\" + the game id, one string value "Rank1" to "Rank10" per rank in
// the table's own letter encoding.

#include "runner/Dialog_State.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// The encoded value of an entry: a 1024-entry byte table holds the score in bytes 0 to 15, lowest
// byte first, and the name's character codes (low 8 bits) from byte 16; the entry at position k
// becomes (entry + k + 1 + game id) mod 256, and the first 16 + name length entries are written
// as two capital letters each, 'A' + high nibble and 'A' + low nibble.
std::string EncodeHighscore(const RHighscoreEntry& entry, int32_t gameid);
// Nothing when the text is not such an encoding (an odd length, a letter beyond 'P', or shorter
// than the score's 16 entries).
std::optional<RHighscoreEntry> DecodeHighscore(std::string_view text, int32_t gameid);

// The table of the game being played, read from the registry at the first use; missing or
// unreadable ranks are the empty-name text with score 0.
std::array<RHighscoreEntry, kHighscoreRanks>& Highscores();
// The rank (1 to 10) the score takes, the first whose score is below it; 0 when none is.
int32_t HighscoreRank(int32_t score);
// Puts the entry at its rank, moving the ranks below one down (rank 10 is lost), and writes the
// table; the rank taken, 0 when none.
int32_t Highscore_Add(const std::string& name, int32_t score);
// Every rank becomes the empty-name text with score 0.
void Highscore_Clear();
// Writes the table to the registry.
void Highscore_Save();

} // namespace vl
