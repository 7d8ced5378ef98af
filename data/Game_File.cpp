#include "data/Game_File.h"

#include "data/Support_Stream.h"
#include "platform/Platform_File.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vl {

namespace {

// The little-endian number of `bytes` bytes at b.
uint64_t LittleEndian(const uint8_t* b, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

// The end of the ELF image whose little-endian fields `read(at, bytes)` gives, in a file of size
// bytes; 0 when it is none.
template <class Read>
uint64_t ImageEnd(const Read& read, uint64_t size) {
  if (size < 64 || read(0, 4) != 0x464C457F || read(5, 1) != 1) return 0; // little-endian only
  const bool wide = read(4, 1) == 2;
  if (!wide && read(4, 1) != 1) return 0;
  const int word = wide ? 8 : 4;
  const uint64_t phoff = read(wide ? 0x20 : 0x1C, word), shoff = read(wide ? 0x28 : 0x20, word);
  const uint64_t phsize = read(wide ? 0x36 : 0x2A, 2), phnum = read(wide ? 0x38 : 0x2C, 2);
  const uint64_t shsize = read(wide ? 0x3A : 0x2E, 2), shnum = read(wide ? 0x3C : 0x30, 2);
  if (phoff > size || shoff > size) return 0;
  // The image ends where the last of its tables, sections and segments ends; anything that points
  // outside the file is not an image of this file.
  uint64_t end = std::max(phoff + phsize * phnum, shoff + shsize * shnum);
  if (end > size) return 0;
  for (uint64_t i = 0; i < phnum; ++i) {
    const uint64_t at = phoff + i * phsize;
    if (phsize < uint64_t(wide ? 0x28 : 0x14)) break;
    const uint64_t off = read(at + (wide ? 0x08 : 0x04), word), len = read(at + (wide ? 0x20 : 0x10), word);
    if (off <= size && len <= size - off) end = std::max(end, off + len);
  }
  for (uint64_t i = 0; i < shnum; ++i) {
    const uint64_t at = shoff + i * shsize;
    if (shsize < uint64_t(wide ? 0x28 : 0x18)) break;
    if (read(at + 4, 4) == 8) continue; // no bytes in the file
    const uint64_t off = read(at + (wide ? 0x18 : 0x10), word), len = read(at + (wide ? 0x20 : 0x14), word);
    if (off <= size && len <= size - off) end = std::max(end, off + len);
  }
  return end;
}

bool IsMarkerAt(const uint8_t* d) {
  return d[1] == 0x00 && d[3] == 0xF7 && d[4] == 0x67 && d[6] == 0x14;
}

// Files are looked through in pieces of this size.
constexpr size_t kPiece = size_t(1) << 20;

// The first marker of the file from where a game may start on. Holes of a sparse file are passed
// over: a marker holds the byte 0xF7 three bytes after its start.
std::optional<uint64_t> FindMarkerIn(const TFileReader& file) {
  const uint64_t size = file.Size();
  const auto read = [&file](uint64_t at, int bytes) {
    uint8_t b[8] = {};
    file.ReadAt(at, b, size_t(bytes));
    return LittleEndian(b, bytes);
  };
  std::vector<uint8_t> piece(kPiece);
  for (uint64_t pos = std::max<uint64_t>(kMarkerSearchStart, ImageEnd(read, size)); pos + 8 <= size;) {
    const uint64_t data = file.NextData(pos);
    if (data >= size) break;
    if (data > pos + 3) pos = data - 3;
    const size_t n = file.ReadAt(pos, piece.data(), size_t(std::min<uint64_t>(kPiece, size - pos)));
    if (n < 8) break;
    for (size_t m = 0; m + 8 <= n; ++m)
      if (IsMarkerAt(piece.data() + m)) return pos + m;
    pos += n - 7; // the next piece overlaps this one by a marker less one byte
  }
  return std::nullopt;
}

// The checksum test of the game data behind the marker, read piece by piece.
bool ChecksumMatches(const TFileReader& file, uint64_t marker) {
  const uint64_t region = marker + 20;
  if (region > file.Size()) return false;
  uint8_t words[8];
  if (file.ReadAt(marker + 8, words, 8) != 8) return false;
  uint32_t s, e;
  std::memcpy(&s, words, 4), std::memcpy(&e, words + 4, 4);
  CWadCheck check(s, e, file.Size() - region);
  std::vector<uint8_t> piece(kPiece);
  for (uint64_t pos = region; pos < file.Size();) {
    const size_t n = file.ReadAt(pos, piece.data(), size_t(std::min<uint64_t>(kPiece, file.Size() - pos)));
    if (n == 0) return false;
    check.Feed(piece.data(), n);
    pos += n;
  }
  return check.Matches();
}

} // namespace

size_t ProgramImageEnd(const uint8_t* d, size_t size) {
  const auto read = [d](uint64_t at, int bytes) { return LittleEndian(d + at, bytes); };
  return size_t(ImageEnd(read, size));
}

EGameRead Game_LoadFile(CStream& exe, const std::string& path) {
  TFileReader file;
  if (!file.Open(path)) return EGameRead::Unreadable;
  const std::optional<uint64_t> marker = FindMarkerIn(file);
  if (!marker) return EGameRead::NoGame;
  if (!ChecksumMatches(file, *marker)) return EGameRead::Corrupt;
  return exe.LoadFromFile(path, size_t(*marker)) ? EGameRead::Loaded : EGameRead::Unreadable;
}

bool Game_FileCarriesGame(const std::string& path) {
  TFileReader file;
  return file.Open(path) && FindMarkerIn(file).has_value();
}

std::optional<size_t> FindMarker(const CStream& exe) {
  const uint8_t* d = exe.Data();
  const size_t size = exe.Size(), origin = exe.Origin();
  const size_t start = std::max(kMarkerSearchStart, origin ? 0 : ProgramImageEnd(d, size));
  for (size_t m = start > origin ? start - origin : 0; m + 8 <= size; ++m)
    if (IsMarkerAt(d + m)) return m;
  return std::nullopt;
}

int32_t VersionXor(size_t marker) {
  return int32_t((int64_t(marker) - 3800005) / 4);
}

bool Game_Unscramble(CStream& exe, size_t marker) {
  if (marker + 20 > exe.Size()) return false;
  uint32_t version;
  std::memcpy(&version, exe.Data() + marker + 16, 4);
  version ^= uint32_t(VersionXor(exe.Origin() + marker));
  std::memcpy(exe.Data() + marker + 16, &version, 4);
  return exe.DecryptWad(marker + 8);
}

bool Game_ReadHeader(CStream& exe, size_t marker, RGameData& game) {
  exe.Seek(marker + 16);
  if (exe.ReadInteger() != kGameVersion) return false;
  exe.ReadInteger();
  game.gd_debug = exe.ReadBoolean();
  exe.ReadInteger();
  return true;
}

std::pair<std::string, std::unique_ptr<CStream>> Game_ReadLibrary(CStream& exe) {
  std::string name = exe.ReadString();
  return {std::move(name), exe.ReadStreamC()};
}

std::unique_ptr<CStream> Game_ReadResourceHead(CStream& exe, RGameData& game) {
  auto block = exe.ReadStreamE();
  const int32_t padding = block->ReadInteger();
  if (padding > 0) {
    if (size_t(padding) > (block->Size() - block->Position()) / 4) throw EStreamError("Stream read error");
    block->Seek(block->Position() + size_t(padding) * 4);
  }
  block->ReadInteger(); // flags
  game.gd_gameid = block->ReadInteger();
  block->ReadBuffer(game.gd_guid.data(), game.gd_guid.size());
  return block;
}

} // namespace vl
