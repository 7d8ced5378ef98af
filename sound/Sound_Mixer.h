#pragma once
// The mixer: every playing instance goes through its sound's path (the effect chain and the 3D
// placement of the instances summed, then volume in hundredths of a decibel with timed fades, pan),
// then the master volume, into float stereo frames that the audio output pulls. A media-player stream plays
// beside them. Calls come from the game thread while the output pulls from its own, so every entry locks.

#include "platform/Platform_Media.h"
#include "sound/Sound_3D.h"
#include "sound/Sound_Decode.h"
#include "sound/Sound_Effect.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vl {

class CMidiRenderer;

// What a sound plays: decoded frames, or a MIDI file rendered as it plays.
struct RSegment {
  RPcm sg_pcm;
  std::string sg_midi; // the file, when it is MIDI
  bool IsMidi() const { return !sg_midi.empty(); }
};

// Receives every block the mixer produces.
class TMixCapture {
public:
  virtual ~TMixCapture() = default;
  virtual void Write(const float* frames, int32_t count) = 0;
};

// A stream played beside the paths, outside the master volume (the media command interpreter's
// devices): it adds its own frames. Called on the output's thread with the mixer locked.
class TMixStream {
public:
  virtual ~TMixStream() = default;
  virtual void Mix(float* out, int32_t count) = 0;
  // Whether it would add anything now.
  virtual bool Playing() const = 0;
};

class CMixer final : public TAudioSource {
public:
  CMixer();
  ~CMixer() override;

  void Fill(float* frames, int32_t count) override;
  // Passes count frames at once when nothing plays and nothing captures them (false otherwise), so
  // that a long sleep on the virtual clock costs nothing.
  bool SkipSilence(int64_t count) override;

  // Plays a segment on path; a primary segment replaces the primary one playing.
  void Play(int32_t path, std::shared_ptr<const RSegment> segment, bool loop, bool primary);
  // Stops every instance playing on path.
  void Stop(int32_t path);
  bool IsPlaying(int32_t path) const;
  // The path's volume reaches mB hundredths of a decibel after ms milliseconds (0: at once).
  void SetVolume(int32_t path, int32_t mB, int32_t ms);
  // -10000 (left only) .. 10000 (right only).
  void SetPan(int32_t path, int32_t pan);
  // Forgets the path and stops what plays on it.
  void FreePath(int32_t path);
  // Chains the effects of the bit set on the path (0: none); the tail of what played before ends.
  void SetEffects(int32_t path, int32_t bits);
  // Sets the first effect of the type on the path; false when it has none or a value is refused.
  bool SetEffectFields(int32_t path, EEffect type, std::span<const double> values);
  // Places a path in 3D (a 3D sound's path from its first setting on).
  void Set3D(int32_t path, const R3DSound& sound);
  void SetMasterVolume(int32_t mB);
  // The player's own volume over everything the game plays (1 as the game made it).
  void SetPlayerVolume(float gain);
  void SetTempo(float factor);

  // The media player: one stream at a time, for the path of the sound it plays; with loop it starts
  // again each time its length has passed.
  void MediaPlay(int32_t path, std::shared_ptr<const RSegment> segment, bool loop);
  void MediaStop();
  // The path of the sound the player holds, -1 when none; whether it is playing.
  int32_t MediaPath() const;
  bool MediaPlaying() const;

  void AddStream(std::shared_ptr<TMixStream> stream);
  void RemoveStream(const TMixStream* stream);
  // Held while a stream's state changes from outside the output's thread.
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock(m_lock); }

  void StopEverything();
  void SetCapture(TMixCapture* capture);
  // Frames mixed since the mixer was made.
  int64_t FramesMixed() const;

private:
  struct RPath;
  struct RVoice;
  RPath& PathOf(int32_t path);
  // Adds a voice's next frames to out; false when it has ended.
  bool MixVoice(RVoice& voice, float* out, int32_t count, double master);
  // Adds count frames of the voice, scaled, read at the pitch; false when it has ended.
  static bool Render(RVoice& voice, float* out, int32_t count, float left, float right, double pitch);
  // Mixes the paths with effects or 3D: their instances summed, processed, then levelled.
  void MixProcessed(float* out, int32_t count);
  void CountProcessed();

  mutable std::mutex m_lock;
  std::vector<RPath> m_paths;
  std::vector<std::unique_ptr<RVoice>> m_voices;
  std::unique_ptr<RVoice> m_media;
  std::vector<std::shared_ptr<TMixStream>> m_streams;
  int32_t m_mediapath = -1;
  double m_master = 1.0;
  float m_player = 1.0f;
  float m_tempo = 1.0f;
  int64_t m_frames = 0;
  TMixCapture* m_capture = nullptr;
  int32_t m_processed = 0;      // paths with effects or 3D
  std::vector<float> m_scratch; // one such path's sum
};

// Gain of a level in hundredths of a decibel.
double GainOf(double mB);

} // namespace vl
