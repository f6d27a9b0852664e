#!/usr/bin/env bash
# The first level played headless to its end by a player who does nothing: the troops go out on
# their timer, one number each, the enemies leak and the run ends with "game over".
source "$(dirname "$0")/lib.sh"
DATA="$WORK/data"

expect_run 0 --headless --scene 1 --dt 0.02 --seconds 900 --log - --data-dir "$DATA" --seed 3
expect_out "game over"
# Troop numbers, each followed by whether the spawner holds that troop, in order.
troops=$(grep -x -A1 '[0-9]*' "$WORK/out" | grep -v -- '--' | paste -d' ' - - | head -2)
if [ "$troops" != $'0 True\n1 True' ]; then
  echo "FAIL: expected troops 0 and 1 to go out first, got:"
  sed 's/^/  /' <<<"$troops"
  failures=$((failures + 1))
fi
# Health falls with each leak until the level is lost; after that only the persister's saves at
# the end of the run are logged, one line per saved file.
if [ "$(tail -5 "$WORK/out" | tr '\n' ' ')" != "game over 0 0 1 2 " ]; then
  echo "FAIL: the log should end with the loss:"
  tail -7 "$WORK/out" | sed 's/^/  /'
  failures=$((failures + 1))
fi
grep -q '^90$' "$WORK/out" || { echo "FAIL: no health 90 after the first leak"; failures=$((failures + 1)); }

# A preferences file edited by hand with values out of range: the level still plays to its end,
# and the volumes are written back clamped (music far below the range lands on the settings
# slider's lowest position, which switches it off: -80).
mkdir -p "$WORK/edited"
printf '{"quality": 99, "sfxValue": 40.0, "mscValue": -500, "diamond": -12}' >"$WORK/edited/prefs.json"
expect_run 0 --headless --scene 1 --dt 0.05 --seconds 200 --log - --data-dir "$WORK/edited"
expect_out "game over"
prefs=$(tr -d ' \t\n' <"$WORK/edited/prefs.json")
for kv in '"sfxValue":0' '"mscValue":-80' '"diamond":-12'; do
  grep -qF -- "$kv" <<<"$prefs" || { echo "FAIL: prefs.json lacks $kv: $prefs"; failures=$((failures + 1)); }
done

finish
