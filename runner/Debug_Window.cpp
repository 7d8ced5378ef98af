/*
 * Drives the debug window from the runner's loop. Take reads the game window's keys for shortcuts
 * and passes every event on to the UI layer. Shortcuts and the window's buttons only queue
 * commands through Ask; Refresh carries them out, then renews the status line, the watch values
 * and the open listings. Paint opens a UI frame, Build lays out the main window and each listing,
 * and the layer draws them. While the game is paused, Idle keeps refreshing and redrawing until
 * the game runs again or stops.
 */
#include "runner/Debug_Window.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_State.h"
#include "library/Function_Game.h"
#include "library/Function_Math.h"
#include "library/Library_State.h"
#include "platform/Platform.h"
#include "platform/Platform_Process.h"
#include "runner/Dialog_Overlay.h"
#include "runner/Function_Dialog.h"
#include "runner/IO_Main.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_State.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Variable_Class.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <imgui.h>
#include <imgui_stdlib.h>

namespace vl {

namespace {

CRoom* Room() {
  return PlayState().ps_room;
}

std::string ValueText(const RValue& value) {
  // Strings are quoted, so the string "5" and the number 5 read differently.
  return value.IsString() ? "\"" + std::string(value.Str()) + "\"" : DebugMessageText(value);
}

// One line per variable: its name and value, arrays with their cells.
std::string ListVariables(const CVariableList& list) {
  std::string text;
  for (const RVariable& var : list.v_vars) {
    const std::string name = VariableName(var.ind);
    text += name + " = " + ValueText(var.simplevalue) + "\n";
    // Cell 0,0 is not listed: a 2×2 value named a gives the lines a, a[0,1], a[1,0] and a[1,1].
    for (size_t i = 0; i < var.value.size(); ++i)
      for (size_t j = 0; j < var.value[i].size(); ++j)
        if (i || j) text += fmt::format("{}[{},{}] = {}\n", name, i, j, ValueText(var.value[i][j]));
  }
  return text;
}

int32_t MouseId() {
  const CRoom* room = Room();
  if (!room) return -4; // noone
  // Marked instances are skipped, and a later match replaces an earlier one, so the last instance
  // in the room's list under the mouse wins.
  int32_t id = -4;
  const RStepInput& input = StepInput();
  for (const auto& inst : room->r_instance)
    if (!inst->i_marked && inst->Collision_Point(true, input.si_mousex, input.si_mousey)) id = inst->i_id;
  return id;
}

} // namespace

std::string WatchValue(const std::string& expression) {
  CCode code(expression, true);
  // Errors from compiling or running are cleared each time, as watches run after every step and
  // must not leave an error set for the game.
  if (!code.Compile()) {
    ClearError();
    return "COMPILE ERROR";
  }
  CInstance temporary;
  RValue result;
  RunCodeOrError(&temporary, &temporary, code, result);
  ClearError();
  return ValueText(result);
}

std::string ListGlobals() {
  return ListVariables(GlobalVariables());
}

std::string ListInstances() {
  std::string text;
  if (const CRoom* room = Room())
    for (const auto& inst : room->r_instance)
      if (!inst->i_marked)
        text += fmt::format("{}  {}  ({}, {})\n", inst->i_id, Objects().Name(inst->i_objectindex),
                            RealToString(inst->i_x), RealToString(inst->i_y));
  return text;
}

std::string ListLocals(int32_t id) {
  const CRoom* room = Room();
  const CInstance* inst = room ? room->FindInstance(id) : nullptr;
  if (!inst) return fmt::format("There is no instance {}.\n", id);
  return ListVariables(inst->i_vars);
}

CDebugWindow::CDebugWindow() = default;
CDebugWindow::~CDebugWindow() = default;

bool CDebugWindow::Enabled(EDebugCommand command) {
  const RRunState& run = RunState();
  switch (command) {
  case EDebugCommand::Run:
  case EDebugCommand::Step: return run.rs_running && run.rs_paused;
  case EDebugCommand::Pause: return run.rs_running && !run.rs_paused;
  case EDebugCommand::Stop:
  case EDebugCommand::Restart: return run.rs_running;
  default: return run.rs_running;
  }
}

bool CDebugWindow::Take(const REvent& event) {
  // The window tracks Ctrl and Alt itself. Shortcuts only queue a command; whether the game sees
  // the event is still the UI layer's decision.
  constexpr int32_t kControl = 17, kAlt = 18;
  if (event.ev_kind == EEventKind::KeyDown || event.ev_kind == EEventKind::KeyUp) {
    const bool down = event.ev_kind == EEventKind::KeyDown;
    if (event.ev_key == kControl) dw_ctrl = down;
    if (event.ev_key == kAlt) dw_alt = down;
    if (down && dw_ctrl && !dw_alt && event.ev_key == 'E') Ask(EDebugCommand::Execute);
    if (down && dw_ctrl && dw_alt) {
      switch (event.ev_key) {
      case 'R': Ask(EDebugCommand::Run); break;
      case 'P': Ask(EDebugCommand::Pause); break;
      case 'S': Ask(EDebugCommand::Step); break;
      case 'N': Ask(EDebugCommand::Restart); break;
      default: break;
      }
    }
  }
  dw_changed = true;
  return dw_gui.Take(event);
}

void CDebugWindow::Message(const std::string& line) {
  constexpr size_t kMostMessages = 10000;
  if (dw_messages.size() >= kMostMessages) dw_messages.erase(dw_messages.begin());
  dw_messages.push_back(line);
}

void CDebugWindow::Carry(EDebugCommand command) {
  // Shortcuts are queued without this check, so Ctrl+Alt+P while already paused is dropped here.
  if (!Enabled(command)) return;
  RRunState& run = RunState();
  switch (command) {
  case EDebugCommand::Run: run.rs_paused = false; break;
  case EDebugCommand::Pause: run.rs_paused = true; break;
  case EDebugCommand::Step: Run_SingleStep(); break;
  case EDebugCommand::Stop: Run_Stop(); break;
  case EDebugCommand::Restart:
    // Unpausing also ends Idle's wait, which lasts only while the game is paused.
    New_Room() = kRoomRestart;
    run.rs_paused = false;
    break;
  case EDebugCommand::Execute: {
    const std::string text = Dialogs_AskInput("Execute some code.\nPlease type in the code", "");
    if (text.empty()) break;
    CCode code(text, false);
    if (!code.Compile()) {
      Message("COMPILE ERROR");
      ClearError();
      break;
    }
    CInstance temporary;
    RValue result;
    // The result is discarded; only a compile failure reaches the message log.
    RunCodeOrError(&temporary, &temporary, code, result);
    ClearError();
    break;
  }
  case EDebugCommand::Speed: {
    CRoom* room = Room();
    if (!room) break;
    const std::string text =
        Dialogs_AskInput("Changing Game Speed.\nPlease provide the new speed", std::to_string(room->r_speed));
    // An answer that is no integer keeps the speed.
    int32_t speed = 0;
    // Only a whole positive integer counts: "30" sets 30, while "30x" (end short of the text), "0"
    // and "" keep the old speed.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
    if (error == std::errc() && end == text.data() + text.size() && speed > 0) room->r_speed = speed;
    break;
  }
  }
}

void CDebugWindow::Refresh() {
  // dw_asked is emptied before the commands run, so any command asked meanwhile waits for the next
  // Refresh.
  for (const std::vector<EDebugCommand> asked = std::exchange(dw_asked, {});
       const EDebugCommand command : asked)
    Carry(command);
  const CRoom* room = Room();
  dw_status = fmt::format("{} fps   {} inst   mouse id: {}", GameVariables().gv_fps,
                          room ? room->r_instance.size() : 0, MouseId());
  dw_values.resize(dw_watches.size());
  for (size_t k = 0; k < dw_watches.size(); ++k) dw_values[k] = WatchValue(dw_watches[k]);
  for (RListing& listing : dw_listings) Update(listing);
  std::erase_if(dw_listings, [](const RListing& listing) { return !listing.li_open; });
}

void CDebugWindow::Update(RListing& listing) const {
  switch (listing.li_kind) {
  case 0: listing.li_text = ListGlobals(); break;
  case 1: listing.li_text = ListInstances(); break;
  case 2: listing.li_text = ListLocals(listing.li_instance); break;
  default: {
    listing.li_text.clear();
    for (const std::string& line : dw_messages) listing.li_text += line + "\n";
  }
  }
}

void CDebugWindow::OpenListing(int32_t kind, int32_t instance) {
  // dw_listed only counts up, giving each listing a distinct number for its window ID and place;
  // the text is filled at once, so the first frame isn't empty.
  RListing listing{kind, instance, {}, true, ++dw_listed};
  Update(listing);
  dw_listings.push_back(std::move(listing));
}

void CDebugWindow::Paint(int32_t width, int32_t height) {
  GR_Set_Camera(0, 0, width, height, 0);
  const int64_t now = Clock().Microseconds();
  // The first frame counts as 1/60 s; after that the step is the clock time since the last Paint.
  dw_gui.Begin(width, height, dw_last < 0 ? 1.0 / 60 : double(now - dw_last) / 1e6);
  dw_last = now;
  Build(width, height);
  dw_gui.Render();
}

void CDebugWindow::Build(int32_t width, int32_t height) {
  // On first use only, the window sits near the top right (left edge at width - 330, never below
  // 0), at most 420 high; the layer keeps no layout file, so later moves hold only for this run.
  ImGui::SetNextWindowPos(ImVec2(float(std::max(width - 330, 0)), 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(320, float(std::min(height - 20, 420))), ImGuiCond_FirstUseEver);
  ImGui::Begin("Debug");
  const auto button = [&](const char* label, EDebugCommand command) {
    ImGui::BeginDisabled(!Enabled(command));
    if (ImGui::Button(label)) Ask(command);
    ImGui::EndDisabled();
  };
  button("Run", EDebugCommand::Run);
  ImGui::SameLine();
  button("Pause", EDebugCommand::Pause);
  ImGui::SameLine();
  button("Step", EDebugCommand::Step);
  ImGui::SameLine();
  button("Stop", EDebugCommand::Stop);
  ImGui::SameLine();
  button("Restart", EDebugCommand::Restart);
  button("Execute Code", EDebugCommand::Execute);
  ImGui::SameLine();
  button("Set Speed", EDebugCommand::Speed);
  if (ImGui::Button("Globals")) OpenListing(0);
  ImGui::SameLine();
  if (ImGui::Button("Instances")) OpenListing(1);
  ImGui::SameLine();
  if (ImGui::Button("Messages")) OpenListing(3);
  ImGui::SetNextItemWidth(100);
  ImGui::InputInt("##local", &dw_localid, 0);
  ImGui::SameLine();
  if (ImGui::Button("Local Variables")) OpenListing(2, dw_localid);
  ImGui::Separator();
  ImGui::TextUnformatted("Watches");
  if (ImGui::BeginTable("watches", 2, ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY,
                        ImVec2(0, std::max(ImGui::GetContentRegionAvail().y - 80, 60.0f)))) {
    for (size_t k = 0; k < dw_watches.size(); ++k) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      // The ##k suffix gives each row its own ImGui ID, so equal expressions don't clash; picking
      // a row copies it into the entry.
      if (ImGui::Selectable((dw_watches[k] + "##" + std::to_string(k)).c_str(), dw_selected == int32_t(k),
                            ImGuiSelectableFlags_SpanAllColumns))
        dw_selected = int32_t(k), dw_entry = dw_watches[k];
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(k < dw_values.size() ? dw_values[k].c_str() : "");
    }
    ImGui::EndTable();
  }
  ImGui::SetNextItemWidth(-1);
  ImGui::InputText("##entry", &dw_entry);
  const bool chosen = dw_selected >= 0 && dw_selected < int32_t(dw_watches.size());
  // The button is tested first so it is always drawn; the other order would hide Add whenever the
  // entry is empty.
  if (ImGui::Button("Add") && !dw_entry.empty()) dw_watches.push_back(dw_entry);
  ImGui::SameLine();
  if (ImGui::Button("Change") && chosen && !dw_entry.empty()) dw_watches[size_t(dw_selected)] = dw_entry;
  ImGui::SameLine();
  if (ImGui::Button("Delete") && chosen) dw_watches.erase(dw_watches.begin() + dw_selected), dw_selected = -1;
  ImGui::SameLine();
  if (ImGui::Button("Clear")) dw_watches.clear(), dw_selected = -1;
  ImGui::SameLine();
  if (ImGui::Button("Load")) {
    const std::string file = Dialogs().ChooseFile(false, "Watch files|*.txt", "watches.txt");
    std::ifstream in(file);
    std::string line;
    // The list is replaced only when the file opened, so an empty path or an unreadable file keeps
    // it; blank lines are skipped.
    if (in) dw_watches.clear();
    while (std::getline(in, line))
      if (!line.empty()) dw_watches.push_back(line);
  }
  ImGui::SameLine();
  if (ImGui::Button("Save")) {
    const std::string file = Dialogs().ChooseFile(true, "Watch files|*.txt", "watches.txt");
    if (!file.empty()) {
      std::ofstream out(file);
      for (const std::string& watch : dw_watches) out << watch << "\n";
    }
  }
  // Keeps the values row for row with the watches after any change above; new rows stay empty
  // until the next Refresh.
  dw_values.resize(dw_watches.size());
  ImGui::Separator();
  ImGui::TextUnformatted(dw_status.c_str());
  ImGui::End();
  for (RListing& listing : dw_listings) BuildListing(listing);
}

void CDebugWindow::BuildListing(RListing& listing) {
  // The part after ## is hidden but keeps each window distinct, so all listings show the same
  // title.
  const std::string title = fmt::format("Debug Information##{}", listing.li_number);
  ImGui::SetNextWindowSize(ImVec2(360, 300), ImGuiCond_FirstUseEver);
  // Cascades by number modulo 8: listing 9 starts at (40, 40), the same place as listing 1.
  ImGui::SetNextWindowPos(
      ImVec2(20.0f + 20 * float(listing.li_number % 8), 20.0f + 20 * float(listing.li_number % 8)),
      ImGuiCond_FirstUseEver);
  // ImGui needs End even when Begin returns false for a collapsed window.
  if (!ImGui::Begin(title.c_str(), &listing.li_open)) return ImGui::End();
  if (ImGui::Button("Save")) {
    const std::string file = Dialogs().ChooseFile(true, "Text files|*.txt", "debug.txt");
    if (!file.empty()) std::ofstream(file) << listing.li_text;
  }
  // Printing goes to the desktop's print command where there is one.
  if (ProgramOnPath("lp")) {
    ImGui::SameLine();
    if (ImGui::Button("Print")) {
      const std::string file = (std::filesystem::path(RunTempFolder()) / "debug-listing.txt").string();
      std::ofstream(file) << listing.li_text;
      RunForOutput({"lp", file});
    }
  }
  ImGui::InputTextMultiline("##listing", &listing.li_text, ImVec2(-1, -1), ImGuiInputTextFlags_ReadOnly);
  ImGui::End();
}

void CDebugWindow::Idle() {
  RRunState& run = RunState();
  dw_changed = true;
  const bool more = IO_WaitUntil(
      [&] {
        Refresh();
        // Drawn again when events came, or now and then for a field's caret.
        const bool blink = dw_gui.Busy() && Clock().Microseconds() - dw_last > 500000;
        if (std::exchange(dw_changed, false) || blink) GR_D3D_Refresh();
        return !run.rs_running || !run.rs_paused;
      },
      16000);
  // Nothing more can come (a replay used up, the game asked to stop): the game ends.
  if (!more && run.rs_running && run.rs_paused) Run_Stop();
}

CDebugWindow* DebugWindow() {
  return RunnerState().ru_debugging ? &RunnerState().ru_debug.Get() : nullptr;
}

void Debug_Start() {
  // Set first: DebugWindow returns null until then, and the message hook below calls it without a
  // null check.
  RunnerState().ru_debugging = true;
  DebugWindow();
  Overlay_Hook();
  LibraryState().ls_host.lh_debugmessage = [](const std::string& line) { DebugWindow()->Message(line); };
}

} // namespace vl
