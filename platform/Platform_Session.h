#pragma once
// The network-session service multiplayer games rest on: sessions of one game, found at an address
// or on the local network, created and joined by name; players with the non-zero ids the host gives;
// byte bodies sent from the local player to one player or to all. One service is one connection.
// Nothing runs in the background: the service works when it is serviced or called, and bodies wait
// in its own queue until they are taken.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vl {

using TSessionGame = std::array<uint8_t, 16>;

// Where sessions are hosted and searched when the address names no port.
inline constexpr uint16_t kDefaultSessionPort = 6510;
// Names travel cut to this many bytes.
inline constexpr size_t kSessionNameBytes = 256;
// The largest body the service carries, and the most players in one session.
inline constexpr size_t kSessionBodyBytes = 32010;
inline constexpr size_t kSessionPlayers = 64;

// A session a search found: where its host answered from, and its instance and name.
struct RSessionFound {
  uint32_t sf_address = 0; // IPv4, network byte order
  uint16_t sf_port = 0;
  uint32_t sf_instance = 0;
  std::string sf_name;
};

struct RSessionPlayer {
  int32_t sp_id = 0;
  std::string sp_name;
};

// A body that arrived, with the id of the player who first sent it.
struct RSessionBody {
  int32_t sb_from = 0;
  std::vector<uint8_t> sb_bytes;
};

class TSessionService {
public:
  virtual ~TSessionService() = default;
  // Searches the sessions of this game, calling `found` with each one's name as it answers; a
  // search at an address ends at its first answer, a broadcast one at its time-out.
  virtual std::vector<RSessionFound> Find(const TSessionGame& game,
                                          const std::function<void(const std::string&)>& found) = 0;
  // Hosts a session (limit 0: unlimited) with the local player; false when not free to.
  virtual bool Create(const TSessionGame& game, const std::string& name, int32_t limit, bool migrate,
                      const std::string& player, RSessionPlayer& local) = 0;
  // Joins a found session; false when its host refuses or does not answer in time.
  virtual bool Join(const TSessionGame& game, const RSessionFound& session, const std::string& player,
                    RSessionPlayer& local) = 0;
  // Leaves the session; the other players learn it at once.
  virtual void Leave() = 0;
  // The other players in the session, in the order they joined.
  virtual std::vector<RSessionPlayer> Players() = 0;
  // Hands a body to player `to` (0: every other player); true when accepted.
  virtual bool Send(int32_t to, std::span<const uint8_t> body, bool guaranteed) = 0;
  // Takes the oldest body that arrived; false when none waits.
  virtual bool Receive(RSessionBody& body) = 0;
  // Does the connection's pending work without waiting: acknowledgements, arrivals, departures.
  virtual void Service() = 0;
};

// A TCP/IP connection: searches go to `host` (empty: the local network by broadcast), sessions are
// hosted and searched at `port`. Null, with the reason in error, when there is no network here.
// Lines for the trace log (dropped packets) go to `trace`.
std::unique_ptr<TSessionService> OpenSessionService(const std::string& host, uint16_t port,
                                                    std::function<void(const std::string&)> trace,
                                                    std::string& error);

// The computer's own address in dotted decimal, found through its host name; "" when unknown.
std::string LocalIpAddress();

} // namespace vl
