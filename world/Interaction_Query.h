#pragma once
// What code asks of the room about places and instances: place and point tests for self, shape
// queries, finding, counting and measuring, all on the room being played. Actions call the same
// functions as the script functions that share their names.

#include <cstdint>

namespace vl {

class CInstance;

inline constexpr int32_t kNoone = -4;

// The selectors of the interaction functions: -3 all, an id (100000 and above), else an object with
// its descendants. -1 and -2 are no selectors here; callers that accept them translate them first.
inline constexpr int32_t kSelectAll = -3;
inline constexpr int32_t kFirstInstanceId = 100000;

// -1 and -2 as the ids of self and other, where the functions say so; others unchanged.
int32_t SelfOrOther(int32_t obj, const CInstance* self, const CInstance* other);

// Place tests: self stands at (x, y) for the test and goes back.
bool Place_Free(CInstance* self, double x, double y);
bool Place_Empty(CInstance* self, double x, double y);
// The id of the first instance of obj that self at (x, y) meets, or noone.
int32_t Instance_Place(CInstance* self, double x, double y, int32_t obj);
bool Place_Snapped(const CInstance* self, double hsnap, double vsnap);
bool Position_Empty(double x, double y);
int32_t Instance_Position(double x, double y, int32_t obj);

// The shape queries: the first instance of obj (not self when notme) the shape meets, or noone.
enum class EShape { kPoint, kRectangle, kEllipse, kLine };
int32_t Collision_Shape(const CInstance* self, EShape shape, double x1, double y1, double x2, double y2,
                        int32_t obj, bool prec, bool notme);

bool Instance_Exists(const CInstance* self, const CInstance* other, int32_t obj);
int32_t Instance_Number(const CInstance* self, const CInstance* other, int32_t obj);
int32_t Instance_Find(int32_t obj, int32_t n);
// The unmarked instance nearest to (or furthest from) the point by position, or noone.
int32_t Instance_Nearest(double x, double y, int32_t obj, bool furthest);
double Distance_To_Point(const CInstance* self, double x, double y);
double Distance_To_Object(const CInstance* self, const CInstance* other, int32_t obj);

} // namespace vl
