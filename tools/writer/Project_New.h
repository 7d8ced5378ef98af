#pragma once
// A small project to start from: a room, a player moved by the arrow keys, its sprite, a sound on
// the space key and a font, with comments, that packs and plays as it is.

#include <string>

namespace vl {

// Writes the project into folder, made when missing; false, with the reason, when the folder holds
// anything already or cannot be written.
bool WriteNewProject(const std::string& folder, std::string& error);

} // namespace vl
