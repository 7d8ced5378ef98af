#pragma once
// The media command interpreter: the command-string language games send to play CD audio and media
// files, answered by our own devices. "cdaudio" plays the drive's disc; files (wave, MP3, OGG, FLAC,
// MIDI, a video's sound) play through the mixer. Each command answers with a string; a failing one
// answers "" and its reason goes to the trace.

#include "platform/Platform_Cd.h"
#include "sound/Sound_Mixer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct RMciHost {
  // A game's file name as a path here.
  std::function<std::string(std::string_view)> mh_resolve;
  std::function<void(const std::string&)> mh_trace;
  // Waits about that long while input is taken and the mixer follows the clock; false when the game
  // is closing. Null: nothing waits.
  std::function<bool(int64_t microseconds)> mh_wait;
  // The sound track of a video file as stereo floats at the mix rate; false when it has none.
  std::function<bool(const std::string& file, std::vector<float>& samples)> mh_videosound;
};

class CMciDevice;

class CMediaCommands {
public:
  CMediaCommands(CMixer& mixer, TCdDrive& drive, RMciHost host);
  ~CMediaCommands();
  CMediaCommands(const CMediaCommands&) = delete;
  CMediaCommands& operator=(const CMediaCommands&) = delete;

  std::string Send(std::string_view command);
  // Sees every command as it is sent.
  void Watch(std::function<void(std::string_view)> watcher) { mc_watcher = std::move(watcher); }
  void CloseAll();

private:
  struct RCommand;
  // The answer, or false with the reason in error.
  bool Run(const RCommand& c, std::string& answer, std::string& error);
  bool Open(const RCommand& c, std::string& error);
  std::shared_ptr<CMciDevice> OpenFile(const std::string& name, std::string type, std::string& error);
  bool Close(const std::string& alias);
  void WaitForEnd(CMciDevice& device);

  CMixer& mc_mixer;
  TCdDrive& mc_drive;
  RMciHost mc_host;
  std::function<void(std::string_view)> mc_watcher;
  std::map<std::string, std::shared_ptr<CMciDevice>> mc_devices; // by alias, in lower case
};

} // namespace vl
