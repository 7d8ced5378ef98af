// Videos decode picture by picture, exactly for raw video, and rewind for looping.
#include "platform/Platform_Video.h"
#include "tests/support/Test_Support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

uint32_t Colour(int n) {
  return 0xFF000000u | uint32_t(40 * n) << 16 | uint32_t(255 - 40 * n) << 8 | 7u;
}

void Encode(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, const AVFrame* frame) {
  ASSERT_EQ(avcodec_send_frame(codec, frame), 0);
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(codec, packet) == 0) {
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    ASSERT_EQ(av_interleaved_write_frame(format, packet), 0);
  }
  av_packet_free(&packet);
}

// An AVI of frames raw 8 x 6 pictures, picture n filled with Colour(n).
void WriteRawVideo(const std::string& file, int frames) {
  AVFormatContext* format = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&format, nullptr, "avi", file.c_str()), 0);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
  ASSERT_TRUE(encoder);
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = 8, codec->height = 6, codec->pix_fmt = AV_PIX_FMT_BGR24, codec->time_base = {1, 10};
  stream->time_base = {1, 10};
  ASSERT_EQ(avcodec_open2(codec, encoder, nullptr), 0);
  avcodec_parameters_from_context(stream->codecpar, codec);
  ASSERT_GE(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(format, nullptr), 0);
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_BGR24, frame->width = 8, frame->height = 6;
  ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
  for (int n = 0; n < frames; ++n) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 3;
        p[0] = 7, p[1] = uint8_t(255 - 40 * n), p[2] = uint8_t(40 * n);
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

TEST(Video, DecodesEveryPictureAndRewinds) {
  TScratchDir dir;
  const std::string file = (dir.Path() / "v.avi").string();
  WriteRawVideo(file, 4);
  std::string why;
  const std::unique_ptr<TVideo> video = OpenVideo(file, why);
  ASSERT_TRUE(video) << why;
  EXPECT_EQ(video->Width(), 8);
  EXPECT_EQ(video->Height(), 6);
  RVideoPicture picture;
  for (int n = 0; n < 4; ++n) {
    ASSERT_TRUE(video->NextPicture(picture)) << n;
    ASSERT_EQ(picture.vp_pixels.size(), 48u);
    EXPECT_EQ(picture.vp_pixels[0], Colour(n)) << n;
    EXPECT_EQ(picture.vp_pixels[47], Colour(n)) << n;
    EXPECT_DOUBLE_EQ(picture.vp_seconds, n / 10.0);
  }
  EXPECT_FALSE(video->NextPicture(picture));
  ASSERT_TRUE(video->Rewind());
  ASSERT_TRUE(video->NextPicture(picture));
  EXPECT_EQ(picture.vp_pixels[0], Colour(0));
}

TEST(Video, WhatIsNoVideoSaysWhy) {
  TScratchDir dir;
  std::ofstream(dir.Path() / "text.avi") << "not a video at all";
  for (const std::string& file :
       {(dir.Path() / "text.avi").string(), (dir.Path() / "missing.avi").string()}) {
    std::string why;
    EXPECT_FALSE(OpenVideo(file, why)) << file;
    EXPECT_FALSE(why.empty());
  }
}

} // namespace
} // namespace vl::test
