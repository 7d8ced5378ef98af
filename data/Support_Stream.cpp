/*
 * A byte buffer with a read position that stores little-endian integers, doubles, booleans and
 * length-prefixed strings and blocks, and raw, zlib-compressed and scrambled blocks, plus file
 * input and output, hex text, checksums and key-based byte substitutions. Every read goes through
 * CheckRead, which throws EStreamError when fewer bytes remain than asked for, while writes grow
 * the buffer. Nested blocks are read into new CStream objects. The game data region transform XORs
 * 4-byte words with a two-word generator seeded from the region's header and checks the result
 * against a stored CRC-32, either in place in DecryptWad or in pieces with CWadCheck.
 */
#include "data/Support_Stream.h"

#include "image/BM32_Bitmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <zlib.h>

namespace vl {

namespace {

constexpr const char* kReadError = "Stream read error";

// Substitution tables of Encrypt/Decrypt/Encrypt2/Decrypt2, rebuilt from the key on every call.
struct RSubstitution {
  std::array<uint8_t, 256> forward;
  std::array<uint8_t, 256> reverse;

  // Builds a permutation from 10000 adjacent swaps at positions derived from k. Swaps touch only
  // entries 1 to 255, so byte 0 always maps to itself. With k = 0, m is 6 and d is 0, and the
  // first step swaps entries 7 and 8.
  explicit RSubstitution(int32_t k) {
    // k % 250 lies in -249..249, so m lies in -243..255 before the correction; k = -10 gives -4,
    // corrected to 252.
    int32_t m = (k % 250) + 6;
    if (m < 0) m += 256;
    int32_t d = k / 250;
    if (d < 0) d += 256;
    for (int i = 0; i < 256; ++i) forward[i] = reverse[i] = uint8_t(i);
    for (int64_t i = 1; i <= 10000; ++i) {
      // Keys below -64000 leave d negative; the remainder is taken non-negative so j stays in 1..254.
      int64_t r = (i * m + d) % 254;
      if (r < 0) r += 254;
      const int64_t j = r + 1;
      std::swap(forward[j], forward[j + 1]);
    }
    // Index 0 is skipped because forward[0] is still 0 and reverse[0] already holds 0.
    for (int i = 1; i < 256; ++i) reverse[forward[i]] = uint8_t(i);
  }
};

// Words unscrambled between two checksum updates: keeps each chunk in cache for the checksum.
constexpr size_t kWadChunk = 64 * 1024;

// XORs the words of the game data region with the two-word generator (its own inverse). With `crc`,
// also runs zlib's CRC-32 over the whole region after the transform, chunk by chunk.
void XorWad(uint8_t* region, size_t length, uint32_t z, uint32_t w, uLong* crc) {
  // The first word starts at the low byte of w plus 6, so at offset 6..261. Bytes before it and
  // the last few bytes of the region are never XORed.
  size_t i = (w & 0xFF) + 6;
  const size_t end = length > 5 ? length - 5 : 0; // a word starts only while i < L - 5
  size_t crcDone = 0;
  while (i < end) {
    // i runs in steps of 4, so it may stop up to 3 past end, but stays below length.
    const size_t stop = std::min(end, i + kWadChunk);
    for (; i < stop; i += 4) {
      uint32_t word;
      std::memcpy(&word, region + i, 4);
      word ^= LocalRandom(z, w);
      std::memcpy(region + i, &word, 4);
    }
    // Bytes below i are final, so they can go into the CRC now.
    if (crc) *crc = crc32_z(*crc, region + crcDone, i - crcDone), crcDone = i;
  }
  // The tail after the last word goes into the CRC here, or the whole region when it holds no
  // word.
  if (crc) *crc = crc32_z(*crc, region + crcDone, length - crcDone);
}

uint32_t KeyCRC(uint32_t s) {
  const std::string key = WadKeyText(s);
  std::vector<uint8_t> utf16;
  // Each character becomes a two-byte little-endian UTF-16 unit with a zero high byte before the
  // CRC.
  for (char ch : key) utf16.push_back(uint8_t(ch)), utf16.push_back(0); // the key text is ASCII
  return CalcCRC(utf16.data(), int64_t(utf16.size()));
}

} // namespace

uint32_t CalcCRC(const void* _pBuffer, int64_t _size) {
  // Empty or negative sizes give 0xFFFFFFFF, matching the zero-length case in DecryptWad and
  // CWadCheck.
  if (_size < 1) return 0xFFFFFFFFu;
  // zlib's CRC-32 is the same polynomial with a final complement; undo the complement.
  return ~uint32_t(crc32_z(0, static_cast<const Bytef*>(_pBuffer), size_t(_size)));
}

// Both state words are updated in place, so the same seeds and the same order of calls give the
// same sequence, which is what makes the XOR reversible.
uint32_t LocalRandom(uint32_t& _z, uint32_t& _w) {
  _z = 36969u * (_z & 0xFFFFu) + (_z >> 16);
  _w = 18000u * (_w & 0xFFFFu) + (_w >> 16);
  return (_z << 16) + (_w & 0xFFFFu);
}

std::string WadKeyText(uint32_t s) {
  return "#VLK" + std::to_string(s) + "QX8!";
}

// ---- Base stream --------------------------------------------------------------------------------

void CStream::Clear() {
  // The origin is reset too, so a cleared stream no longer refers to a file offset.
  m_data.clear();
  m_pos = 0;
  m_origin = 0;
}

void CStream::SetSize(size_t size) {
  m_data.resize(size);
  // The position is clamped so it never points past a shrunk buffer.
  if (m_pos > size) m_pos = size;
}

void CStream::CheckRead(size_t count) const {
  // Compares count with the bytes remaining rather than m_pos + count with the size, so a huge
  // count cannot wrap around and pass.
  if (m_pos > m_data.size() || count > m_data.size() - m_pos) throw EStreamError(kReadError);
}

void CStream::ReadBuffer(void* dst, size_t count) {
  CheckRead(count);
  if (count) std::memcpy(dst, m_data.data() + m_pos, count);
  m_pos += count;
}

void CStream::WriteBuffer(const void* src, size_t count) {
  // Writing before the end overwrites bytes and extends the buffer only as far as needed.
  if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
  if (count) std::memcpy(m_data.data() + m_pos, src, count);
  m_pos += count;
}

bool CStream::LoadFromFile(const std::string& path, size_t from) {
  // A folder opens like a file on some systems and reports a size of no meaning.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = size >= 0;
  // When from is at or past the end, nothing is read and the load succeeds with an empty buffer.
  if (ok && size_t(size) > from) {
    // fseek takes a long, so offsets beyond LONG_MAX fail.
    ok = from <= size_t(LONG_MAX) && std::fseek(f, long(from), SEEK_SET) == 0;
    if (ok) {
      bytes.resize(size_t(size) - from);
      ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
  }
  std::fclose(f);
  // On failure the stream keeps its previous data, position and origin.
  if (!ok) return false;
  m_data = std::move(bytes);
  m_pos = 0;
  m_origin = from;
  return true;
}

bool CStream::SaveToFile(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Empty data writes nothing but still creates or truncates the file.
  bool ok = m_data.empty() || std::fwrite(m_data.data(), 1, m_data.size(), f) == m_data.size();
  // fclose is checked too because buffered write errors may show up only on close.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// ---- Typed values -------------------------------------------------------------------------------

int32_t CStream::ReadInteger() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  // Bytes 01 00 00 80 give 0x80000001, read as -2147483647.
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void CStream::WriteInteger(int32_t val) {
  const uint32_t u = uint32_t(val);
  const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  WriteBuffer(b, 4);
}

double CStream::ReadReal() {
  uint8_t b[8];
  ReadBuffer(b, 8);
  uint64_t u = 0;
  // Built from b[7] down, so b[0] ends up least significant; the bits are then read as an IEEE
  // double.
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  return std::bit_cast<double>(u);
}

void CStream::WriteReal(double val) {
  uint64_t u = std::bit_cast<uint64_t>(val);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(u >> (8 * i));
  WriteBuffer(b, 8);
}

bool CStream::ReadBoolean() {
  // Only positive values are true; 0 and -1 are both false.
  return ReadInteger() > 0;
}

void CStream::WriteBoolean(bool val) {
  WriteInteger(val ? 1 : 0);
}

std::string CStream::ReadString() {
  const int32_t n = ReadInteger();
  // A length of zero or below yields an empty string and consumes only the length.
  if (n <= 0) return {};
  CheckRead(size_t(n));
  std::string s(reinterpret_cast<const char*>(m_data.data() + m_pos), size_t(n));
  m_pos += size_t(n);
  return s;
}

void CStream::WriteString(std::string_view val) {
  // The length is in bytes, not characters.
  WriteInteger(int32_t(val.size()));
  WriteBuffer(val.data(), val.size());
}

// ---- Blocks -------------------------------------------------------------------------------------

std::unique_ptr<CStream> CStream::ReadStream() {
  const int32_t n = ReadInteger();
  auto result = std::make_unique<CStream>();
  if (n <= 0) return result;
  CheckRead(size_t(n));
  // The new stream starts at position 0.
  result->m_data.assign(m_data.begin() + m_pos, m_data.begin() + m_pos + n);
  m_pos += size_t(n);
  return result;
}

void CStream::WriteStream(const CStream& str) {
  WriteInteger(int32_t(str.Size()));
  WriteBuffer(str.Data(), str.Size());
}

std::unique_ptr<CStream> CStream::ReadStreamC() {
  const int32_t n = ReadInteger();
  auto result = std::make_unique<CStream>();
  if (n <= 0) return result;
  CheckRead(size_t(n));
  z_stream zs{};
  // inflateInit expects the zlib format with header, as written by compress2 in WriteStreamC.
  if (inflateInit(&zs) != Z_OK) throw EStreamError("Cannot start decompression");
  zs.next_in = m_data.data() + m_pos;
  zs.avail_in = uInt(n);
  std::vector<uint8_t>& out = result->m_data;
  // Game data is mostly compressed images and sounds: twice the packed size is a good first guess.
  out.resize(std::max<size_t>(size_t(n) * 2, 1024));
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // The buffer doubles once it is full.
    if (zs.total_out == out.size()) out.resize(out.size() * 2);
    zs.next_out = out.data() + zs.total_out;
    // avail_out is a uInt, so room is capped at 2^30 bytes per call.
    zs.avail_out = uInt(std::min<size_t>(out.size() - zs.total_out, 1u << 30));
    rc = inflate(&zs, Z_NO_FLUSH);
    // Output room is always given, so running out of input before the end means a truncated stream.
    const bool truncated = rc == Z_OK && zs.avail_in == 0 && zs.avail_out > 0;
    if ((rc != Z_OK && rc != Z_STREAM_END) || truncated) {
      inflateEnd(&zs);
      throw EStreamError("Error in compressed data");
    }
  }
  out.resize(zs.total_out);
  inflateEnd(&zs);
  // Exactly n bytes are consumed, so any bytes after the compressed stream's end inside the block
  // are skipped.
  m_pos += size_t(n);
  return result;
}

void CStream::WriteStreamC(const CStream& str) {
  // compressBound gives the worst-case size; compress2 replaces it with the real size, which is
  // written as the length.
  uLongf size = compressBound(uLong(str.Size()));
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, str.Data(), uLong(str.Size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EStreamError("Cannot compress data");
  WriteInteger(int32_t(size));
  WriteBuffer(packed.data(), size);
}

std::unique_ptr<CStream> CStream::ReadStreamE() {
  const int32_t a = ReadInteger();
  const int32_t c = ReadInteger();
  // a and c count 4-byte padding words before and after the 256-byte table; they are skipped
  // unread.
  if (a > 0) CheckRead(size_t(a) * 4), m_pos += size_t(a) * 4;
  std::array<uint8_t, 256> t;
  ReadBuffer(t.data(), 256);
  if (c > 0) CheckRead(size_t(c) * 4), m_pos += size_t(c) * 4;
  std::array<uint8_t, 256> u;
  // u is the inverse of t, used to undo WriteStreamE's substitution.
  for (int i = 0; i < 256; ++i) u[t[i]] = uint8_t(i);

  const int32_t n = ReadInteger();
  auto result = std::make_unique<CStream>();
  if (n <= 0) return result;
  CheckRead(size_t(n));
  std::vector<uint8_t>& m = result->m_data;
  m.assign(m_data.begin() + m_pos, m_data.begin() + m_pos + n);
  m_pos += size_t(n);
  // Going down, m[i - 1] still holds the stored byte when m[i] is restored.
  for (size_t i = size_t(n) - 1; i >= 1; --i) m[i] = uint8_t(u[m[i]] - m[i - 1] - i);
  // The swaps are undone from the last index down, the reverse of WriteStreamE's order; when back
  // exceeds i, the partner is byte 0.
  for (size_t i = size_t(n); i-- > 0;) {
    const size_t back = t[i & 0xFF];
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
  return result;
}

void CStream::WriteStreamE(CStream& str) {
  // Seeded from the clock, so table and padding differ on each write; ReadStreamE needs none of
  // it, since the table travels in the data.
  std::mt19937 rng(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  auto random = [&](uint32_t upto) { return std::uniform_int_distribution<uint32_t>(0, upto)(rng); };
  std::array<uint8_t, 256> t;
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(i);
  for (int i = 0; i < 256; ++i) std::swap(t[i], t[random(254)]);
  // a and c lie in 0..499, so 100..599 padding words go on each side of the table.
  const int32_t a = int32_t(random(499)), c = int32_t(random(499));
  WriteInteger(a + 100);
  WriteInteger(c + 100);
  for (int32_t i = 0; i < a + 100; ++i) WriteInteger(int32_t(random(0x0FFFFFFE)));
  WriteBuffer(t.data(), 256);
  for (int32_t i = 0; i < c + 100; ++i) WriteInteger(int32_t(random(0x0FFFFFFE)));

  // The caller's stream is transformed in place and holds the scrambled bytes afterwards.
  std::vector<uint8_t>& m = str.m_data;
  const size_t n = m.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t back = t[i & 0xFF];
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
  // Runs upward so m[i - 1] is already encoded when it feeds m[i]; m[0] is left as the swaps left
  // it.
  for (size_t i = 1; i < n; ++i) m[i] = t[(m[i] + m[i - 1] + i) & 0xFF];
  WriteInteger(int32_t(n));
  WriteBuffer(m.data(), n);
}

std::unique_ptr<TBitmap32> CStream::ReadBitmap() {
  // A false flag means no bitmap and no block follows.
  if (!ReadBoolean()) return nullptr;
  auto block = ReadStreamC();
  return BitmapFromBmp(block->Data(), block->Size());
}

void CStream::WriteBitmap(const TBitmap32* bbb) {
  WriteBoolean(bbb != nullptr);
  if (!bbb) return;
  CStream file(BitmapToBmp(*bbb));
  WriteStreamC(file);
}

// ---- Checksums and text form --------------------------------------------------------------------

int32_t CStream::CheckSum() const {
  // The byte sum modulo 1000000: bytes 255 and 255 give 510.
  uint64_t sum = 0;
  for (uint8_t b : m_data) sum += b;
  return int32_t(sum % 1000000);
}

std::string CStream::ConvertToString() const {
  // Upper-case hex, two characters per byte: 0xA7 becomes "A7".
  static const char digits[] = "0123456789ABCDEF";
  std::string s(m_data.size() * 2, '0');
  for (size_t i = 0; i < m_data.size(); ++i)
    s[2 * i] = digits[m_data[i] >> 4], s[2 * i + 1] = digits[m_data[i] & 15];
  return s;
}

void CStream::ConvertFromString(std::string_view str) {
  auto nibble = [&](char ch) -> uint8_t {
    if (ch >= '0' && ch <= '9') return uint8_t(ch - '0');
    if (ch >= 'a' && ch <= 'f') return uint8_t(ch - 'a' + 10);
    if (ch >= 'A' && ch <= 'F') return uint8_t(ch - 'A' + 10);
    throw EConvertError("'" + std::string(str.substr(0, 64)) + "' is not a valid hexadecimal text");
  };
  Clear();
  m_data.reserve(str.size() / 2);
  // A trailing odd character is ignored, so "ABC" gives the single byte 0xAB. A bad digit throws
  // after Clear, leaving a partly filled stream.
  for (size_t i = 0; i + 1 < str.size(); i += 2)
    m_data.push_back(uint8_t(nibble(str[i]) << 4 | nibble(str[i + 1])));
  m_pos = 0;
}

// ---- Scrambling ---------------------------------------------------------------------------------

size_t CStream::RangeEnd(size_t pos, int64_t count) const {
  // A start past the end gives an empty range, and a count below 1 means up to the end: size 10,
  // pos 4, count 0 gives end 10, count 3 gives 7.
  if (pos >= m_data.size()) return pos;
  if (count < 1) return m_data.size();
  return std::min(m_data.size(), pos + size_t(count));
}

void CStream::Encrypt(int32_t key, size_t pos, int64_t count) {
  const RSubstitution table(key);
  for (size_t p = pos, end = RangeEnd(pos, count); p < end; ++p) m_data[p] = table.forward[m_data[p]];
}

void CStream::Decrypt(int32_t key, size_t pos, int64_t count) {
  const RSubstitution table(key);
  for (size_t p = pos, end = RangeEnd(pos, count); p < end; ++p) m_data[p] = table.reverse[m_data[p]];
}

void CStream::Encrypt2(int32_t key, size_t pos, int64_t count) {
  const RSubstitution table(key);
  // The absolute buffer position is added before substituting, so equal bytes at different
  // positions differ; Decrypt2 must be given the same positions. At p = 300, 44 is added.
  for (size_t p = pos, end = RangeEnd(pos, count); p < end; ++p)
    m_data[p] = table.forward[(m_data[p] + p) & 0xFF];
}

void CStream::Decrypt2(int32_t key, size_t pos, int64_t count) {
  const RSubstitution table(key);
  for (size_t p = pos, end = RangeEnd(pos, count); p < end; ++p)
    m_data[p] = uint8_t(table.reverse[m_data[p]] - p);
}

bool CStream::DecryptWad(size_t _baseoffset) {
  // At least 12 header bytes must follow the offset: s, then e, then 4 bytes not used here.
  if (_baseoffset > m_data.size() || m_data.size() - _baseoffset < 12) return false;
  uint8_t* d = m_data.data() + _baseoffset;
  const size_t length = m_data.size() - _baseoffset - 12;
  uint32_t s, e;
  // Read in host byte order, unlike ReadInteger. e is both the generator's z seed and the expected
  // CRC.
  std::memcpy(&s, d, 4), std::memcpy(&e, d + 4, 4);
  uLong crc = crc32_z(0, nullptr, 0);
  XorWad(d + 12, length, e, KeyCRC(s), &crc);
  // On a mismatch the region has still been transformed in place.
  return (length < 1 ? 0xFFFFFFFFu : ~uint32_t(crc)) == e;
}

CWadCheck::CWadCheck(uint32_t s, uint32_t e, uint64_t length)
    : wc_expected(e), wc_z(e), wc_w(KeyCRC(s)), wc_length(length), wc_crc(crc32_z(0, nullptr, 0)) {
  wc_next = (wc_w & 0xFF) + 6;
  // The same start and end rules as XorWad.
  wc_end = length > 5 ? length - 5 : 0;
}

void CWadCheck::Feed(const uint8_t* bytes, size_t n) {
  // wc_base is the region offset of wc_held[0]; a word is transformed only once all four of its
  // bytes have arrived.
  wc_held.insert(wc_held.end(), bytes, bytes + n);
  const uint64_t fed = wc_base + wc_held.size();
  for (; wc_next < wc_end && wc_next + 4 <= fed; wc_next += 4) {
    uint8_t* at = wc_held.data() + (wc_next - wc_base);
    uint32_t word;
    std::memcpy(&word, at, 4);
    word ^= LocalRandom(wc_z, wc_w);
    std::memcpy(at, &word, 4);
  }
  // Bytes before the next word are final.
  const uint64_t final = wc_next < wc_end ? std::min(wc_next, fed) : fed;
  const size_t done = size_t(final - wc_base);
  wc_crc = crc32_z(wc_crc, wc_held.data(), done);
  wc_held.erase(wc_held.begin(), wc_held.begin() + std::ptrdiff_t(done));
  wc_base = final;
}

bool CWadCheck::Matches() {
  // Call once after the last Feed: the held bytes are flushed into the CRC and compared as
  // DecryptWad does.
  wc_crc = crc32_z(wc_crc, wc_held.data(), wc_held.size());
  wc_held.clear();
  return (wc_length < 1 ? 0xFFFFFFFFu : ~uint32_t(wc_crc)) == wc_expected;
}

void CStream::EncryptWad(size_t _baseoffset) {
  uint8_t* d = m_data.data() + _baseoffset;
  const size_t length = m_data.size() - _baseoffset - 12;
  uint32_t s;
  std::memcpy(&s, d, 4);
  // The CRC is taken before the XOR and stored as e, so DecryptWad, which XORs with the same seeds
  // and then CRCs the restored bytes, gets the same value back.
  const uint32_t e = CalcCRC(d + 12, int64_t(length));
  std::memcpy(d + 4, &e, 4);
  XorWad(d + 12, length, e, KeyCRC(s), nullptr);
}

} // namespace vl
