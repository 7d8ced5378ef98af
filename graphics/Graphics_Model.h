#pragma once
// Models: recorded lists of 3D drawing calls, replayed once into vertex lists (the recorder) that
// then stay on the device, and their text file.

#include "platform/Platform_Render.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// The primitives of a model as three lists, and the device buffers made from them when first drawn.
class CGraphicsRecorder {
public:
  CGraphicsRecorder() = default;
  ~CGraphicsRecorder();
  CGraphicsRecorder(const CGraphicsRecorder&) = delete;
  CGraphicsRecorder& operator=(const CGraphicsRecorder&) = delete;

  // Appends n vertices of a primitive of that kind as lists; strips and fans keep their windings.
  void AddPrims(TPrimitive kind, int32_t n, const RVertex* vertices);
  void SetColour(uint32_t colour) { m_GlobalColour = colour; }
  uint32_t Colour() const { return m_GlobalColour; }
  // Gives every vertex of the recorded colour the new one and drops the device buffers.
  void ChangeColour(uint32_t colour);
  // Draws the lists with that texture id: triangles, then lines, then points.
  void Draw(int32_t texture);
  void DropBuffers();

  const std::vector<RVertex>& Triangles() const { return m_pTriangleVB; }
  const std::vector<RVertex>& Lines() const { return m_pLineVB; }
  const std::vector<RVertex>& Points() const { return m_pPointVB; }

private:
  struct RBuffers {
    std::vector<TBufferHandle> b_handles; // one per chunk; empty when the device keeps none
    std::vector<int32_t> b_counts;
    bool b_made = false;
  };
  void DrawList(const std::vector<RVertex>& list, TPrimitive kind, RBuffers& buffers);

  std::vector<RVertex> m_pTriangleVB, m_pLineVB, m_pPointVB;
  uint32_t m_GlobalColour = 0xFFFFFFFEu;
  RBuffers m_pTriangleVBuffer, m_pLineVBuffer, m_pPointVBuffer;
};

// One recorded call: its kind (0 begin .. 15 floor) and up to ten arguments.
struct REntry {
  int32_t e_kind = 0;
  std::array<double, 10> e_args{};
};

class C3D_Model {
public:
  void Add(int32_t kind, const std::array<double, 10>& args);
  // Removes the entries and the mesh.
  void Clear();
  // Draws at (x, y, z) with texture tex, recording the mesh on the first drawing.
  void Draw(double x, double y, double z, int32_t tex);
  // The text file; false on any error (a failed load leaves the model cleared).
  bool Save(const std::string& fname) const;
  bool Load(const std::string& fname);
  // The entries of a model file's text; false, and none, when it cannot be read.
  bool LoadFromText(std::string_view text);
  // Forgets the device buffers (the device is going).
  void DropMesh();

  const std::vector<REntry>& Entries() const { return i_val; }

private:
  void Replay(int32_t tex) const;

  std::vector<REntry> i_val;
  std::unique_ptr<CGraphicsRecorder> m_pMesh;
  bool m_colourfree = false; // no entry takes the drawing colour: the mesh is never recoloured
};

// The model table: the lowest empty slot is reused.
int32_t Model_Create();
C3D_Model* Model_Get(int32_t id);
void Model_Destroy(int32_t id);

} // namespace vl
