// Two or three vlrun processes play one game together over 127.0.0.1, each in a folder of its own.
// Each run is bounded twice: the game's steps and the real time `timeout` gives it.
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <algorithm>
#include <enet/enet.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace vl {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The players' scripts; the role and scenario come from the command line, after the port. Both
// sides of `&&` are always evaluated, so a receive, which takes a message, sits in an `if` of its
// own behind the state it belongs to.
const char* const kScripts[][2] = {
    {"say", "show_debug_message(argument0)"},
    {"players_text", R"(var n, s, i; n = mplay_player_find(); s = string(n) + ':';
for (i = 0; i < n; i += 1) s += ' ' + mplay_player_name(i) + ' ' + string(mplay_player_id(i));
return s;)"},
    {"find_and_join", R"(var n; n = 0;
repeat (10) { n = mplay_session_find(); if (n > 0) break; }
if (n == 0) return 0;
return mplay_session_join(0, argument0);)"},
    {"msg_text", R"(var v; v = mplay_message_value();
if (is_string(v) && string_length(v) > 100) v = 'len ' + string(string_length(v));
return string(mplay_message_id()) + ' ' + string(v) + ' from ' + mplay_message_name() + ' ' + string(mplay_message_player());)"},

    {"exchange_host_create", "say('create ' + string(mplay_session_create('room', 0, 'alice')))"},
    {"exchange_host_step", R"(if (st == 0 && mplay_player_find() == 2) {
  say('host list ' + players_text());
  mplay_message_send_guaranteed('bob', 1, 'by name');
  mplay_message_send_guaranteed(mplay_player_id(1), 2, 'by id');
  mplay_message_send_guaranteed(0, 3, 3.5);
  mplay_message_send(0, 4, 'plain');
  mplay_message_send_guaranteed(0, 5, string_repeat('x', 32000));
  mplay_message_send_guaranteed(0, 6, string_repeat('y', 40000));
  say('to nobody ' + string(mplay_message_send('carol', 7, 0)));
  mplay_data_write(10, 'from host');
  mplay_message_send_guaranteed(0, 8, 'last');
  st = 1;
} else if (st == 1 && mplay_message_count(0) >= 3) {
  say('host counts ' + string(mplay_message_count(0)) + ' ' + string(mplay_message_count('bob')) + ' ' + string(mplay_message_count(1)));
  mplay_message_receive(0);
  say('host got ' + msg_text());
  mplay_message_clear(0);
  say('host after clear ' + string(mplay_message_count(0)));
  say('host data ' + string(mplay_data_read(11)));
  mplay_message_send_guaranteed(0, 9, 'bye');
  st = 2;
} else if (st == 2 && mplay_player_find() == 1) {
  say('host alone, sender now ' + mplay_message_name());
  mplay_end(); game_end();
})"},
    {"exchange_join_create",
     "say('join ' + string(find_and_join('bob'))); say('join list ' + players_text())"},
    {"exchange_join_step", R"(if (st == 0) { if (mplay_message_count(0) >= 7) {
  while (mplay_message_receive(0)) say('join got ' + msg_text());
  say('join data ' + string(mplay_data_read(10)));
  mplay_data_write(11, 'from bob');
  mplay_message_send_guaranteed('alice', 20, 'a');
  mplay_message_send_guaranteed(0, 21, 'b');
  mplay_message_send_guaranteed(1, 22, 'c');
  st = 1;
} } else if (mplay_message_receive(0)) {
  say('join got ' + msg_text());
  mplay_end(); game_end();
})"},

    {"limit_host_create", "say('create ' + string(mplay_session_create('full', 1, 'alice')))"},
    {"limit_host_step",
     "if (file_exists('stop')) { say('host players ' + string(mplay_player_find())); game_end(); }"},
    {"limit_join_create",
     "say('join ' + string(find_and_join('bob')) + ' status ' + string(mplay_session_status())); game_end()"},
    {"limit_join_step", ""},

    {"move_host_create", R"(mplay_session_mode(real(parameter_string(4)));
say('create ' + string(mplay_session_create('room', 0, 'alice'))))"},
    {"move_host_step", R"(if (st == 0 && mplay_player_find() == 2) {
  mplay_message_send_guaranteed(0, 9, 'bye');
  mplay_session_end();
  say('host left ' + string(mplay_session_status()));
  st = 1;
} else if (st == 1) {
  if (parameter_string(4) == '1') { say('rejoin ' + string(find_and_join('carol'))); say('carol list ' + players_text()); st = 2; }
  else { say('found after leaving ' + string(mplay_session_find())); game_end(); }
} else if (st == 2) {
  if (mplay_message_receive(0)) { say('carol got ' + msg_text()); game_end(); }
})"},
    {"move_join_create", "say('join ' + string(find_and_join('bob')))"},
    {"move_join_step",
     R"(if (st == 0 && mplay_message_receive(0)) { say('bob got ' + string(mplay_message_id()) + ' ' + mplay_message_value() + ' ' + string(mplay_message_player())); st = 1; }
else if (st == 1 && mplay_player_find() == 1) {
  say('bob alone ' + string(mplay_session_status())); st = 2;
  if (parameter_string(4) != '1') game_end();
} else if (st == 2 && mplay_player_find() == 2) {
  say('bob list ' + players_text()); mplay_message_send_guaranteed(0, 30, 'done'); game_end();
})"},

    {"loss_host_create", "say('create ' + string(mplay_session_create('lossy', 0, 'alice')))"},
    {"loss_host_step", R"(if (st == 0 && mplay_player_find() == 2) {
  for (i = 0; i < 200; i += 1) mplay_message_send_guaranteed(0, i, string(i));
  mplay_data_write(5, 'shared'); st = 1;
} else if (st == 1) { if (mplay_message_receive(0)) { say('host got ' + msg_text()); game_end(); } })"},
    {"loss_join_create", "say('join ' + string(find_and_join('bob')))"},
    {"loss_join_step", R"(if (st == 0 && mplay_message_count(0) >= 200) {
  ok = 1;
  for (i = 0; i < 200; i += 1) { mplay_message_receive(0); if (mplay_message_id() != i || mplay_message_value() != string(i)) ok = 0; }
  say('join in order ' + string(ok) + ' data ' + string(mplay_data_read(5)));
  mplay_message_send_guaranteed(0, 1, 'thanks'); st = 1;
} else if (st == 1 && mplay_player_find() == 1) game_end();)"},

    {"kill_host_create", "say('create ' + string(mplay_session_create('room', 0, 'alice')))"},
    {"kill_host_step",
     R"(if (st == 0 && mplay_player_find() == 2) { say('host sees ' + players_text()); st = 1; }
else if (st == 1 && mplay_player_find() == 1) { say('host alone'); game_end(); })"},
    {"kill_join_create", "say('join ' + string(find_and_join('bob')))"},
    {"kill_join_step", ""},

    {"bad_host_create",
     R"(say('bad port ' + string(mplay_init_tcpip('127.0.0.1:12ab')) + string(mplay_connect_status()));
mplay_end(); mplay_init_tcpip('127.0.0.1:' + parameter_string(2));
say('create ' + string(mplay_session_create('room', 0, 'alice'))))"},
    {"bad_host_step", "if (mplay_message_receive(0)) { say('host got ' + msg_text() + ', players ' + "
                      "string(mplay_player_find())); "
                      "game_end(); }"},
};

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

// The scripts, and `play` calling the one named by its argument.
std::string GameJson() {
  std::string scripts, play = "switch (argument0) {";
  for (const auto& [name, code] : kScripts) {
    scripts += "{\"name\": \"" + std::string(name) + "\", \"code\": " + JsonText(code) + "},\n";
    play += " case '" + std::string(name) + "': " + name + "(); break;";
  }
  scripts += "{\"name\": \"play\", \"code\": " + JsonText(play + " }") + "}";
  return R"j({"guid": "{00112233-4455-6677-8899-AABBCCDDEEFF}",
  "settings": {"display_errors": false, "write_errors": true}, "scripts": [)j" +
         scripts + R"j(],
  "objects": [{"name": "obj", "events": [
    {"type": "create", "actions": [{"code": "set_automatic_draw(false); role = parameter_string(1); scenario = parameter_string(3); st = 0; if (scenario == '') exit; if (scenario != 'bad') mplay_init_tcpip('127.0.0.1:' + parameter_string(2)); play(scenario + '_' + role + '_create')"}]},
    {"type": "step", "actions": [{"code": "play(scenario + '_' + role + '_step')"}]}]}],
  "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
}

// A port of this test process's own, so that tests running side by side never meet.
int Port(int k) {
  return 20000 + int(getpid() % 4000) * 8 + k;
}

class MultiplayerGame : public ::testing::Test {
protected:
  void SetUp() override {
    const RProcessResult packed = PlayProjectHeadless(GameJson(), dir.Path().string(), "--steps 1");
    ASSERT_EQ(packed.status, 0) << packed.err;
    // Each player plays a copy of its own: the files beside the game (the trace, the error log, the
    // flags the harness sets) are then its own.
    for (const char* who : {"host", "join"}) {
      fs::create_directories(dir.Path() / who);
      fs::copy_file(dir.Path() / "game.vlg", dir.Path() / who / "game.vlg");
    }
  }
  // A shell function `run FOLDER ROLE SCENARIO [MODE]` playing the game there, its output in
  // FOLDER/out, FOLDER/err and FOLDER/rc; `seen FOLDER LINE` waits for a line of its output.
  std::string Prelude(int port, const std::string& environment = "") const {
    return "cd " + Quote(dir.Path().string()) +
           " && run() { (cd \"$1\" && env TMPDIR=\"$PWD\" XDG_CONFIG_HOME=\"$PWD/config\" " + environment +
           " timeout 60 " + Quote(BuiltProgram("vlrun")) + " --headless --QXTrace --steps 5000000 game.vlg" +
           " -- \"$2\" " + std::to_string(port) + " \"$3\" \"$4\" >out 2>err; echo $? >rc); }" +
           " && seen() { for i in $(seq 600); do grep -qx \"$2\" \"$1/out\" 2>/dev/null && return 0; sleep "
           "0.1; done; "
           "return 1; } && ";
  }
  std::vector<std::string> Out(const char* who) const {
    return SplitLines(ReadFile(dir.Path() / who / "out"));
  }
  std::string Status(const char* who) const { return ReadFile(dir.Path() / who / "rc"); }
  std::string Trace(const char* who) const { return ReadFile(dir.Path() / who / "Trace.log"); }

  TScratchDir dir;
};

// Host and join: both see the player list; messages go by name, by id and to all, in the order sent,
// each with its sender's id, never back to the sender; the shared data goes both ways; a string of
// 32,000 bytes arrives whole and one of 40,000 as its first 32,000; counting and clearing by player;
// the sender of a message who has left is "(unknown)". The search writes its trace lines.
TEST_F(MultiplayerGame, TwoPlayersExchangeMessagesAndSharedData) {
  const RProcessResult r =
      RunCommand(Prelude(Port(0)) + "{ run host host exchange & } && seen host 'create 1' && "
                                    "run join join exchange; wait");
  EXPECT_EQ(Status("host"), "0\n") << ReadFile(dir.Path() / "host" / "err");
  EXPECT_EQ(Status("join"), "0\n") << ReadFile(dir.Path() / "join" / "err");
  EXPECT_EQ(Out("host"),
            (std::vector<std::string>{"create 1", "host list 2: alice 1 bob 2", "to nobody 0",
                                      "host counts 3 3 0", "host got 20 a from bob 2", "host after clear 0",
                                      "host data from bob", "host alone, sender now (unknown)"}));
  std::vector<std::string> join = Out("join");
  const std::string plain = "join got 4 plain from alice 1";
  ASSERT_EQ(std::count(join.begin(), join.end(), plain), 1) << r.err;
  std::erase(join, plain); // unreliable: its place among the others is not fixed
  EXPECT_EQ(join, (std::vector<std::string>{
                      "join 1", "join list 2: bob 2 alice 1", "join got 1 by name from alice 1",
                      "join got 2 by id from alice 1", "join got 3 3.50 from alice 1",
                      "join got 5 len 32000 from alice 1", "join got 6 len 32000 from alice 1",
                      "join got 8 last from alice 1", "join data from host", "join got 9 bye from alice 1"}));
  const std::string trace = Trace("join");
  EXPECT_NE(trace.find("EnumSessonsCallback - found room\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("EnumSessionsCallback - Timeout\n"), std::string::npos);
}

// A session for one player refuses a second.
TEST_F(MultiplayerGame, TheHostRefusesJoinsBeyondItsLimit) {
  RunCommand(Prelude(Port(1)) + "{ run host host limit & } && seen host 'create 1' && run join join limit; "
                                "touch host/stop; wait");
  EXPECT_EQ(Out("join"), (std::vector<std::string>{"join 0 status 0"}));
  EXPECT_EQ(Out("host"), (std::vector<std::string>{"create 1", "host players 1"}));
}

// With the session mode set, the host's leaving hands the session to the other player, who keeps
// its id and is found and joined there; without it, the session ends for everyone.
TEST_F(MultiplayerGame, TheHostMovesOrTheSessionEndsAsTheModeSays) {
  RunCommand(Prelude(Port(2)) +
             "{ run host host move 1 & } && seen host 'create 1' && run join join move 1; wait");
  EXPECT_EQ(Out("host"),
            (std::vector<std::string>{"create 1", "host left 0", "rejoin 1", "carol list 2: carol 3 bob 2",
                                      "carol got 30 done from bob 2"}))
      << ReadFile(dir.Path() / "host" / "err");
  EXPECT_EQ(Out("join"), (std::vector<std::string>{"join 1", "bob got 9 bye 1", "bob alone 2",
                                                   "bob list 2: bob 2 carol 3"}));

  RunCommand(Prelude(Port(3)) +
             "{ run host host move 0 & } && seen host 'create 1' && run join join move 0; wait");
  EXPECT_EQ(Out("host"), (std::vector<std::string>{"create 1", "host left 0", "found after leaving 0"}));
  EXPECT_EQ(Out("join"), (std::vector<std::string>{"join 1", "bob got 9 bye 1", "bob alone 2"}));
}

// A tenth of the datagrams each side receives is lost: guaranteed messages all arrive, in order.
TEST_F(MultiplayerGame, GuaranteedMessagesArriveUnderPacketLoss) {
  RunCommand(Prelude(Port(4), "VLRUN_NET_LOSS=10") +
             "{ run host host loss & } && seen host 'create 1' && run join join loss; wait");
  EXPECT_EQ(Out("join"), (std::vector<std::string>{"join 1", "join in order 1 data shared"}));
  EXPECT_EQ(Out("host"), (std::vector<std::string>{"create 1", "host got 1 thanks from bob 2"}));
}

// A player killed in the middle of the session leaves it: the host's list loses it.
TEST_F(MultiplayerGame, APlayerKilledMidSessionLeavesCleanly) {
  RunCommand(Prelude(Port(5)) +
             "{ run host host kill & } && seen host 'create 1' && "
             "{ (cd join && exec env TMPDIR=\"$PWD\" XDG_CONFIG_HOME=\"$PWD/config\" " +
             Quote(BuiltProgram("vlrun")) + " --headless --steps 50000000 game.vlg -- join " +
             std::to_string(Port(5)) + " kill >out 2>err) & } && seen join 'join 1' && kill -9 $! ; wait");
  EXPECT_EQ(Out("host"), (std::vector<std::string>{"create 1", "host sees 2: alice 1 bob 2", "host alone"}));
  EXPECT_EQ(Status("host"), "0\n");
}

// A hostile peer: raw datagrams and packets that are not what they claim, before and after it
// joins, are dropped and traced; the game goes on and takes the one good message. A port that is
// not a number is an error that opens nothing.
TEST_F(MultiplayerGame, MalformedPacketsAreDroppedAndTraced) {
  ASSERT_EQ(enet_initialize(), 0);
  const int port = Port(6);
  RunCommand(Prelude(port) + "{ run host host bad & } && seen host 'create 1'");
  std::vector<std::vector<uint8_t>> bad;
  for (const auto& entry : fs::directory_iterator(SourceFile("tests/fuzz/corpus/fuzz_session_packet"))) {
    if (entry.path().filename().string().rfind("bad_", 0) != 0) continue;
    const std::string bytes = ReadFile(entry.path());
    bad.emplace_back(bytes.begin(), bytes.end());
  }
  ASSERT_GE(bad.size(), 6u);
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = uint16_t(port);
  // Raw datagrams to the session's port, marked as searches are.
  const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  for (std::vector<uint8_t> datagram : bad) {
    datagram.insert(datagram.begin(), {'v', 'l', 'm', 'p'});
    ENetBuffer buffer{datagram.data(), datagram.size()};
    enet_socket_send(socket, &address, &buffer, 1);
  }
  enet_socket_destroy(socket);

  ENetHost* peer = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetPeer* host = enet_host_connect(peer, &address, 2, 0);
  ENetEvent e;
  const auto until = [&](ENetEventType type) {
    for (int k = 0; k < 300; ++k) {
      if (enet_host_service(peer, &e, 10) > 0) {
        if (e.type == type) return true;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
    }
    return false;
  };
  const auto send = [&](const std::vector<uint8_t>& bytes) {
    enet_peer_send(host, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(peer);
  };
  ASSERT_TRUE(until(ENET_EVENT_TYPE_CONNECT));
  for (const std::vector<uint8_t>& b : bad) send(b); // before joining
  std::vector<uint8_t> join = {3,    0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  // The join must name the session the host answers searches with: ask it.
  {
    const ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    std::vector<uint8_t> ask = {'v', 'l', 'm', 'p', 1};
    ask.insert(ask.end(), join.begin() + 1, join.end());
    ENetBuffer buffer{ask.data(), ask.size()};
    enet_socket_send(probe, &address, &buffer, 1);
    uint8_t answer[600];
    ENetBuffer in{answer, sizeof answer};
    ENetAddress from;
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    ASSERT_EQ(enet_socket_wait(probe, &wait, 3000), 0);
    ASSERT_GT(enet_socket_receive(probe, &from, &in, 1), 25);
    join.insert(join.end(), answer + 21, answer + 25); // the instance
    enet_socket_destroy(probe);
  }
  join.insert(join.end(), {0, 0, 0, 0, 4, 0, 'e', 'v', 'i', 'l'});
  send(join);
  ASSERT_TRUE(until(ENET_EVENT_TYPE_RECEIVE));
  EXPECT_EQ(e.packet->data[0], 4); // welcome
  enet_packet_destroy(e.packet);
  for (const std::vector<uint8_t>& b : bad) send(b); // as a player
  send({7, 0x7F, 0, 0, 0, 1, 0, 0, 0, 1, 77, 0, 0, 0, 1, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
  until(ENET_EVENT_TYPE_DISCONNECT);
  enet_host_destroy(peer);
  for (int k = 0; k < 100 && Status("host").empty(); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

  EXPECT_EQ(Out("host"), (std::vector<std::string>{"bad port 00", "create 1",
                                                   "host got 77 hello from evil 2, players 2"}));
  EXPECT_NE(ReadFile(dir.Path() / "host" / "game_errors.log")
                .find("The port in \"127.0.0.1:12ab\" must be a whole number from 0 to 65535."),
            std::string::npos);
  const std::string trace = Trace("host");
  size_t drops = 0;
  for (size_t at = 0; (at = trace.find("Multiplayer - dropped a malformed", at)) != std::string::npos; ++at)
    ++drops;
  EXPECT_GE(drops, bad.size() * 2) << trace;
}

} // namespace
} // namespace vl
