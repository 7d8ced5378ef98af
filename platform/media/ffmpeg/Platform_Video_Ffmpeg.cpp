// Video through FFmpeg: the file's best video stream, decoded and converted to BGRA.
#include "platform/Platform_Video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace vl {

namespace {

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

class TFfmpegVideo final : public TVideo {
public:
  ~TFfmpegVideo() override {
    sws_freeContext(fv_scale);
    av_frame_free(&fv_frame);
    av_packet_free(&fv_packet);
    avcodec_free_context(&fv_codec);
    avformat_close_input(&fv_format);
  }

  bool Open(const std::string& file, std::string& why) {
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
    if (fv_codec->width <= 0 || fv_codec->height <= 0 || fv_codec->width > 16384 || fv_codec->height > 16384)
      return Fail(why, "no picture size");
    fv_frame = av_frame_alloc();
    fv_packet = av_packet_alloc();
    if (!fv_frame || !fv_packet) return Fail(why, "out of memory");
    return true;
  }

  int32_t Width() const override { return fv_codec->width; }
  int32_t Height() const override { return fv_codec->height; }

  bool NextPicture(RVideoPicture& picture) override {
    while (true) {
      const int got = avcodec_receive_frame(fv_codec, fv_frame);
      if (got == 0) return Convert(picture);
      if (got == AVERROR_EOF || (got != AVERROR(EAGAIN))) return false;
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

  bool Convert(RVideoPicture& picture) {
    const int w = fv_frame->width, h = fv_frame->height;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    fv_scale = sws_getCachedContext(fv_scale, w, h, AVPixelFormat(fv_frame->format), w, h, AV_PIX_FMT_BGRA,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!fv_scale) return false;
    picture.vp_w = w, picture.vp_h = h;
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

  AVFormatContext* fv_format = nullptr;
  AVCodecContext* fv_codec = nullptr;
  AVFrame* fv_frame = nullptr;
  AVPacket* fv_packet = nullptr;
  SwsContext* fv_scale = nullptr;
  int fv_stream = -1;
  bool fv_drained = false;
};

} // namespace

std::unique_ptr<TVideo> OpenVideo(const std::string& file, std::string& why) {
  auto video = std::make_unique<TFfmpegVideo>();
  if (!video->Open(file, why)) return nullptr;
  return video;
}

} // namespace vl
