#!/usr/bin/env bash
# The command-line contract: runs, content checks, scripts and bad arguments.
source "$(dirname "$0")/lib.sh"
DATA="$WORK/data"

# A plain headless run of the menu scene, and the shipped content passes its check.
expect_run 0 --headless --scene 0 --frames 10 --data-dir "$DATA"
expect_run 0 --check-content
expect_out "is valid"

# Without --content the game finds its content from any working directory, through the build
# tree above the binary; a copy of the binary with no content near it says where it looked.
binary=$(readlink -f "$KEEPLINE")
(cd "$WORK" && "$binary" --check-content >"$WORK/out" 2>"$WORK/err") ||
  { echo "FAIL: keepline run from elsewhere did not find its content"; failures=$((failures + 1)); }
expect_out "is valid"
mkdir -p "$WORK/alone/bin"
cp "$binary" "$WORK/alone/bin/keepline"
(cd "$WORK/alone" && bin/keepline --check-content >"$WORK/out" 2>"$WORK/err")
[ $? = 1 ] || { echo "FAIL: keepline without content did not fail with 1"; failures=$((failures + 1)); }
expect_err "cannot find the game's content"
expect_err "$WORK/alone/bin/content"
expect_err "--content DIR"

# A missing data directory is created; one that cannot be made is a clear error.
expect_run 0 --headless --frames 1 --data-dir "$WORK/new/nested/dir"
[ -d "$WORK/new/nested/dir" ] || { echo "FAIL: data directory not created"; failures=$((failures + 1)); }
touch "$WORK/afile"
expect_run 1 --headless --frames 1 --data-dir "$WORK/afile/sub"
expect_err "data directory"

# A broken content tree is reported with the file and the place in it.
expect_run 1 --check-content --content tests/e2e/fixtures/broken
expect_err "scenes/menu.json: /objects/1/position: expected [x, y, z]"
expect_err "scenes/menu.json: /objects/0/children/0/tag: tag \"boss\" is not declared"
expect_run 1 --headless --frames 1 --content tests/e2e/fixtures/broken --data-dir "$DATA"
expect_err "cannot start"

# Values the game would refuse at run time are refused by the check too, at their field: an
# enemy kind that does not exist, no health, a negative count, a time too large for a float,
# a renamed reserved layer, a number too large for a double.
cp -r content "$WORK/hostile"
sed -i -e '0,/"enemyType": "walking"/s//"enemyType": 99/' -e '0,/"count": \([0-9]\)/s//"count": -\1/' \
  -e '0,/"startHealth": [0-9.]*/s//"startHealth": 0/' -e '0,/"timeBetweenSpawns": [0-9.]*/s//"timeBetweenSpawns": 1e39/' \
  "$WORK/hostile/scenes/level1.json"
sed -i 's/"Ignore Raycast"/"Raycast"/' "$WORK/hostile/project.json"
sed -i '0,/"startHealth": [0-9]*/s//"startHealth": 1e400/' "$WORK/hostile/scenes/level2.json"
expect_run 1 --check-content --content "$WORK/hostile"
expect_err "project.json: /layers/2: layer 2 is reserved for \"Ignore Raycast\", found \"Raycast\""
expect_err "/units/0/enemyType: integer 99 names no value"
expect_err "/count: expected 0 or more, found -"
expect_err "/startHealth: expected above 0, found 0"
expect_err "/timeBetweenSpawns: number 1e+39 out of range for a float"
expect_err "scenes/level2.json: line "
expect_err "number overflow parsing '1e400'"

# Command-line values the run could not use are refused, not defaulted or cast past their range.
expect_run 2 --headless --frames 1 --data-dir ""
expect_err "--data-dir needs a directory"
expect_run 2 --headless --seconds 1e18
expect_err "--seconds needs a duration"

# Scripts: print reports what an object shows; quit ends the run.
s=$(script print '[{"at": 0.1, "print": "Menu/Views/Buttons/Title"}, {"at": 0.2, "print": {"tag": "map", "index": 0}},
                 {"at": 0.3, "key": "Escape"}, {"at": 0.5, "quit": true}]')
expect_run 0 --headless --script "$s" --data-dir "$DATA"
expect_out 'print Menu/Views/Buttons/Title active=true text="KEEPLINE"'
expect_out "print Ground active=true text=null"

# Scripts that name an unknown action or an object that does not exist are refused.
s=$(script unknown '[{"at": 0, "jump": true}]')
expect_run 2 --headless --script "$s" --data-dir "$DATA"
expect_err "entry 0: unknown action \"jump\""
s=$(script nothing '[{"at": 0.1, "print": "Title/Nobody"}]')
expect_run 1 --headless --frames 30 --script "$s" --data-dir "$DATA"
expect_err "no object at path \"Title/Nobody\""
s=$(script badsel '[{"at": 0.1, "print": {"tag": "map", "colour": 2}}]')
expect_run 2 --headless --script "$s" --data-dir "$DATA"
expect_err "unknown selector member \"colour\""
s=$(script notjson '[{"at": 0.1, "print": ')
expect_run 2 --headless --script "$s" --data-dir "$DATA"
expect_err "line 1"

# Bad command-line arguments name what is wrong.
expect_run 2 --frobnicate
expect_err "unknown argument '--frobnicate'"
expect_run 2 --headless --dt 0
expect_err "--dt needs"
expect_run 2 --headless --frames 10 --seconds 2
expect_err "cannot be used together"
expect_run 2 --headless --scene 7 --data-dir "$DATA"
expect_err "not in the build list"
expect_run 2 --headless --frames
expect_err "--frames needs a value"

finish
