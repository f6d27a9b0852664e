# Helpers for the e2e scripts: run keepline, then check exit code and output.
# Usage: source lib.sh; then `expect_run CODE args...` and `expect_out TEXT` / `expect_err TEXT`.
set -u
KEEPLINE=${1:?path to keepline}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# returning_player DIR: a data directory whose player has chosen English and seen every tip, so
# the first-run language panel and the tips stay out of tests about other things.
returning_player() {
  mkdir -p "$1"
  printf '{"startingLanguage": 1, "lng": 0, "help1": 1, "help2": 1, "help3": 1}' >"$1/prefs.json"
}

expect_run() {
  local code=$1
  shift
  "$KEEPLINE" "$@" >"$WORK/out" 2>"$WORK/err"
  local got=$?
  if [ "$got" != "$code" ]; then
    echo "FAIL: keepline $* exited $got, expected $code"
    sed 's/^/  stderr: /' "$WORK/err" | head -20
    failures=$((failures + 1))
  fi
}

expect_in() {  # FILE TEXT
  if ! grep -qF -- "$2" "$WORK/$1"; then
    echo "FAIL: expected $1 to contain: $2"
    sed "s/^/  $1: /" "$WORK/$1" | head -20
    failures=$((failures + 1))
  fi
}
expect_out() { expect_in out "$1"; }
expect_err() { expect_in err "$1"; }

script() {  # NAME JSON: writes a script file and prints its path
  printf '%s' "$2" >"$WORK/$1.json"
  echo "$WORK/$1.json"
}

# expect_pixel FILE X Y CONDITION: CONDITION is bash arithmetic on r, g, b of the pixel at
# (X, Y), origin bottom left. Needs PROBE (the pngprobe tool) set by the script.
expect_pixel() {
  local rgb
  if ! rgb=$("$PROBE" "$1" pixel "$2" "$3"); then
    echo "FAIL: cannot read pixel $2,$3 of $1"
    failures=$((failures + 1))
    return
  fi
  read -r r g b <<<"$rgb"
  if ! (($4)); then
    echo "FAIL: $(basename "$1") pixel $2,$3 is ($r, $g, $b), expected $4"
    failures=$((failures + 1))
  fi
}

expect_line() {  # the log line, exactly
  if ! grep -qxF -- "$1" "$WORK/out"; then
    echo "FAIL: no line: $1"
    failures=$((failures + 1))
  fi
}
# expect_count FILE X Y W H R G B TOL MIN [MAX]: MIN (to MAX) pixels of that colour in the
# rectangle. Needs PROBE.
expect_count() {
  local n
  n=$("$PROBE" "$1" count "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$9")
  if ! ((n >= ${10})) || { [ -n "${11:-}" ] && ((n > ${11})); }; then
    echo "FAIL: $(basename "$1") has $n pixels of ($6, $7, $8) in $2,$3 ${4}x$5, expected ${10}..${11:-}"
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}
