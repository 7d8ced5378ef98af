#pragma once
// Moving self by the interaction rules (towards points, snapping, wrapping, random free places,
// contact, leaving a collision, bouncing) and deactivating or activating instances of the room
// being played. Actions call the same functions as the script functions that share their names.

#include <cstdint>

namespace vl {

class CInstance;

void Move_Towards_Point(CInstance* self, double x, double y, double speed);
void Move_Snap(CInstance* self, double hsnap, double vsnap);
void Move_Wrap(CInstance* self, bool hor, bool vert, double margin);
void Move_Random(CInstance* self, double hsnap, double vsnap);
// "Free" is place_free when solid, place_empty otherwise.
void Move_Contact(CInstance* self, double dir, double maxdist, bool solid);
// True when self ends at a free place.
bool Move_Outside(CInstance* self, double dir, double maxdist, bool solid);
void Move_Bounce(CInstance* self, bool advanced, bool solid);

void Deactivate_All(CInstance* self, bool notme);
// obj: -1 self, -2 other, -3 all, an id, or an object with its descendants.
void Deactivate_Object(CInstance* self, CInstance* other, int32_t obj);
void Deactivate_Region(CInstance* self, double left, double top, double width, double height, bool inside,
                       bool notme);
void Activate_All();
void Activate_Object(CInstance* self, CInstance* other, int32_t obj);
void Activate_Region(double left, double top, double width, double height, bool inside);

} // namespace vl
