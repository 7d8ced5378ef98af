#pragma once
// The debug window of a game built in debug mode, drawn over the game with the UI layer: Run,
// Pause, Step, Stop and Restart; the watches, each an expression evaluated after every step; Execute
// Code and Set Speed; the listings of global variables, instances, an instance's local variables and
// the debug messages, each in a "Debug Information" window that can be saved or printed; and the
// status line. The game window's Ctrl+E and Ctrl+Alt+R, P, S and N give its commands too.

#include "platform/Platform_Events.h"
#include "runner/Debug_Gui.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vl {

// A watch's value as the window shows it: the expression evaluated with a temporary instance as
// self and other, or "COMPILE ERROR".
std::string WatchValue(const std::string& expression);

// The listings, as text.
std::string ListGlobals();
std::string ListInstances();
std::string ListLocals(int32_t id);

enum class EDebugCommand { Run, Pause, Step, Stop, Restart, Execute, Speed };

class CDebugWindow {
public:
  CDebugWindow();
  ~CDebugWindow();

  // Before the game sees an event: the UI's events stay with it; the shortcuts give commands.
  bool Take(const REvent& event);
  // After every step: the commands asked for are carried out, then the status, the watches and the
  // open listings are brought up to date.
  void Refresh();
  // Draws the window into the frame being drawn over the game.
  void Paint(int32_t width, int32_t height);
  void Message(const std::string& line);
  // While the game is paused: the window stays usable until the game runs again or ends.
  void Idle();

  // Whether a command applies now.
  static bool Enabled(EDebugCommand command);

private:
  void Ask(EDebugCommand command) { dw_asked.push_back(command); }

  struct RListing {
    int32_t li_kind = 0; // 0 globals, 1 instances, 2 an instance's locals, 3 messages
    int32_t li_instance = 0;
    std::string li_text;
    bool li_open = true;
    int32_t li_number = 0;
  };
  void Carry(EDebugCommand command);
  void Build(int32_t width, int32_t height);
  void BuildListing(RListing& listing);
  void Update(RListing& listing) const;
  void OpenListing(int32_t kind, int32_t instance = 0);

  CGuiLayer dw_gui;
  std::vector<EDebugCommand> dw_asked;
  std::vector<std::string> dw_watches, dw_values;
  int32_t dw_selected = -1;
  std::string dw_entry;
  int32_t dw_localid = 100001;
  std::vector<std::string> dw_messages;
  std::vector<RListing> dw_listings;
  int32_t dw_listed = 0;
  std::string dw_status;
  int64_t dw_last = -1; // when the window was last drawn, in clock microseconds
  bool dw_ctrl = false, dw_alt = false;
  bool dw_changed = false; // events came since the window was last drawn
};

// The game's debug window, null when it is not in debug mode.
CDebugWindow* DebugWindow();
// Makes the window and hooks it into the presentation, the events and the debug messages.
void Debug_Start();

} // namespace vl
