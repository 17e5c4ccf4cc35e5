#!/usr/bin/env bash
# Screen run of the panels that must not be clipped or covered: the real program on a
# virtual X server with a window manager (openbox), at the window's smallest client
# size (1335 x 730) and at 1920 x 1181. At each size:
#  - the Simulation menu opened over the recorder bar stays whole in front of it after
#    a click in the menu restarts the acquisition;
#  - the recorder bar's review (after "Pause"): its buttons, "Clear and restart" the
#    last, and cursor 2 of its sliding bar (blue) inside the window; "Clear and
#    restart" then ends the review.
# Pictures are kept as panels_<size>_<step>.png in the output directory.
#
#   run_panels_screen.sh ORVA_BINARY [OUT_DIR]
#
# Needs xvfb-run, openbox, xdotool, xwininfo and ImageMagick (import, convert).
set -u
ORVA=$(readlink -f "$1")
OUT=${2:-$(mktemp -d /tmp/orva_panels_XXXXXX)}

if [ -z "${PANELS_INSIDE:-}" ]; then
  mkdir -p "$OUT"
  rm -f "$OUT"/panels_*.png "$OUT"/panels.log
  export PANELS_INSIDE=1
  rc=1
  for attempt in 1 2 3; do
    n=$(( 400 + ($$ % 300) * 3 + attempt * 1000 ))
    xvfb-run -a -n $n -s '-screen 0 1920x1200x24 -nolisten tcp' bash "$0" "$ORVA" "$OUT"
    rc=$?
    [ $rc -ne 97 ] && break  # 97: the server did not come up
  done
  [ -f "$OUT/panels.log" ] && cat "$OUT/panels.log"
  echo "pictures: $OUT/panels_*.png"
  exit $rc
fi

# ------------------------------------------------------------------ inside the server
exec >"$OUT/panels.log" 2>&1
xwininfo -root >/dev/null 2>&1 || exit 97
WORK=$(mktemp -d /tmp/orva_panels_work_XXXXXX)
P="" WM=""
cleanup() {
  [ -n "$P" ] && kill -KILL "$P" 2>/dev/null
  [ -n "$WM" ] && kill "$WM" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$WORK/prog"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$ORVA" "$WORK/prog/orva" && cp -r "$(dirname "$ORVA")/forms" "$WORK/prog/forms"
unset QT_QPA_PLATFORM

openbox >/dev/null 2>&1 &
WM=$!
sleep 1
(cd "$WORK/prog" && exec ./orva >program.out 2>&1) &
P=$!
WID=""
for i in $(seq 300); do
  WID=$(xdotool search --name '^ORVA Simul$' 2>/dev/null | head -1)
  [ -n "$WID" ] && break
  kill -0 $P 2>/dev/null || break
  sleep 0.1
done
[ -n "$WID" ] || { echo "FAIL: no window"; exit 1; }
sleep 2

# Client origin (X0, Y0) of the window on the screen.
origin() { eval "$(xwininfo -id "$WID" | awk '/Absolute upper-left X/{print "X0="$4} /Absolute upper-left Y/{print "Y0="$4}')"; }
# shot NAME W H: the client area as $WORK/NAME.png, kept in the output directory too.
shot() {
  import -window root -crop "$2x$3+$X0+$Y0" +repage "$WORK/$1.png" && cp "$WORK/$1.png" "$OUT/panels_$1.png"
}
# Colours of one client row (PNG NAME, row Y, from X to X + N), "x RRGGBB" a line.
row() { convert "$WORK/$1.png" -crop "$4x1+$3+$2" +repage txt:- | awk -v x0="$3" 'NR > 1 { split($1, a, ","); print x0 + a[1], substr($3, 2) }'; }
# Runs of colour C in a row: "start end" a line (end excluded).
runs() { awk -v c="$1" '{ in_ = ($2 == c) } in_ && !was { s = $1 } !in_ && was { print s, $1 } { was = in_; last = $1 } END { if (was) print s, last + 1 }'; }
# Pixels of colour C in a client rectangle X Y W H of a picture.
count() { convert "$WORK/$1.png" -crop "$5x$6+$3+$4" +repage txt:- | grep -c -i "#$2"; }
# Pixels that differ between two pictures in a client rectangle X Y W H.
differ() {
  convert "$WORK/$1.png" "$WORK/$2.png" -crop "$5x$6+$3+$4" +repage -compose difference -composite \
    -threshold 0 -format '%[fx:round(mean*w*h)]' info:
}
FACE=606590

n=0
for size in "1335 730" "1920 1181"; do
  n=$((n + 1))
  set -- $size
  W=$1 H=$2
  S="${W}x${H}"
  xdotool windowsize "$WID" "$W" "$H"
  sleep 2
  origin
  got=$(xwininfo -id "$WID" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
  [ "$got" = "$S" ] || fail "$S: the window is $got"
  xdotool mousemove $((X0 + 600)) $((Y0 + H / 2)); sleep 1
  shot "${S}_live" "$W" "$H"

  # The Simulation menu (the ninth menu button, 915 from the left) opens over the bar.
  xdotool mousemove $((X0 + 915)) $((Y0 + 15)); sleep 0.3
  xdotool mousemove $((X0 + 916)) $((Y0 + 16)); sleep 1
  shot "${S}_simul_menu" "$W" "$H"
  # A click on "Parabolic profile" restarts the acquisition; the menu stays in front:
  # its upper part (title and channel buttons, clear of what was clicked) unchanged.
  xdotool mousemove $((X0 + 1030)) $((Y0 + 119)); sleep 0.3; xdotool click 1; sleep 2
  shot "${S}_simul_menu_after_click" "$W" "$H"
  d=$(differ "${S}_simul_menu" "${S}_simul_menu_after_click" 870 35 430 55)
  echo "$S: simulation menu pixels changed by the restart: $d"
  [ "$d" -lt 200 ] || fail "$S: something was drawn over the open Simulation menu ($d pixels)"
  xdotool mousemove $((X0 + 1130)) $((Y0 + 119)); sleep 0.3; xdotool click 1; sleep 1  # back to flat
  xdotool mousemove $((X0 + 600)) $((Y0 + H / 2)); sleep 1.5
  shot "${S}_bar" "$W" "$H"

  # The recorder bar (it floats: a fresh configuration puts it at half the window's
  # height): the first button face found on the rows under the menu bar.
  BY="" BX=""
  for y in $(seq 40 6 $((H - 40))); do
    r=$(row "${S}_bar" "$y" 0 "$W" | runs "$FACE" | awk '$2 - $1 >= 30' | head -1)
    if [ -n "$r" ]; then BY=$y; BX=$(echo "$r" | awk '{print int(($1 + $2) / 2)}'); break; fi
  done
  [ -n "$BY" ] || { fail "$S: no recorder bar found"; continue; }
  echo "$S: recorder bar's first button at $BX,$BY"
  xdotool mousemove $((X0 + BX)) $((Y0 + BY)); sleep 0.3; xdotool click 1; sleep 2
  xdotool mousemove $((X0 + 600)) $((Y0 + H / 2)); sleep 1
  shot "${S}_review" "$W" "$H"
  Faces=$(row "${S}_review" "$BY" 0 "$W" | runs "$FACE" | awk '$2 - $1 >= 30')
  echo "$S: review buttons on row $BY: $(echo $Faces)"
  last_end=$(echo "$Faces" | tail -1 | awk '{print $2}')
  [ "$(echo "$Faces" | wc -l)" -ge 3 ] || fail "$S: the review shows fewer than three buttons"
  [ -n "$last_end" ] && [ "$last_end" -le $((W - 5)) ] || fail "$S: the review's last button reaches the window's edge ($last_end)"
  # Cursor 2 of the sliding bar (blue, $FF0000 in the system's colours) in the window.
  blue=$(count "${S}_review" 0000FF 0 "$BY" "$W" 140)
  echo "$S: cursor 2 pixels: $blue"
  [ "$blue" -ge 20 ] || fail "$S: cursor 2 of the review is not inside the window"
  # "Clear and restart" (the last button) ends the review and lets the paused
  # profiles go: "Resume" would keep them in memory as a block not stored, and the
  # next restart (the menu's click) and "Exit" would first ask about them.
  read -r LS LE < <(echo "$Faces" | tail -1)
  xdotool mousemove $((X0 + (LS + LE) / 2)) $((Y0 + BY)); sleep 0.3; xdotool click 1; sleep 1.5
done

# "Exit", 50 pixels from the right end of the status bar.
xdotool mousemove $((X0 + W - 50)) $((Y0 + H - 15)); sleep 0.3; xdotool click 1
for i in $(seq 100); do kill -0 $P 2>/dev/null || break; sleep 0.1; done
if kill -0 $P 2>/dev/null; then fail "the program did not end on Exit"; else wait $P; echo "rc=$?"; fi
P=""
sed 's/^/program: /' "$WORK/prog/program.out"
echo "failures: $FAILS"
[ $FAILS -eq 0 ]
