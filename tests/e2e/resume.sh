#!/usr/bin/env bash
# A battle resumed after the game was killed, played through the window system: real X mouse
# presses (xdotool) on the real window under a private X server. Into level 1 by the menu, two
# turrets built, SIGKILL during the battle. Started again, the menu offers "Resume battle";
# pressed, the battle is back where the journal left it (the state hash of the journal's replay
# at that frame), paused, with the coins, health and turrets it had; the pause button plays it
# on. Then the game is killed again and started once more: "Discard" removes the journal and the
# next start offers nothing.
# Usage: resume.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there.
source "$(dirname "$0")/windowtest.sh"
returning_player "$DATA"
MAP=LevelMap/Worlds/World0/Levels
OFFER=Menu/Views/ResumeBattle
RESUME=$OFFER/Panel/Choice/Resume
DISCARD=$OFFER/Panel/Choice/Discard
BUILD0="HUD/BuildMenu/Panel/Buttons/Build Button" # the first build button, as locate names it
COINS=HUD/TopBar/Coins/Amount
HEALTH=HUD/TopBar/Health/Value
SPEED=HUD/Controls/SpeedButtons/Speed
# kill_run: SIGKILL, as the system kills an app in the background.
kill_run() {
  kill -KILL "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
}

# --- Into level 1 by the menu, two gun turrets built, then killed in the battle.
s=$(script first "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 Menu/Views/Buttons/PlayButton)
  $(loc 2.5 $MAP/Level0) $(loc 3.7 Menu/Views/LevelConfirm/Panel/Confirm)
  $(loc 7.0 BuildSpots/BuildSpot1/Spot) $(loc 8.1 "HUD/BuildMenu/Panel/Buttons/0")
  $(loc 9.6 BuildSpots/BuildSpot3/Spot) $(loc 10.7 "HUD/BuildMenu/Panel/Buttons/0")
  {\"at\": 12.0, \"every\": 0.1, \"print\": \"$COINS\"}
]")
launch "$s" 60 --scene 0 --data-dir "$DATA"
until_t 0.9 && press Menu/Views/Buttons/PlayButton
until_t 2.9 && click $MAP/Level0
until_t 4.1 && press Menu/Views/LevelConfirm/Panel/Confirm
until_t 7.4 && click BuildSpots/BuildSpot1/Spot
until_t 8.5 && click "$BUILD0"
until_t 10.0 && click BuildSpots/BuildSpot3/Spot
until_t 11.1 && click "$BUILD0"
until_t 14.5 && kill_run
cp "$WORK/out" "$WORK/first.out"
[ -s "$DATA/battle.journal" ] || { echo "FAIL: the killed battle left no journal"; failures=$((failures + 1)); }
cp "$DATA/battle.journal" "$WORK/killed.journal"

# --- Started again: the offer, pressed; the battle back, paused; then played on with the pause
# button and killed again.
s=$(script second "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 $RESUME)
  {\"at\": 0.5, \"print\": \"$OFFER/Panel/Title\"}, {\"at\": 0.6, \"screenshot\": \"$WORK/offer.png\"},
  {\"at\": 3.0, \"every\": 0.5, \"print\": \"$SPEED\"}, {\"at\": 3.0, \"every\": 0.5, \"print\": \"$COINS\"},
  {\"at\": 3.0, \"every\": 0.5, \"print\": \"$HEALTH\"},
  {\"at\": 3.0, \"every\": 0.5, \"locate\": \"HUD/Controls/SpeedButtons/Pause\"},
  {\"at\": 3.0, \"every\": 0.5, \"screenshot\": \"$WORK/resumed.png\"}
]")
launch "$s" 600 --scene 0 --data-dir "$DATA" --hash-every 100000000
until_t 1.0 && press $RESUME
for i in $(seq 100); do grep -q '^battle resumed' "$WORK/out" && break; sleep 0.1; done
sleep 1.5 # a few frames of the paused battle, and its screenshot (for a look by hand)
cp "$WORK/resumed.png" "$WORK/paused.png" 2>/dev/null
press HUD/Controls/SpeedButtons/Pause # the player plays on
sleep 1.5
kill_run
expect_line "print $OFFER/Panel/Title active=true text=\"Resume battle\""
grep -q '^resuming the battle of scene 1: [0-9]* frames$' "$WORK/out" || { echo "FAIL: no resume"; failures=$((failures + 1)); }
line=$(grep '^battle resumed at frame ' "$WORK/out")
echo "${line:-FAIL: no resume}"
read -r frame coins health turrets < <(echo "$line" |
  sed -E 's/^battle resumed at frame ([0-9]+), paused: coins ([0-9-]+) health ([0-9.]+) turrets ([0-9]+)$/\1 \2 \3 \4/')
[ "${turrets:-}" = 2 ] || { echo "FAIL: the resumed battle should have its 2 turrets: $line"; failures=$((failures + 1)); }
[ "${health:-}" = 100 ] || { echo "FAIL: the resumed battle's health should be 100: $line"; failures=$((failures + 1)); }
# The coins it had: a value the first run showed, and what the resumed HUD shows.
grep -qxF "print $COINS active=true text=\"$coins\"" "$WORK/first.out" ||
  { echo "FAIL: the first run never showed $coins coins"; failures=$((failures + 1)); }
expect_line "print $COINS active=true text=\"$coins\""
expect_line "print $HEALTH active=true text=\"$health\""
# Paused as handed over ("x0"), then playing at the player's press.
grep "^print $SPEED " "$WORK/out" | head -1 | grep -qF 'text="x0"' ||
  { echo "FAIL: the resumed battle is not paused at first"; failures=$((failures + 1)); }
grep -qF "print $SPEED active=true text=\"x1\"" "$WORK/out" ||
  { echo "FAIL: the pause button did not play the resumed battle on"; failures=$((failures + 1)); }
# The same state as the journal's replay reaches at that frame.
got=$(awk -v f="$frame" '$1 == "hash" && $2 == f { print $3 }' "$WORK/out")
expect_run 0 --headless --replay "$WORK/killed.journal" --hash-every 1 --data-dir "$WORK/replay"
want=$(awk -v f="$frame" '$1 == "hash" && $2 == f { print $3 }' "$WORK/out")
[ -n "$got" ] && [ "$got" = "$want" ] ||
  { echo "FAIL: resumed at frame $frame with hash ${got:-none}; the replay has ${want:-none}"; failures=$((failures + 1)); }
# The offer in the menu's look: its dark panel and the green Resume button.
expect_count "$WORK/offer.png" 340 195 600 330 24 33 43 10 100000 # the panel
expect_count "$WORK/offer.png" 660 235 240 96 66 151 69 30 8000   # the green button

# --- Started again: the resumed battle went on journaling, and is offered again; "Discard".
[ -s "$DATA/battle.journal" ] || { echo "FAIL: the resumed battle left no journal"; failures=$((failures + 1)); }
s=$(script third "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 $DISCARD)
  {\"at\": 0.5, \"print\": \"$OFFER\"}, {\"at\": 1.8, \"print\": \"$OFFER\"}, {\"at\": 2.0, \"quit\": true}
]")
launch "$s" 30 --scene 0 --data-dir "$DATA"
until_t 1.0 && press $DISCARD
finish_run
expect_line "print $OFFER active=true text=null"
expect_line "print $OFFER active=false text=null"
expect_line "journal: the unfinished battle was discarded"
[ ! -e "$DATA/battle.journal" ] || { echo "FAIL: the discarded journal is still there"; failures=$((failures + 1)); }
expect_run 0 --headless --frames 30 --script "$(script fourth "[{\"at\": 0.3, \"print\": \"$OFFER\"}]")" \
  --data-dir "$DATA"
expect_out "print $OFFER active=false text=null"
if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$WORK"/*.png "$KL_KEEP_SHOTS/"; fi
finish
