#pragma once
// The settings of the runner's dialogs for one game: how the message dialog looks, how splash
// screens are shown, how the high-score window looks, and the high-score table as last read. They
// persist for the whole run; the setters only store.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vl {

// A font as the dialogs name it: name, size in points, colour 0xBBGGRR, style 0 normal, 1 bold,
// 2 italic, 3 bold italic, and the character set of Windows' font table.
struct RDialogFont {
  std::string df_name = "Arial";
  int32_t df_size = 10;
  int32_t df_color = 0;
  int32_t df_style = 0;
  int32_t df_charset = 1; // the default character set
};

struct RMessageLook {
  int32_t ml_left = -1, ml_top = -1;     // negative: centred on the screen on that axis
  int32_t ml_width = 0, ml_height = 0;   // below 1: from the background and the text
  int32_t ml_background = -1;            // background resource, -1 none
  std::optional<int32_t> ml_transparent; // the background's transparent colour
  int32_t ml_button = -1;                // sprite of the button images, -1 none
  bool ml_buttonmasked = false;
  RDialogFont ml_textfont;
  RDialogFont ml_buttonfont;
  RDialogFont ml_inputfont;
  int32_t ml_inputcolor = 0xFFFFFF;
  int32_t ml_mousecolor = 0x800000; // a button's caption under the mouse
  bool ml_caption = false;          // a dialog border with the caption below
  std::string ml_captiontext;
  int32_t ml_alpha = 255; // below 255: the dialog is blended with this
};

struct RSplashSettings {
  std::string sp_caption;
  bool sp_fullscreen = false;
  bool sp_border = true;
  int32_t sp_width = 640, sp_height = 480;
  int32_t sp_x = -1, sp_y = -1; // negative: that coordinate stays where the window is
  bool sp_adapt = true;
  bool sp_top = true;
  int32_t sp_color = 0;
  bool sp_main = true;  // inside the game window
  double sp_scale = -1; // > 0: images and videos are scaled by it; otherwise fitted
  bool sp_cursor = true;
  bool sp_interrupt = true;
  bool sp_stopkey = true;
  bool sp_stopmouse = true;
  bool sp_closebutton = true;
  int32_t sp_left = 290, sp_windowtop = 164; // where the splash window is
};

inline constexpr int32_t kHighscoreRanks = 10;

struct RHighscoreEntry {
  std::string he_name;
  int32_t he_score = 0;
};

struct RHighscoreLook {
  int32_t hl_background = -1;
  bool hl_border = true;
  int32_t hl_color = 0;             // the window
  int32_t hl_newcolor = 0x00FFFF;   // the new entry
  int32_t hl_othercolor = 0xFFFFFF; // the other entries
  RDialogFont hl_font{"Arial", 10, 0, 0, 1};
  std::string hl_caption = "Top Ten Players";
  std::string hl_nobody = "<nobody>";
  std::string hl_escape = "press <Escape> to close";
};

struct RDialogState {
  RMessageLook ds_message;
  RSplashSettings ds_splash;
  RHighscoreLook ds_highscore;
  // The table as read from the registry; read again when empty.
  std::optional<std::array<RHighscoreEntry, kHighscoreRanks>> ds_scores;
};

RDialogState& DialogState();

} // namespace vl
