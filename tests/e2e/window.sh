#!/usr/bin/env bash
# The battle played through the window system: real X pointer events (xdotool) into the real
# window under a private X server. Quick clicks (press and release before the game's next frame)
# and held clicks on HUD buttons, a drag that pans, wheel zoom, a quick tap on a build spot, and
# a click on a build button that builds. The game runs on its own; its script only reports, every
# quarter second, where things are on the screen ("locate") and what the HUD shows ("print").
# Usage: window.sh KEEPLINE (starts xvfb-run itself). KL_E2E_TIMEOUT: seconds to wait for each
# outcome (60); KL_TRACE=1 traces the waits; KL_KEEP_OUT=FILE keeps the game's output.
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
TIMEOUT=${KL_E2E_TIMEOUT:-60}

OK1="HUD/Controls/PausePrompt/OkButton"
OK2="HUD/Controls/NextTroopPrompt/OkButton"
FASTER="HUD/Controls/SpeedButtons/Faster"
PAUSE="HUD/Controls/SpeedButtons/Pause"
SPEED="HUD/Controls/SpeedButtons/Speed"
SPOT="BuildSpots/BuildSpot1/Spot"
BUILD0="HUD/BuildMenu/Panel/Buttons/0"
BUILD0_PATH="HUD/BuildMenu/Panel/Buttons/Build Button"  # reports name objects by their path
COINS="HUD/TopBar/Coins/Amount"
watch=""
for sel in "$OK1" "$OK2" "$FASTER" "$PAUSE" "$SPOT" "$BUILD0"; do
  watch+="{\"at\": 0.1, \"every\": 0.25, \"locate\": \"$sel\"},"
done
for sel in "$SPEED" "$COINS" "HUD/BuildMenu" "$SPOT/Menu" "HUD/Controls/PausePrompt" "HUD/Controls/NextTroopPrompt"; do
  watch+="{\"at\": 0.1, \"every\": 0.25, \"print\": \"$sel\"},"
done
s=$(script watch "[$watch {\"at\": 0, \"quality\": 0}]")
"$KEEPLINE" --scene 1 --window 1280x720 --seconds 600 --script "$s" --log - --data-dir "$WORK/data" \
  >"$WORK/out" 2>"$WORK/err" &
GAME=$!
trap 'kill "$GAME" 2>/dev/null; wait "$GAME" 2>/dev/null; [ -n "${KL_KEEP_OUT:-}" ] && cp "$WORK/out" "$KL_KEEP_OUT"; rm -rf "$WORK"' EXIT

REPORT=$SPEED
source "$(dirname "$0")/xwindow.sh"
find_window

# The two first-battle prompts, each closed by a quick click on its OK button.
for ok in "$OK1" "$OK2"; do
  read -r x y <<<"$(where "$ok")"
  quick_click "$x" "$y"
done
await "HUD/Controls/PausePrompt" 'print HUD/Controls/PausePrompt active=false text=null'
await "HUD/Controls/NextTroopPrompt" 'print HUD/Controls/NextTroopPrompt active=false text=null'

# Faster: a quick click steps x1 to x2 (once: it stays there), a held click x2 to x3.
await "$SPEED" "print $SPEED active=true text=\"x1\""
read -r x y <<<"$(where "$FASTER")"
quick_click "$x" "$y"
await "$SPEED" "print $SPEED active=true text=\"x2\""
frames_pass 2
await "$SPEED" "print $SPEED active=true text=\"x2\""
held_click "$x" "$y"
await "$SPEED" "print $SPEED active=true text=\"x3\""
# Pause is a toggle: each quick click switches it once.
read -r x y <<<"$(where "$PAUSE")"
quick_click "$x" "$y"
await "$SPEED" "print $SPEED active=true text=\"x0\""
quick_click "$x" "$y"
await "$SPEED" "print $SPEED active=true text=\"x1\""

# A drag to the right over open ground pans: the world follows the finger, the spot moves right.
read -r sx sy <<<"$(where "$SPOT")"
point_at 620 420
xdotool mousedown 1
frames_pass 1
for x in 650 680 710 740; do
  point_at "$x" 420
  frames_pass 1
done
xdotool mouseup 1
frames_pass 2
read -r px py <<<"$(where "$SPOT")"
((px > sx + 30 && py > sy - 10 && py < sy + 10)) ||
  { echo "FAIL: the drag did not pan: the spot went from $sx,$sy to $px,$py"; failures=$((failures + 1)); }

# The wheel turned away from the player zooms in: the spot moves away from the screen centre;
# turned back, it zooms out again.
dist() { echo $((($1 - 640) * ($1 - 640) + ($2 - 360) * ($2 - 360))); }
before=$(dist "$px" "$py")
point_at 640 400
xdotool click --repeat 5 --delay 30 4
frames_pass 2
read -r zx zy <<<"$(where "$SPOT")"
zoomed=$(dist "$zx" "$zy")
((zoomed > before * 11 / 10)) ||
  { echo "FAIL: the wheel did not zoom in: spot $px,$py -> $zx,$zy"; failures=$((failures + 1)); }
xdotool click --repeat 5 --delay 30 5
frames_pass 2
read -r ox oy <<<"$(where "$SPOT")"
(($(dist "$ox" "$oy") < zoomed * 10 / 11)) ||
  { echo "FAIL: the wheel did not zoom out: spot $zx,$zy -> $ox,$oy"; failures=$((failures + 1)); }

# A quick tap on the empty spot opens the build menu; a quick click on its first button builds
# the gun there for its 100 coins and closes the menu.
coins=$(latest print "$COINS" | sed -n 's/.*text="\([0-9]*\)"$/\1/p')
read -r x y <<<"$(where "$SPOT")"
quick_click "$x" "$y"
await "HUD/BuildMenu" 'print HUD/BuildMenu active=true text=null'
frames_pass 1  # the menu's layout settles before its button is located
read -r bx by <<<"$(where "$BUILD0_PATH")"
quick_click "$bx" "$by"
await "HUD/BuildMenu" 'print HUD/BuildMenu active=false text=null'
await "$COINS" "print $COINS active=true text=\"$((coins - 100))\""
# The spot holds the turret now: a tap opens its upgrade/sell menu instead.
read -r x y <<<"$(where "$SPOT")"
quick_click "$x" "$y"
await "$SPOT/Menu" "print $SPOT/Menu active=true text=null"

kill -TERM "$GAME"
wait "$GAME"
code=$?
[ "$code" = 0 ] || { echo "FAIL: the game exited $code after SIGTERM"; failures=$((failures + 1)); }
if grep -q '^error: ' "$WORK/out"; then
  echo "FAIL: the game logged an error"
  grep '^error: ' "$WORK/out" | head -5
  failures=$((failures + 1))
fi
finish
