/*
 * A drive that never holds a disc: its disc is absent with the door shut and no tracks, reads and
 * door changes do nothing, and Take yields no frames.
 */
#include "platform/Platform_Cd.h"

namespace vl {

namespace {

class TEmptyCdDrive final : public TCdDrive {
public:
  RCdDisc Disc() override { return {}; }
  void Read(int32_t, int32_t) override {}
  int32_t Take(int16_t*, int32_t) override { return 0; }
  void StopReading() override {}
  void SetDoor(bool) override {}
};

} // namespace

std::unique_ptr<TCdDrive> CreateEmptyCdDrive() {
  return std::make_unique<TEmptyCdDrive>();
}

} // namespace vl
