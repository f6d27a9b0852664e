#!/usr/bin/env bash
# Synthesises every sound effect and music loop of the game with sox into content/sounds/.
# Run by hand after changing a recipe: tools/make-sounds.sh. Needs sox (scripts/install-deps).
# Effects: mono 16-bit 44.1 kHz WAV, short so headless audio drivers (real time) stay quick.
# Music: loops of 30 s and more, composed below from note lists (semitones from A4, beats),
# written as 8-bit 11025 Hz WAV to keep them small (the music plays quietly under the effects).
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/content/sounds"
mkdir -p "$out"
s() { sox -n -r 44100 -c 1 -b 16 "$out/$1.wav" "${@:2}"; }

# Weapons
s shot        synth 0.12 square 880 square 440 fade 0 0.12 0.1 vol 0.35
s laser_hum   synth 1.0 sine 220 sine 223 tremolo 18 40 vol 0.25
s bomb_thump  synth 0.35 sine 90 fade 0 0.35 0.3 vol 0.8 : synth 0.35 brownnoise fade 0 0.35 0.33 vol 0.4
s mortar_fire synth 0.2 sine 140 fade 0 0.2 0.18 vol 0.6
# Enemies
s hit         synth 0.08 whitenoise vol 0.5 fade 0 0.08 0.07 highpass 1500 vol 0.6
s death_walking         synth 0.35 sine 420-180 fade 0 0.35 0.2 vol 0.4
s death_shieldedWalking synth 0.4 square 300-120 fade 0 0.4 0.25 vol 0.3
s death_riding          synth 0.45 sawtooth 520-160 fade 0 0.45 0.3 vol 0.3
s death_shieldedRiding  synth 0.5 square 380-90 fade 0 0.5 0.35 vol 0.3
s death_monster         synth 0.8 sawtooth 160-50 fade 0 0.8 0.6 vol 0.45
# Coins, stars, interface
s coin        synth 0.08 sine 1320 : synth 0.12 sine 1760 fade 0 0.12 0.1 vol 0.35
s star_0      synth 0.3 sine 784 fade 0 0.3 0.25 vol 0.4
s star_1      synth 0.3 sine 988 fade 0 0.3 0.25 vol 0.4
s star_2      synth 0.3 sine 1175 fade 0 0.3 0.25 vol 0.4
s star_3      synth 0.18 sine 784 : synth 0.18 sine 988 : synth 0.18 sine 1175 : synth 0.5 sine 1568 fade 0 0.5 0.4 vol 0.45
s click       synth 0.04 square 1200 fade 0 0.04 0.03 vol 0.25
s level_up    synth 0.12 sine 660 : synth 0.12 sine 880 : synth 0.2 sine 1320 fade 0 0.2 0.15 vol 0.35
s build       synth 0.15 square 330 fade 0 0.15 0.1 : synth 0.15 square 495 fade 0 0.15 0.12 vol 0.3
s sell        synth 0.12 sine 880 : synth 0.2 sine 587 fade 0 0.2 0.15 vol 0.3
s cant_afford synth 0.09 square 220 fade 0 0.09 0.02 : synth 0.16 square 165 fade 0 0.16 0.1 vol 0.3
# Battle moments: health lost at the keep, a troop on its way
s leak        synth 0.12 sawtooth 330 fade 0 0.12 0.03 : synth 0.3 sawtooth 196 fade 0 0.3 0.25 lowpass 1800 vol 0.45
s troop_horn  synth 0.25 sawtooth 233 sawtooth 234.5 fade 0.03 0.25 0.05 : synth 0.6 sawtooth 311 sawtooth 312.5 \
              fade 0.03 0.6 0.4 lowpass 1400 vol 0.35
# Hero powers
s rocket_warning synth 0.6 square 660 tremolo 6 90 vol 0.3
s countdown_beep synth 0.1 sine 1000 fade 0 0.1 0.05 vol 0.4
s rocket_blast   synth 1.4 brownnoise fade 0 1.4 1.3 lowpass 700 vol 1.0
s arrow_whoosh   synth 0.4 pinknoise fade 0.05 0.4 0.3 bandpass 2500 1500 vol 0.4
# Music. voice FILE WAVE VOLUME BEAT "semitones:beats ..." renders one voice note by note
# ("r" rests); track NAME voices... mixes them into one loop.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
voice() {
  local file=$1 wave=$2 volume=$3 beat=$4 i=0 parts=()
  for n in $5; do
    local pitch=${n%%:*} d
    d=$(awk "BEGIN { print ${n##*:} * $beat }")
    i=$((i + 1))
    if [ "$pitch" = r ]; then
      sox -n -r 11025 -c 1 -b 16 "$tmp/n$i.wav" trim 0 "$d"
    else
      sox -n -r 11025 -c 1 -b 16 "$tmp/n$i.wav" synth "$d" "$wave" "%$pitch" fade 0.01 "$d" "$(awk "BEGIN { print $d * 0.6 }")" \
        vol "$volume"
    fi
    parts+=("$tmp/n$i.wav")
  done
  sox "${parts[@]}" "$file"
}
track() {
  local name=$1
  shift
  sox -m "$@" "$tmp/mix.wav"
  sox "$tmp/mix.wav" -r 11025 -b 8 -e unsigned "$out/$name.wav" norm -4 fade 0 -0 0.05
}
rep() { local k; for ((k = 0; k < $1; k++)); do printf '%s ' "$2"; done; }

# Menu: calm, C major, 84 bpm, 11 bars of four beats (about 31 s); the tune comes back varied.
b=$(awk 'BEGIN { print 60 / 84 }')
voice "$tmp/m1.wav" pluck 0.5 "$b" "3:1 7:1 10:1 7:1 5:1 8:1 12:2 3:1 7:1 10:1 15:1 14:2 10:2 \
  5:1 8:1 12:1 8:1 7:1 10:1 14:2 12:1 10:1 7:1 5:1 3:4 \
  3:1 7:1 10:1 7:1 5:1 8:1 12:2 10:1 8:1 7:1 5:1 3:4"
voice "$tmp/m2.wav" sine 0.45 "$b" "$(rep 2 '-21:4 -16:4 -19:4 -14:4') -21:4 -16:4 -14:4"
voice "$tmp/m3.wav" triangle 0.15 "$b" "$(rep 2 '-9:4 -4:4 -7:4 -2:4') -9:4 -4:4 -2:4"
track music_menu "$tmp/m1.wav" "$tmp/m2.wav" "$tmp/m3.wav"

# World 0, meadow: bright D major, 112 bpm, 15 bars (about 32 s): A, A', B, A with a drum.
b=$(awk 'BEGIN { print 60 / 112 }')
A="5:0.5 9:0.5 12:1 9:0.5 12:0.5 17:1 16:0.5 12:0.5 9:1 7:1 4:1 "
A2="5:0.5 9:0.5 12:1 9:0.5 12:0.5 17:1 19:0.5 17:0.5 16:1 12:2 "
B="10:1 14:1 17:1 14:1 12:1 16:1 19:2 10:0.5 12:0.5 14:1 12:1 9:1 7:4 "
voice "$tmp/w1.wav" pluck 0.5 "$b" "$A$A2$B$A$A2$A r:4"
voice "$tmp/w2.wav" triangle 0.5 "$b" "$(rep 3 '-19:1 -12:1 -19:1 -12:1 -14:1 -7:1 -16:1 -9:1') -21:1 -14:1 -21:1 -14:1 -19:4 \
  $(rep 1 '-19:1 -12:1 -19:1 -12:1 -14:1 -7:1 -16:1 -9:1') -19:4"
voice "$tmp/w3.wav" whitenoise 0.12 "$b" "$(rep 60 'r:0.5 0:0.5')"
track music_world0 "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav"

# World 1, desert: A minor with a raised seventh, 100 bpm, 13 bars (about 31 s), low drum.
b=$(awk 'BEGIN { print 60 / 100 }')
A="0:1 3:0.5 4:0.5 7:1 4:1 3:0.5 2:0.5 0:1 -1:1 0:1 "
A2="0:1 3:0.5 4:0.5 7:1 8:1 7:0.5 4:0.5 3:1 4:2 "
B="12:1.5 11:0.5 8:1 7:1 8:1 7:0.5 4:0.5 3:1 4:1 7:2 4:2 "
voice "$tmp/d1.wav" sawtooth 0.22 "$b" "$A$A2$B$A$A2$A r:4"
voice "$tmp/d2.wav" sine 0.55 "$b" "$(rep 6 '-24:1.5 -24:0.5 -17:1 -24:1 -29:1.5 -29:0.5 -25:1 -25:1') -24:4"
voice "$tmp/d3.wav" brownnoise 0.25 "$b" "$(rep 26 '0:0.25 r:0.75 0:0.25 r:0.75')"
track music_world1 "$tmp/d1.wav" "$tmp/d2.wav" "$tmp/d3.wav"
echo "sounds written to $out"
