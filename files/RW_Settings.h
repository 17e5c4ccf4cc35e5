// RW_Settings: the recorder's pause and review, and the dialogs that decide where a
// recording goes and which file is read back.
//
// A pause closes the block in acquisition (last complete record, profile count, time
// origin, records put in time order) and turns the recorder bar into a review: pick
// a block, pick a channel when multiplexing sequentially, and set two cursors on a
// slider. Records left outside the cursors get mark bit 0, and a store to a data
// file skips them.
#pragma once

#include <cstdint>
#include <vector>

#include "state/Orva_Data.h"

namespace RW_Settings {

// First and last record of the reviewed range, and the time (ms) of the record the
// block's time stamps count from.
extern std::uint8_t* Ptr_Lim_Inf;
extern std::uint8_t* Ptr_Lim_Sup;
extern double Time_Stamp_Origin;

// Closes the current block and opens the review; the five captions go to the
// recorder bar (pause, record, store, clear all, remove block; empty: hidden).
void Enter_In_Pause(const String& Txt_Btn1, const String& Txt_Btn2, const String& Txt_Btn3, const String& Txt_Btn4,
                    const String& Txt_Btn5);
// Ends the review, back to the block that was being acquired; Pause := 0.
void Leave_Pause(const String& Txt_Btn1, const String& Txt_Btn2, const String& Txt_Btn3, const String& Txt_Btn4,
                 const String& Txt_Btn5);
// Cursors on the first unmarked and the last record of Channel in Block.
void Ini_Cursor_Sliding_Bar(int Block, int Channel);
// The cursor read-outs of the sliding bar (profile numbers or seconds).
void Update_Text_Cursor_Sliding_Bar();
// Re-marks the reviewed range for cursors standing on Ptr_bc1 and Ptr_bc2.
void Update_Marking_Profiles(std::uint8_t* Ptr_bc1, std::uint8_t* Ptr_bc2);
// 0 when no stored record is marked (or the warning is off), else the answer to the
// warning: 1 remove, 2 cancel.
int Check_For_Remove_Profile();

// Puts the routines above into the recorder's service table.
void Install_Services();

}  // namespace RW_Settings

namespace RW_Settings {

// The store panel Pnl_Store: waits until it is accepted (the recording written) or
// cancelled. 0 written, 2 cancelled or the program is closing.
int Store_Measure_Settings();
// "Do store": checks the directory and the name, writes the file(s); Exit_Panel := 1
// only when the writer succeeded, else the panel stays open.
void Do_Store();
// "Cancel" of the store panel.
void Cancel_Store();
// Name the store writes, without directory: base name plus ".cdp" (comparison, in
// any mode), ".ufd" (beam field) or ".bdd".
String Store_File_Name(const String& Base);
// A base name the store accepts: not empty, no separator, not "." nor "..".
bool Valid_Base_Name(const String& Base);

}  // namespace RW_Settings

namespace RW_Settings {

// The batch update: every data file of a source directory read (older versions
// translated on reading) and written again in the current format into a destination
// directory. The list of files is taken before anything is written.
void Select_Files_To_Update_And_Update();
// The names (not paths) of the regular files of Dir, sorted.
std::vector<String> Files_Of_Directory(const String& Dir);

}  // namespace RW_Settings

namespace RW_Settings {

// The file panel Pnl_GetFile for the purpose in force (data file, parameters only,
// beam-field file, comparison file, data file for a comparison curve), then the
// reading it needs. 1 accepted, 2 cancelled, 0 the program is closing.
int Select_File_To_Read();
// The file panel's buttons: accept takes the file selected in the browser (nothing
// happens without one); cancel leaves.
void Accept_GetFile();
void Cancel_GetFile();

}  // namespace RW_Settings
