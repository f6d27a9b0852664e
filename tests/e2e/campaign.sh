#!/usr/bin/env bash
# The campaign end to end. Headless: the balance simulator finds a winning play of level 10,
# the last level; played by script through the real input path (taps on spots, clicks on the
# build and level-up buttons) it wins, and the win panel's NEXT leads back to the menu. In the
# window, through real X presses (xdotool): the level map lists the ten levels, five in each
# world (the next-world arrow shows the second world behind its lock). Then a screenshot of every
# level with its first troop on the road: meadow ground in world 1, sand in world 2, the road the
# lightest ground.
# Usage: campaign.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there (docs/levels holds them).
source "$(dirname "$0")/windowtest.sh"
mkdir -p "$DATA"
# The help prompts were acknowledged in an earlier session.
printf '{"pauseHelp": 1, "nextTroopHelp": 1, "startingLanguage": 1, "help1": 1, "help2": 1, "help3": 1}' >"$DATA/prefs.json"

# --- Level 10 won by the simulator's play, then NEXT.
"$KEEPLINE" --balance --scene 10 --budget 12 --plan "$WORK/plan.json" >"$WORK/balance" 2>"$WORK/err" ||
  { echo "FAIL: --balance exited $?"; sed 's/^/  stderr: /' "$WORK/err" | head; failures=$((failures + 1)); }
grep -q '^  search   won        3' "$WORK/balance" || { echo "FAIL: no three-star play found"; cat "$WORK/balance"; failures=$((failures + 1)); }
end=$(grep -o '"at": [0-9.]*' "$WORK/plan.json" | tail -1 | awk '{ print $2 }')
# The last troop takes its time after the last build: the win comes well within 300 s.
sed '$d' "$WORK/plan.json" | sed '$ s/}$/},/' >"$WORK/win.json"
cat >>"$WORK/win.json" <<JSON
  {"at": 300, "print": "HUD/WinPanel"},
  {"at": 300.5, "click": "HUD/WinPanel/Panel/Buttons/NextButton"},
  {"at": 302, "print": "LevelMap/Worlds/World0/Levels/Level0/Face/Number"}
]
JSON
"$KEEPLINE" --headless --scene 10 --script "$WORK/win.json" --data-dir "$DATA" --log - >"$WORK/out" 2>"$WORK/err" ||
  { echo "FAIL: level 10 by script exited $?"; sed 's/^/  stderr: /' "$WORK/err" | head; failures=$((failures + 1)); }
[ -n "$end" ] || { echo "FAIL: the plan has no steps"; failures=$((failures + 1)); }
expect_line "you win"
expect_line 'print HUD/WinPanel active=true text=null'
expect_line 'print LevelMap/Worlds/World0/Levels/Level0/Face/Number active=true text="1"'  # the menu again

# --- The level map through the window: ten levels, five a world.
MAP=LevelMap/Worlds
prints=""
for w in 0 1; do
  for l in 0 1 2 3 4; do prints+="{\"at\": 4.6, \"print\": \"$MAP/World$w/Levels/Level$l/Face/Number\"},"; done
done
s=$(script map "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 Menu/Views/Buttons/PlayButton)
  $(loc 2.6 Menu/Views/LevelSelect/NextWorld) {\"at\": 2.7, \"print\": \"$MAP/World0\"},
  {\"at\": 2.7, \"print\": \"$MAP/World1\"}, $prints
  {\"at\": 4.6, \"print\": \"$MAP/World1\"}, {\"at\": 4.6, \"print\": \"$MAP/World0\"},
  {\"at\": 4.7, \"screenshot\": \"$WORK/world2.png\"}, {\"at\": 5.0, \"quit\": true}]")
launch "$s" 8 --scene 0 --data-dir "$DATA"
until_t 1.0 && press Menu/Views/Buttons/PlayButton
until_t 3.4 && press Menu/Views/LevelSelect/NextWorld
finish_run
expect_line "print $MAP/World0 active=true text=null"  # level 10 won, world 1 not: world 1 shows first
expect_line "print $MAP/World1 active=false text=null"
for w in 0 1; do
  for l in 0 1 2 3 4; do expect_line "print $MAP/World$w/Levels/Level$l/Face/Number active=$([ $w = 1 ] && echo true || echo false) text=\"$((l + 1))\""; done
done
expect_line "print $MAP/World1 active=true text=null"  # the next-world arrow, pressed for real

# --- A screenshot of every level, its first troop called at once.
GRASS="115 161 84" SAND="233 164 84"
for n in 1 2 3 4 5 6 7 8 9 10; do
  shot=$WORK/level$n.png
  s=$(script "shot$n" "[{\"at\": 0, \"quality\": 4}, {\"at\": 0.5, \"click\": \"HUD/TopBar/Troops/NextTroopButton\"},
    {\"at\": 7.5, \"screenshot\": \"$shot\"}, {\"at\": 7.8, \"quit\": true}]")
  "$KEEPLINE" --scene "$n" --window 1280x720 --script "$s" --data-dir "$DATA" --log - >"$WORK/out" 2>"$WORK/err" ||
    { echo "FAIL: level $n exited $?"; sed 's/^/  stderr: /' "$WORK/err" | head; failures=$((failures + 1)); continue; }
  own=$GRASS other=$SAND
  if ((n > 5)); then own=$SAND other=$GRASS; fi
  # shellcheck disable=SC2086
  {
    expect_count "$shot" 0 130 1280 490 $own 14 120000          # the world's ground fills the field
    expect_count "$shot" 0 130 1280 490 $other 14 0 3000        # and not the other world's
  }
  road=$( ((n > 5)) && echo "255 208 136" || echo "228 202 154")
  # shellcheck disable=SC2086
  expect_count "$shot" 0 130 1280 490 $road 14 15000
done

if [ -n "${KL_KEEP_SHOTS:-}" ]; then
  mkdir -p "$KL_KEEP_SHOTS"
  cp "$WORK"/level*.png "$WORK/world2.png" "$KL_KEEP_SHOTS/"
fi
finish
