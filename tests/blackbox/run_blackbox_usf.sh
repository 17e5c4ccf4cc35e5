#!/usr/bin/env bash
# The beam-field black-box run: the real program on a virtual X server, driven by
# clicks as an operator would. Start (simulation, no instrument); File > "Get data
# file" in a folder holding a beam-field file of three slices, a damaged copy of it and
# a recording of the sound-speed measurement (all written by orva_bb_fixtures with the
# program's own writers):
#   - the damaged file: no "Accept"; the beam-field file chosen, then "Cancel": live
#     again, the parameter display as before;
#   - the beam-field file accepted: the beam-field panel with its three depths listed;
#     "Show slices" draws them; "Exit": live again, the parameter display as before;
#   - the sound-speed recording accepted: its replay shows the sound-speed panel;
#     "Measure": live again; "Exit" ends the program.
# Every step waits for its result on the screen, with a time-out, and leaves a picture
# shot_NN_<step>.png in the output directory.
#
#   run_blackbox_usf.sh ORVA_BINARY ORVA_BB_FIXTURES [OUT_DIR]
set -u
ORVA=$(readlink -f "$1")
FIXTURES=$(readlink -f "$2")
OUT=${3:-$(mktemp -d /tmp/orva_blackbox_usf_XXXXXX)}
. "$(dirname "$(readlink -f "$0")")/blackbox_lib.sh"

[ -z "${BLACKBOX_INSIDE:-}" ] && bb_outer "$0" "$ORVA" "$FIXTURES" "$OUT"

# ------------------------------------------------------------------ inside the server
bb_inside "$ORVA"
FIX_DIR="$HOME/bb_fixtures"  # the only folder of the home
"$FIXTURES" "$FIX_DIR" >"$WORK/fixtures.out" 2>&1 || { cat "$WORK/fixtures.out"; fail "the fixtures were not written"; }
log "$(cat "$WORK/fixtures.out")"

bb_start
wait_for 01_live 20 placed_live
log "window ${CW}x${CH} at +$OX+$OY"

# The plot's scales (velocity labels left of it, depth labels under it) follow the
# acquisition parameters: the live state of before is recognised by their pixels.
params_sum() {
  { region $((OX + 5)) $((OY + 10)) $((OX + 85)) $((OY + CH - 80))
    region $((OX + 90)) $((OY + CH - 88)) $((OX + CW - 10)) $((OY + CH - 66)); } | md5sum | cut -c1-12
}
shot
LIVE_PARAMS=$(params_sum)

# ---- File > Get data file, the fixtures' folder opened ---------------------------
getfile_panel() { [ "$(pixels $((GETF_X + 5)) $((GETF_Y + 30)) $((DIRS_X + 100)) $((DIRS_Y + 200)))" = "$PANEL $WHITE" ]; }
FILES_FOUND=""
open_get_file() {  # open_get_file NAME: the panel open on the fixtures' folder
  xdotool mousemove "$MENU_FILE_X" "$MENU_Y"
  sleep 0.1
  xdotool mousemove $((MENU_FILE_X + 2)) $((MENU_Y + 1))
  file_menu() { [ "$(pixels $((OX + 10 + 10 + 5)) $((OY + 30 + 10 + 11)))" = "$FACE" ]; }  # Btn_Get_File in Pnl_File
  wait_for "$1_file_menu" 5 file_menu
  click $((OX + 10 + 10 + 83)) $((OY + 30 + 10 + 11))
  log "clicked Get data file"
  wait_for "$1_get_file" 10 getfile_panel
  if [ -z "$FILES_FOUND" ]; then
    # The file list is the second white box crossed by a row through the middle of the
    # directory list (the browser lays it out for the panel's size).
    FILES_X=$(row $((DIRS_Y + 150)) "$DIRS_X" $((GETF_X + 640)) |
      awk -v w="$WHITE" '{ if ($2 == w && !in_w) { n++; in_w = 1; if (n == 2) { print $1; exit } } else if ($2 != w) in_w = 0 }')
    [ -n "$FILES_X" ] || fail "file list not found"
    FILES_Y=$(region $((FILES_X + 5)) $((GETF_Y + 30)) $((FILES_X + 6)) $((DIRS_Y + 150)) |
      awk -v w="$WHITE" '{ n = $3 == w ? n + 1 : 0 } n == 10 { print $2 - 11; exit }')
    [ -n "$FILES_Y" ] || fail "file list top not found"
    FILES_X=$((FILES_X - 2))
    ROW_H=$(region $((DIRS_X + 100)) "$DIRS_Y" $((DIRS_X + 101)) $((DIRS_Y + 60)) | grep -vc "$WHITE")
    [ "$ROW_H" -ge 10 ] && [ "$ROW_H" -le 40 ] || fail "directory list rows not found (height $ROW_H)"
    log "file list at $FILES_X,$FILES_Y, rows $ROW_H high"
    FILES_FOUND=1
    # The home on the first row of the directory list, its only folder below it.
    xdotool mousemove $((DIRS_X + 60)) $((DIRS_Y + 2 + ROW_H + ROW_H / 2))
    xdotool click --repeat 2 --delay 80 1
  fi
  files_listed() {  # dark text on the third row of the file list
    region $((FILES_X + 3)) $((FILES_Y + 2 + 2 * ROW_H)) $((FILES_X + 100)) $((FILES_Y + 2 + 3 * ROW_H)) |
      awk '{ if (substr($3, 1, 2) < "80") f = 1 } END { exit !f }'
  }
  wait_for "$1_fixtures_listed" 5 files_listed
}
# The file list's rows, sorted: damaged.UFD, field.UFD, sound.BDD (the first filter
# lists data and beam-field files alike).
pick() {  # pick ROW (1-based)
  click $((FILES_X + 40)) $((FILES_Y + 2 + ($1 - 1) * ROW_H + ROW_H / 2))
}
GETF_ROW=$((GETF_Y + 418 + 12))
getfile_buttons() { buttons "$GETF_ROW" "$GETF_X" $((GETF_X + 620)) | wc -l; }
accept_shown() { [ "$(getfile_buttons)" = 3 ]; }  # Preview, Cancel, Accept
accept_hidden() { [ "$(getfile_buttons)" = 2 ]; }  # Preview, Cancel
getfile_button() { nth_button "$GETF_ROW" "$GETF_X" $((GETF_X + 620)) "$1"; }
live_again() { live_bar && ! getfile_panel && [ "$(params_sum)" = "$LIVE_PARAMS" ]; }
# accept_row OPENED SHOWN ROW: the panel opened, the row picked, Accept clicked once shown.
accept_row() {
  open_get_file "$1"
  pick "$3"
  wait_for "$2" 5 accept_shown
  read -r L R < <(getfile_button 3)
  click "$(center "$L" "$R")" "$GETF_ROW"
  log "clicked Accept"
}

# ---- 1. a damaged beam-field file, then the good one, cancelled -------------------
open_get_file 02
pick 1
wait_for 03_damaged_no_accept 5 accept_hidden
pick 2
wait_for 04_field_accept 5 accept_shown
read -r L R < <(getfile_button 2)
click "$(center "$L" "$R")" "$GETF_ROW"
log "clicked Cancel"
wait_for 05_cancelled_live 15 live_again

# ---- 2. the beam-field file accepted ----------------------------------------------
accept_row 06 07_field_accept 2
# Pnl_Usf_Main (346 x 441) right in the client area, centred in height; its slice list
# List_Usf_Slices at 156,58 (180 x 118).
USF_X=$((OX + CW - 346 - 10)) USF_Y=$((OY + CH / 2 - 441 / 2))
LIST_X=$((USF_X + 156)) LIST_Y=$((USF_Y + 58))
usf_panel() { ! getfile_panel && [ "$(pixels $((USF_X + 5)) $((USF_Y + 200)) $((LIST_X + 170)) $((LIST_Y + 110)))" = "$PANEL $WHITE" ]; }
# Lines of the slice list holding dark text.
list_lines() {
  region $((LIST_X + 4)) $((LIST_Y + 2)) $((LIST_X + 60)) $((LIST_Y + 116)) |
    awk '{ if (substr($3, 1, 2) < "80") dark[$2] = 1 } END { n = 0; prev = -9
           for (y = 0; y < 5000; y++) if (y in dark) { if (y != prev + 1) n++; prev = y }; print n }'
}
three_slices() { usf_panel && [ "$(list_lines)" = 3 ]; }
wait_for 08_beam_field_panel 15 three_slices
# The slice plot left of the panel: a band around its -6 dB line (half height), where
# the red curve and the blue width arrow of the slice shown cross.
BAND_Y=$((OY + CH / 2))
plot_band() { region $((OX + 100)) $((BAND_Y - 40)) $((USF_X - 20)) $((BAND_Y + 40)); }
slice_drawn() { usf_panel && [ "$(plot_band | grep -c ' FF0000$')" -ge 4 ]; }
# "Show slices" (Btn_Usf_Show_Slices at 156,250, 180 x 25): the first slice drawn.
click $((LIST_X + 90)) $((USF_Y + 250 + 12))
log "clicked Show slices"
wait_for 09_slices_shown 10 slice_drawn
FIRST_SLICE=$(plot_band | md5sum)
# The third line of the list (50 mm, the widest field): another curve.
LINE_H=$(( $(region $((LIST_X + 100)) $((LIST_Y + 2)) $((LIST_X + 101)) $((LIST_Y + 40)) | grep -vc "$WHITE") ))
[ "$LINE_H" -ge 8 ] && [ "$LINE_H" -le 30 ] || fail "slice list lines not found (height $LINE_H)"
click $((LIST_X + 40)) $((LIST_Y + 2 + 2 * LINE_H + LINE_H / 2))
log "clicked the third slice"
other_slice() { slice_drawn && [ "$(plot_band | md5sum)" != "$FIRST_SLICE" ]; }
wait_for 10_third_slice_shown 10 other_slice
# "Exit" at 177,406 (159 x 25).
click $((USF_X + 177 + 80)) $((USF_Y + 406 + 12))
log "clicked Exit (beam-field panel)"
wait_for 11_exit_live 15 live_again

# ---- 3. the sound-speed recording replayed ----------------------------------------
accept_row 12 13_sound_accept 3
# Pnl_Sound_Speed_2 (426 x 194) at three quarters of the window's width, centred in
# height: its panel colour around the middle of its place.
SS_X=$((OX + 3 * CW / 4 - 213)) SS_Y=$((OY + CH / 2 - 97))
playback() { ! getfile_panel && [ "$(buttons "$CINE_ROW" "$OX" $((OX + CW)) | wc -l)" -ge 1 ] && [ "$(rec_buttons)" = 0 ]; }
sound_panel() { playback && [ "$(pixels $((SS_X + 5)) $((SS_Y + 100)) $((SS_X + 420)) $((SS_Y + 100)))" = "$PANEL $PANEL" ]; }
wait_for 14_sound_speed_replay 15 sound_panel
read -r L R < <(nth_button "$CINE_ROW" "$OX" $((OX + CW)) 1)
click "$(center "$L" "$R")" "$CINE_ROW"
log "clicked Measure"
wait_for 15_live_again 15 live_again

# ---- 4. Exit ---------------------------------------------------------------------
bb_exit
converted
log "PASS"
exit 0
