#pragma once
// The data structures of one game: the six kinds of container and the comparison precision.

#include "data/Slot_Table.h"
#include "datastructures/Support_Data_Structures.h"

namespace vl {

struct RDataStructureState {
  CSlotTable<CDS_Stack> dss_stacks;
  CSlotTable<CDS_Queue> dss_queues;
  CSlotTable<CDS_List> dss_lists;
  CSlotTable<CDS_Map> dss_maps;
  CSlotTable<CDS_Priority> dss_priorities;
  CSlotTable<CDS_Grid> dss_grids;
  double dss_precision = kDefaultPrecision;
};

// The installed game's data structures, or those used outside any game (tests, tools).
RDataStructureState& DataStructureState();
// Makes state the current game's; null goes back to the state outside any game.
void InstallDataStructureState(RDataStructureState* state);

// No container of any kind, and the default comparison precision.
void ResetDataStructureState();

} // namespace vl
