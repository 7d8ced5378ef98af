/*
 * Implements the motion-planning script functions and the two step actions, all registered from
 * one table of built-ins. Grids live in a slot table inside the played game's motion state;
 * mp_grid_create makes one and returns its id, and the other grid functions reach it by that id
 * through MotionGrid, doing nothing when no grid has it. The step and path functions hand self, a
 * goal, a step size and an obstacle choice to LinearStep, PotentialStep, LinearPath or
 * PotentialPath. The potential ones also read the shared settings that mp_potential_settings
 * writes. Small templates choose how the obstacle argument is read, so each plain and _object pair
 * shares one body.
 */
#include "world/Function_Motion.h"

#include "data/Slot_Table.h"
#include "library/Path_Class.h"
#include "script/Builtin.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Potential.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <algorithm>
#include <memory>

namespace vl {

// The per-game motion state: the grids by id and the potential field's settings.
struct RMotionState {
  CSlotTable<CGrid> ms_grids;
  RPotentialSettings ms_potential;
};

namespace {

// Taken from the world state on each call, so grids and settings always belong to the game being
// played.
RMotionState& State() {
  return WorldState().ws_motion.Get();
}

// The path a function writes into, or null with the error reported.
CPath* TargetPath(RCall& c, int32_t i) {
  CPath* path = Paths().Get(c.Whole(i));
  if (!path) c.Error("Trying to assign to a non-existing path.");
  return path;
}

void mp_grid_create(RCall& c) {
  // Arguments 0 and 1 are the grid's left and top, 2 and 3 the cell counts, and 4 and 5 the cell
  // size.
  const int32_t hcells = c.Whole(2), vcells = c.Whole(3);
  if (hcells < 0 || vcells < 0) {
    c.Error("Grid size is negative.");
    return c.Return(-1.0);
  }
  // The product is taken in 64 bits, so 70000 by 70000 cells (4.9e9) is compared as it is and
  // cannot wrap around to a small int32 that would pass the limit.
  if (int64_t(hcells) * vcells > kMaxGridCells) {
    c.Error("Grid size is too large.");
    return c.Return(-1.0);
  }
  // The result is the slot table's id for the new grid; both size errors return -1 instead.
  c.Return(double(State().ms_grids.Create(
      std::make_unique<CGrid>(c.Whole(0), c.Whole(1), hcells, vcells, c.Whole(4), c.Whole(5)))));
}

void mp_grid_destroy(RCall& c) {
  State().ms_grids.Destroy(c.Whole(0));
}

// Looks up the grid named by argument 0 and runs F on it only when it exists; otherwise nothing is
// changed and no result is set.
template <void (*F)(CGrid&, RCall&)>
void OnGrid(RCall& c) {
  if (CGrid* grid = MotionGrid(c.Whole(0))) F(*grid, c);
}
void ClearAll(CGrid& g, RCall&) {
  g.ClearAll();
}
void ClearCell(CGrid& g, RCall& c) {
  g.ClearCell(c.Whole(1), c.Whole(2));
}
void AddCell(CGrid& g, RCall& c) {
  g.AddCell(c.Whole(1), c.Whole(2));
}
void ClearRectangle(CGrid& g, RCall& c) {
  g.ClearRectangle(c.Whole(1), c.Whole(2), c.Whole(3), c.Whole(4));
}
void AddRectangle(CGrid& g, RCall& c) {
  g.AddRectangle(c.Whole(1), c.Whole(2), c.Whole(3), c.Whole(4));
}

// -1 self, -2 other, -3 every instance, an object with its descendants, or an instance id.
void AddInstances(CGrid& g, RCall& c) {
  // Argument 2 chooses the instance's precise shape over its box when the grid marks cells.
  const int32_t obj = c.Whole(1);
  const bool precise = c.Flag(2);
  const CRoom* room = PlayState().ps_room;
  const auto add = [&](const CInstance* inst) {
    // Instances marked for removal or deactivated never block cells; a null self or other is
    // skipped here too.
    if (inst && !inst->i_marked && !inst->i_deactivated) g.AddInstance(*inst, precise);
  };
  // Self and other are used directly, so they work even when no room is played.
  if (obj == -1 || obj == -2) return add(obj == -1 ? c.c_self : c.c_other);
  if (!room) return;
  if (obj == kSelectAll) {
    for (const auto& inst : room->r_instance) add(inst.get());
  } else if (obj >= kFirstInstanceId) {
    add(room->FindInstance(obj));
  } else if (obj >= 0) {
    for (const CInstance* inst : room->ObjectListRecursive(obj)) add(inst);
  }
}

void mp_grid_path(RCall& c) {
  // The path is checked first: when it does not exist the error is reported and no result is set,
  // even if the grid is missing too. A missing grid with a valid path returns 0.
  CPath* path = TargetPath(c, 1);
  if (!path) return;
  CGrid* grid = MotionGrid(c.Whole(0));
  c.Return(grid && grid->FindPath(*path, c.Whole(2), c.Whole(3), c.Whole(4), c.Whole(5), c.Flag(6)) ? 1.0
                                                                                                    : 0.0);
}

// With the flag set every instance counts as an obstacle, otherwise only solid ones; other goes
// along with either choice.
RObstacle CheckAll(RCall& c, int32_t i) {
  return {c.Flag(i) ? kSelectAll : kObstacleSolid, c.c_other};
}
// Obstacles are the instances of the object index in argument i.
RObstacle Object(RCall& c, int32_t i) {
  return {c.Whole(i), c.c_other};
}

template <RObstacle (*Obstacle)(RCall&, int32_t)>
void LinearStepOf(RCall& c) {
  // Without self nothing is moved and no result is set.
  if (c.c_self) c.Return(LinearStep(*c.c_self, c.Real(0), c.Real(1), c.Real(2), Obstacle(c, 3)) ? 1.0 : 0.0);
}

template <RObstacle (*Obstacle)(RCall&, int32_t)>
void PotentialStepOf(RCall& c) {
  if (c.c_self)
    c.Return(PotentialStep(*c.c_self, c.Real(0), c.Real(1), c.Real(2), Obstacle(c, 3), State().ms_potential)
                 ? 1.0
                 : 0.0);
}

template <RObstacle (*Obstacle)(RCall&, int32_t)>
void LinearPathOf(RCall& c) {
  // Argument 0 is the path to fill; the goal and step size follow from argument 1.
  CPath* path = TargetPath(c, 0);
  if (path && c.c_self)
    c.Return(LinearPath(*c.c_self, *path, c.Real(1), c.Real(2), c.Real(3), Obstacle(c, 4)) ? 1.0 : 0.0);
}

template <RObstacle (*Obstacle)(RCall&, int32_t)>
void PotentialPathOf(RCall& c) {
  CPath* path = TargetPath(c, 0);
  // Argument 4 is the factor, so the obstacle argument moves to 5.
  if (path && c.c_self)
    c.Return(PotentialPath(*c.c_self, *path, c.Real(1), c.Real(2), c.Real(3), c.Real(4), Obstacle(c, 5),
                           State().ms_potential)
                 ? 1.0
                 : 0.0);
}

void mp_potential_settings(RCall& c) {
  RPotentialSettings& s = State().ms_potential;
  // Each of the first three values is clamped to at least 1, so maxrot 0 or -30 is stored as 1.
  s.ps_maxrot = std::max(c.Real(0), 1.0);
  s.ps_rotstep = std::max(c.Real(1), 1.0);
  s.ps_ahead = std::max(c.Real(2), 1.0);
  s.ps_onspot = c.Flag(3);
}

// The actions: towards (x, y), offset from self when relative; stop at 0 solid, 1 all instances.
template <bool Potential>
void ActionStep(RCall& c) {
  if (!c.c_self) return;
  // With relative arguments the goal is offset from self: self at (100, 50) with (10, -5) heads
  // for (110, 45).
  const bool relative = PlayState().ps_argumentrelative;
  const double x = c.Real(0) + (relative ? c.c_self->i_x : 0), y = c.Real(1) + (relative ? c.c_self->i_y : 0);
  // Argument 2 is the speed, used as the step size; argument 3 picks every instance or solid ones
  // as the stopping obstacles. No result is returned.
  const RObstacle obstacle{c.Flag(3) ? kSelectAll : kObstacleSolid, c.c_other};
  if (Potential)
    PotentialStep(*c.c_self, x, y, c.Real(2), obstacle, State().ms_potential);
  else
    LinearStep(*c.c_self, x, y, c.Real(2), obstacle);
}

// Each entry gives the script name, the function and its argument list with the kinds the built-in
// layer reads.
const RBuiltin kMotionFunctions[] = {
    {"mp_grid_create", Builtin<mp_grid_create>, "left, top, hcells, vcells, cellwidth, cellheight"},
    {"mp_grid_destroy", Builtin<mp_grid_destroy>, "id"},
    {"mp_grid_clear_all", Builtin<OnGrid<ClearAll>>, "id"},
    {"mp_grid_clear_cell", Builtin<OnGrid<ClearCell>>, "id, h, v"},
    {"mp_grid_clear_rectangle", Builtin<OnGrid<ClearRectangle>>, "id, x1, y1, x2, y2"},
    {"mp_grid_add_cell", Builtin<OnGrid<AddCell>>, "id, h, v"},
    {"mp_grid_add_rectangle", Builtin<OnGrid<AddRectangle>>, "id, x1, y1, x2, y2"},
    {"mp_grid_add_instances", Builtin<OnGrid<AddInstances>>, "id, obj, prec:flag"},
    {"mp_grid_path", Builtin<mp_grid_path>,
     "id, path:resource, xstart, ystart, xgoal, ygoal, allowdiag:flag"},
    {"mp_linear_step", Builtin<LinearStepOf<CheckAll>>, "x, y, stepsize, checkall:flag"},
    {"mp_linear_step_object", Builtin<LinearStepOf<Object>>, "x, y, stepsize, obj"},
    {"mp_potential_step", Builtin<PotentialStepOf<CheckAll>>, "x, y, stepsize, checkall:flag"},
    {"mp_potential_step_object", Builtin<PotentialStepOf<Object>>, "x, y, stepsize, obj"},
    {"mp_potential_settings", Builtin<mp_potential_settings>, "maxrot, rotstep, ahead, onspot:flag"},
    {"mp_linear_path", Builtin<LinearPathOf<CheckAll>>,
     "path:resource, xgoal, ygoal, stepsize, checkall:flag"},
    {"mp_linear_path_object", Builtin<LinearPathOf<Object>>, "path:resource, xgoal, ygoal, stepsize, obj"},
    {"mp_potential_path", Builtin<PotentialPathOf<CheckAll>>,
     "path:resource, xgoal, ygoal, stepsize, factor, checkall:flag"},
    {"mp_potential_path_object", Builtin<PotentialPathOf<Object>>,
     "path:resource, xgoal, ygoal, stepsize, factor, obj"},
    {"action_linear_step", Builtin<ActionStep<false>>, "x, y, speed, stop:flag"},
    {"action_potential_step", Builtin<ActionStep<true>>, "x, y, speed, stop:flag"},
};

} // namespace

CGrid* MotionGrid(int32_t id) {
  // Null when no grid has that id.
  return State().ms_grids.Get(id);
}

const RPotentialSettings& PotentialSettings() {
  return State().ms_potential;
}

void Register_Function_Motion() {
  RegisterBuiltins(kMotionFunctions);
}

} // namespace vl
