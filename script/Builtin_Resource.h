#pragma once
// The functions every resource kind has alike, for the table that Table() gives of the game being
// played: <kind>_exists, <kind>_get_name, and for the kinds that have them <kind>_delete,
// <kind>_duplicate and <kind>_assign, whose messages name the kind. A kind lists them in its
// family's table:
//   {"path_exists", Builtin<ResourceExists<Paths>>, "ind:resource"},
//   {"path_delete", Builtin<ResourceDelete<Paths, "path">>, "ind:resource"},

#include "script/Builtin.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vl {

// A kind's name as its messages spell it, given as a template argument.
template <size_t N>
struct RKindText {
  constexpr RKindText(const char (&text)[N]) { std::copy_n(text, N, kt_text); }
  char kt_text[N];
};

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

// Empties the slot (a table with its own Remove also lets go of what the resource holds); 1, or an
// error when the index holds no resource.
template <auto Table, RKindText Kind>
void ResourceDelete(RCall& c) {
  const int32_t ind = c.Whole(0);
  auto& table = Table();
  bool removed = false;
  if constexpr (requires { table.Remove(ind); }) {
    removed = table.Remove(ind);
  } else if (table.Exists(ind)) {
    table.Delete(ind);
    removed = true;
  }
  if (!removed) return c.Error(std::string("Trying to delete non-existing ") + Kind.kt_text + ".");
  c.Return(1.0);
}

// The index of a new copy of the resource, or an error when there is none.
template <auto Table, RKindText Kind>
void ResourceDuplicate(RCall& c) {
  const int32_t ind = c.Whole(0);
  if (!Table().Exists(ind))
    return c.Error(std::string("Trying to duplicate non-existing ") + Kind.kt_text + ".");
  c.Return(double(Table().Duplicate(ind)));
}

// Makes the first resource a copy of the second.
template <auto Table, RKindText Kind>
void ResourceAssign(RCall& c) {
  if (!Table().Assign(c.Whole(0), c.Whole(1)))
    c.Error(std::string("Error assigning a ") + Kind.kt_text + ".");
}

} // namespace vl
