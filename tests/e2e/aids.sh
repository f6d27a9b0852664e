#!/usr/bin/env bash
# The player's aids in level 1, pressed through the window system: real X mouse events
# (xdotool) on the real window under a private X server.
#   - a build button held down shows the turret's range ring on the spot and its numbers in
#     the menu's title; sliding off and letting go away builds nothing; held and let go on the
#     button, it builds;
#   - the built turret's targeting button cycles its rule (first, last, strong);
#   - the sell button asks first ("CONFIRM" with the refund), gives up after two seconds, and
#     sells on a second press in time.
# Usage: aids.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there.
source "$(dirname "$0")/windowtest.sh"
mkdir -p "$DATA"
printf '{"startingLanguage": 1, "lng": 0, "help1": 1, "help2": 1, "help3": 1, "pauseHelp": 1, "nextTroopHelp": 1}' \
  >"$DATA/prefs.json"

SPOT=BuildSpots/BuildSpot1/Spot
ACTIONS=$SPOT/Menu/Actions
BUTTON="HUD/BuildMenu/Panel/Buttons/Build Button"  # the located build button, as locate names it
TITLE=HUD/BuildMenu/Panel/Title
COINS=HUD/TopBar/Coins/Amount
p() { echo "{\"at\": $1, \"print\": \"$2\"},"; }
shot() { echo "{\"at\": $1, \"screenshot\": \"$WORK/$2.png\"},"; }

s=$(script aids "[{\"at\": 0, \"quality\": 0}, $(loc 0.5 $SPOT)
  $(p 0.6 $COINS)
  $(loc 1.6 HUD/BuildMenu/Panel/Buttons/2)
  $(p 2.9 $TITLE) $(p 2.9 $SPOT/Menu) $(shot 2.9 preview)
  $(p 3.9 $TITLE) $(p 3.9 $SPOT/Menu) $(p 3.9 HUD/BuildMenu) $(p 3.9 $COINS) $(shot 3.9 cancelled)
  $(loc 4.1 HUD/BuildMenu/Panel/Buttons/2)
  $(p 6.0 $COINS) $(p 6.0 HUD/BuildMenu)
  $(loc 7.0 $ACTIONS/Target) $(loc 7.0 $ACTIONS/Sell)
  $(p 7.1 $ACTIONS/Target/Text)
  $(p 8.4 $ACTIONS/Target/Text) $(shot 8.4 target)
  $(p 9.4 $ACTIONS/Sell/Confirm) $(p 9.4 $COINS) $(shot 9.4 confirm)
  $(p 11.8 $ACTIONS/Sell/Confirm) $(p 11.8 $SPOT/Menu)
  $(p 13.4 $COINS) $(p 13.4 $SPOT/Menu)
  {\"at\": 13.6, \"quit\": true}
]")
launch "$s" 20 --scene 1 --data-dir "$DATA"
until_t 1.0 && click $SPOT  # the empty spot: the build menu opens
# The laser's button held, then the pointer slides off onto the battlefield and lets go there.
until_t 2.0
xy=$(located "$BUTTON") || { echo "FAIL: the build button was not located"; exit 1; }
read -r bx by <<<"$xy"
read -r sx sy <<<"$(located $SPOT)"
xdotool mousemove --window "$WIN" "$bx" "$by" mousedown 1
until_t 3.3
xdotool mousemove --window "$WIN" $(((bx + sx) / 2)) "$by" sleep 0.1 mousemove --window "$WIN" "$sx" "$sy"
until_t 3.6
xdotool mouseup 1
# Held again, let go on the button: it builds.
until_t 4.5 && hold "$BUTTON" 0.9
until_t 6.5 && click $SPOT  # the built turret's menu
until_t 7.3 && click $ACTIONS/Target
until_t 7.8 && click $ACTIONS/Target
until_t 8.8 && click $ACTIONS/Sell  # asks
until_t 12.0 && click $ACTIONS/Sell  # asks again: the first question ran out
until_t 12.6 && click $ACTIONS/Sell  # sells
finish_run

coins=$(sed -n "s|^print $COINS active=true text=\"\([0-9]*\)\"$|\1|p" "$WORK/out" | head -1)
[ -n "$coins" ] || { echo "FAIL: no coins printed"; failures=$((failures + 1)); coins=0; }
LASER=200
# While held: the ring's menu is up (without its buttons) and the title reads the laser's numbers.
expect_line "print $TITLE active=true text=\"LASER · DMG 7 · RATE 4/s · RANGE 6\""
expect_line "print $SPOT/Menu active=true text=null"
# Slid off and let go: no preview, no turret, no coins spent, the build menu still open.
expect_line "print $TITLE active=true text=\"BUILD A TURRET\""
expect_line "print $SPOT/Menu active=false text=null"
expect_line "print HUD/BuildMenu active=true text=null"
# Held and let go on the button: the laser is built for its price, the menu closes.
expect_line "print $COINS active=true text=\"$((coins - LASER))\""
expect_line "print HUD/BuildMenu active=false text=null"
# The targeting button: first, then two presses to the strongest.
expect_line "print $ACTIONS/Target/Text active=true text=\"FIRST\""
expect_line "print $ACTIONS/Target/Text active=true text=\"STRONG\""
# The sale: asked with the refund, nothing paid; the question gone after two seconds with the
# menu still open; two presses in time sell for half the price and close the menu.
expect_line "print $ACTIONS/Sell/Confirm active=true text=\"CONFIRM\\n+$((LASER / 2))\""
expect_line "print $COINS active=true text=\"$((coins - LASER))\""
expect_line "print $ACTIONS/Sell/Confirm active=false text=\"CONFIRM\\n+$((LASER / 2))\""
expect_line "print $SPOT/Menu active=true text=null"
expect_line "print $COINS active=true text=\"$((coins - LASER / 2))\""
[ "$(grep -c "^print $SPOT/Menu active=false" "$WORK/out")" = 2 ] ||
  { echo "FAIL: the spot's menu should be closed after the slide-off and after the sale"; failures=$((failures + 1)); }

# The screenshots: the ring's left arc (the spot is left of the menu), pale over the dimmed
# ground while the button is held, gone once the press slid off; the sell button's red.
read -r sx sy < <(located $SPOT)
expect_count "$WORK/preview.png" $((sx - 190)) $((720 - sy - 80)) 80 160 167 172 156 25 40
expect_count "$WORK/cancelled.png" $((sx - 190)) $((720 - sy - 80)) 80 160 167 172 156 25 0 10
read -r ex ey < <(located $ACTIONS/Sell)
expect_count "$WORK/confirm.png" $((ex - 40)) $((720 - ey - 20)) 80 40 217 83 79 40 300
if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$WORK"/*.png "$KL_KEEP_SHOTS/"; fi
finish
