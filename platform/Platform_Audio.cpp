#include "platform/Platform_Media.h"

#include <algorithm>
#include <vector>

namespace vl {

namespace {

// Mixes in blocks as the clock advances, so that what the game hears (a capture, the ends of
// sounds) follows the steps without a device.
class TClockedAudio final : public TAudioOutput {
public:
  bool Open(const RAudioFormat& format, TAudioSource& source) override {
    m_source = &source;
    m_format = format;
    return true;
  }
  void Close() override { m_source = nullptr; }
  void Pull(int64_t count) override {
    if (!m_source || count <= 0 || m_source->SkipSilence(count)) return;
    constexpr int32_t kBlock = 1024;
    m_scratch.resize(size_t(kBlock) * size_t(std::max(m_format.af_channels, 1)));
    for (int64_t n; count > 0; count -= n) {
      n = std::min<int64_t>(kBlock, count);
      m_source->Fill(m_scratch.data(), int32_t(n));
    }
  }

private:
  TAudioSource* m_source = nullptr;
  RAudioFormat m_format;
  std::vector<float> m_scratch;
};

} // namespace

std::unique_ptr<TAudioOutput> CreateClockedAudio() {
  return std::make_unique<TClockedAudio>();
}

} // namespace vl
