#!/usr/bin/env bash
# World-space health bars in the real window (Mesa's software GL under a private X server):
# their plain rectangles are drawn as one instanced batch, which must put every back and fill
# exactly where the canvas lays them out. A top-down orthographic camera, 18 pixels per unit,
# the origin at the centre of the 320x180 window; two bars of 5 x 1 units facing it: one whose
# fill is scaled to half by its transform, one filled to a quarter by the image's own fill.
# Usage: bars.sh KEEPLINE PNGPROBE (starts xvfb-run itself).
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
PROBE=${2:?path to pngprobe}
DATA="$WORK/data"
export SDL_AUDIODRIVER=dummy

shot="$WORK/bars.png"
expect_run 0 --content tests/e2e/fixtures/render --scene 3 --window 320x180 --frames 3 --screenshot "$shot" \
  --data-dir "$DATA"
# The half fill: 45 x 18 pixels from the bar's left edge (x 115, 2.5 units left of the centre).
[ "$("$PROBE" "$shot" bounds 0 0 320 180 64 224 64 40)" = "115 81 159 98" ] ||
  { echo "FAIL: the scaled fill is not at 115,81-159,98"; failures=$((failures + 1)); }
[ "$("$PROBE" "$shot" count 0 0 320 180 64 224 64 40)" = 810 ] ||
  { echo "FAIL: the scaled fill does not cover 45x18 pixels"; failures=$((failures + 1)); }
# The quarter fill, 3 units further down the screen: 22 of the bar's 90 pixels.
[ "$("$PROBE" "$shot" bounds 0 0 320 180 224 32 32 40)" = "115 27 136 44" ] ||
  { echo "FAIL: the quarter fill is not at 115,27-136,44"; failures=$((failures + 1)); }
# The backs show beside the fills, out to the bars' right edges.
[ "$("$PROBE" "$shot" bounds 0 0 320 180 48 48 48 10)" = "137 27 204 98" ] ||
  { echo "FAIL: the backs do not end at x 204"; failures=$((failures + 1)); }
expect_pixel "$shot" 195 90 "r < 60 && g < 60 && b < 60"
expect_pixel "$shot" 150 36 "r < 60 && g < 60 && b < 60"

finish
