#pragma once
// The multiplayer floor's state of one game: the connection and its session, the local player, the
// found sessions and players, the queue of received messages and the shared data. A game owns one;
// the accessors reach the one installed.

#include "multiplayer/Multiplayer_Message.h"
#include "platform/Platform_Installed.h"
#include "platform/Platform_Session.h"

#include <memory>
#include <string>
#include <vector>

namespace vl {

// What the floors above lend to multiplayer for one game. Null: no trace lines.
struct RMultiplayerHost {
  void (*mph_trace)(const std::string& line) = nullptr;
};

struct RMultiplayerState {
  RMultiplayerHost mp_host;
  std::unique_ptr<TSessionService> mp_service;
  int32_t mp_connection = 0; // 0 none, 1 IPX, 2 TCP/IP, 3 modem, 4 serial
  int32_t mp_session = 0;    // 0 none, 1 created here, 2 joined
  RSessionPlayer mp_local;
  bool mp_sessionmode = false; // sessions created from now on let their host move
  bool mp_datamode = true;     // shared-data writes go guaranteed
  std::vector<RSessionFound> mp_found;
  std::vector<RSessionPlayer> mp_players; // the local player first
  CMessageQueue mp_queue;
  TMess mp_current;
  std::vector<RValue> mp_data;
};

namespace detail {
extern CInstalledState<RMultiplayerState> MultiplayerStates;
} // namespace detail

inline RMultiplayerState& MultiplayerState() {
  return detail::MultiplayerStates.Get();
}
void InstallMultiplayerState(RMultiplayerState* state);
void SetMultiplayerTrace(void (*trace)(const std::string& line));

// Keeps the connection alive between steps: acknowledgements, arrivals and departures, without
// waiting. What arrives waits at the service until a receive point takes it.
void Multiplayer_Service();
// Leaves the session and closes the connection, as mplay_end does.
void Multiplayer_End();

} // namespace vl
