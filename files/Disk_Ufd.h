// Disk_Ufd: the beam-field file (".UFD"), the slice store of the beam-field tool
// together with the comment and channel 1's parameter block.
//
// Current format: "UFDORVAV7.02.1" CR LF, u32 N, N comment bytes (UTF-8, at most
// 512 written, at most 1024 read), channel 1's 1024-byte block, then the store's
// slices word for word (16 header words and n position/amplitude pairs each),
// without the store's closing -1.
// Earlier format ("UFD_KEL", version V in bytes 8-13): u32 N, N comment bytes, a
// parameter area of 512 bytes (V below 4001) or 1024 (not read), then slices until
// the end, each u32 L (bytes, itself included) and (L - 4) / 4 words e1, e2, ...:
// e1 depth, e2 n, e3 and e4 the origins, e6 the -6 dB width, e7 the emitting
// frequency, e8 the power, e9 the burst length, from e17 on the n pairs. They are
// converted to current slices and sorted by depth (equal depths in reverse file
// order).
//
// The reader checks the whole file before anything changes: a refused file leaves
// the store, channel 1's block and the current parameters as they were. The writer
// goes through a temporary file renamed over the target when complete.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "state/Orva_Data.h"

namespace Disk {

// The identifier the writer puts at the head of the file (16 bytes with CR LF).
constexpr const char* Ufd_Identifier = "UFDORVAV7.02.1\r\n";
constexpr int Ufd_Comment_Write_Bytes = 512;
constexpr int Ufd_Comment_Read_Bytes = 1024;
// Of an earlier-format comment (no limit in that format) the first bytes kept.
constexpr std::uint32_t Ufd_Earlier_Comment_Keep_Bytes = 64 * 1024;
constexpr int Ufd_Block_Bytes = 1024;
// Largest depth (mm) a slice may hold.
constexpr int Ufd_Max_Depth = 1000000;

// A beam-field file as read, before it is put in force.
struct TUfd_Image {
  bool Earlier = false;     // "UFD_KEL" format
  String Version_Text;      // bytes 8-13
  int Val_Version = 0;
  String Comment;           // decoded
  std::vector<Integer> Block;  // current format: channel 1's 256 words
  std::vector<std::int32_t> Store;  // the slices with the closing -1
  int Nb_Slices = 0;
  Integer Width = 0, Step = 0;  // earlier format: of its last slice in the file
  std::int64_t File_Size = 0;
  String File_Time;
};

// Reads the file at Path into Img. 0 read; -2 the file cannot be opened or its
// header (identifier, version) read: Why stays empty; -3 the file is refused, Why
// says why. Nothing outside Img changes. Ad_Vmax scales the earlier amplitudes.
int Parse_UFD_File(const String& Path, int Ad_Vmax, TUfd_Image& Img, String& Why);

// Channel 1's block of a current-format image put in force (the A/D clock and the
// acquisition words of the beam-field tool with it); an earlier-format image holds
// no block and changes nothing.
void Ufd_Block_In_Force(const TUfd_Image& Img);

// The window as the beam-field file reaches it (tests replace them); the writer takes
// the comment memo's lines from Disk::Links.Comment_Lines.
struct TUfd_Links {
  // The file panel's comment (Pnl_GetFile_Comments).
  std::function<void(const String& Text)> Set_File_Comments;
  // Memo_Comments takes a text.
  std::function<void(const String& Text)> Set_Memo_Comments;
  std::function<void()> Hide_Wait_Panel;

  TUfd_Links();
};
extern TUfd_Links Ufd_Links;
void Reset_Ufd_Links();

// Writes the store (Ptr_Usf_Base), the comment and channel 1's block (refreshed from
// the current parameters) to Usf_Directory + Last_Used_FileName without extension +
// ".UFD". 0 written; -1 not ("ERROR" / "The data was not saved" shown, an earlier
// file of that name kept).
int Record_UFD_File();

// Reads Usf_Directory + Last_Used_FileName without extension + ".ufd" into a new
// store. 0 read (Usf_Saved_Done set); -1 no memory; -2 the file cannot be opened or
// is refused (a message says why; nothing changed).
int Read_UFD_File();

// Puts the reader and the writer into Services::File.
void Install_Ufd_Services();

}  // namespace Disk
