/*
 * Parses media command strings into a verb, a device and the words after them, and runs them
 * against devices kept by lower-case alias, each of which is also a mixer stream. The three device
 * kinds share their play state in CMciDevice: sound decoded whole into memory, MIDI rendered by a
 * synthesizer, and the CD drive. The mixer reads that state in Mix, so commands change it only
 * with the mixer locked. Slow work runs with the lock released: reading files, building the
 * synthesizer in Cue, and waiting for the end. A play runs Cue first, then Start under the lock,
 * which calls Rewind on the source. Positions are frames of the mix rate, written and read as
 * milliseconds, MSF or TMSF text.
 */
#include "sound/Sound_Mci.h"

#include "platform/Platform_File.h"
#include "sound/Sound_Decode.h"
#include "sound/Sound_Midi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace vl {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class EState { Stopped, Playing, Paused };
enum class EFormat { Milliseconds, Msf, Tmsf };

// Sector counts become frames by multiplying by this, and frames become sectors by dividing by it,
// which rounds down.
constexpr int64_t kFramesPerSector = kCdSectorFrames;

// Pads to at least two digits and never cuts: 7 gives "07" and 123 gives "123".
std::string TwoDigits(int64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(v));
  return text;
}

// Splits a sector count into minutes, seconds and the sectors left within that second. The minutes
// are not wrapped at 60.
std::string MsfText(int64_t sectors) {
  return TwoDigits(sectors / (60 * kCdSectorsPerSecond)) + ":" +
         TwoDigits(sectors / kCdSectorsPerSecond % 60) + ":" + TwoDigits(sectors % kCdSectorsPerSecond);
}

// A whole number of at most nine digits, the whole text.
std::optional<int64_t> Number(std::string_view text) {
  // Nine digits keep the value under 10^9. Signs, blanks and every other character fail the digit
  // test below.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Up to `most` numbers separated by colons.
std::optional<std::vector<int64_t>> Fields(std::string_view text, size_t most) {
  std::vector<int64_t> fields;
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    const std::optional<int64_t> v = Number(text.substr(start, colon - start));
    // The count is checked before the push, so the call fails on the piece after `most`: with most
    // 3, "1:2:3:4" fails while "12:30" gives {12, 30}. An empty piece, as in "1::2" or a trailing
    // colon, fails in Number.
    if (!v || fields.size() == most) return std::nullopt;
    fields.push_back(*v);
    if (colon == std::string_view::npos) return fields;
    start = colon + 1;
  }
}

} // namespace

// A device: where it plays from and to, whether it plays, at what volume. Positions are frames of
// the mix rate. Everything but the constructor runs with the mixer locked.
class CMciDevice : public TMixStream {
public:
  // Fills the interleaved stereo buffer until count frames are done or the device stops, rendering
  // at most up to md_to in each pass. Example: count 512 with 100 frames left renders 100 frames.
  // A repeating device then rewinds and fills the other 412 in later passes; any other device
  // becomes Stopped and leaves them silent.
  void Mix(float* out, int32_t count) override {
    for (int32_t done = 0; done < count && md_state == EState::Playing;) {
      const int64_t left = md_to - md_pos;
      if (left <= 0) {
        // The md_to > md_from test keeps an empty range from rewinding over and over inside one
        // call.
        if (md_repeat && md_to > md_from) {
          Rewind(md_from);
          md_pos = md_from;
          continue;
        }
        md_state = EState::Stopped;
        break;
      }
      const auto n = int32_t(std::min<int64_t>(left, count - done));
      // The buffer holds two floats per frame, hence the 2 * done offset.
      const int32_t got = Render(out + 2 * done, n, md_volume);
      md_pos += got;
      done += got;
      // md_pos stays at the last frame given, so the next Mix call picks up where the source
      // stopped.
      if (got < n) break; // the source has not caught up: silence for now
    }
  }
  bool Playing() const override { return md_state == EState::Playing; }

  // Length in frames of the mix rate. Seek clamps to it, and play and seek check positions against
  // it.
  virtual int64_t Length() const = 0;
  // "playing", "paused", "stopped", or what keeps the device from playing.
  virtual std::string Mode() const {
    return md_state == EState::Playing ? "playing" : md_state == EState::Paused ? "paused" : "stopped";
  }
  // The base device is always ready and leaves error untouched.
  virtual bool Ready(std::string& error) const {
    (void)error;
    return true;
  }

  // Plays [from, to): the source is made ready first, outside the lock.
  virtual void Cue(int64_t from) { (void)from; }
  // The range is not checked here; Run has already kept from <= to <= Length. Rewind comes before
  // the state becomes Playing, so the source is in place before Mix renders from it.
  void Start(int64_t from, int64_t to, bool repeat) {
    md_from = from, md_to = to, md_repeat = repeat, md_pos = from;
    Rewind(from);
    md_state = EState::Playing;
  }
  // Only a playing device pauses and only a paused one resumes. Any other state is left as it is,
  // with no error.
  void Pause() {
    if (md_state == EState::Playing) md_state = EState::Paused;
  }
  void Resume() {
    if (md_state == EState::Paused) md_state = EState::Playing;
  }
  // Unlike Pause, Stop calls Halt, so the source lets go of what it holds. A later play goes
  // through Cue and Rewind again.
  void Stop() {
    md_state = EState::Stopped;
    Halt();
  }
  // Seeking always stops the device, and the position is clamped to [0, Length]; a new play
  // command is needed to go on.
  void Seek(int64_t to) {
    Stop();
    md_pos = std::clamp<int64_t>(to, 0, Length());
  }

  // md_pos is the next frame to render. md_from and md_to bound the last play, with md_to
  // excluded; a repeat returns md_pos to md_from.
  int64_t md_pos = 0, md_from = 0, md_to = 0;
  EState md_state = EState::Stopped;
  bool md_repeat = false;
  float md_volume = 1;
  // Only how positions are written and read in commands; Mix works in frames whatever this is.
  EFormat md_format = EFormat::Milliseconds;

protected:
  // Adds up to n frames from md_pos on, scaled; the frames given.
  virtual int32_t Render(float* out, int32_t n, float volume) = 0;
  // Goes on from the frame.
  virtual void Rewind(int64_t from) { (void)from; }
  // Called by Stop with the mixer locked; the base has nothing to release.
  virtual void Halt() {}
};

namespace {

// Plays interleaved stereo floats held whole in memory. It needs no cue, rewind or halt, because
// Render reads straight from md_pos.
class CPcmDevice final : public CMciDevice {
public:
  explicit CPcmDevice(RPcm pcm) : pd_pcm(std::move(pcm)) {}
  int64_t Length() const override { return int64_t(pd_pcm.Frames()); }

private:
  int32_t Render(float* out, int32_t n, float volume) override {
    // The clamp gives 0 at or past the end, which Mix takes as a short render.
    const auto frames = int32_t(std::clamp<int64_t>(Length() - md_pos, 0, n));
    const float* in = pd_pcm.pc_samples.data() + 2 * md_pos;
    // Adds to the buffer rather than writing, so this stream sums with what the buffer already
    // holds.
    for (int32_t i = 0; i < 2 * frames; ++i) out[i] += in[i] * volume;
    return frames;
  }
  RPcm pd_pcm;
};

// Plays a MIDI file through a renderer made in Cue. Its length and seek points go from frames to
// microseconds and then through the file's tempo map to ticks.
class CMidiDevice final : public CMciDevice {
public:
  CMidiDevice(std::string bytes, RMidiTiming timing)
      : mi_bytes(std::move(bytes)), mi_timing(std::move(timing)) {}
  // Microseconds times the mix rate over a million: a file lasting 2,000,000 µs is twice kMixRate
  // frames long.
  int64_t Length() const override { return mi_timing.LengthMicroseconds() * kMixRate / 1000000; }
  // The synthesizer loads its SoundFont: never with the mixer locked.
  void Cue(int64_t from) override {
    // Create gives null when the file, the SoundFont or the library fails; the device then plays
    // silence for its length.
    mi_next = CMidiRenderer::Create(mi_bytes, false, 1.0f);
    if (mi_next && from > 0) mi_next->Seek(mi_timing.TickAt(from * 1000000 / kMixRate));
    // mi_cued is set even when no renderer was made.
    mi_cued = from;
  }

private:
  // Always reports n frames, even with no renderer. md_pos thus moves with the mixer's clock, and
  // the device stops at md_to on time.
  int32_t Render(float* out, int32_t n, float volume) override {
    if (mi_playing) mi_playing->Mix(out, n, volume, volume);
    return n;
  }
  // The renderer from Cue is taken only when Start begins at the frame it was cued for. Otherwise,
  // as when a repeat returns to md_from, the renderer already playing is sought instead.
  void Rewind(int64_t from) override {
    if (mi_next && from == mi_cued) {
      mi_playing = std::move(mi_next);
    } else if (mi_playing) {
      mi_playing->Seek(mi_timing.TickAt(from * 1000000 / kMixRate));
    }
  }
  // Dropping the renderer on Stop leaves Rewind nothing to seek until the next Cue makes a new
  // one.
  void Halt() override { mi_playing.reset(); }

  std::string mi_bytes;
  RMidiTiming mi_timing;
  std::unique_ptr<CMidiRenderer> mi_playing, mi_next;
  // -1 lies before any position a play can start from.
  int64_t mi_cued = -1;
};

// Plays the drive's disc. Rewind starts the drive reading sectors, and Render takes them as 16-bit
// stereo. Look copies the disc's state, and the other methods answer from that copy.
class CCdDevice final : public CMciDevice {
public:
  // CD devices start in MSF; file devices start in milliseconds.
  explicit CCdDevice(TCdDrive& drive) : cd_drive(drive) { md_format = EFormat::Msf; }
  int64_t Length() const override { return int64_t(cd_disc.Sectors()) * kFramesPerSector; }
  std::string Mode() const override {
    // An open door outranks a missing disc, and either one outranks the play state.
    if (cd_disc.cd_open) return "open";
    if (!cd_disc.cd_present) return "not ready";
    return CMciDevice::Mode();
  }
  bool Ready(std::string& error) const override {
    if (!cd_disc.cd_present) error = "there is no disc in the drive";
    return cd_disc.cd_present;
  }
  // What the drive last said, taken once per command.
  void Look() {
    cd_disc = cd_drive.Disc();
    // A disc gone from the drive stops a playing or paused device, which also makes the drive stop
    // reading.
    if (!cd_disc.cd_present && md_state != EState::Stopped) Stop();
  }
  const RCdDisc& Disc() const { return cd_disc; }

private:
  int32_t Render(float* out, int32_t n, float volume) override {
    // Resized to n on each call, keeping its capacity between calls.
    cd_samples.resize(2 * size_t(n));
    const int32_t got = cd_drive.Take(cd_samples.data(), n);
    // Dividing by 32768 maps the int16 range onto [-1, 1).
    for (int32_t i = 0; i < 2 * got; ++i) out[i] += float(cd_samples[size_t(i)]) / 32768.0f * volume;
    return got;
  }
  void Rewind(int64_t from) override {
    // Reading starts at the sector holding the frame; the frames before it in that sector are skipped.
    cd_drive.Read(int32_t(from / kFramesPerSector),
                  int32_t((md_to + kFramesPerSector - 1) / kFramesPerSector));
    // The frames to skip are fewer than one sector, so dropped always holds them. A Take of 0 ends
    // the skip early, and the frames still unskipped come out in Render. The read above runs to
    // md_to rounded up to a whole sector.
    for (int64_t skip = from % kFramesPerSector; skip > 0;) {
      int16_t dropped[2 * kCdSectorFrames];
      const int32_t got = cd_drive.Take(dropped, int32_t(skip));
      if (got == 0) break;
      skip -= got;
    }
  }
  void Halt() override { cd_drive.StopReading(); }

  TCdDrive& cd_drive;
  RCdDisc cd_disc;
  std::vector<int16_t> cd_samples;
};

} // namespace

// One parsed command. The words are kept as written, for file names, and in lower case, for
// matching keywords.
struct CMediaCommands::RCommand {
  std::string c_verb, c_device;     // the verb in lower case, the device as written
  std::vector<std::string> c_words; // what follows, as written
  std::vector<std::string> c_lower; // the same in lower case
  // Matches a whole lower-case word anywhere after the device.
  bool Has(std::string_view word) const {
    return std::find(c_lower.begin(), c_lower.end(), word) != c_lower.end();
  }
  // The word after `key`, as written.
  std::optional<std::string> After(std::string_view key) const {
    // Takes the first occurrence of key that has a word after it, so key as the last word gives
    // nothing. Example: "play cd from 3 to 5" gives "3" for "from".
    for (size_t k = 0; k + 1 < c_lower.size(); ++k)
      if (c_lower[k] == key) return c_words[k + 1];
    return std::nullopt;
  }
  // The words but the flags that any command may carry, in lower case, joined by spaces.
  std::string Rest() const {
    // Example: "status cd position wait" gives "position". The status, set and seek branches
    // compare this whole text, so any extra word makes the item unknown.
    std::string rest;
    for (const std::string& w : c_lower) {
      if (w == "wait" || w == "notify" || w == "test") continue;
      rest += (rest.empty() ? "" : " ") + w;
    }
    return rest;
  }
};

namespace {

// Words separated by blanks; a word in double quotes may hold blanks.
std::optional<std::vector<std::string>> Words(std::string_view text) {
  // The quotes themselves are dropped, and "" gives an empty word. A quote with no closing quote
  // fails the whole command.
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    if (std::isspace(static_cast<unsigned char>(text[at]))) {
      ++at;
    } else if (text[at] == '"') {
      const size_t end = text.find('"', at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      words.emplace_back(text.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      size_t end = at;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      words.emplace_back(text.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

std::string FormatName(EFormat f) {
  return f == EFormat::Milliseconds ? "milliseconds" : f == EFormat::Msf ? "msf" : "tmsf";
}

// The track holding a sector (1 for the first), 0 when none.
int32_t TrackAt(const RCdDisc& disc, int64_t sector) {
  // Keeps the last listed track whose start is at or before the sector. Example: starts 0, 1000
  // and 5000 with sector 1200 give 2. No tracks, or a sector before every start, give 0.
  int32_t track = 0;
  for (size_t k = 0; k < disc.cd_tracks.size(); ++k)
    if (disc.cd_tracks[k].ct_start <= sector) track = int32_t(k) + 1;
  return track;
}

// Frames round down to whole sectors for MSF and TMSF, and to whole milliseconds otherwise.
std::string PositionText(const CMciDevice& device, int64_t frames, const RCdDisc* disc) {
  const int64_t sectors = frames / kFramesPerSector;
  switch (device.md_format) {
  case EFormat::Milliseconds: return std::to_string(frames * 1000 / kMixRate);
  case EFormat::Msf: return MsfText(sectors);
  case EFormat::Tmsf: {
    const int32_t track = disc ? TrackAt(*disc, sectors) : 0;
    // With no track found, the position counts from sector 0 and the track is written as 01.
    const int64_t start = track > 0 ? disc->cd_tracks[size_t(track) - 1].ct_start : 0;
    return TwoDigits(std::max(track, 1)) + ":" + MsfText(sectors - start);
  }
  }
  return "";
}

// A position written in the device's time format, as a frame.
std::optional<int64_t> ParsePosition(const CMciDevice& device, const std::string& text, const RCdDisc* disc) {
  // Fields left off count as 0, and no field is checked against 60 or against the sectors in a
  // second. Example in MSF: "1:02:10" is 62 × kCdSectorsPerSecond + 10 sectors, then times
  // kFramesPerSector.
  switch (device.md_format) {
  case EFormat::Milliseconds: {
    const std::optional<int64_t> ms = Number(text);
    if (!ms) return std::nullopt;
    // Milliseconds become frames, rounding down.
    return *ms * kMixRate / 1000;
  }
  case EFormat::Msf: {
    const auto f = Fields(text, 3);
    if (!f) return std::nullopt;
    const int64_t m = (*f)[0], s = f->size() > 1 ? (*f)[1] : 0, fr = f->size() > 2 ? (*f)[2] : 0;
    return ((m * 60 + s) * kCdSectorsPerSecond + fr) * kFramesPerSector;
  }
  case EFormat::Tmsf: {
    const auto f = Fields(text, 4);
    // TMSF needs the disc and a track from 1 to the number of tracks. The other fields count from
    // that track's start sector.
    if (!f || !disc || (*f)[0] < 1 || size_t((*f)[0]) > disc->cd_tracks.size()) return std::nullopt;
    const int64_t start = disc->cd_tracks[size_t((*f)[0]) - 1].ct_start;
    const int64_t m = f->size() > 1 ? (*f)[1] : 0, s = f->size() > 2 ? (*f)[2] : 0,
                  fr = f->size() > 3 ? (*f)[3] : 0;
    return (start + (m * 60 + s) * kCdSectorsPerSecond + fr) * kFramesPerSector;
  }
  }
  return std::nullopt;
}

} // namespace

CMediaCommands::CMediaCommands(CMixer& mixer, TCdDrive& drive, RMciHost host)
    : mc_mixer(mixer), mc_drive(drive), mc_host(std::move(host)) {}

// Closing everything takes each device out of the mixer's streams before the commands go.
CMediaCommands::~CMediaCommands() {
  CloseAll();
}

// Each Close erases the first entry, so the loop ends when the map is empty.
void CMediaCommands::CloseAll() {
  while (!mc_devices.empty()) Close(mc_devices.begin()->first);
}

bool CMediaCommands::Close(const std::string& alias) {
  const auto it = mc_devices.find(alias);
  if (it == mc_devices.end()) return false;
  {
    // Stop runs with the mixer locked, like every state change, and the lock is let go before
    // RemoveStream.
    auto lock = mc_mixer.Lock();
    it->second->Stop();
  }
  mc_mixer.RemoveStream(it->second.get());
  mc_devices.erase(it);
  return true;
}

std::string CMediaCommands::Send(std::string_view command) {
  // The watcher sees the raw text before parsing, even for a command that then fails.
  if (mc_watcher) mc_watcher(command);
  const std::optional<std::vector<std::string>> words = Words(command);
  std::string answer, error = "the command cannot be read";
  // A command needs at least a verb and a device. Anything shorter, or an unclosed quote, fails
  // with the default error.
  if (words && words->size() >= 2) {
    RCommand c;
    c.c_verb = Lower((*words)[0]);
    c.c_device = (*words)[1];
    c.c_words.assign(words->begin() + 2, words->end());
    for (const std::string& w : c.c_words) c.c_lower.push_back(Lower(w));
    // Success returns answer even when it is empty, as it is for every verb but status. A failure
    // goes to the trace and also answers "".
    if (Run(c, answer, error)) return answer;
  }
  if (mc_host.mh_trace) mc_host.mh_trace("MCI :: \"" + std::string(command) + "\": " + error);
  return "";
}

std::shared_ptr<CMciDevice> CMediaCommands::OpenFile(const std::string& name, std::string type,
                                                     std::string& error) {
  const std::string path = mc_host.mh_resolve ? mc_host.mh_resolve(name) : name;
  std::error_code ec;
  // A directory or missing path gives the same error as a failed read. Passing ec keeps
  // is_regular_file from throwing.
  std::optional<std::string> read = fs::is_regular_file(path, ec) ? ReadWholeFile(path) : std::nullopt;
  if (!read) {
    error = "the file cannot be read";
    return nullptr;
  }
  std::string& bytes = *read;
  // With no type given, MIDI content picks the sequencer and anything else is tried as mpegvideo,
  // which decodes like the other sound types.
  if (type.empty()) type = IsMidi(bytes) ? "sequencer" : "mpegvideo";
  if (type == "sequencer") {
    std::optional<RMidiTiming> timing = ReadMidiTiming(bytes);
    if (!timing) {
      error = "the file is no MIDI file";
      return nullptr;
    }
    return std::make_shared<CMidiDevice>(std::move(bytes), std::move(*timing));
  }
  if (type != "waveaudio" && type != "mpegvideo" && type != "avivideo") {
    error = "no device of type " + type;
    return nullptr;
  }
  RPcm pcm;
  // The host's video sound is tried only when DecodeAudio fails, and it counts only if it gives
  // samples.
  if (!DecodeAudio(bytes, pcm) &&
      !(mc_host.mh_videosound && mc_host.mh_videosound(path, pcm.pc_samples) && !pcm.pc_samples.empty())) {
    error = "the file has no sound that decodes";
    return nullptr;
  }
  return std::make_shared<CPcmDevice>(std::move(pcm));
}

bool CMediaCommands::Open(const RCommand& c, std::string& error) {
  // The alias defaults to the device name; both are lowered to match the map's keys.
  const std::string alias = Lower(c.After("alias").value_or(c.c_device));
  std::string type = Lower(c.After("type").value_or(""));
  // The device name cdaudio wins over any type word.
  if (Lower(c.c_device) == "cdaudio") type = "cdaudio";
  if (mc_devices.count(alias)) {
    // The CD device is opened before every question: opening it again is no error.
    if (type == "cdaudio" && dynamic_cast<const CCdDevice*>(mc_devices[alias].get())) return true;
    // Any other reuse of an alias fails, even for the same file.
    error = "the alias is in use";
    return false;
  }
  std::shared_ptr<CMciDevice> device;
  if (type == "cdaudio")
    device = std::make_shared<CCdDevice>(mc_drive);
  else
    device = OpenFile(c.c_device, type, error);
  if (!device) return false;
  mc_devices[alias] = device;
  // The device now sits both in the map and among the mixer's streams; Close undoes both.
  mc_mixer.AddStream(device);
  return true;
}

// Does nothing without a host wait function. Each round reads the time left under the lock, then
// waits with the lock released so the mixer can move md_pos. The wait is kept between 1 ms and 100
// ms: 2.5 s left waits 100 ms at a time, and 300 µs left waits 1 ms.
void CMediaCommands::WaitForEnd(CMciDevice& device) {
  if (!mc_host.mh_wait) return;
  for (;;) {
    int64_t left;
    {
      auto lock = mc_mixer.Lock();
      if (device.md_state != EState::Playing) return;
      left = (device.md_to - device.md_pos) * 1000000 / kMixRate;
    }
    // A false from the host, as when the game is closing, ends the wait before the device does.
    if (!mc_host.mh_wait(std::clamp<int64_t>(left, 1000, 100000))) return;
  }
}

bool CMediaCommands::Run(const RCommand& c, std::string& answer, std::string& error) {
  const std::string alias = Lower(c.c_device);
  if (c.c_verb == "open") return Open(c, error);
  if (c.c_verb == "close") {
    if (alias == "all") {
      CloseAll();
      return true;
    }
    // The error is set first, so a false from Close carries it; on success it is ignored.
    error = "the device is not open";
    return Close(alias);
  }
  auto it = mc_devices.find(alias);
  // A device named by a command before it is opened is opened for it.
  if (it == mc_devices.end()) {
    // The opening command carries no alias or type words. The alias is therefore the device name,
    // and a file's type is found from its content.
    RCommand open;
    open.c_verb = "open", open.c_device = c.c_device;
    if (!Open(open, error)) return false;
    it = mc_devices.find(alias);
  }
  const std::shared_ptr<CMciDevice> device = it->second;
  // Null for file devices; the CD-only branches below test it.
  auto* cd = dynamic_cast<CCdDevice*>(device.get());
  const std::string rest = c.Rest();

  if (c.c_verb == "status") {
    // Look runs under the same lock, so each answer reads one snapshot of the disc.
    auto lock = mc_mixer.Lock();
    if (cd) cd->Look();
    const RCdDisc* disc = cd ? &cd->Disc() : nullptr;
    // A file device counts as one track.
    const size_t tracks = disc ? disc->cd_tracks.size() : 1;
    const auto track = [&](std::string_view prefix) -> std::optional<size_t> {
      // Parses the number after the prefix and keeps it in 1..tracks. With 3 tracks, "length track
      // 2" gives 2, and "length track 4" ends as no such status item.
      const std::optional<int64_t> n = Number(std::string_view(rest).substr(prefix.size()));
      if (!n || *n < 1 || size_t(*n) > tracks) return std::nullopt;
      return size_t(*n);
    };
    // Mode, media present, ready and time format answer even without a disc. Every item after them
    // needs Ready and fails with its reason otherwise.
    if (rest == "mode") {
      answer = device->Mode();
    } else if (rest == "media present") {
      // File devices always have their media present.
      answer = !cd || cd->Disc().cd_present ? "true" : "false";
    } else if (rest == "ready") {
      std::string why;
      // The reason for not being ready is dropped; only true or false is answered.
      answer = device->Ready(why) ? "true" : "false";
    } else if (rest == "time format") {
      answer = FormatName(device->md_format);
    } else if (!device->Ready(error)) {
      return false;
    } else if (rest == "number of tracks") {
      answer = std::to_string(tracks);
    } else if (rest == "current track") {
      // The track of the sector at md_pos, at least 1; file devices always answer 1.
      answer = std::to_string(cd ? std::max(TrackAt(*disc, device->md_pos / kFramesPerSector), 1) : 1);
    } else if (rest == "position") {
      answer = PositionText(*device, device->md_pos, disc);
    } else if (rest == "length") {
      // Outside milliseconds the length is plain MSF with no track. Only CD devices can leave
      // milliseconds, since set allows msf and tmsf for them alone.
      answer = device->md_format == EFormat::Milliseconds ? PositionText(*device, device->Length(), disc)
                                                          : MsfText(device->Length() / kFramesPerSector);
    } else if (rest.starts_with("length track ") && track("length track ")) {
      const size_t t = *track("length track ");
      // For a file, its one track spans the whole length.
      const int64_t sectors = disc ? disc->cd_tracks[t - 1].ct_sectors : device->Length() / kFramesPerSector;
      // A CD track's milliseconds come from its sectors: sectors × 1000 / kCdSectorsPerSecond.
      answer = device->md_format == EFormat::Milliseconds
                   ? std::to_string(disc ? sectors * 1000 / kCdSectorsPerSecond
                                         : device->Length() * 1000 / kMixRate)
                   : MsfText(sectors);
    } else if (rest.starts_with("position track ") && track("position track ")) {
      const size_t t = *track("position track ");
      // A file's one track starts at frame 0.
      answer = PositionText(*device, disc ? disc->cd_tracks[t - 1].ct_start * kFramesPerSector : 0, disc);
    } else if (rest.starts_with("type track ") && track("type track ")) {
      // File devices report their track as audio.
      answer = !disc || disc->cd_tracks[*track("type track ") - 1].ct_audio ? "audio" : "other";
    } else {
      error = "no such status item";
      return false;
    }
    return true;
  }

  if (c.c_verb == "set") {
    auto lock = mc_mixer.Lock();
    if (rest.starts_with("time format ")) {
      // 12 is the length of "time format ".
      const std::string f = rest.substr(12);
      if (f == "ms" || f == "milliseconds")
        device->md_format = EFormat::Milliseconds;
      else if (cd && f == "msf")
        device->md_format = EFormat::Msf;
      else if (cd && f == "tmsf")
        device->md_format = EFormat::Tmsf;
      else
        return error = "no such time format here", false;
      return true;
    }
    // The device stops before the door moves.
    if (cd && (rest == "door open" || rest == "door closed")) {
      device->Stop();
      mc_drive.SetDoor(rest == "door open");
      return true;
    }
    error = "no such setting";
    return false;
  }

  if (c.c_verb == "setaudio") {
    const std::optional<std::string> level = c.After("to");
    const std::optional<int64_t> v = level ? Number(*level) : std::nullopt;
    // Needs "volume to" at the front of the rest and a plain number after "to". The number is
    // capped at 1000 and divided by 1000: 500 gives 0.5, and 2000 gives 1.
    if (!rest.starts_with("volume to") || !v) return error = "no such audio setting", false;
    auto lock = mc_mixer.Lock();
    device->md_volume = float(std::min<int64_t>(*v, 1000)) / 1000.0f;
    return true;
  }

  if (c.c_verb == "play") {
    int64_t from, to, length;
    bool repeat = false;
    {
      auto lock = mc_mixer.Lock();
      // Look refreshes the disc before Ready judges it.
      if (cd) cd->Look();
      if (!device->Ready(error)) return false;
      const RCdDisc* disc = cd ? &cd->Disc() : nullptr;
      length = device->Length();
      const std::optional<std::string> fromText = c.After("from"), toText = c.After("to");
      // Without from, play starts at md_pos; without to, it runs to the length.
      std::optional<int64_t> f =
          fromText ? ParsePosition(*device, *fromText, disc) : std::optional(device->md_pos);
      std::optional<int64_t> t = toText ? ParsePosition(*device, *toText, disc) : std::optional(length);
      // Both ends must lie within the length and in order; from equal to to passes this check.
      if (!f || !t || *f > length || *t > length || *t < *f)
        return error = "the position is out of range", false;
      // Without a position a paused or ended device plays on from where it is, or from the start.
      if (!fromText && *f >= *t) f = 0;
      from = *f, to = *t;
      // The CD device never repeats.
      repeat = c.Has("repeat") && !cd;
    }
    // Cue runs with the lock released because it may build a synthesizer. Start then takes the
    // lock again to begin.
    device->Cue(from);
    {
      auto lock = mc_mixer.Lock();
      device->Start(from, to, repeat);
    }
    // Waiting for a repeating device would never end.
    if (c.Has("wait") && !repeat) WaitForEnd(*device);
    return true;
  }

  // The remaining verbs run wholly under one lock, after the disc is refreshed and the device is
  // ready.
  auto lock = mc_mixer.Lock();
  if (cd) cd->Look();
  if (!device->Ready(error)) return false;
  if (c.c_verb == "pause" || c.c_verb == "resume" || c.c_verb == "stop") {
    // Pause, resume and stop take no words but the common flags.
    if (!rest.empty()) return error = "no such option", false;
    if (c.c_verb == "pause")
      device->Pause();
    else if (c.c_verb == "resume")
      device->Resume();
    else
      device->Stop();
    return true;
  }
  if (c.c_verb == "seek") {
    const RCdDisc* disc = cd ? &cd->Disc() : nullptr;
    std::optional<int64_t> to;
    // Accepts "to start", "to end", or "to" with a position in the device's time format.
    if (rest == "to start")
      to = 0;
    else if (rest == "to end")
      to = device->Length();
    else if (const std::optional<std::string> text = c.After("to"))
      to = ParsePosition(*device, *text, disc);
    // A position past the length fails rather than clamping. Seek then stops the device at that
    // frame, and a play without from starts there.
    if (!to || *to > device->Length()) return error = "the position is out of range", false;
    device->Seek(*to);
    return true;
  }
  error = "no such command";
  return false;
}

} // namespace vl
