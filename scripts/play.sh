#!/usr/bin/env bash
# Installs what is needed, builds vlrun and plays the bundled example game, Star Catcher.
# Options go to vlrun; with --headless alone the game plays its recorded demo for 900 steps, with
# the seed it was recorded with, and the last frame is kept as a picture.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_TESTS=OFF -DVL_BENCH=OFF
cmake --build build/release --target vlrun examples
args=("$@")
shot=
if [[ " $* " == *" --headless "* && " $* " != *" --replay "* && " $* " != *" --steps "* ]]; then
  shot=build/release/arcade-last-frame.png
  args+=(--replay examples/arcade/demo.replay --steps 900 --seed 1 --screenshot "900:$shot")
fi
status=0
build/release/vlrun "${args[@]}" build/release/examples/arcade.vlg || status=$?
if [[ -n "$shot" && -f "$shot" ]]; then echo "the last frame: $shot"; fi
exit "$status"
