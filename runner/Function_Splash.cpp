#include "data/Rich_Text.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Window.h"
#include "image/Image_File.h"
#include "library/File_System.h"
#include "library/Resource_Image.h"
#include "platform/Platform.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Video.h"
#include "runner/Dialog_Overlay.h"
#include "runner/Dialog_Splash.h"
#include "runner/Dialog_Splash_Panel.h"
#include "runner/Dialog_State.h"
#include "runner/Function_Dialog.h"
#include "runner/IO_Main.h"
#include "script/Builtin.h"

#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace vl {

namespace {

RSplashSettings& Splash() {
  return DialogState().ds_splash;
}

// Shows one item of a splash: drawn over the game (and, in a window of its own that does not
// interrupt, left there while the game goes on), or where dialogs print (or nothing can be drawn),
// said on standard error, going on as when the player closed it.
void ShowSplash(const char* kind, const std::string& what, std::unique_ptr<CSplashPanel> panel) {
  const RSplashSettings& s = Splash();
  if (panel && Dialogs_Drawn() && !s.sp_main && !s.sp_interrupt && GR_Device())
    Overlay_Show(std::move(panel));
  else if (!panel || !Dialogs_Drawn() || !Splash_Drawn(*panel))
    std::fprintf(stderr, "splash: %s %s\n", kind, what.c_str());
  StepInput().Clear();
}

// Where a picture of w x h goes: fitted or scaled into the game window's client area, or into the
// splash window, which takes the picture's size when it adapts.
std::string Placement(int32_t w, int32_t h) {
  RSplashSettings& s = Splash();
  std::string where = "in the game window";
  int32_t panelw = 0, panelh = 0;
  if (s.sp_main) {
    const RWindowPort port = Window_PresentPort();
    panelw = port.wp_clientw, panelh = port.wp_clienth;
  } else {
    const RDisplayMode screen = Display().CurrentMode();
    const RSplashArea window = SplashWindow(s, screen.width, screen.height);
    panelw = window.sa_w, panelh = window.sa_h;
    where = fmt::format("in a window at {},{}", window.sa_x, window.sa_y);
  }
  RSplashArea area = SplashFit(s.sp_scale, panelw, panelh, w, h);
  if (!s.sp_main && !s.sp_fullscreen && s.sp_adapt)
    area.sa_x = area.sa_y = 0, panelw = area.sa_w, panelh = area.sa_h;
  return fmt::format("{}x{} at {},{} of {}x{} {}", area.sa_w, area.sa_h, area.sa_x, area.sa_y, panelw, panelh,
                     where);
}

bool FileThere(const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

// A file the decoder cannot read counts as missing: there is nothing to show.
void splash_show_video(RCall& c) {
  const std::string file = GameFile(c.Str(0));
  std::string why;
  std::unique_ptr<TVideo> video;
  if (c.Str(0).size() < 127 && FileThere(file)) video = OpenVideo(file, why);
  if (!video) return c.Error("Video file not found (or name too long).");
  const bool loop = c.Rounded(1);
  const std::string what = file + " " + Placement(video->Width(), video->Height());
  ShowSplash(loop ? "video (looping)" : "video", what,
             std::make_unique<CSplashPanel>(nullptr, std::move(video), loop, std::nullopt, 0));
}

void splash_show_image(RCall& c) {
  const std::string file = GameFile(c.Str(0));
  const std::unique_ptr<TBitmap32> image = FileThere(file) ? LoadImageFile(file) : nullptr;
  if (!image) return c.Error("Image file not found.");
  ShowSplash("image", file + " " + Placement(image->s_w, image->s_h),
             std::make_unique<CSplashPanel>(image.get(), nullptr, false, std::nullopt, c.Whole(1)));
}

void splash_show_text(RCall& c) {
  const std::string file = GameFile(c.Str(0));
  if (!FileThere(file)) return c.Error("Text file not found.");
  std::ifstream in(file, std::ios::binary);
  RRichText text = ReadRichText(std::string(std::istreambuf_iterator<char>(in), {}));
  ShowSplash("text", file,
             std::make_unique<CSplashPanel>(nullptr, nullptr, false, std::move(text), c.Whole(1)));
}

// The desktop's browser shows the page; there is no splash to wait for. Headless runs start none.
void splash_show_web(RCall& c) {
  if (SecureMode()) return c.Error("In secure mode you cannot open webpages.");
  const std::string url(c.Str(0));
  std::string why;
  if (Clock().IsVirtual())
    ShowSplash("web", url, {});
  else if (!OpenDocument(url, "", why))
    Dialogs().ShowMessage("Failed to display the webpage");
}

// Runs a splash function with these two arguments in place of the call's own.
void ShowWith(RCall& c, void (*show)(RCall&), const RValue& fname, const RValue& second) {
  const RValue args[] = {fname, second};
  RCall shown{c.c_self, c.c_other, 2, c.c_result, args};
  show(shown);
}

// show_image, show_video and show_text choose full screen or the game window for later splashes too.
void ChooseFullScreen(RCall& c) {
  Splash().sp_fullscreen = c.NonZero(1);
  Splash().sp_main = !Splash().sp_fullscreen;
}

void show_image(RCall& c) {
  ChooseFullScreen(c);
  ShowWith(c, splash_show_image, c.Arg(0), c.Arg(2));
}

void show_video(RCall& c) {
  ChooseFullScreen(c);
  ShowWith(c, splash_show_video, c.Arg(0), RValue(c.NonZero(2) ? 1.0 : 0.0));
}

void show_text(RCall& c) {
  ChooseFullScreen(c);
  Splash().sp_color = c.Whole(2);
  ShowWith(c, splash_show_text, c.Arg(0), c.Arg(3));
}

void action_splash_text(RCall& c) {
  ShowWith(c, splash_show_text, c.Arg(0), RValue(0.0));
}
void action_splash_image(RCall& c) {
  ShowWith(c, splash_show_image, c.Arg(0), RValue(0.0));
}

// The action's five settings, in the order its form shows them: the caption, full screen, the close
// button, and whether Esc and a click close the splash.
void action_splash_settings(RCall& c) {
  RSplashSettings& s = Splash();
  s.sp_caption = c.Str(0);
  s.sp_fullscreen = c.Rounded(1);
  s.sp_closebutton = c.Rounded(2);
  s.sp_stopkey = c.Rounded(3);
  s.sp_stopmouse = c.Rounded(4);
}

// The setters only store; their truth arguments count from a rounded 1.
template <bool RSplashSettings::*Field>
void SetFlag(RCall& c) {
  Splash().*Field = c.Rounded(0);
}
void splash_set_caption(RCall& c) {
  Splash().sp_caption = c.Str(0);
}
void splash_set_size(RCall& c) {
  Splash().sp_width = c.Whole(0);
  Splash().sp_height = c.Whole(1);
}
void splash_set_position(RCall& c) {
  Splash().sp_x = c.Whole(0);
  Splash().sp_y = c.Whole(1);
}
void splash_set_color(RCall& c) {
  Splash().sp_color = c.Whole(0);
}
void splash_set_scale(RCall& c) {
  Splash().sp_scale = c.Real(0);
}

const RBuiltin kSplashFunctions[] = {
    {"splash_set_caption", Builtin<splash_set_caption>, "cap:string"},
    {"splash_set_fullscreen", Builtin<SetFlag<&RSplashSettings::sp_fullscreen>>, "full:rounded"},
    {"splash_set_border", Builtin<SetFlag<&RSplashSettings::sp_border>>, "border:rounded"},
    {"splash_set_size", Builtin<splash_set_size>, "w, h"},
    {"splash_set_position", Builtin<splash_set_position>, "x, y"},
    {"splash_set_adapt", Builtin<SetFlag<&RSplashSettings::sp_adapt>>, "adapt:rounded"},
    {"splash_set_top", Builtin<SetFlag<&RSplashSettings::sp_top>>, "top:rounded"},
    {"splash_set_color", Builtin<splash_set_color>, "col"},
    {"splash_set_main", Builtin<SetFlag<&RSplashSettings::sp_main>>, "main:rounded"},
    {"splash_set_scale", Builtin<splash_set_scale>, "scale"},
    {"splash_set_cursor", Builtin<SetFlag<&RSplashSettings::sp_cursor>>, "show:rounded"},
    {"splash_set_interrupt", Builtin<SetFlag<&RSplashSettings::sp_interrupt>>, "interrupt:rounded"},
    {"splash_set_stop_key", Builtin<SetFlag<&RSplashSettings::sp_stopkey>>, "stop:rounded"},
    {"splash_set_stop_mouse", Builtin<SetFlag<&RSplashSettings::sp_stopmouse>>, "stop:rounded"},
    {"splash_set_close_button", Builtin<SetFlag<&RSplashSettings::sp_closebutton>>, "show:rounded"},
    {"splash_show_video", Builtin<splash_show_video>, "fname:string, loop:rounded"},
    {"splash_show_image", Builtin<splash_show_image>, "fname:string, delay"},
    {"splash_show_text", Builtin<splash_show_text>, "fname:string, delay"},
    {"splash_show_web", Builtin<splash_show_web>, "url:string, delay"},
    {"show_image", Builtin<show_image>, "fname:string, full:nonzero, delay"},
    {"show_video", Builtin<show_video>, "fname:string, full:nonzero, loop:nonzero"},
    {"show_text", Builtin<show_text>, "fname:string, full:nonzero, backcol, delay"},
    {"action_show_video", Builtin<show_video>, "fname:string, full:nonzero, loop:nonzero"},
    {"action_splash_video", Builtin<splash_show_video>, "fname:string, loop:rounded"},
    {"action_splash_text", Builtin<action_splash_text>, "fname:string"},
    {"action_splash_image", Builtin<action_splash_image>, "fname:string"},
    {"action_splash_web", Builtin<splash_show_web>, "url:string, delay"},
    {"action_splash_settings", Builtin<action_splash_settings>,
     "caption:string, full:rounded, close:rounded, stopkey:rounded, stopmouse:rounded"},
};

} // namespace

void Register_Function_Splash() {
  RegisterBuiltins(kSplashFunctions);
}

} // namespace vl
