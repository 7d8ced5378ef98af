// The game window's state, the room region's place in it and the window callbacks.
#include "graphics/Graphics_Window.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_State.h"
#include "platform/Platform.h"
#include "script/Code_Operator.h"
#include "world/Room_Class.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vl {

namespace {

// Every function here reaches the window state through this accessor into the shared graphics
// state, so ResetWindowState replacing it resets everything at once.
RWindowState& State() {
  return GraphicsState().gs_window.Get();
}
std::unique_ptr<TGameWindow>& Window() {
  return GraphicsState().gs_gamewindow;
}

int32_t Round(double v) {
  return RoundToInt32(v);
}

// Bounds that keep the window arithmetic within the integers, whatever a game asks (with the scale's,
// kMaxWindowScale): no region side beyond the largest texture, no window side beyond 65536 or place
// beyond 2^24.
constexpr int32_t kMaxRegionSide = 16384;
constexpr int32_t kMaxWindowSide = 65536;
constexpr int32_t kMaxWindowPlace = 1 << 24;

// Sums of client places and offsets are made in 64 bits and cut to the int32 range here, so an
// extreme place saturates instead of wrapping.
int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

RDisplayMode Screen() {
  return Display().CurrentMode();
}

// The scale a negative one stands for: the largest that fits the region into the client area.
double FitScale(int32_t cw, int32_t ch, int32_t rw, int32_t rh) {
  // For example, a 1280 x 720 client and a 640 x 480 region give min(2, 1.5) = 1.5. The max with 1
  // keeps an empty region from dividing by zero.
  return std::min(double(cw) / std::max(rw, 1), double(ch) / std::max(rh, 1));
}

// Whether the player's stretch mode fills whatever client area there is.
bool Fills() {
  const EStretch mode = State().ws_stretch;
  return mode == EStretch::Fit || mode == EStretch::Integer || mode == EStretch::Stretch;
}

// The smallest client size a positive scale allows; 0 otherwise.
void Minimum(int32_t& w, int32_t& h) {
  // For example, scale 2 and a 640 x 480 region give 1280 x 960. Fit, Integer and Stretch give 0,
  // since they fill any client size.
  if (State().ws_scale > 0 && !Fills())
    w = Round(State().ws_regionw * State().ws_scale), h = Round(State().ws_regionh * State().ws_scale);
  else
    w = h = 0;
}

// Tells the window how small the user may drag it.
void ApplyMinimum() {
  // Before Window_Create there is nothing to tell. Window_Rearrange applies the minimum again once
  // the window exists.
  if (!Window()) return;
  int32_t w, h;
  Minimum(w, h);
  Window()->SetMinimumClientSize(w, h);
}

} // namespace

RWindowState& WindowState() {
  return State();
}

TGameWindow* GameWindow() {
  return Window().get();
}

void Window_Create() {
  Window() = Windows().CreateGameWindow();
  Window()->SetClientRect(State().ws_client);
}

double Window_ShownScale(int32_t cw, int32_t ch) {
  const RWindowState& state = State();
  switch (state.ws_stretch) {
  // In full screen the game's own mode fits the region, with the aspect kept.
  case EStretch::Game: return state.ws_fullscreen ? -1 : state.ws_scale;
  case EStretch::Fit: return -1;
  case EStretch::Stretch: return 0;
  case EStretch::Center: return state.ws_scale > 0 ? state.ws_scale : 1;
  case EStretch::Integer: {
    // For example, a 1920 x 1080 client and a 640 x 480 region give fit 2.25, shown at 2. A fit
    // below 1 falls back to fitting.
    const double fit = FitScale(cw, ch, state.ws_regionw, state.ws_regionh);
    return fit < 1 ? -1 : std::floor(fit);
  }
  }
  // Reached only by a stretch value outside the five cases.
  return state.ws_scale;
}

RWindowPort Window_PresentPort() {
  const RRect client = Window_Client();
  RWindowPort port;
  port.wp_clientw = client.w, port.wp_clienth = client.h;
  port.wp_port = Window_PortOf(client.w, client.h, State().ws_regionw, State().ws_regionh,
                               Window_ShownScale(client.w, client.h));
  port.wp_colour = State().ws_colour;
  return port;
}

RRect Window_PortOf(int32_t cw, int32_t ch, int32_t rw, int32_t rh, double s) {
  // Stretched: the port is the whole client area.
  if (s == 0) return {0, 0, cw, ch};
  if (s < 0) s = FitScale(cw, ch, rw, rh);
  // For example, a 1280 x 720 client, a 640 x 480 region and s = -1 give s = 1.5, a 960 x 720 port
  // and x = (1280 - 960) / 2 = 160. A port larger than the client gets negative offsets and stays
  // centred.
  const int32_t w = Round(rw * s), h = Round(rh * s);
  return {Clamp32((int64_t(cw) - w) / 2), Clamp32((int64_t(ch) - h) / 2), w, h};
}

void Window_ToRegionOf(const RRect& c, int32_t rw, int32_t rh, double s, int32_t wx, int32_t wy, int32_t& rx,
                       int32_t& ry) {
  if (s == 0) {
    // Stretched, the mapping is proportional. With a 1280-wide client and a 640-wide region, a
    // point 640 pixels into the client maps to rx = 320.
    rx = Round((double(wx) - c.x) * rw / std::max(c.w, 1));
    ry = Round((double(wy) - c.y) * rh / std::max(c.h, 1));
    return;
  }
  if (s < 0) s = FitScale(c.w, c.h, rw, rh);
  // A fit of 0 comes only from an empty client side. That point maps to (0, 0) instead of dividing
  // by zero.
  if (s == 0) {
    rx = ry = 0;
    return;
  }
  // These halves are the port offsets that Window_PortOf computes, so a point is taken relative to
  // the port and then unscaled.
  const int64_t halfw = (int64_t(c.w) - Round(rw * s)) / 2, halfh = (int64_t(c.h) - Round(rh * s)) / 2;
  rx = Round((double(wx) - c.x - halfw) / s);
  ry = Round((double(wy) - c.y - halfh) / s);
}

void Window_FromRegionOf(const RRect& c, int32_t rw, int32_t rh, double s, int32_t rx, int32_t ry,
                         int32_t& wx, int32_t& wy) {
  if (s == 0) {
    wx = Clamp32(c.x + int64_t(Round(double(rx) * c.w / std::max(rw, 1))));
    wy = Clamp32(c.y + int64_t(Round(double(ry) * c.h / std::max(rh, 1))));
    return;
  }
  if (s < 0) s = FitScale(c.w, c.h, rw, rh);
  // The inverse direction: the scaled region point is placed relative to the client centre, less
  // half the scaled region.
  wx = Clamp32(int64_t(c.x) + c.w / 2 + Round(rx * s) - Round(rw * s) / 2);
  wy = Clamp32(int64_t(c.y) + c.h / 2 + Round(ry * s) - Round(rh * s) / 2);
}

void Window_ToRegion(int32_t wx, int32_t wy, int32_t& rx, int32_t& ry) {
  const RRect client = Window_Client();
  Window_ToRegionOf(client, State().ws_regionw, State().ws_regionh, Window_ShownScale(client.w, client.h), wx,
                    wy, rx, ry);
}

void Window_FromRegion(int32_t rx, int32_t ry, int32_t& wx, int32_t& wy) {
  const RRect client = Window_Client();
  Window_FromRegionOf(client, State().ws_regionw, State().ws_regionh, Window_ShownScale(client.w, client.h),
                      rx, ry, wx, wy);
}

RRect Window_Client() {
  // A window manager may take a while to make a window full screen; its answer is known already.
  if (State().ws_fullscreen) return {0, 0, Screen().width, Screen().height};
  // Before the window exists, the remembered rectangle stands for it.
  if (Window()) return Window()->ClientRect();
  return State().ws_client;
}

void Window_MovePointer(int32_t x, int32_t y) {
  // The stored position changes first, so the pointer functions read the new place even without a
  // window.
  State().ws_pointerx = x;
  State().ws_pointery = y;
  if (Window()) Window()->SetMouseInClient(x, y);
}

void Window_RememberGeometry() {
  // In full screen nothing is recorded, so the windowed rectangle survives to be restored. While
  // ws_updating is set, a Window_Resize made during Window_Rearrange cannot record a half-applied
  // rectangle.
  if (State().ws_fullscreen || State().ws_updating || !Window()) return;
  State().ws_client = Window()->ClientRect();
  Window()->FrameExtra(State().ws_framew, State().ws_frameh);
}

void Window_Rearrange() {
  if (!Window()) return;
  State().ws_updating = true;
  RWindowStyle style;
  style.st_fullscreen = State().ws_fullscreen;
  style.st_border = State().ws_showborder;
  // The player's ws_resizable makes the window sizeable whatever the game set.
  style.st_sizeable = State().ws_sizeable || State().ws_resizable;
  style.st_buttons = State().ws_showicons;
  Window()->SetStyle(style);
  if (State().ws_fullscreen)
    Window()->SetClientRect({0, 0, Screen().width, Screen().height});
  else
    Window()->SetClientRect(State().ws_client);
  // The minimum is set after the rectangle, from the state as it now stands.
  ApplyMinimum();
  State().ws_updating = false;
}

void Window_SetFullscreen(bool fullscreen) {
  // Setting the same value does nothing, so no needless rearrangement.
  if (fullscreen == State().ws_fullscreen) return;
  Window_RememberGeometry();
  State().ws_fullscreen = fullscreen;
  Window_Rearrange();
}

void Window_SetShowBorder(bool show) {
  // Each setter records the current geometry first, so a size or place the user dragged to is not
  // lost when Window_Rearrange reapplies ws_client.
  Window_RememberGeometry();
  State().ws_showborder = show;
  Window_Rearrange();
}

void Window_SetShowIcons(bool show) {
  Window_RememberGeometry();
  State().ws_showicons = show;
  Window_Rearrange();
}

void Window_SetSizeable(bool sizeable) {
  Window_RememberGeometry();
  State().ws_sizeable = sizeable;
  Window_Rearrange();
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
  Window_RememberGeometry();
  int32_t minw, minh;
  Minimum(minw, minh);
  // Places are held to ±2^24, and sides to between the minimum and 65536. With scale 2 and a 640 x
  // 480 region, a request of 800 x 600 becomes 1280 x 960.
  const auto place = [](int32_t v) { return std::clamp(v, -kMaxWindowPlace, kMaxWindowPlace); };
  const auto side = [](int32_t v, int32_t least) { return std::min(std::max(v, least), kMaxWindowSide); };
  State().ws_client = {place(x), place(y), side(w, minw), side(h, minh)};
  Window_Rearrange();
}

void Window_SetSize(int32_t w, int32_t h) {
  Window_RememberGeometry();
  Window_SetRectangle(State().ws_client.x, State().ws_client.y, w, h);
}

void Window_SetPosition(int32_t x, int32_t y) {
  Window_RememberGeometry();
  State().ws_client.x = x, State().ws_client.y = y;
  Window_Rearrange();
}

void Window_Center() {
  Window_RememberGeometry();
  // For example, a 1920-wide screen and a 1280-wide client give x = 320.
  Window_SetPosition((Screen().width - State().ws_client.w) / 2, (Screen().height - State().ws_client.h) / 2);
}

void Window_Default() {
  int32_t w = State().ws_regionw, h = State().ws_regionh;
  // The window takes the region's scaled size and is centred. A stretched or fitted scale uses the
  // region size unscaled.
  if (State().ws_scale > 0) w = Round(w * State().ws_scale), h = Round(h * State().ws_scale);
  Window_SetRectangle((Screen().width - w) / 2, (Screen().height - h) / 2, w, h);
}

namespace {

// What both region setters do once the size or scale is in place.
void AdaptToRegion(bool adapt) {
  // Only a fixed scale resizes the window. With adapt it takes the minimum size exactly; otherwise
  // it only grows. With scale 2 and a 400 x 300 region, a 1000 x 500 client becomes 1000 x 600.
  if (State().ws_scale > 0) {
    int32_t w, h;
    Minimum(w, h);
    Window_RememberGeometry();
    if (adapt)
      Window_SetSize(w, h);
    else if (State().ws_client.w < w || State().ws_client.h < h)
      Window_SetSize(std::max(State().ws_client.w, w), std::max(State().ws_client.h, h));
  }
  ApplyMinimum();
  // Repainting right away shows the new port without waiting for the next frame.
  Window_Paint();
}

} // namespace

void Window_SetRegionSize(int32_t w, int32_t h, bool adapt) {
  // A side of 0 or less keeps its current size. Larger sides are capped at 16384.
  if (w > 0) State().ws_regionw = std::min(w, kMaxRegionSide);
  if (h > 0) State().ws_regionh = std::min(h, kMaxRegionSide);
  AdaptToRegion(adapt);
}

void Window_SetRegionScale(double scale, bool adapt) {
  // Only the upper bound applies: 0 and negative scales pass unchanged, as the stretch and fit
  // markers.
  State().ws_scale = std::min(scale, kMaxWindowScale);
  AdaptToRegion(adapt);
}

void Room_SetRegion(const CRoom& room) {
  int32_t w = room.r_width, h = room.r_height;
  if (room.r_enableviews) {
    // With views, the region is the furthest right and bottom edge of any visible port, at least 8
    // x 8. For example, a port at x 100 that is 640 wide gives width 740.
    w = h = 8;
    for (const CView& v : room.r_view)
      if (v.visible)
        w = std::max(w, Clamp32(int64_t(v.xport) + v.wport)),
        h = std::max(h, Clamp32(int64_t(v.yport) + v.hport));
  }
  const RDisplayMode screen = Screen();
  if (screen.width > 0) w = std::min(w, screen.width); // 0: the display could not be asked
  if (screen.height > 0) h = std::min(h, screen.height);
  // An unchanged region returns early, so the window keeps the size and place the player left it
  // at.
  if (w == State().ws_regionw && h == State().ws_regionh) return;
  Window_SetRegionSize(w, h, true);
  Window_Default();
}

void Window_Paint() {
  // The device clears the bands around the port as it presents.
  GR_D3D_Refresh();
}

void Window_Resize() {
  Window_RememberGeometry();
  Window_Paint();
}

void ResetWindowState() {
  // The window is closed before the state is replaced, so no callback sees a half-reset state.
  Window().reset();
  State() = RWindowState();
}

} // namespace vl
