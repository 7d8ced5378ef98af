/*
 * Keeps the main loop's host in the world state. PlayHost() falls back to a static host whose
 * methods do nothing, so callers never need a null check and nothing runs before a host is set.
 */
#include "world/World_Run.h"

#include "world/World_State.h"

namespace vl {

namespace {

class CNoPlayHost final : public CPlayHost {
public:
  void PerformEvent(CInstance*, CInstance*, int32_t, int32_t) override {}
  void PerformEventObject(CInstance*, CInstance*, int32_t, int32_t, int32_t) override {}
  void SaveGame(const std::string&) override {}
};

CNoPlayHost NoPlayHost;

} // namespace

void SetPlayHost(CPlayHost* host) {
  WorldState().ws_host.wh_play = host;
}

CPlayHost& PlayHost() {
  CPlayHost* host = WorldState().ws_host.wh_play;
  return host ? *host : NoPlayHost;
}

} // namespace vl
