// Video through FFmpeg: the file's best video stream, decoded and converted to BGRA, and its best
// audio stream decoded whole and resampled to the mixer's format.
#include "platform/Platform_Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace vl {

namespace {

// Turns a negative FFmpeg error code into its message text; the buffer starts zeroed, so it is a
// terminated string before av_strerror fills it.
std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Owns one demuxer and one decoder for the chosen video stream and hands out pictures in file
// order. Open must succeed before any other member runs, since Width, Height, NextPicture and
// Rewind dereference fv_codec or fv_format.
class TFfmpegVideo final : public TVideo {
public:
  // Releases in reverse order of creation, which also tears down an object whose Open stopped part
  // way, because members not yet made are still null.
  ~TFfmpegVideo() override {
    sws_freeContext(fv_scale);
    av_frame_free(&fv_frame);
    av_packet_free(&fv_packet);
    avcodec_free_context(&fv_codec);
    avformat_close_input(&fv_format);
  }

  // Stops at the first failed step with its reason in why; fv_file is kept so Sound can open the
  // file again on its own.
  bool Open(const std::string& file, std::string& why) {
    fv_file = file;
    int error = avformat_open_input(&fv_format, file.c_str(), nullptr, nullptr);
    if (error < 0) return Fail(why, ErrorText(error));
    if ((error = avformat_find_stream_info(fv_format, nullptr)) < 0) return Fail(why, ErrorText(error));
    const AVCodec* decoder = nullptr;
    fv_stream = av_find_best_stream(fv_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (fv_stream < 0 || !decoder) return Fail(why, "no video stream it can decode");
    fv_codec = avcodec_alloc_context3(decoder);
    if (!fv_codec) return Fail(why, "out of memory");
    avcodec_parameters_to_context(fv_codec, fv_format->streams[fv_stream]->codecpar);
    if ((error = avcodec_open2(fv_codec, decoder, nullptr)) < 0) return Fail(why, ErrorText(error));
    // A size of zero or above 16384 on either side is refused, which bounds each BGRA picture
    // Convert allocates to 16384 x 16384 x 4 bytes, 1 GiB.
    if (fv_codec->width <= 0 || fv_codec->height <= 0 || fv_codec->width > 16384 || fv_codec->height > 16384)
      return Fail(why, "no picture size");
    fv_frame = av_frame_alloc();
    fv_packet = av_packet_alloc();
    if (!fv_frame || !fv_packet) return Fail(why, "out of memory");
    return true;
  }

  int32_t Width() const override { return fv_codec->width; }
  int32_t Height() const override { return fv_codec->height; }

  // Takes a frame if the decoder has one; on EAGAIN feeds it the next packet of this stream,
  // dropping packets of other streams. At end of file a null packet is sent once so the decoder
  // gives up the frames it holds, and false comes after the last of them.
  bool NextPicture(RVideoPicture& picture) override {
    while (true) {
      const int got = avcodec_receive_frame(fv_codec, fv_frame);
      if (got == 0) return Convert(picture);
      // Any result other than success or EAGAIN, end of stream included, ends the pictures.
      if (got == AVERROR_EOF || (got != AVERROR(EAGAIN))) return false;
      // Once the flush packet has gone, no more packets can be sent, so a further EAGAIN means
      // nothing is left.
      if (fv_drained) return false;
      const int read = av_read_frame(fv_format, fv_packet);
      if (read < 0) {
        fv_drained = true;
        avcodec_send_packet(fv_codec, nullptr); // flush what the decoder holds
        continue;
      }
      if (fv_packet->stream_index == fv_stream) avcodec_send_packet(fv_codec, fv_packet);
      av_packet_unref(fv_packet);
    }
  }

  // Decodes the file's best audio track whole into interleaved stereo floats at kRate. Any failed
  // step leaves ok false; cleanup runs on every path, and the result is false when no samples came
  // out.
  bool Sound(std::vector<float>& samples) override {
    samples.clear();
    // A reader of its own, so that the pictures' place in the file stays where it is.
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, fv_file.c_str(), nullptr, nullptr) < 0) return false;
    AVCodecContext* codec = nullptr;
    SwrContext* resample = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    const AVCodec* decoder = nullptr;
    int stream = -1;
    bool ok = frame && packet && avformat_find_stream_info(format, nullptr) >= 0 &&
              (stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0)) >= 0 &&
              decoder && (codec = avcodec_alloc_context3(decoder)) &&
              avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
              avcodec_open2(codec, decoder, nullptr) >= 0;
    // A mono track is resampled as it is and then goes to both sides at its own level, as the
    // mixer's own sounds do (a mixdown to stereo would lower it by 3 dB).
    const bool mono = ok && codec->ch_layout.nb_channels == 1;
    AVChannelLayout layout =
        mono ? AVChannelLayout(AV_CHANNEL_LAYOUT_MONO) : AVChannelLayout(AV_CHANNEL_LAYOUT_STEREO);
    const size_t channels = mono ? 1 : 2;
    ok = ok &&
         swr_alloc_set_opts2(&resample, &layout, AV_SAMPLE_FMT_FLT, kRate, &codec->ch_layout,
                             codec->sample_fmt, codec->sample_rate, 0, nullptr) >= 0 &&
         swr_init(resample) >= 0;
    // A sound track longer than this is cut: a splash is no film.
    constexpr size_t kMostSamples = size_t(kRate) * 2 * 60 * 30;
    const auto convert = [&](const AVFrame* in) {
      const int most = swr_get_out_samples(resample, in ? in->nb_samples : 0);
      if (most <= 0) return;
      const size_t at = samples.size();
      samples.resize(at + size_t(most) * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data() + at)};
      // A negative result from swr_convert counts as zero frames made, so the resize below takes
      // back all the room made.
      const int made = std::max(swr_convert(resample, out, most,
                                            in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                            in ? in->nb_samples : 0),
                                0);
      // Mono frames fill the first half of the room made; spread from the end so none is overwritten.
      if (channels == 1)
        for (size_t k = size_t(made); k-- > 0;)
          samples[at + 2 * k] = samples[at + 2 * k + 1] = samples[at + k];
      // Trims to the frames actually made, two floats each. For mono with made = 3, the start
      // first holds m0 m1 m2, and spreading from the end gives m0 m0 m1 m1 m2 m2 before this trim.
      samples.resize(at + size_t(made) * 2);
    };
    // The cap is checked once per packet, so the frames of the last packet can take the total a
    // little past kMostSamples, which is kRate x 2 channels x 60 x 30, thirty minutes of stereo.
    while (ok && samples.size() < kMostSamples) {
      const int read = av_read_frame(format, packet);
      if (read >= 0 && packet->stream_index != stream) {
        av_packet_unref(packet);
        continue;
      }
      // At end of file a null packet flushes the decoder; the inner loop collects its remaining
      // frames before the break.
      avcodec_send_packet(codec, read >= 0 ? packet : nullptr);
      av_packet_unref(packet);
      while (avcodec_receive_frame(codec, frame) == 0) {
        convert(frame);
        av_frame_unref(frame);
      }
      if (read < 0) break;
    }
    if (ok) convert(nullptr); // what the resampler still holds
    swr_free(&resample);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok && !samples.empty();
  }

  // Seeks this stream back to time 0, at or before which the backward flag lands, then clears the
  // decoder's held frames and the drained flag so NextPicture reads from the start again.
  bool Rewind() override {
    if (av_seek_frame(fv_format, fv_stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(fv_codec);
    fv_drained = false;
    return true;
  }

private:
  static bool Fail(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
  }

  // Converts the current frame to BGRA at its own size and gives its time in seconds through the
  // stream's time base: a timestamp of 3003 in base 1/30000 gives 0.1001 s, and a frame without
  // one gives 0.
  bool Convert(RVideoPicture& picture) {
    const int w = fv_frame->width, h = fv_frame->height;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    // The cached context is reused while size and pixel format stay the same; a change of either
    // mid-stream builds a new one.
    fv_scale = sws_getCachedContext(fv_scale, w, h, AVPixelFormat(fv_frame->format), w, h, AV_PIX_FMT_BGRA,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!fv_scale) return false;
    picture.vp_w = w, picture.vp_h = h;
    // w x h pixels of four bytes each, written as one plane with rows of w x 4 bytes.
    picture.vp_pixels.assign(size_t(w) * size_t(h), 0);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(picture.vp_pixels.data())};
    int strides[4] = {w * 4};
    sws_scale(fv_scale, fv_frame->data, fv_frame->linesize, 0, h, planes, strides);
    const AVRational base = fv_format->streams[fv_stream]->time_base;
    const int64_t at = fv_frame->best_effort_timestamp;
    picture.vp_seconds = at == AV_NOPTS_VALUE ? 0 : double(at) * av_q2d(base);
    av_frame_unref(fv_frame);
    return true;
  }

  static constexpr int kRate = 44100;

  std::string fv_file;
  AVFormatContext* fv_format = nullptr;
  AVCodecContext* fv_codec = nullptr;
  AVFrame* fv_frame = nullptr;
  AVPacket* fv_packet = nullptr;
  SwsContext* fv_scale = nullptr;
  int fv_stream = -1;
  bool fv_drained = false;
};

} // namespace

// Null when Open fails, with why holding the reason.
std::unique_ptr<TVideo> OpenVideo(const std::string& file, std::string& why) {
  auto video = std::make_unique<TFfmpegVideo>();
  if (!video->Open(file, why)) return nullptr;
  return video;
}

} // namespace vl
