// The host's CD drive where the machine has none (as on the machines tests run on): no disc, nothing
// to read, and it closes at once.
#include "platform/Platform_Cd.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(CdDrive, WithoutADriveThereIsNoDiscAndNothingToRead) {
  std::unique_ptr<TCdDrive> drives[] = {OpenCdDrive(), CreateEmptyCdDrive()};
  for (const std::unique_ptr<TCdDrive>& drive : drives) {
    EXPECT_FALSE(drive->Disc().cd_present);
    drive->Read(0, 75);
    int16_t frames[2 * 64];
    EXPECT_EQ(drive->Take(frames, 64), 0);
    drive->StopReading();
    EXPECT_EQ(drive->Disc().Sectors(), 0);
  }
}

} // namespace
} // namespace vl
