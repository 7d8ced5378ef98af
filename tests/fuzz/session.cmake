# What peers send in a multiplayer session: the service's packets and the bodies they carry.
fuzz_target(fuzz_session_packet ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Session_Packet.cpp vl_multiplayer)
