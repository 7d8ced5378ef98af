#include "data/Game_File.h"

#include "data/Support_Stream.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vl {

RGameData& GameData() {
  static RGameData game;
  return game;
}

namespace {

// Whether the first four bytes are the ELF image mark.
bool StartsAsProgram(const void* head) {
  return std::memcmp(head, "\x7F\x45\x4C\x46", 4) == 0;
}

uint64_t ReadLE(const uint8_t* d, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + size_t(i)];
  return v;
}

} // namespace

size_t ProgramImageEnd(const uint8_t* d, size_t size) {
  if (size < 64 || !StartsAsProgram(d) || d[5] != 1) return 0; // little-endian only
  const bool wide = d[4] == 2;
  if (!wide && d[4] != 1) return 0;
  const int word = wide ? 8 : 4;
  const uint64_t phoff = ReadLE(d, wide ? 0x20 : 0x1C, word), shoff = ReadLE(d, wide ? 0x28 : 0x20, word);
  const uint64_t phsize = ReadLE(d, wide ? 0x36 : 0x2A, 2), phnum = ReadLE(d, wide ? 0x38 : 0x2C, 2);
  const uint64_t shsize = ReadLE(d, wide ? 0x3A : 0x2E, 2), shnum = ReadLE(d, wide ? 0x3C : 0x30, 2);
  if (phoff > size || shoff > size) return 0;
  // The image ends where the last of its tables, sections and segments ends; anything that points
  // outside the file is not an image of this file.
  uint64_t end = std::max(phoff + phsize * phnum, shoff + shsize * shnum);
  if (end > size) return 0;
  for (uint64_t i = 0; i < phnum; ++i) {
    const size_t at = size_t(phoff + i * phsize);
    if (phsize < uint64_t(wide ? 0x28 : 0x14)) break;
    const uint64_t off = ReadLE(d, at + (wide ? 0x08 : 0x04), word),
                   len = ReadLE(d, at + (wide ? 0x20 : 0x10), word);
    if (off <= size && len <= size - off) end = std::max(end, off + len);
  }
  for (uint64_t i = 0; i < shnum; ++i) {
    const size_t at = size_t(shoff + i * shsize);
    if (shsize < uint64_t(wide ? 0x28 : 0x18)) break;
    if (ReadLE(d, at + 4, 4) == 8) continue; // no bytes in the file
    const uint64_t off = ReadLE(d, at + (wide ? 0x18 : 0x10), word),
                   len = ReadLE(d, at + (wide ? 0x20 : 0x14), word);
    if (off <= size && len <= size - off) end = std::max(end, off + len);
  }
  return size_t(end);
}

bool Game_LoadFile(CStream& exe, const std::string& path) {
  char head[4] = {};
  {
    std::ifstream file(path, std::ios::binary);
    file.read(head, sizeof head);
  }
  // A game file's zero bytes would cost more to read than all of its game.
  return exe.LoadFromFile(path, StartsAsProgram(head) ? 0 : kMarkerSearchStart);
}

std::optional<size_t> FindMarker(const CStream& exe) {
  const uint8_t* d = exe.Data();
  const size_t size = exe.Size(), origin = exe.Origin();
  const size_t start = std::max(kMarkerSearchStart, origin ? 0 : ProgramImageEnd(d, size));
  for (size_t m = start > origin ? start - origin : 0; m + 8 <= size; ++m)
    if (d[m + 1] == 0x00 && d[m + 3] == 0xF7 && d[m + 4] == 0x67 && d[m + 6] == 0x14) return m;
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
