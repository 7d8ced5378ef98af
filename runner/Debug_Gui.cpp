/*
 * Runs a private Dear ImGui context and draws its output with the runner's 2D primitive builder.
 * Each public method first makes the layer's context current. Only the constructor puts back the
 * context that was current before. A frame goes Take for each window event, then Begin, then the
 * caller's ImGui calls, then Render, which hands the draw data to Draw. Draw turns each indexed
 * triangle into vertices in atlas texels, cuts it on the processor against its command's clip
 * rectangle, fans the result into triangles and sends them in batches below the builder's vertex
 * limit.
 */
#include "runner/Debug_Gui.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Primitive.h"
#include "platform/Platform.h"
#include "platform/Platform_Text.h"

#include <algorithm>
#include <array>
#include <imgui.h>
#include <vector>

namespace vl {

namespace {

constexpr int32_t kTriangleList = 4;

// A vertex while a triangle is cut: place, texture place and colour 0xAARRGGBB as floats.
struct RCut {
  float x, y, u, v;
  std::array<float, 4> c;
};

// Blends every component linearly: with a.x = 0, b.x = 10 and t = 0.4, the new vertex sits at x =
// 4 and takes 60 % of a's colour and 40 % of b's, so cut edges keep their texture and colour
// gradients.
RCut Mix(const RCut& a, const RCut& b, float t) {
  RCut m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t, {}};
  for (size_t k = 0; k < 4; ++k) m.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
  return m;
}

// The polygon on the inner side of one edge of the clip rectangle (Sutherland-Hodgman).
template <class Inside, class Cross>
std::vector<RCut> Cut(const std::vector<RCut>& in, Inside inside, Cross cross) {
  std::vector<RCut> out;
  for (size_t k = 0; k < in.size(); ++k) {
    const RCut& a = in[k];
    const RCut& b = in[(k + 1) % in.size()];
    if (inside(a)) out.push_back(a);
    // cross is called only where one end is inside and the other is not, so its divisor is never
    // zero.
    if (inside(a) != inside(b)) out.push_back(Mix(a, b, cross(a, b)));
  }
  return out;
}

RCut CutOf(const ImDrawVert& v, float fu, float fv) {
  // ImGui keeps alpha in the top byte and red in the bottom; the channels are spread as alpha,
  // red, green, blue, so 0xFF0000FF becomes {255, 255, 0, 0}, and uv is scaled from 0..1 to the
  // atlas's pixels.
  const ImU32 c = v.col; // ABGR
  return {v.pos.x,
          v.pos.y,
          v.uv.x * fu,
          v.uv.y * fv,
          {float(c >> 24 & 0xFF), float(c & 0xFF), float(c >> 8 & 0xFF), float(c >> 16 & 0xFF)}};
}

void Emit(const RCut& v) {
  // Rounds to the nearest byte and clamps, since blended channels are fractional; {255, 255, 0, 0}
  // packs back to 0xFFFF0000.
  const auto byte = [](float x) { return uint32_t(std::clamp(x + 0.5f, 0.0f, 255.0f)); };
  Draw_Vertex(v.x, v.y, byte(v.c[0]) << 24 | byte(v.c[1]) << 16 | byte(v.c[2]) << 8 | byte(v.c[3]), v.u, v.v);
}

} // namespace

CGuiLayer::CGuiLayer() {
  // Saved here and restored at the end, so making a layer leaves other ImGui code on its own
  // context.
  ImGuiContext* before = ImGui::GetCurrentContext();
  gl_context = ImGui::CreateContext();
  ImGui::SetCurrentContext(gl_context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr; // the layout is not kept between runs
  io.LogFilename = nullptr;
  const int32_t keys[][2] = {{ImGuiKey_Tab, 9},          {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39},
                             {ImGuiKey_UpArrow, 38},     {ImGuiKey_DownArrow, 40}, {ImGuiKey_PageUp, 33},
                             {ImGuiKey_PageDown, 34},    {ImGuiKey_Home, 36},      {ImGuiKey_End, 35},
                             {ImGuiKey_Insert, 45},      {ImGuiKey_Delete, 46},    {ImGuiKey_Backspace, 8},
                             {ImGuiKey_Space, 32},       {ImGuiKey_Enter, 13},     {ImGuiKey_Escape, 27},
                             {ImGuiKey_KeyPadEnter, 13}, {ImGuiKey_A, 'A'},        {ImGuiKey_C, 'C'},
                             {ImGuiKey_V, 'V'},          {ImGuiKey_X, 'X'},        {ImGuiKey_Y, 'Y'},
                             {ImGuiKey_Z, 'Z'}};
  for (const auto& [key, vk] : keys) io.KeyMap[key] = vk;
  io.SetClipboardTextFn = [](void*, const char* text) { Clipboard().SetText(text); };
  // ImGui keeps the returned pointer, so the text lives in gl_clipboard for as long as the layer,
  // not in a temporary gone when the lambda returns.
  io.GetClipboardTextFn = [](void* data) {
    auto* held = static_cast<std::string*>(data);
    *held = Clipboard().GetText();
    return held->c_str();
  };
  io.ClipboardUserData = &gl_clipboard;
  ImGui::StyleColorsLight();
  ImGui::SetCurrentContext(before);
}

CGuiLayer::~CGuiLayer() {
  Use();
  if (gl_atlas >= 0 && GR_Texture_Exists(gl_atlas)) GR_Texture_Free(gl_atlas);
  ImGui::DestroyContext(gl_context);
}

void CGuiLayer::Use() const {
  ImGui::SetCurrentContext(gl_context);
}

// The WantCapture flags were set while the previous frame was built, so each decision follows what
// was under the pointer or focused then.
bool CGuiLayer::Take(const REvent& event) {
  Use();
  ImGuiIO& io = ImGui::GetIO();
  const bool down = event.ev_kind == EEventKind::KeyDown;
  switch (event.ev_kind) {
  case EEventKind::KeyDown:
  case EEventKind::KeyUp:
    if (event.ev_key >= 0 && event.ev_key < 512) io.KeysDown[event.ev_key] = down;
    if (event.ev_key == 17) io.KeyCtrl = down;
    if (event.ev_key == 16) io.KeyShift = down;
    if (event.ev_key == 18) io.KeyAlt = down;
    return io.WantCaptureKeyboard;
  case EEventKind::Character:
    if (!io.WantCaptureKeyboard) return false;
    if (event.ev_character >= 32 && event.ev_character != 127) io.AddInputCharacter(event.ev_character);
    return true;
  case EEventKind::MouseMove:
    io.MousePos = ImVec2(float(event.ev_x), float(event.ev_y));
    return io.WantCaptureMouse;
  case EEventKind::MouseDown:
  case EEventKind::MouseUp: {
    // Event button 1 maps to ImGui's 0, 2 to 1 and any other value to 2.
    const int32_t button = event.ev_button == 1 ? 0 : event.ev_button == 2 ? 1 : 2;
    // A release follows its press wherever the press went.
    const bool mine = io.WantCaptureMouse || (event.ev_kind == EEventKind::MouseUp && io.MouseDown[button]);
    // Presses are recorded only when the UI wants the mouse, so clicks on the game start no ImGui
    // drag; releases always clear the button, so none stays held down.
    if (mine || event.ev_kind == EEventKind::MouseUp)
      io.MouseDown[button] = event.ev_kind == EEventKind::MouseDown;
    return mine;
  }
  case EEventKind::WheelUp:
  case EEventKind::WheelDown:
    if (!io.WantCaptureMouse) return false;
    io.MouseWheel += event.ev_kind == EEventKind::WheelUp ? 1.0f : -1.0f;
    return true;
  default: return false;
  }
}

void CGuiLayer::Begin(int32_t width, int32_t height, double seconds) {
  Use();
  ImGuiIO& io = ImGui::GetIO();
  // ImGui needs a positive size and time step: a 0×0 window counts as 1×1, and a 3 s gap counts as
  // 1 s.
  io.DisplaySize = ImVec2(float(std::max(width, 1)), float(std::max(height, 1)));
  io.DeltaTime = float(std::clamp(seconds, 1e-4, 1.0));
  // Made on the first frame and again whenever the graphics side no longer has it; this must come
  // before NewFrame, which needs a built font atlas.
  if (gl_atlas < 0 || !GR_Texture_Exists(gl_atlas)) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // RGBA bytes as the pool's 0xAARRGGBB pixels.
    TBitmap32 atlas(w, h);
    for (size_t k = 0; k < atlas.s_data.size(); ++k) {
      const unsigned char* p = pixels + 4 * k;
      atlas.s_data[k] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    gl_atlas = GR_Texture_Create_Bitmap(atlas);
  }
  ImGui::NewFrame();
}

void CGuiLayer::Render() {
  Use();
  ImGui::Render();
  Draw(*ImGui::GetDrawData());
}

bool CGuiLayer::Busy() const {
  Use();
  return ImGui::GetIO().WantTextInput;
}

void CGuiLayer::Draw(const ImDrawData& data) {
  const float fu = float(GR_Texture_Width(gl_atlas)), fv = float(GR_Texture_Height(gl_atlas));
  // The builder holds a thousand vertices: each batch ends before it is full.
  constexpr int32_t kBatch = kPrimitiveVertexLimit - 10;
  int32_t batched = 0;
  Draw_PrimitiveBegin(kTriangleList, gl_atlas);
  for (int32_t l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) continue;
      const ImVec4 clip = cmd.ClipRect;
      for (uint32_t k = 0; k + 2 < cmd.ElemCount; k += 3) {
        std::vector<RCut> polygon;
        for (uint32_t j = 0; j < 3; ++j)
          polygon.push_back(
              CutOf(list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + k + j)])], fu, fv));
        const bool inside = std::all_of(polygon.begin(), polygon.end(), [&](const RCut& v) {
          return v.x >= clip.x && v.x <= clip.z && v.y >= clip.y && v.y <= clip.w;
        });
        if (!inside) {
          // Cut in turn at the left, right, top and bottom lines; a triangle over a corner can
          // come out with up to seven vertices, and one wholly outside comes out empty.
          polygon = Cut(
              polygon, [&](const RCut& v) { return v.x >= clip.x; },
              [&](const RCut& a, const RCut& b) { return (clip.x - a.x) / (b.x - a.x); });
          polygon = Cut(
              polygon, [&](const RCut& v) { return v.x <= clip.z; },
              [&](const RCut& a, const RCut& b) { return (clip.z - a.x) / (b.x - a.x); });
          polygon = Cut(
              polygon, [&](const RCut& v) { return v.y >= clip.y; },
              [&](const RCut& a, const RCut& b) { return (clip.y - a.y) / (b.y - a.y); });
          polygon = Cut(
              polygon, [&](const RCut& v) { return v.y <= clip.w; },
              [&](const RCut& a, const RCut& b) { return (clip.w - a.y) / (b.y - a.y); });
        }
        // Fans the convex polygon from its first vertex: n vertices give n - 2 triangles, fewer
        // than three give none.
        for (size_t j = 1; j + 1 < polygon.size(); ++j) {
          // Checked before a triangle is sent, so none is split across two batches.
          if (batched + 3 > kBatch) {
            Draw_PrimitiveEnd();
            Draw_PrimitiveBegin(kTriangleList, gl_atlas);
            batched = 0;
          }
          Emit(polygon[0]), Emit(polygon[j]), Emit(polygon[j + 1]);
          batched += 3;
        }
      }
    }
  }
  Draw_PrimitiveEnd();
}

} // namespace vl
