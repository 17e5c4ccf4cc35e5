// Disk_uti, the data-file side: the layout of a binary data file (".BDD") by
// version, the record checks every reader of the format shares, the probes that
// tell what a file is before anything reads it, the rebuild of the block table from
// the records in the profile memory, and the flow-rate reformat of a replayed file.
//
// Data file: a 548-byte header (identifier "BINORVAV7.02.1" + CR LF, comment,
// instrument signature), the channels' parameter blocks (256 i32 each), their gain
// tables (2048 bytes each), depth records, then the profile records (u16 length,
// sections, u16 0, 10-byte trailer, u16 length). Where blocks, tables and records
// lie depends on the version (Bdd_Layout).
#pragma once

#include <cstdint>

#include "state/Orva_Data.h"

namespace Disk_uti {

constexpr int Bdd_Header_Size = 548;
constexpr int Bdd_Signature_Ofs = 528;
constexpr int Bdd_Block_Bytes = 1024;  // 256 i32
constexpr int Bdd_Tgc_Bytes = 2048;    // gain table of one channel
constexpr int Bdd_Old_Channels = 10;   // blocks and tables of the files before 7.00.1
constexpr int Bdd_Record_Min = 16;     // u16 length, u16 0, 10-byte trailer, u16 length

// Where the parts of a data file of version V (7021 for "7.02.1") lie for a model of
// N channels.
struct TBdd_Layout {
  int Blocks_In_File = 0;        // parameter blocks stored (channels 1..)
  std::int64_t Blocks_Ofs = 0;
  int Tables_In_File = 0;        // gain tables stored
  std::int64_t Tables_Ofs = 0;
  std::int64_t Records_Ofs = 0;  // first record after the tables (depth records, then profiles)
  bool Has_Depth_Records = false;
};
TBdd_Layout Bdd_Layout(int V, int N);
// Channels of a model (1 for 3000, 10 for 2000 and 3010, 4 for 4000, 16 for 5000; 0: unknown).
int Model_Channels(int Model);

// Length of the record at P when it is sound within the Avail bytes from P: leading
// and closing lengths equal and at least 16, the record inside Avail, and its
// sections (u16 count not 0, u8 type, data) ending exactly at L - 14 on a u16 0.
// 0 otherwise.
int Sound_Record_Length(const std::uint8_t* P, std::uint64_t Avail);
// Depth record types: 17 (velocity axis of a spectrum), 19 (pipe diameter), 25 (depths).
inline bool Is_Depth_Type(int Type) { return Type == 17 || Type == 19 || Type == 25; }
// Length of the sound record at P (as above) whose every section is of a depth type; 0 otherwise.
int Depth_Record_Length(const std::uint8_t* P, std::uint64_t Avail);

// Model of the data file File_To_Read: 2000 ("BINTARN"); 3000, 3010, 4000, 5000
// ("BINORVA", by the signature's model code "12", "13", "14"); the same negated for
// "BIQORVA" (IQ data); 0 when the file does not exist, its extension is not ".BDD"
// (any case), the type or code is unknown, or it cannot be read. Code "12" is
// model 3000 below version 2001, 3010 from 2001 to 7000 (ten blocks), and from 7001
// on 3010 when a depth record starts after ten blocks and tables, 3000 when one
// starts after one, else 0.
int Is_A_Kel_Binary_File(const String& File_To_Read);
// 0 when Path is a comparison file ("CDPFILE"), -1 otherwise.
int Is_A_CDP_File(const String& Path);
// 1 for a beam-field file of the earlier format ("UFD_KEL"), 2 for the current one
// ("UFDORVA"), -1 otherwise.
int Is_A_Kel_UFD_File(const String& Path);

// Rebuilds Block_Info and the replay position from the records between
// Ptr_Mem_Pro_Base and Ptr_Mem_Pro_Max. Blocks become entries 1, 2, ... in their
// order of appearance (a change of block number starts the next one) and the
// records' block fields follow their entry, so a gap in the numbers closes up. The
// walk ends at the first record that is not sound. 0 done; -3 no record, or more
// than 65536 blocks (nothing changed).
int Cine_Block_Init();

// The file being replayed (Data_Read_Directory + Last_Used_FileName + ".bdd") is
// read again into the profile memory with a flow-rate section (u16 4, u8 18, i32
// ml/min) after the first section of every profile. 0 done; -2 version below 6.00.0
// (or the file cannot be opened or is not laid out as its version says); -3 a
// record that is not sound (a cut-short last one is dropped), a first section of no
// byte, a record longer than Tmp_Profile_Data or a result longer than 65535 bytes,
// or no memory. The profile memory is kept on every failure but the last.
int Reformat_For_Flow_Rate();

}  // namespace Disk_uti
