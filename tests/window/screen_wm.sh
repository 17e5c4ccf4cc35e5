#!/usr/bin/env bash
# Screen tests under a window manager (openbox): the real program started again and
# again on a virtual X server, as an operator starts it on a desktop.
#
#   screen_wm.sh place PROGRAM [STARTS]        the window where it was left, every start
#   screen_wm.sh show PROGRAM [STARTS] [ARGS]  the window shows at every start
#   screen_wm.sh resize PROGRAM                 a resize while recording keeps it
#   screen_wm.sh rescreen PROGRAM [STARTS]      the frame on the screen, whatever its size
#
# place: the first start moves and sizes the window as an operator would, and ends by
#   "Exit"; every later start must show the window's client area exactly there, and
#   ends alternately by the window manager's close (alt+F4) and by "Exit"; each end
#   must come with status 0 and the configuration file written whole.
# resize: the window resized while recording (Record on the recorder bar); the
#   recording must go on (the bar still shows its one button, "Stop") where a
#   reconfiguration would have cleared it (the bar back to "Pause", "Record", "Clear
#   and restart"); then closed by the window manager, which asks about the recording
#   not stored: Escape keeps it going, Enter answers nothing, "Confirm" ends.
# show: STARTS starts of PROGRAM ARGS (the operator program, or tests/tools/orva_virtual
#   with a model); each must map its window (a window left unmapped fails the test),
#   and map it once: the window manager takes it into a frame once and never sees it
#   withdrawn during the start-up (a window shown, hidden and shown again early, while
#   the window manager may still be taking it in, is the race that left it unmapped at
#   one start in fifty; seen here at every start). Then it is closed by the window
#   manager.
# rescreen: STARTS starts (at least two), each on a screen of its own size, in turn
#   1335x730 and 1920x1200, with the configuration the start before left; each start
#   ends by "Exit" (by the window manager's close where "Exit" is off the screen). At
#   every start the window, placed where the configuration says, must have its frame
#   on the screen: the title bar's top at the screen's top or below it (a title bar
#   above the screen's edge cannot be taken to move the window), its left side within
#   the screen, and its right side and bottom too where the screen can hold the
#   window at its smallest.
# Exit status 0 on success, 1 on a failure, 77 when xvfb-run, openbox, xdotool or
# xwininfo is missing (the test is skipped).
set -u
MODE=$1
PROG=$(readlink -f "$2")
STARTS=${3:-10}
shift 3 2>/dev/null || shift $#
ARGS=("$@")

for t in xvfb-run openbox xdotool xwininfo xev xprop; do
  command -v $t >/dev/null 2>&1 || { echo "$t is missing: skipped"; exit 77; }
done

# Under xvfb-run: the script runs itself again inside the virtual server, on a screen
# of SCREEN_WM_SIZE (1920x1200 unless told).
on_virtual_screen() {
  local rc=1 attempt n
  for attempt in 1 2 3; do
    n=$((400 + ($$ % 300) * 3 + attempt * 1000))
    # -noreset: the server stays as it is when the program, its last client, ends and
    # the next start connects to it.
    xvfb-run -a -n $n -s "-screen 0 ${SCREEN_WM_SIZE:-1920x1200}x24 -nolisten tcp -noreset" bash "$0" "$@"
    rc=$?
    [ $rc -ne 97 ] && break  # 97: the server did not come up
  done
  return $rc
}
if [ -z "${SCREEN_WM_INSIDE:-}" ]; then
  export SCREEN_WM_INSIDE=1
  if [ "$MODE" = rescreen ]; then
    # One virtual server for each start, of the start's own size; the program's folder
    # (its configuration) goes from one to the next.
    [ "$STARTS" -ge 2 ] || STARTS=2
    SCREEN_WM_WORK=$(mktemp -d /tmp/orva_screen_wm_XXXXXX)
    export SCREEN_WM_WORK
    rc=0
    for n in $(seq 1 "$STARTS"); do
      SCREEN_WM_SIZE=1335x730
      [ $((n % 2)) = 0 ] && SCREEN_WM_SIZE=1920x1200
      export SCREEN_WM_SIZE SCREEN_WM_START=$n
      on_virtual_screen "$MODE" "$PROG" "$STARTS" "${ARGS[@]}"
      rc=$?
      [ $rc = 0 ] || break
    done
    rm -rf "$SCREEN_WM_WORK"
    [ $rc = 0 ] && echo PASS
    exit $rc
  fi
  on_virtual_screen "$MODE" "$PROG" "$STARTS" "${ARGS[@]}"
  exit $?
fi

xwininfo -root >/dev/null 2>&1 || exit 97
ms() { echo $(($(date +%s%N) / 1000000)); }
# The program's folder: a new one, or the one of the starts before (rescreen), which
# the script that made it removes.
if [ -n "${SCREEN_WM_WORK:-}" ]; then
  WORK=$SCREEN_WM_WORK
  KEEP_WORK=1
else
  WORK=$(mktemp -d /tmp/orva_screen_wm_XXXXXX)
  KEEP_WORK=""
fi
OB=""
P=""
cleanup() {
  [ -n "$P" ] && kill -KILL "$P" 2>/dev/null
  [ -n "$OB" ] && kill "$OB" 2>/dev/null
  [ -n "$XEV" ] && kill "$XEV" 2>/dev/null
  [ -z "$KEEP_WORK" ] && rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$WORK/program.out" ] && sed 's/^/program: /' "$WORK/program.out"
  exit 1
}
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

openbox >/dev/null 2>&1 &
OB=$!
for _ in $(seq 1 1200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# A copy of the program with its forms: the files it writes beside itself stay here.
if [ ! -x "$WORK/prog" ]; then
  cp "$PROG" "$WORK/prog"
  [ -d "$(dirname "$PROG")/forms" ] && cp -r "$(dirname "$PROG")/forms" "$WORK/forms"
  [ -d "$(dirname "$PROG")/../forms" ] && cp -r "$(dirname "$PROG")/../forms" "$WORK/forms"
fi
cd "$WORK" || exit 1

# The program's window once mapped (viewable), within five minutes (a start takes a few
# seconds on a busy machine); empty when it never is.
mapped_window() {
  local end=$(($(ms) + 300000)) w
  while [ "$(ms)" -lt $end ]; do
    for w in $(xdotool search --name '^ORVA' 2>/dev/null); do
      xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$w"; return; }
    done
    kill -0 "$P" 2>/dev/null || return
    sleep 0.05
  done
}
# Client origin and size: "X Y W H".
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
# The window manager's frame around window W: "left right top bottom", within five
# minutes of its mapping (empty when the window manager never tells it).
frame_extents() {
  local i e
  for i in $(seq 1 3000); do
    e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
    [ -n "$e" ] && { echo "$e"; return; }
    sleep 0.1
  done
}
# The geometry once it holds still for half a second (the start-up places the window
# when it has read the configuration).
settled_geometry() {
  local g="" before="" i
  for i in $(seq 1 600); do
    g=$(geometry "$1")
    [ "$g" = "$before" ] && [ $i -gt 5 ] && { echo "$g"; return; }
    before=$g
    sleep 0.1
  done
  echo "$g"
}
# The window events of the screen's top level (windows made, framed, withdrawn) from
# here on, into xev.log: watch_windows starts the watch once it sees events (a
# property set on the root window), unwatch_windows ends it.
XEV=""
watch_windows() {
  xev -root -event substructure -event property >xev.log 2>&1 &
  XEV=$!
  local i
  for i in $(seq 1 3000); do
    xprop -root -f _ORVA_SCREEN_TEST 32c -set _ORVA_SCREEN_TEST $i
    grep -q 'PropertyNotify' xev.log && return 0
    sleep 0.1
  done
  fail "no window events seen on the screen"
}
unwatch_windows() {
  [ -n "$XEV" ] && kill "$XEV" 2>/dev/null && wait "$XEV" 2>/dev/null
  XEV=""
}
# What became of window W (decimal) since the watch began: its frames (taken into a
# window manager's frame) and its withdrawals (unmapped by the program).
framed() { awk -v w="$(printf 'window 0x%x,' "$1")" '/^ReparentNotify/ { r = 1; next } r && index($0, w) { n++ } { r = 0 } END { print n + 0 }' xev.log; }
withdrawn() { awk -v w="$(printf 'window 0x%x,' "$1")" '/^UnmapNotify/ { u = 1; next } u && index($0, w) { n++ } { u = 0 } END { print n + 0 }' xev.log; }

# Ends the program: "close" by the window manager, "exit" by its status bar's button,
# "asked" by the "Confirm" of the question on screen (on row ROW).
end_program() {  # end_program WINDOW HOW
  local X Y W H L R
  read -r X Y W H < <(geometry "$1")
  if [ "$2" = close ]; then
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    xdotool key alt+F4
  elif [ "$2" = asked ]; then
    read -r L R < <(buttons $ROW $X $((X + W)) | tail -1)  # "Confirm", the rightmost
    xdotool mousemove $(((L + R) / 2)) $ROW click 1
  else
    xdotool mousemove $((X + W - 50)) $((Y + H - 15)) click 1  # "Exit", 20 from the right end
  fi
  local end=$(($(ms) + 300000))
  while kill -0 "$P" 2>/dev/null && [ "$(ms)" -lt $end ]; do sleep 0.01; done
  kill -0 "$P" 2>/dev/null && fail "the program did not end within five minutes ($2)"
  wait "$P"
  local rc=$?
  P=""
  [ $rc = 0 ] || fail "exit status $rc ($2)"
  grep -q '^orva:' program.out && fail "the program reported an error"
  return 0
}
start() {
  ./prog "${ARGS[@]}" >program.out 2>&1 &
  P=$!
}

# The recorder bar's buttons crossed by screen row Y between X0 and X1, one "left
# right" a line: a button's face starts at its light top-left border (D0D2E0) and ends
# at its dark bottom-right one (50657D).
buttons() {  # buttons Y X0 X1
  import -window root -crop "$(($3 - $2))x1+$2+$1" -depth 8 txt:- 2>/dev/null |
    sed -n 's/^\([0-9]*\),0: .* #\([0-9A-F]\{6\}\).*/\1 \2/p' |
    awk -v x0="$2" '{ x = $1 + x0; if ($2 == "D0D2E0" && !b) { s = x; b = 1 } else if ($2 == "50657D" && b) { print s, x; b = 0 } }'
}

# The recorder bar floats over the plots (a fresh configuration puts it at half the
# window's height). find_bar MIN: a picture of the client area (X, Y, CW, CH), its rows
# below the menu bar and above the status bar looked at 10 apart for MIN or more
# buttons, then the rows around the first such one: ROW is the middle screen row of
# the bar's buttons, N their count there; false when no such row is found. The
# picture is read once (a look takes seconds, not a convert for each row).
find_bar() {
  local r
  # One picture, read once: the buttons crossed by each of its rows ("row count").
  import -window root -crop "${CW}x${CH}+$X+$Y" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/^\([0-9]*\),\([0-9]*\): .* #\([0-9A-F]\{6\}\).*/\2 \3/p' |
    awk '$1 != y { if (y != "") print y, n; y = $1; n = 0; b = 0 }
         $2 == "D0D2E0" && !b { b = 1; next }
         $2 == "50657D" && b { n++; b = 0 }
         END { if (y != "") print y, n }' >rows.txt || return 1
  r=$(awk -v min="$1" -v ch="$CH" '{ c[$1] = $2 }
    END {
      for (y = 35; y <= ch - 35; y += 10) if (c[y] >= min) { f = y; break }
      if (f == "") exit 1
      for (y = f - 10; y <= f + 10; y++) if (c[y] >= min) { if (s == "") s = y; l = y; n = c[y] }
      print s, l, n
    }' rows.txt) || return 1
  set -- $r
  N=$3
  ROW=$((Y + ($1 + $2) / 2))
}

case $MODE in
  resize)
    command -v import >/dev/null 2>&1 || { echo "import (ImageMagick) is missing: skipped"; exit 77; }
    # A first start writes the configuration; its recording block then takes 100000
    # profiles (slot 33 of channel 1's parameter block, the field at 580 of setting
    # 1's record at 2600). The simulation paces its profiles by the clock, one every
    # 33.5 ms at the most (a busy machine only slows it): the block cannot fill in less
    # than 55 minutes, longer than the test may run (its time-out is 15 minutes), so
    # however slow the looks below are, only a reconfiguration can end the recording
    # (the factory's 100 profiles fill in 3.4 s, 2000 in 67 s).
    start
    W=$(mapped_window)
    [ -n "$W" ] || fail "the window was never mapped (first start)"
    end_program "$W" close
    for at in $((9228 + 4 * 33)) $((2600 + 580)); do
      printf '\xa0\x86\x01\x00' | dd of=ORVACFG_KEL5000__7021.BIN bs=1 seek=$at conv=notrunc status=none
    done
    start
    W=$(mapped_window)
    [ -n "$W" ] || fail "the window was never mapped"
    read -r X Y CW CH < <(settled_geometry "$W")
    # The live bar (three buttons) found within five minutes.
    N=0
    for _ in $(seq 1 600); do
      find_bar 3 && break
      sleep 0.5
    done
    # wait_buttons COUNT: the bar shows COUNT buttons within five minutes (N: the last count).
    wait_buttons() {
      N=""
      for _ in $(seq 1 3000); do
        N=$(buttons $ROW $X $((X + CW)) | wc -l)
        [ "$N" = "$1" ] && return 0
        sleep 0.1
      done
      return 1
    }
    wait_buttons 3 || fail "the live recorder bar (Pause, Record, Clear and restart) not found: $N buttons"
    read -r L R < <(buttons $ROW $X $((X + CW)) | sed -n 2p)
    xdotool mousemove $(((L + R) / 2)) $ROW click 1
    wait_buttons 1 || fail "Record did not start the recording: $N buttons"
    echo "recording in a window of ${CW}x${CH}"
    xdotool windowsize "$W" $((CW - 100)) $((CH - 60))
    for _ in $(seq 1 600); do
      read -r X Y W2 H2 < <(geometry "$W")
      [ "$W2 $H2" = "$((CW - 100)) $((CH - 60))" ] && break
      sleep 0.1
    done
    [ "$W2 $H2" = "$((CW - 100)) $((CH - 60))" ] || fail "the window was not resized: ${W2}x${H2}"
    CW=$W2 CH=$H2
    # The bar looked for again and again: it keeps its one button, "Stop" (a restart
    # brings the three of the live bar back at once).
    for n in 1 2 3 4 5; do
      N=0
      find_bar 1 || N=0
      echo "resized to ${W2}x${H2}, look $n: $N recorder button(s)"
      [ "$N" = 1 ] || fail "the recording ended when the window was resized ($N recorder buttons)"
    done
    # The recording is not stored: the window's close asks "This will remove all the
    # data" / "from memory" first, its "Cancel" and "Confirm" the only buttons on their
    # row (the recorder bar's "Stop" may share it, left of them). Escape ("Cancel")
    # leaves the recording going; Enter answers nothing; "Confirm" ends the program.
    # asked_row: the question's row of buttons found (ROW), within five minutes.
    asked_row() {
      for _ in $(seq 1 600); do
        find_bar 2 && return 0
        kill -0 "$P" 2>/dev/null || fail "the program ended without asking ($1)"
        sleep 0.5
      done
      fail "no question on the window's close ($1)"
    }
    xdotool windowactivate --sync "$W" >/dev/null 2>&1
    xdotool key alt+F4
    asked_row "first close"
    echo "the close asked first ($N buttons on the row)"
    # A second close while the question waits is no answer (asked inside the first
    # close's own handling, it was taken as done: the window went, the program ran on).
    xdotool key alt+F4
    sleep 1
    xwininfo -id "$W" 2>/dev/null | grep -q 'Map State: IsViewable' || fail "the window went on a second close"
    asked_row "second close while asked"
    xdotool key Escape
    for n in 1 2 3; do
      sleep 1
      kill -0 "$P" 2>/dev/null || fail "the program ended on Cancel"
      find_bar 2 && fail "the question stayed after Escape"
      find_bar 1 || N=0
      [ "$N" = 1 ] || fail "the recording ended on Cancel ($N recorder buttons)"
    done
    echo "Cancel: still recording"
    xdotool windowactivate --sync "$W" >/dev/null 2>&1
    xdotool key alt+F4
    asked_row "second close"
    xdotool key Return
    sleep 2
    kill -0 "$P" 2>/dev/null || fail "Enter confirmed the close"
    find_bar 2 || fail "the question went on Enter"
    echo "Enter: the question waits"
    end_program "$W" asked
    SIZE=$(stat -c %s ORVACFG_KEL5000__7021.BIN 2>/dev/null)
    [ "$SIZE" = 500748 ] || fail "configuration not written whole: ${SIZE:-none} bytes"
    ;;
  place)
    # First start: the operator moves and sizes the window, then leaves by "Exit".
    start
    W=$(mapped_window)
    [ -n "$W" ] || fail "start 1: the window was never mapped"
    echo "start 1: $(settled_geometry "$W") (designed place)"
    xdotool windowsize "$W" 1400 800
    sleep 0.5
    xdotool windowmove "$W" 230 170
    sleep 0.5
    WANT=$(settled_geometry "$W")
    echo "placed by the operator: $WANT"
    end_program "$W" exit
    SIZE=$(stat -c %s ORVACFG_KEL5000__7021.BIN 2>/dev/null)
    [ "$SIZE" = 500748 ] || fail "configuration not written whole: ${SIZE:-none} bytes"
    for n in $(seq 2 "$STARTS"); do
      start
      W=$(mapped_window)
      [ -n "$W" ] || fail "start $n: the window was never mapped"
      GOT=$(settled_geometry "$W")
      echo "start $n: $GOT"
      [ "$GOT" = "$WANT" ] || fail "start $n: the window at $GOT, left at $WANT"
      HOW=close
      [ $((n % 2)) = 1 ] && HOW=exit
      end_program "$W" $HOW
      SIZE=$(stat -c %s ORVACFG_KEL5000__7021.BIN 2>/dev/null)
      [ "$SIZE" = 500748 ] || fail "start $n: configuration not written whole: ${SIZE:-none} bytes"
    done
    ;;
  show)
    for n in $(seq 1 "$STARTS"); do
      watch_windows
      T0=$(ms)
      start
      W=$(mapped_window)
      [ -n "$W" ] || fail "start $n: the window was never mapped"
      T1=$(ms)
      # The caption names the instrument once the start-up has found it (five minutes
      # at most).
      TITLE=""
      for _ in $(seq 1 6000); do
        TITLE=$(xdotool getwindowname "$W" 2>/dev/null)
        [ "$TITLE" != ORVA ] && break
        sleep 0.05
      done
      FRAMED=$(framed "$W") WITHDRAWN=$(withdrawn "$W")
      unwatch_windows
      end_program "$W" close
      echo "start $n: \"$TITLE\" mapped after $((T1 - T0)) ms, framed $FRAMED time(s), withdrawn $WITHDRAWN time(s)"
      [ "$FRAMED $WITHDRAWN" = "1 0" ] ||
        fail "start $n: the window was taken into a frame $FRAMED time(s) and withdrawn $WITHDRAWN time(s) during the start-up: mapped more than once"
      case $TITLE in
        "ORVA Simul") ;;
        ORVA\ KEL*) ;;
        *) fail "start $n: window \"$TITLE\"" ;;
      esac
      [ -n "${WANT_TITLE:-}" ] && [ "${TITLE%%.*}" != "$WANT_TITLE" ] && fail "start $n: \"$TITLE\", not $WANT_TITLE"
    done
    ;;
  rescreen)
    n=$SCREEN_WM_START
    read -r SW SH < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
    start
    W=$(mapped_window)
    [ -n "$W" ] || fail "start $n (${SW}x${SH}): the window was never mapped"
    read -r X Y CW CH < <(settled_geometry "$W")
    read -r FL FR FT FB < <(frame_extents "$W")
    [ -n "$FB" ] || fail "start $n: the window manager never told the window's frame"
    # The frame's sides on the screen, from the client area and the frame around it.
    LEFT=$((X - FL)) TOP=$((Y - FT)) RIGHT=$((X + CW + FR)) BOTTOM=$((Y + CH + FB))
    echo "start $n on ${SW}x${SH}: client ${CW}x${CH} at $X,$Y; frame $LEFT,$TOP to $RIGHT,$BOTTOM (title bar $FT high)"
    [ "$TOP" -ge 0 ] || fail "start $n: the title bar's top at $TOP, above the screen"
    [ "$LEFT" -ge 0 ] || fail "start $n: the frame's left side at $LEFT, left of the screen"
    # The right and bottom sides too, where the screen holds the window framed at its
    # smallest client area (1335 x 730); a screen of that very size cannot, and there
    # the title bar goes first.
    if [ $((1335 + FL + FR)) -le "$SW" ]; then
      [ "$RIGHT" -le "$SW" ] || fail "start $n: the frame's right side at $RIGHT, past the screen's $SW"
    fi
    if [ $((730 + FT + FB)) -le "$SH" ]; then
      [ "$BOTTOM" -le "$SH" ] || fail "start $n: the frame's bottom at $BOTTOM, below the screen's $SH"
    fi
    # "Exit" where it is on the screen, else the window manager's close.
    HOW=exit
    [ $((Y + CH - 15)) -lt "$SH" ] && [ $((X + CW - 50)) -lt "$SW" ] || HOW=close
    end_program "$W" $HOW
    SIZE=$(stat -c %s ORVACFG_KEL5000__7021.BIN 2>/dev/null)
    [ "$SIZE" = 500748 ] || fail "start $n: configuration not written whole: ${SIZE:-none} bytes"
    ;;
  *) echo "mode place, show, resize or rescreen"; exit 2 ;;
esac
[ "$MODE" = rescreen ] || echo PASS
exit 0
