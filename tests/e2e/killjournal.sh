#!/usr/bin/env bash
# The real binary killed with SIGKILL at random moments of a battle, then started again:
#  - every journal it leaves replays (--replay), and its hashes are the first ones of the
#    uninterrupted run (a torn tail is dropped, never the rest);
#  - resuming it (--resume, the menu's offer accepted) reaches the uninterrupted run's state at
#    the same frame;
#  - a resumed battle goes on journaling: killed again a little later (paused, as it is handed
#    over), it resumes to the state the first resume had reached.
# A kill after the win leaves no journal (the battle is over). Usage: killjournal.sh KEEPLINE
# [KILLS] (100 kills by hand: a minute or two).
source "$(dirname "$0")/lib.sh"
KILLS=${2:-8}
SCRIPT="$(dirname "$0")/../game/scene/fixtures/level1-win.json"
run=(--headless --scene 1 --dt 0.02 --seconds 400 --script "$SCRIPT" --seed 3)

# Nothing to resume: a clear failure naming the directory.
expect_run 1 --headless --resume --data-dir "$WORK/empty"
expect_err "--resume: there is no unfinished battle to resume in $WORK/empty"

expect_run 0 "${run[@]}" --hash-every 1 --data-dir "$WORK/whole"
grep '^hash ' "$WORK/out" | cut -d' ' -f2,3 >"$WORK/whole.hashes"
# A headless run wins the battle within a second or less, and the faster the build the sooner.
# The battle's span on this machine: from its journal's appearance to the kept replay's. Each
# kill waits for the journal, then lands at a random moment of that span, so that kills land in
# the battle however fast the build is (a few still land after the win, when nothing is left).
now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_for() { # FILE PID: until FILE exists or PID has ended
  while [ ! -e "$1" ] && kill -0 "$2" 2>/dev/null; do sleep 0.002; done
}
"$KEEPLINE" "${run[@]}" --data-dir "$WORK/timed" >/dev/null 2>&1 &
pid=$!
wait_for "$WORK/timed/battle.journal" $pid
t0=$(now_ms)
wait_for "$WORK/timed/level1.replay" $pid
span=$(($(now_ms) - t0))
wait "$pid" 2>/dev/null
((span > 20)) || span=20
killed=0 resumed=0 again=0 frames=""
hash_at() { awk -v f="$1" '$1 == f { print $2 }' "$WORK/whole.hashes"; }
for ((k = 0; k < KILLS; k++)); do
  rm -rf "$WORK/killed" "$WORK/replay" "$WORK/out" "$WORK/err"
  "$KEEPLINE" "${run[@]}" --data-dir "$WORK/killed" >/dev/null 2>&1 &
  pid=$!
  wait_for "$WORK/killed/battle.journal" $pid
  ms=$((RANDOM % span))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -f "$WORK/killed/battle.journal" ] || continue # killed before the level started or after the win
  killed=$((killed + 1))
  # The journal as left replays to the whole run's first hashes.
  if ! "$KEEPLINE" --headless --replay "$WORK/killed/battle.journal" --hash-every 1 --data-dir "$WORK/replay" \
    >"$WORK/out" 2>"$WORK/err"; then
    echo "FAIL: kill $k left a journal that does not replay:"
    sed 's/^/  /' "$WORK/err" | head -5
    failures=$((failures + 1))
    continue
  fi
  n=$(grep -c '^hash ' "$WORK/out")
  if ! diff -q <(head -n "$n" "$WORK/whole.hashes") <(grep '^hash ' "$WORK/out" | cut -d' ' -f2,3) >/dev/null; then
    echo "FAIL: kill $k: the replay of $n frames parts from the whole run"
    failures=$((failures + 1))
  fi
  # Resumed: the state of the uninterrupted run at the frame the journal reaches.
  if ! "$KEEPLINE" --headless --resume --frames 0 --hash-every 1 --data-dir "$WORK/killed" >"$WORK/out" 2>"$WORK/err"; then
    echo "FAIL: kill $k: the battle does not resume:"
    sed 's/^/  /' "$WORK/err" | head -5
    failures=$((failures + 1))
    continue
  fi
  read -r _ at got < <(grep '^hash ' "$WORK/out" | tail -1)
  # (Killed before its first frame was written: the battle resumes at its start, frame 0, which
  # the whole run prints no hash for.)
  if [ "$at" != "$n" ] || { [ "$at" != 0 ] && [ "$got" != "$(hash_at "$at")" ]; }; then
    echo "FAIL: kill $k: resumed at frame $at with hash $got; the whole run has $(hash_at "$at") there"
    failures=$((failures + 1))
    continue
  fi
  resumed=$((resumed + 1))
  frames="$frames $at"
  # Every other one: the resumed battle plays on (paused) and is killed; it resumes to where the
  # first resume had reached.
  ((k % 2 == 0)) || continue
  "$KEEPLINE" --headless --resume --frames 300 --hash-every 1 --data-dir "$WORK/killed" >"$WORK/out" 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 400)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  cp "$WORK/out" "$WORK/first"
  if ! "$KEEPLINE" --headless --resume --frames 0 --hash-every 1 --data-dir "$WORK/killed" >"$WORK/out" 2>"$WORK/err"; then
    echo "FAIL: kill $k: the resumed battle, killed again, does not resume:"
    sed 's/^/  /' "$WORK/err" | head -5
    failures=$((failures + 1))
    continue
  fi
  read -r _ at2 got2 < <(grep '^hash ' "$WORK/out" | tail -1)
  want=$(awk -v f="$at2" '$1 == "hash" && $2 == f { print $3 }' "$WORK/first")
  [ -n "$want" ] || [ "$at2" != "$at" ] || want=$got # killed while it was still replaying
  if [ -z "$want" ] || [ "$got2" != "$want" ]; then
    echo "FAIL: kill $k: resumed again at frame $at2 with hash $got2; the first resume had ${want:-no hash} there"
    failures=$((failures + 1))
    continue
  fi
  again=$((again + 1))
done
echo "$killed of $KILLS kills left a journal; $resumed resumed to the whole run's hash (at frames:$frames);" \
  "$again killed again after resuming and resumed to the same state"
[ "$killed" -gt 0 ] || { echo "FAIL: no kill landed in the battle"; failures=$((failures + 1)); }
finish
