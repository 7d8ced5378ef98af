#pragma once
// The playback layer: the loaded samples, the output the mixer plays through, and the operations
// that sound resources and the sound_ functions use. Kinds 0..2 play through the mixer's paths;
// kind 3, and anything the mixer cannot load, plays through the media player from a file.

#include "sound/Sound_Mci.h"
#include "sound/Sound_Mixer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct RSoundSample {
  bool ss_used = false;
  int32_t ss_type = 0; // as the sound kinds; 3 for what the media player plays
  std::shared_ptr<const RSegment> ss_segment;
  std::string ss_file; // type 3
  R3DSound ss_3d;      // type 2
};

class CSoundLayer {
public:
  CSoundLayer();
  ~CSoundLayer();

  // Opens the output and readies the mixer; until a device opens (or when headless) the mixer is
  // pulled by the game's clock. Every operation below initialises first.
  void Initialise();
  bool HasPerformance() const { return sl_performance; }
  // Frees every sample and closes the output.
  void Shutdown();

  // A sample slot, or -1 when the mixer cannot play the data.
  int32_t LoadFromMemory(std::string_view data, int32_t kind);
  // A sample slot, or -1 when the file does not exist.
  int32_t LoadFromFile(const std::string& file, int32_t kind);
  // A sample slot of a normal sound holding decoded frames (a video's sound track), or -1 when the
  // mixer cannot play.
  int32_t LoadFromPcm(RPcm pcm);
  void FreeSample(int32_t index);
  void Play(int32_t index, bool loop);
  void Stop(int32_t index);
  bool IsPlaying(int32_t index);
  void StopAll();
  // value 1 is full volume, 0 silence; reached over time milliseconds.
  void SetVolume(int32_t index, int32_t time, double value);
  void SetPan(int32_t index, double value);
  void SetGlobalVolume(double value);
  // The player's volume, 0..1, kept for the mixers to come.
  void SetPlayerVolume(double value);
  void SetTempo(double factor);
  void SetSearchDirectory(const std::string& folder);
  // Not for type 3: chains the effects of the bit set (0 clears the chain).
  void SetEffects(int32_t index, int32_t bits);
  // Sets the first effect of the type in the sample's chain, when it has one.
  void SetEffectFields(int32_t index, EEffect type, std::span<const double> values);
  // Changes the 3D settings of a type 2 sample; others are unaffected.
  template <class F>
  void Change3D(int32_t index, F&& change) {
    Initialise();
    if (!Valid(index) || sl_samples[size_t(index)].ss_type != 2) return;
    change(sl_samples[size_t(index)].ss_3d);
    sl_mixer->Set3D(index, sl_samples[size_t(index)].ss_3d);
  }

  // Mixes up to this time of the game's clock (from its start) where no device pulls the mixer.
  void AdvanceTo(int64_t microseconds);
  void SetCapture(TMixCapture* capture);
  CMixer& Mixer() { return *sl_mixer; }
  // The media command interpreter, on the platform's CD drive, made at its first use.
  CMediaCommands& MediaCommands();
  const RSoundSample* Sample(int32_t index) const;

private:
  bool Valid(int32_t index) const;
  int32_t Allocate(int32_t type);
  void Place(int32_t index);
  // Decodes what the mixer plays on its paths: WAV and MIDI files; null for anything else.
  static std::shared_ptr<const RSegment> EngineSegment(std::string_view data);

  std::unique_ptr<CMixer> sl_mixer;
  std::unique_ptr<CMediaCommands> sl_commands; // plays through sl_mixer
  std::unique_ptr<TAudioOutput> sl_unheard;    // pulls the mixer while no output is open
  std::vector<RSoundSample> sl_samples;
  bool sl_media = false;       // the media player exists
  bool sl_performance = false; // the mixer's paths can be used
  bool sl_device = false;      // the output is open
  bool sl_warned = false;
  int64_t sl_pulled = 0; // frames the clock has pulled
  float sl_playervolume = 1;
  std::string sl_searchfolder;
};

CSoundLayer& SoundLayer();
// Writes one line to the trace log, when the runner keeps one.
void SetSoundTrace(void (*trace)(const std::string& line));
// How media commands wait for their media to end, and find a video's sound (both may be null).
void SetSoundWaits(bool (*wait)(int64_t microseconds),
                   bool (*videosound)(const std::string& file, std::vector<float>& samples));

} // namespace vl
