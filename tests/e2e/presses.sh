# Helpers for e2e scripts that press the real window through the window system (xdotool) while
# keepline runs a script of its own (locate, print, screenshot). Source after lib.sh, under Xvfb.
#   launch SCRIPT SECONDS [ARGS...]  keepline in the window, in the background, stdout in $WORK/out;
#                                    the script's first action must be a locate at 0.5 s, whose
#                                    line marks the run's clock
#   until_t T                        sleeps until T seconds of the run's clock
#   press PATH                       a click (down, $PRESS_HOLD seconds, up) where PATH was last located
#   click PATH                       a quick click (down and up at once) where PATH was last located
#   hold PATH SECONDS                the button held down there for SECONDS (a long press)
#   finish_run                       waits for keepline and checks its exit code
#   loc T PATH                       a locate action at T, with its trailing comma

# A press held across several frames even when software rendering is slow.
PRESS_HOLD=${PRESS_HOLD:-0.3}

launch() {
  local script=$1 seconds=$2
  shift 2
  : >"$WORK/out"
  "$KEEPLINE" --window 1280x720 --seconds "$seconds" --script "$script" --log - "$@" >"$WORK/out" 2>"$WORK/err" &
  PID=$!
  WIN=$(timeout 30 xdotool search --sync --onlyvisible --name '^Keepline$' | head -1)
  [ -n "$WIN" ] || { echo "FAIL: no window"; sed 's/^/  stderr: /' "$WORK/err" | head; exit 1; }
  local i
  for i in $(seq 200); do
    grep -q '^locate ' "$WORK/out" && break
    sleep 0.05
  done
  T0=$(awk "BEGIN { printf \"%.3f\", $(date +%s.%N) - 0.5 }")
}
until_t() {
  local d
  d=$(awk "BEGIN { d = $T0 + $1 - $(date +%s.%N); printf \"%.3f\", (d > 0 ? d : 0) }")
  sleep "$d"
}
# located PATH: "x y" of the last locate of PATH, waiting up to 10 s for one (a slow frame fires
# the script's actions late).
located() {
  local i xy
  for i in $(seq 200); do
    xy=$(awk -v p="locate $1 " 'index($0, p) == 1' "$WORK/out" | tail -1 | awk '{ print $(NF-1), $NF }')
    [ -n "$xy" ] && { echo "$xy"; return 0; }
    sleep 0.05
  done
  return 1
}
press() {
  local xy
  xy=$(located "$1") || { echo "FAIL: $1 was not located"; failures=$((failures + 1)); return; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$WIN" $xy mousedown 1 sleep "$PRESS_HOLD" mouseup 1
}
# click PATH: a quick click there, down and up at once (both may reach the game in one frame).
click() {
  local xy
  xy=$(located "$1") || { echo "FAIL: $1 was not located"; failures=$((failures + 1)); return; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$WIN" $xy click 1
}
hold() {
  local xy
  xy=$(located "$1") || { echo "FAIL: $1 was not located"; failures=$((failures + 1)); return; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$WIN" $xy mousedown 1 sleep "$2" mouseup 1
}
finish_run() {
  wait "$PID"
  local got=$?
  [ "$got" = 0 ] || { echo "FAIL: keepline exited $got"; sed 's/^/  stderr: /' "$WORK/err" | head; failures=$((failures + 1)); }
}
loc() { echo "{\"at\": $1, \"locate\": \"$2\"},"; }
