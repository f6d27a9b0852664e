#!/usr/bin/env bash
# The real binary killed with SIGKILL at random moments of a battle: every journal it leaves
# replays, and its hashes are the first ones of the uninterrupted run (a torn tail is dropped,
# never the rest). Usage: killjournal.sh KEEPLINE [KILLS] (100 kills by hand: about five minutes).
source "$(dirname "$0")/lib.sh"
KILLS=${2:-8}
SCRIPT="$(dirname "$0")/../game/scene/fixtures/level1-win.json"
run=(--headless --scene 1 --dt 0.02 --seconds 400 --script "$SCRIPT" --seed 3)

expect_run 0 "${run[@]}" --hash-every 10 --data-dir "$WORK/whole"
grep '^hash ' "$WORK/out" | cut -d' ' -f3 >"$WORK/whole.hashes"
replayed=0
frames=""
for ((k = 0; k < KILLS; k++)); do
  rm -rf "$WORK/killed" "$WORK/replay"
  # The run lasts about three seconds: a kill between 0 and 2.9 s lands anywhere in it.
  "$KEEPLINE" "${run[@]}" --data-dir "$WORK/killed" >/dev/null 2>&1 &
  pid=$!
  sleep "$((RANDOM % 3)).$(printf '%03d' $((RANDOM % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -f "$WORK/killed/battle.journal" ] || continue  # killed before the level started
  if ! "$KEEPLINE" --headless --replay "$WORK/killed/battle.journal" --hash-every 10 --data-dir "$WORK/replay" \
    >"$WORK/out" 2>"$WORK/err"; then
    echo "FAIL: kill $k left a journal that does not replay:"
    sed 's/^/  /' "$WORK/err" | head -5
    failures=$((failures + 1))
    continue
  fi
  grep '^hash ' "$WORK/out" | cut -d' ' -f3 >"$WORK/part.hashes"
  n=$(wc -l <"$WORK/part.hashes")
  if ! diff -q <(head -n "$n" "$WORK/whole.hashes") "$WORK/part.hashes" >/dev/null; then
    echo "FAIL: kill $k: the replay of $n hashes parts from the whole run"
    failures=$((failures + 1))
  fi
  replayed=$((replayed + 1))
  frames="$frames $n"
done
echo "$replayed of $KILLS kills left a journal; each replayed to the whole run's hashes (hashes per replay:$frames)"
finish
