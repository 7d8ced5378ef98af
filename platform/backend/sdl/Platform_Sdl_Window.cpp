// The SDL backend's windows: the loading window and the game window.
#include "platform/Platform.h"
#include "platform/Platform_Font.h"
#include "platform/backend/sdl/Platform_Sdl.h"
#include "platform/backend/sdl/Platform_Sdl_Api.h"

#include <algorithm>
#include <vector>

namespace vl {

namespace {

// Owns its own copy of an image's pixels, so what is drawn later does not depend on the caller's
// RPixels buffer staying alive; a width or height of 0 means no image.
struct RImageCopy {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
  bool Present() const { return w > 0 && h > 0; }
  void From(const RPixels* p) {
    // A null pointer or a non-positive size empties the copy, so a previously set image is dropped
    // and Present() turns false.
    if (!p || p->width <= 0 || p->height <= 0) return void(*this = RImageCopy{});
    w = p->width, h = p->height;
    // Takes w*h packed 32-bit pixels, counted in size_t so that, for example, 50000 by 50000 (2.5
    // billion) does not overflow int32_t.
    px.assign(p->data, p->data + size_t(w) * size_t(h));
  }
};

// Setters only store state; Show builds the window from it and Paint redraws everything from the
// stored copies each time, so a call order of SetImages, SetTransparency and SetLayout before Show
// gets the shape and opacity applied.
class TSdlLoadWindow final : public TLoadWindow {
public:
  explicit TSdlLoadWindow(const std::string& title) : m_title(title) {}
  ~TSdlLoadWindow() override { Hide(); }

  // Nothing is repainted here: new images appear at the next SetLayout or Show, and a shape comes
  // from the image present at Show.
  void SetImages(const RPixels* image, const RPixels* barBack, const RPixels* barFront) override {
    m_image.From(image), m_back.From(barBack), m_front.From(barFront);
  }
  // Colour key and opacity are applied only when Show creates the window, so changes after Show
  // have no effect until the window is hidden and shown again.
  void SetTransparency(std::optional<uint32_t> colourKey, int32_t alpha) override {
    m_key = colourKey, m_alpha = alpha;
  }
  // An existing window is moved and repainted but never resized; client_w and client_h are read
  // only by Show.
  void SetLayout(const RLoadLayout& layout) override {
    m_layout = layout;
    if (m_window) {
      Sdl().SDL_SetWindowPosition(m_window, layout.left, layout.top);
      Paint();
    }
  }
  // Does nothing when already shown, so repeated calls keep one window.
  void Show() override {
    if (m_window) return;
    // A zero or negative client size still gives a 1 by 1 window.
    const int w = std::max(1, m_layout.client_w), h = std::max(1, m_layout.client_h);
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // A shaped window is tried only with both a colour key and an image to cut it from; if that
    // fails, a plain rectangular window is made instead.
    if (m_key && m_image.Present()) {
      m_window = Sdl().SDL_CreateShapedWindow(m_title.c_str(), m_layout.left, m_layout.top, w, h, flags);
      if (m_window) ApplyShape();
    }
    if (!m_window)
      m_window = Sdl().SDL_CreateWindow(m_title.c_str(), m_layout.left, m_layout.top, w, h, flags);
    // With no window at all, m_renderer stays null and every later Paint returns at once.
    if (!m_window) return;
    // For example, alpha 128 gives opacity 128/255, about 0.5; 255 and above leave the window
    // opaque.
    if (m_alpha < 255) Sdl().SDL_SetWindowOpacity(m_window, float(m_alpha) / 255.0f);
    // If the renderer cannot be made, the window still exists but Paint draws nothing.
    m_renderer = Sdl().SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    Sdl().SDL_SetCursor(Sdl().SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT));
    Paint();
  }
  // Clearing both pointers lets a later Show make a new window and makes a second Hide, such as
  // the destructor's, do nothing.
  void Hide() override {
    if (m_renderer) Sdl().SDL_DestroyRenderer(m_renderer);
    if (m_window) Sdl().SDL_DestroyWindow(m_window);
    m_renderer = nullptr, m_window = nullptr;
  }

private:
  void ApplyShape() {
    // Wraps m_image's pixels without copying them, four bytes per pixel per row, so m_image must
    // not change while the surface lives.
    SDL_Surface* shape = Sdl().SDL_CreateRGBSurfaceWithFormatFrom(m_image.px.data(), m_image.w, m_image.h, 32,
                                                                  m_image.w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!shape) return;
    SDL_WindowShapeMode mode;
    mode.mode = ShapeModeColorKey;
    // The key is read as 0xRRGGBB; for example 0x00FF00 gives red 0, green 255, blue 0, and image
    // pixels of that colour fall outside the window's shape.
    mode.parameters.colorKey = SDL_Color{Uint8(*m_key >> 16), Uint8(*m_key >> 8), Uint8(*m_key), 255};
    Sdl().SDL_SetWindowShape(m_window, shape, &mode);
    Sdl().SDL_FreeSurface(shape);
  }

  // Uploads the whole image into a fresh texture on every call and scales it into the w by h
  // rectangle at x, y; an absent image or a non-positive target draws nothing.
  void Blit(const RImageCopy& img, int x, int y, int w, int h) {
    if (!img.Present() || w <= 0 || h <= 0) return;
    SDL_Texture* tex =
        Sdl().SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.w, img.h);
    if (!tex) return;
    Sdl().SDL_UpdateTexture(tex, nullptr, img.px.data(), img.w * 4);
    const SDL_Rect dst{x, y, w, h};
    Sdl().SDL_RenderCopy(m_renderer, tex, nullptr, &dst);
    Sdl().SDL_DestroyTexture(tex);
  }

  // Clears to black, then draws the loading image at its natural size from the corner, the bar's
  // back stretched to empty_w, the bar's front, and the label last so it sits on top.
  void Paint() {
    if (!m_renderer) return;
    Sdl().SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    Sdl().SDL_RenderClear(m_renderer);
    Blit(m_image, 0, 0, m_image.w, m_image.h);
    if (m_layout.bar_visible) {
      Blit(m_back, m_layout.bar_left, m_layout.bar_top, m_layout.empty_w, m_back.h);
      if (m_layout.stretch_full) {
        Blit(m_front, m_layout.bar_left, m_layout.bar_top, m_layout.full_w, m_front.h);
      } else if (m_front.Present() && m_layout.full_w > 0) {
        // Not stretched: the image is cut to the bar's current width.
        SDL_Texture* tex = Sdl().SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STATIC, m_front.w, m_front.h);
        if (tex) {
          Sdl().SDL_UpdateTexture(tex, nullptr, m_front.px.data(), m_front.w * 4);
          // Crops, never stretches: with full_w 50 and a 200-pixel-wide front image, the left 50
          // columns are drawn; with full_w 300, only the image's 200 columns exist, so 200 are
          // drawn.
          const int w = std::min(m_layout.full_w, m_front.w);
          const SDL_Rect src{0, 0, w, m_front.h}, dst{m_layout.bar_left, m_layout.bar_top, w, m_front.h};
          Sdl().SDL_RenderCopy(m_renderer, tex, &src, &dst);
          Sdl().SDL_DestroyTexture(tex);
        }
      }
    }
    if (m_layout.label_visible) PaintLabel();
    Sdl().SDL_RenderPresent(m_renderer);
  }

  // The label in the form's default font, dark on the loading image, light on the bare window,
  // centred on the bar's line.
  void PaintLabel() {
    // The face is opened on the first label and kept for every later paint.
    if (!m_labelFace) m_labelFace = Services().sv_fonts->OpenFont({"MS Sans Serif", 8, false, false});
    const RTextImage text =
        RenderTextLine(*m_labelFace, m_layout.label, m_image.Present() ? 0x000000 : 0xFFFFFF);
    // An empty label, or one that renders to no width, draws nothing.
    if (text.ti_w <= 0) return;
    SDL_Texture* tex = Sdl().SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                               text.ti_w, text.ti_h);
    if (!tex) return;
    // Blending lets the transparent pixels around the glyphs show the image or bar beneath.
    Sdl().SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    Sdl().SDL_UpdateTexture(tex, nullptr, text.ti_pixels.data(), text.ti_w * 4);
    // Centres the text on the bar's back image: a bar 20 high and text 13 high put the text
    // (20-13)/2 = 3 pixels below label_top; without a back image the offset is 0.
    const int barh = m_back.Present() ? m_back.h : text.ti_h;
    const SDL_Rect dst{m_layout.label_left, m_layout.label_top + (barh - text.ti_h) / 2, text.ti_w,
                       text.ti_h};
    Sdl().SDL_RenderCopy(m_renderer, tex, nullptr, &dst);
    Sdl().SDL_DestroyTexture(tex);
  }

  std::string m_title;
  RImageCopy m_image, m_back, m_front;
  std::optional<uint32_t> m_key;
  int32_t m_alpha = 255;
  RLoadLayout m_layout;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  std::unique_ptr<TFontFace> m_labelFace;
};

// SDL's system cursors for the script's cursor constants (0 and -2 both the arrow); -1 hides it.
SDL_SystemCursor SystemCursor(int32_t cursor) {
  // Any value not listed, including 0 and -2, falls through to the arrow.
  switch (cursor) {
  case -3: return SDL_SYSTEM_CURSOR_CROSSHAIR;
  case -4: return SDL_SYSTEM_CURSOR_IBEAM;
  case -6: return SDL_SYSTEM_CURSOR_SIZENESW;
  case -7:
  case -15: return SDL_SYSTEM_CURSOR_SIZENS;
  case -8: return SDL_SYSTEM_CURSOR_SIZENWSE;
  case -9:
  case -14: return SDL_SYSTEM_CURSOR_SIZEWE;
  case -11:
  case -17: return SDL_SYSTEM_CURSOR_WAIT;
  case -13:
  case -18: return SDL_SYSTEM_CURSOR_NO;
  case -19: return SDL_SYSTEM_CURSOR_WAITARROW;
  case -21: return SDL_SYSTEM_CURSOR_HAND;
  case -22: return SDL_SYSTEM_CURSOR_SIZEALL;
  default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// A resizable OpenGL window, hidden until shown. Full screen is a borderless window over the whole
// desktop: the desktop's mode never changes. SDL cannot choose which caption buttons a window has,
// so that choice is kept but not shown.
class TSdlGameWindow final : public TGameWindow {
public:
  // The window is centred at 640 by 480; if SDL cannot create it, m_window stays null and the
  // methods that need it return early or give empty values.
  explicit TSdlGameWindow(const std::string& title) {
    m_window = Sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  }
  ~TSdlGameWindow() override {
    if (m_cursor) Sdl().SDL_FreeCursor(m_cursor);
    if (m_window) Sdl().SDL_DestroyWindow(m_window);
  }
  SDL_Window* Window() const { return m_window; }

  void SetCaption(const std::string& caption) override {
    if (m_window) Sdl().SDL_SetWindowTitle(m_window, caption.c_str());
  }
  // An empty string when there is no window.
  std::string Caption() const override { return m_window ? Sdl().SDL_GetWindowTitle(m_window) : ""; }
  RWindowStyle Style() const override { return m_style; }
  // The style is stored even without a window, so Style() reports what was asked.
  void SetStyle(const RWindowStyle& style) override {
    m_style = style;
    if (!m_window) return;
    Sdl().SDL_SetWindowFullscreen(m_window, style.st_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // In full screen the border and resizability are left as they were; they are applied at the
    // next SetStyle that is not full screen.
    if (style.st_fullscreen) return;
    Sdl().SDL_SetWindowBordered(m_window, style.st_border ? SDL_TRUE : SDL_FALSE);
    // A window is resizable only when it has a border as well as being sizeable.
    Sdl().SDL_SetWindowResizable(m_window, style.st_border && style.st_sizeable ? SDL_TRUE : SDL_FALSE);
  }
  void SetStayOnTop(bool onTop) override {
    m_ontop = onTop;
    if (m_window) Sdl().SDL_SetWindowAlwaysOnTop(m_window, onTop ? SDL_TRUE : SDL_FALSE);
  }
  // Reports the stored request, not SDL's state.
  bool StayOnTop() const override { return m_ontop; }
  void SetVisible(bool visible) override {
    if (!m_window) return;
    if (visible)
      Sdl().SDL_ShowWindow(m_window);
    else
      Sdl().SDL_HideWindow(m_window);
  }
  bool Visible() const override {
    return m_window && (Sdl().SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN);
  }
  bool Active() override { return m_window && (Sdl().SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS); }
  // The cursor id is recorded before anything else, so Cursor() returns it even when SDL's cursor
  // cannot be created and the old one stays.
  void SetCursor(int32_t cursor) override {
    m_cursorid = cursor;
    Sdl().SDL_ShowCursor(cursor == -1 ? SDL_DISABLE : SDL_ENABLE);
    // Hiding keeps the current SDL cursor, which returns when a visible cursor is next set.
    if (cursor == -1) return;
    SDL_Cursor* next = Sdl().SDL_CreateSystemCursor(SystemCursor(cursor));
    if (!next) return;
    // The new cursor is made current before the old one is freed, so the cursor SDL is using is
    // never released.
    Sdl().SDL_SetCursor(next);
    if (m_cursor) Sdl().SDL_FreeCursor(m_cursor);
    m_cursor = next;
  }
  int32_t Cursor() const override { return m_cursorid; }
  RRect ClientRect() override {
    RRect r;
    if (!m_window) return r;
    // Position and size as SDL reports them for the window, with no border added.
    Sdl().SDL_GetWindowPosition(m_window, &r.x, &r.y);
    Sdl().SDL_GetWindowSize(m_window, &r.w, &r.h);
    return r;
  }
  void SetClientRect(const RRect& rect) override {
    // Ignored while in full screen, so the window keeps covering the desktop.
    if (!m_window || (Sdl().SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    // Sizes below 1 become 1.
    Sdl().SDL_SetWindowSize(m_window, std::max(rect.w, 1), std::max(rect.h, 1));
    Sdl().SDL_SetWindowPosition(m_window, rect.x, rect.y);
  }
  void FrameExtra(int32_t& width, int32_t& height) override {
    // For example, borders of 31 at the top, 8 at the left, bottom and right give width 16 and
    // height 39.
    int top = 0, left = 0, bottom = 0, right = 0;
    // When SDL cannot report the borders, or there is no window, the extra is 0 by 0.
    if (m_window && Sdl().SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0)
      top = left = bottom = right = 0;
    width = left + right, height = top + bottom;
  }
  void SetMinimumClientSize(int32_t width, int32_t height) override {
    if (m_window) Sdl().SDL_SetWindowMinimumSize(m_window, std::max(width, 1), std::max(height, 1));
  }
  // Where the system gives no screen position of the pointer (Wayland), the client one stands in.
  void MouseOnScreen(int32_t& x, int32_t& y) override {
    // While the pointer is in this window, client coordinates plus the window's position give the
    // screen: pointer at 10, 20 in a window at 100, 200 gives 110, 220.
    if (m_window && Sdl().SDL_GetMouseFocus() == m_window) {
      const RRect client = ClientRect();
      Sdl().SDL_GetMouseState(&x, &y);
      x += client.x, y += client.y;
      return;
    }
    Sdl().SDL_GetGlobalMouseState(&x, &y);
  }
  void SetMouseOnScreen(int32_t x, int32_t y) override {
    // A failed global warp falls back to a warp within the window, with the screen point turned
    // into client coordinates.
    if (Sdl().SDL_WarpMouseGlobal(x, y) != 0 && m_window) {
      const RRect client = ClientRect();
      Sdl().SDL_WarpMouseInWindow(m_window, x - client.x, y - client.y);
    }
  }
  void MouseInClient(int32_t& x, int32_t& y) override {
    if (m_window && Sdl().SDL_GetMouseFocus() == m_window) {
      Sdl().SDL_GetMouseState(&x, &y);
      return;
    }
    // Outside the window the screen position is turned into client coordinates, which may be
    // negative or beyond the window's size.
    const RRect client = ClientRect();
    Sdl().SDL_GetGlobalMouseState(&x, &y);
    x -= client.x, y -= client.y;
  }
  void SetMouseInClient(int32_t x, int32_t y) override {
    if (m_window) Sdl().SDL_WarpMouseInWindow(m_window, x, y);
  }

private:
  SDL_Window* m_window = nullptr;
  SDL_Cursor* m_cursor = nullptr;
  int32_t m_cursorid = 0;
  bool m_ontop = false;
  RWindowStyle m_style;
};

// Makes both kinds of window with the title from the shared SDL state, which it keeps alive.
class TSdlWindows final : public TWindows {
public:
  explicit TSdlWindows(std::shared_ptr<const RSdlShared> shared) : m_shared(std::move(shared)) {}
  std::unique_ptr<TLoadWindow> CreateLoadWindow() override {
    return std::make_unique<TSdlLoadWindow>(m_shared->sh_title);
  }
  std::unique_ptr<TGameWindow> CreateGameWindow() override {
    return std::make_unique<TSdlGameWindow>(m_shared->sh_title);
  }

private:
  std::shared_ptr<const RSdlShared> m_shared;
};

} // namespace

SDL_Window* SdlWindowOf(TGameWindow& window) {
  // The window must be one made by CreateGameWindow here, because the cast does not check its
  // type.
  return static_cast<TSdlGameWindow&>(window).Window();
}

std::unique_ptr<TWindows> CreateSdlWindows(std::shared_ptr<const RSdlShared> shared) {
  return std::make_unique<TSdlWindows>(std::move(shared));
}

} // namespace vl
