/*
 * Encodes session packets as bytes and decodes them back, refusing anything malformed. Integers
 * are little-endian, and a name is a 16-bit length followed by its bytes, cut to
 * kSessionNameBytes. Only Probe and Answer, the search traffic, start with the four-byte mark, and
 * a packet whose mark does not fit its kind is refused. Reading goes through a reader that turns
 * bad once any read overruns, and a packet is accepted only when the reader stayed good and used
 * every byte. A decoded Body's bytes view the input buffer, so the packet must not outlive it.
 */
#include "platform/Platform_Session_Packet.h"

#include <algorithm>
#include <cstring>

namespace vl {

namespace {

constexpr uint8_t kMark[4] = {'v', 'l', 'm', 'p'};

class CPacketWriter {
public:
  void Byte(uint8_t v) { pw_bytes.push_back(v); }
  // Little-endian: 0x12345678 goes out as 78 56 34 12.
  void U32(uint32_t v) {
    for (int k = 0; k < 4; ++k) Byte(uint8_t(v >> (8 * k)));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void Bytes(std::span<const uint8_t> v) { pw_bytes.insert(pw_bytes.end(), v.begin(), v.end()); }
  void Name(const std::string& name) {
    const std::string cut = SessionName(name);
    // A cut name is at most 256 bytes, so the two length bytes always hold its size.
    Byte(uint8_t(cut.size())), Byte(uint8_t(cut.size() >> 8));
    Bytes({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()});
  }
  std::vector<uint8_t> pw_bytes;
};

// Reads forward; any read past the end makes the packet bad, and every later read gives zero.
class CPacketReader {
public:
  explicit CPacketReader(std::span<const uint8_t> bytes) : pr_bytes(bytes) {}
  bool Take(size_t count) {
    // pr_at never passes the end, so the subtraction cannot wrap; once bad, the reader stays bad.
    if (!pr_good || pr_bytes.size() - pr_at < count) return pr_good = false;
    pr_at += count;
    return true;
  }
  uint8_t Byte() { return Take(1) ? pr_bytes[pr_at - 1] : 0; }
  uint32_t U32() {
    if (!Take(4)) return 0;
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | pr_bytes[pr_at - 4 + size_t(k)];
    return v;
  }
  int32_t I32() { return int32_t(U32()); }
  uint16_t U16() {
    const uint16_t lo = Byte();
    // The low byte is read into its own variable first, which fixes the order of the two reads.
    return uint16_t(lo | Byte() << 8);
  }
  std::span<const uint8_t> Span(size_t count) {
    return Take(count) ? pr_bytes.subspan(pr_at - count, count) : std::span<const uint8_t>();
  }
  std::string Name() {
    const size_t length = U16();
    // An over-long length marks the packet bad; the Span that follows then reads nothing.
    if (length > kSessionNameBytes) pr_good = false;
    const std::span<const uint8_t> text = Span(length);
    return {text.begin(), text.end()};
  }
  std::span<const uint8_t> Rest() { return Span(pr_bytes.size() - pr_at); }
  bool Done() const { return pr_good && pr_at == pr_bytes.size(); }
  bool Good() const { return pr_good; }
  void Fail() { pr_good = false; }

private:
  std::span<const uint8_t> pr_bytes;
  size_t pr_at = 0;
  bool pr_good = true;
};

// Writes at most kSessionPlayers members; any beyond them are left out.
void WritePlayers(CPacketWriter& w, const std::vector<RSessionMember>& players) {
  const size_t count = std::min(players.size(), kSessionPlayers);
  w.Byte(uint8_t(count)), w.Byte(uint8_t(count >> 8));
  for (size_t k = 0; k < count; ++k) {
    w.I32(players[k].sm_id);
    w.U32(players[k].sm_address);
    w.Name(players[k].sm_name);
  }
}

std::vector<RSessionMember> ReadPlayers(CPacketReader& r) {
  const size_t count = r.U16();
  std::vector<RSessionMember> players;
  if (count > kSessionPlayers) {
    r.Fail();
    return players;
  }
  // Stops at the first bad read. A zero id fails the reader too, so the packet is refused at the
  // final Done check even though a partial list is returned.
  for (size_t k = 0; k < count && r.Good(); ++k) {
    RSessionMember& m = players.emplace_back();
    m.sm_id = r.I32();
    m.sm_address = r.U32();
    m.sm_name = r.Name();
    if (m.sm_id == 0) r.Fail();
  }
  return players;
}

} // namespace

std::string SessionName(const std::string& name) {
  return name.substr(0, kSessionNameBytes);
}

std::vector<uint8_t> WriteSessionPacket(const RSessionPacket& p) {
  CPacketWriter w;
  if (p.sp_kind == ESessionPacket::Probe || p.sp_kind == ESessionPacket::Answer) w.Bytes(kMark);
  w.Byte(uint8_t(p.sp_kind));
  switch (p.sp_kind) {
  case ESessionPacket::Probe: w.Bytes(p.sp_game); break;
  case ESessionPacket::Answer: w.Bytes(p.sp_game), w.U32(p.sp_instance), w.Name(p.sp_name); break;
  case ESessionPacket::Join:
    w.Bytes(p.sp_game), w.U32(p.sp_instance), w.I32(p.sp_id), w.Name(p.sp_name);
    break;
  case ESessionPacket::Welcome: {
    w.U32(p.sp_instance), w.I32(p.sp_id), w.I32(p.sp_host), w.Byte(p.sp_migrate ? 1 : 0);
    // The limit travels in 16 bits, so it is clamped to 0..65535 first.
    const int32_t limit = std::clamp(p.sp_limit, 0, 0xFFFF);
    w.Byte(uint8_t(limit)), w.Byte(uint8_t(limit >> 8));
    w.Name(p.sp_name);
    WritePlayers(w, p.sp_players);
    break;
  }
  case ESessionPacket::Players:
    w.I32(p.sp_host);
    WritePlayers(w, p.sp_players);
    break;
  case ESessionPacket::Refuse: w.Byte(p.sp_reason); break;
  case ESessionPacket::Body:
    // A body longer than kSessionBodyBytes is cut to that length.
    w.I32(p.sp_id), w.I32(p.sp_to), w.Bytes(p.sp_body.first(std::min(p.sp_body.size(), kSessionBodyBytes)));
    break;
  }
  return std::move(w.pw_bytes);
}

std::optional<RSessionPacket> ReadSessionPacket(std::span<const uint8_t> bytes) {
  CPacketReader r(bytes);
  RSessionPacket p;
  const bool marked = bytes.size() >= 4 && std::memcmp(bytes.data(), kMark, 4) == 0;
  if (marked) r.Take(4);
  // An unknown kind byte falls to the default case and is refused.
  p.sp_kind = ESessionPacket(r.Byte());
  // Copies the 16 game bytes only when all of them were there.
  const auto game = [&] {
    const std::span<const uint8_t> g = r.Span(p.sp_game.size());
    if (r.Good()) std::memcpy(p.sp_game.data(), g.data(), g.size());
  };
  switch (p.sp_kind) {
  case ESessionPacket::Probe:
    if (!marked) return std::nullopt;
    game();
    break;
  case ESessionPacket::Answer:
    if (!marked) return std::nullopt;
    game(), p.sp_instance = r.U32(), p.sp_name = r.Name();
    break;
  case ESessionPacket::Join:
    if (marked) return std::nullopt;
    game(), p.sp_instance = r.U32(), p.sp_id = r.I32(), p.sp_name = r.Name();
    break;
  case ESessionPacket::Welcome: {
    if (marked) return std::nullopt;
    p.sp_instance = r.U32(), p.sp_id = r.I32(), p.sp_host = r.I32();
    const uint8_t migrate = r.Byte();
    if (migrate > 1) return std::nullopt;
    p.sp_migrate = migrate == 1;
    p.sp_limit = r.U16();
    p.sp_name = r.Name();
    p.sp_players = ReadPlayers(r);
    // Both the player's own id and the host's id must be non-zero.
    if (p.sp_id == 0 || p.sp_host == 0) return std::nullopt;
    break;
  }
  case ESessionPacket::Players:
    if (marked) return std::nullopt;
    p.sp_host = r.I32();
    p.sp_players = ReadPlayers(r);
    if (p.sp_host == 0) return std::nullopt;
    break;
  case ESessionPacket::Refuse:
    if (marked) return std::nullopt;
    p.sp_reason = r.Byte();
    break;
  case ESessionPacket::Body:
    if (marked) return std::nullopt;
    p.sp_id = r.I32(), p.sp_to = r.I32();
    // The body is whatever follows the two ids, and may be empty.
    p.sp_body = r.Rest();
    if (p.sp_body.size() > kSessionBodyBytes) return std::nullopt;
    break;
  default: return std::nullopt;
  }
  // Trailing bytes after the fields, or any overrun, refuse the packet.
  if (!r.Done()) return std::nullopt;
  return p;
}

} // namespace vl
