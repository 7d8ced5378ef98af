/*
 * Finds paths over a grid of cells. Callers mark cells with SetCell, SetRectangle or AddInstance.
 * FindPath then floods breadth first from the start cell, giving each reached cell its distance
 * plus one. It walks back from the goal along falling numbers to build the path, then resets every
 * cell it numbered to kFree, which leaves the callers' marks for the next search. The cells of a
 * column lie together: the right neighbour is g_vcells further on.
 */
#include "world/Motion_Grid.h"

#include "library/Path_Class.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <utility>

namespace vl {

namespace {

// The cells from the one of lo to the one of hi (a coordinate's cell divides truncating toward
// zero), kept within the grid; empty when they lie beyond it.
std::pair<int64_t, int64_t> CellRange(int64_t lo, int64_t hi, int32_t origin, int32_t size, int32_t count) {
  // lo - origin is computed in int64_t. Example: lo -5, hi 45, origin 0, size 16, count 2 gives 0
  // (truncated) to 2, clamped to 1. Past the grid, the first value exceeds the second and no cell
  // is touched.
  return {std::max<int64_t>((lo - origin) / size, 0), std::min<int64_t>((hi - origin) / size, count - 1)};
}

} // namespace

CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellw, int32_t cellh)
    : g_left(left), g_top(top), g_hcells(hcells), g_vcells(vcells), g_cellw(cellw), g_cellh(cellh),
      g_cells(size_t(hcells) * size_t(vcells), kFree) {}

void CGrid::ClearAll() {
  std::fill(g_cells.begin(), g_cells.end(), kFree);
}

void CGrid::SetCell(int32_t i, int32_t j, int32_t v) {
  if (InGrid(i, j)) g_cells[Index(i, j)] = v;
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t v) {
  if (!HasPlace()) return;
  // Corners may come in either order.
  const auto [i1, i2] = CellRange(std::min(x1, x2), std::max(x1, x2), g_left, g_cellw, g_hcells);
  const auto [j1, j2] = CellRange(std::min(y1, y2), std::max(y1, y2), g_top, g_cellh, g_vcells);
  for (int64_t i = i1; i <= i2; ++i)
    for (int64_t j = j1; j <= j2; ++j) g_cells[Index(int32_t(i), int32_t(j))] = v;
}

void CGrid::AddInstance(const CInstance& inst, bool precise) {
  if (!HasPlace()) return;
  const RBounds& b = inst.i_bbox;
  // Without precise, the whole box is marked.
  if (!precise) return AddRectangle(b.left, b.top, b.right, b.bottom);
  const auto [i1, i2] =
      CellRange(std::min(b.left, b.right), std::max(b.left, b.right), g_left, g_cellw, g_hcells);
  const auto [j1, j2] =
      CellRange(std::min(b.top, b.bottom), std::max(b.top, b.bottom), g_top, g_cellh, g_vcells);
  for (int64_t i = i1; i <= i2; ++i)
    for (int64_t j = j1; j <= j2; ++j) {
      int32_t& cell = g_cells[Index(int32_t(i), int32_t(j))];
      if (cell == kForbidden) continue;
      const double x = double(i) * g_cellw + g_left, y = double(j) * g_cellh + g_top;
      // A cell's rectangle ends at origin + size - 1, so cell 2 of 16-pixel cells starting at 0
      // covers x 32..47. Forbidden cells skip this test.
      if (inst.Collision_Rectangle(true, x, y, x + g_cellw - 1, y + g_cellh - 1)) cell = kForbidden;
    }
}

bool CGrid::FindPath(CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool allowdiag) {
  const auto outside = [&](int32_t x, int32_t y) {
    return x < g_left || int64_t(x) >= g_left + int64_t(g_hcells) * g_cellw || y < g_top ||
           int64_t(y) >= g_top + int64_t(g_vcells) * g_cellh;
  };
  // Start and goal must lie inside the grid's pixels, in cells that are not forbidden; otherwise
  // there is no path and no cell changes. The bounds are computed in int64_t.
  if (outside(xs, ys)) return false;
  const int32_t sc = (xs - g_left) / g_cellw, sr = (ys - g_top) / g_cellh;
  if (Cell(sc, sr) == kForbidden || outside(xg, yg)) return false;
  const int32_t gc = (xg - g_left) / g_cellw, gr = (yg - g_top) / g_cellh;
  if (Cell(gc, gr) == kForbidden) return false;

  // Each cell is queued at most once, since neighbours are queued only while kFree and are
  // numbered at once, so one slot per cell is enough.
  g_queue.resize(g_cells.size());
  size_t head = 0, tail = 0;
  g_cells[Index(sc, sr)] = 1;
  g_queue[tail++] = {sc, sr};
  const size_t column = size_t(g_vcells); // the step from a cell to its right neighbour
  const auto visit = [&](size_t at, int32_t i, int32_t j, int32_t v) {
    g_cells[at] = v;
    g_queue[tail++] = {i, j};
  };
  bool found = false;
  while (head < tail) {
    const auto [c, r] = g_queue[head++];
    if (c == gc && r == gr) {
      found = true;
      break;
    }
    const size_t at = Index(c, r);
    const int32_t v = g_cells[at] + 1;
    // Judged before any of them changes.
    const bool hasleft = c > 0, hasright = c + 1 < g_hcells, hasup = r > 0, hasdown = r + 1 < g_vcells;
    const bool left = hasleft && g_cells[at - column] == kFree,
               right = hasright && g_cells[at + column] == kFree;
    const bool up = hasup && g_cells[at - 1] == kFree, down = hasdown && g_cells[at + 1] == kFree;
    if (allowdiag) {
      // A diagonal needs both side cells it passes to still be kFree, so a path never slips
      // between the corners of blocked cells.
      const bool downleft = left && down && g_cells[at - column + 1] == kFree;
      const bool upleft = left && up && g_cells[at - column - 1] == kFree;
      const bool downright = right && down && g_cells[at + column + 1] == kFree;
      const bool upright = right && up && g_cells[at + column - 1] == kFree;
      if (left) visit(at - column, c - 1, r, v);
      if (right) visit(at + column, c + 1, r, v);
      if (up) visit(at - 1, c, r - 1, v);
      if (down) visit(at + 1, c, r + 1, v);
      if (downleft) visit(at - column + 1, c - 1, r + 1, v);
      if (upleft) visit(at - column - 1, c - 1, r - 1, v);
      if (downright) visit(at + column + 1, c + 1, r + 1, v);
      if (upright) visit(at + column - 1, c + 1, r - 1, v);
    } else {
      if (left) visit(at - column, c - 1, r, v);
      if (right) visit(at + column, c + 1, r, v);
      if (up) visit(at - 1, c, r - 1, v);
      if (down) visit(at + 1, c, r + 1, v);
    }
  }
  if (found) {
    path.Clear();
    path.SetKind(0);
    path.SetClosed(false);
    path.AddPoint(xg, yg, 100);
    int32_t c = gc, r = gr;
    static constexpr int32_t kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1},  {0, 1},
                                             {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    // Each number w has a neighbour numbered w - 1, found in kSteps order. With the goal numbered
    // 4, the centres of cells 3 and 2 are added. The start cell's centre is left out, because the
    // exact start point follows.
    for (int32_t w = Cell(c, r); w > 1; --w) {
      for (int32_t k = 0; k < (allowdiag ? 8 : 4); ++k) {
        const int32_t i = c + kSteps[k][0], j = r + kSteps[k][1];
        if (InGrid(i, j) && Cell(i, j) == w - 1) {
          c = i, r = j;
          break;
        }
      }
      if (c != sc || r != sr)
        path.AddPoint(double(c) * g_cellw + g_left + g_cellw / 2, double(r) * g_cellh + g_top + g_cellh / 2,
                      100);
    }
    path.AddPoint(xs, ys, 100);
    path.Reverse();
  }
  // Only the queued cells are reset, not the whole grid.
  for (size_t k = 0; k < tail; ++k) g_cells[Index(g_queue[k].q_c, g_queue[k].q_r)] = kFree; // only visited
  g_visited = int32_t(head);
  return found;
}

} // namespace vl
