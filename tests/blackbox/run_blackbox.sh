#!/usr/bin/env bash
# The black-box run: the real program on a virtual X server, driven by clicks on its
# window as an operator would: start (simulation, no instrument), Record, Stop,
# "Do store" into a temporary directory, File > "Get data file" of what was stored,
# replay past the last profile, "Measure" (live again), "Exit". Every step waits for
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

# ---- 1. start ------------------------------------------------------------------
bb_start
wait_for 01_live 20 placed_live
log "window ${CW}x${CH} at +$OX+$OY"

# ---- 2. Record, Stop -----------------------------------------------------------
read -r L R < <(nth_button "$REC_ROW" "$OX" $((OX + CW)) 2)
click "$(center "$L" "$R")" "$REC_ROW"
log "clicked Record"
wait_for 02_recording 10 recording_bar
read -r L R < <(nth_button "$REC_ROW" "$OX" $((OX + CW)) 1)
click "$(center "$L" "$R")" "$REC_ROW"
log "clicked Stop"
wait_for 03_stopped 10 stopped_bar

# ---- 3. Do store into the temporary directory ----------------------------------
read -r L R < <(buttons "$REC_ROW" "$OX" $((OX + CW)) | tail -2 | head -1)  # the one before "Clear and restart"
click "$(center "$L" "$R")" "$REC_ROW"
log "clicked Do store"
store_panel() { [ "$(pixels $((STORE_X + 5)) $((STORE_Y + 30)) $((STORE_X + 370)) $((STORE_Y + 322)))" = "$PANEL $FACE" ]; }
wait_for 04_store_panel 10 store_panel
# Working directory (Edit_Write_Dir_2 at 10,54) and file name (Edit_Filename_Save at 10,99).
click $((STORE_X + 150)) $((STORE_Y + 64))
xdotool key ctrl+a
xdotool type --delay 2 "$STORE_DIR"
click $((STORE_X + 200)) $((STORE_Y + 109))
xdotool key ctrl+a
xdotool type --delay 2 "$NAME"
wait_for 05_store_filled 5 store_panel
click $((STORE_X + 370)) $((STORE_Y + 322))  # Btn_Pnl_Store_Accept at 330,310 80x25
log "clicked Do store (store panel)"
FILE="$STORE_DIR/$NAME.BDD"
stored() { [ -s "$FILE" ] && ! store_panel && live_bar; }
wait_for 06_stored_live 15 stored
log "stored: $(stat -c '%n %s bytes' "$FILE")"

# ---- 4. File > Get data file ---------------------------------------------------
xdotool mousemove "$MENU_FILE_X" "$MENU_Y"
sleep 0.1
xdotool mousemove $((MENU_FILE_X + 2)) $((MENU_Y + 1))
file_menu() { [ "$(pixels $((OX + 10 + 10 + 5)) $((OY + 30 + 10 + 11)))" = "$FACE" ]; }  # Btn_Get_File in Pnl_File
wait_for 07_file_menu 5 file_menu
click $((OX + 10 + 10 + 83)) $((OY + 30 + 10 + 11))
log "clicked Get data file"
getfile_panel() { [ "$(pixels $((GETF_X + 5)) $((GETF_Y + 30)) $((DIRS_X + 100)) $((DIRS_Y + 200)))" = "$PANEL $WHITE" ]; }
wait_for 08_get_file 10 getfile_panel
# The file list is the second white box crossed by a row through the middle of the
# directory list (the browser lays it out for the panel's size).
FILES_X=$(row $((DIRS_Y + 150)) "$DIRS_X" $((GETF_X + 640)) |
  awk -v w="$WHITE" '{ if ($2 == w && !in_w) { n++; in_w = 1; if (n == 2) { print $1; exit } } else if ($2 != w) in_w = 0 }')
[ -n "$FILES_X" ] || fail "file list not found"
FILES_Y=$(region $((FILES_X + 5)) $((GETF_Y + 30)) $((FILES_X + 6)) $((DIRS_Y + 150)) |
  awk -v w="$WHITE" '{ n = $3 == w ? n + 1 : 0 } n == 10 { print $2 - 11; exit }')  # not the frame's white line
[ -n "$FILES_Y" ] || fail "file list top not found"
FILES_X=$((FILES_X - 2))
log "file list at $FILES_X,$FILES_Y"
# The directory list: the home "drive" on the first row (selected), its folders below
# in order: the store directory is the only one. Rows are as high as the selected one.
row_h=$(region $((DIRS_X + 100)) "$DIRS_Y" $((DIRS_X + 101)) $((DIRS_Y + 60)) | grep -vc "$WHITE")
[ "$row_h" -ge 10 ] && [ "$row_h" -le 40 ] || fail "directory list rows not found (height $row_h)"
xdotool mousemove $((DIRS_X + 60)) $((DIRS_Y + 2 + row_h + row_h / 2))
xdotool click --repeat 2 --delay 80 1
file_listed() {  # dark text on the first row of the file list
  region $((FILES_X + 3)) $((FILES_Y + 2)) $((FILES_X + 100)) $((FILES_Y + 2 + row_h)) |
    awk '{ if (substr($3, 1, 2) < "80") f = 1 } END { exit !f }'
}
wait_for 09_store_dir 5 file_listed
click $((FILES_X + 40)) $((FILES_Y + 2 + row_h / 2))
accept_shown() { [ "$(buttons $((GETF_Y + 418 + 12)) "$GETF_X" $((GETF_X + 620)) | wc -l)" = 3 ]; }  # Preview, Cancel, Accept
wait_for 10_file_selected 5 accept_shown
read -r L R < <(nth_button $((GETF_Y + 418 + 12)) "$GETF_X" $((GETF_X + 620)) 3)
click "$(center "$L" "$R")" $((GETF_Y + 418 + 12))
log "clicked Accept"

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
bb_exit
[ -s "$FILE" ] || fail "the stored file is gone"
converted
log "PASS"
exit 0
