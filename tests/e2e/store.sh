#!/usr/bin/env bash
# The turret store played through the window system: real X mouse presses (xdotool) on the real
# window under a private X server. Gems are earned by winning level 1 (by script, headless, in
# the same data directory); then in the window: open the store, buy the gold gun skin, choose
# the base look and the skin again, go into level 1 by the menu, and build: the build menu shows
# the gold gun and the built turret wears it. Then the game starts again: the skin is still
# owned and still the one built.
# Usage: store.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there.
source "$(dirname "$0")/windowtest.sh"
returning_player "$DATA"
STORE=Menu/Views/Store
GOLD="$STORE/Cards/Card 0 0"
BASE="$STORE/Cards/Card 0 base"
MAP=LevelMap/Worlds/World0/Levels
BUILD0="HUD/BuildMenu/Panel/Buttons/Build Button"  # the first build button, as locate names it
GUN_GOLD="201 162 39"  # the gold gun's body in its build-button picture

# --- Gems: level 1 won with three stars by script, then back to the menu.
after() { awk "BEGIN { print $1 + 0.1 }"; }
build() {  # AT SPOT BUTTON
  echo "{\"at\": $1, \"tap\": \"BuildSpots/BuildSpot$2/Spot\"},
        {\"at\": $(after "$1"), \"click\": \"HUD/BuildMenu/Panel/Buttons/$3\"},"
}
levelUp() {  # AT SPOT
  echo "{\"at\": $1, \"tap\": \"BuildSpots/BuildSpot$2/Spot\"},
        {\"at\": $(after "$1"), \"click\": \"BuildSpots/BuildSpot$2/Spot/Menu/Actions/LevelUp\"},"
}
s=$(script win "[{\"at\": 0.3, \"click\": \"HUD/Controls/PausePrompt/OkButton\"},
  {\"at\": 0.8, \"click\": \"HUD/Controls/NextTroopPrompt/OkButton\"},
  $(build 0.5 1 0) $(build 0.9 3 0)
  {\"at\": 1.3, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  {\"at\": 1.4, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
  $(build 21 5 0) $(build 38 2 2) $(build 51 0 2) $(levelUp 56 1) $(levelUp 58 3)
  {\"at\": 66, \"click\": \"HUD/Controls/HeroButtons/Rocket\"},
  {\"at\": 66.5, \"tap\": \"Spawner/WP5\"},
  {\"at\": 80.5, \"click\": \"HUD/WinPanel/Panel/Buttons/MenuButton\"},
  {\"at\": 82.5, \"print\": \"Menu/Views/TopBar/Gems/Amount\"}
]")
expect_run 0 --headless --scene 1 --dt 0.02 --seconds 83 --script "$s" --log - --data-dir "$DATA" --seed 3
expect_out "you win"
expect_out 'print Menu/Views/TopBar/Gems/Amount active=true text="30"'

# --- In the window: hold a card for its statistics, buy the gold gun (20 gems), choose the base
# look and the skin again, build it in level 1. Quick clicks (down and up at once) and held ones.
# The store's controls fade after 2.5 s without touch, so its presses follow each other closely.
TWIN="$STORE/Cards/Card 1 base"
s=$(script buy "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 Menu/Views/Buttons/StoreButton)
  $(loc 2.6 "$GOLD/Button") $(loc 2.6 "$BASE/Button") $(loc 2.6 "$TWIN/Button") $(loc 2.6 $STORE/Controls/Buy)
  {\"at\": 3.3, \"print\": \"$STORE/Detail/Dps\"}, {\"at\": 3.3, \"screenshot\": \"$WORK/detail.png\"},
  {\"at\": 4.0, \"print\": \"$STORE/Detail\"},
  $(loc 5.2 $STORE/Confirm/Panel/Buttons/Gems) {\"at\": 5.3, \"screenshot\": \"$WORK/confirm.png\"},
  {\"at\": 6.3, \"print\": \"Menu/Views/TopBar/Gems/Amount\"}, {\"at\": 6.3, \"print\": \"$GOLD/Price\"},
  {\"at\": 6.3, \"print\": \"$STORE/Confirm\"}, {\"at\": 6.3, \"print\": \"$STORE/Detail\"},
  {\"at\": 7.3, \"print\": \"$GOLD/Marker\"}, {\"at\": 7.3, \"print\": \"$BASE/Marker\"},
  {\"at\": 8.2, \"print\": \"$GOLD/Marker\"}, {\"at\": 8.3, \"screenshot\": \"$WORK/store.png\"},
  $(loc 8.3 $STORE/Back)
  $(loc 10.5 Menu/Views/Buttons/PlayButton)
  $(loc 12.5 $MAP/Level0)
  $(loc 13.7 Menu/Views/LevelConfirm/Panel/Confirm)
  $(loc 17.0 BuildSpots/BuildSpot1/Spot)
  $(loc 18.1 HUD/BuildMenu/Panel/Buttons/0) {\"at\": 18.1, \"screenshot\": \"$WORK/buildMenu.png\"},
  {\"at\": 19.5, \"print\": \"BuildSpots/BuildSpot1/Spot/Gun Turret (Gold)\"},
  $(loc 19.5 BuildSpots/BuildSpot1/Spot) {\"at\": 19.6, \"screenshot\": \"$WORK/built.png\"},
  {\"at\": 19.8, \"quit\": true}
]")
launch "$s" 26 --scene 0 --data-dir "$DATA"
until_t 1.0 && press Menu/Views/Buttons/StoreButton
until_t 2.9 && hold "$TWIN/Button" 0.8
until_t 4.2 && click "$GOLD/Button"
until_t 4.5 && click $STORE/Controls/Buy
until_t 5.5 && click $STORE/Confirm/Panel/Buttons/Gems
until_t 6.6 && click "$BASE/Button"
until_t 7.6 && click "$GOLD/Button"
until_t 8.7 && press $STORE/Back
until_t 10.9 && click Menu/Views/Buttons/PlayButton
until_t 12.9 && click $MAP/Level0
until_t 14.1 && press Menu/Views/LevelConfirm/Panel/Confirm
until_t 17.4 && click BuildSpots/BuildSpot1/Spot
until_t 18.5 && click "$BUILD0"  # located by its own path
finish_run
expect_line "print $STORE/Detail/Dps active=true text=\"25.00\\n38.24\\n60.71\""  # the twin gun's, while held
expect_line "print $STORE/Detail active=false text=null"  # gone once released (4.0 s, or 6.3 s on a slow machine)
expect_line 'trying to buy :(0.0, 0.0)'
expect_line 'print Menu/Views/TopBar/Gems/Amount active=true text="10"'
expect_line "print $GOLD/Price active=true text=\"Owned\""
expect_line "print $STORE/Confirm active=false text=null"
expect_line "print $BASE/Marker active=true text=null"
[ "$(grep -c "^print $GOLD/Marker active=true" "$WORK/out")" = 1 ] ||
  { echo "FAIL: the gold card should be unmarked after the base card, marked again after its own"; failures=$((failures + 1)); }
expect_line 'print BuildSpots/BuildSpot1/Spot/Gun Turret (Gold) active=true text=null'
if grep -q "Not enough diamond" "$WORK/out"; then echo "FAIL: 30 gems should buy a 20-gem skin"; failures=$((failures + 1)); fi
# gold_at FILE PATH MIN [MAX]: gold-gun pixels around the last locate of PATH (a build button).
gold_at() {
  local x y
  read -r x y < <(located "$2")
  [ -n "$x" ] || { echo "FAIL: $2 not located"; failures=$((failures + 1)); return; }
  # pngprobe counts from the bottom left; locate is from the top left.
  expect_count "$1" $((x - 80)) $((720 - y - 20)) 160 130 $GUN_GOLD 30 "$3" "${4:-}"
}
gold_at "$WORK/buildMenu.png" "$BUILD0" 600  # the picture is the gold gun's
gold_at "$WORK/built.png" BuildSpots/BuildSpot1/Spot 150          # and so is the built turret
expect_count "$WORK/store.png" 400 200 400 300 $GUN_GOLD 40 2000  # the gold preview on the display
# The statistics pop-up over the twin gun's card (x 390 on the strip), above the strip.
expect_count "$WORK/detail.png" 210 180 360 200 34 48 63 14 20000 # its panel
expect_count "$WORK/detail.png" 210 180 360 200 255 107 90 40 50  # the red DPS heading

# --- The game starts again: the skin is still owned, and still what level 1 builds. (The run
# above quit in the battle, whose journal would have the menu offer "Resume battle" first.)
rm -f "$DATA/battle.journal"
s=$(script again "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 Menu/Views/Buttons/StoreButton)
  {\"at\": 2.6, \"print\": \"$GOLD/Price\"}, {\"at\": 2.6, \"print\": \"Menu/Views/TopBar/Gems/Amount\"},
  $(loc 2.6 $STORE/Back)
  $(loc 4.6 Menu/Views/Buttons/PlayButton)
  $(loc 6.6 $MAP/Level0)
  $(loc 7.8 Menu/Views/LevelConfirm/Panel/Confirm)
  $(loc 11.0 BuildSpots/BuildSpot1/Spot)
  $(loc 12.1 HUD/BuildMenu/Panel/Buttons/0) {\"at\": 12.1, \"screenshot\": \"$WORK/again.png\"},
  {\"at\": 12.3, \"quit\": true}
]")
launch "$s" 18 --scene 0 --data-dir "$DATA"
until_t 1.0 && press Menu/Views/Buttons/StoreButton
until_t 3.0 && click $STORE/Back
until_t 5.0 && press Menu/Views/Buttons/PlayButton
until_t 7.0 && click $MAP/Level0
until_t 8.2 && press Menu/Views/LevelConfirm/Panel/Confirm
until_t 11.4 && click BuildSpots/BuildSpot1/Spot
finish_run
expect_line 'print Menu/Views/TopBar/Gems/Amount active=true text="10"'
expect_line "print $GOLD/Price active=true text=\"Owned\""
gold_at "$WORK/again.png" "$BUILD0" 600
if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$WORK"/*.png "$KL_KEEP_SHOTS/"; fi
finish
