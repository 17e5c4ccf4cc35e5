#!/usr/bin/env bash
# The black-box run: the real program on a virtual X server, driven by clicks on its
# window as an operator would: start (simulation, no instrument), Record, Stop,
# "Do store" into a temporary directory, File > "Get data file" of what was stored,
# replay past the last profile, "Measure" (live again), "Exit"; then started again,
# the window moved, the file replayed and "Exit" during the replay, and started once
# more: the window must come back where it was moved. Every step waits for
# its result on the screen (pixels of a screen picture, or the file), with a time-out,
# and leaves a picture shot_NN_<step>.png in the output directory.
# At the end: exit status 0, the stored file exists, and it reads back equal to what
# was stored (orva_bdd_check).
#
#   run_blackbox.sh ORVA_BINARY ORVA_BDD_CHECK [OUT_DIR]
#
# Needs xvfb-run (or a DISPLAY already set in BLACKBOX_DISPLAY), xdotool, xwd,
# xwininfo and ImageMagick's convert (helpers: blackbox_lib.sh).
set -u
ORVA=$(readlink -f "$1")
CHECK=$(readlink -f "$2")
OUT=${3:-$(mktemp -d /tmp/orva_blackbox_XXXXXX)}

. "$(dirname "$(readlink -f "$0")")/blackbox_lib.sh"

# Under xvfb-run: the script runs itself again inside the virtual server.
[ -z "${BLACKBOX_INSIDE:-}" ] && bb_outer "$0" "$ORVA" "$CHECK" "$OUT"

# ------------------------------------------------------------------ inside the server
bb_inside "$ORVA"
STORE_DIR="$HOME/bb_store"  # the temporary directory the recording is stored into
mkdir -p "$STORE_DIR"
NAME=bb_run

# File > "Get data file", the store directory, the stored file, "Accept". $1 prefixes
# the steps' picture names.
get_stored_file() {
  sleep 0.1
  xdotool mousemove $((MENU_FILE_X + 2)) $((MENU_Y + 1))
  file_menu() { [ "$(pixels $((OX + 10 + 10 + 5)) $((OY + 30 + 10 + 11)))" = "$FACE" ]; }  # Btn_Get_File in Pnl_File
  wait_for "${1}07_file_menu" 5 file_menu
  click $((OX + 10 + 10 + 83)) $((OY + 30 + 10 + 11))
  log "clicked Get data file"
  getfile_panel() { [ "$(pixels $((GETF_X + 5)) $((GETF_Y + 30)) $((DIRS_X + 100)) $((DIRS_Y + 200)))" = "$PANEL $WHITE" ]; }
  # Places are read from the panel once it has settled: the same in two pictures
  # running (a busy program may show it before its browser is laid out).
  LAST_PANEL=""
  wait_for "${1}08_get_file" 10 panel_settled getfile_panel
  # The file list is found once, on the first opening (nothing selected in it yet: a
  # later opening selects the last file read), and kept as a place in the window.
  if [ -z "${FILES_DX:-}" ]; then
    # The file list is the second white box crossed by a row through the middle of the
    # directory list (the browser lays it out for the panel's size).
    FILES_X=$(row $((DIRS_Y + 150)) "$DIRS_X" $((GETF_X + 640)) |
      awk -v w="$WHITE" '{ if ($2 == w && !in_w) { n++; in_w = 1; if (n == 2) { print $1; exit } } else if ($2 != w) in_w = 0 }')
    [ -n "$FILES_X" ] || fail "file list not found"
    FILES_Y=$(region $((FILES_X + 5)) $((GETF_Y + 30)) $((FILES_X + 6)) $((DIRS_Y + 150)) |
      awk -v w="$WHITE" '{ n = $3 == w ? n + 1 : 0 } n == 10 { print $2 - 11; exit }')  # not the frame's white line
    [ -n "$FILES_Y" ] || fail "file list top not found"
    FILES_X=$((FILES_X - 2))
    FILES_DX=$((FILES_X - OX)) FILES_DY=$((FILES_Y - OY))
  fi
  FILES_X=$((OX + FILES_DX)) FILES_Y=$((OY + FILES_DY))
  log "file list at $FILES_X,$FILES_Y"
  # The directory list: the home "drive" on the first row (selected on the first
  # opening), its folders below in order: the store directory is the only one. Rows are
  # as high as the selected one: its band, the longest run of one colour down a column
  # that no text of the list crosses (the rows' texts and their sideways scroll vary,
  # so the longest over three columns).
  row_h=$(for dx in 100 180 260; do region $((DIRS_X + dx)) "$DIRS_Y" $((DIRS_X + dx + 1)) $((DIRS_Y + 60)); done |
    awk -v w="$WHITE" '{ n = ($3 == c && $3 != w && $2 == y + 1) ? n + 1 : 1; c = $3; y = $2; if ($3 != w && n > m) m = n } END { print m + 0 }')
  [ "$row_h" -ge 10 ] && [ "$row_h" -le 40 ] || fail "directory list rows not found (height $row_h)"
  xdotool mousemove $((DIRS_X + 60)) $((DIRS_Y + 2 + row_h + row_h / 2))
  xdotool click --repeat 2 --delay 80 1
  # The file listed: dark text (or the selection of a later opening, where the double
  # click on the folder in use reads it again and the last file read stays chosen) on
  # the first row of the file list, its third row empty.
  file_listed() {
    [ "$(pixels $((FILES_X + 3)) $((FILES_Y + 2 + 2 * row_h + row_h / 2)) $((FILES_X + 100)) $((FILES_Y + 2 + 2 * row_h + row_h / 2)))" = "$WHITE $WHITE" ] &&
      region $((FILES_X + 3)) $((FILES_Y + 2)) $((FILES_X + 100)) $((FILES_Y + 2 + row_h)) |
      awk '{ if (substr($3, 1, 2) < "80") f = 1 } END { exit !f }'
  }
  store_dir_open() {  # the store directory's row (the second) selected: not white past its name
    [ "$(pixels $((DIRS_X + 180)) $((DIRS_Y + 2 + row_h + row_h / 2)))" != "$WHITE" ]
  }
  # The click waits for the list to settle: the store directory open, its file listed,
  # and the panel the same in two pictures running.
  LAST_PANEL=""
  wait_for "${1}09_store_dir" 5 panel_settled store_dir_open file_listed
  log "clicking the file row at $((FILES_X + 40)),$((FILES_Y + 2 + row_h / 2)) (rows $row_h high)"
  click $((FILES_X + 40)) $((FILES_Y + 2 + row_h / 2))
  accept_shown() { [ "$(buttons $((GETF_Y + 418 + 12)) "$GETF_X" $((GETF_X + 620)) | wc -l)" = 3 ]; }  # Preview, Cancel, Accept
  wait_for "${1}10_file_selected" 5 accept_shown
  read -r L R < <(nth_button $((GETF_Y + 418 + 12)) "$GETF_X" $((GETF_X + 620)) 3)
  click "$(center "$L" "$R")" $((GETF_Y + 418 + 12))
  log "clicked Accept"
}

# exit_program STEP: "Exit" clicked, the end awaited: status 0, no error of the
# program's own, and the configuration file written whole.
CFG=ORVACFG_KEL5000__7021.BIN CFG_SIZE=500748  # simulated model 5000: 9228 + 30720 x 16 bytes
exit_program() {
  bb_exit "$1"
  [ "$(stat -c %s "$CFG" 2>/dev/null)" = $CFG_SIZE ] || fail "the configuration is not whole after the exit ($1)"
}
start_program() {  # start_program STEP: started, its window found and live
  bb_start
  LAST_GEO=""
  wait_for "$1" 20 placed_live
}
# poke OFFSET VALUE: a 32-bit little-endian value into the configuration file.
poke() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($2 & 255)) $(($2 >> 8 & 255)) $(($2 >> 16 & 255)) $(($2 >> 24 & 255)))" |
  dd of="$CFG" bs=1 seek="$1" conv=notrunc status=none; }

# ---- 1. start ------------------------------------------------------------------
bb_start
wait_for 01_live 20 placed_live
log "window ${CW}x${CH} at +$OX+$OY"
# The recordings below end by "Stop": blocks of 2000 profiles (a minute at the
# simulation's pace; setting 1's Nb_Profiles_Max_In_Block, slot 33 of channel 1's
# parameter block and the field at 580 of setting 1's record at 2600), which cannot
# fill before the steps look at the recording, where the factory's 100 fill in 3.4 s.
exit_program "first start"
poke $((9228 + 4 * 33)) 2000
poke $((2600 + 580)) 2000
start_program 01_live_large_blocks

# ---- 2. Record, Stop -----------------------------------------------------------
read -r L R < <(nth_button "$REC_ROW" "$OX" $((OX + CW)) 2)
click "$(center "$L" "$R")" "$REC_ROW"
log "clicked Record"
wait_for 02_recording 10 recording_bar
# The window resized while recording: the recording goes on (a resize must not start
# the recording memory again), with the recorder bar still showing "Stop".
WANT_CW=$((CW - 100)) WANT_CH=$((CH - 60))  # still above the smallest size, 1335 x 730
xdotool windowsize "$(xdotool search --onlyvisible --name '^ORVA' | head -1)" $WANT_CW $WANT_CH
resized_recording() { place; [ "$CW $CH" = "$WANT_CW $WANT_CH" ] && recording_bar; }
wait_for 02_resized_recording 10 resized_recording
# The recording goes on picture after picture (a restart would bring the live bar back).
for n in $(seq 1 10); do
  shot
  recording_bar || { keep 02_resized_recording_lost; fail "the recording ended when the window was resized (picture $n after it)"; }
done
log "still recording after the resize to ${CW}x${CH}"
read -r L R < <(nth_button "$REC_ROW" "$OX" $((OX + CW)) 1)
click "$(center "$L" "$R")" "$REC_ROW"
log "clicked Stop"
wait_for 03_stopped 10 stopped_bar

# ---- 3. Do store into the temporary directory ----------------------------------
# do_store STEP BASE: "Do store" on the stopped bar, the store panel filled with the
# store directory and BASE, its "Do store"; the file written and the live display back.
do_store() {
  read -r L R < <(buttons "$REC_ROW" "$OX" $((OX + CW)) | tail -2 | head -1)  # the one before "Clear and restart"
  click "$(center "$L" "$R")" "$REC_ROW"
  log "clicked Do store"
  store_panel() { [ "$(pixels $((STORE_X + 5)) $((STORE_Y + 30)) $((STORE_X + 370)) $((STORE_Y + 322)))" = "$PANEL $FACE" ]; }
  wait_for "${1}_store_panel" 10 store_panel
  # Working directory (Edit_Write_Dir_2 at 10,54) and file name (Edit_Filename_Save at 10,99).
  click $((STORE_X + 150)) $((STORE_Y + 64))
  xdotool key ctrl+a
  xdotool type --delay 2 "$STORE_DIR"
  click $((STORE_X + 200)) $((STORE_Y + 109))
  xdotool key ctrl+a
  xdotool type --delay 2 "$2"
  wait_for "${1}_store_filled" 5 store_panel
  click $((STORE_X + 370)) $((STORE_Y + 322))  # Btn_Pnl_Store_Accept at 330,310 80x25
  log "clicked Do store (store panel)"
  FILE="$STORE_DIR/$2.BDD"
  stored() { [ -s "$FILE" ] && ! store_panel && live_bar; }
  wait_for "${1}_stored_live" 15 stored
  log "stored: $(stat -c '%n %s bytes' "$FILE")"
}
do_store 04 "$NAME"

# ---- 4. File > Get data file ---------------------------------------------------
xdotool mousemove "$MENU_FILE_X" "$MENU_Y"
get_stored_file ""

# ---- 5. replay to the end ------------------------------------------------------
playback() { ! getfile_panel && [ "$(buttons "$CINE_ROW" "$OX" $((OX + CW)) | wc -l)" -ge 1 ] && [ "$(rec_buttons)" = 0 ]; }
wait_for 11_playback 15 playback
INFO=$("$CHECK" "$FILE" "$WORK/check") || fail "the stored file does not read back equal: $INFO"
log "file: $INFO"
last_ms=$(echo "$INFO" | sed -n 's/.*last_ms=\([0-9.]*\).*/\1/p')
# The replay runs at the recorded pace and starts again after the last profile: the
# status bar's profile number is pictured until one whole recording has gone by.
cycle_end=$(($(ms) + ${last_ms%.*} + 500))
n=0
strips=()
while [ "$(ms)" -lt "$cycle_end" ] || [ $n -lt 3 ]; do
  n=$((n + 1))
  shot
  cp "$SHOT" "$WORK/replay_$n.xwd"
  strips+=("$WORK/replay_$n.xwd")
  # The profile number and time stamp of the status bar.
  region "$OX" $((STATUS_ROW - 6)) $((OX + 360)) $((STATUS_ROW + 6)) | md5sum >>"$WORK/replay_sums"
done
distinct=$(sort -u "$WORK/replay_sums" | wc -l)
for f in "${strips[@]}"; do
  convert "xwd:$f" -crop "360x30+$OX+$((OY + CH - 30))" +repage "$f.png" &
  CONVERTING+=($!)
done
converted
convert "${strips[@]/%/.png}" -append "$OUT/shot_12_replay_status_bars.png"
[ "$distinct" -ge 2 ] || fail "the replay does not move (status bar the same in $n pictures)"
log "replay: $n status bars pictured, $distinct different"
shot
keep 13_replay_end
playback || fail "the playback panel left during the replay"

# ---- 6. Measure: live again ----------------------------------------------------
read -r L R < <(nth_button "$CINE_ROW" "$OX" $((OX + CW)) 1)
click "$(center "$L" "$R")" "$CINE_ROW"
log "clicked Measure"
live_again() { live_bar && [ "$(buttons "$CINE_ROW" "$OX" $((OX + CW)) | wc -l)" = 0 ]; }
wait_for 14_live_again 15 live_again

# ---- 7. Exit ---------------------------------------------------------------------
exit_program "live"
[ -s "$FILE" ] || fail "the stored file is gone"

# ---- 8. A setting changed, then Exit during a replay: the setting is kept ---------
# The window moved (its place is a setting of the configuration file), the stored file
# read and replayed, "Exit" while it replays. At the next start the window must come
# back where it was moved: the exit during the replay wrote the configuration.
start_program 15_started_again
# Moved by 40 and 30 pixels; a window manager may frame it so that the client area
# lands a few pixels off: the place kept is the one it takes.
FROM="$OX $OY"
xdotool windowmove "$(xdotool search --onlyvisible --name '^ORVA' | head -1)" $((OX + 40)) $((OY + 30))
LAST_GEO=""
moved() { placed_live && [ "$OX $OY" != "$FROM" ]; }
wait_for 16_window_moved 10 moved
WANT_X=$OX WANT_Y=$OY
log "window moved to +$OX+$OY"
get_stored_file 17_
wait_for 17_11_playback 15 playback
sleep 1
shot
keep 18_replaying
playback || fail "the playback left before Exit"
exit_program "during the replay"
start_program 19_started_after_replay_exit
[ "$OX $OY" = "$WANT_X $WANT_Y" ] || fail "the window at +$OX+$OY, moved to +$WANT_X+$WANT_Y before the replay: the setting was lost"
log "the window back at +$OX+$OY"
exit_program "after the restart"

# ---- 9. A recording with 50 pre-recorded profiles -----------------------------------
# The configuration the last session wrote, with setting 1 (loaded at start) asking
# for 50 pre-recorded profiles (slot 39 of channel 1's parameter block, at 9228 +
# 4 x 39), the text export with the binary file (Record_Format 3, setting 1's record
# at 2600, field at 584) and the review read-outs in seconds (offset 28).
poke $((9228 + 4 * 39)) 50
poke $((2600 + 584)) 3
poke 28 1
start_program 20_pre_recording
# "Record" shows once the ring holds the 50 profiles; a little more so that all 50
# are before the one the recording starts on.
wait_for 21_record_offered 20 live_bar
sleep 3
shot
read -r L R < <(nth_button "$REC_ROW" "$OX" $((OX + CW)) 2)
click "$(center "$L" "$R")" "$REC_ROW"
log "clicked Record (50 pre-recorded profiles)"
wait_for 22_recording 10 recording_bar
sleep 1
read -r L R < <(nth_button "$REC_ROW" "$OX" $((OX + CW)) 1)
click "$(center "$L" "$R")" "$REC_ROW"
log "clicked Stop"
wait_for 23_review_in_seconds 10 stopped_bar  # the picture shows the read-outs
# The read-out of cursor 1 (yellow, at the left end of the sliding bar's top line) is
# the first profile's time: about -1.9 s, a short text ("-1.8s"). Read back unsigned,
# it was "429494.0s", nearly twice as wide.
# The bar floats: its first button's left end places it.
read -r BAR_L _ < <(nth_button "$REC_ROW" "$OX" $((OX + CW)) 1)
read -r YX0 YX1 YW < <(region $((BAR_L - 20)) $((REC_ROW + 25)) $((BAR_L + 500 < OX + CW ? BAR_L + 500 : OX + CW)) $((REC_ROW + 65)) |
  awk '$3 == "FFFF00" { print $1, $2 }' | sort -n | awk 'NR == 1 { s = $1; e = $1 } NR > 1 && $1 <= e + 4 { e = $1 } END { print s, e, e - s + 1 }')
log "cursor 1 read-out: yellow from x $YX0 to $YX1 ($YW pixels)"
[ -n "${YW:-}" ] && [ "$YW" -ge 12 ] && [ "$YW" -le 34 ] || fail "the cursor 1 read-out is ${YW:-not} pixels wide: not a time of about -2 s"
do_store 24 bb_pre
ADD=$(ls "$STORE_DIR"/bb_pre.[Aa][Dd][Dd] 2>/dev/null | head -1)
[ -n "$ADD" ] || fail "no text export bb_pre.ADD beside $FILE"
# The time column (third cell from the end of each value line, tab separated): the 50
# pre-recorded profiles before the origin are negative and rising, the profile the
# recording started on is at 0, the rest positive.
TIMES=$(tr -d '\r' <"$ADD" | awk -F'\t' 'NF > 3 && $(NF-1) ~ /^[0-9]+$/ && $NF ~ /^[0-9]+$/ { print $(NF-2) }')
COUNT=$(echo "$TIMES" | grep -c .)
NEG=$(echo "$TIMES" | awk '$1 < 0' | wc -l)
FIRST=$(echo "$TIMES" | head -1) ORIGIN=$(echo "$TIMES" | sed -n 51p)
log "text export: $COUNT profiles, $NEG before the origin, first $FIRST ms, 51st $ORIGIN ms"
[ "$NEG" = 50 ] || fail "$NEG times before the origin in $ADD, 50 pre-recorded profiles were asked for"
echo "$ORIGIN" | grep -Eq '^-?0(\.0+)?$' || fail "the 51st profile is at $ORIGIN ms, not at the origin"
echo "$TIMES" | awk 'NR > 1 && $1 <= prev { bad = 1 } { prev = $1 } END { exit bad }' || fail "the times do not rise"
echo "$TIMES" | awk '$1 > 4e8 || $1 < -4e8 { bad = 1 } END { exit bad }' || fail "wrapped times in $ADD"
exit_program "after the pre-recorded recording"
converted
log "PASS"
exit 0
