# Window-system helpers for e2e scripts (as tests/e2e/window.sh uses them): the game runs in the
# background with a script that reports ("locate", "print") every quarter second; these read the
# reports and press through X (xdotool). Source after lib.sh with GAME (the game's pid), TIMEOUT
# (seconds per wait) and REPORT (a selector printed every quarter second, to count frames by)
# set; `find_window` sets WID.
find_window() {
  WID=$(timeout "$TIMEOUT" xdotool search --sync --onlyvisible --name '^Keepline$' | head -1)
  [ -n "$WID" ] || give_up "the window did not appear"
}
give_up() {
  echo "FAIL: $1"
  sed 's/^/  stderr: /' "$WORK/err" | tail -5
  exit 1
}

# latest KIND SELECTOR: the last "print" or "locate" report about SELECTOR.
latest() { awk -v p="$1 $2 " 'index($0, p) == 1' "$WORK/out" | tail -1; }
reports() { grep -cF -- "print $REPORT " "$WORK/out"; }
# await SELECTOR TEXT: waits until the latest print of SELECTOR is exactly TEXT.
await() {
  [ -n "${KL_TRACE:-}" ] && echo "$SECONDS await $2" >&2
  local deadline=$((SECONDS + TIMEOUT))
  while [ "$(latest print "$1")" != "$2" ]; do
    kill -0 "$GAME" 2>/dev/null || give_up "the game ended while waiting for: $2"
    ((SECONDS < deadline)) || give_up "waited ${TIMEOUT}s for: $2 (last: $(latest print "$1"))"
    sleep 0.05
  done
}
# frames_pass N: waits for N more quarter-second reports (the game ran frames meanwhile).
frames_pass() {
  local until=$(($(reports) + $1)) deadline=$((SECONDS + TIMEOUT))
  while (($(reports) < until)); do
    ((SECONDS < deadline)) || give_up "the game stopped reporting"
    sleep 0.05
  done
}
# where SELECTOR: "x y" in window pixels once it is on the screen.
where() {
  local deadline=$((SECONDS + TIMEOUT)) line
  while :; do
    line=$(latest locate "$1" | awk '{ print $(NF-1), $NF }')
    [ -n "$line" ] && break
    ((SECONDS < deadline)) || give_up "$1 never came on the screen"
    sleep 0.05
  done
  echo "$line"
}
frozen() {
  local deadline=$((SECONDS + 10))
  until [ "$(awk '{print $3}' "/proc/$GAME/stat" 2>/dev/null)" = T ]; do
    ((SECONDS < deadline)) || give_up "the game did not stop"
    sleep 0.01
  done
}
# Moves the pointer and waits until X has it there (--sync never returns for a move to where the
# pointer already is, so that move is skipped).
AT=""
point_at() {
  [ "$AT" = "$1 $2" ] && return
  xdotool mousemove --window "$WID" --sync "$1" "$2"
  AT="$1 $2"
}
# A quick click: the game is stopped while the button goes down and up, so both reach it before
# its next frame, as a touchpad tap or a fast finger does at any frame rate.
quick_click() {
  point_at "$1" "$2"
  kill -STOP "$GAME"
  frozen
  xdotool mousedown 1 mouseup 1
  kill -CONT "$GAME"
}
# A held click: down for several frames, then up.
held_click() {
  point_at "$1" "$2"
  xdotool mousedown 1
  frames_pass 2
  xdotool mouseup 1
}

