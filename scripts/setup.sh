#!/usr/bin/env bash
# Installs the Debian packages vlrun needs: with --play only what building and playing need,
# otherwise also what testing, benchmarking and fuzzing need. Idempotent; run as root (or through
# sudo) on Debian 12. The CTest setup_covers_build checks that these lists cover what the build uses.
set -euo pipefail
play_packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  zlib1g-dev libpng-dev libjpeg-dev libgif-dev
  libsdl2-dev libgl-dev libegl-dev libopengl-dev libgl1-mesa-dri
  libgles-dev # OpenGL ES 3.0, which the renderer also runs on with VL_GL=es, as the browser build will
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 libffi-dev
  libsndfile1-dev libspeexdsp-dev libfluidsynth-dev timgm6mb-soundfont
  libsox-dev # sound effects
  libcdio-dev libcdio-paranoia-dev # CD audio
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev # video splash screens
  libimgui-dev # the debug window
  libenet-dev # multiplayer sessions
  nlohmann-json3-dev libfmt-dev libcli11-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev lua5.4 xvfb xauth x11-apps xfonts-base
  love # the particle benchmark's peer
)
wanted=("${play_packages[@]}")
[ "${1:-}" = "--play" ] || wanted+=("${test_packages[@]}")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
