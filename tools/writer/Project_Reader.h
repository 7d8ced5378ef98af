#pragma once
// Reads a vlpack project folder: "game.json" plus the files it names.

#include "tools/writer/Game_Writer.h"

#include <string>

namespace vl {

// The project's "game.json" as read, so that messages can give the line of a key path.
struct RProjectSource {
  std::string ps_file;
  std::string ps_text;
};

// Fills `project` from the folder; false with a message in `error` that names the file, the line
// and the key path of the problem. `source`, when given, keeps the file's name and text.
bool ReadProject(const std::string& folder, RGameProject& project, std::string& error,
                 RProjectSource* source = nullptr);

// The same from a text already read: `source` names the file for messages and holds its text.
bool ParseProject(const std::string& folder, const RProjectSource& source, RGameProject& project,
                  std::string& error);

// "file:line: place: message", the line found from the place (a key path such as "rooms[0].code").
std::string PlacedMessage(const RProjectSource& source, const std::string& place, const std::string& message);

// Reads a PNG or BMP image file; null when it cannot.
std::unique_ptr<TBitmap32> ReadImageFile(const std::string& path);

} // namespace vl
