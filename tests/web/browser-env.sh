# Sourced by the web test and benchmark: finds Chromium (KEEPLINE_CHROMIUM, else chromium or
# chromium-browser on PATH) and installs playwright-core from npm into a cache outside the
# clone, then exports KL_CHROMIUM and KL_PLAYWRIGHT_DIR for phone.mjs.
KL_CHROMIUM=${KEEPLINE_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$KL_CHROMIUM" ]; then
  echo "web: no Chromium (scripts/install-deps installs it, or set KEEPLINE_CHROMIUM)" >&2
  exit 1
fi
playwrightVersion=1.66.1
playwrightDir=${KEEPLINE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keepline-web}/playwright-core-$playwrightVersion
if [ ! -f "$playwrightDir/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$playwrightDir"
  npm install --prefix "$playwrightDir" --no-save --no-audit --no-fund --silent "playwright-core@$playwrightVersion"
fi
export KL_CHROMIUM KL_PLAYWRIGHT_DIR="$playwrightDir/node_modules"
