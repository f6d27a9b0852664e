#!/usr/bin/env bash
# Languages and first-time tips through the window system (real X presses with xdotool): a fresh
# data directory opens on the language panel; Turkish reloads the menu in Turkish with the first
# tip set; the next visit shows the second set; level 1 shows its tips once; RESET TIPS in the
# settings shows the first set again. Usage: language.sh KEEPLINE (starts xvfb-run itself).
# With KL_KEEP_SHOTS=DIR the screenshots are copied there.
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
DATA=$WORK/data
TURKISH=Language/LanguagePanel/Buttons/1
TIP=Language/Tips/Box/Text

launch() {  # SCRIPT SECONDS SCENE
  : >"$WORK/out"
  "$KEEPLINE" --scene "$3" --window 1280x720 --seconds "$2" --script "$1" --log - --data-dir "$DATA" \
    >"$WORK/out" 2>"$WORK/err" &
  PID=$!
  WIN=$(timeout 30 xdotool search --sync --onlyvisible --name '^Keepline$' | head -1)
  [ -n "$WIN" ] || { echo "FAIL: no window"; sed 's/^/  stderr: /' "$WORK/err" | head; exit 1; }
}
await() {  # TEXT: waits up to 30 s for an output line starting with it
  local i
  for i in $(seq 600); do
    grep -qF -- "$1" "$WORK/out" && return 0
    sleep 0.05
  done
  echo "FAIL: never saw: $1"
  failures=$((failures + 1))
  return 1
}
press() {  # PATH: a held click where the last locate of PATH was
  local xy
  xy=$(grep "^locate $1 " "$WORK/out" | tail -1 | awk '{ print $(NF-1), $NF }')
  [ -n "$xy" ] || { echo "FAIL: $1 was not located"; failures=$((failures + 1)); return; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$WIN" $xy mousedown 1 sleep 0.15 mouseup 1
}
finish_run() {
  wait "$PID"
  local got=$?
  [ "$got" = 0 ] || { echo "FAIL: keepline exited $got"; sed 's/^/  stderr: /' "$WORK/err" | head; failures=$((failures + 1)); }
}
every() { echo "{\"at\": 0.5, \"every\": 0.25, \"$1\": \"$2\"},"; }

# 1. A fresh start: the language panel; Turkish is pressed through X.
s=$(script first "[{\"at\": 1.5, \"locate\": \"$TURKISH\"}, $(every print Language/LanguagePanel) $(every print Menu/Views/Buttons/PlayButton/Label)
  $(every print "$TIP") {\"at\": 2, \"screenshot\": \"$WORK/panel.png\"}, {\"at\": 9, \"screenshot\": \"$WORK/menu-tr.png\"}]")
launch "$s" 10 0
await "locate Language/LanguagePanel/Buttons/" && sleep 1 && press "Language/LanguagePanel/Buttons/Language Button"  # located by its index, reported by its name
await 'print Menu/Views/Buttons/PlayButton/Label active=true text="OYNA"'
await "print $TIP active=true text=\"Keepline'a hoş geldin!"
finish_run
expect_out "not returned"

# 2. The next menu visit: the second set.
s=$(script second "[$(every print "$TIP") {\"at\": 4, \"quit\": true}]")
launch "$s" 10 0
await "print $TIP active=true text=\"Tekrar hoş geldin!"
finish_run

# 3. Level 1 in Turkish shows its tips; 4. once only.
s=$(script level "[$(every print HUD/Tips/Box/Text) $(every print HUD/TopBar/Troops/Caption) {\"at\": 3, \"screenshot\": \"$WORK/battle-tr.png\"}, {\"at\": 3.5, \"quit\": true}]")
launch "$s" 10 1
await 'print HUD/Tips/Box/Text active=true text="Düşmanlar yoldan kalene yürüyor.'
await 'print HUD/TopBar/Troops/Caption active=true text="SONRAKİ BİRLİK"'
finish_run
s=$(script again "[$(every print HUD/Tips/Box/Text) $(every print HUD/TopBar/Troops/Caption) {\"at\": 3, \"quit\": true}]")
launch "$s" 10 1
await 'print HUD/TopBar/Troops/Caption active=true'
finish_run
if grep -qF 'print HUD/Tips/Box/Text active=true' "$WORK/out"; then
  echo "FAIL: level 1 showed its tips a second time"
  failures=$((failures + 1))
fi

# 5. RESET TIPS in the settings: the menu reloads with the first set again. (Level 1 was quit in
# its battle above: without its journal the menu offers no "Resume battle" first.)
rm -f "$DATA/battle.journal"
s=$(script reset "[$(every locate Menu/Views/Buttons/SettingsButton) $(every locate Menu/Views/Settings/Panel/Actions/ResetTips)
  $(every print Menu/Views/Settings) $(every print "$TIP") {\"at\": 14, \"quit\": true}]")
launch "$s" 20 0
await "print Menu/Views/Settings active=false" && sleep 1 && press Menu/Views/Buttons/SettingsButton
await "print Menu/Views/Settings active=true" && sleep 1.5 && press Menu/Views/Settings/Panel/Actions/ResetTips
await "print $TIP active=true text=\"Keepline'a hoş geldin!"
finish_run

if [ -n "${KL_KEEP_SHOTS:-}" ]; then cp "$WORK"/*.png "$KL_KEEP_SHOTS"/; fi
finish
