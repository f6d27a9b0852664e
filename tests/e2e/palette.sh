#!/usr/bin/env bash
# The colour-blind palette through the window system: real X mouse presses (xdotool) on the
# real window under a private X server. In the menu, open the settings and press the
# colour-blind switch: it reads ON and the choice is stored. Then a battle in a new run: the
# prompts and the next-troop button pressed the same way, a build spot pressed for the build
# menu, a gun built, another spot pressed; the screenshots show the health bars in the
# colour-blind fill with their notches and not the standard green, the turret now out of reach
# with its lock and its price in the palette's colour.
# Usage: palette.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there.
source "$(dirname "$0")/windowtest.sh"
returning_player "$DATA"
SETTINGS=Menu/Views/Buttons/SettingsButton
SWITCH=Menu/Views/Settings/Panel/Colours/Switch
CB_FILL="76 179 240"      # the colour-blind palette's health fill
GREEN_FILL="76 194 90"    # the standard palette's
CB_PRICE="242 109 255"    # an out-of-reach price in the colour-blind palette
LOCK_GOLD="245 184 0"     # the lock's body

# --- The menu: settings, then the switch, pressed through X.
s=$(script menu "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 $SETTINGS)
  $(loc 2.4 $SWITCH) {\"at\": 2.4, \"print\": \"$SWITCH/On\"}, {\"at\": 2.4, \"print\": \"$SWITCH/Off\"},
  {\"at\": 2.5, \"screenshot\": \"$WORK/settings-standard.png\"},
  {\"at\": 3.6, \"print\": \"$SWITCH/On\"}, {\"at\": 3.6, \"print\": \"$SWITCH/Off\"},
  {\"at\": 3.7, \"screenshot\": \"$WORK/settings-colourblind.png\"}, {\"at\": 4.0, \"quit\": true}]")
launch "$s" 10 --scene 0 --data-dir "$DATA"
until_t 1.0 && press $SETTINGS
until_t 2.8 && press $SWITCH
finish_run
expect_line "print $SWITCH/On active=false text=\"✓ ON\""
expect_line "print $SWITCH/Off active=true text=\"OFF\""
expect_line "print $SWITCH/On active=true text=\"✓ ON\""
expect_line "print $SWITCH/Off active=false text=\"OFF\""
if ! grep -q '"palette": 1' "$DATA/prefs.json"; then
  echo "FAIL: the choice is not stored:"
  sed 's/^/  prefs: /' "$DATA/prefs.json"
  failures=$((failures + 1))
fi
# The switch shows its "on" look: the green button under it.
read -r x y < <(located $SWITCH)
yb=$((720 - y))
expect_count "$WORK/settings-standard.png" $((x - 60)) $((yb - 20)) 120 40 76 175 80 40 0 50
expect_count "$WORK/settings-colourblind.png" $((x - 60)) $((yb - 20)) 120 40 76 175 80 40 1000

# --- A battle in a new run starts in the stored palette.
PAUSE_OK=HUD/Controls/PausePrompt/OkButton
TROOP_OK=HUD/Controls/NextTroopPrompt/OkButton
NEXT=HUD/TopBar/Troops/NextTroopButton
SPOT=BuildSpots/BuildSpot1/Spot
SPOT2=BuildSpots/BuildSpot3/Spot
BUTTONS=HUD/BuildMenu/Panel/Buttons
s=$(script battle "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 $PAUSE_OK) $(loc 0.5 $TROOP_OK) $(loc 0.5 $NEXT)
  $(loc 0.5 $SPOT) $(loc 0.5 $SPOT2) {\"at\": 8.0, \"screenshot\": \"$WORK/battle.png\"},
  $(loc 9.2 $BUTTONS/0) {\"at\": 10.4, \"print\": \"HUD/TopBar/Coins/Amount\"},
  $(loc 11.2 $BUTTONS/2/Lock) $(loc 11.2 $BUTTONS/2/Price) {\"at\": 11.2, \"print\": \"$BUTTONS/2/Lock\"},
  {\"at\": 11.3, \"screenshot\": \"$WORK/build.png\"}, {\"at\": 11.6, \"quit\": true}]")
launch "$s" 18 --scene 1 --data-dir "$DATA"
until_t 1.0 && press $PAUSE_OK
until_t 1.6 && press $TROOP_OK
until_t 2.2 && press $NEXT
until_t 8.6 && press $SPOT
until_t 9.6 && press "$BUTTONS/Build Button"  # located as it prints its path
until_t 10.6 && press $SPOT2
finish_run
# The top bar's health bar (230 x 34 at 82, 28 from the top): the colour-blind fill, cut by
# dark notches at its quarters, no standard green.
# shellcheck disable=SC2086
{
  expect_count "$WORK/battle.png" 85 664 224 24 $CB_FILL 12 3000
  expect_count "$WORK/battle.png" 85 664 224 24 $GREEN_FILL 12 0 0
  expect_count "$WORK/battle.png" 134 668 6 16 30 30 30 14 20
  # Enemies' bars over the battlefield in the same fill (world-space, unlit), none green.
  expect_count "$WORK/battle.png" 0 100 1280 520 $CB_FILL 14 40
  expect_count "$WORK/battle.png" 0 100 1280 520 79 208 74 14 0 0
}
# After a gun is bought, the laser (200) is out of reach: its lock shows, its price in the
# palette's colour.
expect_line "print $BUTTONS/Build Button/Lock active=true text=null"
if read -r x y < <(located "$BUTTONS/Build Button/Lock"); then
  # shellcheck disable=SC2086
  expect_count "$WORK/build.png" $((x - 20)) $((720 - y - 20)) 40 40 $LOCK_GOLD 40 150
fi
if read -r x y < <(located "$BUTTONS/Build Button/Price"); then
  # shellcheck disable=SC2086
  expect_count "$WORK/build.png" $((x - 48)) $((720 - y - 20)) 96 40 $CB_PRICE 30 60
fi
if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$WORK"/*.png "$KL_KEEP_SHOTS/"; fi
finish
