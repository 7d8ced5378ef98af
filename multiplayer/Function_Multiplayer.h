#pragma once
// The mplay_ built-in functions: connections, sessions, players, shared data and messages. None
// reports an error but mplay_init_tcpip for a port that is not a number: without a connection or a
// session a function does nothing and gives 0 or "".

namespace vl {

void Register_Function_Multiplayer();

} // namespace vl
