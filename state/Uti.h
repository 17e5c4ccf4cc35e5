// Uti: helpers shared by many units: version number, file names, byte fields
// and texts, gate/TGC-cell conversion, the intensity colour scale, and the
// one numbering of the gain table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Orva_Data.h"

class TComboBox;

namespace Uti {

// "7.02.1" -> 7021 (first six characters, dots dropped); 0 when not a number.
int ValVersion(const String& ver);
String RemoveFileExtension(const String& Filename);
String Make_Path_And_File_NameExt(const String& Directory, const String& Filename);
String Make_Path_And_File_Name_No_Ext(const String& Directory, const String& Filename);
// The file of kind Ext (".bdd") named Directory + Last_Used_FileName: Chosen_File when
// it is that file (same folder and base name, Ext in any case), so that the file the
// operator chose is read even beside a twin of another case ("run.BDD", "run.bdd");
// else the name built, which the file layer resolves without case.
String Chosen_File_Path(const String& Directory, const String& Ext);
// Notes Path (a file's full name as on disk) as the file chosen, Last_Used_FileName
// its name without directory and extension.
void Choose_File(const String& Path);

// Nb bytes of the array from index Id (0-based); Nb <= 0 reads the array's length
// minus one bytes. Never reads past the array; the text ends at the first zero
// byte; UTF-8 is decoded, anything else is taken as Latin-1.
String ByteArray_To_String(const std::uint8_t* AByteArray, int Array_Length, int Id, int Nb);
String ByteArray_To_String(const std::vector<std::uint8_t>& AByteArray, int Id, int Nb);
// Clears the Tab_Length bytes at Ptr_B and copies the UTF-8 bytes of AString,
// cut on a character boundary so that at most Tab_Length bytes are written.
void String_To_ByteArray(const String& AString, std::uint8_t* Ptr_B, int Tab_Length);

// Text of N bytes: valid UTF-8 is kept, otherwise each byte is a Latin-1 character.
String Decode_Text(const std::uint8_t* P, std::size_t N);
// Number of bytes of S that fit in Max_Bytes without cutting a UTF-8 character.
std::size_t Utf8_Cut_Length(const String& S, std::size_t Max_Bytes);

// Gate number <-> TGC cell (1..Nb_Max_Bytes_Tgc) for the current model.
int Tgc_Gate_To_Tgc_Cell(int Tgc_Gate);
int Tgc_Cell_To_Tgc_Gate(int Tgc_Cell);

// Gain code of TGC cell Cell (0..Nb_Max_Bytes_Tgc - 1, stored at byte Cell of
// Tgc_Values, the byte the instrument takes at that latch step); a cell outside
// the table reads 0 and is not written.
std::uint8_t Get_Tgc_Value(int Cell);
void Set_Tgc_Value(int Cell, std::uint8_t Value);
// True when cell Cell is one of the table's cells (0..Nb_Max_Bytes_Tgc - 1, inside
// Tgc_Values).
bool Tgc_Cell_In_Table(std::int64_t Cell);
// The gain code the model 5000 applies in cell Cell (0-based, the byte of the codes it
// reports in the gain modes): Tgc_Start, the slope from Tgc_Start to Tgc_End over
// cells Idep_Tgc..Ifin_Tgc (1-based), or the current channel's row of Channels_Tgc in
// the automatic and custom modes. The instrument takes its gains from its control
// word, not from Tgc_Values; cells past the last hold the last one's code.
std::uint8_t Gain_Code_5000(int Cell);
// Cells From..To := Value, the range cut to the table's cells (a From below 0
// starts at cell 0, a To past the table stops at its last cell); an empty range
// writes nothing.
void Fill_Tgc_Cells(std::int64_t From, std::int64_t To, std::uint8_t Value);

// True on model 4000 while the multiplexer runs (Mpx_Mode bit 1) with
// simultaneous channels (bit 30).
bool Mpx_Simultaneous();

// Intensity colour scale, $00BBGGRR: 0 white, then blue, cyan, green, yellow, red.
ColorRef RainBow(std::uint8_t Value);

// ---- profile memory store ----
//
// The recording lives in one area [Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max] divided into
// the blocks of Block_Info, each a ring of records. Walkers move a cursor through
// it; the acquisition's cursor is the global walking state (Ptr_Mem_Pro with
// No_Block, No_Profile, No_Profile_In_Block, Block_Buffer_Profile_Full), the
// routines taking "Ptr" by reference use and update it. Exports and statistics
// use a cursor of their own (the overloads taking a TMem_Cursor), so walking a
// recording does not disturb the acquisition. Every walker checks the record
// lengths against its block: a damaged length ends the block, never the program.

struct TMem_Cursor {
  std::uint8_t* Ptr = nullptr;
  Integer No_Block = 0;
  Integer No_Profile = 0;
  Integer No_Profile_In_Block = 0;
  // Set: the ring is taken as complete (the walk never fixes a block's Nb_Profiles).
  Boolean Block_Buffer_Profile_Full = true;
};
// A private cursor on the first record of block N_Bl (Ptr nullptr when there is none).
TMem_Cursor Block_Cursor(int N_Bl);

// Blocks in use (entries before the first nil Start_Address).
int Nb_Blocks();
// Length of the record at P when it is sound and lies inside block No_Bl, else 0.
int Record_Length_In_Block(const std::uint8_t* P, int No_Bl);
// Walks block B's records in memory order from its start to its end address while Fn
// (taking the record's address) answers true; a record that is not sound ends the
// block.
template <class F>
void For_Each_Record_In_Block(int B, F&& Fn) {
  if (B < 1 || B > Orva_Data::Max_Blocks || static_cast<std::size_t>(B) >= Orva_Data::Block_Info.size()) return;
  const TBlock_Info& I = Orva_Data::Block_Info[static_cast<std::size_t>(B)];
  std::uint8_t* P = I.Start_Address;
  while (P != nullptr && P <= I.End_Address) {
    const int L = Record_Length_In_Block(P, B);
    if (L == 0) break;
    if (!Fn(P)) break;
    P += L;
  }
}
// 0 when every record of block No_Bl has equal leading and closing lengths of at
// least the minimum, lies inside its block, and carries its block number and a
// channel that has a parameter block (1..Parameter::Nb_Channel_Blocks()); -1 otherwise.
// Checks Nb_Profiles records (all records up to the block's end when 0).
int Check_Block_Records(int No_Bl);
// Check_Block_Records of every block, plus the table itself (blocks inside the
// area, contiguous, non-empty); 0 sound, -1 otherwise.
int Check_Memory_Records();

// Releases the area and reserves taille bytes: 0, -1 (old area not released),
// -2 (no memory; the base is then nil).
int Allocate_memory(std::int64_t taille);
// The most bytes Allocate_memory can reserve now, the area it releases first counted
// in (a little less than the exact figure, never more).
std::int64_t Profile_Memory_Room();

void Point_To_First_Profile_In_Block(std::uint8_t*& Ptr, int N_Bl);
int Point_To_First_Profile_In_Block_For_Channel(std::uint8_t*& Ptr, int No_Block, int Channel);
void Point_To_Next_Profile_In_Block(std::uint8_t*& Ptr, int Increment);
int Point_To_Next_Profile_In_Block_For_Channel(std::uint8_t*& Ptr, int Increment, int Channel);
void Point_To_Previous_Profile_In_Block(std::uint8_t*& Ptr, int Increment);
void Point_To_Next_Profile(std::uint8_t*& Ptr, int Increment);
void Point_To_Previous_Profile(std::uint8_t*& Ptr, int Increment);
// The same walks on a private cursor.
void Point_To_First_Profile_In_Block(TMem_Cursor& C, int N_Bl);
int Point_To_First_Profile_In_Block_For_Channel(TMem_Cursor& C, int No_Block, int Channel);
void Point_To_Next_Profile_In_Block(TMem_Cursor& C, int Increment);
int Point_To_Next_Profile_In_Block_For_Channel(TMem_Cursor& C, int Increment, int Channel);
void Point_To_Previous_Profile_In_Block(TMem_Cursor& C, int Increment);
void Point_To_Next_Profile(TMem_Cursor& C, int Increment);
void Point_To_Previous_Profile(TMem_Cursor& C, int Increment);

// Opens the block after the current one: 4 opened, 2 the operator chose to store.
// While the multiplexer runs the block has the current block's size, or, with
// Mpx_Size above 0, Mpx_Size bytes (a whole sequence, when the current block closed
// short of one); Held_To_Memory_Left: no more than the memory that is left (the
// sequence after a recovery holds a run acquired again). Without the multiplexer and
// the trigger a block holds a recording's length, or Mpx_Size bytes when above 0 (the
// rest of a model 5000 group's recording after a recovery).
int Initialize_A_New_Block(std::int64_t Mpx_Size = 0, bool Held_To_Memory_Left = false);
// Opens the current block again from its own start, empty, with Size bytes (no more
// than the memory left from there): a block whose records were all given up takes
// the recording that goes on in its place. 4 opened; 2 when not one byte is left (the
// operator was told, and everything went to the store panel).
int Open_Block_Again(std::int64_t Size);
// Closes block No_Bl on its records: from its start, the whole records up to Last
// (the last one written; nullptr: as far as whole records go within its span) are
// its count, and its end address is the end of the last of them. 0 when the block
// keeps at least one record, -1 when it has none or does not exist (nothing changes).
int Close_Block_On_Records(int No_Bl, const std::uint8_t* Last);
// Removes block No_Bl, moving the later blocks down; the new block count.
int Remove_A_Block(int No_Bl);
// Copies Nb_Pro_To_Move records, from Ptr_pro on in ring order, to the block's start.
void Move_Profiles_Inside_Block(int No_Bl, std::uint8_t*& Ptr_pro, int Nb_Pro_To_Move);
int Point_A_Profile_In_Block_For_Channel(int No_Block, int Channel, int Cursor_Position,
                                         std::uint8_t*& Ptr_Cursor, int& Npro_Cursor);
int Nb_Simultaneous_Channels_In_Block(int No_Block);
double Read_Time_Stamp(const std::uint8_t* Ptr);
// The time stamp of a record of a closed block (rebased on the block's origin), in ms.
// The origin is subtracted with a 32-bit wrap; a record from before the origin (a
// pre-recorded or pre-trigger profile) keeps the wrapped difference in its stored
// stamp, and reads back here as the negative time it is.
double Read_Time_From_Origin(const std::uint8_t* Ptr);
std::uint8_t* Point_Oldest_Time_Stamp_In_Block(int Bl_Start, int Bl_End);
void Fixe_Origin_Time_Stamp_In_Block(int No_Bl, double Origin, std::uint8_t* Ptr_First_Profile);
void Set_Mark_Profiles_Bits(std::uint8_t* Ptr_d, std::uint8_t* Ptr_f, int Channel, std::uint8_t Mark_Byte);
void Clr_Mark_Profiles_Bits(std::uint8_t* Ptr_d, std::uint8_t* Ptr_f, int Channel, std::uint8_t Mark_Byte);
// Trailer fields; 0 for a pointer that is not a sound record of the area.
int Get_No_Block_In_Profile(const std::uint8_t* Ptr);
int Get_Mark_Byte_In_Profile(const std::uint8_t* Ptr);
int Get_No_Channel_In_Profile(const std::uint8_t* Ptr);
// Clears A_Combo_Box and adds, in order of first appearance, the channel number (as
// text) of each record of block Block, walked from the block's start while the
// record starts before the block's end. A record that is not sound ends the walk; a
// channel outside 1..16 is not listed. An unknown block leaves the list empty.
void Ini_Combox_Channel(int Block, TComboBox* A_Combo_Box);
// Record length for the current mode (0: no layout, or longer than a record can be);
// also sets Sharc_Nbytes_To_Read and Sharc_Nb_To_Read_Pair.
int Fixe_Nb_Bytes_By_Profile();

// ---- multiplexer channel selection ----
bool Channel_Is_Included(int No_Ch);
int Get_First_Mpx_Channel();
int Get_Next_Mpx_Channel(int Current_Active_Channel);
// Channel > 0 includes it and makes it current; Channel < 0 excludes -Channel.
void Select_Mpx_Channel(int Grp, int Channel);
void KEL5000_Fixe_Para_For_Simultaneous();
void KEL5000_TGC_Force_Show_Channel();

}  // namespace Uti
