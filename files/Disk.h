// Disk: writing recordings. The binary data file (".BDD", layout in
// Disk_Layout.h) that replays an acquisition exactly, its tab-separated text
// companions (values ".ADD", statistics "_Stat.ADD", profile times "_TBP.ADD"), and
// the emergency save after a fatal error during acquisition.
//
// Every file is written under a temporary name in its directory and renamed over
// its target only when complete (TSafe_File): a failed store leaves the earlier
// file of that name and the recording in memory as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "state/Orva_Data.h"

namespace Disk {

// Result of Record_Measure after a failure.
constexpr int Write_Failed = -1;
// The buffer through which the text exports are written.
constexpr std::size_t File_Memory_Buffer_Bytes = 65536;
// Name of the emergency save (without extension).
constexpr const char* After_Error_Name = "Orva_data_After_error";

// The operator window and engine as the writer reaches them; the defaults use the
// host form's controls (Memo_Comments, Pnl_Wait_Info, Lbl_Pnl_Wait_Info) and the
// engine's channel switch. Tests replace them.
struct TDisk_Links {
  // Lines of the comment memo Memo_Comments.
  std::function<std::vector<String>()> Comment_Lines;
  // Kel_Init.Mpx_Orva_Update(Ini_Mode): makes Current_Channel the working channel.
  std::function<int(int Ini_Mode)> Mpx_Orva_Update;
  // Kel_Init.Hold_Channel_Display / Release_Channel_Display: the channel switches of
  // the data pass set up each channel's conversion without laying out the window;
  // the release answers whether the window was left behind.
  std::function<void()> Hold_Channel_Display;
  std::function<bool()> Release_Channel_Display;
  // The wait panel: shown in front / hidden, and its progress text.
  std::function<void(bool Visible)> Show_Wait_Panel;
  std::function<void(const String& Text)> Show_Progress;
  // Lets the window process its messages between profiles.
  std::function<void()> Process_Messages;

  TDisk_Links();
};
extern TDisk_Links Links;
void Reset_Links();

// Writes the recording of the profile memory to the files chosen by Record_Format
// (bit 0 ".BDD", bit 1 ".ADD", bit 2 "_Stat.ADD") named Data_Write_Directory +
// Last_Used_FileName without its extension. 0 written (also for an empty store,
// after the message "No profiles found in memory"); -1 after a failure (message
// "Error" with the file name, error log; no file changed, memory kept).
int Record_Measure();

// Writes the depth record(s) of the recording to the open binary file (from the
// first record of block 1; one per multiplexed channel, or per channel of a model
// 5000 group). Throws Disk::EWrite_Error when the write fails.
void Record_Gate_Depths_On_Binary_File();
// Writes the record at Ptr_Mem_Pro to the open binary file and its value line to the
// open ".ADD" file. Throws Disk::EWrite_Error when a write fails.
void Record_A_Profile();

// The depth record built from the stored record Ref (the channel's current
// parameters and Depths); empty when Ref is not a sound record.
std::vector<std::uint8_t> Make_Depth_Record(const std::uint8_t* Ref);

// Text exports (Disk_Ascii.cpp).
// "ASCORVAV7.02.1" CR LF, the comment cut or padded to 510 bytes (none when the memo
// is empty), CR LF.
String Make_Ascii_File_Header();
// Title, depth row and unit row for the record at Ptr_Mem_Pro.
String Make_String_Depth_And_Legende();
// The value line of the record at Ptr (sections, time in ms, block, channel).
String Make_Value_Line(const std::uint8_t* Ptr);
// Writes Last_Used_FileName + "_TBP.ADD" in the write directory: the time of every
// profile in memory and the time since the previous one. 0 written, 1 failure.
int Create_TBP_ASCI_File();

// The emergency save: closes the current block and writes the recording, binary
// only, as "Orva_data_After_error.BDD" in the write directory (the user's data
// directory when that one is missing or cannot be written). An earlier save of that
// name is first kept as "Orva_data_After_error_2.BDD" (or the first free number).
void Store_Data_After_Error();

// Puts Record_Measure, Create_TBP_ASCI_File and Store_Data_After_Error into
// Services::File (the store panel is RW_Settings').
void Install_Services();

struct EWrite_Error {
  String File_Name;
  bool Name_Too_Long = false;  // the name passes the file system's limit
};

}  // namespace Disk
