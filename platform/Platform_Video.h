#pragma once
// Video files decoded picture by picture, for splash screens: FFmpeg's libraries read every format
// they know. Pictures come as 32-bit pixels 0xAARRGGBB, top row first; the sound track comes whole.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vl {

struct RVideoPicture {
  int32_t vp_w = 0, vp_h = 0;
  std::vector<uint32_t> vp_pixels;
  double vp_seconds = 0; // when it is shown, from the start
};

class TVideo {
public:
  virtual ~TVideo() = default;
  // The natural size of the pictures.
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // The next picture; false at the end or on a decoding error.
  virtual bool NextPicture(RVideoPicture& picture) = 0;
  // Back to the first picture, for a looping video; false when the file cannot seek.
  virtual bool Rewind() = 0;
  // The whole sound track as interleaved stereo floats at 44100 Hz; false when the file has none
  // that decodes.
  virtual bool Sound(std::vector<float>& /*samples*/) { return false; }
};

// Null, with the reason in why, when the file cannot be read as a video.
std::unique_ptr<TVideo> OpenVideo(const std::string& file, std::string& why);

} // namespace vl
