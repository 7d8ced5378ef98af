#pragma once
// A splash screen as the runner draws it over the game: the splash colour over the game window
// (or the whole of it in full screen, or the splash window's place and size mapped into it), with
// an image or a video's pictures fitted or scaled into it, or rich text on the tooltip colour, and
// the close button. It closes by Esc, a click, the close button, the game window's close button,
// its delay running out or a video ending (unless it loops), as the settings allow.

#include "platform/Platform_Video.h"
#include "runner/Dialog_Paint.h"
#include "runner/Dialog_Rich.h"
#include "runner/Dialog_Splash.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vl {

class TBitmap32;

class CSplashPanel final : public CDrawnDialog {
public:
  // One of image, video or text; delay in milliseconds, 0 or less for none.
  CSplashPanel(const TBitmap32* image, std::unique_ptr<TVideo> video, bool loop,
               std::optional<RRichText> text, int32_t delay);
  ~CSplashPanel() override;
  CSplashPanel(const CSplashPanel&) = delete;
  CSplashPanel& operator=(const CSplashPanel&) = delete;

  void OnEvent(const REvent& event) override;
  void Tick() override;
  bool Dirty() const override { return sp_dirty && !sp_done; }
  void Paint(int32_t width, int32_t height) override;
  bool Covers(int32_t x, int32_t y) const override;
  bool Done() const override { return sp_done; }

  static constexpr int32_t kCloseButton = 24;
  static constexpr int32_t kTooltip = 0xE1FFFF; // the text's background

private:
  void Arrange(int32_t width, int32_t height);

  RSplashSettings sp_settings;
  int32_t sp_texture = -1; // the image or the video's picture
  int32_t sp_picturew = 0, sp_pictureh = 0;
  std::unique_ptr<TVideo> sp_video;
  int32_t sp_sound = -1; // the video's sound track as a sample, -1 none
  bool sp_loop = false;
  RVideoPicture sp_next; // decoded, waiting for its time
  bool sp_hasnext = false;
  int64_t sp_start = -1; // when the video (re)started, in clock microseconds
  std::optional<RRichText> sp_text;
  std::unique_ptr<CRichLayout> sp_layout;
  int64_t sp_deadline = -1; // when the delay runs out
  RDialogPlace sp_place;
  RRect sp_panel{}, sp_close{};
  int32_t sp_cursor = 0; // the game window's, given back at the end
  bool sp_done = false, sp_dirty = true;
};

// Shows the splash until it closes; false when it cannot be drawn.
bool Splash_Drawn(CSplashPanel& panel);

} // namespace vl
