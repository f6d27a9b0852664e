#!/usr/bin/env bash
# Synthesises every sound effect and music loop of the game with sox into content/sounds/.
# Run by hand after changing a recipe: tools/make-sounds.sh. Needs sox (scripts/install-deps).
# Mono 16-bit 44.1 kHz WAV; effects are short so headless audio drivers (real time) stay quick.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/content/sounds"
mkdir -p "$out"
s() { sox -n -r 44100 -c 1 -b 16 "$out/$1.wav" "${@:2}"; }

# Weapons
s shot        synth 0.12 square 880 square 440 fade 0 0.12 0.1 vol 0.35
s laser_hum   synth 1.0 sine 220 sine 223 tremolo 18 40 vol 0.25
s bomb_thump  synth 0.35 sine 90 fade 0 0.35 0.3 vol 0.8 : synth 0.35 brownnoise fade 0 0.35 0.33 vol 0.4
s explosion   synth 0.9 brownnoise fade 0 0.9 0.85 lowpass 900 vol 0.9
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
# Hero powers
s rocket_warning synth 0.6 square 660 tremolo 6 90 vol 0.3
s countdown_beep synth 0.1 sine 1000 fade 0 0.1 0.05 vol 0.4
s rocket_blast   synth 1.4 brownnoise fade 0 1.4 1.3 lowpass 700 vol 1.0
s arrow_whoosh   synth 0.4 pinknoise fade 0.05 0.4 0.3 bandpass 2500 1500 vol 0.4
# Music: short quiet loops
s music_menu   synth 0.5 sine 262 : synth 0.5 sine 330 : synth 0.5 sine 392 : synth 0.5 sine 330 vol 0.2
s music_world0 synth 0.4 triangle 294 : synth 0.4 triangle 370 : synth 0.4 triangle 440 : synth 0.4 triangle 370 vol 0.2
s music_world1 synth 0.4 triangle 220 : synth 0.4 triangle 262 : synth 0.4 triangle 330 : synth 0.4 triangle 247 vol 0.2
echo "sounds written to $out"
