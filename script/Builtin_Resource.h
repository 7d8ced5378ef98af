#pragma once
// The functions every resource kind has alike, for the table that Table() gives of the game being
// played: <kind>_exists and <kind>_get_name. A kind lists them in its family's table:
//   {"path_exists", Builtin<ResourceExists<Paths>>, "ind:resource"},
//   {"path_get_name", Builtin<ResourceName<Paths>>, "ind:resource"},

#include "script/Builtin.h"

#include <string_view>

namespace vl {

// 1 when the index (rounded) holds a resource of the kind, else 0.
template <auto Table>
void ResourceExists(RCall& c) {
  c.Return(Table().Exists(c.Whole(0)) ? 1.0 : 0.0);
}

// The resource's name, or the kind's text for an index without one.
template <auto Table>
void ResourceName(RCall& c) {
  c.Return(std::string_view(Table().Name(c.Whole(0))));
}

} // namespace vl
