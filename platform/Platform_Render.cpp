// The null device: every operation succeeds and nothing is drawn, so game logic runs without any
// 3D driver.
#include "platform/Platform_Render.h"

namespace vl {

namespace {

// Doubles from 1 until p is at least n or has reached kTextureLimit. For example, 100 gives 128,
// and n of 1 or less gives 1.
int32_t PowerOfTwo(int32_t n) {
  int32_t p = 1;
  while (p < n && p < TRenderDevice::kTextureLimit) p <<= 1;
  return p;
}

// Keeps only a counter of texture handles; every drawing, state and presentation call does
// nothing.
class TNullDevice final : public TRenderDevice {
public:
  bool SetBackBuffer(int32_t, int32_t) override { return true; }
  bool Reset(int32_t) override { return true; }
  bool MultisampleSupported(int32_t) override { return false; }
  void Clear(uint32_t, bool) override {}
  void ClearDepth() override {}
  void SetViewport(const RRect&) override {}
  void SetTransform(TTransform, const float[16]) override {}
  void SetStates(const RDeviceStates&) override {}
  void SetTexture(TTextureHandle) override {}
  void Draw(TPrimitive, const RVertex*, int32_t) override {}
  // Rounds both sides up to powers of two, as PowerOfTwo does, so callers size textures as they
  // would for a device that needs them.
  void TextureRequirements(int32_t& width, int32_t& height) override {
    width = PowerOfTwo(width);
    height = PowerOfTwo(height);
  }
  TTextureHandle CreateTexture(int32_t width, int32_t height, bool) override {
    // Handles start at 1 and are never reused, so 0 stands only for a refused size: below 1 or
    // above kTextureLimit on either side.
    return width < 1 || height < 1 || width > kTextureLimit || height > kTextureLimit ? 0 : ++m_lasttexture;
  }
  bool LoadTexture(TTextureHandle, int32_t, int32_t, int32_t, int32_t, const uint32_t*) override {
    return true;
  }
  void FreeTexture(TTextureHandle) override {}
  bool SetTarget(TTextureHandle) override { return true; }
  // Nothing was drawn, so there are no pixels to give back.
  bool ReadBack(int32_t, int32_t, int32_t, int32_t, uint32_t*) override { return false; }
  bool Present(const RRect&, const RRect&, int32_t, int32_t, uint32_t) override { return true; }
  void SetSynchronization(bool) override {}
  void WaitForRetrace() override {}
  void SetBatching(bool) override {}
  RDeviceStats Stats() const override { return {}; }

private:
  TTextureHandle m_lasttexture = 0;
};

} // namespace

std::unique_ptr<TRenderDevice> CreateNullDevice() {
  return std::make_unique<TNullDevice>();
}

} // namespace vl
