#!/usr/bin/env bash
# What a message dialog left open costs: a game shows one at its start in a window (SDL's offscreen
# driver, so no display is needed); the processor time vlrun uses over the following seconds is
# printed as a share of one core. The target is under 2 %.
# Usage: bench/dialog_idle.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(realpath "${1:?the build folder with vlrun and vlpack}")
seconds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cat > "$work/game/game.json" <<'JSON'
{"objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code": "show_message('Left open')"}]}]}],
 "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]}
JSON
"$build/vlpack" "$work/game" -o "$work/game.vlg" >/dev/null
cd "$work"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/vlrun" --dialogs draw game.vlg &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 2 # loading and the first frame
before=$(ticks)
sleep "$seconds"
after=$(ticks)
kill -TERM "$pid"
wait "$pid" || true
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "dialog left open: %.2f %% of one core over %d s\n", 100 * t / hz / s, s }'
