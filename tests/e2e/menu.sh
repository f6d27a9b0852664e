#!/usr/bin/env bash
# The main menu played through the window system: real X mouse presses (xdotool) on the real
# window under a private X server. Start at the menu, open the level map, tap level 1, confirm,
# win it (the battle itself by script), come back: level 1 shows its stars, the gems rose,
# level 2 opens, level 3 is refused with "No, you can't!". Then quit, start again and look once
# more. Screenshots of the four views are checked by their pixels.
# Usage: menu.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there.
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
PRESS_HOLD=0.15
source "$(dirname "$0")/presses.sh"
PROBE=${2:?path to pngprobe}
export SDL_AUDIODRIVER=dummy
DATA=$WORK/data
returning_player "$DATA"
MAP=LevelMap/Worlds/World0/Levels
PLAY=Menu/Views/Buttons/PlayButton
CONFIRM=Menu/Views/LevelConfirm/Panel/Confirm
CANCEL=Menu/Views/LevelConfirm/Panel/Cancel

# The battle of level 1, won by script from level time 0 at run time $B.
B=7.5
t() { awk "BEGIN { print $B + $1 }"; }
build() {  # AT SPOT BUTTON
  echo "{\"at\": $(t "$1"), \"tap\": \"BuildSpots/BuildSpot$2/Spot\"},
        {\"at\": $(t "$1 + 0.4"), \"click\": \"HUD/BuildMenu/Panel/Buttons/$3\"},"
}
levelUp() {  # AT SPOT
  echo "{\"at\": $(t "$1"), \"tap\": \"BuildSpots/BuildSpot$2/Spot\"},
        {\"at\": $(t "$1 + 0.4"), \"click\": \"BuildSpots/BuildSpot$2/Spot/Menu/Actions/LevelUp\"},"
}

# --- First run: into level 1 by the menu, win it, back to the menu.
s=$(script first "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 $PLAY)
  $(loc 2.6 $MAP/Level0) {\"at\": 2.7, \"screenshot\": \"$WORK/levels.png\"},
  $(loc 4.4 $CONFIRM) {\"at\": 4.4, \"print\": \"Menu/Views/LevelConfirm\"},
  {\"at\": $(t 0.3), \"click\": \"HUD/Controls/PausePrompt/OkButton\"},
  {\"at\": $(t 0.8), \"click\": \"HUD/Controls/NextTroopPrompt/OkButton\"},
  $(build 1.2 1 0) $(build 2.2 3 0)
  {\"at\": $(t 3.2), \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": $(t 3.7), \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  $(build 21 5 0) $(build 38 2 2) $(build 51 0 2) $(levelUp 56 1) $(levelUp 58 3)
  {\"at\": $(t 66), \"click\": \"HUD/Controls/HeroButtons/Rocket\"},
  {\"at\": $(t 66.5), \"tap\": \"Spawner/WP5\"},
  {\"at\": $(t 82), \"print\": \"HUD/WinPanel/Panel/Stars/Star3/Gold\"},
  {\"at\": $(t 82.5), \"click\": \"HUD/WinPanel/Panel/Buttons/MenuButton\"}, {\"at\": $(t 83), \"quality\": 2},
  $(loc "$(t 84.5)" $PLAY) {\"at\": $(t 84.5), \"print\": \"Menu/Views/TopBar/Gems/Amount\"},
  {\"at\": $(t 84.6), \"screenshot\": \"$WORK/main.png\"},
  $(loc "$(t 86.8)" $MAP/Level1) $(loc "$(t 86.8)" $MAP/Level2) $(loc "$(t 86.8)" $MAP/Level0/Face/Stars)
  $(loc "$(t 86.8)" $MAP/Level1/Face/Stars) {\"at\": $(t 86.9), \"screenshot\": \"$WORK/won.png\"},
  $(loc "$(t 89)" $CANCEL) {\"at\": $(t 89), \"print\": \"Menu/Views/LevelConfirm\"},
  {\"at\": $(t 90.5), \"print\": \"Menu/Views/LevelConfirm\"},
  {\"at\": $(t 90.7), \"quit\": true}
]")
launch "$s" "$(t 96)" --scene 0 --data-dir "$DATA"
until_t 1.0 && press $PLAY
until_t 3.4 && press $MAP/Level0
until_t 5.0 && press $CONFIRM
until_t "$(t 85)" && press $PLAY
until_t "$(t 87.3)" && press $MAP/Level2
until_t "$(t 88.1)" && press $MAP/Level1
until_t "$(t 89.6)" && press $CANCEL
finish_run
expect_line 'print Menu/Views/LevelConfirm active=true text=null'  # level 1 tapped: the confirmation
expect_line "you win"
expect_line 'print HUD/WinPanel/Panel/Stars/Star3/Gold active=true text=null'
expect_line 'print Menu/Views/TopBar/Gems/Amount active=true text="30"'  # three stars at 10 gems
expect_line "No, you can't!"  # level 3 is refused
[ "$(grep -c "^No, you can't!$" "$WORK/out")" = 1 ] || { echo "FAIL: one refusal expected"; failures=$((failures + 1)); }
expect_line 'print Menu/Views/LevelConfirm active=false text=null'  # cancelled
grep -A1 "^print Menu/Views/LevelConfirm active=true" "$WORK/out" | tail -1 | grep -q . ||
  { echo "FAIL: level 2 did not open the confirmation"; failures=$((failures + 1)); }
[ "$(grep -c '^print Menu/Views/LevelConfirm active=true' "$WORK/out")" = 2 ] ||
  { echo "FAIL: level 1 and level 2 should each open the confirmation"; failures=$((failures + 1)); }
cp "$WORK/out" "$WORK/first.out"

# stars_at FILE PATH MIN MAX: gold star pixels in the star row last located at PATH.
stars_at() {
  local x y
  read -r x y < <(grep "^locate $2 " "$WORK/out" | tail -1 | awk '{ print $(NF-1), $NF }')
  [ -n "$x" ] || { echo "FAIL: $2 not located"; failures=$((failures + 1)); return; }
  # pngprobe counts from the bottom left; locate is from the top left.
  expect_count "$1" $((x - 80)) $((720 - y - 28)) 160 56 255 200 61 40 "$3" "${4:-}"
}
stars_at "$WORK/won.png" $MAP/Level0/Face/Stars 300
stars_at "$WORK/won.png" $MAP/Level1/Face/Stars 0 20
stars_at "$WORK/levels.png" $MAP/Level0/Face/Stars 0 20  # before the win: empty

# --- Quit and start again: the gems and the stars are still there.
s=$(script again "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 $PLAY) {\"at\": 0.5, \"print\": \"Menu/Views/TopBar/Gems/Amount\"},
  $(loc 2.6 $MAP/Level1) $(loc 2.6 $MAP/Level2) $(loc 2.6 $MAP/Level0/Face/Stars) {\"at\": 2.7, \"screenshot\": \"$WORK/again.png\"},
  {\"at\": 4.9, \"print\": \"Menu/Views/LevelConfirm\"}, {\"at\": 5.1, \"quit\": true}]")
launch "$s" 7 --scene 0 --data-dir "$DATA"
until_t 1.0 && press $PLAY
until_t 3.3 && press $MAP/Level2
until_t 4.1 && press $MAP/Level1
finish_run
expect_line 'print Menu/Views/TopBar/Gems/Amount active=true text="30"'  # gems live in the preferences
expect_line "No, you can't!"
# Stars live in the World assets, which the scenes' persister keeps across a restart.
expect_line 'print Menu/Views/LevelConfirm active=true text=null'  # level 2 is still open
stars_at "$WORK/again.png" $MAP/Level0/Face/Stars 300

# --- The four views, for the eye and by a few pixels (quality 2).
s=$(script views "[{\"at\": 0, \"quality\": 2}, $(loc 0.5 Menu/Views/Buttons/StoreButton) $(loc 0.5 $PLAY)
  $(loc 0.5 Menu/Views/Buttons/SettingsButton) {\"at\": 1.2, \"screenshot\": \"$WORK/menu_main.png\"},
  $(loc 2.6 Menu/Views/Store/Back) {\"at\": 2.6, \"screenshot\": \"$WORK/menu_store.png\"},
  {\"at\": 5.2, \"screenshot\": \"$WORK/menu_settings.png\"}, $(loc 5.2 Menu/Views/Settings/Panel/Back)
  $(loc 7.6 $MAP/Level0) {\"at\": 7.6, \"screenshot\": \"$WORK/menu_levels.png\"},
  {\"at\": 7.8, \"quit\": true}]")
launch "$s" 9 --scene 0 --data-dir "$DATA"
until_t 1.4 && press Menu/Views/Buttons/StoreButton
until_t 3.0 && press Menu/Views/Store/Back
until_t 3.9 && press Menu/Views/Buttons/SettingsButton
until_t 5.6 && press Menu/Views/Settings/Panel/Back
until_t 6.4 && press $PLAY
finish_run
for v in main store settings levels; do
  [ -f "$WORK/menu_$v.png" ] || { echo "FAIL: no screenshot of the $v view"; failures=$((failures + 1)); }
done
expect_count "$WORK/menu_main.png" 440 40 400 110 76 175 80 30 8000   # the green PLAY button
expect_count "$WORK/menu_main.png" 1040 630 200 70 53 208 232 40 300  # the gem beside the count
expect_count "$WORK/menu_levels.png" 200 100 880 500 241 223 180 30 60000  # the level map's board
expect_count "$WORK/menu_settings.png" 420 100 440 500 27 38 51 12 40000   # the settings panel
expect_count "$WORK/menu_store.png" 560 600 160 100 255 255 255 10 200     # the STORE title
if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$WORK"/*.png "$KL_KEEP_SHOTS/"; fi

# --- QUIT in the settings saves the progress and ends the game long before its time is up.
s=$(script quit "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 Menu/Views/Buttons/SettingsButton)
  $(loc 2.6 Menu/Views/Settings/Panel/Actions/Quit) {\"at\": 2.6, \"print\": \"Menu/Views/Settings\"}]")
launch "$s" 40 --scene 0 --data-dir "$DATA"
until_t 1.0 && press Menu/Views/Buttons/SettingsButton
until_t 3.2 && press Menu/Views/Settings/Panel/Actions/Quit
for _ in $(seq 150); do
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$PID" 2>/dev/null; then
  echo "FAIL: the game still runs 15 s after QUIT was pressed"
  failures=$((failures + 1))
  kill "$PID"
fi
finish_run
for i in 0 1 2; do
  expect_line "$i"  # each saved file's position
  [ -f "$DATA/Progress_$i.pso" ] || { echo "FAIL: no Progress_$i.pso after QUIT"; failures=$((failures + 1)); }
done
grep -qaF '{"worldLevels":[3,0,0,0,0]}' "$DATA/Progress_0.pso" ||
  { echo "FAIL: level 1's stars are not in the saved file"; failures=$((failures + 1)); }
finish
