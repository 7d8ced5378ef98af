#pragma once
// Grids over the lists that the interaction queries search (the room's active list, and the
// recursive list of each object asked about), so that a query looks only at the instances near
// its box. They are made when first asked for, kept current through the index watch on every
// box change, and made anew when the room or its lists change; the answers are the literal scan's.

#include "world/Sprite_Shape.h"

#include <cstdint>
#include <vector>

namespace vl {

class CInstance;
class CRoom;

// The search order of a query: the room's active list for all (obj = -3), else obj's recursive
// list. Fills `out` with the instances whose boxes may meet box, in that order, and returns true;
// false when the list is too short for a grid to help, and the caller scans it.
bool Query_Candidates(const CRoom& room, int32_t obj, const RBounds& box, std::vector<CInstance*>& out);

// Off: every query scans (the reference the grids are tested against); the grids stay current.
void SetQueryGrids(bool on);

} // namespace vl
