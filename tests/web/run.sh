#!/usr/bin/env bash
# Runs the web build's end-to-end test (e2e.mjs) in headless Chromium; needs the build
# (scripts/web --build). Usage: tests/web/run.sh [SITE_DIR [OUT_DIR]]
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-build-web/site}
out=${2:-build-web/e2e}
[ -f "$site/keepline.wasm" ] || { echo "web: no build in $site (run scripts/web --build)" >&2; exit 1; }
source tests/web/browser-env.sh
exec node tests/web/e2e.mjs "$site" "$out"
