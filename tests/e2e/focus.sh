#!/usr/bin/env bash
# The game saves the player's progress when its window loses focus (a phone going to its home
# screen): under a private X server, level 1 runs in the window, xdotool moves the X input focus
# to it and then away, and the progress files appear while the game still runs.
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
DATA="$WORK/data"

"$KEEPLINE" --scene 1 --window 640x360 --seconds 12 --data-dir "$DATA" --log "$WORK/log" 2>"$WORK/err" &
game=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --pid "$game" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no window"; failures=$((failures + 1)); }
sleep 2  # the level has started
if ls "$DATA"/Progress_*.pso >/dev/null 2>&1; then
  echo "FAIL: progress was saved before the focus left"
  failures=$((failures + 1))
fi
xdotool windowfocus --sync "$window"
xdotool windowfocus "$(xdotool search --maxdepth 0 --name '')"  # the root window: the game loses focus
for _ in $(seq 50); do
  [ -f "$DATA/Progress_2.pso" ] && break
  sleep 0.1
done
if ! kill -0 "$game" 2>/dev/null; then
  echo "FAIL: the game ended before the focus left it"
  failures=$((failures + 1))
fi
for i in 0 1 2; do
  [ -f "$DATA/Progress_$i.pso" ] || { echo "FAIL: no Progress_$i.pso after the focus loss"; failures=$((failures + 1)); }
done
if [ "$(tr '\n' ' ' <"$WORK/log")" != "0 1 2 " ]; then
  echo "FAIL: the focus loss should log one line per saved file:"
  sed 's/^/  /' "$WORK/log"
  failures=$((failures + 1))
fi
wait "$game" || { echo "FAIL: keepline exited $?"; sed 's/^/  stderr: /' "$WORK/err"; failures=$((failures + 1)); }
finish
