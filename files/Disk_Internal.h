// What the writer's sources (Disk.cpp, Disk_Ascii.cpp) share; not for other units.
#pragma once

#include <cstdint>

#include "files/Disk.h"
#include "files/Safe_File.h"
#include "state/Uti.h"

namespace Disk::Detail {

// The files open while Record_Measure runs (nullptr: not enabled).
extern TSafe_File* Bin_File;
extern TSafe_File* Add_File;

// Appends to F; throws EWrite_Error on failure.
void Write_Bytes(TSafe_File* F, const void* Data, std::size_t N);
// Appends a text in pieces of at most File_Memory_Buffer_Bytes, never cut.
void Write_Text(TSafe_File* F, const String& Text);

bool MD_Mode();        // Mpx_Mode bit 2
bool Mpx_Running();    // Mpx_Mode bit 1
bool Dealiasing_On();  // Aliasing_Ctrl_1 bit 0
bool Group_Mode();     // model 5000, KEL5000_Mod_Fct1 bits 0-3 equal to 1
// Channels of channel Ch's model 5000 group beyond the first: KEL5000_Group_Mode
// element (Ch - 1) div 4 + 1 and 3.
int Group_Extra_Channels(int Ch);
// Depth of gate G in mm (MD_Depths in the multi-dimensional mode), 0 outside 1..1000.
double Depth_Of(int Gate, bool From_MD);

// Depths of gates 1..Nb_Gates from the current parameters.
void Depths_From_Parameters();
// The gates of a raw IQ section of Section_Bytes bytes: the gate count the acquisition
// ran with ("Execute" gives the channel the raw-data panel's count; the panel's later
// changes wait for the next "Execute"), never more than the section holds (4 bytes a
// gate and emission).
int Recorded_IQ_Gates(int Section_Bytes);

// The comment memo's text, every line followed by CR LF.
String Comment_Text();
// Data_Write_Directory + Last_Used_FileName without extension.
String Base_Path();

// Walks block B's records in memory order (Uti::For_Each_Record_In_Block).
using Uti::For_Each_Record_In_Block;

}  // namespace Disk::Detail
