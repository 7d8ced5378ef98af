#pragma once
// The grid of motion planning: a rectangle of the room cut into cells, each free or forbidden, and
// the breadth-first search for a shortest cell path, written into a path resource. The order in
// which the search expands cells and walks back decides which of several shortest paths a game
// gets, so it is kept exactly.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vl {

class CInstance;
class CPath;

// More cells than this are refused: the cells and the search's queue stay within 128 MiB.
inline constexpr int64_t kMaxGridCells = int64_t(1) << 24;

class CGrid {
public:
  static constexpr int32_t kFree = 0, kForbidden = -1;

  // Every cell free. The sizes must be checked by the caller (0 to kMaxGridCells cells).
  CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellw, int32_t cellh);

  void ClearAll();
  // Cells outside the grid are ignored.
  void ClearCell(int32_t i, int32_t j) { SetCell(i, j, kFree); }
  void AddCell(int32_t i, int32_t j) { SetCell(i, j, kForbidden); }
  // The cells a room rectangle touches, its corners in any order.
  void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetRectangle(x1, y1, x2, y2, kFree); }
  void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetRectangle(x1, y1, x2, y2, kForbidden);
  }
  // The cells the instance's box covers; with precise, only those its mask meets.
  void AddInstance(const CInstance& inst, bool precise);
  // A shortest path from the start to the goal point through free cells, written into path; false
  // (path untouched) when there is none or an end is outside the grid or forbidden.
  bool FindPath(CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool allowdiag);

  int32_t Cell(int32_t i, int32_t j) const { return g_cells[Index(i, j)]; }
  // The cells the last search visited.
  int32_t VisitedCells() const { return g_visited; }
  bool InGrid(int32_t i, int32_t j) const { return i >= 0 && i < g_hcells && j >= 0 && j < g_vcells; }
  // Cells of 0 pixels or less have no place in the room.
  bool HasPlace() const { return g_cellw > 0 && g_cellh > 0; }

  int32_t g_left, g_top, g_hcells, g_vcells, g_cellw, g_cellh;

private:
  size_t Index(int32_t i, int32_t j) const { return size_t(j) + size_t(i) * size_t(g_vcells); }
  void SetCell(int32_t i, int32_t j, int32_t v);
  void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t v);
  // Column-major: cell (i, j) is element j + i * vcells.
  std::vector<int32_t> g_cells;
  // The search's queue of cells (column, row), kept between searches: each cell enters once.
  struct RQueued {
    int32_t q_c, q_r;
  };
  std::vector<RQueued> g_queue;
  int32_t g_visited = 0;
};

} // namespace vl
