/*
 * A render device that writes each request it receives into an RDeviceLog owned by the test, and a
 * factory that builds such devices. Every device from one factory writes into the same log, so the
 * log keeps records across device re-creation. The factory records each request's depth bits, then
 * refuses a set number of attempts before it succeeds. Reset reads its failure count from the log,
 * so a test can change that count while a device is in use.
 */
#pragma once
// A render device that records what the graphics code asks of it, and a factory that hands it
// out (or fails a given number of times first).

#include "platform/Platform_Render.h"

#include <string>
#include <vector>

namespace vl::test {

struct RLoad {
  TTextureHandle ld_texture = 0;
  int32_t ld_x = 0, ld_y = 0, ld_w = 0, ld_h = 0;
  std::vector<uint32_t> ld_pixels;
};

// What the recording device saw; it outlives the device.
struct RDraw {
  TPrimitive dw_primitive = TPrimitive::TriangleList;
  TTextureHandle dw_texture = 0;
  std::vector<RVertex> dw_vertices;
};

struct RDeviceLog {
  std::vector<RDraw> draws;
  std::vector<std::string> calls; // viewport, transform, reset, free, ... in order
  std::vector<RLoad> loads;
  std::vector<RDeviceStates> states;
  std::vector<RRect> reads;
  bool synchronization = false;
  int32_t resetsToFail = 0;
};

class TRecordingDevice final : public TRenderDevice {
public:
  explicit TRecordingDevice(RDeviceLog& log) : m_log(log) {}
  bool SetBackBuffer(int32_t w, int32_t h) override {
    return Note("backbuffer " + std::to_string(w) + "x" + std::to_string(h));
  }
  bool Reset(int32_t samples) override {
    Note("reset " + std::to_string(samples));
    // Fails while the counter is positive, then succeeds: with resetsToFail 2 the calls see 2 and
    // 1 (fail), then 0 (succeed). The counter keeps falling below zero afterwards.
    return m_log.resetsToFail-- <= 0;
  }
  bool MultisampleSupported(int32_t samples) override { return samples <= 4; }
  void Clear(uint32_t, bool depth) override { Note(depth ? "clear+depth" : "clear"); }
  void ClearDepth() override { Note("clear depth"); }
  void SetViewport(const RRect& r) override {
    Note("viewport " + std::to_string(r.w) + "x" + std::to_string(r.h));
  }
  void SetTransform(TTransform, const float[16]) override { Note("transform"); }
  void SetStates(const RDeviceStates& states) override { m_log.states.push_back(states); }
  // Records nothing by itself; Draw stores this handle with each batch, so a draw shows the
  // texture bound when it ran.
  void SetTexture(TTextureHandle texture) override { m_texture = texture; }
  void Draw(TPrimitive primitive, const RVertex* vertices, int32_t count) override {
    m_log.draws.push_back({primitive, m_texture, std::vector<RVertex>(vertices, vertices + count)});
  }
  void TextureRequirements(int32_t& w, int32_t& h) override {
    // Rounds up to a power of two and stops doubling once it reaches kTextureLimit: 5 becomes 8,
    // and 0 or 1 become 1.
    auto fit = [](int32_t n) {
      int32_t p = 1;
      while (p < n && p < kTextureLimit) p <<= 1;
      return p;
    };
    w = fit(w);
    h = fit(h);
  }
  TTextureHandle CreateTexture(int32_t w, int32_t h, bool) override {
    // Handles count up from 1 and are never reused; 0 means refused, for sizes outside 1 to
    // kTextureLimit.
    return w < 1 || h < 1 || w > kTextureLimit || h > kTextureLimit ? 0 : ++m_last;
  }
  bool LoadTexture(TTextureHandle t, int32_t x, int32_t y, int32_t w, int32_t h,
                   const uint32_t* px) override {
    // The pixel count is multiplied in size_t so a large w*h does not overflow int32_t.
    m_log.loads.push_back({t, x, y, w, h, std::vector<uint32_t>(px, px + size_t(w) * size_t(h))});
    return true;
  }
  void FreeTexture(TTextureHandle t) override { Note("free " + std::to_string(t)); }
  bool SetTarget(TTextureHandle) override { return true; }
  bool ReadBack(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* px) override {
    m_log.reads.push_back({x, y, w, h});
    // Writes one fixed value into all w*h requested pixels, so a test can tell the buffer was
    // filled.
    std::fill(px, px + size_t(w) * size_t(h), 0xFF102030u);
    return true;
  }
  bool Present(const RRect&, const RRect&, int32_t, int32_t, uint32_t) override { return Note("present"); }
  void SetSynchronization(bool wait) override { m_log.synchronization = wait; }
  void WaitForRetrace() override {}
  void SetBatching(bool) override {}
  RDeviceStats Stats() const override { return {}; }

private:
  // Returns true so the bool methods can return its result directly.
  bool Note(const std::string& call) {
    m_log.calls.push_back(call);
    return true;
  }
  // Only a reference is held, so the log must outlive the device.
  RDeviceLog& m_log;
  TTextureHandle m_last = 0;
  TTextureHandle m_texture = 0;
};

class TRecordingFactory final : public TRenderFactory {
public:
  explicit TRecordingFactory(RDeviceLog& log, int32_t failures = 0) : m_log(log), m_failures(failures) {}
  std::unique_ptr<TRenderDevice> CreateDevice(TGameWindow*, const RDeviceRequest& request,
                                              int32_t& error) override {
    depthBits.push_back(request.dr_depthbits);
    // The counter drops on every call; while it was positive, the call sets error and returns no
    // device.
    if (m_failures-- > 0) return error = 7, nullptr;
    return std::make_unique<TRecordingDevice>(m_log);
  }
  std::vector<int32_t> depthBits;

private:
  RDeviceLog& m_log;
  int32_t m_failures;
};

} // namespace vl::test
