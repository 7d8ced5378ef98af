/*
 * Holds each model as a list of numbered drawing calls, which are saved and loaded as text. On the
 * first Draw the entries are replayed through the 3D drawing functions while the 3D state's
 * recorder points at a new mesh. The primitives they produce gather there as triangle, line and
 * point lists. Those lists are uploaded in chunks to device buffers when first drawn and are
 * reused afterwards. The mesh keeps the plain drawing colour it was built with and is recoloured
 * when that colour changes, unless no entry used it. Models live in a table in the 3D state whose
 * empty slots are reused.
 */
#include "graphics/Graphics_Model.h"

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "library/File_System.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

namespace vl {

namespace {

// A device buffer holds at most this many vertices: three times the primitive count that devices
// commonly allow in one draw.
constexpr int32_t kChunkVertices = 3 * 65535;

int32_t Whole(double x) {
  // Clamped first so the conversion cannot overflow. nearbyint follows the current rounding mode,
  // which by default sends 2.5 to 2.
  return int32_t(std::nearbyint(std::clamp(x, -2147483648.0, 2147483647.0)));
}

} // namespace

// ---- The recorder -------------------------------------------------------------------------------

CGraphicsRecorder::~CGraphicsRecorder() {
  DropBuffers();
}

void CGraphicsRecorder::AddPrims(TPrimitive kind, int32_t n, const RVertex* v) {
  auto grow = [](std::vector<RVertex>& list, size_t more) {
    // Capacity starts at the larger of the current capacity and the request, then doubles until
    // the new vertices fit.
    size_t capacity = std::max(list.capacity(), more);
    while (capacity < list.size() + more) capacity *= 2;
    list.reserve(capacity);
  };
  auto add = [&](std::vector<RVertex>& list, std::initializer_list<int32_t> indices) {
    for (int32_t i : indices) list.push_back(v[i]);
  };
  switch (kind) {
  case TPrimitive::PointList:
    grow(m_pPointVB, size_t(n));
    m_pPointVB.insert(m_pPointVB.end(), v, v + n);
    break;
  case TPrimitive::LineList:
    grow(m_pLineVB, size_t(n));
    m_pLineVB.insert(m_pLineVB.end(), v, v + n);
    break;
  case TPrimitive::LineStrip:
    // A strip of n vertices gives n − 1 segments of two vertices each; n = 4 gives 6.
    grow(m_pLineVB, size_t(std::max(n - 1, 0)) * 2);
    for (int32_t i = 0; i + 1 < n; ++i) add(m_pLineVB, {i, i + 1});
    break;
  case TPrimitive::TriangleList:
    grow(m_pTriangleVB, size_t(n));
    m_pTriangleVB.insert(m_pTriangleVB.end(), v, v + n);
    break;
  case TPrimitive::TriangleStrip:
    grow(m_pTriangleVB, size_t(std::max(n - 2, 0)) * 3);
    for (int32_t i = 0; i + 2 < n; ++i)
      i % 2 ? add(m_pTriangleVB, {i + 2, i + 1, i}) : add(m_pTriangleVB, {i, i + 1, i + 2});
    break;
  case TPrimitive::TriangleFan:
    grow(m_pTriangleVB, size_t(std::max(n - 2, 0)) * 3);
    // For example, n = 5 gives (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (int32_t i = 1; i + 1 < n; ++i) add(m_pTriangleVB, {0, i, i + 1});
    break;
  }
}

void CGraphicsRecorder::ChangeColour(uint32_t colour) {
  for (std::vector<RVertex>* list : {&m_pTriangleVB, &m_pLineVB, &m_pPointVB})
    for (RVertex& v : *list)
      if (v.colour == m_GlobalColour) v.colour = colour;
  // The buffers are dropped so the next draw uploads the recoloured lists.
  DropBuffers();
  m_GlobalColour = colour;
}

void CGraphicsRecorder::DropBuffers() {
  TRenderDevice* device = GR_Device();
  for (RBuffers* buffers : {&m_pTriangleVBuffer, &m_pLineVBuffer, &m_pPointVBuffer}) {
    // Without a device the handles are only forgotten.
    if (device)
      for (TBufferHandle handle : buffers->b_handles) device->FreeBuffer(handle);
    *buffers = RBuffers();
  }
}

void CGraphicsRecorder::DrawList(const std::vector<RVertex>& list, TPrimitive kind, RBuffers& buffers) {
  TRenderDevice* device = GR_Device();
  if (list.empty() || !device) return;
  // b_made is set before uploading, so a device that refuses buffers is not asked again on each
  // draw; the list is then drawn from memory.
  if (!buffers.b_made) {
    buffers.b_made = true;
    for (size_t at = 0; at < list.size(); at += kChunkVertices) {
      // Example: 200000 vertices give chunks of 196605 and 3395. 196605 is a multiple of 3, so no
      // triangle is split between chunks.
      const int32_t count = int32_t(std::min(list.size() - at, size_t(kChunkVertices)));
      const TBufferHandle handle = device->CreateBuffer(list.data() + at, count);
      if (!handle) { // the device keeps no vertices: they are drawn from memory every time
        for (TBufferHandle made : buffers.b_handles) device->FreeBuffer(made);
        buffers.b_handles.clear();
        buffers.b_counts.clear();
        break;
      }
      buffers.b_handles.push_back(handle);
      buffers.b_counts.push_back(count);
    }
  }
  if (buffers.b_handles.empty()) {
    for (size_t at = 0; at < list.size(); at += kChunkVertices)
      device->Draw(kind, list.data() + at, int32_t(std::min(list.size() - at, size_t(kChunkVertices))));
    return;
  }
  for (size_t i = 0; i < buffers.b_handles.size(); ++i)
    device->DrawBuffer(buffers.b_handles[i], kind, buffers.b_counts[i]);
}

void CGraphicsRecorder::Draw(int32_t texture) {
  TRenderDevice* device = GR_Device();
  if (!device) return;
  device->SetStates(GR_DrawStates(true));
  GR_Texture_Set(texture);
  DrawList(m_pTriangleVB, TPrimitive::TriangleList, m_pTriangleVBuffer);
  DrawList(m_pLineVB, TPrimitive::LineList, m_pLineVBuffer);
  DrawList(m_pPointVB, TPrimitive::PointList, m_pPointVBuffer);
  // Unbinds the texture so later drawing does not inherit the model's texture.
  device->SetTexture(0);
}

// ---- Models -------------------------------------------------------------------------------------

void C3D_Model::Add(int32_t kind, const std::array<double, 10>& args) {
  i_val.push_back({kind, args});
}

void C3D_Model::Clear() {
  i_val.clear();
  m_pMesh.reset();
}

void C3D_Model::DropMesh() {
  m_pMesh.reset();
}

// Every entry again through the drawing operations, with the model's texture.
void C3D_Model::Replay(int32_t tex) const {
  for (const REntry& e : i_val) {
    const auto& a = e.e_args;
    // Every vertex takes its position from a[0..2]. Normal and texture coordinates are zero when
    // the entry kind lacks them. The colour comes from the (colour, alpha) pair when one is given,
    // otherwise from the plain drawing colour.
    auto vertex = [&](double nx, double ny, double nz, double u, double v, const double* colour) {
      RVertex vertex;
      vertex.x = float(a[0]), vertex.y = float(a[1]), vertex.z = float(a[2]);
      vertex.nx = float(nx), vertex.ny = float(ny), vertex.nz = float(nz);
      vertex.u = float(u), vertex.v = float(v);
      vertex.colour = colour ? D3D_OwnColour(ColorFromReal(colour[0]), colour[1]) : D3D_PlainColour();
      D3D_Vertex(vertex);
    };
    // Kinds 2 to 9 add a vertex. Odd kinds carry a colour, 4 and 5 texture coordinates, 6 and 7 a
    // normal, and 8 and 9 both. For the shapes, an argument of at least 0.5 means true, and the
    // last one is rounded to a whole count.
    switch (e.e_kind) {
    case 0: D3D_PrimitiveBegin(Whole(a[0]), tex); break;
    case 1: D3D_PrimitiveEnd(); break;
    case 2: vertex(0, 0, 0, 0, 0, nullptr); break;
    case 3: vertex(0, 0, 0, 0, 0, &a[3]); break;
    case 4: vertex(0, 0, 0, a[3], a[4], nullptr); break;
    case 5: vertex(0, 0, 0, a[3], a[4], &a[5]); break;
    case 6: vertex(a[3], a[4], a[5], 0, 0, nullptr); break;
    case 7: vertex(a[3], a[4], a[5], 0, 0, &a[6]); break;
    case 8: vertex(a[3], a[4], a[5], a[6], a[7], nullptr); break;
    case 9: vertex(a[3], a[4], a[5], a[6], a[7], &a[8]); break;
    case 10: D3D_Draw_Block(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7]); break;
    case 11:
      D3D_Draw_Cylinder(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7], a[8] >= 0.5, Whole(a[9]));
      break;
    case 12:
      D3D_Draw_Cone(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7], a[8] >= 0.5, Whole(a[9]));
      break;
    case 13: D3D_Draw_Ellipsoid(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7], Whole(a[8])); break;
    case 14: D3D_Draw_Wall(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7]); break;
    case 15: D3D_Draw_Floor(a[0], a[1], a[2], a[3], a[4], a[5], tex, a[6], a[7]); break;
    default: break;
    }
  }
}

void C3D_Model::Draw(double x, double y, double z, int32_t tex) {
  R3DState& d3 = D3DState();
  const uint32_t colour = D3D_PlainColour();
  // D3D_PlainColour is read before d3_plainused is cleared, so only uses during the replay count
  // toward m_colourfree.
  if (!m_pMesh) {
    m_pMesh = std::make_unique<CGraphicsRecorder>();
    m_pMesh->SetColour(colour);
    d3.d3_recorder = m_pMesh.get();
    d3.d3_plainused = false;
    Replay(tex);
    d3.d3_recorder = nullptr;
    m_colourfree = !d3.d3_plainused;
  } else if (!m_colourfree && colour != m_pMesh->Colour()) {
    m_pMesh->ChangeColour(colour);
  }
  const RMatrix saved = d3.d3_world;
  // The model's offset is applied before the saved world transform, which is restored afterwards
  // for later drawing.
  D3D_SetWorld(MatrixMultiply(MatrixTranslation(float(x), float(y), float(z)), saved));
  m_pMesh->Draw(tex);
  D3D_SetWorld(saved);
}

bool C3D_Model::Save(const std::string& fname) const {
  const std::string path =
      WritePath(fname, EPathUse::Create, "In secure mode you cannot write file " + fname);
  // An empty path means writing was refused.
  if (path.empty()) return false;
  // Format: "100", the entry count, then one line per entry with its kind and ten arguments at
  // four decimals (e.g. "2 1.0000 2.0000 ..."), so finer precision is lost.
  std::string text = "100\r\n" + std::to_string(i_val.size()) + "\r\n";
  for (const REntry& e : i_val) {
    text += std::to_string(e.e_kind);
    for (double a : e.e_args) text += fmt::format(" {:.4f}", a);
    text += "\r\n";
  }
  return WriteFileAtomically(path, text);
}

bool C3D_Model::Load(const std::string& fname) {
  Clear();
  std::ifstream file(MapPath(fname), std::ios::binary);
  if (!file) return false;
  return LoadFromText(std::string(std::istreambuf_iterator<char>(file), {}));
}

bool C3D_Model::LoadFromText(std::string_view text) {
  Clear();
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  auto skip = [&] {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
  };
  auto number = [&](auto& out) {
    skip();
    // from_chars takes no leading '+', so it is skipped here.
    if (at < end && *at == '+') ++at;
    const auto [next, error] = std::from_chars(at, end, out);
    at = next;
    return error == std::errc();
  };
  int32_t version = 0, count = 0;
  // Only version 100 is read, and a negative count is refused; text with fewer entries than the
  // count fails.
  if (!number(version) || version != 100 || !number(count) || count < 0) return false;
  std::vector<REntry> entries;
  for (int32_t i = 0; i < count; ++i) {
    REntry entry;
    if (!number(entry.e_kind)) return false;
    for (double& a : entry.e_args)
      if (!number(a)) return false;
    while (at < end && *at != '\n') ++at; // the rest of the line
    entries.push_back(entry);
  }
  // Entries replace the list only once all are read, so a failure leaves the model empty.
  i_val = std::move(entries);
  return true;
}

// ---- The model table ----------------------------------------------------------------------------

int32_t Model_Create() {
  auto& models = D3DState().d3_models;
  auto it = std::find(models.begin(), models.end(), nullptr);
  // The first null slot is reused, otherwise one is appended; the id is the slot index.
  if (it == models.end()) it = models.insert(models.end(), nullptr);
  *it = std::make_unique<C3D_Model>();
  return int32_t(it - models.begin());
}

C3D_Model* Model_Get(int32_t id) {
  auto& models = D3DState().d3_models;
  return id >= 0 && size_t(id) < models.size() ? models[size_t(id)].get() : nullptr;
}

void Model_Destroy(int32_t id) {
  // The slot stays as null for reuse, and the table never shrinks.
  if (Model_Get(id)) D3DState().d3_models[size_t(id)].reset();
}

} // namespace vl
