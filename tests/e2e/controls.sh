#!/usr/bin/env bash
# A battle played by touch through the real binary. In the window (Mesa under a private X
# server): build a turret from the build menu, speed up, open the enemy-counter panel, fire the
# arrow volley, and check the screenshots' pixels. Headless: the menu's level map leads into
# level 1; a player who builds by taps and clicks (and places a rocket strike) wins it with three
# stars and goes on to level 2; one who builds nothing loses and restarts.
# Usage: controls.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there.
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
PROBE=${2:?path to pngprobe}
export SDL_AUDIODRIVER=dummy

dismiss='{"at": 0.3, "click": "HUD/Controls/PausePrompt/OkButton"},
         {"at": 0.8, "click": "HUD/Controls/NextTroopPrompt/OkButton"}'

# --- In the window, at the reference size: 1280x720 screen pixels are canvas units. Real time,
# at quality 0 (the quickest to draw); one action every half second at most, so that a slow
# frame never holds two presses. The powers are ready after 15 s of game time.
s=$(script window "[{\"at\": 0, \"quality\": 0}, $dismiss,
  {\"at\": 1.8, \"print\": \"HUD/TopBar/Coins/Amount\"},
  {\"at\": 2.0, \"tap\": \"BuildSpots/BuildSpot1/Spot\"},
  {\"at\": 2.6, \"screenshot\": \"$WORK/buildMenu.png\"},
  {\"at\": 2.8, \"click\": \"HUD/BuildMenu/Panel/Buttons/0\"},
  {\"at\": 3.3, \"print\": \"HUD/TopBar/Coins/Amount\"},
  {\"at\": 3.3, \"print\": \"HUD/BuildMenu\"},
  {\"at\": 3.6, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 4.1, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 4.5, \"print\": \"HUD/Controls/SpeedButtons/Speed\"},
  {\"at\": 6.0, \"click\": \"HUD/Controls/SpeedButtons/Pause\"},
  {\"at\": 6.5, \"click\": \"HUD/Controls/UpcomingTroops/Rows/0\"},
  {\"at\": 7.0, \"screenshot\": \"$WORK/enemyCounter.png\"},
  {\"at\": 7.2, \"print\": \"HUD/EnemyCounter/Panel/Content/0/1/0/0\"},
  {\"at\": 7.5, \"click\": \"HUD/EnemyCounter/Panel/Close\"},
  {\"at\": 8.0, \"click\": \"HUD/Controls/SpeedButtons/Pause\"},
  {\"at\": 8.5, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 9.0, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 9.5, \"click\": \"HUD/TopBar/Troops/NextTroopButton\"},
  {\"at\": 10.6, \"click\": \"HUD/Controls/HeroButtons/Arrows\"},
  {\"at\": 10.8, \"print\": \"HUD/Controls/HeroButtons/Arrows/CountDown\"},
  {\"at\": 11.0, \"print\": \"HUD/TopBar/Coins/Amount\"},
  {\"at\": 11.6, \"screenshot\": \"$WORK/volley.png\"},
  {\"at\": 14.5, \"quit\": true}
]")
expect_run 0 --scene 1 --window 1280x720 --seconds 15 --script "$s" --log - --data-dir "$WORK/window"
for shot in buildMenu enemyCounter volley; do
  [ -f "$WORK/$shot.png" ] || { echo "FAIL: no screenshot $shot"; failures=$((failures + 1)); }
done
coins=($(sed -n 's/^print HUD\/TopBar\/Coins\/Amount active=true text="\([0-9]*\)"$/\1/p' "$WORK/out"))
[ "${#coins[@]}" = 3 ] && [ $((coins[0] - coins[1])) = 100 ] && [ $((coins[2])) -lt $((coins[1] - 60)) ] ||
  { echo "FAIL: the gun and the volley should cost 100 coins each: ${coins[*]}"; failures=$((failures + 1)); }
expect_line 'print HUD/BuildMenu active=false text=null'
expect_line 'print HUD/Controls/SpeedButtons/Speed active=true text="x3"'
grep -qE '^print HUD/Controls/HeroButtons/Arrows/CountDown active=true text="(3[5-9]|40)"$' "$WORK/out" ||
  { echo "FAIL: the volley's cool-down did not start"; failures=$((failures + 1)); }
grep -qxE "Walker" "$WORK/out" || { echo "FAIL: no arrow of the volley hit a walker"; failures=$((failures + 1)); }
expect_out "dealt damage: "  # the gun fires at troop 0, called early by the next-troop button
expect_out 'print HUD/EnemyCounter/Panel/Content/Turret Row/Bonus/Bonus Cell/Percent active=true text="+%'  # the first row's first bonus cell

# The build menu beside the tapped spot (BuildSpot1, left of the centre: the panel opens to its
# right), over the dimmed battlefield: the panel, four blue build buttons with gold prices, the
# spot itself still in sight, dimmed grass left of it.
shot="$WORK/buildMenu.png"
expect_pixel "$shot" 520 560 "r < 40 && g < 50 && b < 65"     # the panel beside the title
expect_count "$shot" 528 184 556 344 59 142 216 30 20000      # build buttons
expect_count "$shot" 528 184 556 344 255 210 60 60 300        # their prices
expect_pixel "$shot" 450 385 "r > 90 && r - b < 30"            # the tapped spot's stone, not the panel
expect_pixel "$shot" 200 200 "g > r && g < 140"                # dimmed grass
# The enemy-counter panel: bonus cells in (135, 125, 218), malus cells in (255, 128, 102).
shot="$WORK/enemyCounter.png"
expect_count "$shot" 278 104 408 424 135 125 218 12 20000
expect_count "$shot" 694 104 408 424 255 128 102 12 20000
if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$WORK"/*.png "$KL_KEEP_SHOTS/"; fi

# --- Headless: from the menu's level map into level 1.
s=$(script play '[{"at": 0.5, "click": "Menu/Views/Buttons/PlayButton"},
  {"at": 1.8, "tap": "LevelMap/Worlds/World0/Levels/Level0"},
  {"at": 2.0, "click": "Menu/Views/LevelConfirm/Panel/Confirm"},
  {"at": 3.5, "print": "HUD/TopBar/Coins/Amount"}]')
returning_player "$WORK/play"
expect_run 0 --headless --scene 0 --seconds 3.7 --script "$s" --log - --data-dir "$WORK/play"
expect_line 'print HUD/TopBar/Coins/Amount active=true text="220"'

# --- Headless: a sensible player wins level 1 with full health, then plays level 2.
after() { awk "BEGIN { print $1 + 0.1 }"; }
build() {  # AT SPOT BUTTON: tap an empty spot, then press that build button
  echo "{\"at\": $1, \"tap\": \"BuildSpots/BuildSpot$2/Spot\"},
        {\"at\": $(after "$1"), \"click\": \"HUD/BuildMenu/Panel/Buttons/$3\"},"
}
levelUp() {  # AT SPOT: tap a built spot, then press level-up in its menu
  echo "{\"at\": $1, \"tap\": \"BuildSpots/BuildSpot$2/Spot\"},
        {\"at\": $(after "$1"), \"click\": \"BuildSpots/BuildSpot$2/Spot/Menu/Actions/LevelUp\"},"
}
s=$(script win "[$dismiss,
  $(build 0.5 1 0) $(build 0.9 3 0)
  {\"at\": 1.3, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 1.4, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  $(build 21 5 0) $(build 38 2 2) $(build 51 0 2) $(levelUp 56 1) $(levelUp 58 3)
  {\"at\": 66, \"click\": \"HUD/Controls/HeroButtons/Rocket\"},
  {\"at\": 66.05, \"print\": \"HUD/Rocket Warning\"},
  {\"at\": 66.5, \"tap\": \"Spawner/WP5\"},
  {\"at\": 66.6, \"print\": \"HUD/Controls/HeroButtons/Rocket/CountDown\"},
  {\"at\": 0.1, \"print\": \"HUD/WinPanel/Panel/Gems/Amount\"},
  {\"at\": 80, \"print\": \"HUD/WinPanel/Panel/Stars/Star3/Gold\"},
  {\"at\": 80, \"print\": \"HUD/WinPanel/Panel/Gems/Amount\"},
  {\"at\": 80, \"print\": \"BuildSpots/BuildSpot0/Spot/Laser Turret\"},
  {\"at\": 80, \"print\": \"BuildSpots/BuildSpot1/Spot/Menu/Actions/Level/Text\"},
  {\"at\": 80.5, \"click\": \"HUD/WinPanel/Panel/Buttons/NextButton\"},
  {\"at\": 82, \"print\": \"Spawner/WP10\"},
  {\"at\": 82, \"print\": \"HUD/TopBar/Coins/Amount\"}
]")
expect_run 0 --headless --scene 1 --dt 0.02 --seconds 83 --script "$s" --log - --data-dir "$WORK/win" --seed 3
expect_line "you win"
if grep -qx "girdi" "$WORK/out"; then echo "FAIL: an enemy reached the keep"; failures=$((failures + 1)); fi
for troop in 0 1 2 3 4 5; do expect_line "$troop"; done  # each sent by the troop timer
expect_line 'print HUD/Rocket Warning active=true text=null'  # armed and paid
grep -qE '^print HUD/Controls/HeroButtons/Rocket/CountDown active=true text="(5[5-9]|60)"$' "$WORK/out" ||
  { echo "FAIL: the tap did not place the rocket strike"; failures=$((failures + 1)); }
expect_line 'print HUD/WinPanel/Panel/Stars/Star3/Gold active=true text=null'
expect_line 'print BuildSpots/BuildSpot0/Spot/Laser Turret active=true text=null'
expect_line 'print BuildSpots/BuildSpot1/Spot/Menu/Actions/Level/Text active=false text="2"'
expect_line 'print Spawner/WP10 active=true text=null'  # level 2's path is longer
expect_line 'print HUD/TopBar/Coins/Amount active=true text="300"'
expect_line 'print HUD/WinPanel/Panel/Gems/Amount active=true text="30"'  # three new stars at 10 gems
# Leaving level 1 saved its stars: three on level 1, level 2 the first without (the next to play).
grep -qaF '{"worldLevels":[3,0,0,0,0]}' "$WORK/win/Progress_0.pso" ||
  { echo "FAIL: level 1's stars were not saved"; failures=$((failures + 1)); }

# --- Start again after that win: the gems and the stars are still there, so the same win pays
# nothing more (with the stars lost it would pay 30 gems again).
expect_run 0 --headless --scene 1 --dt 0.02 --seconds 83 --script "$s" --log - --data-dir "$WORK/win" --seed 3
expect_line "you win"
expect_line 'print HUD/WinPanel/Panel/Gems/Amount active=false text="30"'  # at the start, before the win
if [ "$(grep -c 'Gems/Amount active=true text="30"' "$WORK/out")" != 1 ]; then
  echo "FAIL: the second win of level 1 paid its gems again:"
  grep 'Gems/Amount' "$WORK/out" | sed 's/^/  /'
  failures=$((failures + 1))
fi
grep -qaF '{"worldLevels":[3,0,0,0,0]}' "$WORK/win/Progress_0.pso" ||
  { echo "FAIL: level 1's stars are gone after the second run"; failures=$((failures + 1)); }

# --- Headless: a player who only speeds the game up loses level 1, then restarts it from the
# fail panel although the game is stopped.
s=$(script lose "[$dismiss,
  {\"at\": 0.3, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 0.4, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 150, \"print\": \"HUD/FailPanel\"},
  {\"at\": 150.5, \"click\": \"HUD/FailPanel/Panel/Buttons/RestartButton\"},
  {\"at\": 152, \"print\": \"HUD/FailPanel\"},
  {\"at\": 152, \"print\": \"HUD/TopBar/Coins/Amount\"}
]")
expect_run 0 --headless --scene 1 --dt 0.02 --seconds 153 --script "$s" --log - --data-dir "$WORK/lose" --seed 3
expect_line "game over"
if grep -qx "you win" "$WORK/out"; then echo "FAIL: a player who builds nothing won"; failures=$((failures + 1)); fi
expect_line 'print HUD/FailPanel active=true text=null'
expect_line 'print HUD/FailPanel active=false text=null'
expect_line 'print HUD/TopBar/Coins/Amount active=true text="220"'

finish
