/*
 * Implements the mplay_ built-ins over the installed multiplayer state and its session service,
 * and registers them as one table. A TCP/IP connection must exist before a session can be created
 * or joined, and a session before data or messages do anything; each function checks this and
 * otherwise leaves 0 or "". Arrivals are drained only at receive points, which are data reads and
 * message receive, count and clear. There messages enter the queue and data writes land in
 * mp_data. A successful receive sets mp_current, which the id, value, player and name functions
 * read.
 */
#include "multiplayer/Function_Multiplayer.h"

#include "data/Game_File.h"
#include "multiplayer/Multiplayer_State.h"
#include "script/Builtin.h"

#include <charconv>

namespace vl {

namespace {

// Bounds shared-data indices on write, read and arrival, so mp_data never grows past 1000001
// entries.
constexpr int32_t kMostDataIndex = 1000000;

void Trace(const std::string& line) {
  if (auto trace = MultiplayerState().mp_host.mph_trace) trace(line);
}

bool Connected() {
  const RMultiplayerState& mp = MultiplayerState();
  // Needs both a nonzero connection kind and a live service; Multiplayer_End clears both.
  return mp.mp_connection != 0 && mp.mp_service;
}
bool InSession() {
  return Connected() && MultiplayerState().mp_session != 0;
}

// A shared-data index beyond the end grows the array, the new entries the real 0.
void StoreData(int32_t index, const RValue& value) {
  std::vector<RValue>& data = MultiplayerState().mp_data;
  // Callers keep index within 0..kMostDataIndex, so the cast never wraps. Writing index 5 into an
  // array of 2 grows it to 6 entries.
  if (size_t(index) >= data.size()) data.resize(size_t(index) + 1);
  data[size_t(index)] = value;
}

// The receive point: the bodies that arrived enter the queue and the shared data.
void ReceivePending() {
  RMultiplayerState& mp = MultiplayerState();
  // Services the connection first, so bodies that have arrived are there for Receive to hand out.
  mp.mp_service->Service();
  for (RSessionBody body; mp.mp_service->Receive(body);) {
    // Skipping sender 0 means every queued message has a positive sender, which player matching
    // relies on.
    if (body.sb_from == 0) continue;
    std::optional<TMess> m = DecodeMessage(body.sb_bytes);
    if (!m) {
      Trace("Multiplayer - dropped a malformed message from player " + std::to_string(body.sb_from));
      continue;
    }
    // The sender comes from the transport, not the body; DecodeMessage leaves it 0.
    m->ms_player = body.sb_from;
    if (m->ms_ismessage) {
      mp.mp_queue.Add(std::move(*m));
    } else if (m->ms_messid >= 0 && m->ms_messid <= kMostDataIndex) {
      StoreData(m->ms_messid, m->ms_val);
    }
  }
}

void RebuildPlayers() {
  RMultiplayerState& mp = MultiplayerState();
  // The list is rebuilt from scratch each call; outside a session it stays empty.
  mp.mp_players.clear();
  if (!InSession()) return;
  // The local player always comes first, so entry 0 is this game's own player.
  mp.mp_players.push_back(mp.mp_local);
  for (RSessionPlayer& p : mp.mp_service->Players()) mp.mp_players.push_back(std::move(p));
}

// A player argument: a name is looked up in the rebuilt player list; nothing when no one has it.
std::optional<int32_t> PlayerArg(const RCall& c, int32_t i) {
  // A non-string argument is used as a player id as it stands, so 0 matches anyone and a negative
  // id matches no one in the queue.
  if (!c.Arg(i).IsString()) return c.Whole(i);
  RebuildPlayers();
  // The match is exact and case-sensitive; when names repeat, the first player in the list wins.
  for (const RSessionPlayer& p : MultiplayerState().mp_players)
    if (p.sp_name == c.Str(i)) return p.sp_id;
  return std::nullopt;
}

// ---- Connections -------------------------------------------------------------------------------

// IPX, modems and serial cables are not there on this platform: their connections fail as a
// missing service provider's would.
void mplay_init_ipx(RCall& c) {
  c.Return(0.0);
}
void mplay_init_modem(RCall& c) {
  c.Return(0.0);
}
void mplay_init_serial(RCall& c) {
  c.Return(0.0);
}

void mplay_init_tcpip(RCall& c) {
  RMultiplayerState& mp = MultiplayerState();
  // Setting 0 first makes every early exit report failure; an existing connection of any kind
  // turns the call into a no-op.
  c.Return(0.0);
  if (mp.mp_connection != 0) return;
  const std::string_view address = c.Str(0);
  // Without a colon the whole text is the host and port stays 0. "host:" with nothing after it, a
  // sign, or "70000" report an error instead.
  const size_t colon = address.find(':');
  uint32_t port = 0;
  if (colon != std::string_view::npos) {
    const std::string_view text = address.substr(colon + 1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > 0xFFFF)
      return c.Error("The port in \"" + std::string(address) + "\" must be a whole number from 0 to 65535.");
  }
  std::string error;
  mp.mp_service = OpenSessionService(std::string(address.substr(0, colon)), uint16_t(port), Trace, error);
  // A failed open leaves mp_connection at 0, so a later call may try again.
  if (!mp.mp_service) return;
  // 2 is the TCP/IP kind in mp_connection's numbering.
  mp.mp_connection = 2;
  c.Return(1.0);
}

void mplay_connect_status(RCall& c) {
  c.Return(double(MultiplayerState().mp_connection));
}
void mplay_end(RCall&) {
  Multiplayer_End();
}
void mplay_ipaddress(RCall& c) {
  c.Return(LocalIpAddress());
}

// ---- Sessions ----------------------------------------------------------------------------------

void mplay_session_mode(RCall& c) {
  MultiplayerState().mp_sessionmode = c.NonZero(0);
}

void mplay_session_create(RCall& c) {
  RMultiplayerState& mp = MultiplayerState();
  c.Return(0.0);
  if (!Connected() || mp.mp_session != 0) return;
  // A negative player limit becomes 0; what 0 means is up to the service.
  const int32_t limit = std::max(c.Whole(1), 0);
  if (!mp.mp_service->Create(GameData().gd_guid, std::string(c.Str(0)), limit, mp.mp_sessionmode,
                             std::string(c.Str(2)), mp.mp_local))
    return;
  // 1 marks a session created here and 2 one joined; mplay_session_status returns this number.
  mp.mp_session = 1;
  c.Return(1.0);
}

void mplay_session_find(RCall& c) {
  RMultiplayerState& mp = MultiplayerState();
  c.Return(0.0);
  if (!Connected()) return;
  // The callback's name is spelt as games' trace logs have always shown it.
  mp.mp_found = mp.mp_service->Find(
      GameData().gd_guid, [](const std::string& name) { Trace("EnumSessonsCallback - found " + name); });
  // Traced once Find returns, however many sessions it found.
  Trace("EnumSessionsCallback - Timeout");
  // The new results replace the previous list, so indices from an earlier find may now name other
  // sessions.
  c.Return(double(mp.mp_found.size()));
}

const RSessionFound* FoundArg(const RCall& c) {
  const RMultiplayerState& mp = MultiplayerState();
  const int32_t numb = c.Whole(0);
  // Indexes the last find's results; an index out of range, or no connection, gives null.
  return Connected() && numb >= 0 && size_t(numb) < mp.mp_found.size() ? &mp.mp_found[size_t(numb)] : nullptr;
}

void mplay_session_name(RCall& c) {
  const RSessionFound* found = FoundArg(c);
  c.Return(found ? std::string_view(found->sf_name) : std::string_view());
}

void mplay_session_join(RCall& c) {
  RMultiplayerState& mp = MultiplayerState();
  c.Return(0.0);
  const RSessionFound* found = FoundArg(c);
  // Joining needs a valid found entry, which implies a connection, and no current session.
  if (!found || mp.mp_session != 0) return;
  if (!mp.mp_service->Join(GameData().gd_guid, *found, std::string(c.Str(1)), mp.mp_local)) return;
  mp.mp_session = 2;
  c.Return(1.0);
}

void mplay_session_status(RCall& c) {
  c.Return(double(MultiplayerState().mp_session));
}

void mplay_session_end(RCall&) {
  RMultiplayerState& mp = MultiplayerState();
  if (!InSession()) return;
  // Leaves only the session and keeps the connection, so another session can be created or joined.
  mp.mp_service->Leave();
  mp.mp_session = 0;
}

// ---- Players -----------------------------------------------------------------------------------

void mplay_player_find(RCall& c) {
  // Counts the players as the service reports them now, the local one included.
  RebuildPlayers();
  c.Return(double(MultiplayerState().mp_players.size()));
}

const RSessionPlayer* PlayerEntry(const RCall& c) {
  // Reads the list as last rebuilt, without rebuilding it, so entries reflect the latest
  // mplay_player_find or name lookup.
  const std::vector<RSessionPlayer>& players = MultiplayerState().mp_players;
  const int32_t numb = c.Whole(0);
  return numb >= 0 && size_t(numb) < players.size() ? &players[size_t(numb)] : nullptr;
}

void mplay_player_name(RCall& c) {
  const RSessionPlayer* p = PlayerEntry(c);
  c.Return(p ? std::string_view(p->sp_name) : std::string_view());
}
void mplay_player_id(RCall& c) {
  const RSessionPlayer* p = PlayerEntry(c);
  c.Return(p ? double(p->sp_id) : 0.0);
}

// ---- Shared data -------------------------------------------------------------------------------

void mplay_data_mode(RCall& c) {
  MultiplayerState().mp_datamode = c.NonZero(0);
}

void mplay_data_write(RCall& c) {
  RMultiplayerState& mp = MultiplayerState();
  c.Return(0.0);
  const int32_t index = c.Whole(0);
  if (!InSession() || index < 0 || index > kMostDataIndex) return;
  // Addressed to 0 (everyone) and marked as a data write, so receivers store the value instead of
  // queueing it.
  const TMess write{0, false, index, c.Arg(1)};
  // The local copy changes only after the send succeeds, so a failed send leaves mp_data as it
  // was.
  if (!mp.mp_service->Send(0, EncodeMessage(write), mp.mp_datamode)) return;
  StoreData(index, c.Arg(1));
  c.Return(1.0);
}

void mplay_data_read(RCall& c) {
  RMultiplayerState& mp = MultiplayerState();
  c.Return(0.0);
  const int32_t index = c.Whole(0);
  if (!InSession() || index < 0 || index > kMostDataIndex) return;
  // Drains arrivals first, so a remote write that has reached the service is seen.
  ReceivePending();
  // An index beyond the array's end keeps the 0 set above.
  if (size_t(index) < mp.mp_data.size()) c.c_result = mp.mp_data[size_t(index)];
}

// ---- Messages ----------------------------------------------------------------------------------

void Send(RCall& c, bool guaranteed) {
  c.Return(0.0);
  if (!InSession()) return;
  const std::optional<int32_t> to = PlayerArg(c, 0);
  if (!to) return;
  // ms_player is not put in the body; the addressee reaches the service only as Send's first
  // argument.
  const TMess message{*to, true, c.Whole(1), c.Arg(2)};
  // The result is 1 only when the service reports the send succeeded; guaranteed selects its
  // reliable delivery.
  c.Return(MultiplayerState().mp_service->Send(*to, EncodeMessage(message), guaranteed) ? 1.0 : 0.0);
}
void mplay_message_send(RCall& c) {
  Send(c, false);
}
void mplay_message_send_guaranteed(RCall& c) {
  Send(c, true);
}

void mplay_message_receive(RCall& c) {
  RMultiplayerState& mp = MultiplayerState();
  c.Return(0.0);
  if (!InSession()) return;
  // Drains arrivals before looking, so messages that reached the service can be taken now.
  ReceivePending();
  const std::optional<int32_t> from = PlayerArg(c, 0);
  if (!from) return;
  std::optional<TMess> taken = mp.mp_queue.Take(*from);
  if (!taken) return;
  // mp_current keeps the last message taken until another receive succeeds; a failed receive
  // leaves it untouched.
  mp.mp_current = std::move(*taken);
  c.Return(1.0);
}

void mplay_message_id(RCall& c) {
  c.Return(InSession() ? double(MultiplayerState().mp_current.ms_messid) : 0.0);
}
void mplay_message_value(RCall& c) {
  if (InSession())
    c.c_result = MultiplayerState().mp_current.ms_val;
  else
    c.Return(0.0);
}
void mplay_message_player(RCall& c) {
  c.Return(InSession() ? double(MultiplayerState().mp_current.ms_player) : 0.0);
}

void mplay_message_name(RCall& c) {
  c.Return("");
  if (!InSession()) return;
  RebuildPlayers();
  const RMultiplayerState& mp = MultiplayerState();
  for (const RSessionPlayer& p : mp.mp_players)
    if (p.sp_id == mp.mp_current.ms_player) return c.Return(p.sp_name);
  c.Return("(unknown)");
}

void mplay_message_count(RCall& c) {
  c.Return(0.0);
  if (!InSession()) return;
  ReceivePending();
  // A name no player has leaves the count at 0.
  if (const std::optional<int32_t> from = PlayerArg(c, 0))
    c.Return(double(MultiplayerState().mp_queue.Count(*from)));
}

void mplay_message_clear(RCall& c) {
  if (!InSession()) return;
  ReceivePending();
  // Clearing with 0 marks every waiting message read, while a negative id clears nothing.
  if (const std::optional<int32_t> from = PlayerArg(c, 0)) MultiplayerState().mp_queue.Clear(*from);
}

// The argument lists give each handler's arguments in the order it reads them by index.
const RBuiltin kMultiplayerFunctions[] = {
    {"mplay_init_ipx", Builtin<mplay_init_ipx>, ""},
    {"mplay_init_tcpip", Builtin<mplay_init_tcpip>, "addr:string"},
    {"mplay_init_modem", Builtin<mplay_init_modem>, "modem:string, phonenr:string"},
    {"mplay_init_serial", Builtin<mplay_init_serial>, "portno, baudrate, stopbits, parity, flow"},
    {"mplay_connect_status", Builtin<mplay_connect_status>, ""},
    {"mplay_end", Builtin<mplay_end>, ""},
    {"mplay_ipaddress", Builtin<mplay_ipaddress>, ""},
    {"mplay_session_mode", Builtin<mplay_session_mode>, "move:nonzero"},
    {"mplay_session_create", Builtin<mplay_session_create>, "sesname:string, playnumb, playername:string"},
    {"mplay_session_find", Builtin<mplay_session_find>, ""},
    {"mplay_session_name", Builtin<mplay_session_name>, "numb"},
    {"mplay_session_join", Builtin<mplay_session_join>, "numb, playername:string"},
    {"mplay_session_status", Builtin<mplay_session_status>, ""},
    {"mplay_session_end", Builtin<mplay_session_end>, ""},
    {"mplay_player_find", Builtin<mplay_player_find>, ""},
    {"mplay_player_name", Builtin<mplay_player_name>, "numb"},
    {"mplay_player_id", Builtin<mplay_player_id>, "numb"},
    {"mplay_data_mode", Builtin<mplay_data_mode>, "guar:nonzero"},
    {"mplay_data_write", Builtin<mplay_data_write>, "ind, val:any"},
    {"mplay_data_read", Builtin<mplay_data_read>, "ind"},
    {"mplay_message_send", Builtin<mplay_message_send>, "player:any, id, val:any"},
    {"mplay_message_send_guaranteed", Builtin<mplay_message_send_guaranteed>, "player:any, id, val:any"},
    {"mplay_message_receive", Builtin<mplay_message_receive>, "player:any"},
    {"mplay_message_id", Builtin<mplay_message_id>, ""},
    {"mplay_message_value", Builtin<mplay_message_value>, ""},
    {"mplay_message_player", Builtin<mplay_message_player>, ""},
    {"mplay_message_name", Builtin<mplay_message_name>, ""},
    {"mplay_message_count", Builtin<mplay_message_count>, "player:any"},
    {"mplay_message_clear", Builtin<mplay_message_clear>, "player:any"},
};

} // namespace

void Register_Function_Multiplayer() {
  RegisterBuiltins(kMultiplayerFunctions);
}

} // namespace vl
