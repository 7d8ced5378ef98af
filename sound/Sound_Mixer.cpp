/*
 * Mixes every playing instance into float stereo frames under one lock, shared by the game-thread
 * setters and the output's Fill. Each instance (RVoice) belongs to a path (RPath) indexed by the
 * caller's number. PathOf grows the path table on demand, and entries are reset but never removed.
 * Plain paths are levelled per voice in MixVoice, while paths with effects or 3D are summed into
 * m_scratch, processed and levelled once in MixProcessed. m_frames counts every frame filled or
 * skipped and is the time base for volume fades, so setters read it to start a fade where the
 * previous one stood.
 */
#include "sound/Sound_Mixer.h"

#include "sound/Sound_Midi.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {
// Gains change at most once per this many frames (1.5 ms): fine enough for fades, cheap enough for
// many voices.
constexpr int32_t kChunk = 64;
// After its last instance a path's effects ring on (echoes, reverb) until they have been silent
// for longer than the longest echo, and never longer than half a minute.
constexpr int64_t kQuietFrames = kMixRate * 21 / 10, kLongestRing = int64_t(kMixRate) * 30;
constexpr float kSilent = 1e-5f; // -100 dB
} // namespace

// Converts hundredths of a decibel to an amplitude factor: 0 gives 1, -600 gives 10^-0.3 (about
// 0.50), and -2000 gives 0.1.
double GainOf(double mB) {
  return std::pow(10.0, mB / 2000.0);
}

struct CMixer::RPath {
  double p_from = 0, p_to = 0; // levels in hundredths of a decibel
  int64_t p_start = 0, p_length = 0;
  int32_t p_pan = 0;
  std::unique_ptr<CEffectChain> p_chain;
  bool p_3d = false;
  R3DHeard p_heard;
  int64_t p_ringing = 0, p_quiet = 0; // frames its effects may still ring, and have been silent
  bool Processed() const { return p_chain || p_3d; }
  // A linear fade from p_from at p_start to p_to after p_length frames; with no length, or once it
  // has passed, the target holds. For example, from -1000 to 0 over 1000 frames gives -750 at 250
  // frames in.
  double Level(int64_t at) const {
    if (p_length <= 0 || at >= p_start + p_length) return p_to;
    return p_from + (p_to - p_from) * double(at - p_start) / double(p_length);
  }
};

struct CMixer::RVoice {
  int32_t v_path = -1;
  std::shared_ptr<const RSegment> v_segment;
  size_t v_pos = 0;
  double v_at = 0; // the position when read at a pitch
  bool v_loop = false;
  bool v_ended = false;
  bool v_primary = false;
  std::unique_ptr<CMidiRenderer> v_midi;
};

CMixer::CMixer() = default;
CMixer::~CMixer() = default;

CMixer::RPath& CMixer::PathOf(int32_t path) {
  // Grows the table so the path has an entry, adding default entries for every number below it;
  // the table never shrinks.
  if (size_t(path) >= m_paths.size()) m_paths.resize(size_t(path) + 1);
  return m_paths[size_t(path)];
}

bool CMixer::Render(RVoice& voice, float* out, int32_t count, float left, float right, double pitch) {
  // A MIDI voice renders its own frames and ignores pitch.
  if (voice.v_midi) return voice.v_midi->Mix(out, count, left, right);
  const RPcm& pcm = voice.v_segment->sg_pcm;
  const size_t frames = pcm.Frames();
  // An empty segment ends at once, before any index into the samples.
  if (frames == 0) return false;
  const float* in = pcm.pc_samples.data();
  // At pitch 1 frames are copied one by one. A looping voice wraps to frame 0; any other voice
  // ends mid-block and leaves the rest of out untouched.
  if (pitch == 1) {
    for (int32_t i = 0; i < count; ++i) {
      if (voice.v_pos >= frames) {
        if (!voice.v_loop) return false;
        voice.v_pos = 0;
      }
      out[2 * i] += in[2 * voice.v_pos] * left;
      out[2 * i + 1] += in[2 * voice.v_pos + 1] * right;
      ++voice.v_pos;
    }
    // True while frames remain, so a voice that ends exactly at the block's end reports its end on
    // this call rather than the next.
    return voice.v_pos < frames || voice.v_loop;
  }
  // Between two frames, the line between them.
  for (int32_t i = 0; i < count; ++i) {
    if (voice.v_at >= double(frames)) {
      if (!voice.v_loop) return false;
      // Subtracting rather than resetting to 0 keeps the fraction of a frame carried over by the
      // pitch step.
      voice.v_at -= double(frames);
    }
    const auto at = size_t(voice.v_at);
    const auto frac = float(voice.v_at - double(at));
    // The last frame interpolates towards frame 0 when looping, and towards itself otherwise, so
    // nothing is read past the end.
    const size_t next = at + 1 < frames ? at + 1 : voice.v_loop ? 0 : at;
    out[2 * i] += (in[2 * at] + (in[2 * next] - in[2 * at]) * frac) * left;
    out[2 * i + 1] += (in[2 * at + 1] + (in[2 * next + 1] - in[2 * at + 1]) * frac) * right;
    voice.v_at += pitch;
  }
  return voice.v_at < double(frames) || voice.v_loop;
}

bool CMixer::MixVoice(RVoice& voice, float* out, int32_t count, double master) {
  RPath& path = PathOf(voice.v_path);
  for (int32_t done = 0; done < count;) {
    // The level is read again every kChunk frames, at the frame where that chunk starts, so a fade
    // moves in steps of kChunk frames rather than once per block.
    const int32_t n = std::min(kChunk, count - done);
    const double gain = GainOf(path.Level(m_frames + done)) * master;
    // Pan only ever lowers one side. A pan of 2000 scales left by GainOf(-2000) = 0.1 and leaves
    // right at full; a negative pan does the same to the right.
    const auto left = float(gain * (path.p_pan > 0 ? GainOf(-path.p_pan) : 1.0));
    const auto right = float(gain * (path.p_pan < 0 ? GainOf(path.p_pan) : 1.0));
    // A voice that ends mid-block stops the loop, and Fill then removes it.
    if (!Render(voice, out + 2 * done, n, left, right, 1)) return false;
    done += n;
  }
  return true;
}

void CMixer::MixProcessed(float* out, int32_t count) {
  for (size_t k = 0; k < m_paths.size(); ++k) {
    RPath& path = m_paths[k];
    if (!path.Processed()) continue;
    bool live = false;
    // A path is live while any voice is on it. Once none is, it is still mixed while its effects
    // ring.
    for (const std::unique_ptr<RVoice>& v : m_voices) live |= size_t(v->v_path) == k;
    if (!live && path.p_ringing <= 0) continue;
    // Voices are summed at unit gain, so the chain and the 3D pitch see the raw sum; level, pan
    // and master are applied afterwards.
    m_scratch.assign(2 * size_t(count), 0.0f);
    for (const std::unique_ptr<RVoice>& v : m_voices)
      if (size_t(v->v_path) == k)
        v->v_ended = !Render(*v, m_scratch.data(), count, 1, 1, path.p_3d ? path.p_heard.h3_pitch : 1);
    if (path.p_chain) {
      path.p_chain->Process(m_scratch.data(), count);
      const float peak = *std::max_element(m_scratch.begin(), m_scratch.end(),
                                           [](float a, float b) { return std::abs(a) < std::abs(b); });
      // The processed block's peak decides silence. Quiet frames accumulate only while every
      // sample stays below kSilent, and any louder block restarts the count.
      path.p_quiet = std::abs(peak) < kSilent ? path.p_quiet + count : 0;
      // While voices play, the ring budget stays at kLongestRing. After that it counts down by
      // each block, and drops to 0 once the path has been quiet for longer than kQuietFrames. A 3D
      // path with no chain keeps 0 and is skipped as soon as its voices end.
      path.p_ringing = live ? kLongestRing : path.p_quiet > kQuietFrames ? 0 : path.p_ringing - count;
    }
    // Levelled in kChunk steps as in MixVoice, with the 3D side gains applied on top of pan.
    for (int32_t done = 0; done < count; done += kChunk) {
      const int32_t n = std::min(kChunk, count - done);
      const double gain = GainOf(path.Level(m_frames + done)) * m_master;
      const auto left = float(gain * (path.p_pan > 0 ? GainOf(-path.p_pan) : 1.0) * path.p_heard.h3_left);
      const auto right = float(gain * (path.p_pan < 0 ? GainOf(path.p_pan) : 1.0) * path.p_heard.h3_right);
      for (int32_t i = done; i < done + n; ++i) {
        out[2 * i] += m_scratch[2 * size_t(i)] * left;
        out[2 * i + 1] += m_scratch[2 * size_t(i) + 1] * right;
      }
    }
  }
}

void CMixer::CountProcessed() {
  // Cached so that Fill and SkipSilence skip MixProcessed and the ring scan when no path has
  // effects or 3D. SetEffects, Set3D and FreePath refresh it.
  m_processed =
      int32_t(std::count_if(m_paths.begin(), m_paths.end(), [](const RPath& p) { return p.Processed(); }));
}

void CMixer::Fill(float* frames, int32_t count) {
  // Zeroed first: every source below adds into the block, and a block where nothing plays must
  // come out as silence.
  std::fill(frames, frames + 2 * size_t(count), 0.0f);
  std::lock_guard lock(m_lock);
  // Silence needs no clamping: an idle game, or a long sleep on the virtual clock, costs a fill.
  const bool streaming =
      std::any_of(m_streams.begin(), m_streams.end(), [](const auto& s) { return s->Playing(); });
  if (!m_voices.empty() || m_media || m_processed > 0 || streaming) {
    // Order of mixing: streams, then processed paths, then plain voices, then the media voice, all
    // before the player gain and the clamp.
    for (const std::shared_ptr<TMixStream>& stream : m_streams) stream->Mix(frames, count);
    if (m_processed > 0) MixProcessed(frames, count);
    std::erase_if(m_voices, [&](const std::unique_ptr<RVoice>& v) {
      // Plain voices are mixed inside the predicate, so one pass both renders them and drops those
      // that ended.
      return PathOf(v->v_path).Processed() ? v->v_ended : !MixVoice(*v, frames, count, m_master);
    });
    // The media player is a device of its own: the master volume does not reach it.
    if (m_media && !MixVoice(*m_media, frames, count, 1.0)) m_media.reset();
    // The player gain scales everything, streams and media included; each sample is then held
    // within -1..1.
    for (int32_t i = 0; i < 2 * count; ++i) frames[i] = std::clamp(frames[i] * m_player, -1.0f, 1.0f);
  }
  // The frame count advances even for silence, keeping fades and FramesMixed in step, and the
  // capture receives every block.
  m_frames += count;
  if (m_capture) m_capture->Write(frames, count);
}

bool CMixer::SkipSilence(int64_t count) {
  std::lock_guard lock(m_lock);
  // Anything that could add a frame, or a capture that must see the frames, makes the caller Fill
  // instead.
  if (!m_voices.empty() || m_media || m_capture) return false;
  if (std::any_of(m_streams.begin(), m_streams.end(), [](const auto& s) { return s->Playing(); }))
    return false;
  if (m_processed > 0 &&
      std::any_of(m_paths.begin(), m_paths.end(), [](const RPath& p) { return p.p_ringing > 0; }))
    return false;
  // Skipped frames count like filled ones, so a fade that was running completes during the skip.
  m_frames += count;
  return true;
}

namespace {
std::unique_ptr<CMidiRenderer> RendererFor(const RSegment& segment, bool loop, float tempo) {
  // Null both for a PCM segment and for a MIDI file CMidiRenderer cannot play; callers tell these
  // apart with IsMidi.
  return segment.IsMidi() ? CMidiRenderer::Create(segment.sg_midi, loop, tempo) : nullptr;
}
} // namespace

void CMixer::Play(int32_t path, std::shared_ptr<const RSegment> segment, bool loop, bool primary) {
  if (!segment || path < 0) return;
  auto voice = std::make_unique<RVoice>();
  voice->v_path = path, voice->v_loop = loop, voice->v_primary = primary;
  // The synthesizer loads its SoundFont before the lock, so the output never waits for that.
  float tempo;
  {
    std::lock_guard lock(m_lock);
    tempo = m_tempo;
  }
  // Built with the tempo read above, so a MIDI voice starts at the current tempo.
  voice->v_midi = RendererFor(*segment, loop, tempo);
  // A MIDI segment whose renderer could not be made is not queued.
  if (segment->IsMidi() && !voice->v_midi) return;
  voice->v_segment = std::move(segment);
  std::lock_guard lock(m_lock);
  // Creates the path entry before the voice arrives.
  PathOf(path);
  // A primary segment removes every primary voice on every path, not only on this one.
  if (primary) std::erase_if(m_voices, [](const std::unique_ptr<RVoice>& v) { return v->v_primary; });
  m_voices.push_back(std::move(voice));
}

// Stopping silences the path at once: its effects' tails end too.
void CMixer::Stop(int32_t path) {
  std::lock_guard lock(m_lock);
  std::erase_if(m_voices, [path](const std::unique_ptr<RVoice>& v) { return v->v_path == path; });
  if (size_t(path) < m_paths.size()) {
    RPath& p = m_paths[size_t(path)];
    // Resetting the chain drops its echo and reverb state, so a later Play starts without the old
    // tail.
    if (p.p_chain) p.p_chain->Reset();
    p.p_ringing = 0;
  }
}

bool CMixer::IsPlaying(int32_t path) const {
  std::lock_guard lock(m_lock);
  return std::any_of(m_voices.begin(), m_voices.end(),
                     [path](const std::unique_ptr<RVoice>& v) { return v->v_path == path; });
}

void CMixer::SetVolume(int32_t path, int32_t mB, int32_t ms) {
  if (path < 0) return;
  std::lock_guard lock(m_lock);
  RPath& p = PathOf(path);
  // The new fade starts from the level reached now. Interrupting a fade from -1000 to 0 halfway
  // starts the next one from -500.
  p.p_from = p.Level(m_frames);
  p.p_to = mB;
  p.p_start = m_frames;
  // Milliseconds become frames as ms * kMixRate / 1000, rounded down; 0 or a negative value sets
  // the level at once.
  p.p_length = ms > 0 ? int64_t(ms) * kMixRate / 1000 : 0;
}

void CMixer::SetPan(int32_t path, int32_t pan) {
  if (path < 0) return;
  std::lock_guard lock(m_lock);
  PathOf(path).p_pan = pan;
}

void CMixer::FreePath(int32_t path) {
  std::lock_guard lock(m_lock);
  std::erase_if(m_voices, [path](const std::unique_ptr<RVoice>& v) { return v->v_path == path; });
  // The media voice goes only when it holds this path.
  if (m_mediapath == path) m_media.reset(), m_mediapath = -1;
  // The entry is reset to defaults rather than erased, so the other paths keep their numbers.
  if (size_t(path) < m_paths.size()) m_paths[size_t(path)] = RPath();
  CountProcessed();
}

void CMixer::SetEffects(int32_t path, int32_t bits) {
  if (path < 0) return;
  // Made before the lock: libsox allocates as it starts its effects.
  auto chain = bits != 0 ? std::make_unique<CEffectChain>(bits) : nullptr;
  std::lock_guard lock(m_lock);
  RPath& p = PathOf(path);
  p.p_chain = std::move(chain);
  // A new chain starts with no tail to ring out.
  p.p_ringing = p.p_quiet = 0;
  CountProcessed();
}

bool CMixer::SetEffectFields(int32_t path, EEffect type, std::span<const double> values) {
  std::lock_guard lock(m_lock);
  if (path < 0 || size_t(path) >= m_paths.size() || !m_paths[size_t(path)].p_chain) return false;
  return m_paths[size_t(path)].p_chain->SetFirst(type, values);
}

void CMixer::Set3D(int32_t path, const R3DSound& sound) {
  if (path < 0) return;
  // Worked out before taking the lock. The path then stays 3D until FreePath resets it.
  const R3DHeard heard = Hear3D(sound);
  std::lock_guard lock(m_lock);
  RPath& p = PathOf(path);
  p.p_3d = true;
  p.p_heard = heard;
  CountProcessed();
}

// The master level starts at +10 dB; that is our full level, so the ten decibels are headroom
// rather than a gain that would clip every loud sound.
void CMixer::SetMasterVolume(int32_t mB) {
  std::lock_guard lock(m_lock);
  // mB 1000 gives gain 1, and mB 0 gives about 0.316.
  m_master = GainOf(mB - 1000);
}

void CMixer::SetPlayerVolume(float gain) {
  std::lock_guard lock(m_lock);
  m_player = gain;
}

void CMixer::SetTempo(float factor) {
  std::lock_guard lock(m_lock);
  m_tempo = factor;
  // Only MIDI renderers follow the tempo; PCM voices keep their own speed.
  for (const std::unique_ptr<RVoice>& v : m_voices)
    if (v->v_midi) v->v_midi->SetTempo(factor);
  if (m_media && m_media->v_midi) m_media->v_midi->SetTempo(factor);
}

void CMixer::MediaPlay(int32_t path, std::shared_ptr<const RSegment> segment, bool loop) {
  auto voice = std::make_unique<RVoice>();
  voice->v_path = path, voice->v_loop = loop;
  // A new media renderer starts at tempo 1 rather than m_tempo; SetTempo reaches it only on a
  // later call.
  if (segment) voice->v_midi = RendererFor(*segment, loop, 1.0f);
  voice->v_segment = std::move(segment);
  std::lock_guard lock(m_lock);
  PathOf(path);
  // The path is recorded even when the voice is dropped, so MediaPath reports it while
  // MediaPlaying is false.
  m_mediapath = path;
  // A file the player cannot decode is held but plays silence.
  const bool audible = voice->v_segment && (voice->v_midi || !voice->v_segment->IsMidi());
  // Replaces any media voice that was playing.
  m_media = audible ? std::move(voice) : nullptr;
}

void CMixer::MediaStop() {
  std::lock_guard lock(m_lock);
  m_media.reset();
}

int32_t CMixer::MediaPath() const {
  std::lock_guard lock(m_lock);
  return m_mediapath;
}

bool CMixer::MediaPlaying() const {
  std::lock_guard lock(m_lock);
  return m_media != nullptr;
}

void CMixer::AddStream(std::shared_ptr<TMixStream> stream) {
  std::lock_guard lock(m_lock);
  m_streams.push_back(std::move(stream));
}

void CMixer::RemoveStream(const TMixStream* stream) {
  std::lock_guard lock(m_lock);
  std::erase_if(m_streams, [stream](const auto& s) { return s.get() == stream; });
}

void CMixer::StopEverything() {
  std::lock_guard lock(m_lock);
  // Clears voices and media and ends every tail, but keeps each path's level, pan, effects and 3D
  // placement, as well as the streams and capture.
  m_voices.clear();
  for (RPath& p : m_paths) {
    if (p.p_chain) p.p_chain->Reset();
    p.p_ringing = 0;
  }
  m_media.reset();
  m_mediapath = -1;
}

void CMixer::SetCapture(TMixCapture* capture) {
  std::lock_guard lock(m_lock);
  m_capture = capture;
}

int64_t CMixer::FramesMixed() const {
  std::lock_guard lock(m_lock);
  return m_frames;
}

} // namespace vl
