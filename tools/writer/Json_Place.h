#pragma once
// Finds where a key path ("objects[0].events[1].actions[2]") stands in the text of a JSON file, so
// that messages about a project can give the line a person would look at.

#include <cstdint>
#include <string>

namespace vl {

// The line (from 1) of the deepest existing part of place: the line of its key, or of its value
// inside an array; 0 when the text has not even the first part. Comments count as the reader
// allows them.
int32_t LineOfPlace(const std::string& text, const std::string& place);

} // namespace vl
