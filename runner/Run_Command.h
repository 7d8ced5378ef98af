#pragma once
// Saved games: the whole game state written to a file at once, and read back in place of the
// running state only when the file is whole and belongs to this game; and the screen saved as an
// image.

#include <cstdint>
#include <string>

namespace vl {

constexpr int32_t kSavedGameVersion = 540;

// Writes the game state to file now; failures are reported, nothing else changes.
void Save_Game(const std::string& file);
// Replaces the game state by the one in file. A missing file does nothing; a file of another
// version or game, or one that cannot be read whole, is reported and the game goes on unchanged.
void Read_Game(const std::string& file);
// Acts on the load request: clears the code and the input, then reads the stored file.
void Game_LoadPending();
// The F5 and F6 file of this game.
std::string Key_SaveFile();

// Writes the screen to an image file: PNG, every pixel opaque, when the name ends in ".png" in any
// case, else the plain bitmap format. An empty name is reported; write failures are ignored.
void Save_Screen(const std::string& file);
// A part of the render area, x and y below 0 made 0 and the size cut to it.
void Save_ScreenPart(const std::string& file, int32_t x, int32_t y, int32_t w, int32_t h);
// F9's file: "screenshot" + n + ".png" in the working folder for the smallest n from 100 that is free.
std::string Key_ScreenshotFile();
// The player's screenshot (Ctrl+F12): the render area as a PNG in the user's pictures folder, under
// "vlrun", named after the game file and the time; the folder is named on standard error once.
void Player_Screenshot();

} // namespace vl
