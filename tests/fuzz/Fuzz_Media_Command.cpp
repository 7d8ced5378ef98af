// Fuzzes the media command interpreter: each line is a command to a drive holding a disc of three
// tracks, and the mixer plays a little between commands. No command crashes, and every answer fits
// the answer buffer games read it into.
#include "sound/Sound_Mci.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

class TDiscDrive final : public vl::TCdDrive {
public:
  vl::RCdDisc Disc() override {
    vl::RCdDisc disc;
    disc.cd_present = true;
    for (int32_t t = 0; t < 3; ++t) disc.cd_tracks.push_back({t * 300, 300, t != 2});
    return disc;
  }
  void Read(int32_t from, int32_t to) override { left = int64_t(to - from) * vl::kCdSectorFrames; }
  int32_t Take(int16_t* frames, int32_t count) override {
    const auto n = int32_t(std::min<int64_t>(left, count));
    std::fill(frames, frames + 2 * n, int16_t(100));
    left -= n;
    return n;
  }
  void StopReading() override { left = 0; }
  void SetDoor(bool) override {}
  int64_t left = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vl;
  CMixer mixer;
  TDiscDrive drive;
  RMciHost host;
  // No file is ever there: names lead into a folder that does not exist.
  host.mh_resolve = [](std::string_view name) { return "/nonexistent-vlrun-fuzz/" + std::string(name); };
  host.mh_wait = [&](int64_t) {
    std::vector<float> frames(2 * 512);
    mixer.Fill(frames.data(), 512);
    return true;
  };
  CMediaCommands mci(mixer, drive, host);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<float> frames(2 * 256);
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (mci.Send(text.substr(start, end - start)).size() > 64) std::abort();
    mixer.Fill(frames.data(), 256);
    start = end + 1;
  }
  return 0;
}
