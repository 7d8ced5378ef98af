/*
 * Builds test videos with FFmpeg. WriteRawVideo sets up an AVI muxer with an uncompressed BGR24
 * video stream and, when asked, a mono 16-bit PCM stream, then writes the header. For each picture
 * it fills one frame with a single colour and, with sound, a tenth of a second of tone, and hands
 * each frame to Encode. Encode sends a frame to an encoder and drains every packet it yields into
 * the muxer, rescaled to the stream's time base; a null frame flushes the encoder. Both streams
 * are flushed before the trailer is written and everything is freed.
 */
#pragma once
// Writes small raw videos with FFmpeg's libraries for the tests of video splashes.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace vl::test {

inline void Encode(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, const AVFrame* frame) {
  ASSERT_EQ(avcodec_send_frame(codec, frame), 0);
  AVPacket* packet = av_packet_alloc();
  // Drains until the encoder wants more input or reports its end; each packet's timestamps go from
  // the codec's ticks to the stream's.
  while (avcodec_receive_packet(codec, packet) == 0) {
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    ASSERT_EQ(av_interleaved_write_frame(format, packet), 0);
  }
  av_packet_free(&packet);
}

// An AVI of frames raw w x h pictures at 10 a second, picture n filled with colour(n) (0xAARRGGBB);
// with toneRate, a mono 16-bit sound track at that rate beside them: a 440 Hz tone at half scale.
inline void WriteRawVideo(const std::string& file, int w, int h, int frames, uint32_t (*colour)(int),
                          int toneRate = 0) {
  AVFormatContext* format = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&format, nullptr, "avi", file.c_str()), 0);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
  ASSERT_TRUE(encoder);
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = w, codec->height = h, codec->pix_fmt = AV_PIX_FMT_BGR24, codec->time_base = {1, 10};
  stream->time_base = {1, 10};
  ASSERT_EQ(avcodec_open2(codec, encoder, nullptr), 0);
  // The stream's parameters are copied only after the codec is opened, so the muxer sees the
  // opened codec's settings.
  avcodec_parameters_from_context(stream->codecpar, codec);
  AVStream* audio = nullptr;
  AVCodecContext* sound = nullptr;
  if (toneRate > 0) {
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    ASSERT_TRUE(pcm);
    audio = avformat_new_stream(format, nullptr);
    sound = avcodec_alloc_context3(pcm);
    sound->sample_fmt = AV_SAMPLE_FMT_S16, sound->sample_rate = toneRate, sound->time_base = {1, toneRate};
    av_channel_layout_default(&sound->ch_layout, 1);
    audio->time_base = {1, toneRate};
    ASSERT_EQ(avcodec_open2(sound, pcm, nullptr), 0);
    avcodec_parameters_from_context(audio->codecpar, sound);
  }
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
        // BGR24 stores blue first: for 0xAARRGGBB, blue is the low byte, green the next and red
        // the third; alpha is dropped.
        p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
      }
    frame->pts = n;
    Encode(codec, format, stream, frame);
    if (!sound) continue;
    // A tenth of a second of the tone with each picture.
    AVFrame* chunk = av_frame_alloc();
    chunk->format = AV_SAMPLE_FMT_S16, chunk->nb_samples = toneRate / 10, chunk->sample_rate = toneRate;
    av_channel_layout_default(&chunk->ch_layout, 1);
    ASSERT_EQ(av_frame_get_buffer(chunk, 0), 0);
    auto* samples = reinterpret_cast<int16_t*>(chunk->data[0]);
    for (int k = 0; k < chunk->nb_samples; ++k) {
      // Time runs on across pictures: at 8000 Hz each picture carries 800 samples, so picture 2
      // starts at sample 1600, 0.2 s into the tone.
      const double t = double(n * (toneRate / 10) + k) / toneRate;
      // 16384 is half of the 16-bit full scale of 32768.
      samples[k] = int16_t(16384 * std::sin(2 * 3.141592653589793 * 440 * t));
    }
    chunk->pts = int64_t(n) * (toneRate / 10);
    Encode(sound, format, audio, chunk);
    av_frame_free(&chunk);
  }
  Encode(codec, format, stream, nullptr);
  if (sound) Encode(sound, format, audio, nullptr);
  av_write_trailer(format);
  avio_closep(&format->pb);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  avcodec_free_context(&sound);
  avformat_free_context(format);
}

} // namespace vl::test
