// The session service on ENet. The players form a star: the host (the player who created the
// session, id 1) holds a connection to every other player and relays what one sends to another, so
// its relayed packets carry the first sender's id. Guaranteed bodies and everything that keeps the
// session together go reliably on channel 0, the rest unreliably on channel 1.
//
// When the host goes and the session lets it move, the remaining player with the lowest id takes
// over: it listens on the session's port on its own computer (at the address the old host saw it
// from) and the others connect there again, keeping their ids; whoever has not come back after a
// while is dropped from the list. Without the move, or when it fails, the session is lost for the
// remaining players: their list holds only themselves and nothing they send is accepted.
#include "platform/Platform_Session.h"

#include "platform/Platform_Os.h"
#include "platform/Platform_Session_Packet.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <enet/enet.h>
#include <netdb.h>
#include <random>
#include <unistd.h>

namespace vl {

namespace {

// Just above the largest packet: a body with its frame (a player list is smaller).
constexpr size_t kMostPacketBytes = kSessionBodyBytes + 64, kMostWaitingPackets = 4;
// Waits, in milliseconds: a search; between its probes; a join's connection and the host's
// answer; how long a moved host keeps the places of players who have not come back, and how long
// those try to reach it; how long a connection may stay without a join; how long leaving waits.
constexpr int64_t kFindMs = 1000, kProbeMs = 200, kConnectMs = 3000, kWelcomeMs = 3000;
constexpr int64_t kRejoinMs = 5000, kMoveMs = 8000, kUnjoinedMs = 5000, kGoodbyeMs = 1000;
// A peer that acknowledges nothing for this long is gone.
constexpr enet_uint32 kPeerTimeoutMinMs = 2000, kPeerTimeoutMaxMs = 5000;
// Bodies that arrived and wait to be taken: beyond these, more are dropped.
constexpr size_t kMostWaitingBodies = 4000, kMostWaitingBytes = size_t(16) << 20;
constexpr size_t kChannels = 2;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string AddressText(const ENetAddress& a) {
  char text[64] = "";
  enet_address_get_host_ip(&a, text, sizeof text);
  return std::string(text) + ":" + std::to_string(a.port);
}

// The buffer's fields lie in the system's own order.
ENetBuffer Buffer(uint8_t* data, size_t size) {
  ENetBuffer buffer;
  buffer.data = data;
  buffer.dataLength = size;
  return buffer;
}

enum class ERole { None, Host, Client, Moving, Lost };

struct RMember {
  int32_t m_id = 0;
  uint32_t m_address = 0;
  std::string m_name;
  ENetPeer* m_peer = nullptr; // the host's connection to the player; null while awaited
};

class TEnetSession;
// The session whose host ENet is servicing: its raw-datagram callback has no other way back.
thread_local TEnetSession* Serviced = nullptr;

int ENET_CALLBACK InterceptThunk(ENetHost* host, ENetEvent*);

class TEnetSession final : public TSessionService {
public:
  TEnetSession(std::string search, uint16_t port, std::function<void(const std::string&)> trace, int loss)
      : s_search(std::move(search)), s_port(port), s_trace(std::move(trace)), s_loss(loss),
        s_random(std::random_device{}()) {}
  ~TEnetSession() override { Leave(); }

  std::vector<RSessionFound> Find(const TSessionGame& game,
                                  const std::function<void(const std::string&)>& found) override;
  bool Create(const TSessionGame& game, const std::string& name, int32_t limit, bool migrate,
              const std::string& player, RSessionPlayer& local) override;
  bool Join(const TSessionGame& game, const RSessionFound& session, const std::string& player,
            RSessionPlayer& local) override;
  void Leave() override;
  std::vector<RSessionPlayer> Players() override;
  bool Send(int32_t to, std::span<const uint8_t> body, bool guaranteed) override;
  bool Receive(RSessionBody& body) override;
  void Service() override;

  int Intercept(ENetHost* host);

private:
  struct TServicing {
    explicit TServicing(TEnetSession* s) : ts_before(Serviced) { Serviced = s; }
    ~TServicing() { Serviced = ts_before; }
    TEnetSession* ts_before;
  };

  ENetHost* MakeHost(const ENetAddress* bind, size_t peers);
  void CloseHost();
  bool Pump(enet_uint32 wait);
  void Handle(ENetEvent& e);
  void HostReceive(ENetPeer* peer, const RSessionPacket& p, bool reliable);
  void Admit(ENetPeer* peer, const RSessionPacket& p);
  void ClientReceive(const RSessionPacket& p);
  void HostLeft();
  void TakeOver();
  void ConnectToHost();
  void BecomeLost();
  void Tick();
  bool Route(int32_t from, int32_t to, std::span<const uint8_t> body, bool reliable);
  bool SendPacket(ENetPeer* peer, const RSessionPacket& p, bool reliable);
  void SendPlayers();
  void Arrive(int32_t from, std::span<const uint8_t> body);
  void Drop(const ENetAddress& from);
  std::vector<RSessionMember> Members() const;
  RMember* Member(int32_t id);
  RMember* MemberOf(const ENetPeer* peer);

  const std::string s_search;
  const uint16_t s_port;
  const std::function<void(const std::string&)> s_trace;
  const int s_loss; // percent of arriving datagrams dropped on purpose (tests)
  std::minstd_rand s_random;

  ERole s_role = ERole::None;
  ENetHost* s_host = nullptr;
  ENetPeer* s_server = nullptr; // a player's connection to its host
  TSessionGame s_game{};
  uint32_t s_instance = 0;
  std::string s_name;
  int32_t s_limit = 0;
  bool s_migrate = false;
  uint32_t s_hostaddress = 0;
  uint16_t s_sessionport = 0;
  int32_t s_localid = 0, s_hostid = 0, s_nextid = 1;
  std::string s_localname;
  std::vector<RMember> s_members; // everyone, the local player too
  std::vector<std::pair<ENetPeer*, int64_t>> s_unjoined;
  bool s_refused = false;
  int64_t s_awaituntil = 0, s_moveuntil = 0;
  std::deque<RSessionBody> s_pending;
  size_t s_pendingbytes = 0;
};

int ENET_CALLBACK InterceptThunk(ENetHost* host, ENetEvent*) {
  return Serviced ? Serviced->Intercept(host) : 0;
}

ENetHost* TEnetSession::MakeHost(const ENetAddress* bind, size_t peers) {
  ENetHost* host = enet_host_create(bind, peers, kChannels, 0, 0);
  if (!host) return nullptr;
  // What a peer sends may make this side hold a few largest packets for it, no more: room for one
  // being put together while others wait to be taken, so that a long guaranteed string does not
  // make every plain message sent beside it lost.
  host->maximumPacketSize = kMostPacketBytes;
  host->maximumWaitingData = kMostWaitingPackets * kMostPacketBytes;
  host->intercept = InterceptThunk;
  return host;
}

void TEnetSession::CloseHost() {
  if (s_host) enet_host_destroy(s_host);
  s_host = nullptr;
  s_server = nullptr;
  s_unjoined.clear();
}

bool TEnetSession::Pump(enet_uint32 wait) {
  if (!s_host) return false;
  TServicing servicing(this);
  ENetEvent e;
  if (enet_host_service(s_host, &e, wait) <= 0) return false;
  Handle(e);
  return true;
}

void TEnetSession::Service() {
  while (Pump(0)) {
  }
  Tick();
}

int TEnetSession::Intercept(ENetHost* host) {
  if (s_loss > 0 && int(s_random() % 100) < s_loss) return 1;
  const std::span<const uint8_t> bytes(host->receivedData, host->receivedDataLength);
  if (bytes.size() < 4 || bytes[0] != 'v' || bytes[1] != 'l' || bytes[2] != 'm' || bytes[3] != 'p') return 0;
  const std::optional<RSessionPacket> p = ReadSessionPacket(bytes);
  if (!p || p->sp_kind != ESessionPacket::Probe) {
    Drop(host->receivedAddress);
    return 1;
  }
  if (s_role == ERole::Host && p->sp_game == s_game) {
    RSessionPacket answer;
    answer.sp_kind = ESessionPacket::Answer;
    answer.sp_game = s_game, answer.sp_instance = s_instance, answer.sp_name = s_name;
    const std::vector<uint8_t> out = WriteSessionPacket(answer);
    ENetBuffer buffer = Buffer(const_cast<uint8_t*>(out.data()), out.size());
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
  }
  return 1;
}

std::vector<RSessionFound> TEnetSession::Find(const TSessionGame& game,
                                              const std::function<void(const std::string&)>& found) {
  std::vector<RSessionFound> sessions;
  ENetAddress target{ENET_HOST_BROADCAST, s_port};
  const bool directed = !s_search.empty();
  if (directed && enet_address_set_host(&target, s_search.c_str()) != 0) return sessions;
  const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket == ENET_SOCKET_NULL) return sessions;
  const ENetAddress any{ENET_HOST_ANY, 0};
  enet_socket_bind(socket, &any);
  enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
  enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
  RSessionPacket probe;
  probe.sp_kind = ESessionPacket::Probe;
  probe.sp_game = game;
  const std::vector<uint8_t> out = WriteSessionPacket(probe);
  const int64_t end = NowMs() + kFindMs;
  int64_t next = 0;
  bool done = false;
  for (int64_t now = NowMs(); now < end && !done; now = NowMs()) {
    if (now >= next) {
      ENetBuffer buffer = Buffer(const_cast<uint8_t*>(out.data()), out.size());
      enet_socket_send(socket, &target, &buffer, 1);
      next = now + kProbeMs;
    }
    Service(); // a session hosted here answers its own search
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(socket, &condition, enet_uint32(std::clamp<int64_t>(end - now, 0, 10)));
    uint8_t data[1500];
    ENetBuffer in = Buffer(data, sizeof data);
    ENetAddress from{};
    for (int length; !done && (length = enet_socket_receive(socket, &from, &in, 1)) > 0;) {
      const std::optional<RSessionPacket> p = ReadSessionPacket({data, size_t(length)});
      if (!p || p->sp_kind != ESessionPacket::Answer) {
        Drop(from);
        continue;
      }
      if (p->sp_game != game) continue;
      const bool seen = std::any_of(sessions.begin(), sessions.end(), [&](const RSessionFound& s) {
        return s.sf_address == from.host && s.sf_port == from.port && s.sf_instance == p->sp_instance;
      });
      if (seen) continue;
      sessions.push_back({from.host, from.port, p->sp_instance, p->sp_name});
      found(p->sp_name);
      done = directed;
    }
  }
  enet_socket_destroy(socket);
  return sessions;
}

bool TEnetSession::Create(const TSessionGame& game, const std::string& name, int32_t limit, bool migrate,
                          const std::string& player, RSessionPlayer& local) {
  if (s_role != ERole::None) return false;
  const ENetAddress bind{ENET_HOST_ANY, s_port};
  // Room beyond the players for the joins that are refused.
  s_host = MakeHost(&bind, kSessionPlayers + 8);
  if (!s_host) return false;
  s_role = ERole::Host;
  s_game = game;
  do s_instance = uint32_t(s_random());
  while (s_instance == 0);
  s_name = SessionName(name);
  s_limit = std::max(limit, 0);
  s_migrate = migrate;
  s_localid = s_hostid = 1;
  s_nextid = 2;
  s_localname = SessionName(player);
  s_sessionport = s_port;
  s_members = {{s_localid, 0, s_localname, nullptr}};
  local = {s_localid, s_localname};
  return true;
}

bool TEnetSession::Join(const TSessionGame& game, const RSessionFound& session, const std::string& player,
                        RSessionPlayer& local) {
  if (s_role != ERole::None) return false;
  s_host = MakeHost(nullptr, 1);
  if (!s_host) return false;
  s_game = game;
  s_instance = session.sf_instance;
  s_hostaddress = session.sf_address;
  s_sessionport = session.sf_port;
  s_localid = 0;
  s_localname = SessionName(player);
  s_refused = false;
  ConnectToHost();
  const int64_t end = NowMs() + kConnectMs + kWelcomeMs;
  while (s_role == ERole::None && !s_refused && s_server && NowMs() < end) Pump(10);
  if (s_role != ERole::Client) {
    if (s_server) enet_peer_disconnect_now(s_server, 0);
    CloseHost();
    s_role = ERole::None;
    s_members.clear();
    return false;
  }
  local = {s_localid, s_localname};
  return true;
}

void TEnetSession::ConnectToHost() {
  const ENetAddress address{s_hostaddress, s_sessionport};
  s_server = enet_host_connect(s_host, &address, kChannels, 0);
  if (s_server) enet_peer_timeout(s_server, 0, kPeerTimeoutMinMs, kPeerTimeoutMaxMs);
}

void TEnetSession::Leave() {
  if (s_host) {
    // Said goodbye to, after what was sent to them has arrived, the others learn it now rather
    // than at their time-out.
    for (ENetPeer* peer = s_host->peers; peer < s_host->peers + s_host->peerCount; ++peer)
      if (peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_later(peer, 0);
    const int64_t end = NowMs() + kGoodbyeMs;
    TServicing servicing(this);
    ENetEvent e;
    // Until each goodbye is acknowledged: a peer stops counting as connected before its goodbye
    // has even been sent.
    const auto saying = [&] {
      return std::any_of(s_host->peers, s_host->peers + s_host->peerCount,
                         [](const ENetPeer& peer) { return peer.state != ENET_PEER_STATE_DISCONNECTED; });
    };
    while (saying() && NowMs() < end) {
      if (enet_host_service(s_host, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(e.packet);
    }
    enet_host_flush(s_host);
  }
  CloseHost();
  s_role = ERole::None;
  s_members.clear();
  s_pending.clear();
  s_pendingbytes = 0;
  s_awaituntil = s_moveuntil = 0;
}

std::vector<RSessionPlayer> TEnetSession::Players() {
  Service();
  std::vector<RSessionPlayer> players;
  for (const RMember& m : s_members)
    if (m.m_id != s_localid) players.push_back({m.m_id, m.m_name});
  return players;
}

bool TEnetSession::Send(int32_t to, std::span<const uint8_t> body, bool guaranteed) {
  if (body.size() > kSessionBodyBytes) return false;
  if (s_role != ERole::Host && s_role != ERole::Client) return false;
  if (to != 0 && !Member(to)) return false;
  if (to == s_localid) {
    Arrive(s_localid, body);
    return true;
  }
  if (s_role == ERole::Host) return Route(s_localid, to, body, guaranteed);
  RSessionPacket p;
  p.sp_kind = ESessionPacket::Body;
  p.sp_id = s_localid, p.sp_to = to, p.sp_body = body;
  return SendPacket(s_server, p, guaranteed);
}

bool TEnetSession::Receive(RSessionBody& body) {
  if (s_pending.empty()) return false;
  body = std::move(s_pending.front());
  s_pending.pop_front();
  s_pendingbytes -= body.sb_bytes.size();
  return true;
}

void TEnetSession::Handle(ENetEvent& e) {
  switch (e.type) {
  case ENET_EVENT_TYPE_CONNECT:
    if (s_role == ERole::Host) {
      enet_peer_timeout(e.peer, 0, kPeerTimeoutMinMs, kPeerTimeoutMaxMs);
      s_unjoined.emplace_back(e.peer, NowMs());
    } else if (e.peer == s_server) {
      RSessionPacket join;
      join.sp_kind = ESessionPacket::Join;
      join.sp_game = s_game, join.sp_instance = s_instance, join.sp_id = s_localid;
      join.sp_name = s_localname;
      SendPacket(s_server, join, true);
    }
    break;
  case ENET_EVENT_TYPE_RECEIVE: {
    const std::optional<RSessionPacket> p = ReadSessionPacket({e.packet->data, e.packet->dataLength});
    if (!p)
      Drop(e.peer->address);
    else if (s_role == ERole::Host)
      HostReceive(e.peer, *p, e.channelID == 0);
    else if (e.peer == s_server)
      ClientReceive(*p);
    enet_packet_destroy(e.packet);
    break;
  }
  case ENET_EVENT_TYPE_DISCONNECT:
    if (s_role == ERole::Host) {
      std::erase_if(s_unjoined, [&](const auto& u) { return u.first == e.peer; });
      const size_t before = s_members.size();
      std::erase_if(s_members, [&](const RMember& m) { return m.m_peer == e.peer; });
      if (s_members.size() != before) SendPlayers();
    } else if (e.peer == s_server) {
      s_server = nullptr;
      if (s_role == ERole::Client)
        HostLeft();
      else if (s_role == ERole::None)
        s_refused = true;
      // Moving: Tick tries again until the move's time is up.
    }
    break;
  case ENET_EVENT_TYPE_NONE: break;
  }
}

void TEnetSession::HostReceive(ENetPeer* peer, const RSessionPacket& p, bool reliable) {
  const RMember* member = MemberOf(peer);
  if (!member && p.sp_kind == ESessionPacket::Join) return Admit(peer, p);
  // The sender is whoever the connection belongs to, never what the packet claims.
  if (member && p.sp_kind == ESessionPacket::Body) {
    Route(member->m_id, p.sp_to, p.sp_body, reliable);
    return;
  }
  Drop(peer->address);
}

void TEnetSession::Admit(ENetPeer* peer, const RSessionPacket& p) {
  RSessionPacket answer;
  answer.sp_kind = ESessionPacket::Refuse;
  RMember* kept = p.sp_id != 0 ? Member(p.sp_id) : nullptr;
  if (kept && kept->m_peer) kept = nullptr; // that player is here already
  if (p.sp_game != s_game || p.sp_instance != s_instance) {
    answer.sp_reason = uint8_t(ESessionRefusal::NotThisSession);
  } else if (!kept &&
             ((s_limit > 0 && s_members.size() >= size_t(s_limit)) || s_members.size() >= kSessionPlayers)) {
    answer.sp_reason = uint8_t(ESessionRefusal::Full);
  } else {
    if (!kept) kept = &s_members.emplace_back(RMember{s_nextid++, 0, "", nullptr});
    kept->m_peer = peer;
    kept->m_address = peer->address.host;
    kept->m_name = p.sp_name;
    std::erase_if(s_unjoined, [&](const auto& u) { return u.first == peer; });
    answer.sp_kind = ESessionPacket::Welcome;
    answer.sp_instance = s_instance, answer.sp_id = kept->m_id, answer.sp_host = s_localid;
    answer.sp_migrate = s_migrate, answer.sp_limit = s_limit, answer.sp_name = s_name;
    answer.sp_players = Members();
    SendPacket(peer, answer, true);
    SendPlayers();
    return;
  }
  SendPacket(peer, answer, true);
  enet_peer_disconnect_later(peer, 0);
}

void TEnetSession::ClientReceive(const RSessionPacket& p) {
  const auto take = [&](int32_t host) {
    s_hostid = host;
    s_members.clear();
    for (const RSessionMember& m : p.sp_players)
      s_members.push_back({m.sm_id, m.sm_address, m.sm_name, nullptr});
  };
  if (p.sp_kind == ESessionPacket::Welcome && (s_role == ERole::None || s_role == ERole::Moving)) {
    s_localid = p.sp_id, s_migrate = p.sp_migrate, s_limit = p.sp_limit, s_name = p.sp_name;
    take(p.sp_host);
    s_role = ERole::Client;
  } else if (p.sp_kind == ESessionPacket::Players && s_role == ERole::Client) {
    take(p.sp_host);
  } else if (p.sp_kind == ESessionPacket::Refuse && s_role != ERole::Client) {
    s_refused = true;
  } else if (p.sp_kind == ESessionPacket::Body && s_role == ERole::Client) {
    Arrive(p.sp_id, p.sp_body);
  } else {
    Drop(s_server->address);
  }
}

void TEnetSession::HostLeft() {
  std::erase_if(s_members, [&](const RMember& m) { return m.m_id == s_hostid; });
  if (!s_migrate || s_members.empty()) return BecomeLost();
  const RMember& next = *std::min_element(s_members.begin(), s_members.end(),
                                          [](const RMember& a, const RMember& b) { return a.m_id < b.m_id; });
  s_hostid = next.m_id;
  s_hostaddress = next.m_address;
  s_role = ERole::Moving;
  s_moveuntil = NowMs() + kMoveMs;
  if (s_hostid == s_localid) {
    CloseHost();
    TakeOver();
  } else {
    ConnectToHost();
  }
}

// The old host may hold the port a little longer while it says goodbye: Tick tries again.
void TEnetSession::TakeOver() {
  const ENetAddress bind{ENET_HOST_ANY, s_sessionport};
  s_host = MakeHost(&bind, kSessionPlayers + 8);
  if (!s_host) return;
  s_role = ERole::Host;
  for (RMember& m : s_members) {
    m.m_peer = nullptr;
    s_nextid = std::max(s_nextid, m.m_id + 1);
  }
  s_awaituntil = NowMs() + kRejoinMs;
}

void TEnetSession::BecomeLost() {
  CloseHost();
  s_role = ERole::Lost;
  s_members = {{s_localid, 0, s_localname, nullptr}};
}

void TEnetSession::Tick() {
  const int64_t now = NowMs();
  if (s_role == ERole::Host) {
    if (s_awaituntil && now >= s_awaituntil) {
      s_awaituntil = 0;
      std::erase_if(s_members, [&](const RMember& m) { return m.m_id != s_localid && !m.m_peer; });
      SendPlayers();
    }
    for (const auto& [peer, since] : s_unjoined)
      if (now - since >= kUnjoinedMs) enet_peer_disconnect_now(peer, 0);
    std::erase_if(s_unjoined, [&](const auto& u) { return now - u.second >= kUnjoinedMs; });
  } else if (s_role == ERole::Moving) {
    if (now >= s_moveuntil)
      BecomeLost();
    else if (s_hostid == s_localid)
      TakeOver();
    else if (!s_server)
      ConnectToHost();
  }
}

bool TEnetSession::Route(int32_t from, int32_t to, std::span<const uint8_t> body, bool reliable) {
  RSessionPacket p;
  p.sp_kind = ESessionPacket::Body;
  p.sp_id = from, p.sp_to = to, p.sp_body = body;
  if (to == s_localid || (to == 0 && from != s_localid)) Arrive(from, body);
  if (to == s_localid) return true;
  if (to != 0) {
    const RMember* m = Member(to);
    return m && SendPacket(m->m_peer, p, reliable);
  }
  for (const RMember& m : s_members)
    if (m.m_id != from) SendPacket(m.m_peer, p, reliable);
  return true;
}

bool TEnetSession::SendPacket(ENetPeer* peer, const RSessionPacket& p, bool reliable) {
  if (!peer) return false;
  const std::vector<uint8_t> bytes = WriteSessionPacket(p);
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return false;
  if (enet_peer_send(peer, reliable ? 0 : 1, packet) == 0) return true;
  enet_packet_destroy(packet);
  return false;
}

void TEnetSession::SendPlayers() {
  RSessionPacket p;
  p.sp_kind = ESessionPacket::Players;
  p.sp_host = s_localid;
  p.sp_players = Members();
  for (const RMember& m : s_members) SendPacket(m.m_peer, p, true);
}

void TEnetSession::Arrive(int32_t from, std::span<const uint8_t> body) {
  if (s_pending.size() >= kMostWaitingBodies || s_pendingbytes + body.size() > kMostWaitingBytes) return;
  s_pending.push_back({from, {body.begin(), body.end()}});
  s_pendingbytes += body.size();
}

void TEnetSession::Drop(const ENetAddress& from) {
  if (s_trace) s_trace("Multiplayer - dropped a malformed packet from " + AddressText(from));
}

std::vector<RSessionMember> TEnetSession::Members() const {
  std::vector<RSessionMember> list;
  for (const RMember& m : s_members) list.push_back({m.m_id, m.m_address, m.m_name});
  return list;
}

RMember* TEnetSession::Member(int32_t id) {
  for (RMember& m : s_members)
    if (m.m_id == id) return &m;
  return nullptr;
}

RMember* TEnetSession::MemberOf(const ENetPeer* peer) {
  for (RMember& m : s_members)
    if (m.m_peer == peer) return &m;
  return nullptr;
}

} // namespace

std::unique_ptr<TSessionService> OpenSessionService(const std::string& host, uint16_t port,
                                                    std::function<void(const std::string&)> trace,
                                                    std::string& error) {
  static const bool started = enet_initialize() == 0;
  if (!started) {
    error = "the network library could not start";
    return nullptr;
  }
  int loss = 0;
  if (const std::optional<std::string> text = GetEnvironment("VLRUN_NET_LOSS"))
    loss = std::clamp(std::atoi(text->c_str()), 0, 100);
  return std::make_unique<TEnetSession>(host, port ? port : kDefaultSessionPort, std::move(trace), loss);
}

std::string LocalIpAddress() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return "";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return "";
  char text[INET_ADDRSTRLEN] = "";
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
  freeaddrinfo(found);
  return text;
}

} // namespace vl
