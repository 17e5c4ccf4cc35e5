# Shared by the black-box runs (sourced): the re-run under a virtual X server, the
# work directory with its own home and a copy of the program, screen pictures read in
# place, the program's buttons found by their borders, clicks, waits with a time-out,
# and the program started and its window placed.
#
#   bb_outer SCRIPT ARGS...   (outside the server: runs SCRIPT ARGS again inside it;
#                              OUT must be set; exits with the run's status)
#   bb_inside ORVA            (inside: log to $OUT/run.log, the work directory)
#   bb_start                  (the program started, its window found and placed)
#
# Needs xvfb-run (or a DISPLAY already set in BLACKBOX_DISPLAY), xdotool, xwd,
# xwininfo and ImageMagick's convert.

bb_outer() {
  local script=$1
  shift
  mkdir -p "$OUT"
  rm -f "$OUT"/shot_*.png "$OUT"/run.log
  export BLACKBOX_INSIDE=1
  local rc=1
  if [ -n "${BLACKBOX_DISPLAY:-}" ]; then
    DISPLAY=$BLACKBOX_DISPLAY bash "$script" "$@"
    rc=$?
  else
    # A display number of our own, tried again when another server took it first.
    local attempt n
    for attempt in 1 2 3; do
      n=$(( 200 + ($$ % 300) * 3 + attempt * 1000 ))
      # -noreset: the server stays as it is when the program, its last client, ends
      # and the next start connects to it.
      xvfb-run -a -n $n -s '-screen 0 1680x1000x24 -nolisten tcp -noreset' bash "$script" "$@"
      rc=$?
      [ $rc -ne 97 ] && break  # 97: the server did not come up
    done
  fi
  [ -f "$OUT/run.log" ] && cat "$OUT/run.log"
  echo "pictures: $OUT/shot_*.png"
  exit $rc
}

ms() { echo $(($(date +%s%N) / 1000000)); }  # the time in milliseconds
T0=$(ms)
log() { local t=$(($(ms) - T0)); printf '%3d.%02ds %s\n' $((t / 1000)) $((t % 1000 / 10)) "$*"; }
P=""
FAILING=""
fail() {
  log "FAIL: $*"
  [ -n "$FAILING" ] && { [ -n "$P" ] && kill -KILL "$P" 2>/dev/null; exit 1; }
  FAILING=1
  shot >/dev/null 2>&1 && keep 99_failure
  [ -n "$P" ] && kill -KILL "$P" 2>/dev/null
  converted
  [ -f "$WORK/prog/program.out" ] && sed 's/^/program: /' "$WORK/prog/program.out"
  exit 1
}

bb_inside() {
  local ORVA=$1
  exec >"$OUT/run.log" 2>&1
  [ -n "${BLACKBOX_TRACE:-}" ] && set -x
  xdpyinfo >/dev/null 2>&1 || xwininfo -root >/dev/null 2>&1 || exit 97

  WORK=$(mktemp -d /tmp/orva_blackbox_work_XXXXXX)
  trap 'rm -rf "$WORK"' EXIT
  # A home of its own (the program's user files, the store's and the browser's start),
  # and a copy of the program with its forms, so the files it writes beside itself stay
  # here.
  export HOME="$WORK/home"
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$WORK/prog"
  chmod 700 "$XDG_RUNTIME_DIR"
  cp "$ORVA" "$WORK/prog/orva"
  cp -r "$(dirname "$ORVA")/forms" "$WORK/prog/forms"
  unset QT_QPA_PLATFORM
  SHOT="$WORK/screen.xwd"
}

# Pictures of the screen are taken with xwd and read in place (od): a step's picture is
# kept as shot_NAME.png (converted in the background) once the step is seen.
DATA=0 BPL=0 LSB=1 BYTES=4
shot() {
  xwd -root -silent >"$SHOT" || fail "xwd failed"
  local h
  read -r -a h < <(od -An -tu4 --endian=big -N 100 "$SHOT" | tr -s ' \n' '  ')
  # A true-colour ZPixmap of 3 or 4 bytes a pixel, rows BPL bytes apart.
  { [ "${h[2]:-}" = 2 ] && [ "${h[11]:-}" = 24 -o "${h[11]:-}" = 32 ]; } || fail "screen picture not understood: ${h[*]:-}"
  DATA=$((h[0] + 12 * h[19])) BPL=${h[12]} LSB=$((h[7] == 0)) BYTES=$((h[11] / 8))
}
keep() {  # keep NAME: the last picture as shot_NAME.png
  cp "$SHOT" "$WORK/keep_$1.xwd"
  (convert "xwd:$WORK/keep_$1.xwd" "$OUT/shot_$1.png" && rm -f "$WORK/keep_$1.xwd") &
  CONVERTING+=($!)
}
CONVERTING=()
converted() { [ ${#CONVERTING[@]} -gt 0 ] && wait "${CONVERTING[@]}"; CONVERTING=(); }
# Colours of the program's panels and buttons.
PANEL=404870 FACE=606590 WHITE=FFFFFF
# Pixels of screen row Y from X0 to X1 (excluded) of the last picture, "x RRGGBB" a line.
row() {
  od -An -tu1 -v -w$BYTES -j $((DATA + $1 * BPL + BYTES * $2)) -N $((BYTES * ($3 - $2))) "$SHOT" |
    awk -v x0="$2" -v lsb="$LSB" -v n="$BYTES" '{ if (lsb) printf "%d %02X%02X%02X\n", x0 + NR - 1, $3, $2, $1
                                                   else printf "%d %02X%02X%02X\n", x0 + NR - 1, $(n - 2), $(n - 1), $n }'
}
pixels() {  # pixels X Y [X Y ...]: colours of the last picture, space separated
  local out=""
  while [ $# -ge 2 ]; do out="$out $(row "$2" "$1" $(($1 + 1)) | cut -d' ' -f2)"; shift 2; done
  echo "${out# }"
}
# Pixels of the screen rectangle X0..X1, Y0..Y1 (ends excluded) of the last picture,
# "x y RRGGBB" a line, read in one pass.
region() {
  od -An -tu1 -v -w"$BPL" -j $((DATA + $2 * BPL)) -N $((BPL * ($4 - $2))) "$SHOT" |
    awk -v x0="$1" -v x1="$3" -v y0="$2" -v lsb="$LSB" -v n="$BYTES" '{
      for (x = x0; x < x1; x++) { i = n * x
        if (lsb) printf "%d %d %02X%02X%02X\n", x, y0 + NR - 1, $(i + 3), $(i + 2), $(i + 1)
        else printf "%d %d %02X%02X%02X\n", x, y0 + NR - 1, $(i + n - 2), $(i + n - 1), $(i + n) } }'
}
# Buttons crossed by screen row Y between X0 and X1 in the last picture, one
# "left right" a line: a button's face starts at its light top-left border and ends
# at its dark bottom-right one.
buttons() {
  row "$1" "$2" "$3" | awk '{ if ($2 == "D0D2E0" && !b) { s = $1; b = 1 } else if ($2 == "50657D" && b) { print s, $1; b = 0 } }'
}
nth_button() { buttons "$@" | sed -n "${4}p"; }
click() {  # click X Y
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool click 1
}
center() { echo $(( ($1 + $2) / 2 )); }
# panel_settled CONDITION...: the get-file panel (title to buttons) the same as in the
# last picture looked at (LAST_PANEL, emptied before a wait), and every CONDITION (a
# command) holds.
panel_settled() {
  local sum c before=$LAST_PANEL
  sum=$(convert "xwd:$SHOT" -crop "600x$((418 + 22))+$GETF_X+$GETF_Y" +repage rgb:- | md5sum)
  LAST_PANEL=$sum
  [ "$sum" = "$before" ] || return 1
  for c in "$@"; do "$c" || return 1; done
}
# wait_for NAME SECONDS CONDITION...: pictures until CONDITION (a command) holds.
# SECONDS is what an idle machine needs at most; a busy one is given four times that.
wait_for() {
  local name=$1 limit=$(($2 * 4))
  shift 2
  local end
  end=$(($(ms) + 1000 * limit))
  while :; do
    shot
    if "$@"; then log "seen: $name"; keep "$name"; return 0; fi
    [ "$(ms)" -gt "$end" ] && fail "not seen within ${limit}s: $name"
    kill -0 "$P" 2>/dev/null || fail "the program ended during: $name"
    sleep 0.1
  done
}

# The program started from the work directory; its window seen (within a minute). A
# start that finds no display (the server still busy with the last client's end) is
# made again, up to three times.
bb_start() {
  cd "$WORK/prog" || exit 1
  local attempt
  for attempt in 1 2 3; do
    ./orva >program.out 2>&1 &
    P=$!
    log "started, pid $P"
    geo=""
    for _ in $(seq 1 600); do
      geo=$(xwininfo -root -tree 2>/dev/null | grep '"ORVA' | head -1)
      [ -n "$geo" ] && return 0
      kill -0 $P 2>/dev/null || break
      sleep 0.1
    done
    kill -0 $P 2>/dev/null && fail "no window within a minute"
    wait $P
    grep -q 'could not connect to display' program.out || fail "the program ended before its window showed"
    log "the program found no display: started again"
    sleep 1
  done
  fail "the program found no display at three starts"
}

# Client size and place ("WxH+x+y  +X+Y"): the window shows at its designed place,
# then takes the one of the configuration; read again until the live display is seen.
place() {
  geo=$(xwininfo -root -tree 2>/dev/null | grep '"ORVA' | head -1)
  read -r CW CH OX OY < <(echo "$geo" | sed -n 's/.* \([0-9]*\)x\([0-9]*\)+-*[0-9]*+-*[0-9]* *+\(-*[0-9]*\)+\(-*[0-9]*\).*/\1 \2 \3 \4/p')
  [ -n "${OY:-}" ] || fail "window place not understood: $geo"
  # Places from the form (forms/Main_Scr.form) and the window's layout rules.
  MENU_FILE_X=$((OX + 60)) MENU_Y=$((OY + 15))              # Btn_Menu_File 10,4 100x22
  STATUS_ROW=$((OY + CH - 30 + 3 + 11))                     # Pnl_Status 30 high, Btn_Exit 3 down
  STORE_X=$((OX + (CW - 420) / 2)) STORE_Y=$((OY + (CH - 363) / 2))  # Pnl_Store 420x363, centred
  GETF_X=$((OX + 452)) GETF_Y=$((OY + 252))                 # Pnl_GetFile at its designed place
  DIRS_X=$((GETF_X + 10 + 10)) DIRS_Y=$((GETF_Y + 38 + 88)) # Directory_List in Pnl_GetFile_Browse
  FILES_X=$((GETF_X + 10 + 185)) FILES_Y=$((GETF_Y + 38 + 31))
  CINE_ROW=$((OY + 911 / 2 + 34 + 11))                      # Pnl_Cinema_Setup top: designed height / 2; Measure 34 down
}
# The recorder bar floats over the plots (a fresh configuration puts it at half the
# window's height): its row of buttons is looked for below the menu bar and above the
# status bar, 10 rows apart (the buttons are 22 high), then its middle row is kept.
REC_ROW=""
find_rec_row() {
  local y first="" last=""
  for y in $(seq $((OY + 35)) 10 $((OY + CH - 35))); do
    [ "$(buttons "$y" "$OX" $((OX + CW)) | wc -l)" -ge 2 ] && { first=$y; break; }
  done
  [ -n "$first" ] || return 1
  for y in $(seq $((first - 10)) $((first + 10))); do
    if [ "$(buttons "$y" "$OX" $((OX + CW)) | wc -l)" -ge 2 ]; then [ -z "$last" ] && first=$y; last=$y; fi
  done
  REC_ROW=$(((first + last) / 2))
}
rec_buttons() { buttons "$REC_ROW" "$OX" $((OX + CW)) | wc -l; }
# The stopped bar is the tall one (profiles history and block under the buttons): its
# margin left of the first button stays panel-coloured well below the buttons.
tall_bar() {
  local l
  l=$(buttons "$REC_ROW" "$OX" $((OX + CW)) | head -1 | cut -d' ' -f1)
  [ -n "$l" ] && [ "$(pixels $((l - 3)) $((REC_ROW + 60)))" = "$PANEL" ]
}
live_bar() { [ "$(rec_buttons)" = 3 ] && ! tall_bar; }  # "Pause", "Record", "Clear and restart"
recording_bar() { [ "$(rec_buttons)" = 1 ]; }           # "Stop"
stopped_bar() { [ "$(rec_buttons)" -ge 2 ] && tall_bar; }  # ["New acquisition",] "Do store", "Clear and restart"

# The window's place the same in two pictures running, and the live display in it.
LAST_GEO=""
placed_live() {
  local before=$LAST_GEO
  place
  LAST_GEO=$geo
  [ "$geo" = "$before" ] && find_rec_row && live_bar
}

# bb_exit [STEP]: "Exit" clicked, the end awaited: status 0, no error of the program's own.
bb_exit() {
  local L R
  read -r L R < <(buttons "$STATUS_ROW" "$OX" $((OX + CW)) | tail -1)
  [ -n "${R:-}" ] || fail "no Exit button in the status bar${1:+ ($1)}"
  click "$(center "$L" "$R")" "$STATUS_ROW"
  local T_EXIT=$(ms)
  log "clicked Exit${1:+ ($1)}"
  for _ in $(seq 1 1200); do kill -0 $P 2>/dev/null || break; sleep 0.05; done
  if kill -0 $P 2>/dev/null; then kill -KILL $P; fail "the program did not end within a minute of Exit${1:+ ($1)}"; fi
  wait $P
  local RC=$?
  log "ended with status $RC, $(($(ms) - T_EXIT)) ms after the click on Exit"
  P=""
  sed 's/^/program: /' program.out
  [ $RC = 0 ] || fail "exit status $RC${1:+ ($1)}"
  grep -q '^orva:' program.out && fail "the program reported an error${1:+ ($1)}"
}
