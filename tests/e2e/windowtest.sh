# The start of an e2e script that presses the real window: runs the script again under a private
# X server (xvfb-run) unless it already is under one, then brings in lib.sh and presses.sh, the
# pngprobe tool as PROBE (the script's second argument), silent audio and DATA, the data
# directory (not made yet). Source it first: `source "$(dirname "$0")/windowtest.sh"`.
if [ -z "${KL_UNDER_XVFB:-}" ]; then
  exec env KL_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/presses.sh"
PROBE=${2:?path to pngprobe}
export SDL_AUDIODRIVER=dummy
DATA=$WORK/data
