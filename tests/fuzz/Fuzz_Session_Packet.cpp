// Fuzzes the reader of session packets and of the message bodies they carry: any bytes read without
// a crash, and whatever is accepted writes back to exactly the bytes it was read from.
#include "multiplayer/Multiplayer_Message.h"
#include "platform/Platform_Session_Packet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (const std::optional<vl::RSessionPacket> p = vl::ReadSessionPacket(bytes)) {
    if (vl::WriteSessionPacket(*p) != std::vector<uint8_t>(bytes.begin(), bytes.end())) std::abort();
    if (p->sp_kind == vl::ESessionPacket::Body) {
      if (const std::optional<vl::TMess> m = vl::DecodeMessage(p->sp_body)) {
        if (vl::EncodeMessage(*m) != std::vector<uint8_t>(p->sp_body.begin(), p->sp_body.end())) std::abort();
      }
    }
  }
  return 0;
}
