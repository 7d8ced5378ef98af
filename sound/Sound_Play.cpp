/*
 * Maps the game's sound numbers onto the mixer: each number indexes sl_samples and is also the
 * mixer path its instances play on. Samples that decode as WAVE or MIDI play through mixer paths.
 * The others (type 3) keep their file name and play through the mixer's single media voice, which
 * decodes them on first play. Most entries first call Initialise, which opens the audio device
 * once and tries again on later calls while it fails. AdvanceTo drives the mixer from the clock,
 * through the device when it is open and through an unheard output otherwise.
 */
#include "sound/Sound_Play.h"

#include "library/Resource_Image.h"
#include "platform/Platform.h"
#include "platform/Platform_File.h"
#include "sound/Sound_State.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vl {

namespace fs = std::filesystem;

namespace {

void TraceLine(const std::string& line) {
  if (const auto trace = SoundState().so_host.sdh_trace) trace(line);
}

int32_t RoundEven(double v) {
  // In the default rounding mode nearbyint sends halves to the even integer. Values beyond the
  // int32 range saturate instead of overflowing the cast.
  const double r = std::nearbyint(v);
  return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

// What the media player makes of a file: any audio file libsndfile reads, or MIDI.
std::shared_ptr<const RSegment> MediaSegment(const std::string& file) {
  // An unreadable file gives no segment. MIDI is kept whole for the renderer, and anything else
  // must decode to frames.
  std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) return nullptr;
  auto segment = std::make_shared<RSegment>();
  if (IsMidi(*bytes))
    segment->sg_midi = std::move(*bytes);
  else if (!DecodeAudio(*bytes, segment->sg_pcm))
    return nullptr;
  return segment;
}

} // namespace

void SetSoundTrace(void (*trace)(const std::string& line)) {
  SoundState().so_host.sdh_trace = trace;
}

void SetSoundWaits(bool (*wait)(int64_t microseconds),
                   bool (*videosound)(const std::string& file, std::vector<float>& samples)) {
  SoundState().so_host.sdh_wait = wait;
  SoundState().so_host.sdh_videosound = videosound;
}

CMediaCommands& CSoundLayer::MediaCommands() {
  // Built on first use, on the current mixer. The wait and video-sound hooks are installed only
  // when the host has set them; otherwise RMciHost keeps its own.
  if (!sl_commands) {
    RMciHost host;
    host.mh_resolve = [](std::string_view name) { return GameFile(name); };
    host.mh_trace = TraceLine;
    if (const auto wait = SoundState().so_host.sdh_wait) host.mh_wait = wait;
    if (const auto video = SoundState().so_host.sdh_videosound) host.mh_videosound = video;
    sl_commands = std::make_unique<CMediaCommands>(*sl_mixer, *Services().sv_cd, std::move(host));
  }
  return *sl_commands;
}

CSoundLayer::CSoundLayer() : sl_mixer(std::make_unique<CMixer>()), sl_unheard(CreateClockedAudio()) {
  // The unheard output is attached to the mixer from the start, so AdvanceTo can pull frames
  // before any device opens.
  sl_unheard->Open(RAudioFormat{kMixRate, 2}, *sl_mixer);
}

CSoundLayer::~CSoundLayer() = default;

CSoundLayer& SoundLayer() {
  return SoundState().so_layer.Get();
}

void CSoundLayer::Initialise() {
  // Returns at once once the device is open; until then, every call tries again.
  if (sl_performance) return;
  // Set before the attempt, so Play and IsPlaying accept calls even when no device opened.
  sl_media = true;
  if (Services().sv_audio->Open(RAudioFormat{kMixRate, 2}, *sl_mixer)) {
    sl_device = sl_performance = true;
    // On a real clock it waits 200 ms after opening; a virtual clock skips the wait.
    if (!Clock().IsVirtual()) Clock().SleepMicroseconds(200000);
    return;
  }
  // Shown once: the next operations try the device again without a message each time.
  if (!sl_warned) Dialogs().ShowMessage("No sound device detected. Sounds might not play.");
  sl_warned = true;
}

void CSoundLayer::Shutdown() {
  // The media commands go first, since they were built on the mixer about to be replaced.
  sl_commands.reset();
  if (sl_device) Services().sv_audio->Close();
  sl_samples.clear();
  // A fresh mixer drops every voice, path and stream. The player volume is carried over, and the
  // unheard output is attached to the new mixer.
  sl_mixer = std::make_unique<CMixer>();
  sl_mixer->SetPlayerVolume(sl_playervolume);
  sl_unheard->Open(RAudioFormat{kMixRate, 2}, *sl_mixer);
  sl_device = sl_performance = sl_media = false;
  // Pulled frames restart at 0, matching the new mixer's frame count.
  sl_pulled = 0;
}

bool CSoundLayer::Valid(int32_t index) const {
  return index >= 0 && size_t(index) < sl_samples.size() && sl_samples[size_t(index)].ss_used;
}

const RSoundSample* CSoundLayer::Sample(int32_t index) const {
  return Valid(index) ? &sl_samples[size_t(index)] : nullptr;
}

int32_t CSoundLayer::Allocate(int32_t type) {
  auto free =
      std::find_if(sl_samples.begin(), sl_samples.end(), [](const RSoundSample& s) { return !s.ss_used; });
  // Reuses the first free slot, else appends one, so the indices of live samples never move.
  if (free == sl_samples.end()) free = sl_samples.insert(sl_samples.end(), RSoundSample());
  *free = RSoundSample();
  free->ss_used = true;
  // Without a device, every new sample becomes type 3, the media player's kind.
  free->ss_type = sl_performance ? type : 3;
  return int32_t(free - sl_samples.begin());
}

std::shared_ptr<const RSegment> CSoundLayer::EngineSegment(std::string_view data) {
  auto segment = std::make_shared<RSegment>();
  // MIDI is taken as it is; anything else must be a WAVE that decodes.
  if (IsMidi(data))
    segment->sg_midi = std::string(data);
  else if (!IsWave(data) || !DecodeAudio(data, segment->sg_pcm))
    return nullptr;
  return segment;
}

int32_t CSoundLayer::LoadFromMemory(std::string_view data, int32_t kind) {
  Initialise();
  if (!sl_performance) return -1;
  const int32_t index = Allocate(kind);
  RSoundSample& sample = sl_samples[size_t(index)];
  if (sample.ss_type != 3) {
    sample.ss_segment = EngineSegment(data);
    // A sample the engine cannot decode becomes type 3.
    if (!sample.ss_segment) sample.ss_type = 3;
  }
  if (sample.ss_type == 3) {
    // From memory there is no file to give the media player, so the slot is freed again and -1
    // returned.
    sample = RSoundSample();
    return -1;
  }
  Place(index);
  return index;
}

int32_t CSoundLayer::LoadFromFile(const std::string& file, int32_t kind) {
  Initialise();
  std::error_code ec;
  // A missing or non-regular file fails before any slot is taken.
  if (!fs::is_regular_file(file, ec)) return -1;
  const int32_t index = Allocate(kind);
  RSoundSample& sample = sl_samples[size_t(index)];
  if (sample.ss_type != 3) {
    if (const std::optional<std::string> bytes = ReadWholeFile(file))
      sample.ss_segment = EngineSegment(*bytes);
    if (!sample.ss_segment) sample.ss_type = 3;
  }
  // An undecodable file, or any file loaded without a device, keeps its name for the media player,
  // which also reads the other formats libsndfile handles.
  if (sample.ss_type == 3) sample.ss_file = file;
  Place(index);
  return index;
}

int32_t CSoundLayer::LoadFromPcm(RPcm pcm) {
  Initialise();
  if (!sl_performance) return -1;
  // PCM samples are type 0 and are never placed in 3D.
  const int32_t index = Allocate(0);
  auto segment = std::make_shared<RSegment>();
  segment->sg_pcm = std::move(pcm);
  sl_samples[size_t(index)].ss_segment = std::move(segment);
  return index;
}

// A 3D sound's path places it from the start: at the listener, heard as it is.
void CSoundLayer::Place(int32_t index) {
  // Only type 2 samples are placed; other paths stay plain until effects are set.
  if (sl_samples[size_t(index)].ss_type == 2) sl_mixer->Set3D(index, sl_samples[size_t(index)].ss_3d);
}

void CSoundLayer::FreeSample(int32_t index) {
  if (!Valid(index)) return;
  // The mixer path is freed first, so nothing still plays from the slot being cleared.
  sl_mixer->FreePath(index);
  sl_samples[size_t(index)] = RSoundSample();
}

void CSoundLayer::Play(int32_t index, bool loop) {
  Initialise();
  if (!sl_media || !Valid(index)) return;
  RSoundSample& sample = sl_samples[size_t(index)];
  // Engine samples go to their own path; type 1 plays as the primary segment, replacing the one
  // playing.
  if (sample.ss_type != 3) return sl_mixer->Play(index, sample.ss_segment, loop, sample.ss_type == 1);
  // Names of 127 characters or more are refused with a message, and nothing plays.
  if (sample.ss_file.size() >= 127) return Dialogs().ShowMessage("Music file name too long for player.");
  std::error_code ec;
  if (!fs::is_regular_file(sample.ss_file, ec)) return;
  // Decoded once and cached in the sample. A failed decode is tried again, and traced again, on
  // each later play.
  if (!sample.ss_segment) {
    sample.ss_segment = MediaSegment(sample.ss_file);
    if (!sample.ss_segment) TraceLine("Sound :: cannot decode " + sample.ss_file + ", it plays silence");
  }
  // Even with no segment the player records the path, so Stop and MediaPath still find it.
  sl_mixer->MediaPlay(index, sample.ss_segment, loop);
}

void CSoundLayer::Stop(int32_t index) {
  Initialise();
  if (!Valid(index)) return;
  if (sl_samples[size_t(index)].ss_type != 3) return sl_mixer->Stop(index);
  // A type 3 sample stops the media voice only if the player holds that sample.
  if (sl_mixer->MediaPath() == index) sl_mixer->MediaStop();
}

bool CSoundLayer::IsPlaying(int32_t index) {
  Initialise();
  if (!sl_media || !Valid(index)) return false;
  if (sl_samples[size_t(index)].ss_type == 3)
    return sl_mixer->MediaPath() == index && sl_mixer->MediaPlaying();
  return sl_mixer->IsPlaying(index);
}

void CSoundLayer::StopAll() {
  // Stop skips free slots on its own.
  for (int32_t i = 0; i < int32_t(sl_samples.size()); ++i) Stop(i);
}

// A level outside full and silence would be a gain above full or an invalid one: the level stays
// between -96 dB and 0 dB, the pan between the two sides.
void CSoundLayer::SetVolume(int32_t index, int32_t time, double value) {
  Initialise();
  if (!Valid(index) || sl_samples[size_t(index)].ss_type == 3) return;
  // value 1 gives 0 mB, 0.5 gives -4800, and 0 gives -9600; values outside 0..1 land on those
  // ends.
  const int32_t mB = std::clamp(RoundEven(value * 9600) - 9600, -9600, 0);
  sl_mixer->SetVolume(index, mB, time);
}

void CSoundLayer::SetPan(int32_t index, double value) {
  Initialise();
  if (!Valid(index) || sl_samples[size_t(index)].ss_type == 3) return;
  // value -1..1 maps linearly onto -10000..10000; for example, 0.25 gives 2500.
  sl_mixer->SetPan(index, std::clamp(RoundEven(value * 10000), -10000, 10000));
}

void CSoundLayer::SetGlobalVolume(double value) {
  Initialise();
  // value 1 gives 1000 (the mixer's full level) and 0.5 gives -4500; anything at or below 0 gives
  // -10000.
  sl_mixer->SetMasterVolume(std::clamp(RoundEven(value * 11000 - 10000), -10000, 1000));
}

void CSoundLayer::SetPlayerVolume(double value) {
  // Also kept here so that Shutdown's new mixer starts with it. It needs no device, so there is no
  // Initialise.
  sl_playervolume = float(std::clamp(value, 0.0, 1.0));
  sl_mixer->SetPlayerVolume(sl_playervolume);
}

void CSoundLayer::SetTempo(double factor) {
  Initialise();
  // Held to 0.01..100 before the MIDI renderers see it.
  sl_mixer->SetTempo(std::clamp(float(factor), 0.01f, 100.0f));
}

// Our mixer loads whole files by name, so the folder is only kept.
void CSoundLayer::SetSearchDirectory(const std::string& folder) {
  Initialise();
  sl_searchfolder = folder;
}

void CSoundLayer::SetEffects(int32_t index, int32_t bits) {
  Initialise();
  if (!Valid(index) || sl_samples[size_t(index)].ss_type == 3) return;
  sl_mixer->SetEffects(index, bits);
}

void CSoundLayer::SetEffectFields(int32_t index, EEffect type, std::span<const double> values) {
  Initialise();
  if (!Valid(index) || sl_samples[size_t(index)].ss_type == 3) return;
  if (!sl_mixer->SetEffectFields(index, type, values)) TraceLine("Sound :: effect settings not taken");
}

// Without an open output the mixer is still pulled, unheard, so that captures and the ends of
// sounds follow the clock.
void CSoundLayer::AdvanceTo(int64_t microseconds) {
  // Seconds and the remainder are converted apart, so microseconds * kMixRate cannot overflow. For
  // example, 2,500,000 µs gives 2 * kMixRate + kMixRate / 2 frames.
  const int64_t due = microseconds / 1000000 * kMixRate + microseconds % 1000000 * kMixRate / 1000000;
  // A time that has not moved forward pulls nothing. Otherwise only the new frames are pulled,
  // from the open device or else the unheard output, and sl_pulled records how far.
  if (due <= sl_pulled) return;
  (sl_device ? *Services().sv_audio : *sl_unheard).Pull(due - sl_pulled);
  sl_pulled = due;
}

void CSoundLayer::SetCapture(TMixCapture* capture) {
  // Set on the current mixer only: the mixer made by Shutdown starts with no capture.
  sl_mixer->SetCapture(capture);
}

} // namespace vl
