// The render device on OpenGL 3.3 core. The back buffer and every render target are framebuffer
// objects; presenting is one blit into the window. One shader does the fixed-function work, and
// consecutive points, lines or triangles (strips and fans as lists) with the same states and the
// same texture, or small ones of a few textures, are batched into one draw from a streaming vertex
// buffer.
#include "platform/render/gl/Platform_Gl.h"
#include "platform/render/gl/Platform_Gl_Api.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace vl {

namespace {

// The y flip makes framebuffer row 0 the top row, so read-backs and textures keep rows from the
// top; the half-pixel shift puts pixel centres on integer coordinates; depth 0..1 maps onto -1..1.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_transform; // world, view and projection in one
uniform vec2 u_pixel;
uniform float u_nudge;
uniform sampler2D u_texture;
#if SLOTS
layout(location = 4) in float a_slot;
uniform sampler2D u_texture1, u_texture2, u_texture3;
flat out int v_slot;
#endif
out vec4 v_colour;
flat out vec4 v_flatcolour;
out vec2 v_uv;
#if LIGHTING || FOG
uniform mat4 u_world;
#endif
#if LIGHTING
// Lit as fixed-function devices light: the ambient colour plus, per light, the vertex colour times
// the light's colour times the cosine of the angle to it (no less than 0), attenuated for point
// lights, which light nothing beyond their range; clamped to 0..1. No specular part.
uniform mat3 u_normalmatrix;
uniform vec3 u_ambient;
uniform int u_lightcount;
uniform vec4 u_lightvector[8]; // direction, or position with w 1 for a point light
uniform vec3 u_lightcolour[8];
uniform vec2 u_lightrange[8]; // range and attenuation of point lights
vec3 Lit(vec3 diffuse, vec3 position, vec3 normal) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < u_lightcount; ++i) {
    vec3 towards;
    float attenuation = 1.0;
    if (u_lightvector[i].w > 0.5) {
      vec3 to = u_lightvector[i].xyz - position;
      float d = length(to);
      if (d > u_lightrange[i].x) continue;
      towards = d > 0.0 ? to / d : vec3(0.0);
      attenuation = 1.0 / (1.0 + u_lightrange[i].y * d);
    } else {
      float size = length(u_lightvector[i].xyz);
      towards = size > 0.0 ? -u_lightvector[i].xyz / size : vec3(0.0);
    }
    sum += u_lightcolour[i] * max(dot(normal, towards), 0.0) * attenuation;
  }
  return clamp(u_ambient + diffuse * sum, 0.0, 1.0);
}
#endif
#if FOG
uniform mat4 u_view;
out float v_eyedepth;
#endif
void main() {
  vec4 p = u_transform * vec4(a_position, 1.0);
  p.z = 2.0 * p.z - p.w;
  p.y = -p.y;
  p.xy += u_pixel * p.w;
  gl_Position = p;
  gl_PointSize = 1.0;
#if BGRA_VERTEX
  vec4 colour = a_colour.bgra;
#else
  vec4 colour = a_colour;
#endif
#if LIGHTING || FOG
  vec4 world = u_world * vec4(a_position, 1.0);
#endif
#if LIGHTING
  colour.rgb = Lit(colour.rgb, world.xyz, u_normalmatrix * a_normal);
#endif
#if FOG
  v_eyedepth = (u_view * world).z;
#endif
  v_colour = colour;
  v_flatcolour = colour;
#if TEXMODE
  // Nearest filtering looks a hair right of and below the point (u_nudge texels), so that a pixel
  // centre exactly on a texel edge takes the same texel in both of llvmpipe's rasterizers: the
  // linear one (8-bit 2D) loses a trace of precision there that the general one keeps.
#if SLOTS
  v_slot = int(a_slot);
  ivec2 size = v_slot == 0   ? textureSize(u_texture, 0)
               : v_slot == 1 ? textureSize(u_texture1, 0)
               : v_slot == 2 ? textureSize(u_texture2, 0)
                             : textureSize(u_texture3, 0);
#else
  ivec2 size = textureSize(u_texture, 0);
#endif
  v_uv = a_uv + u_nudge / vec2(size);
#else
  v_uv = a_uv;
#endif
}
)";

// One program per combination of the switches below: the software rasterizer runs every branch of
// a shader, so each combination gets only its own work.
constexpr const char* kFragmentShader = R"(
in vec4 v_colour;
flat in vec4 v_flatcolour;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_colour;
#if FOG
in float v_eyedepth;
uniform vec3 u_fogcolour;
uniform vec2 u_fogrange;
#endif
#if SLOTS
flat in int v_slot;
uniform sampler2D u_texture1, u_texture2, u_texture3;
vec4 Texel() {
  if (v_slot == 0) return texture(u_texture, v_uv);
  if (v_slot == 1) return texture(u_texture1, v_uv);
  if (v_slot == 2) return texture(u_texture2, v_uv);
  return texture(u_texture3, v_uv);
}
#else
vec4 Texel() {
  return texture(u_texture, v_uv);
}
#endif
void main() {
#if GOURAUD
  vec4 colour = v_colour;
#else
  vec4 colour = v_flatcolour;
#endif
#if TEXMODE == 1
  colour *= Texel();
#elif TEXMODE == 2
  colour = Texel();
#endif
#if ALPHATEST
  if (round(colour.a * 255.0) == 0.0) discard;
#endif
#if FOG
  // Linear: none at the start depth, all of the fog colour at the end.
  float clear = clamp((u_fogrange.y - v_eyedepth) / max(u_fogrange.y - u_fogrange.x, 1e-6), 0.0, 1.0);
  colour.rgb = mix(u_fogcolour, colour.rgb, clear);
#endif
  o_colour = colour;
}
)";

// The switches of a program: the texture mode (0 none, 1 texture × colour, 2 texture alone),
// the alpha test, Gouraud shading, lighting and fog.
constexpr int32_t kPrograms = 96;

// slots: the texture comes from one of several units, chosen by each vertex.
int32_t ProgramIndex(int32_t texmode, bool alphatest, bool gouraud, bool slots, bool lighting = false,
                     bool fog = false) {
  return (fog ? 48 : 0) + (lighting ? 24 : 0) + (slots ? 12 : 0) + texmode * 4 + (alphatest ? 2 : 0) +
         (gouraud ? 1 : 0);
}

// Small triangles of a few textures that take turns (sprites of several textures interleaved in
// drawing order) go into one batch with each texture on a unit of its own, up to kSlots textures.
// llvmpipe changes textures at a cost of about 12 microseconds a draw, but fills such a batch on its
// general rasterizer, some 0.03 microseconds a pixel slower than single-texture batches on its
// linear one: a texture change joins the batch only when the run it ends and the draw it starts
// each cover at most kJoinArea square units.
constexpr int32_t kSlots = 4;
constexpr float kJoinArea = 512;

constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr GLsizeiptr kStreamBytes = 4 << 20;
// The texels that nearest filtering looks past the point (see the vertex shader).
constexpr float kNudge = 1.0f / 4096.0f;
// The most vertices one batched draw holds, a multiple of 6. llvmpipe fills the two triangles of
// an axis-aligned quad as one rectangle in draws of at most 4096 vertices; in larger ones 16 x 16
// sprites took more than twice as long. A draw with a triangle across the target's edge goes
// through llvmpipe's clipping pipeline, which walks the whole draw's vertices again and again: at
// 4092 vertices 10,000 small particles spread to the edges took 13 ms a frame, at 600 they take 6,
// while batches of sprites that stay inside draw as fast as before.
constexpr size_t kBatchVertices = 600;

GLenum BlendFactor(int32_t factor, bool destination) {
  switch (factor) {
  case kBlendZero: return GL_ZERO;
  case kBlendOne: return GL_ONE;
  case kBlendSrcColour: return GL_SRC_COLOR;
  case kBlendInvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
  case kBlendSrcAlpha: return GL_SRC_ALPHA;
  case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  case kBlendDestAlpha: return GL_DST_ALPHA;
  case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
  case kBlendDestColour: return GL_DST_COLOR;
  case kBlendInvDestColour: return GL_ONE_MINUS_DST_COLOR;
  case kBlendSrcAlphaSat: return destination ? GL_ONE : GL_SRC_ALPHA_SATURATE;
  default: return destination ? GL_ZERO : GL_ONE; // the device's own defaults
  }
}

GLenum PrimitiveMode(TPrimitive primitive) {
  switch (primitive) {
  case TPrimitive::PointList: return GL_POINTS;
  case TPrimitive::LineList: return GL_LINES;
  case TPrimitive::LineStrip: return GL_LINE_STRIP;
  case TPrimitive::TriangleList: return GL_TRIANGLES;
  case TPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
  case TPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// How many vertices count vertices of the primitive become as a list.
size_t ListCount(TPrimitive primitive, int32_t count) {
  switch (primitive) {
  case TPrimitive::PointList: return size_t(count);
  case TPrimitive::LineList: return size_t(count / 2 * 2);
  case TPrimitive::LineStrip: return size_t(std::max(count - 1, 0) * 2);
  case TPrimitive::TriangleList: return size_t(count / 3 * 3);
  default: return size_t(std::max(count - 2, 0) * 3);
  }
}

// The list that a batch of this kind of primitive is drawn as.
GLenum ListMode(TPrimitive primitive) {
  switch (primitive) {
  case TPrimitive::PointList: return GL_POINTS;
  case TPrimitive::LineList:
  case TPrimitive::LineStrip: return GL_LINES;
  default: return GL_TRIANGLES;
  }
}

GLuint CompileShader(const RGlApi& gl, GLenum kind, const std::string& defines, const char* body) {
  GLuint shader = gl.CreateShader(kind);
  const std::string head = (gl.es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    "precision highp sampler2D;\n#define BGRA_VERTEX 1\n"
                                  : "#version 330 core\n#define BGRA_VERTEX 0\n") +
                           defines;
  const char* sources[] = {head.c_str(), body};
  gl.ShaderSource(shader, 2, sources, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

// Colour buffers are unsized RGBA given as BGRA, which Mesa stores as B8G8R8A8 (a sized RGBA8
// becomes R8G8B8A8). llvmpipe draws untested-depth 2D through its much faster linear rasterizer
// only into B8G8R8A8 without a depth buffer bound, sampling B8G8R8A8 textures. OpenGL ES has no
// BGRA: there textures are RGBA8, and pixels are given in that order (see Swapped).
GLuint ColourTexture(const RGlApi& gl, int32_t width, int32_t height, const void* pixels) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.TexImage2D(GL_TEXTURE_2D, 0, gl.es ? GL_RGBA8 : GL_RGBA, width, height, 0, gl.es ? GL_RGBA : GL_BGRA,
                GL_UNSIGNED_BYTE, pixels);
  return texture;
}

// 0xAARRGGBB pixels with red and blue exchanged, as OpenGL ES takes and gives them.
void SwapRedBlue(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
  }
}

// A framebuffer of a colour texture, or a colour renderbuffer when the texture is 0, with the depth
// renderbuffer when there is one; complete turns false when it is not.
GLuint Framebuffer(const RGlApi& gl, GLuint texture, GLuint renderbuffer, GLuint depth,
                   GLenum depthAttachment, bool& complete) {
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  if (texture)
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  else
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
  if (depth) gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, depth);
  complete = complete && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  return framebuffer;
}

struct RGlProgram {
  GLuint gp_program = 0;
  GLint gp_transform = -1;
  GLint gp_pixel = -1, gp_nudge = -1;
  uint64_t gp_uniforms = ~uint64_t(0); // the uniform change it last received
  // Lighting and fog programs only.
  GLint gp_world = -1, gp_view = -1, gp_normalmatrix = -1;
  GLint gp_ambient = -1, gp_lightcount = -1, gp_lightvector = -1, gp_lightcolour = -1, gp_lightrange = -1;
  GLint gp_fogcolour = -1, gp_fogrange = -1;
  uint64_t gp_lights = ~uint64_t(0); // the lighting and fog change it last received
};

struct RGlTexture {
  GLuint gt_texture = 0;
  // Render targets only: the framebuffer with the depth buffer, and one without it for the draws
  // that do not test depth (see ColourTexture).
  GLuint gt_framebuffer = 0, gt_flat = 0;
  GLuint gt_depth = 0;
  int32_t gt_width = 0, gt_height = 0;
};

struct RGlBuffer {
  GLuint gb_buffer = 0;
  int32_t gb_count = 0;
  std::vector<RVertex> gb_vertices; // OpenGL ES only: flat meshes are drawn from memory
};

class TGlDevice final : public TRenderDevice {
public:
  TGlDevice(std::unique_ptr<TGlContext> context, const RDeviceRequest& request)
      : m_context(std::move(context)), m_depthbits(request.dr_depthbits) {
    m_transforms.fill(kIdentity);
  }

  ~TGlDevice() override {
    if (!m_started || !m_context->MakeCurrent()) return;
    for (auto& [handle, texture] : m_textures) DeleteTexture(texture);
    for (auto& [handle, buffer] : m_buffers) m_gl.DeleteBuffers(1, &buffer.gb_buffer);
    DeleteBackBuffer();
    m_gl.DeleteSamplers(GLsizei(m_samplers.size()), m_samplers.data());
    m_gl.DeleteBuffers(1, &m_buffer);
    m_gl.DeleteBuffers(1, &m_slotbuffer);
    m_gl.DeleteVertexArrays(1, &m_vertexarray);
    for (const RGlProgram& program : m_programs) m_gl.DeleteProgram(program.gp_program);
  }

  // False when the context is neither OpenGL 3.3 core nor OpenGL ES 3.0, or the shader does not build.
  bool Start() {
    if (!m_context->MakeCurrent()) return false;
    if (!m_gl.Load([this](const char* name) { return m_context->Proc(name); }, m_context->IsEs()))
      return false;
    m_started = true;
    GLint major = 0, minor = 0;
    m_gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    m_gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < (m_gl.es ? 30 : 33)) return false;
    if (!UseProgram(ProgramIndex(1, false, true, false))) return false;
    m_gl.GenVertexArrays(1, &m_vertexarray);
    m_gl.BindVertexArray(m_vertexarray);
    m_gl.GenBuffers(1, &m_buffer);
    m_gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    m_streambytes = kStreamBytes;
    m_gl.BufferData(GL_ARRAY_BUFFER, m_streambytes, nullptr, GL_STREAM_DRAW);
    PointAttributes();
    // Each vertex's slot, at the same index as the vertex, from a buffer of its own.
    m_gl.GenBuffers(1, &m_slotbuffer);
    m_gl.BindBuffer(GL_ARRAY_BUFFER, m_slotbuffer);
    m_gl.BufferData(GL_ARRAY_BUFFER, SlotBytes(), nullptr, GL_STREAM_DRAW);
    m_gl.VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
    m_gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    m_gl.GenSamplers(GLsizei(m_samplers.size()), m_samplers.data());
    for (size_t i = 0; i < m_samplers.size(); ++i) {
      const GLint wrap = (i & 1) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      const GLint filter = (i & 2) ? GL_LINEAR : GL_NEAREST;
      m_gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_S, wrap);
      m_gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_WRAP_T, wrap);
      m_gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_MIN_FILTER, filter);
      m_gl.SamplerParameteri(m_samplers[i], GL_TEXTURE_MAG_FILTER, filter);
    }
    m_gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxtexture);
    m_gl.GetIntegerv(GL_MAX_SAMPLES, &m_maxsamples);
    m_gl.Enable(GL_BLEND);
    m_gl.BlendEquation(GL_FUNC_ADD);
    if (!m_gl.es) {
      m_gl.Enable(GL_PROGRAM_POINT_SIZE);               // always on in OpenGL ES
      m_gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // flat shading takes the first vertex, as wanted
    }
    m_gl.FrontFace(GL_CCW);
    m_gl.CullFace(GL_BACK);
    m_gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl.ActiveTexture(GL_TEXTURE0);
    return SetBackBuffer(640, 480);
  }

  bool SetBackBuffer(int32_t width, int32_t height) override {
    Current();
    Flush();
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    return BuildBackBuffer();
  }

  void SetShownArea(int32_t width, int32_t height) override {
    m_shownw = width;
    m_shownh = height;
  }

  bool Reset(int32_t samples) override {
    Current();
    Flush();
    m_samples = samples;
    return BuildBackBuffer();
  }

  bool MultisampleSupported(int32_t samples) override { return samples >= 2 && samples <= m_maxsamples; }

  void Clear(uint32_t colour, bool depth) override { ClearBuffers(&colour, depth); }

  void ClearDepth() override { ClearBuffers(nullptr, true); }

  // Clears the viewport to the colour, when given, and the depth buffer to 1 when depth is set.
  void ClearBuffers(const uint32_t* colour, bool depth) {
    Current();
    Flush();
    // A scissored clear is drawn as a quad on software rasterizers; a viewport over the whole target
    // needs no scissor, and the clear stays a plain fill.
    const int32_t width = m_target ? m_textures[m_target].gt_width : std::min(m_shownw, m_width);
    const int32_t height = m_target ? m_textures[m_target].gt_height : std::min(m_shownh, m_height);
    const bool whole = m_viewport.x <= 0 && m_viewport.y <= 0 && m_viewport.x + m_viewport.w >= width &&
                       m_viewport.y + m_viewport.h >= height;
    if (!whole) {
      m_gl.Enable(GL_SCISSOR_TEST);
      m_gl.Scissor(m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h);
    }
    GLbitfield mask = 0;
    if (colour) {
      // The back buffer has no alpha of its own: it reads as opaque.
      const float alpha = m_target ? float(*colour >> 24) / 255.0f : 1.0f;
      m_gl.ClearColor(float((*colour >> 16) & 255) / 255.0f, float((*colour >> 8) & 255) / 255.0f,
                      float(*colour & 255) / 255.0f, alpha);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
      m_gl.DepthMask(GL_TRUE);
      m_gl.ClearDepthf(1.0f);
      mask |= GL_DEPTH_BUFFER_BIT;
      if (!m_depthbound) m_gl.BindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer(true));
    }
    m_gl.Clear(mask);
    m_gl.Disable(GL_SCISSOR_TEST);
    if (depth && !m_depthbound) BindTarget();
    m_dirtystates = true; // the depth mask
  }

  void SetViewport(const RRect& viewport) override {
    Current();
    Flush();
    m_viewport = viewport;
    m_gl.Viewport(viewport.x, viewport.y, viewport.w, viewport.h);
    ++m_uniforms; // the half-pixel shift
  }

  void SetTransform(TTransform which, const float matrix[16]) override {
    auto& slot = m_transforms[size_t(which)];
    if (std::memcmp(slot.data(), matrix, sizeof(float) * 16) == 0) return;
    Flush();
    std::memcpy(slot.data(), matrix, sizeof(float) * 16);
    ++m_uniforms;
  }

  void SetStates(const RDeviceStates& states) override {
    if (states == m_states) return;
    Flush();
    if (states.ds_linear != m_states.ds_linear) ++m_uniforms; // the nudge
    m_states = states;
    m_dirtystates = true;
  }

  void SetLighting(const RDeviceLighting& lighting) override {
    Flush();
    m_lighting = lighting;
    if (m_lighting.dg_lights.size() > kDeviceLights) m_lighting.dg_lights.resize(kDeviceLights);
    ++m_lightchanges;
  }

  void SetFog(const RDeviceFog& fog) override {
    Flush();
    m_fog = fog;
    ++m_lightchanges;
  }

  // The next draw decides whether the batch goes on with the new texture.
  void SetTexture(TTextureHandle texture) override { m_texture = texture; }

  void Draw(TPrimitive primitive, const RVertex* vertices, int32_t count) override {
    if (count <= 0) return;
    if (!m_batching) {
      Flush();
      Stream(primitive, vertices, count);
      return;
    }
    const GLenum mode = ListMode(primitive);
    const float area = mode == GL_TRIANGLES ? Area(vertices, count) : kJoinArea + 1;
    if (mode != m_batchmode || m_batch.size() + ListCount(primitive, count) > kBatchVertices ||
        (m_texture != m_batchtexture && !Joins(area))) {
      Flush();
      m_batchmode = mode;
    }
    const float slot = Slot();
    if (m_texture != m_batchtexture) m_runarea = 0;
    m_batchtexture = m_texture;
    m_runarea += area;
    AppendAsList(primitive, vertices, count, m_batch);
    m_batchslots.resize(m_batch.size(), slot);
  }

  TBufferHandle CreateBuffer(const RVertex* vertices, int32_t count) override {
    if (count <= 0) return 0;
    Current();
    Flush();
    GLuint buffer = 0;
    m_gl.GenBuffers(1, &buffer);
    m_gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    m_gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * GLsizeiptr(sizeof(RVertex)), vertices,
                    GL_STATIC_DRAW);
    m_gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const TBufferHandle handle = ++m_lastbuffer;
    RGlBuffer& kept = m_buffers[handle];
    kept.gb_buffer = buffer;
    kept.gb_count = count;
    // OpenGL ES draws flat meshes from memory (DrawBuffer).
    if (m_gl.es) kept.gb_vertices.assign(vertices, vertices + count);
    return handle;
  }

  void DrawBuffer(TBufferHandle handle, TPrimitive primitive, int32_t count) override {
    auto it = m_buffers.find(handle);
    if (it == m_buffers.end() || count <= 0) return;
    Current();
    Flush();
    const GLenum mode = ListMode(primitive);
    count = std::min(count, it->second.gb_count);
    if (FlatFromLast()) {
      // OpenGL ES colours a flat primitive by its last vertex: the mesh goes through the stream,
      // where each primitive's first colour is copied onto the others.
      StreamFrom(&m_texture, m_texture ? 1 : 0, mode, it->second.gb_vertices.data(), count, nullptr);
      return;
    }
    Apply(&m_texture, m_texture ? 1 : 0, false, false);
    if (m_slotattribute) {
      m_slotattribute = false;
      m_gl.DisableVertexAttribArray(4);
    }
    m_gl.BindBuffer(GL_ARRAY_BUFFER, it->second.gb_buffer);
    PointAttributes();
    // In pieces of a batch's size: a large draw with a triangle across the target's edge is as slow
    // on llvmpipe as a large batch (see kBatchVertices).
    for (int32_t first = 0; first < count; first += int32_t(kBatchVertices)) {
      m_gl.DrawArrays(mode, first, std::min(count - first, int32_t(kBatchVertices)));
      ++m_stats.st_drawcalls;
    }
    m_gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    PointAttributes();
  }

  void FreeBuffer(TBufferHandle handle) override {
    auto it = m_buffers.find(handle);
    if (it == m_buffers.end()) return;
    Current();
    Flush();
    m_gl.DeleteBuffers(1, &it->second.gb_buffer);
    m_buffers.erase(it);
  }

  void TextureRequirements(int32_t& width, int32_t& height) override {
    // Sizes are powers of two, as the drawing code's texture coordinates expect.
    auto fit = [this](int32_t n) {
      int32_t p = 1;
      while (p < n && p < m_maxtexture) p <<= 1;
      return p;
    };
    width = fit(width);
    height = fit(height);
  }

  TTextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
    Current();
    if (width < 1 || height < 1 || width > m_maxtexture || height > m_maxtexture) return 0;
    Flush();
    RGlTexture texture;
    texture.gt_width = width;
    texture.gt_height = height;
    const std::vector<uint32_t> zero(size_t(width) * size_t(height), 0);
    texture.gt_texture = ColourTexture(m_gl, width, height, zero.data());
    m_dirtytexture = true; // stage 0 now holds this texture
    if (renderTarget) {
      m_gl.GenRenderbuffers(1, &texture.gt_depth);
      m_gl.BindRenderbuffer(GL_RENDERBUFFER, texture.gt_depth);
      m_gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
      bool complete = true;
      texture.gt_framebuffer =
          Framebuffer(m_gl, texture.gt_texture, 0, texture.gt_depth, GL_DEPTH_STENCIL_ATTACHMENT, complete);
      texture.gt_flat = Framebuffer(m_gl, texture.gt_texture, 0, 0, 0, complete);
      BindTarget();
      if (!complete) {
        DeleteTexture(texture);
        return 0;
      }
    }
    const TTextureHandle handle = ++m_lasthandle;
    m_textures.emplace(handle, texture);
    return handle;
  }

  bool LoadTexture(TTextureHandle handle, int32_t x, int32_t y, int32_t w, int32_t h,
                   const uint32_t* pixels) override {
    auto it = m_textures.find(handle);
    if (it == m_textures.end() || !pixels || x < 0 || y < 0 || w < 1 || h < 1 ||
        x + w > it->second.gt_width || y + h > it->second.gt_height)
      return false;
    Current();
    Flush();
    m_gl.BindTexture(GL_TEXTURE_2D, it->second.gt_texture);
    if (m_gl.es) {
      m_scratch.assign(pixels, pixels + size_t(w) * size_t(h));
      SwapRedBlue(m_scratch.data(), m_scratch.size());
      pixels = m_scratch.data();
    }
    m_gl.TexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, m_gl.es ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    m_dirtytexture = true;
    return true;
  }

  void FreeTexture(TTextureHandle handle) override {
    auto it = m_textures.find(handle);
    if (it == m_textures.end()) return;
    Current();
    Flush();
    if (m_texture == handle) m_texture = 0;
    if (m_target == handle) {
      m_target = 0;
      BindTarget();
    }
    DeleteTexture(it->second);
    m_textures.erase(it);
    m_dirtytexture = true;
  }

  bool SetTarget(TTextureHandle target) override {
    Current();
    if (target && !m_textures.count(target)) return false;
    if (target && !m_textures[target].gt_framebuffer) return false;
    Flush();
    m_target = target;
    m_dirtystates = true; // blending differs between the back buffer and targets
    BindTarget();
    // As a new target does, the viewport covers all of it.
    if (target)
      SetViewport({0, 0, m_textures[target].gt_width, m_textures[target].gt_height});
    else
      SetViewport({0, 0, m_width, m_height});
    return true;
  }

  bool ReadBack(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* pixels) override {
    const int32_t width = m_target ? m_textures[m_target].gt_width : m_width;
    const int32_t height = m_target ? m_textures[m_target].gt_height : m_height;
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > width || y + h > height) return false;
    Current();
    Flush();
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_target ? m_textures[m_target].gt_flat : Resolved());
    m_gl.ReadPixels(x, y, w, h, m_gl.es ? GL_RGBA : GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    if (m_gl.es) SwapRedBlue(pixels, size_t(w) * size_t(h));
    BindTarget();
    return m_gl.GetError() == GL_NO_ERROR;
  }

  bool Present(const RRect& source, const RRect& destination, int32_t clientw, int32_t clienth,
               uint32_t colour) override {
    Current();
    Flush();
    if (!m_context->HasWindow()) return true;
    int32_t dw = 0, dh = 0;
    m_context->DrawableSize(dw, dh);
    if (dw < 1 || dh < 1 || clientw < 1 || clienth < 1) return true;
    // The drawable may have more pixels than the client area (high-density screens).
    const double sx = double(dw) / clientw, sy = double(dh) / clienth;
    const int32_t x0 = int32_t(destination.x * sx), x1 = int32_t((destination.x + destination.w) * sx);
    const int32_t top = int32_t(destination.y * sy), bottom = int32_t((destination.y + destination.h) * sy);
    const GLuint from = Resolved();
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    m_gl.ClearColor(float(colour & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                    float((colour >> 16) & 255) / 255.0f, 1.0f);
    m_gl.Clear(GL_COLOR_BUFFER_BIT);
    // The window's rows run from the bottom: the destination is flipped once here.
    m_gl.BlitFramebuffer(source.x, source.y, source.x + source.w, source.y + source.h, x0, dh - top, x1,
                         dh - bottom, GL_COLOR_BUFFER_BIT, Scaling(source, {x0, top, x1 - x0, bottom - top}));
    m_context->SwapBuffers();
    BindTarget();
    return m_gl.GetError() == GL_NO_ERROR;
  }

  bool CopyToTarget(TTextureHandle target, const RRect& source, const RRect& destination,
                    uint32_t colour) override {
    auto it = m_textures.find(target);
    if (it == m_textures.end() || !it->second.gt_flat) return false;
    Current();
    Flush();
    const GLuint from = Resolved();
    m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, it->second.gt_flat);
    m_gl.ClearColor(float(colour & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                    float((colour >> 16) & 255) / 255.0f, 1.0f);
    m_gl.Clear(GL_COLOR_BUFFER_BIT);
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    // Both keep row 0 on top: no flip.
    m_gl.BlitFramebuffer(source.x, source.y, source.x + source.w, source.y + source.h, destination.x,
                         destination.y, destination.x + destination.w, destination.y + destination.h,
                         GL_COLOR_BUFFER_BIT, Scaling(source, destination));
    BindTarget();
    return m_gl.GetError() == GL_NO_ERROR;
  }

  bool PresentTarget(TTextureHandle target, int32_t width, int32_t height) override {
    auto it = m_textures.find(target);
    if (it == m_textures.end() || !it->second.gt_flat) return false;
    Current();
    Flush();
    if (!m_context->HasWindow()) return true;
    int32_t dw = 0, dh = 0;
    m_context->DrawableSize(dw, dh);
    if (dw < 1 || dh < 1) return true;
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, it->second.gt_flat);
    m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const RRect source{0, 0, width, height}, destination{0, 0, dw, dh};
    m_gl.BlitFramebuffer(0, 0, width, height, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                         Scaling(source, destination));
    m_context->SwapBuffers();
    BindTarget();
    return m_gl.GetError() == GL_NO_ERROR;
  }

  void SetSynchronization(bool wait) override {
    Current();
    m_context->SetSwapInterval(wait ? 1 : 0);
  }
  void WaitForRetrace() override { m_context->WaitForRetrace(); }

  void SetBatching(bool on) override {
    Flush();
    m_batching = on;
  }
  RDeviceStats Stats() const override { return m_stats; }

private:
  // Whole multiples of the source's size scale without filtering.
  void SetPresentFilter(EPresentFilter filter) override { m_presentfilter = filter; }
  GLenum Scaling(const RRect& source, const RRect& destination) const {
    if (m_presentfilter != EPresentFilter::Auto)
      return m_presentfilter == EPresentFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const bool whole =
        destination.w % std::max(source.w, 1) == 0 && destination.h % std::max(source.h, 1) == 0;
    return whole ? GL_NEAREST : GL_LINEAR;
  }

  // Makes the program current, building it on first use; false when it does not build.
  bool UseProgram(int32_t index) {
    RGlProgram& program = m_programs[size_t(index)];
    if (!program.gp_program) {
      const std::string defines =
          "#define TEXMODE " + std::to_string(index % 12 / 4) + "\n#define ALPHATEST " +
          std::to_string(index / 2 % 2) + "\n#define GOURAUD " + std::to_string(index % 2) +
          "\n#define SLOTS " + std::to_string(index / 12 % 2) + "\n#define LIGHTING " +
          std::to_string(index / 24 % 2) + "\n#define FOG " + std::to_string(index / 48) + "\n";
      const GLuint vertex = CompileShader(m_gl, GL_VERTEX_SHADER, defines, kVertexShader);
      const GLuint fragment = CompileShader(m_gl, GL_FRAGMENT_SHADER, defines, kFragmentShader);
      if (!vertex || !fragment) return false;
      program.gp_program = m_gl.CreateProgram();
      m_gl.AttachShader(program.gp_program, vertex);
      m_gl.AttachShader(program.gp_program, fragment);
      m_gl.LinkProgram(program.gp_program);
      m_gl.DeleteShader(vertex);
      m_gl.DeleteShader(fragment);
      GLint ok = GL_FALSE;
      m_gl.GetProgramiv(program.gp_program, GL_LINK_STATUS, &ok);
      if (!ok) return false;
      m_gl.UseProgram(program.gp_program);
      m_gl.Uniform1i(m_gl.GetUniformLocation(program.gp_program, "u_texture"), 0);
      const char* units[] = {"u_texture1", "u_texture2", "u_texture3"};
      for (GLint unit = 1; unit < kSlots; ++unit)
        m_gl.Uniform1i(m_gl.GetUniformLocation(program.gp_program, units[unit - 1]), unit);
      program.gp_transform = m_gl.GetUniformLocation(program.gp_program, "u_transform");
      program.gp_pixel = m_gl.GetUniformLocation(program.gp_program, "u_pixel");
      program.gp_nudge = m_gl.GetUniformLocation(program.gp_program, "u_nudge");
      const auto at = [&](const char* name) { return m_gl.GetUniformLocation(program.gp_program, name); };
      program.gp_world = at("u_world");
      program.gp_view = at("u_view");
      program.gp_normalmatrix = at("u_normalmatrix");
      program.gp_ambient = at("u_ambient");
      program.gp_lightcount = at("u_lightcount");
      program.gp_lightvector = at("u_lightvector");
      program.gp_lightcolour = at("u_lightcolour");
      program.gp_lightrange = at("u_lightrange");
      program.gp_fogcolour = at("u_fogcolour");
      program.gp_fogrange = at("u_fogrange");
    }
    if (m_program != &program) m_gl.UseProgram(program.gp_program);
    m_program = &program;
    return true;
  }

  // Other windows of the program may take the thread's current context away (destroying a window
  // does); every entry that reaches OpenGL takes it back, which costs nothing when it is current.
  void Current() { m_context->MakeCurrent(); }

  void DeleteTexture(RGlTexture& texture) {
    if (texture.gt_framebuffer) m_gl.DeleteFramebuffers(1, &texture.gt_framebuffer);
    if (texture.gt_flat) m_gl.DeleteFramebuffers(1, &texture.gt_flat);
    if (texture.gt_depth) m_gl.DeleteRenderbuffers(1, &texture.gt_depth);
    m_gl.DeleteTextures(1, &texture.gt_texture);
  }

  void DeleteBackBuffer() {
    const GLuint framebuffers[] = {m_backbuffer, m_backflat, m_resolve};
    m_gl.DeleteFramebuffers(3, framebuffers);
    const GLuint renderbuffers[] = {m_backcolour, m_backdepth};
    m_gl.DeleteRenderbuffers(2, renderbuffers);
    const GLuint textures[] = {m_backtexture, m_resolvetexture};
    m_gl.DeleteTextures(2, textures);
    m_backbuffer = m_backflat = m_resolve = m_backcolour = m_backdepth = 0;
    m_backtexture = m_resolvetexture = 0;
  }

  GLuint Storage(int32_t samples, GLenum format) {
    GLuint buffer = 0;
    m_gl.GenRenderbuffers(1, &buffer);
    m_gl.BindRenderbuffer(GL_RENDERBUFFER, buffer);
    m_gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, m_width, m_height);
    return buffer;
  }

  bool BuildBackBuffer() {
    DeleteBackBuffer();
    const int32_t samples = MultisampleSupported(m_samples) ? m_samples : 0;
    const GLenum depthFormat = m_depthbits >= 24 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16;
    const GLenum depthAttachment = m_depthbits >= 24 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    // Multisampled colour is a renderbuffer; a single-sample one is a texture, as linear drawing wants.
    if (samples)
      m_backcolour = Storage(samples, GL_RGBA8);
    else
      m_backtexture = ColourTexture(m_gl, m_width, m_height, nullptr);
    m_backdepth = Storage(samples, depthFormat);
    bool complete = true;
    m_backbuffer = Framebuffer(m_gl, m_backtexture, m_backcolour, m_backdepth, depthAttachment, complete);
    m_backflat = Framebuffer(m_gl, m_backtexture, m_backcolour, 0, 0, complete);
    if (samples) {
      // Presenting and reading back go through a single-sample copy.
      m_resolvetexture = ColourTexture(m_gl, m_width, m_height, nullptr);
      m_resolve = Framebuffer(m_gl, m_resolvetexture, 0, 0, 0, complete);
    }
    m_dirtytexture = true; // stage 0 may have lost its texture to the new ones
    m_target = 0;
    m_dirtystates = true;
    BindTarget();
    m_gl.ClearColor(0, 0, 0, 1);
    m_gl.Clear(GL_COLOR_BUFFER_BIT);
    SetViewport({0, 0, m_width, m_height});
    return complete;
  }

  // The framebuffer that holds the finished back buffer: the multisample one resolved.
  GLuint Resolved() {
    if (!m_resolve) return m_backflat;
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_backflat);
    m_gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolve);
    m_gl.BlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return m_resolve;
  }

  // The target's framebuffer with its depth buffer, or the one without it.
  GLuint DrawFramebuffer(bool depth) {
    if (!m_target) return depth ? m_backbuffer : m_backflat;
    const RGlTexture& texture = m_textures[m_target];
    return depth ? texture.gt_framebuffer : texture.gt_flat;
  }

  void BindTarget() { m_gl.BindFramebuffer(GL_FRAMEBUFFER, DrawFramebuffer(m_depthbound)); }

  // Sets only what changed since the last draw: the software rasterizer validates every change.
  // white: every vertex of the draw is opaque white, so the texture alone gives the same colours
  // with less work per pixel.
  void Apply(const TTextureHandle* textures, int32_t units, bool slots, bool white) {
    if (m_dirtytexture) m_bound[0] = ~TTextureHandle(0); // unit 0 was used to load or make textures
    m_dirtytexture = false;
    const bool textured = units > 0 && m_textures.count(textures[0]);
    for (int32_t unit = 0; unit < (textured ? units : 1); ++unit) {
      const TTextureHandle texture = textured ? textures[unit] : 0;
      if (m_bound[size_t(unit)] == texture) continue;
      m_bound[size_t(unit)] = texture;
      if (unit) m_gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
      auto it = m_textures.find(texture);
      m_gl.BindTexture(GL_TEXTURE_2D, it != m_textures.end() ? it->second.gt_texture : 0);
      if (unit) m_gl.ActiveTexture(GL_TEXTURE0); // where loading and making textures expect it
    }
    // Lit vertices are coloured by the lights even where they are white.
    const int32_t texmode = textured ? (m_states.ds_modulate && (!white || m_states.ds_lighting) ? 1 : 2) : 0;
    if (!UseProgram(ProgramIndex(texmode, m_states.ds_alphatest, m_states.ds_gouraud, slots && textured,
                                 m_states.ds_lighting, m_states.ds_fog)))
      return;
    if (m_dirtystates) ApplyStates();
    m_dirtystates = false;
    if (m_program && m_program->gp_uniforms != m_uniforms) {
      m_program->gp_uniforms = m_uniforms;
      const std::array<float, 16> transform = Combined();
      m_gl.UniformMatrix4fv(m_program->gp_transform, 1, GL_FALSE, transform.data());
      m_gl.Uniform2f(m_program->gp_pixel, 1.0f / float(std::max(m_viewport.w, 1)),
                     1.0f / float(std::max(m_viewport.h, 1)));
      m_gl.Uniform1f(m_program->gp_nudge, m_states.ds_linear ? 0.0f : kNudge);
      if (m_program->gp_world >= 0)
        m_gl.UniformMatrix4fv(m_program->gp_world, 1, GL_FALSE,
                              m_transforms[size_t(TTransform::World)].data());
      if (m_program->gp_view >= 0)
        m_gl.UniformMatrix4fv(m_program->gp_view, 1, GL_FALSE, m_transforms[size_t(TTransform::View)].data());
      if (m_program->gp_normalmatrix >= 0) {
        const std::array<float, 9> normal = NormalMatrix(m_transforms[size_t(TTransform::World)]);
        m_gl.UniformMatrix3fv(m_program->gp_normalmatrix, 1, GL_FALSE, normal.data());
      }
    }
    if (m_program && (m_states.ds_lighting || m_states.ds_fog) && m_program->gp_lights != m_lightchanges) {
      m_program->gp_lights = m_lightchanges;
      UploadLighting(*m_program);
    }
  }

  void UploadLighting(const RGlProgram& program) {
    const RDeviceLighting& l = m_lighting;
    if (program.gp_ambient >= 0) m_gl.Uniform3fv(program.gp_ambient, 1, l.dg_ambient.data());
    if (program.gp_lightcount >= 0) {
      std::array<float, 4 * kDeviceLights> vectors{};
      std::array<float, 3 * kDeviceLights> colours{};
      std::array<float, 2 * kDeviceLights> ranges{};
      for (size_t i = 0; i < l.dg_lights.size(); ++i) {
        const RDeviceLight& light = l.dg_lights[i];
        std::copy(light.dl_vector.begin(), light.dl_vector.end(), vectors.begin() + std::ptrdiff_t(i * 4));
        vectors[i * 4 + 3] = light.dl_point ? 1.0f : 0.0f;
        std::copy(light.dl_colour.begin(), light.dl_colour.end(), colours.begin() + std::ptrdiff_t(i * 3));
        ranges[i * 2] = light.dl_range;
        ranges[i * 2 + 1] = light.dl_attenuation;
      }
      m_gl.Uniform1i(program.gp_lightcount, GLint(l.dg_lights.size()));
      m_gl.Uniform4fv(program.gp_lightvector, GLsizei(kDeviceLights), vectors.data());
      m_gl.Uniform3fv(program.gp_lightcolour, GLsizei(kDeviceLights), colours.data());
      m_gl.Uniform2fv(program.gp_lightrange, GLsizei(kDeviceLights), ranges.data());
    }
    if (program.gp_fogcolour >= 0) {
      const uint32_t c = m_fog.df_colour;
      const std::array<float, 3> colour{float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f,
                                        float(c & 255) / 255.0f};
      m_gl.Uniform3fv(program.gp_fogcolour, 1, colour.data());
      m_gl.Uniform2f(program.gp_fogrange, m_fog.df_start, m_fog.df_end);
    }
  }

  // Normals go through the inverse transpose of the world's upper 3 × 3, for row vectors; they are
  // not made unit length again, as fixed-function devices leave them by default.
  static std::array<float, 9> NormalMatrix(const std::array<float, 16>& w) {
    const float a = w[0], b = w[1], c = w[2], d = w[4], e = w[5], f = w[6], g = w[8], h = w[9], i = w[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0.0f) return {0, 0, 0, 0, 0, 0, 0, 0, 0};
    const float k = 1.0f / det;
    // The inverse's transpose: the cofactors over the determinant.
    return {(e * i - f * h) * k,  -(d * i - f * g) * k, (d * h - e * g) * k,
            -(b * i - c * h) * k, (a * i - c * g) * k,  -(a * h - b * g) * k,
            (b * f - c * e) * k,  -(a * f - c * d) * k, (a * e - b * d) * k};
  }

  // World, view and projection as one matrix, once per change rather than three products per
  // vertex: the matrices take row vectors, so the product runs world, view, projection.
  std::array<float, 16> Combined() const {
    const auto times = [](const std::array<float, 16>& a, const std::array<float, 16>& b) {
      std::array<float, 16> c{};
      for (size_t r = 0; r < 4; ++r)
        for (size_t k = 0; k < 4; ++k)
          for (size_t col = 0; col < 4; ++col) c[r * 4 + col] += a[r * 4 + k] * b[k * 4 + col];
      return c;
    };
    return times(times(m_transforms[size_t(TTransform::World)], m_transforms[size_t(TTransform::View)]),
                 m_transforms[size_t(TTransform::Projection)]);
  }

  void ApplyStates() {
    for (GLuint unit = 0; unit < GLuint(kSlots); ++unit)
      m_gl.BindSampler(unit, m_samplers[(m_states.ds_repeat ? 1 : 0) + (m_states.ds_linear ? 2 : 0)]);
    const GLenum src = BlendFactor(m_states.ds_blendsrc, false),
                 dest = BlendFactor(m_states.ds_blenddest, true);
    // The back buffer keeps its alpha at 1, so destination alpha reads as opaque; targets blend
    // alpha with the colour factors.
    if (m_target)
      m_gl.BlendFunc(src, dest);
    else
      m_gl.BlendFuncSeparate(src, dest, GL_ZERO, GL_ONE);
    if (m_states.ds_depthtest != m_depthbound) {
      m_depthbound = m_states.ds_depthtest;
      BindTarget();
    }
    if (m_states.ds_depthtest) {
      m_gl.Enable(GL_DEPTH_TEST);
      m_gl.DepthFunc(GL_LEQUAL);
      m_gl.DepthMask(GL_TRUE);
    } else {
      m_gl.Disable(GL_DEPTH_TEST);
    }
    if (m_states.ds_culling)
      m_gl.Enable(GL_CULL_FACE);
    else
      m_gl.Disable(GL_CULL_FACE);
  }

  void Flush() {
    if (m_batch.empty()) return;
    StreamFrom(m_slots.data(), m_slotcount, m_batchmode, m_batch.data(), int32_t(m_batch.size()),
               m_slotcount > 1 ? m_batchslots.data() : nullptr);
    m_batch.clear();
    m_batchslots.clear();
    m_slotcount = 0;
  }

  // The area of the rectangle around the vertices.
  static float Area(const RVertex* v, int32_t count) {
    auto [left, right] =
        std::minmax_element(v, v + count, [](const RVertex& a, const RVertex& b) { return a.x < b.x; });
    auto [top, bottom] =
        std::minmax_element(v, v + count, [](const RVertex& a, const RVertex& b) { return a.y < b.y; });
    return (right->x - left->x) * (bottom->y - top->y);
  }

  // Whether a batch of textured triangles goes on with the current texture on a unit of its own.
  bool Joins(float area) const {
    if (m_batch.empty() || m_slotcount < 1 || !m_texture || !m_textures.count(m_texture) ||
        m_runarea > kJoinArea || area > kJoinArea)
      return false;
    return m_slotcount < kSlots || std::find(m_slots.begin(), m_slots.begin() + m_slotcount, m_texture) !=
                                       m_slots.begin() + m_slotcount;
  }

  // The slot of the current texture in the batch, taking one when it has none; a batch of textured
  // draws starts with the texture in slot 0.
  float Slot() {
    if (m_batch.empty()) {
      m_slots[0] = m_texture;
      m_slotcount = m_texture && m_textures.count(m_texture) ? 1 : 0;
      return 0;
    }
    auto end = m_slots.begin() + m_slotcount;
    auto it = std::find(m_slots.begin(), end, m_texture);
    if (it == end) m_slots[size_t(m_slotcount++)] = m_texture;
    return float(it - m_slots.begin());
  }

  // Strips and fans join a batch as the lists of the same points, lines and triangles. Each
  // triangle keeps its winding and its first vertex, which flat shading takes its colour from.
  static void AppendAsList(TPrimitive primitive, const RVertex* v, int32_t count, std::vector<RVertex>& to) {
    auto add = [&to, v](int32_t a, int32_t b, int32_t c) {
      to.push_back(v[a]);
      to.push_back(v[b]);
      if (c >= 0) to.push_back(v[c]);
    };
    switch (primitive) {
    case TPrimitive::PointList: to.insert(to.end(), v, v + count); break;
    case TPrimitive::LineList: to.insert(to.end(), v, v + count / 2 * 2); break;
    case TPrimitive::TriangleList: to.insert(to.end(), v, v + count / 3 * 3); break;
    case TPrimitive::LineStrip:
      for (int32_t i = 0; i + 1 < count; ++i) add(i, i + 1, -1);
      break;
    case TPrimitive::TriangleStrip:
      for (int32_t i = 0; i + 2 < count; ++i) i % 2 ? add(i, i + 2, i + 1) : add(i, i + 1, i + 2);
      break;
    case TPrimitive::TriangleFan:
      for (int32_t i = 0; i + 2 < count; ++i) add(i + 1, i + 2, 0);
      break;
    }
  }

  void Stream(TPrimitive primitive, const RVertex* vertices, int32_t count) {
    if (FlatFromLast()) { // strips and fans as lists, whose primitives can be coloured one by one
      m_flat.clear();
      AppendAsList(primitive, vertices, count, m_flat);
      StreamFrom(&m_texture, m_texture ? 1 : 0, ListMode(primitive), m_flat.data(), int32_t(m_flat.size()),
                 nullptr);
      return;
    }
    StreamFrom(&m_texture, m_texture ? 1 : 0, PrimitiveMode(primitive), vertices, count, nullptr);
  }

  // The vertex attributes from the array buffer bound.
  void PointAttributes() {
    const GLsizei stride = sizeof(RVertex);
    m_gl.EnableVertexAttribArray(0);
    m_gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RVertex, x)));
    m_gl.EnableVertexAttribArray(1);
    m_gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(RVertex, nx)));
    m_gl.EnableVertexAttribArray(2);
    // 0xAARRGGBB in memory is B, G, R, A; OpenGL ES takes the four as they are and the vertex
    // shader puts them in order.
    m_gl.VertexAttribPointer(2, m_gl.es ? 4 : GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<void*>(offsetof(RVertex, colour)));
    m_gl.EnableVertexAttribArray(3);
    m_gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(RVertex, u)));
  }

  // Whether flat shading would take the last vertex's colour: OpenGL ES knows no other convention.
  bool FlatFromLast() const { return m_gl.es && !m_states.ds_gouraud; }

  // On OpenGL ES, which colours a flat primitive by its last vertex, each triangle of a list starts
  // at its second vertex, which keeps its winding and its pixels and makes its first vertex the
  // last: its colour, lit there, is the one taken. Each flat line gets its first vertex's colour on
  // both ends, as a line drawn the other way may end on other pixels.
  const RVertex* FirstVertexColours(GLenum mode, const RVertex* vertices, int32_t count) {
    const int32_t n = mode == GL_TRIANGLES ? 3 : mode == GL_LINES ? 2 : 1;
    if (!FlatFromLast() || n == 1) return vertices;
    if (vertices != m_flat.data()) m_flat.assign(vertices, vertices + count);
    for (int32_t i = 0; i + n <= count; i += n) {
      if (n == 3)
        std::rotate(m_flat.begin() + i, m_flat.begin() + i + 1, m_flat.begin() + i + 3);
      else
        m_flat[size_t(i + 1)].colour = m_flat[size_t(i)].colour;
    }
    return m_flat.data();
  }

  GLsizeiptr SlotBytes() const {
    return m_streambytes / GLsizeiptr(sizeof(RVertex)) * GLsizeiptr(sizeof(float));
  }

  // Draws with the textures on units 0 to units - 1; slots, when given, picks each vertex's.
  void StreamFrom(const TTextureHandle* textures, int32_t units, GLenum mode, const RVertex* vertices,
                  int32_t count, const float* slots) {
    Current();
    vertices = FirstVertexColours(mode, vertices, count);
    Apply(textures, units, slots != nullptr,
          std::all_of(vertices, vertices + count, [](const RVertex& v) { return v.colour == 0xFFFFFFFFu; }));
    const GLsizeiptr bytes = GLsizeiptr(count) * GLsizeiptr(sizeof(RVertex));
    if (m_streamat + bytes > m_streambytes) {
      // Orphaning: the driver keeps the old storage for draws in flight.
      m_streambytes = std::max(m_streambytes, bytes);
      m_gl.BufferData(GL_ARRAY_BUFFER, m_streambytes, nullptr, GL_STREAM_DRAW);
      m_gl.BindBuffer(GL_ARRAY_BUFFER, m_slotbuffer);
      m_gl.BufferData(GL_ARRAY_BUFFER, SlotBytes(), nullptr, GL_STREAM_DRAW);
      m_gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
      m_streamat = 0;
    }
    const GLint first = GLint(m_streamat / GLsizeiptr(sizeof(RVertex)));
    m_gl.BufferSubData(GL_ARRAY_BUFFER, m_streamat, bytes, vertices);
    if (slots) {
      m_gl.BindBuffer(GL_ARRAY_BUFFER, m_slotbuffer);
      m_gl.BufferSubData(GL_ARRAY_BUFFER, GLintptr(first) * GLintptr(sizeof(float)),
                         GLsizeiptr(count) * GLsizeiptr(sizeof(float)), slots);
      m_gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    }
    if ((slots != nullptr) != m_slotattribute) {
      m_slotattribute = slots != nullptr;
      if (m_slotattribute)
        m_gl.EnableVertexAttribArray(4);
      else
        m_gl.DisableVertexAttribArray(4);
    }
    m_gl.DrawArrays(mode, first, count);
    m_streamat += bytes;
    ++m_stats.st_drawcalls;
  }

  std::unique_ptr<TGlContext> m_context;
  int32_t m_depthbits;
  RGlApi m_gl;
  bool m_started = false;          // the functions are loaded
  std::vector<uint32_t> m_scratch; // pixels in the order OpenGL ES takes them
  std::vector<RVertex> m_flat;     // flat draws as OpenGL ES colours them
  std::array<RGlProgram, kPrograms> m_programs{};
  RGlProgram* m_program = nullptr; // the current one
  GLuint m_vertexarray = 0, m_buffer = 0, m_slotbuffer = 0;
  bool m_slotattribute = false;       // whether vertices take their slots from the slot buffer
  std::array<GLuint, 4> m_samplers{}; // {clamp, repeat} × {nearest, linear}
  GLint m_maxtexture = 2048, m_maxsamples = 0;
  GLsizeiptr m_streambytes = 0, m_streamat = 0;

  int32_t m_width = 0, m_height = 0, m_samples = 0;
  GLuint m_backbuffer = 0, m_backflat = 0, m_backcolour = 0, m_backtexture = 0, m_backdepth = 0;
  GLuint m_resolve = 0, m_resolvetexture = 0;

  std::unordered_map<TTextureHandle, RGlTexture> m_textures;
  TTextureHandle m_lasthandle = 0;
  std::unordered_map<TBufferHandle, RGlBuffer> m_buffers;
  TBufferHandle m_lastbuffer = 0;
  TTextureHandle m_texture = 0, m_target = 0;
  RRect m_viewport;
  int32_t m_shownw = INT32_MAX, m_shownh = INT32_MAX;
  EPresentFilter m_presentfilter = EPresentFilter::Auto;
  RDeviceStates m_states;
  RDeviceLighting m_lighting;
  RDeviceFog m_fog;
  uint64_t m_lightchanges = 0; // counts changes of the lighting and the fog
  std::array<std::array<float, 16>, 3> m_transforms;
  bool m_dirtytexture = true, m_dirtystates = true;
  bool m_depthbound = false;                    // whether the bound framebuffer has the depth buffer
  std::array<TTextureHandle, kSlots> m_bound{}; // on each unit; all ones: not known
  uint64_t m_uniforms = 0; // counts changes of the transforms, the viewport and the filter

  bool m_batching = true;
  std::vector<RVertex> m_batch;
  std::vector<float> m_batchslots;              // each batched vertex's slot
  std::array<TTextureHandle, kSlots> m_slots{}; // the batch's textures, by slot
  int32_t m_slotcount = 0;
  TTextureHandle m_batchtexture = 0; // the texture of the batch's last draw
  float m_runarea = 0;               // of the batch's last draws with that texture
  GLenum m_batchmode = GL_TRIANGLES; // what the batch holds
  RDeviceStats m_stats{.st_made = true};
};

} // namespace

std::unique_ptr<TRenderDevice> CreateGlDevice(std::unique_ptr<TGlContext> context,
                                              const RDeviceRequest& request) {
  if (!context) return nullptr;
  auto device = std::make_unique<TGlDevice>(std::move(context), request);
  if (!device->Start()) return nullptr;
  return device;
}

} // namespace vl
