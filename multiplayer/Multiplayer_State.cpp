/*
 * Holds the installed multiplayer state and its plain entry points: setting the trace function,
 * servicing the connection each step, and ending the connection. Each works on the state installed
 * through InstallMultiplayerState.
 */
#include "multiplayer/Multiplayer_State.h"

namespace vl {

namespace detail {

CInstalledState<RMultiplayerState> MultiplayerStates;

} // namespace detail

void InstallMultiplayerState(RMultiplayerState* state) {
  detail::MultiplayerStates.Install(state);
}

void SetMultiplayerTrace(void (*trace)(const std::string& line)) {
  MultiplayerState().mp_host.mph_trace = trace;
}

void Multiplayer_Service() {
  if (TSessionService* service = MultiplayerState().mp_service.get()) service->Service();
}

void Multiplayer_End() {
  RMultiplayerState& mp = MultiplayerState();
  // Without a connection there is nothing to end. The session is left only while a service exists,
  // and then the service is destroyed.
  if (mp.mp_connection == 0) return;
  if (mp.mp_session != 0 && mp.mp_service) mp.mp_service->Leave();
  mp.mp_session = 0;
  mp.mp_service.reset();
  mp.mp_connection = 0;
}

} // namespace vl
