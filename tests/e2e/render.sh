#!/usr/bin/env bash
# The real window: keepline draws with Mesa's software GL under a private X server, takes
# screenshots, and the pixels are checked where the camera must have put things.
# Usage: render.sh KEEPLINE PNGPROBE XGRAB (starts xvfb-run itself).
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
PROBE=${2:?path to pngprobe}
XGRAB=${3:?path to xgrab}
DATA="$WORK/data"
FIXTURE=tests/e2e/fixtures/render
export SDL_AUDIODRIVER=dummy

green() { echo "g > r + 40 && g > b + 40"; }

# A top-down orthographic camera over a 10x10 ground: 18 pixels per unit, the origin at the
# centre of the 320x180 window, +X right, +Z up the screen. A 2-unit red box at (-3, 1), a
# ball at (4, -2), the sun shining along +X so the box's shadow falls to its right.
for q in 0 4; do
  s=$(script "quality$q" "[{\"at\": 0, \"quality\": $q}]")
  shot="$WORK/top$q.png"
  expect_run 0 --content "$FIXTURE" --scene 0 --window 320x180 --frames 3 --script "$s" --screenshot "$shot" \
    --data-dir "$DATA"
  [ -f "$shot" ] || { echo "FAIL: no screenshot at quality $q"; failures=$((failures + 1)); continue; }
  read -r w h <<<"$("$PROBE" "$shot" size)"
  [ "$w $h" = "320 180" ] || { echo "FAIL: quality $q screenshot is ${w}x$h"; failures=$((failures + 1)); }
  expect_pixel "$shot" 200 150 "$(green)"                     # open ground
  expect_pixel "$shot" 20 90 "!($(green))"                     # beyond the ground's edge
  expect_pixel "$shot" 106 108 "r > 150 && g < 80 && b < 80"   # the box, seen from above
  expect_pixel "$shot" 232 54 "b > 120 && b > r + 60 && b > g + 60"  # the ball
  read -r _ openGreen _ <<<"$("$PROBE" "$shot" pixel 142 150)"
  if [ "$q" = 0 ]; then
    expect_pixel "$shot" 142 108 "g > $openGreen - 8"  # level 0 has no shadows
  else
    expect_pixel "$shot" 142 108 "$(green) && g < $openGreen - 40"  # in the box's shadow
    expect_pixel "$shot" 190 108 "g > $openGreen - 8"               # past the shadow's end
  fi
done

# A perspective camera looking 45 degrees down at the origin puts the box there at the centre
# of the screen, the ground below it.
shot="$WORK/perspective.png"
expect_run 0 --content "$FIXTURE" --scene 1 --window 320x180 --frames 2 --screenshot "$shot" --data-dir "$DATA"
expect_pixel "$shot" 160 104 "r > 150 && g > 150 && b < 90"  # its lit top
expect_pixel "$shot" 160 20 "$(green)"
expect_pixel "$shot" 40 160 "$(green)"

# From the second frame on the driver builds, one a frame, the programs the scene may need
# later, with draws of no size that must leave no pixel: the instanced rectangles (frame 2), the
# transparent meshes (3) and the sprites of the scene's images (4; here one hidden image, whose
# sides are no powers of two). This still scene's frames after them are its first.
expect_run 0 --content "$FIXTURE" --scene 1 --window 320x180 --frames 1 --screenshot "$WORK/first.png" --data-dir "$DATA"
for frames in 2 3 4 5; do
  expect_run 0 --content "$FIXTURE" --scene 1 --window 320x180 --frames $frames --screenshot "$WORK/later.png" \
    --data-dir "$DATA"
  differ=$("$PROBE" "$WORK/later.png" differ "$WORK/first.png" 0)
  [ "$differ" = 0 ] || { echo "FAIL: $differ pixels of frame $frames differ from the first"; failures=$((failures + 1)); }
done

# The interface over a black screen at half the reference size (a canvas unit is half a pixel):
# a magenta image covers exactly its rectangle, an image in a group at alpha 0.5 shows at half
# strength, and two labels of the same size: "GIS" and "ĞİŞ", whose breve and dot reach above
# the capitals and whose cedilla hangs below them (letters, not boxes of a missing glyph).
shot="$WORK/ui.png"
expect_run 0 --content "$FIXTURE" --scene 2 --window 640x360 --frames 2 --screenshot "$shot" --data-dir "$DATA"
[ "$("$PROBE" "$shot" count 0 0 640 360 255 0 255 10)" = 5000 ] ||
  { echo "FAIL: the magenta image does not cover 100x50 pixels"; failures=$((failures + 1)); }
[ "$("$PROBE" "$shot" bounds 0 0 640 360 255 0 255 10)" = "50 75 149 124" ] ||
  { echo "FAIL: the magenta image is not at 50,75-149,124"; failures=$((failures + 1)); }
expect_pixel "$shot" 100 250 "r > 100 && r < 160 && g < 10 && b < 10"
read -r _ plainBottom _ plainTop <<<"$("$PROBE" "$shot" bounds 200 175 300 100 255 255 255 60)"
read -r _ turkishBottom _ turkishTop <<<"$("$PROBE" "$shot" bounds 200 50 300 100 255 255 255 60)"
# Rectangles centred at y = 225 and y = 100; letters are measured from there.
if ! ((turkishTop - 100 > plainTop - 225 + 6 && turkishBottom - 100 < plainBottom - 225 - 4)); then
  echo "FAIL: ĞİŞ spans $turkishBottom..$turkishTop around 100, GIS $plainBottom..$plainTop around 225"
  failures=$((failures + 1))
fi
lit=$("$PROBE" "$shot" count 200 50 300 100 255 255 255 60)
((lit > 300 && lit < 6000)) || { echo "FAIL: ĞİŞ has $lit lit pixels"; failures=$((failures + 1)); }

# The script's screenshot is the last finished frame, at the window's size. (Frames enough
# for 0.05 s even when they are quick: with the driver's shader cache warm, ten frames of this
# small window can be over in less.)
s=$(script shot "[{\"at\": 0.05, \"screenshot\": \"$WORK/scripted.png\"}]")
expect_run 0 --content "$FIXTURE" --window 160x90 --frames 100 --script "$s" --data-dir "$DATA"
[ "$("$PROBE" "$WORK/scripted.png" size 2>&1)" = "160 90" ] ||
  { echo "FAIL: the scripted screenshot is missing or has the wrong size"; failures=$((failures + 1)); }
expect_pixel "$WORK/scripted.png" 53 54 "r > 150 && g < 80"  # the box, 9 pixels per unit

# What the window shows is the frame the screenshots read, the right way up and in its own
# colours: the frame buffer reaches the window as a copy of its rows, whose order and byte layout
# the renderer chooses for that. A still scene, so every frame is the same.
# (The last action, which changes nothing, keeps the run going until it is ended.)
# Twice: through EGL, which the window asks for first, and through GLX on a system whose EGL
# library cannot be loaded.
for egl in "" "$WORK/no-such-libEGL.so"; do
  s=$(script windowShot "[{\"at\": 0, \"quality\": 1}, {\"at\": 0.5, \"screenshot\": \"$WORK/inside.png\"},
    {\"at\": 25, \"quality\": 1}]")
  rm -f "$WORK/inside.png" "$WORK/window.png"
  env ${egl:+SDL_VIDEO_EGL_DRIVER="$egl"} \
    "$KEEPLINE" --content "$FIXTURE" --scene 1 --window 320x180 --seconds 30 --script "$s" --data-dir "$DATA" \
    >"$WORK/out" 2>"$WORK/err" &
  game=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Keepline$' | head -1)
  for _ in $(seq 100); do [ -s "$WORK/inside.png" ] && break; sleep 0.1; done
  sleep 0.5  # a few more frames: the window holds one presented after the screenshot
  if [ -z "$wid" ] || [ ! -s "$WORK/inside.png" ]; then
    echo "FAIL: no window or no screenshot for the window check${egl:+ (without EGL)}"
    failures=$((failures + 1))
  elif ! "$XGRAB" "$wid" "$WORK/window.png"; then
    echo "FAIL: the window could not be read"
    failures=$((failures + 1))
  else
    differ=$("$PROBE" "$WORK/window.png" differ "$WORK/inside.png" 2)
    [ "$differ" = 0 ] || {
      echo "FAIL: $differ pixels of the window differ from the screenshot${egl:+ (without EGL)}"
      failures=$((failures + 1))
    }
    expect_pixel "$WORK/window.png" 160 104 "r > 150 && g > 150 && b < 90"  # the box's lit top, as above
    expect_pixel "$WORK/window.png" 160 20 "$(green)"
  fi
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
done

# Sound goes through SDL_mixer (the dummy driver here); without a sound device the run goes
# on silently after one line saying so.
expect_run 0 --content "$FIXTURE" --window 64x64 --frames 2 --data-dir "$DATA"
if grep -q "playing silently" "$WORK/err"; then echo "FAIL: the dummy sound driver was refused"; failures=$((failures + 1)); fi
SDL_AUDIODRIVER=no-such-driver expect_run 0 --content "$FIXTURE" --window 64x64 --frames 2 --data-dir "$DATA"
[ "$(grep -c "playing silently" "$WORK/err")" = 1 ] ||
  { echo "FAIL: no single line about playing silently"; failures=$((failures + 1)); }

# Screenshots need a window, a place to go and a frame; quality levels are 0 to 4.
expect_run 2 --headless --screenshot "$WORK/x.png" --data-dir "$DATA"
expect_err "cannot be used with --headless"
s=$(script headlessShot "[{\"at\": 0, \"screenshot\": \"$WORK/y.png\"}]")
expect_run 1 --headless --frames 3 --script "$s" --content "$FIXTURE" --data-dir "$DATA"
expect_err "a screenshot needs the window"
expect_run 1 --content "$FIXTURE" --window 64x64 --frames 1 --screenshot "$WORK/no/such/dir/z.png" --data-dir "$DATA"
expect_err "cannot write the screenshot"
s=$(script early "[{\"at\": 0, \"screenshot\": \"$WORK/early.png\"}]")
expect_run 1 --content "$FIXTURE" --window 64x64 --frames 1 --script "$s" --data-dir "$DATA"
expect_err "no frame has been drawn yet"
s=$(script badQuality '[{"at": 0, "quality": 7}]')
expect_run 2 --content "$FIXTURE" --window 64x64 --frames 1 --script "$s" --data-dir "$DATA"
expect_err "quality level 0 to 4"

finish
