/*
 * Captures the mixer's output as a 16-bit stereo WAV file. Open writes a 44-byte header that
 * counts zero frames, each Write appends interleaved frames as little-endian samples and counts
 * them, and Close rewrites the header with the final count. The errno of the first failed write is
 * kept until Close reports it. Open and the destructor both close any file still open.
 */
#include "sound/Sound_Capture.h"

#include "sound/Sound_Decode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vl {

namespace {

void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v), p[1] = static_cast<unsigned char>(v >> 8);
}

// The sizes follow from the frame count at 4 bytes a frame: 1000 frames give a data size of 4000
// and a RIFF size of 4036.
void Header(unsigned char* h, uint32_t frames) {
  const uint32_t data = frames * 4;
  std::copy_n("RIFF", 4, h);
  Put32(h + 4, 36 + data);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1); // PCM
  Put16(h + 22, 2);
  Put32(h + 24, kMixRate);
  Put32(h + 28, kMixRate * 4);
  Put16(h + 32, 4);
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, data);
}

} // namespace

CWaveCapture::~CWaveCapture() {
  std::string ignored;
  Close(ignored);
}

bool CWaveCapture::Open(const std::string& path) {
  std::string ignored;
  Close(ignored);
  wc_error = 0;
  wc_file = std::fopen(path.c_str(), "wb");
  if (!wc_file) return false;
  unsigned char h[44];
  Header(h, 0);
  wc_frames = 0;
  return std::fwrite(h, 1, sizeof h, wc_file) == sizeof h;
}

void CWaveCapture::Write(const float* frames, int32_t count) {
  // A WAV file counts its bytes in 32 bits: beyond that (about six hours) the capture stops.
  if (!wc_file || count <= 0 || wc_frames > (UINT32_MAX - 44) / 4 - uint32_t(count)) return;
  std::vector<unsigned char> bytes(size_t(count) * 4);
  for (size_t i = 0; i < size_t(count) * 2; ++i) {
    // Clamped to [-1, 1] before scaling, so an over-loud mix saturates at ±32767 instead of
    // wrapping.
    const auto s = int16_t(std::lrint(std::clamp(frames[i], -1.0f, 1.0f) * 32767.0f));
    Put16(&bytes[2 * i], uint16_t(s));
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), wc_file) != bytes.size() && !wc_error) wc_error = errno;
  wc_frames += uint32_t(count);
}

bool CWaveCapture::Close(std::string& error) {
  if (!wc_file) return true;
  unsigned char h[44];
  Header(h, wc_frames);
  // Flushed before seeking back so that buffered samples reach the file ahead of the final header;
  // an errno of 0 is reported as EIO.
  if ((std::fflush(wc_file) != 0 || std::fseek(wc_file, 0, SEEK_SET) != 0 ||
       std::fwrite(h, 1, sizeof h, wc_file) != sizeof h) &&
      !wc_error)
    wc_error = errno ? errno : EIO;
  if (std::fclose(wc_file) != 0 && !wc_error) wc_error = errno ? errno : EIO;
  wc_file = nullptr;
  if (wc_error) error = std::strerror(wc_error);
  // Resets the error so that the next Open starts clean.
  return std::exchange(wc_error, 0) == 0;
}

} // namespace vl
