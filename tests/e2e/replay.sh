#!/usr/bin/env bash
# The battle journal of the real binary: level 1 played by script leaves battle.journal in the
# data directory, and `--replay` of it gives the same state hashes as the run; a journal cut
# anywhere replays its whole frames; a damaged one is refused with its name, one recorded on
# other content with why.
source "$(dirname "$0")/lib.sh"
SCRIPT="$(dirname "$0")/../game/scene/fixtures/level1-win.json"

expect_run 0 --headless --scene 1 --dt 0.02 --seconds 40 --script "$SCRIPT" --seed 3 --hash-every 60 \
  --data-dir "$WORK/play"
grep '^hash ' "$WORK/out" >"$WORK/played"
[ -s "$WORK/play/battle.journal" ] || { echo "FAIL: no battle.journal"; failures=$((failures + 1)); }
expect_run 0 --headless --replay "$WORK/play/battle.journal" --hash-every 60 --data-dir "$WORK/replay"
if ! diff -q "$WORK/played" <(grep '^hash ' "$WORK/out") >/dev/null; then
  echo "FAIL: the replay's hashes are not the run's:"
  diff "$WORK/played" <(grep '^hash ' "$WORK/out") | head -5
  failures=$((failures + 1))
fi

# A battle entered from the menu: its journal starts with the level, and a fresh process
# replaying it meets the run's state at every frame from there (hashes carry the clock).
menu=$(script menu '[{"at": 0.5, "click": "Menu/Views/Buttons/PlayButton"},
  {"at": 1.8, "tap": "LevelMap/Worlds/World0/Levels/Level0"},
  {"at": 2.0, "click": "Menu/Views/LevelConfirm/Panel/Confirm"},
  {"at": 4.0, "tap": "BuildSpots/BuildSpot1/Spot"}, {"at": 4.1, "click": "HUD/BuildMenu/Panel/Buttons/0"},
  {"at": 4.5, "click": "HUD/Controls/SpeedButtons/Faster"},
  {"at": 9.0, "tap": "BuildSpots/BuildSpot3/Spot"}, {"at": 9.1, "click": "HUD/BuildMenu/Panel/Buttons/2"}]')
returning_player "$WORK/menu"  # past the first-run language panel
returning_player "$WORK/menuReplay"
expect_run 0 --headless --scene 0 --dt 0.02 --seconds 30 --script "$menu" --seed 5 --hash-every 1 --log - \
  --data-dir "$WORK/menu"
grep '^hash ' "$WORK/out" | cut -d' ' -f3 >"$WORK/menuPlayed"
expect_out "dealt damage: "
expect_run 0 --headless --replay "$WORK/menu/battle.journal" --hash-every 1 --data-dir "$WORK/menuReplay"
grep '^hash ' "$WORK/out" | cut -d' ' -f3 >"$WORK/menuReplayed"
n=$(wc -l <"$WORK/menuReplayed")
if [ "$n" -lt 1000 ] || ! diff -q <(tail -n "$n" "$WORK/menuPlayed") "$WORK/menuReplayed" >/dev/null; then
  echo "FAIL: the replay of a battle entered from the menu ($n frames) parts from the run"
  failures=$((failures + 1))
fi

# A turret's targeting rule, changed on its menu and a sale asked for, replays with the rest
# (the hash holds a rule other than the default).
aids=$(script aids '[{"at": 0.3, "click": "HUD/Controls/PausePrompt/OkButton"},
  {"at": 0.8, "click": "HUD/Controls/NextTroopPrompt/OkButton"},
  {"at": 0.5, "tap": "BuildSpots/BuildSpot1/Spot"}, {"at": 0.6, "click": "HUD/BuildMenu/Panel/Buttons/0"},
  {"at": 1.3, "click": "HUD/TopBar/Troops/NextTroopButton"},
  {"at": 4.0, "tap": "BuildSpots/BuildSpot1/Spot"},
  {"at": 4.1, "click": "BuildSpots/BuildSpot1/Spot/Menu/Actions/Target"},
  {"at": 4.2, "click": "BuildSpots/BuildSpot1/Spot/Menu/Actions/Target"},
  {"at": 4.3, "click": "BuildSpots/BuildSpot1/Spot/Menu/Actions/Sell"},
  {"at": 4.4, "print": "BuildSpots/BuildSpot1/Spot/Menu/Actions/Target/Text"}]')
expect_run 0 --headless --scene 1 --dt 0.02 --seconds 12 --script "$aids" --seed 3 --hash-every 1 --log - \
  --data-dir "$WORK/aids"
expect_out 'print BuildSpots/BuildSpot1/Spot/Menu/Actions/Target/Text active=true text="STRONG"'
grep '^hash ' "$WORK/out" >"$WORK/aidsPlayed"
expect_run 0 --headless --replay "$WORK/aids/battle.journal" --hash-every 1 --data-dir "$WORK/aidsReplay"
if ! diff -q "$WORK/aidsPlayed" <(grep '^hash ' "$WORK/out") >/dev/null; then
  echo "FAIL: the replay of a battle with a targeting rule changed parts from the run"
  failures=$((failures + 1))
fi

# Cut in the middle of a record: the frames before it replay to the same hashes.
size=$(stat -c %s "$WORK/play/battle.journal")
head -c $((size / 2 + 7)) "$WORK/play/battle.journal" >"$WORK/torn.journal"
expect_run 0 --headless --replay "$WORK/torn.journal" --hash-every 60 --data-dir "$WORK/replay2"
n=$(grep -c '^hash ' "$WORK/out")
if [ "$n" -lt 5 ] || ! diff -q <(head -"$n" "$WORK/played") <(grep '^hash ' "$WORK/out") >/dev/null; then
  echo "FAIL: the torn journal's $n hashes are not the run's first ones"
  failures=$((failures + 1))
fi

# One byte changed inside a record, a file that is no journal, a missing file.
cp "$WORK/play/battle.journal" "$WORK/damaged.journal"
printf '\x7f' | dd of="$WORK/damaged.journal" bs=1 seek=2000 conv=notrunc status=none
expect_run 2 --headless --replay "$WORK/damaged.journal" --data-dir "$WORK/replay3"
expect_err "damaged.journal' is not a battle journal (a record that does not match its checksum"
printf 'not a journal' >"$WORK/text.journal"
expect_run 2 --headless --replay "$WORK/text.journal" --data-dir "$WORK/replay3"
expect_err "is not a battle journal"
expect_run 2 --headless --replay "$WORK/missing.journal" --data-dir "$WORK/replay3"
expect_err "--replay: cannot read"

# The game updated after the battle (one template changed): its frames would play another
# battle, so the replay is refused, and a start that finds it as the unfinished battle offers
# nothing and keeps it aside.
cp -r "$(dirname "$0")/../../content" "$WORK/updated"
printf ' ' >>"$WORK/updated/templates/buildSpot.json"
expect_run 1 --headless --replay "$WORK/play/battle.journal" --content "$WORK/updated" --data-dir "$WORK/replay4"
expect_err "cannot be replayed: it was recorded on other content (fingerprint "
mkdir -p "$WORK/old" && cp "$WORK/play/battle.journal" "$WORK/old/"
expect_run 1 --headless --resume --content "$WORK/updated" --data-dir "$WORK/old"
expect_err "does not fit this game: it was recorded on other content"
[ -f "$WORK/old/battle.journal.other-content-1" ] && [ ! -e "$WORK/old/battle.journal" ] ||
  { echo "FAIL: the journal of other content was not kept aside"; failures=$((failures + 1)); }
finish
