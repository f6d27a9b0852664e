#!/usr/bin/env bash
# Remakes the pictures of docs/palette.md: a battle of level 5 (several enemy kinds on the road,
# the build menu open after a purchase) and its enemy-counter panel, in the standard and in the
# colour-blind palette, each as seen with normal vision, protanopia, deuteranopia and
# tritanopia (tools/colourvision grid), and the menu's settings with the switch on. Run by hand
# after a build: tools/palette-shots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
mkdir -p docs/palette
run() {  # PALETTE SCENE SCRIPT
  mkdir -p "$shots/data$1"
  printf '{"startingLanguage": 1, "lng": 0, "help1": 1, "help2": 1, "help3": 1, "pauseHelp": 1, "nextTroopHelp": 1, "palette": %s}' \
    "$1" >"$shots/data$1/prefs.json"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" build/app/keepline --scene "$2" --window 1280x720 \
    --seconds 40 --script "$3" --data-dir "$shots/data$1" >/dev/null
}
for palette in 0 1; do
  name=$([ $palette = 1 ] && echo colourblind || echo standard)
  cat >"$shots/battle.json" <<JSON
[{"at": 0.5, "click": "HUD/TopBar/Troops/NextTroopButton"},
 {"at": 1.0, "click": "HUD/Controls/SpeedButtons/Faster"},
 {"at": 1.5, "tap": "BuildSpots/BuildSpot0/Spot"}, {"at": 2.3, "click": "HUD/BuildMenu/Panel/Buttons/1"},
 {"at": 3.0, "tap": "BuildSpots/BuildSpot3/Spot"}, {"at": 3.8, "click": "HUD/BuildMenu/Panel/Buttons/1"},
 {"at": 6.0, "click": "HUD/TopBar/Troops/NextTroopButton"},
 {"at": 9.0, "click": "HUD/TopBar/Troops/NextTroopButton"},
 {"at": 12.0, "click": "HUD/TopBar/Troops/NextTroopButton"},
 {"at": 13.2, "tap": "BuildSpots/BuildSpot1/Spot"}, {"at": 14.0, "click": "HUD/BuildMenu/Panel/Buttons/1"},
 {"at": 14.2, "click": "HUD/Controls/SpeedButtons/Slower"},
 {"at": 15.0, "screenshot": "$shots/battle.png"},
 {"at": 15.2, "tap": "BuildSpots/BuildSpot4/Spot"},
 {"at": 16.2, "screenshot": "$shots/build.png"},
 {"at": 16.4, "click": "HUD/BuildMenu/Panel/Close"},
 {"at": 16.8, "click": "HUD/Controls/UpcomingTroops/Rows/0"},
 {"at": 17.8, "screenshot": "$shots/counter.png"}, {"at": 18.2, "quit": true}]
JSON
  run $palette 5 "$shots/battle.json"
  for shot in battle build counter; do
    cp "$shots/$shot.png" "$shots/$shot-$name.png"
    build/tools/colourvision/colourvision grid "$shots/$shot.png" "$shots/$shot-$name-grid.png"
    build/tools/docshots/docshot "$shots/$shot-$name-grid.png" "docs/palette/$shot-$name.jpg" 1280
  done
done
cat >"$shots/menu.json" <<JSON
[{"at": 0.5, "click": "Menu/Views/Buttons/SettingsButton"}, {"at": 2.5, "screenshot": "$shots/settings.png"},
 {"at": 3, "quit": true}]
JSON
run 1 0 "$shots/menu.json"
build/tools/docshots/docshot "$shots/settings.png" docs/palette/settings-colourblind.jpg 1280
build/tools/colourvision/colourvision check content/assets/palette.json >docs/palette/check.txt || true
if [ -n "${KL_KEEP_SHOTS:-}" ]; then mkdir -p "$KL_KEEP_SHOTS" && cp "$shots"/*.png "$KL_KEEP_SHOTS/"; fi
echo "pictures written to docs/palette"
