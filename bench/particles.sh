#!/usr/bin/env bash
# The same particle scene in vlrun and in LÖVE 11.4's ParticleSystem, as each one's users write it:
# one system, one type with a 16 x 16 image shrinking to 8 x 8 and fading over a life of 100 steps,
# emitted over the whole 1280 x 1024 window at a rate holding N alive. Both draw on Mesa's llvmpipe
# with one rasterizing thread, on Xvfb, without waiting (vlrun's room speed is above the frame rate,
# LÖVE has vsync off); vlrun runs headless too. Prints the processor time per frame of each whole
# process over FRAMES frames, filling included.
# Usage: bench/particles.sh BUILD_DIR [FRAMES]
set -euo pipefail
build=$(realpath "${1:?the build folder with vlrun and vlpack}")
frames=${2:-400}
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy
sleep 1

# The game: the image is a white disk drawn into a surface, as a game without files would make it.
game() {
  local n=$1
  mkdir -p "$work/game$n"
  cat > "$work/game$n/game.json" <<JSON
{"objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code":
  "var s, spr, t, e; s = surface_create(16, 16); surface_set_target(s); draw_clear_alpha(c_black, 0); draw_set_color(c_white); draw_circle(8, 8, 7.5, false); surface_reset_target(); spr = sprite_create_from_surface(s, 0, 0, 16, 16, false, false, 8, 8); ps = part_system_create(); t = part_type_create(); part_type_sprite(t, spr, false, false, false); part_type_size(t, 1, 1, -0.5 / 100, 0); part_type_alpha2(t, 1, 0); part_type_life(t, 100, 100); part_type_speed(t, 1, 2, 0, 0); part_type_direction(t, 0, 360, 0, 0); e = part_emitter_create(ps); part_emitter_region(ps, e, 0, 1280, 0, 1024, 0, 0); part_emitter_stream(ps, e, t, $n / 100)"}]}]}],
 "rooms": [{"name": "rm", "width": 1280, "height": 1024, "speed": 10000, "colour": 0, "show_colour": true,
            "instances": [{"x": 0, "y": 0, "object": "obj"}]}]}
JSON
  "$build/vlpack" "$work/game$n" -o "$work/game$n.vlg" >/dev/null
}

love_game() {
  local n=$1
  mkdir -p "$work/love$n"
  cat > "$work/love$n/main.lua" <<LUA
local ps, frame = nil, 0
function love.load()
  love.window.setMode(1280, 1024, {vsync = 0})
  local canvas = love.graphics.newCanvas(16, 16)
  love.graphics.setCanvas(canvas)
  love.graphics.circle("fill", 8, 8, 7.5)
  love.graphics.setCanvas()
  local image = love.graphics.newImage(canvas:newImageData())
  ps = love.graphics.newParticleSystem(image, $n)
  ps:setParticleLifetime(100 / 60)
  ps:setEmissionRate($n * 60 / 100)
  ps:setEmissionArea("uniform", 640, 512)
  ps:setPosition(640, 512)
  ps:setSizes(1, 0.5)
  ps:setColors(1, 1, 1, 1, 1, 1, 1, 0)
  ps:setSpeed(60, 120)
  ps:setSpread(2 * math.pi)
end
function love.update()
  ps:update(1 / 60)
  frame = frame + 1
  if frame >= $frames then love.event.quit() end
end
function love.draw()
  love.graphics.draw(ps)
end
LUA
}

# Processor time (user + system) of a whole command, in seconds.
cpu() {
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}'
}

printf '%-8s %16s %16s %18s\n' particles "LOVE ms/frame" "vlrun ms/frame" "headless ms/frame"
for n in 10000 100000; do
  game "$n"
  love_game "$n"
  love_cpu=$(cd "$work" && DISPLAY=$display cpu love "love$n")
  vl_cpu=$(cd "$work" && DISPLAY=$display cpu "$build/vlrun" --steps "$frames" "game$n.vlg")
  headless_cpu=$(cd "$work" && cpu "$build/vlrun" --headless --steps "$frames" "game$n.vlg")
  awk -v n="$n" -v l="$love_cpu" -v v="$vl_cpu" -v h="$headless_cpu" -v f="$frames" \
    'BEGIN { printf "%-8d %16.2f %16.2f %18.2f\n", n, 1000 * l / f, 1000 * v / f, 1000 * h / f }'
done
