/*
 * Tests the mplay_* script functions through CallFunction. The fixture registers them once per
 * process, collects every reported function error, and ends the multiplayer state after each test
 * so each one starts with no connection. The cases cover calls made with no connection, parsing of
 * TCP/IP addresses, and a session hosted here with one player.
 */
#include "multiplayer/Function_Multiplayer.h"
#include "multiplayer/Multiplayer_State.h"
#include "script/Support_Report.h"
#include "tests/library/Function_Test_Support.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace vl {
namespace {

using test::CallFunction;

class MultiplayerFunctions : public ::testing::Test {
protected:
  // Keeps each reported message, so a test can check both its exact wording and how many there
  // were.
  class TMessages final : public CFunctionErrorSink {
  public:
    void ReportFunctionError(std::string_view message) override { m_said.emplace_back(message); }
    std::vector<std::string> m_said;
  };
  void SetUp() override {
    // The static bool's comma initialiser runs the registration once, however many tests use the
    // fixture.
    static const bool registered = (Register_Function_Multiplayer(), true);
    (void)registered;
    // The sink is a fixture member, so TearDown unsets it before the fixture goes away.
    SetFunctionErrorSink(&messages);
  }
  void TearDown() override {
    Multiplayer_End();
    SetFunctionErrorSink(nullptr);
  }
  TMessages messages;
};

// Without a connection or a session every function does nothing and gives 0 or "", with no error.
TEST_F(MultiplayerFunctions, WithoutAConnectionNothingHappens) {
  // s and r are the string and real arguments that the case lists use.
  const RValue s("bob"), r(1.0);
  struct RCase {
    const char* name;
    std::initializer_list<RValue> args;
  };
  const RCase reals[] = {
      {"mplay_init_ipx", {}},
      {"mplay_init_modem", {s, s}},
      {"mplay_init_serial", {r, r, r, r, r}},
      {"mplay_connect_status", {}},
      {"mplay_session_find", {}},
      {"mplay_session_join", {r, s}},
      {"mplay_session_create", {s, r, s}},
      {"mplay_session_status", {}},
      {"mplay_player_find", {}},
      {"mplay_player_id", {r}},
      {"mplay_data_write", {r, r}},
      {"mplay_data_read", {RValue(10.0)}},
      {"mplay_message_send", {s, r, r}},
      {"mplay_message_send_guaranteed", {r, r, r}},
      {"mplay_message_receive", {r}},
      {"mplay_message_count", {r}},
      {"mplay_message_id", {}},
      {"mplay_message_player", {}},
      {"mplay_message_value", {}},
  };
  for (const RCase& c : reals)
    EXPECT_EQ(test::ExpectReal(CallFunction(c.name, c.args), c.name), 0.0) << c.name;
  for (const char* name : {"mplay_session_name", "mplay_player_name"})
    EXPECT_EQ(test::ExpectString(CallFunction(name, {r}), name), "");
  EXPECT_EQ(test::ExpectString(CallFunction("mplay_message_name", {}), "name"), "");
  EXPECT_TRUE(messages.m_said.empty());
}

// A port that is not a whole number from 0 to 65535 opens nothing and says so once; "" and a host
// with a port open a TCP/IP connection, and a second opening fails while it lasts.
TEST_F(MultiplayerFunctions, TcpipTakesTheHostAndPortOrSaysWhatIsWrong) {
  // Letters, nothing, 70000 (above 65535), a sign, a space and a trailing letter all fail as
  // ports; each gives exactly one message and leaves mp_connection at 0.
  for (const char* address : {"host:abc", "host:", "host:70000", "host:-1", "host: 5", "host:5x"}) {
    EXPECT_EQ(CallFunction("mplay_init_tcpip", {RValue(address)}).Real(), 0.0) << address;
    EXPECT_EQ(messages.m_said, std::vector<std::string>{"The port in \"" + std::string(address) +
                                                        "\" must be a whole number from 0 to 65535."});
    // Cleared so the next address's check sees only its own message.
    messages.m_said.clear();
    EXPECT_EQ(MultiplayerState().mp_connection, 0);
  }
  // An empty address and a host without a port are accepted like host:port; the connection reports
  // status 2 while open and 0 after mplay_end.
  for (const char* address : {"", "localhost:2300", "127.0.0.1"}) {
    EXPECT_EQ(CallFunction("mplay_init_tcpip", {RValue(address)}).Real(), 1.0) << address;
    EXPECT_EQ(CallFunction("mplay_connect_status", {}).Real(), 2.0);
    EXPECT_EQ(CallFunction("mplay_init_tcpip", {RValue("")}).Real(), 0.0);
    CallFunction("mplay_end", {});
    EXPECT_EQ(CallFunction("mplay_connect_status", {}).Real(), 0.0);
  }
  EXPECT_TRUE(messages.m_said.empty());
}

// In a session hosted here: the shared data answers 0 outside its indices without receiving, and
// 0 for an index never written; a write stores locally; sending to a name no one has fails.
TEST_F(MultiplayerFunctions, SharedDataAndNamesInASessionAlone) {
  // A port from 20000 to 39999 taken from the process id, so separate test processes are unlikely
  // to use the same one.
  const std::string address = "127.0.0.1:" + std::to_string(20000 + getpid() % 20000);
  ASSERT_EQ(CallFunction("mplay_init_tcpip", {RValue(address)}).Real(), 1.0);
  ASSERT_EQ(CallFunction("mplay_session_create", {RValue("solo"), RValue(0.0), RValue("me")}).Real(), 1.0);
  EXPECT_EQ(CallFunction("mplay_session_status", {}).Real(), 1.0);
  // A second session cannot be created while one is open.
  EXPECT_EQ(CallFunction("mplay_session_create", {RValue("again"), RValue(0.0), RValue("me")}).Real(), 0.0);
  // 1000001 lies outside the shared data's indices, and 10 is inside but never written.
  EXPECT_EQ(CallFunction("mplay_data_read", {RValue(1000001.0)}).Real(), 0.0);
  EXPECT_EQ(CallFunction("mplay_data_read", {RValue(10.0)}).Real(), 0.0);
  EXPECT_EQ(CallFunction("mplay_data_write", {RValue(1000001.0), RValue(1.0)}).Real(), 0.0);
  EXPECT_EQ(CallFunction("mplay_data_write", {RValue(3.0), RValue("v")}).Real(), 1.0);
  EXPECT_EQ(CallFunction("mplay_data_read", {RValue(3.0)}).Str(), "v");
  EXPECT_EQ(CallFunction("mplay_player_find", {}).Real(), 1.0);
  // The lone local player is index 0, with id 1.
  EXPECT_EQ(CallFunction("mplay_player_name", {RValue(0.0)}).Str(), "me");
  EXPECT_EQ(CallFunction("mplay_player_id", {RValue(0.0)}).Real(), 1.0);
  // A message to a name no player has fails; one sent to index 0 succeeds but is not queued back
  // for the sender.
  EXPECT_EQ(CallFunction("mplay_message_send", {RValue("nobody"), RValue(1.0), RValue(1.0)}).Real(), 0.0);
  EXPECT_EQ(CallFunction("mplay_message_send", {RValue(0.0), RValue(1.0), RValue(1.0)}).Real(), 1.0);
  EXPECT_EQ(CallFunction("mplay_message_count", {RValue(0.0)}).Real(), 0.0); // not back to the sender
  // Sent to "me" by name, the message is queued and can be received by that name, giving id 4.
  EXPECT_EQ(CallFunction("mplay_message_send", {RValue("me"), RValue(4.0), RValue(2.0)}).Real(), 1.0);
  EXPECT_EQ(CallFunction("mplay_message_receive", {RValue("me")}).Real(), 1.0);
  EXPECT_EQ(CallFunction("mplay_message_id", {}).Real(), 4.0);
  EXPECT_EQ(CallFunction("mplay_message_name", {}).Str(), "me");
  // Ending the session leaves the connection open at status 2.
  CallFunction("mplay_session_end", {});
  EXPECT_EQ(CallFunction("mplay_session_status", {}).Real(), 0.0);
  EXPECT_EQ(CallFunction("mplay_connect_status", {}).Real(), 2.0);
}

} // namespace
} // namespace vl
