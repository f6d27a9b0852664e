#!/usr/bin/env bash
# How the battle reads in the real window at the three screen shapes a player meets: a laptop
# (1280x720), a wide phone (2400x1080) and a window taller than wide (720x1280). At each size a
# scripted battle takes screenshots and the pixels that prove each point are checked: the top
# bar whole and in order with the keep on the screen, the troop count and the health number,
# the build menu beside the tapped spot with the turrets it cannot pay greyed and priced in red,
# the gold band of a levelled turret, and bullet tracers between the turret and its target. Then, through X (xdotool), a press on a
# greyed build button is refused: the menu stays open and no coin is spent.
# Usage: feel.sh KEEPLINE PNGPROBE (starts xvfb-run itself). With KL_KEEP_SHOTS=DIR the
# screenshots are copied there; KL_FEEL_SIZES="WxH ..." picks the sizes; KL_KEEP_OUT=FILE keeps
# the output of the run driven through X.
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 2400x1280x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
PROBE=${2:?path to pngprobe}
export SDL_AUDIODRIVER=dummy
TIMEOUT=${KL_E2E_TIMEOUT:-60}

fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# count FILE X Y W H R G B TOL: pixels of that colour in the rectangle (top-left origin, clipped).
count() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 size sw sh
  size=$("$PROBE" "$file" size)
  read -r sw sh <<<"$size"
  ((x < 0)) && { w=$((w + x)); x=0; }
  ((y < 0)) && { h=$((h + y)); y=0; }
  ((x + w > sw)) && w=$((sw - x))
  ((y + h > sh)) && h=$((sh - y))
  ((w > 0 && h > 0)) || { echo 0; return; }
  "$PROBE" "$file" count "$x" $((sh - y - h)) "$w" "$h" "$6" "$7" "$8" "$9"
}
# at NAME PATH: "x y" of the last locate report of PATH in run NAME's output.
at() {
  sed -n "s|^locate $2 \(-\?[0-9]*\) \(-\?[0-9]*\)$|\1 \2|p" "$WORK/$1.out" | tail -1
}
# text NAME PATH: the text of the last print of PATH.
text() { sed -n "s|^print $2 active=true text=\"\(.*\)\"$|\1|p" "$WORK/$1.out" | tail -1; }

OK="{\"at\": 0.3, \"click\": \"HUD/Controls/PausePrompt/OkButton\"},
    {\"at\": 0.8, \"click\": \"HUD/Controls/NextTroopPrompt/OkButton\"}"
TOPBAR="HUD/TopBar/Health/Value HUD/TopBar/Coins/Amount HUD/TopBar/Troops/Count HUD/Controls/SpeedButtons/Speed
        HUD/Controls/SpeedButtons/Faster HUD/TopBar/SettingsButton"
for size in ${KL_FEEL_SIZES-1280x720 2400x1080 720x1280}; do
  W=${size%x*} H=${size#*x}
  u=$(awk "BEGIN { s = $W / 1280; t = $H / 720; print (s < t ? s : t) }")  # canvas unit in pixels
  px() { awk "BEGIN { print int($1 * $u + 0.5) }"; }
  locates=""
  for p in $TOPBAR; do locates+="{\"at\": 1.5, \"locate\": \"$p\"},"; done
  for p in 0 2; do locates+="{\"at\": 5.4, \"locate\": \"HUD/BuildMenu/Panel/Buttons/$p\"},"; done
  shots=""
  for i in $(seq 0 19); do
    t=$(awk "BEGIN { print 10.5 + $i * 0.25 }")
    shots+="{\"at\": $t, \"screenshot\": \"$WORK/combat${i}_$size.png\"},"
  done
  # One action every 0.6 s at most: a slow frame (software GL at 2400x1080) must never hold two.
  s=$(script "feel$size" "[{\"at\": 0, \"quality\": 1}, $OK, $locates $shots
    {\"at\": 1.5, \"locate\": \"Spawner/WP8\"},
    {\"at\": 1.5, \"print\": \"HUD/TopBar/Troops/Count\"}, {\"at\": 1.5, \"print\": \"HUD/TopBar/Health/Value\"},
    {\"at\": 1.5, \"screenshot\": \"$WORK/hud_$size.png\"},
    {\"at\": 1.8, \"tap\": \"BuildSpots/BuildSpot1/Spot\"},
    {\"at\": 2.4, \"click\": \"HUD/BuildMenu/Panel/Buttons/0\"},
    {\"at\": 3.0, \"click\": \"HUD/TopBar/Troops/NextTroopButton\"},
    {\"at\": 3.6, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
    {\"at\": 4.2, \"click\": \"HUD/Controls/SpeedButtons/Faster\"},
    {\"at\": 4.8, \"tap\": \"BuildSpots/BuildSpot3/Spot\"},
    {\"at\": 5.4, \"locate\": \"BuildSpots/BuildSpot3/Spot\"},
    {\"at\": 5.4, \"screenshot\": \"$WORK/buildMenu_$size.png\"},
    {\"at\": 5.4, \"print\": \"HUD/TopBar/Troops/Count\"},
    {\"at\": 5.7, \"click\": \"HUD/BuildMenu/Panel/Buttons/2\"},
    {\"at\": 6.3, \"print\": \"HUD/BuildMenu\"},
    {\"at\": 6.6, \"click\": \"HUD/BuildMenu/Panel/Close\"},
    {\"at\": 7.2, \"tap\": \"BuildSpots/BuildSpot1/Spot\"},
    {\"at\": 7.8, \"click\": \"BuildSpots/BuildSpot1/Spot/Menu/Actions/LevelUp\"},
    {\"at\": 8.4, \"print\": \"BuildSpots/BuildSpot1/Spot/Menu/Actions/Level/Text\"},
    {\"at\": 8.4, \"locate\": \"BuildSpots/BuildSpot1/Spot\"},
    {\"at\": 8.7, \"click\": \"HUD/TopBar/Troops/NextTroopButton\"},
    {\"at\": 9.3, \"click\": \"HUD/Controls/SpeedButtons/Slower\"},
    {\"at\": 9.9, \"click\": \"HUD/Controls/SpeedButtons/Slower\"},
    {\"at\": 13.6, \"quit\": true}]")
  "$KEEPLINE" --scene 1 --window "$size" --seconds 20 --script "$s" --log - --data-dir "$WORK/data$size" \
    >"$WORK/$size.out" 2>"$WORK/$size.err" || fail "$size: keepline exited $?: $(head -3 "$WORK/$size.err")"

  # 1. The top bar is whole and in order: health, coins, troops, speed, settings left to right,
  # each inside the window and a touch target apart; the keep (the path's end) is on the screen.
  last=-1
  for p in $TOPBAR; do
    read -r x y <<<"$(at "$size" "$p")"
    [ -n "${x:-}" ] || { fail "$size: $p is not on the screen"; continue; }
    ((x > last && x < W && y >= 0 && y < $(px 100))) || fail "$size: $p at $x,$y is out of the top bar's order"
    last=$((x + $(px 30)))
  done
  read -r kx ky <<<"$(at "$size" Spawner/WP8)"
  ((${kx:--1} >= 0 && kx < W && ky >= 0 && ky < H)) || fail "$size: the keep at ${kx:-?},${ky:-?} is off the screen"
  # 3. The troop count and the health as numbers, drawn white over their bars.
  [ "$(text "$size" HUD/TopBar/Health/Value)" = 100 ] || fail "$size: health reads '$(text "$size" HUD/TopBar/Health/Value)'"
  grep -q '^print HUD/TopBar/Troops/Count active=true text="TROOP 1/[0-9]*"$' "$WORK/$size.out" ||
    fail "$size: no troop count 'TROOP 1/n' after the first troop was called"
  for p in HUD/TopBar/Troops/Count HUD/TopBar/Health/Value; do
    read -r x y <<<"$(at "$size" "$p")"
    n=$(count "$WORK/hud_$size.png" $((x - $(px 60))) $((y - $(px 12))) $(px 120) $(px 24) 255 255 255 30)
    ((n >= $(px 8) * $(px 8))) || fail "$size: only $n white pixels of text at $p"
  done
  # 2. and 6. The build menu opens beside the tapped spot, the spot stays in sight, the gun it
  # can pay is blue, the laser it cannot is grey with a red price; a press on the laser is
  # refused and the menu stays open.
  shot="$WORK/buildMenu_$size.png"
  read -r sx sy <<<"$(at "$size" BuildSpots/BuildSpot3/Spot)"
  n=$(count "$shot" $((sx - 8)) $((sy - 8)) 16 16 27 38 51 12)
  ((n < 40)) || fail "$size: the build menu covers the tapped spot at $sx,$sy"
  # Both buttons report the same path (the button template's name): the gun's comes first.
  buttons=$(grep '^locate HUD/BuildMenu/Panel/Buttons/Build Button -\?[0-9]* -\?[0-9]*$' "$WORK/$size.out" | awk '{ print $(NF-1), $NF }')
  read -r gx gy <<<"$(sed -n 1p <<<"$buttons")"
  read -r lx ly <<<"$(sed -n 2p <<<"$buttons")"
  n=$(count "$shot" $((gx - $(px 130))) $((gy - $(px 80))) $(px 260) $(px 160) 59 142 216 24)
  ((n > $(px 60) * $(px 60))) || fail "$size: the gun's button is not blue ($n pixels)"
  n=$(count "$shot" $((lx - $(px 130))) $((ly - $(px 80))) $(px 260) $(px 160) 125 132 140 24)
  ((n > $(px 60) * $(px 60))) || fail "$size: the laser's button is not greyed ($n pixels)"
  n=$(count "$shot" "$lx" $((ly + $(px 30))) $(px 130) $(px 50) 255 72 60 40)
  ((n > $(px 8) * $(px 8))) || fail "$size: the laser's price is not red ($n pixels)"
  grep -qxF 'print HUD/BuildMenu active=true text=null' "$WORK/$size.out" ||
    fail "$size: the press on the greyed laser closed the menu"
  # 3. The levelled gun wears its gold band.
  grep -q '^print BuildSpots/BuildSpot1/Spot/Menu/Actions/Level/Text active=false text="2"$' "$WORK/$size.out" ||
    fail "$size: the gun was not levelled up"
  read -r tx ty <<<"$(at "$size" BuildSpots/BuildSpot1/Spot)"
  n=$(count "$WORK/combat0_$size.png" $((tx - $(px 60))) $((ty - $(px 60))) $(px 120) $(px 100) 242 194 48 40)
  ((n >= $(px 6) * $(px 6))) || fail "$size: no gold band on the levelled gun ($n pixels)"
  # 4. Tracers: at x1, the streaks' white-hot cores (a colour nothing else on the map has) inside
  # the gun's reach, in one of the shots at least.
  best=0
  for i in $(seq 0 19); do
    n=$(count "$WORK/combat${i}_$size.png" $((tx - $(px 220))) $((ty - $(px 200))) $(px 440) $(px 400) 255 243 195 14)
    ((n > best)) && best=$n && cp "$WORK/combat${i}_$size.png" "$WORK/combat_$size.png"
  done
  ((best >= $(px 4) * $(px 4))) || fail "$size: no tracer between the gun and its targets (best $best pixels)"
  if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$WORK"/*_"$size".png "$WORK/$size.out" "$KL_KEEP_SHOTS/"; fi
done

# --- A player's window run (no --log): the game log goes to keepline.log in the data directory,
# not to the terminal. (The rocket's blast is checked headless in the scene tests: its moment
# depends on the frame rate, and its picture in docs/feel.md comes from tools/docshots.sh.)
s=$(script quiet '[{"at": 0.5, "click": "HUD/Controls/PausePrompt/OkButton"}, {"at": 1.5, "quit": true}]')
"$KEEPLINE" --scene 1 --window 1280x720 --seconds 10 --script "$s" --data-dir "$WORK/quietData" \
  >"$WORK/quiet.out" 2>"$WORK/quiet.err" || fail "quiet run: keepline exited $?: $(head -3 "$WORK/quiet.err")"
[ -s "$WORK/quiet.out" ] && fail "the game log went to the terminal: $(head -1 "$WORK/quiet.out")"
[ -f "$WORK/quietData/keepline.log" ] || fail "no keepline.log in the data directory"

# --- Through X: a quick click on a greyed build button is refused (the menu stays open, the
# coins stay), while the gun's button still builds.
SPOT3="BuildSpots/BuildSpot3/Spot"
COINS="HUD/TopBar/Coins/Amount"
REPORT=$COINS
watch=""
for sel in HUD/Controls/PausePrompt/OkButton HUD/Controls/NextTroopPrompt/OkButton BuildSpots/BuildSpot1/Spot "$SPOT3" \
  HUD/BuildMenu/Panel/Buttons/0 HUD/BuildMenu/Panel/Buttons/2; do
  watch+="{\"at\": 0.1, \"every\": 0.25, \"locate\": \"$sel\"},"
done
for sel in "$COINS" HUD/BuildMenu HUD/Controls/PausePrompt HUD/Controls/NextTroopPrompt; do
  watch+="{\"at\": 0.1, \"every\": 0.25, \"print\": \"$sel\"},"
done
s=$(script xwatch "[$watch {\"at\": 0, \"quality\": 0}]")
"$KEEPLINE" --scene 1 --window 1280x720 --seconds 600 --script "$s" --log - --data-dir "$WORK/xdata" \
  >"$WORK/out" 2>"$WORK/err" &
GAME=$!
trap 'kill "$GAME" 2>/dev/null; wait "$GAME" 2>/dev/null; [ -n "${KL_KEEP_OUT:-}" ] && cp "$WORK/out" "$KL_KEEP_OUT"; rm -rf "$WORK"' EXIT
source "$(dirname "$0")/xwindow.sh"
find_window
for ok in HUD/Controls/PausePrompt/OkButton HUD/Controls/NextTroopPrompt/OkButton; do
  read -r x y <<<"$(where "$ok")"
  quick_click "$x" "$y"
done
await HUD/Controls/NextTroopPrompt 'print HUD/Controls/NextTroopPrompt active=false text=null'
read -r x y <<<"$(where BuildSpots/BuildSpot1/Spot)"
quick_click "$x" "$y"
await HUD/BuildMenu 'print HUD/BuildMenu active=true text=null'
frames_pass 1
# Both watched buttons report the same path (the template's name), the gun's first, the laser's
# second: the latest pair of reports holds both.
button() {  # 1 = the gun, 2 = the laser
  grep '^locate HUD/BuildMenu/Panel/Buttons/Build Button -\?[0-9]* -\?[0-9]*$' "$WORK/out" | tail -2 | sed -n "${1}p" | awk '{ print $(NF-1), $NF }'
}
coins() { latest print "$COINS" | sed -n 's/.*text="\(-\?[0-9]*\)"$/\1/p'; }
before=$(coins)
read -r x y <<<"$(button 1)"
quick_click "$x" "$y"
await HUD/BuildMenu 'print HUD/BuildMenu active=false text=null'
frames_pass 1
spent=$((before - $(coins)))
((spent >= 70 && spent <= 100)) || fail "the gun should cost 100 coins (less any prize meanwhile): spent $spent"
read -r x y <<<"$(where "$SPOT3")"
quick_click "$x" "$y"
await HUD/BuildMenu 'print HUD/BuildMenu active=true text=null'
frames_pass 2
before=$(coins)
((before < 200)) || give_up "the laser is affordable ($before coins): nothing to refuse"
read -r x y <<<"$(button 2)"
quick_click "$x" "$y"
frames_pass 3
await HUD/BuildMenu 'print HUD/BuildMenu active=true text=null'
(($(coins) >= before)) || fail "the refused laser took coins: $before -> $(coins)"
kill -TERM "$GAME"
wait "$GAME" || fail "the game exited $? after SIGTERM"
grep -q '^error: ' "$WORK/out" && fail "the game logged an error: $(grep -m1 '^error: ' "$WORK/out")"
finish
