#!/usr/bin/env bash
# Runs the web build's end-to-end test (e2e.mjs) in headless Chromium. Needs the build
# (scripts/web --build). Chromium is KEEPLINE_CHROMIUM or the first of chromium,
# chromium-browser on PATH; playwright-core comes from npm into a cache outside the clone.
# Usage: tests/web/run.sh [SITE_DIR [OUT_DIR]]
set -euo pipefail
cd "$(dirname "$0")/../.."
site=${1:-build-web/site}
out=${2:-build-web/e2e}

chromium=${KEEPLINE_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then
  echo "web e2e: no Chromium (install it with scripts/install-deps or set KEEPLINE_CHROMIUM)" >&2
  exit 1
fi
version=1.66.1
modules=${KEEPLINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keepline-web}/playwright-core-$version
if [ ! -f "$modules/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$modules"
  npm install --prefix "$modules" --no-save --no-audit --no-fund --silent "playwright-core@$version"
fi
[ -f "$site/keepline.wasm" ] || { echo "web e2e: no build in $site (run scripts/web --build)" >&2; exit 1; }
KL_CHROMIUM="$chromium" KL_PLAYWRIGHT_DIR="$modules/node_modules" exec node tests/web/e2e.mjs "$site" "$out"
