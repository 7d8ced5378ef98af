/*
 * Binds the scripting language's ds_ functions to the six container kinds held in the current
 * game's data-structure state. Every container is reached through its kind's slot table by a
 * whole-number id. Lookup turns the script argument into that id and reports a missing container,
 * after which each function does nothing more. The eight functions that stacks, queues, lists,
 * maps and priorities share come from one set of templates registered per kind. Grids need a size
 * on creation, so they get their own table, whose set, add and multiply variants share templates
 * through an operation code. The DS_ accessors give other code the same tables without any report.
 */
#include "datastructures/Function_Data_Structures.h"

#include "data/Slot_Table.h"
#include "data/Support_Stream.h"
#include "datastructures/DS_State.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"

#include <memory>
#include <vector>

namespace vl {

namespace {

// These messages go to the error reports; kMalformedString serves both the stream failure and the
// hexadecimal failure in Fn_Read.
constexpr char kNoSuchStructure[] = "Data structure with index does not exist.";
constexpr char kMalformedString[] = "Data structure string is malformed or truncated.";
constexpr char kGridTooLarge[] = "Grid size is too large.";

// The containers of the game being played, by kind.
CSlotTable<CDS_Stack>& Stacks() {
  // Each accessor goes through DataStructureState on every call, so after
  // InstallDataStructureState every function below works on the newly installed game's tables.
  return DataStructureState().dss_stacks;
}
CSlotTable<CDS_Queue>& Queues() {
  return DataStructureState().dss_queues;
}
CSlotTable<CDS_List>& Lists() {
  return DataStructureState().dss_lists;
}
CSlotTable<CDS_Map>& Maps() {
  return DataStructureState().dss_maps;
}
CSlotTable<CDS_Priority>& Priorities() {
  return DataStructureState().dss_priorities;
}
CSlotTable<CDS_Grid>& Grids() {
  return DataStructureState().dss_grids;
}

// The container named by the argument, or null after reporting the bad id.
template <class T>
T* Lookup(const CSlotTable<T>& table, const RValue& id) {
  // ArgumentWhole converts the script value to the whole-number id, and Get yields null when no
  // container has that id, which is the only case reported here.
  T* item = table.Get(ArgumentWhole(id));
  if (!item) ReportFunctionError(kNoSuchStructure);
  return item;
}

// The functions every kind but the grid has in the same form.
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Create(RCall& c) {
  // The table takes ownership of the new container, and the id it hands back is returned to the
  // script as a double.
  c.Return(double(Table().Create(std::make_unique<T>())));
}
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Destroy(RCall& c) {
  // Lookup runs first only to report a bad id; the table is asked to destroy the id only when it
  // names a container.
  if (Lookup(Table(), c.Arg(0))) Table().Destroy(c.Whole(0));
}
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Clear(RCall& c) {
  if (T* d = Lookup(Table(), c.Arg(0))) d->Clear();
}
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Copy(RCall& c) {
  T* d = Lookup(Table(), c.Arg(0));
  // The source is looked up only when the destination exists, so a call with two bad ids reports
  // once; copying a container onto itself is skipped.
  T* s = d ? Lookup(Table(), c.Arg(1)) : nullptr;
  if (d && s && d != s) d->Assign(s);
}
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Size(RCall& c) {
  if (T* d = Lookup(Table(), c.Arg(0))) c.Return(double(d->Size()));
}
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Empty(RCall& c) {
  if (T* d = Lookup(Table(), c.Arg(0))) c.Return(d->Empty() ? 1.0 : 0.0);
}
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Write(RCall& c) {
  if (T* d = Lookup(Table(), c.Arg(0))) c.Return(std::string_view(d->WriteToString()));
}
// A text that is not hexadecimal or ends early is reported here rather than ending the running
// code: the text comes from files and the network, and the container is left as it was.
template <class T, CSlotTable<T>& (*Table)()>
void Fn_Read(RCall& c) {
  T* d = Lookup(Table(), c.Arg(0));
  if (!d) return;
  try {
    d->ReadFromString(c.Str(1));
  } catch (const EStreamError&) {
    c.Error(kMalformedString);
  } catch (const EConvertError&) {
    c.Error(kMalformedString);
  }
}

template <class T, CSlotTable<T>& (*Table)()>
void RegisterCommon(const char* kind) {
  // For kind "stack" the names run ds_stack_create, ds_stack_destroy and so on to ds_stack_read,
  // in the order rows below indexes them.
  const std::string prefix = std::string("ds_") + kind + "_";
  const std::string names[] = {prefix + "create", prefix + "destroy", prefix + "clear", prefix + "copy",
                               prefix + "size",   prefix + "empty",   prefix + "write", prefix + "read"};
  // Each row pairs a name with its template instance and a parameter text; create takes no
  // arguments, and read marks its second argument as a string.
  const RBuiltin rows[] = {
      {names[0], Builtin<Fn_Create<T, Table>>, ""},  {names[1], Builtin<Fn_Destroy<T, Table>>, "id"},
      {names[2], Builtin<Fn_Clear<T, Table>>, "id"}, {names[3], Builtin<Fn_Copy<T, Table>>, "id, source"},
      {names[4], Builtin<Fn_Size<T, Table>>, "id"},  {names[5], Builtin<Fn_Empty<T, Table>>, "id"},
      {names[6], Builtin<Fn_Write<T, Table>>, "id"}, {names[7], Builtin<Fn_Read<T, Table>>, "id, str:string"},
  };
  RegisterBuiltins(rows);
}

// ---- Grid functions with an operation code or a selection ---------------------------------------

template <int Op>
void Fn_GridCell(RCall& c) {
  // Op selects the operation, with 1 for set, 2 for add and 3 for multiply, as the grid table
  // below registers them; the call passes two whole-number arguments and then the value in
  // argument 3.
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) g->Cell_Operation(Op, c.Whole(1), c.Whole(2), c.Arg(3));
}
template <int Op>
void Fn_GridRegion(RCall& c) {
  // Four whole-number arguments bound the region, and argument 5 is the value.
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0)))
    g->Region_Operation(Op, c.Whole(1), c.Whole(2), c.Whole(3), c.Whole(4), c.Arg(5));
}
template <int Op>
void Fn_GridDisk(RCall& c) {
  // The three middle arguments are read as reals, not whole numbers, so fractions reach
  // Disk_Operation unchanged.
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0)))
    g->Disk_Operation(Op, c.Real(1), c.Real(2), c.Real(3), c.Arg(4));
}
template <int Op>
void Fn_GridGrid(RCall& c) {
  CDS_Grid* g = Lookup(Grids(), c.Arg(0));
  // As in Fn_Copy, the source grid in argument 1 is looked up only when the target grid exists, so
  // only one bad id is reported.
  CDS_Grid* s = g ? Lookup(Grids(), c.Arg(1)) : nullptr;
  if (g && s)
    g->Grid_Operation(Op, *s, c.Whole(2), c.Whole(3), c.Whole(4), c.Whole(5), c.Whole(6), c.Whole(7));
}

using TRegionQuery = double (CDS_Grid::*)(int32_t, int32_t, int32_t, int32_t) const;
using TDiskQuery = double (CDS_Grid::*)(double, double, double) const;
using TRegionFind = double (CDS_Grid::*)(int32_t, int32_t, int32_t, int32_t, const RValue&) const;
using TDiskFind = double (CDS_Grid::*)(double, double, double, const RValue&) const;

// Q is a const member pointer fixed at registration, so one template serves sum, max, min and
// mean; its result is returned as a double.
template <TRegionQuery Q>
void Fn_GridRegionQuery(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0)))
    c.Return((g->*Q)(c.Whole(1), c.Whole(2), c.Whole(3), c.Whole(4)));
}
template <TDiskQuery Q>
void Fn_GridDiskQuery(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) c.Return((g->*Q)(c.Real(1), c.Real(2), c.Real(3)));
}
// The find variants also pass the searched value, in argument 5 for regions and argument 4 for
// disks.
template <TRegionFind Q>
void Fn_GridRegionFind(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0)))
    c.Return((g->*Q)(c.Whole(1), c.Whole(2), c.Whole(3), c.Whole(4), c.Arg(5)));
}
template <TDiskFind Q>
void Fn_GridDiskFind(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) c.Return((g->*Q)(c.Real(1), c.Real(2), c.Real(3), c.Arg(4)));
}

void Fn_GridCreate(RCall& c) {
  auto grid = std::make_unique<CDS_Grid>();
  // When Create refuses the size, the grid is freed with its unique_ptr, no id is taken from the
  // table, and the script gets -1 along with the error.
  if (!grid->Create(c.Whole(0), c.Whole(1))) {
    c.Error(kGridTooLarge);
    c.Return(-1.0);
    return;
  }
  c.Return(double(Grids().Create(std::move(grid))));
}

void Fn_GridResize(RCall& c) {
  // A refused resize is only reported, and nothing is returned.
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0)))
    if (!g->Resize(c.Whole(1), c.Whole(2))) c.Error(kGridTooLarge);
}

void ds_set_precision(RCall& c) {
  // The argument is passed on as a double with no range check here.
  DS_SetPrecision(c.Real(0));
}

void ds_stack_push(RCall& c) {
  if (CDS_Stack* d = Lookup(Stacks(), c.Arg(0))) d->Push(c.Arg(1));
}

void ds_stack_pop(RCall& c) {
  // The popped element is assigned to c_result directly, not through Return; every function below
  // that hands back a stored element does the same.
  if (CDS_Stack* d = Lookup(Stacks(), c.Arg(0))) c.c_result = d->Pop();
}

void ds_stack_top(RCall& c) {
  if (CDS_Stack* d = Lookup(Stacks(), c.Arg(0))) c.c_result = d->Top();
}

void ds_queue_enqueue(RCall& c) {
  if (CDS_Queue* d = Lookup(Queues(), c.Arg(0))) d->Enqueue(c.Arg(1));
}

void ds_queue_dequeue(RCall& c) {
  if (CDS_Queue* d = Lookup(Queues(), c.Arg(0))) c.c_result = d->Dequeue();
}

void ds_queue_head(RCall& c) {
  if (CDS_Queue* d = Lookup(Queues(), c.Arg(0))) c.c_result = d->Head();
}

void ds_queue_tail(RCall& c) {
  if (CDS_Queue* d = Lookup(Queues(), c.Arg(0))) c.c_result = d->Tail();
}

void ds_list_add(RCall& c) {
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) d->Add(c.Arg(1));
}

void ds_list_insert(RCall& c) {
  // The position is read as a whole number and the value as a script value of any kind.
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) d->Insert(c.Whole(1), c.Arg(2));
}

void ds_list_replace(RCall& c) {
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) d->Replace(c.Whole(1), c.Arg(2));
}

void ds_list_delete(RCall& c) {
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) d->Delete(c.Whole(1));
}

void ds_list_find_index(RCall& c) {
  // The index that Find gives is returned to the script as a double.
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) c.Return(double(d->Find(c.Arg(1))));
}

void ds_list_find_value(RCall& c) {
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) c.c_result = d->GetValue(c.Whole(1));
}

void ds_list_sort(RCall& c) {
  // IsTrue decides the sort direction from argument 1, which is read as a real.
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) d->Sort(IsTrue(c.Real(1)));
}

void ds_list_shuffle(RCall& c) {
  if (CDS_List* d = Lookup(Lists(), c.Arg(0))) d->Shuffle();
}

void ds_map_add(RCall& c) {
  // Keys and values are both passed as script values of any kind.
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) d->Add(c.Arg(1), c.Arg(2));
}

void ds_map_replace(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) d->Replace(c.Arg(1), c.Arg(2));
}

void ds_map_delete(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) d->Delete(c.Arg(1));
}

void ds_map_exists(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) c.Return(d->Exists(c.Arg(1)) ? 1.0 : 0.0);
}

void ds_map_find_value(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) c.c_result = d->Find(c.Arg(1));
}

void ds_map_find_previous(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) c.c_result = d->FindPrevious(c.Arg(1));
}

void ds_map_find_next(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) c.c_result = d->FindNext(c.Arg(1));
}

void ds_map_find_first(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) c.c_result = d->FindFirst();
}

void ds_map_find_last(RCall& c) {
  if (CDS_Map* d = Lookup(Maps(), c.Arg(0))) c.c_result = d->FindLast();
}

void ds_priority_add(RCall& c) {
  // Argument 1 is the value and argument 2 its priority, matching the val and prio names in the
  // table below.
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) d->Add(c.Arg(1), c.Arg(2));
}

void ds_priority_change_priority(RCall& c) {
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) d->Change(c.Arg(1), c.Arg(2));
}

void ds_priority_find_priority(RCall& c) {
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) c.c_result = d->Find(c.Arg(1));
}

void ds_priority_delete_value(RCall& c) {
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) d->Delete(c.Arg(1));
}

void ds_priority_delete_min(RCall& c) {
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) c.c_result = d->DeleteMin();
}

void ds_priority_find_min(RCall& c) {
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) c.c_result = d->FindMin();
}

void ds_priority_delete_max(RCall& c) {
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) c.c_result = d->DeleteMax();
}

void ds_priority_find_max(RCall& c) {
  if (CDS_Priority* d = Lookup(Priorities(), c.Arg(0))) c.c_result = d->FindMax();
}

void ds_grid_width(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) c.Return(double(g->Width()));
}

void ds_grid_height(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) c.Return(double(g->Height()));
}

void ds_grid_clear(RCall& c) {
  // Unlike the common clear of the other kinds, the grid clear takes a value in argument 1.
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) g->Clear(c.Arg(1));
}

void ds_grid_get(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) c.c_result = g->Get_Cell(c.Whole(1), c.Whole(2));
}

void ds_grid_shuffle(RCall& c) {
  if (CDS_Grid* g = Lookup(Grids(), c.Arg(0))) g->Shuffle();
}

// Each row maps a script name to a Builtin instance and a parameter text;
// Register_Function_DataStructures registers these tables.
const RBuiltin kSettingFunctions[] = {
    {"ds_set_precision", Builtin<ds_set_precision>, "prec"},
};

// Only the kind's own functions appear here; create, destroy, clear, copy, size, empty, write and
// read come from RegisterCommon.
const RBuiltin kStackFunctions[] = {
    {"ds_stack_push", Builtin<ds_stack_push>, "id:any, val:any"},
    {"ds_stack_pop", Builtin<ds_stack_pop>, "id:any"},
    {"ds_stack_top", Builtin<ds_stack_top>, "id:any"},
};

const RBuiltin kQueueFunctions[] = {
    {"ds_queue_enqueue", Builtin<ds_queue_enqueue>, "id:any, val:any"},
    {"ds_queue_dequeue", Builtin<ds_queue_dequeue>, "id:any"},
    {"ds_queue_head", Builtin<ds_queue_head>, "id:any"},
    {"ds_queue_tail", Builtin<ds_queue_tail>, "id:any"},
};

const RBuiltin kListFunctions[] = {
    {"ds_list_add", Builtin<ds_list_add>, "id:any, val:any"},
    {"ds_list_insert", Builtin<ds_list_insert>, "id:any, pos:any, val:any"},
    {"ds_list_replace", Builtin<ds_list_replace>, "id:any, pos:any, val:any"},
    {"ds_list_delete", Builtin<ds_list_delete>, "id:any, pos:any"},
    {"ds_list_find_index", Builtin<ds_list_find_index>, "id:any, val:any"},
    {"ds_list_find_value", Builtin<ds_list_find_value>, "id:any, pos:any"},
    {"ds_list_sort", Builtin<ds_list_sort>, "id:any, ascend"},
    {"ds_list_shuffle", Builtin<ds_list_shuffle>, "id:any"},
};

const RBuiltin kMapFunctions[] = {
    {"ds_map_add", Builtin<ds_map_add>, "id:any, key:any, val:any"},
    {"ds_map_replace", Builtin<ds_map_replace>, "id:any, key:any, val:any"},
    {"ds_map_delete", Builtin<ds_map_delete>, "id:any, key:any"},
    {"ds_map_exists", Builtin<ds_map_exists>, "id:any, key:any"},
    {"ds_map_find_value", Builtin<ds_map_find_value>, "id:any, key:any"},
    {"ds_map_find_previous", Builtin<ds_map_find_previous>, "id:any, key:any"},
    {"ds_map_find_next", Builtin<ds_map_find_next>, "id:any, key:any"},
    {"ds_map_find_first", Builtin<ds_map_find_first>, "id:any"},
    {"ds_map_find_last", Builtin<ds_map_find_last>, "id:any"},
};

// Grids are registered here with no RegisterCommon call. Create needs a width and height, and
// clear takes a value. Destroy, copy, write and read use the common templates directly, and size
// and empty have no grid entry. Operation codes 1, 2 and 3 give the set, add and multiply
// variants.
const RBuiltin kPriorityAndGridFunctions[] = {
    {"ds_priority_add", Builtin<ds_priority_add>, "id:any, val:any, prio:any"},
    {"ds_priority_change_priority", Builtin<ds_priority_change_priority>, "id:any, val:any, prio:any"},
    {"ds_priority_find_priority", Builtin<ds_priority_find_priority>, "id:any, val:any"},
    {"ds_priority_delete_value", Builtin<ds_priority_delete_value>, "id:any, val:any"},
    {"ds_priority_delete_min", Builtin<ds_priority_delete_min>, "id:any"},
    {"ds_priority_find_min", Builtin<ds_priority_find_min>, "id:any"},
    {"ds_priority_delete_max", Builtin<ds_priority_delete_max>, "id:any"},
    {"ds_priority_find_max", Builtin<ds_priority_find_max>, "id:any"},
    {"ds_grid_create", Builtin<Fn_GridCreate>, "w:any, h:any"},
    {"ds_grid_destroy", Builtin<Fn_Destroy<CDS_Grid, Grids>>, "arg0:any"},
    {"ds_grid_copy", Builtin<Fn_Copy<CDS_Grid, Grids>>, "arg0:any, arg1:any"},
    {"ds_grid_resize", Builtin<Fn_GridResize>, "id:any, w:any, h:any"},
    {"ds_grid_width", Builtin<ds_grid_width>, "arg0:any"},
    {"ds_grid_height", Builtin<ds_grid_height>, "arg0:any"},
    {"ds_grid_clear", Builtin<ds_grid_clear>, "id:any, val:any"},
    {"ds_grid_set", Builtin<Fn_GridCell<1>>, "arg0:any, arg1:any, arg2:any, arg3:any"},
    {"ds_grid_add", Builtin<Fn_GridCell<2>>, "arg0:any, arg1:any, arg2:any, arg3:any"},
    {"ds_grid_multiply", Builtin<Fn_GridCell<3>>, "arg0:any, arg1:any, arg2:any, arg3:any"},
    {"ds_grid_set_region", Builtin<Fn_GridRegion<1>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"ds_grid_add_region", Builtin<Fn_GridRegion<2>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"ds_grid_multiply_region", Builtin<Fn_GridRegion<3>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"ds_grid_set_disk", Builtin<Fn_GridDisk<1>>, "arg0:any, arg1, arg2, arg3, arg4:any"},
    {"ds_grid_add_disk", Builtin<Fn_GridDisk<2>>, "arg0:any, arg1, arg2, arg3, arg4:any"},
    {"ds_grid_multiply_disk", Builtin<Fn_GridDisk<3>>, "arg0:any, arg1, arg2, arg3, arg4:any"},
    {"ds_grid_set_grid_region", Builtin<Fn_GridGrid<1>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any, arg6:any, arg7:any"},
    {"ds_grid_add_grid_region", Builtin<Fn_GridGrid<2>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any, arg6:any, arg7:any"},
    {"ds_grid_multiply_grid_region", Builtin<Fn_GridGrid<3>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any, arg6:any, arg7:any"},
    {"ds_grid_get", Builtin<ds_grid_get>, "id:any, x:any, y:any"},
    {"ds_grid_get_sum", Builtin<Fn_GridRegionQuery<&CDS_Grid::Get_Sum>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any"},
    {"ds_grid_get_max", Builtin<Fn_GridRegionQuery<&CDS_Grid::Get_Max>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any"},
    {"ds_grid_get_min", Builtin<Fn_GridRegionQuery<&CDS_Grid::Get_Min>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any"},
    {"ds_grid_get_mean", Builtin<Fn_GridRegionQuery<&CDS_Grid::Get_Mean>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any"},
    {"ds_grid_get_disk_sum", Builtin<Fn_GridDiskQuery<&CDS_Grid::Get_Disk_Sum>>,
     "arg0:any, arg1, arg2, arg3"},
    {"ds_grid_get_disk_max", Builtin<Fn_GridDiskQuery<&CDS_Grid::Get_Disk_Max>>,
     "arg0:any, arg1, arg2, arg3"},
    {"ds_grid_get_disk_min", Builtin<Fn_GridDiskQuery<&CDS_Grid::Get_Disk_Min>>,
     "arg0:any, arg1, arg2, arg3"},
    {"ds_grid_get_disk_mean", Builtin<Fn_GridDiskQuery<&CDS_Grid::Get_Disk_Mean>>,
     "arg0:any, arg1, arg2, arg3"},
    {"ds_grid_value_exists", Builtin<Fn_GridRegionFind<&CDS_Grid::Value_Exists>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"ds_grid_value_x", Builtin<Fn_GridRegionFind<&CDS_Grid::Value_X>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"ds_grid_value_y", Builtin<Fn_GridRegionFind<&CDS_Grid::Value_Y>>,
     "arg0:any, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"ds_grid_value_disk_exists", Builtin<Fn_GridDiskFind<&CDS_Grid::Value_Disk_Exists>>,
     "arg0:any, arg1, arg2, arg3, arg4:any"},
    {"ds_grid_value_disk_x", Builtin<Fn_GridDiskFind<&CDS_Grid::Value_Disk_X>>,
     "arg0:any, arg1, arg2, arg3, arg4:any"},
    {"ds_grid_value_disk_y", Builtin<Fn_GridDiskFind<&CDS_Grid::Value_Disk_Y>>,
     "arg0:any, arg1, arg2, arg3, arg4:any"},
    {"ds_grid_shuffle", Builtin<ds_grid_shuffle>, "id:any"},
    {"ds_grid_write", Builtin<Fn_Write<CDS_Grid, Grids>>, "arg0:any"},
    {"ds_grid_read", Builtin<Fn_Read<CDS_Grid, Grids>>, "arg0:any, arg1:string"},
};

} // namespace

// Unlike Lookup, these return null for a missing id without reporting it, leaving the check to the
// caller.
CDS_Stack* DS_Stack(int32_t id) {
  return Stacks().Get(id);
}
CDS_Queue* DS_Queue(int32_t id) {
  return Queues().Get(id);
}
CDS_List* DS_List(int32_t id) {
  return Lists().Get(id);
}
CDS_Map* DS_Map(int32_t id) {
  return Maps().Get(id);
}
CDS_Priority* DS_Priority(int32_t id) {
  return Priorities().Get(id);
}
CDS_Grid* DS_Grid(int32_t id) {
  return Grids().Get(id);
}

// Each kind's common functions are registered before its own table. The grid functions come last,
// inside kPriorityAndGridFunctions.
void Register_Function_DataStructures() {
  RegisterBuiltins(kSettingFunctions);
  RegisterCommon<CDS_Stack, Stacks>("stack");
  RegisterBuiltins(kStackFunctions);
  RegisterCommon<CDS_Queue, Queues>("queue");
  RegisterBuiltins(kQueueFunctions);
  RegisterCommon<CDS_List, Lists>("list");
  RegisterBuiltins(kListFunctions);
  RegisterCommon<CDS_Map, Maps>("map");
  RegisterBuiltins(kMapFunctions);
  RegisterCommon<CDS_Priority, Priorities>("priority");
  RegisterBuiltins(kPriorityAndGridFunctions);
}

} // namespace vl
