#pragma once
// Writes small raw videos with FFmpeg's libraries for the tests of video splashes.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace vl::test {

inline void Encode(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, const AVFrame* frame) {
  ASSERT_EQ(avcodec_send_frame(codec, frame), 0);
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(codec, packet) == 0) {
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    ASSERT_EQ(av_interleaved_write_frame(format, packet), 0);
  }
  av_packet_free(&packet);
}

// An AVI of frames raw w x h pictures at 10 a second, picture n filled with colour(n) (0xAARRGGBB).
inline void WriteRawVideo(const std::string& file, int w, int h, int frames, uint32_t (*colour)(int)) {
  AVFormatContext* format = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&format, nullptr, "avi", file.c_str()), 0);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
  ASSERT_TRUE(encoder);
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = w, codec->height = h, codec->pix_fmt = AV_PIX_FMT_BGR24, codec->time_base = {1, 10};
  stream->time_base = {1, 10};
  ASSERT_EQ(avcodec_open2(codec, encoder, nullptr), 0);
  avcodec_parameters_from_context(stream->codecpar, codec);
  ASSERT_GE(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(format, nullptr), 0);
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_BGR24, frame->width = w, frame->height = h;
  ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
  for (int n = 0; n < frames; ++n) {
    const uint32_t c = colour(n);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 3;
        p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
      }
    frame->pts = n;
    Encode(codec, format, stream, frame);
  }
  Encode(codec, format, stream, nullptr);
  av_write_trailer(format);
  avio_closep(&format->pb);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  avformat_free_context(format);
}

} // namespace vl::test
