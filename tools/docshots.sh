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
build/tools/docshots/docshot "$shots/rocket_1280x720.png" docs/feel/after_rocket_1280x720.jpg 1280
echo "pictures written to docs/feel"
