#pragma once
// The game information: the rich text the game carries with the settings of the window that shows
// it (the window itself comes with the windows around the game).

#include <cstdint>
#include <string>

namespace vl {

class CStream;

struct RGameInfo {
  int32_t gi_color = 0xFFFFFF; // background colour 0xBBGGRR
  bool gi_embedded = false;    // shown inside the game window
  std::string gi_caption;
  int32_t gi_left = -1, gi_top = -1; // negative: centred on that axis
  int32_t gi_width = 600, gi_height = 400;
  bool gi_border = true;
  bool gi_sizeable = true;
  bool gi_stayontop = false;
  bool gi_pause = true; // the game waits while the window is shown
  std::string gi_text;  // rich text
};

RGameInfo& GameInfo();

struct RInfoPlace {
  int32_t ip_left = 0, ip_top = 0, ip_width = 0, ip_height = 0;
  bool operator==(const RInfoPlace&) const = default;
};
// Where the information window goes on a screen of screenw x screenh: its size limited to the
// screen, a negative left or top centring it on that axis (halving truncated toward zero).
RInfoPlace GameInfoPlace(const RGameInfo& info, int32_t screenw, int32_t screenh);

// Reads the game information section; false on a wrong version.
bool Load_GameInfo(CStream& stream);
// Shows the game information (F1, show_info): drawn over the game, or printed as plain text where
// dialogs print; the input is cleared afterwards.
void Show_GameInfo();
// Replaces the text by that of a rich-text or plain file; false when the file cannot be read.
bool Load_GameInfoFile(const std::string& file);

} // namespace vl
