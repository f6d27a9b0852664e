#!/usr/bin/env bash
# Runs the web build's frame-time benchmark (bench.mjs) after building it: bench/web/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web --build >/dev/null
source tests/web/browser-env.sh
node bench/web/bench.mjs build-web/site "${1:-8}"
