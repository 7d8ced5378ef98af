#!/usr/bin/env bash
# Messages between two vlrun processes on this computer (127.0.0.1): throughput in batches of 1,000
# acknowledged as a whole (the last always guaranteed), and the round trip of one message answered at once, each guaranteed and
# plain. Every figure is a whole run of both processes less a run that only joins, so that starting
# and joining do not count.
# Usage: bench/multiplayer.sh BUILD_DIR [BATCHES] [ROUND_TRIPS]
set -euo pipefail
build=$(realpath "${1:?the build folder with vlrun and vlpack}")
batches=${2:-100}
trips=${3:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
# parameter 3: batches (each 1,000 messages) or round trips; 4: 1 guaranteed, 0 plain; 5: flood or ping.
cat > "$work/game/game.json" <<'JSON'
{"objects": [{"name": "obj", "events": [
  {"type": "create", "actions": [{"code": "set_automatic_draw(false); role = parameter_string(1); total = real(parameter_string(3)); guar = real(parameter_string(4)); kind = parameter_string(5); done = 0; got = 0; mplay_init_tcpip('127.0.0.1:' + parameter_string(2)); if (role == 'host') mplay_session_create('bench', 2, 'a'); else { repeat (10) if (mplay_session_find() > 0) break; mplay_session_join(0, 'b'); }"}]},
  {"type": "step", "actions": [{"code": "if (role == 'host') { if (total == 0) { if (mplay_message_receive(0)) game_end(); exit; } if (mplay_player_find() < 2 && done == 0) exit; if (done >= total) { if (mplay_player_find() == 1) game_end(); exit; } if (kind == 'flood') { if (done == 0 || mplay_message_receive(0)) { for (i = 0; i < 999; i += 1) { if (guar) mplay_message_send_guaranteed(0, i, 1); else mplay_message_send(0, i, 1); } mplay_message_send_guaranteed(0, 999, 1); done += 1; } } else if (done == 0 || mplay_message_receive(0)) { if (guar) mplay_message_send_guaranteed(0, 1, 1); else mplay_message_send(0, 1, 1); done += 1; } } else { if (total == 0) { mplay_message_send_guaranteed(0, 1, 1); game_end(); exit; } if (kind == 'flood') { while (mplay_message_receive(0)) { got += 1; if (mplay_message_id() == 999) { mplay_message_send_guaranteed(0, 1, 1); done += 1; } } if (done >= total) { show_debug_message('arrived ' + string(got)); game_end(); } } else { while (mplay_message_receive(0)) { if (guar) mplay_message_send_guaranteed(0, 1, 1); else mplay_message_send(0, 1, 1); done += 1; } if (done >= total) game_end(); } }"}]}]}],
 "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]}
JSON
"$build/vlpack" "$work/game" -o "$work/game.vlg" >/dev/null
cd "$work"
port=$((30000 + $$ % 20000))
# Prints the milliseconds a pair takes.
pair() {
  local start end
  start=$(date +%s%N)
  timeout 300 "$build/vlrun" --headless game.vlg -- host "$port" "$1" "$2" "$3" >host.out 2>&1 &
  sleep 0.2
  timeout 300 "$build/vlrun" --headless game.vlg -- join "$port" "$1" "$2" "$3" >join.out 2>&1
  wait
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
for guar in 1 0; do
  name=$([ "$guar" = 1 ] && echo guaranteed || echo plain)
  base=$(pair 0 "$guar" flood)
  flood=$(pair "$batches" "$guar" flood)
  arrived=$(sed -n 's/arrived //p' join.out)
  awk -v n=$((batches * 1000)) -v a="${arrived:-0}" -v ms=$((flood - base)) -v kind="$name" \
    'BEGIN { printf "%s: %d messages in %d ms: %.0f per second, %.1f %% arrived\n", kind, n, ms, n / (ms / 1000), 100 * a / n }'
  base=$(pair 0 "$guar" ping)
  ping=$(pair "$trips" "$guar" ping)
  awk -v n="$trips" -v ms=$((ping - base)) -v kind="$name" \
    'BEGIN { printf "%s: round trip %.1f us over %d\n", kind, 1000 * ms / n, n }'
done
