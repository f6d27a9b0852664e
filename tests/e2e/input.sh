#!/usr/bin/env bash
# Script input reaches game code like a finger: drags, pinches, taps and keys over a fixture
# scene whose InputLogger writes what it sees to the log.
source "$(dirname "$0")/lib.sh"
FIX=tests/e2e/fixtures/touch
s=$(script input '[
  {"at": 0.1, "drag": {"from": [100, 100], "to": [160, 100], "seconds": 0.1}},
  {"at": 0.5, "pinch": {"from": 200, "to": 100, "seconds": 0.1}},
  {"at": 0.9, "tap": "Target"},
  {"at": 1.0, "key": "Escape"},
  {"at": 1.05, "print": "HUD/Panel"},
  {"at": 1.1, "click": {"bound": "GameObject.SetActive"}},
  {"at": 1.3, "print": "HUD/Panel"},
  {"at": 1.4, "quit": true}]')
expect_run 0 --headless --dt 0.05 --content "$FIX" --script "$s" --data-dir "$WORK/data" --log "$WORK/log"
cp "$WORK/out" "$WORK/printed"
cp "$WORK/log" "$WORK/out"
expect_out "touch 0 Began at 100,100 moved 0,0"
expect_out "touch 0 Moved at 130,100 moved 30,0"
expect_out "touch 0 Ended at 160,100 moved 30,0"
# The pinch: two fingers about the screen centre (640, 360), 200 px apart closing to 100.
expect_out "touch 0 Began at 540,360 moved 0,0"
expect_out "touch 1 Began at 740,360 moved 0,0"
expect_out "touch 0 Ended at 590,360 moved 25,0"
expect_out "touch 1 Ended at 690,360 moved -25,0"
# The tap lands where the main camera shows the target: the centre of the screen.
expect_out "pointer pressed at 640,360"
expect_out "key Escape"
# A click on the button (found by what it is bound to) hides the panel.
expect_in printed 'print HUD/Panel active=true text="Merhaba dünya"'
expect_in printed 'print HUD/Panel active=false text="Merhaba dünya"'
# The button sits 100 px left of the right edge and 80 px up: the scripted press lands there.
expect_out "pointer pressed at 1180,80"
finish
