/*
 * Holds the game information in the runner state and shows it. Load_GameInfo fills every field
 * from the game's section, and Load_GameInfoFile can later replace only the text. GameInfoPlace
 * works out the window's rectangle. Show_GameInfo picks one of three outputs: an overlay over a
 * running game, a drawn window, or a plain message.
 */
#include "runner/Help_Main.h"

#include "data/Game_File.h"
#include "data/Rich_Text.h"
#include "data/Support_Stream.h"
#include "graphics/Graphics_Device.h"
#include "platform/Platform.h"
#include "runner/Dialog_Info.h"
#include "runner/Dialog_Overlay.h"
#include "runner/Function_Dialog.h"
#include "runner/IO_Main.h"
#include "runner/Runner_State.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vl {

RGameInfo& GameInfo() {
  return RunnerState().ru_info.Get();
}

bool Load_GameInfo(CStream& stream) {
  RGameInfo& info = GameInfo();
  info.gi_text.clear();
  // The text is already cleared at this point, so a wrong version leaves an empty text but keeps
  // the other settings.
  if (stream.ReadInteger() != kResourceVersion) return false;
  const std::unique_ptr<CStream> block = stream.ReadStreamC();
  info.gi_color = block->ReadInteger();
  info.gi_embedded = block->ReadBoolean();
  info.gi_caption = block->ReadString();
  info.gi_left = block->ReadInteger();
  info.gi_top = block->ReadInteger();
  info.gi_width = block->ReadInteger();
  info.gi_height = block->ReadInteger();
  info.gi_border = block->ReadBoolean();
  info.gi_sizeable = block->ReadBoolean();
  info.gi_stayontop = block->ReadBoolean();
  info.gi_pause = block->ReadBoolean();
  const std::unique_ptr<CStream> text = block->ReadStream();
  info.gi_text.assign(text->Bytes().begin(), text->Bytes().end());
  return true;
}

RInfoPlace GameInfoPlace(const RGameInfo& info, int32_t screenw, int32_t screenh) {
  // The size is limited before centring, so centring uses the limited size: width 600 on a
  // 500-wide screen with left -1 gives width 500 and left 0.
  RInfoPlace place{info.gi_left, info.gi_top, std::min(info.gi_width, screenw),
                   std::min(info.gi_height, screenh)};
  if (place.ip_left < 0) place.ip_left = (screenw - place.ip_width) / 2;
  if (place.ip_top < 0) place.ip_top = (screenh - place.ip_height) / 2;
  return place;
}

void Show_GameInfo() {
  const RGameInfo& info = GameInfo();
  // A window that does not pause the game stays over it while the game goes on.
  if (Dialogs_Drawn() && !info.gi_embedded && !info.gi_pause && GR_Device()) {
    Overlay_Show(std::make_unique<CInfoWindow>(info));
    return StepInput().Clear();
  }
  // Without drawn dialogs, or when Info_Drawn returns false, the rich text becomes plain text,
  // minus one trailing newline.
  if (!Dialogs_Drawn() || !Info_Drawn(info)) {
    std::string text = PlainText(ReadRichText(GameInfo().gi_text));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    Dialogs().ShowMessage(text);
  }
  StepInput().Clear();
}

bool Load_GameInfoFile(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a read error (badbit) rejects the file; reaching its end does not.
  if (in.bad()) return false;
  // Only the text changes; the window settings from the game stay.
  GameInfo().gi_text = std::move(bytes);
  return true;
}

} // namespace vl
