#!/usr/bin/env bash
# Installs what is needed, builds vlrun and plays the bundled example game, Star Catcher.
# Options go to vlrun; with --headless alone the game plays its recorded demo for 900 steps, with
# the seed it was recorded with.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_TESTS=OFF -DVL_BENCH=OFF
cmake --build build/release --target vlrun examples
args=("$@")
if [[ " $* " == *" --headless "* && " $* " != *" --replay "* && " $* " != *" --steps "* ]]; then
  args+=(--replay examples/arcade/demo.replay --steps 900 --seed 1)
fi
exec build/release/vlrun "${args[@]}" build/release/examples/arcade.vlg
