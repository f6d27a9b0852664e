#!/usr/bin/env bash
# Remakes the "after" pictures of docs/feel.md from a run of the e2e test tests/e2e/feel.sh in
# the real window (under xvfb-run) at 1280x720, 2400x1080 and 720x1280, shrunk to JPEG by
# tools/docshots/docshot. The "before" pictures were taken the same way from the game before
# those changes and are kept as they are. Run by hand after a build: tools/docshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
KL_KEEP_SHOTS="$shots" bash tests/e2e/feel.sh build/app/keepline build/tests/e2e/pngprobe
mkdir -p docs/feel
for size in 1280x720 2400x1080 720x1280; do
  for shot in hud buildMenu combat; do
    build/tools/docshots/docshot "$shots/${shot}_$size.png" "docs/feel/after_${shot}_$size.jpg" 1280
  done
done
# The rocket's blast: a strike on the path, shots while it lands; the one with the most fire.
script='[{"at": 0.3, "click": "HUD/Controls/PausePrompt/OkButton"}, {"at": 0.9, "click": "HUD/Controls/NextTroopPrompt/OkButton"},
  {"at": 1.5, "click": "HUD/Controls/SpeedButtons/Faster"}, {"at": 2.1, "click": "HUD/Controls/SpeedButtons/Faster"},
  {"at": 8.0, "click": "HUD/Controls/HeroButtons/Rocket"}, {"at": 8.6, "tap": "Spawner/WP2"},
  {"at": 8.9, "click": "HUD/Controls/SpeedButtons/Slower"}, {"at": 9.5, "click": "HUD/Controls/SpeedButtons/Slower"}'
for i in $(seq 0 39); do script+=", {\"at\": $(awk "BEGIN { print 9.5 + $i * 0.15 }"), \"screenshot\": \"$shots/r$i.png\"}"; done
echo "$script, {\"at\": 16, \"quit\": true}]" >"$shots/rocket.json"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" build/app/keepline --scene 1 --window 1280x720 \
  --seconds 30 --script "$shots/rocket.json" --data-dir "$shots/data" >/dev/null
best=0
for i in $(seq 0 39); do
  n=$(build/tests/e2e/pngprobe "$shots/r$i.png" count 0 0 1280 720 255 176 48 40)
  if ((n > best)); then best=$n; cp "$shots/r$i.png" "$shots/rocket.png"; fi
done
build/tools/docshots/docshot "$shots/rocket.png" docs/feel/after_rocket_1280x720.jpg 1280
echo "pictures written to docs/feel"
