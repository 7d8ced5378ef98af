/*
 * Keeps one collision grid per searched list, keyed by object number or the all-instances
 * selector, for a single room and lists version at a time. For drops every grid when either
 * changes, appends to a grid the instances added since its last use and syncs it. BoxChanged moves
 * an instance within each grid that holds it. Query_Candidates turns the grid's positions back
 * into instances in list order.
 */
#include "world/Query_Grid.h"

#include "world/Collision_Grid.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"
#include "world/Room_Class.h"
#include "world/World_State.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace vl {

namespace {

// Below this many instances a scan is as quick as asking a grid.
constexpr size_t kGridFrom = 24;

struct RListGrid {
  // lg_position maps each instance to its index in lg_list, so a moved box finds its entry without
  // a scan.
  std::vector<CInstance*> lg_list; // the list as the grid knows it, by position
  std::unordered_map<const CInstance*, int32_t> lg_position;
  CCollisionGrid lg_grid;
};

} // namespace

class CQueryGrids final : public CBoxWatch {
public:
  RListGrid* For(const CRoom& room, int32_t obj) {
    const std::vector<CInstance*>* objects = obj == kSelectAll ? nullptr : &room.ObjectListRecursive(obj);
    const size_t size = objects ? objects->size() : room.r_instance.size();
    // Lists under kGridFrom get no grid and the caller scans them.
    if (size < kGridFrom) return nullptr;
    // A different room or a new lists version means any list may have been reordered, so every
    // grid is thrown away.
    if (q_room != &room || q_version != room.r_listsversion) {
      q_grids.clear();
      q_room = &room, q_version = room.r_listsversion;
      SetIndexBoxWatch(this);
    }
    std::unique_ptr<RListGrid>& grid = q_grids[obj];
    const bool fresh = !grid;
    if (fresh) grid = std::make_unique<RListGrid>();
    // Instances are only ever added at the end without a new version.
    for (size_t i = grid->lg_list.size(); i < size; ++i) {
      CInstance* inst = objects ? (*objects)[i] : room.r_instance[i].get();
      grid->lg_position.emplace(inst, int32_t(i));
      grid->lg_list.push_back(inst);
    }
    if (fresh)
      grid->lg_grid.Build(grid->lg_list);
    else
      grid->lg_grid.Sync(grid->lg_list);
    return grid.get();
  }

  void BoxChanged(const CInstance& inst) override {
    for (auto& [obj, grid] : q_grids)
      if (auto it = grid->lg_position.find(&inst); it != grid->lg_position.end())
        grid->lg_grid.Moved(inst, it->second);
  }

  bool q_on = true;
  std::vector<int32_t> q_positions;

private:
  const CRoom* q_room = nullptr;
  uint64_t q_version = 0;
  std::map<int32_t, std::unique_ptr<RListGrid>> q_grids;
};

namespace {

CQueryGrids& Grids() {
  return WorldState().ws_grids.Get();
}

} // namespace

bool Query_Candidates(const CRoom& room, int32_t obj, const RBounds& box, std::vector<CInstance*>& out) {
  CQueryGrids& grids = Grids();
  if (!grids.q_on) return false;
  RListGrid* grid = grids.For(room, obj);
  if (!grid) return false;
  // Positions 0 to the list's length are asked for; q_positions is reused across queries.
  grid->lg_grid.Candidates(box, 0, int32_t(grid->lg_list.size()), grids.q_positions);
  out.clear();
  for (int32_t position : grids.q_positions) out.push_back(grid->lg_list[size_t(position)]);
  return true;
}

void SetQueryGrids(bool on) {
  Grids().q_on = on;
}

} // namespace vl
