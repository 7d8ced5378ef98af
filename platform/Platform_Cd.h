#pragma once
// An audio CD drive. A drive can take seconds to answer while its disc spins up, and games ask
// about the disc every step: the drive is asked and read in the background, and every call here
// answers at once from what is known.

#include <cstdint>
#include <memory>
#include <vector>

namespace vl {

// 75 sectors a second, each 588 stereo frames of 16 bits at 44 100 Hz.
inline constexpr int32_t kCdSectorsPerSecond = 75, kCdSectorFrames = 588;

struct RCdTrack {
  int32_t ct_start = 0, ct_sectors = 0; // from the start of the disc
  bool ct_audio = true;
};

struct RCdDisc {
  bool cd_present = false; // a disc is in the drive and readable
  bool cd_open = false;    // the door is open
  std::vector<RCdTrack> cd_tracks;
  int32_t Sectors() const {
    return cd_tracks.empty() ? 0 : cd_tracks.back().ct_start + cd_tracks.back().ct_sectors;
  }
};

class TCdDrive {
public:
  virtual ~TCdDrive() = default;
  // The disc as last seen.
  virtual RCdDisc Disc() = 0;
  // Reads the sectors from `from` up to `to` from now on, ahead of their use, in place of what was
  // being read.
  virtual void Read(int32_t from, int32_t to) = 0;
  // Takes up to count frames of what has been read, in order: fewer, maybe none, while the drive
  // has not caught up. Called from the audio output's thread.
  virtual int32_t Take(int16_t* frames, int32_t count) = 0;
  virtual void StopReading() = 0;
  virtual void SetDoor(bool open) = 0;
};

// The system's CD drive, asked about only once used; it reports no disc where there is no drive.
std::unique_ptr<TCdDrive> OpenCdDrive();
// A drive that never holds a disc: headless, and where the system offers no way to reach drives.
std::unique_ptr<TCdDrive> CreateEmptyCdDrive();

} // namespace vl
