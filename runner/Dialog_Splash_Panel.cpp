/*
 * Shows a splash as a CDrawnDialog. The constructor loads the image or video into a texture, turns
 * the video's sound into a mixer sample, sets the delay's deadline and hides the cursor as the
 * settings ask; the destructor gives these back. Tick ends the splash at its deadline and advances
 * the video, marking the panel dirty when a picture is filled in. Paint arranges the panel and
 * close button for the current frame size and draws them. OnEvent and Covers map client pixels
 * back into panel pixels through the same placement, and sp_done ends Modal_Run's loop.
 */
#include "runner/Dialog_Splash_Panel.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Window.h"
#include "image/BM32_Bitmap.h"
#include "platform/Platform.h"
#include "sound/Sound_Play.h"

#include <algorithm>

namespace vl {

namespace {

constexpr int32_t kCursorNone = -1;

int64_t Now() {
  return Clock().Microseconds();
}

} // namespace

CSplashPanel::CSplashPanel(const TBitmap32* image, std::unique_ptr<TVideo> video, bool loop,
                           std::optional<RRichText> text, int32_t delay)
    : sp_settings(DialogState().ds_splash), sp_video(std::move(video)), sp_loop(loop),
      sp_text(std::move(text)) {
  if (image) {
    sp_texture = Dialog_Texture(*image);
    sp_picturew = image->s_w, sp_pictureh = image->s_h;
  }
  if (sp_video) {
    // A video's size takes over. Its texture starts empty and is filled by Tick.
    sp_picturew = sp_video->Width(), sp_pictureh = sp_video->Height();
    sp_texture = GR_Texture_Create_Empty(sp_picturew, sp_pictureh, false);
    // The sound goes through the game's mixer, so that a capture of the sound holds it too.
    RPcm pcm;
    if (sp_video->Sound(pcm.pc_samples)) sp_sound = SoundLayer().LoadFromPcm(std::move(pcm));
  }
  // The delay is in milliseconds and the clock in microseconds, so 3000 puts the deadline
  // 3,000,000 ahead.
  if (delay > 0) sp_deadline = Now() + int64_t(delay) * 1000;
  if (TGameWindow* window = GameWindow()) {
    // The cursor is saved here so the destructor can restore it.
    sp_cursor = window->Cursor();
    if (!sp_settings.sp_cursor) window->SetCursor(kCursorNone);
  }
}

CSplashPanel::~CSplashPanel() {
  if (sp_sound >= 0) SoundLayer().FreeSample(sp_sound);
  if (sp_texture >= 0) GR_Texture_Free(sp_texture);
  if (TGameWindow* window = GameWindow()) window->SetCursor(sp_cursor);
}

// The video's next picture once its time has come; at the end it plays again or the splash closes.
void CSplashPanel::Tick() {
  // The deadline is checked before the video, so it also ends image and text splashes.
  if (sp_deadline >= 0 && Now() >= sp_deadline) sp_done = true;
  if (!sp_video || sp_done) return;
  // The video's clock and sound start at the first Tick, not at construction, so the time spent
  // before the first draw skips no pictures.
  if (sp_start < 0) {
    sp_start = Now();
    if (sp_sound >= 0) SoundLayer().Play(sp_sound, false);
  }
  for (;;) {
    // One decoded picture waits in sp_next until its time comes. At the video's end, looping needs
    // a successful Rewind; otherwise the splash is done.
    if (!sp_hasnext && !(sp_hasnext = sp_video->NextPicture(sp_next))) {
      if (!sp_loop || !sp_video->Rewind()) {
        sp_done = true;
        return;
      }
      // A restart resets the clock and the sound, so picture times count from the new start.
      sp_start = Now();
      if (sp_sound >= 0) {
        SoundLayer().Stop(sp_sound);
        SoundLayer().Play(sp_sound, false);
      }
      continue;
    }
    // A picture at 0.5 s waits until 500,000 µs have passed since sp_start. The loop then fills
    // each due picture in turn. A picture of another size is consumed but never shown.
    if (Now() - sp_start < int64_t(sp_next.vp_seconds * 1e6)) return;
    if (sp_next.vp_w == sp_picturew && sp_next.vp_h == sp_pictureh)
      GR_Texture_Fill(sp_texture, sp_next.vp_pixels.data());
    sp_hasnext = false;
    sp_dirty = true;
  }
}

void CSplashPanel::Arrange(int32_t width, int32_t height) {
  const RSplashSettings& s = sp_settings;
  const RRect client = Window_Client();
  // Inside the game window or full screen, the panel fills the frame unscaled. Otherwise the
  // splash window's rectangle is mapped into the client, shrunk if it does not fit.
  if (s.sp_main || s.sp_fullscreen) {
    sp_panel = {0, 0, width, height};
    sp_place = {};
  } else {
    const RDisplayMode screen = Display().CurrentMode();
    // SplashWindow writes into this copy, so sp_settings keeps its own values.
    RSplashSettings placed = s;
    RSplashArea window = SplashWindow(placed, screen.width, screen.height);
    if (s.sp_adapt && sp_picturew > 0) window.sa_w = sp_picturew, window.sa_h = sp_pictureh;
    sp_panel = {0, 0, window.sa_w, window.sa_h};
    sp_place =
        DialogPlace(window.sa_w, window.sa_h, window.sa_x, window.sa_y, {client.x, client.y, width, height});
  }
  // The close button is a square in the panel's top-right corner. An empty rectangle disables it,
  // since Dialog_Inside is false for width 0.
  sp_close = s.sp_closebutton
                 ? RRect{sp_panel.x + sp_panel.w - kCloseButton, sp_panel.y, kCloseButton, kCloseButton}
                 : RRect{};
}

void CSplashPanel::OnEvent(const REvent& event) {
  constexpr int32_t kEscape = 27;
  if (sp_done) return;
  const bool inside = sp_settings.sp_main || sp_settings.sp_fullscreen;
  switch (event.ev_kind) {
  // Inside the game window the splash sees the keys released, as the game window passes them on.
  case EEventKind::KeyDown:
    if (!inside && event.ev_key == kEscape && sp_settings.sp_stopkey) sp_done = true;
    return;
  case EEventKind::KeyUp:
    if (inside && event.ev_key == kEscape && sp_settings.sp_stopkey) sp_done = true;
    return;
  case EEventKind::MouseDown: {
    // Client pixels map back to panel pixels: with dp_x 120 and scale 0.8, a click at x 520 lands
    // at 500.
    const int32_t x = int32_t((event.ev_x - sp_place.dp_x) / sp_place.dp_scale);
    const int32_t y = int32_t((event.ev_y - sp_place.dp_y) / sp_place.dp_scale);
    if (Dialog_Inside(sp_close, x, y) || (sp_settings.sp_stopmouse && Dialog_Inside(sp_panel, x, y)))
      sp_done = true;
    return;
  }
  case EEventKind::Close: sp_done = true; return;
  case EEventKind::Resized:
  case EEventKind::Exposed: sp_dirty = true; return;
  default: return;
  }
}

void CSplashPanel::Paint(int32_t width, int32_t height) {
  // Dirty is cleared before painting, so a later Tick can mark it again.
  sp_dirty = false;
  Arrange(width, height);
  Dialog_Camera(sp_place, width, height);
  Dialog_Fill(sp_panel, sp_settings.sp_color);
  if (sp_texture >= 0 && sp_picturew > 0 && sp_pictureh > 0) {
    const RSplashArea area =
        SplashFit(sp_settings.sp_scale, sp_panel.w, sp_panel.h, sp_picturew, sp_pictureh);
    GR_Draw_Transformed(sp_texture, sp_panel.x + area.sa_x, sp_panel.y + area.sa_y,
                        double(area.sa_w) / sp_picturew, double(area.sa_h) / sp_pictureh, 0, 0, 0, 0xFFFFFF,
                        1);
  }
  if (sp_text) {
    Dialog_Fill(sp_panel, kTooltip);
    // The layout is built once, at the first paint's panel width less the 4-pixel margins.
    // Automatic colour is 0, black in 0xBBGGRR.
    if (!sp_layout) sp_layout = std::make_unique<CRichLayout>(*sp_text, sp_panel.w - 8, 0);
    sp_layout->Draw(sp_panel.x + 4, sp_panel.y + 4, 0, sp_panel.h - 8, 1);
  }
  if (sp_close.w > 0) {
    Dialog_Fill(sp_close, kDialogFace);
    Dialog_Outline(sp_close, kDialogOutline);
    // The cross is two diagonals drawn pixel by pixel, from 7 to 16 inside the 24-pixel button.
    for (int32_t k = 7; k < kCloseButton - 7; ++k) {
      Dialog_Fill({sp_close.x + k, sp_close.y + k, 1, 1}, 0);
      Dialog_Fill({sp_close.x + kCloseButton - 1 - k, sp_close.y + k, 1, 1}, 0);
    }
  }
}

// This uses the same client-to-panel mapping as clicks. The close button lies within the panel, so
// it is covered too.
bool CSplashPanel::Covers(int32_t x, int32_t y) const {
  return Dialog_Inside(sp_panel, int32_t((x - sp_place.dp_x) / sp_place.dp_scale),
                       int32_t((y - sp_place.dp_y) / sp_place.dp_scale));
}

bool Splash_Drawn(CSplashPanel& panel) {
  return Modal_Run(panel);
}

} // namespace vl
