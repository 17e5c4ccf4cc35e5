#!/usr/bin/env bash
# measure_exit.sh: how long the operator program takes to end after the operator asks
# it to, in a few situations of a session. Not a test (nothing is asserted): it prints
# one line per run, "<scenario> <how> <ms>", the time from the request to the end of
# the process, and whether the configuration file was written whole.
#
#   DISPLAY=:N measure_exit.sh ORVA_BINARY [RUNS] [SECONDS]
#
# Needs a running X server with a window manager on DISPLAY (openbox: alt+F4 closes),
# xdotool and xwininfo. Scenarios, each ended once by "Exit" and once by the window
# manager's close, RUNS times: live (SECONDS of live display), recording (Record
# pressed, SECONDS of recording), review (recording stopped, the review shown), panel
# (the get-file panel opened and cancelled).
set -u
ORVA=$(readlink -f "$1")
RUNS=${2:-2}
SECS=${3:-10}
WORK=$(mktemp -d /tmp/orva_exit_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp "$ORVA" "$WORK/orva"
cp -r "$(dirname "$ORVA")/forms" "$WORK/forms"
cd "$WORK" || exit 1
ms() { echo $(($(date +%s%N) / 1000000)); }
geometry() {  # client origin and size of the window: X Y W H
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
one_run() {  # one_run SCENARIO HOW
  ./orva >program.out 2>&1 &
  local P=$! W="" i
  for i in $(seq 1 200); do
    W=$(xdotool search --onlyvisible --name '^ORVA' 2>/dev/null | head -1)
    [ -n "$W" ] && break
    sleep 0.05
  done
  [ -n "$W" ] || { echo "$1 $2 no-window"; kill -KILL $P; wait $P 2>/dev/null; return; }
  sleep 3
  read -r X Y CW CH < <(geometry "$W")
  # The recorder bar at its default place: top 36, its right end 500 from the window's
  # right edge; "Record" is its second button (Pause 10..60, Record 70..130).
  local RX=$((X + CW - 500 + 100)) RY=$((Y + 36 + 21))
  case $1 in
    recording | review) xdotool mousemove $RX $RY click 1 ;;
    panel)  # File > "Get data file", then its "Cancel"
      xdotool mousemove $((X + 60)) $((Y + 15)); sleep 0.2
      xdotool mousemove $((X + 62)) $((Y + 16)); sleep 0.6
      xdotool mousemove $((X + 103)) $((Y + 51)) click 1; sleep 2
      xdotool mousemove $((X + 452 + 478)) $((Y + 252 + 429)) click 1 ;;  # the panel at its designed place
  esac
  sleep "$SECS"
  [ "$1" = review ] && { xdotool mousemove $RX $RY click 1; sleep 2; }  # "Stop"
  local T1
  if [ "$2" = close ]; then
    xdotool windowactivate --sync "$W" 2>/dev/null
    T1=$(ms)
    xdotool key alt+F4
  else
    xdotool mousemove $((X + CW - 50)) $((Y + CH - 15))
    sleep 0.2
    T1=$(ms)
    xdotool click 1
  fi
  # Ended: gone, or a zombie its parent has not reaped yet (that delay is not the
  # program's).
  while [ -e /proc/$P ] && [ "$(awk '{print $3}' /proc/$P/stat 2>/dev/null)" != Z ] && [ $(($(ms) - T1)) -lt 10000 ]; do
    sleep 0.005
  done
  local T2
  T2=$(ms)
  kill -KILL $P 2>/dev/null  # not ended within 10 s
  wait $P
  local rc=$? size
  size=$(stat -c %s ORVACFG_KEL5000__7021.BIN 2>/dev/null)
  echo "$1 $2 $((T2 - T1)) ms (status $rc, configuration $size bytes)"
}
for n in $(seq 1 "$RUNS"); do
  for s in live recording review panel; do
    for how in exit close; do one_run $s $how; done
  done
done
