// Compare: the profile comparison tool and its file (".cdp").
//
// Ten slots of curves drawn together on CompPro_Plot. Each slot is computed from a
// data file loaded into the profile memory: the gate-by-gate average of a section of
// a channel (profiles From_Profile..To_Profile, blocks From_Block..To_Block), scaled
// by Multiply. An IQ file gives instead a single I or Q trace, taken across the gates
// at a fixed emission or across the emissions at a fixed gate.
//
// The comparison file is the image of the ten records (little-endian):
//   0      16      "CDPFILEV1.00.1" CR LF
//   16     512     the comment, UTF-8, zero-filled
//   528    163600  ten TCompPro records of 16360 bytes, slots 1..10 in order
// The reader checks the whole file before anything changes: a refused file leaves
// the comparison as it was. The writer goes through temporary files renamed over the
// targets once every file is complete.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "state/Orva_Data.h"

namespace Compare {

constexpr int Nb_Slots = 10;
constexpr int Max_Points = 1000;
constexpr int Record_Bytes = 16360;
constexpr int Comment_Bytes = 512;
constexpr int Records_Offset = 528;
constexpr int File_Bytes = Records_Offset + Nb_Slots * Record_Bytes;  // 164128
constexpr const char* Identifier = "CDPFILEV1.00.1\r\n";
// Room of the three short strings (length byte not counted).
constexpr int Directory_Room = 128, File_Name_Room = 128, Legende_Room = 32;

// One compared curve, in the layout of the file.
struct TCompPro {
  std::uint8_t Directory[Directory_Room + 1];  // short string: length byte, then UTF-8 bytes
  std::uint8_t File_Name[File_Name_Room + 1];
  std::uint8_t Legende[Legende_Room + 1];
  std::uint8_t Pad1;
  std::int32_t From_Block, To_Block, From_Gate, To_Gate, No_Channel;
  std::int32_t No_Curve;  // -1 free slot, else the record section the curve was taken from
  std::int32_t Nb_Curves;  // kept as found
  std::int32_t Data_Type, Nb_Points, From_Profile, To_Profile, Nb_Profiles_In_Block;
  std::int32_t Pad2;
  double Multiply;
  std::int32_t Zero_Rejected;
  std::int32_t Color_Curve;
  double X[Max_Points];  // X[k - 1] is point k
  double Y[Max_Points];
};
static_assert(sizeof(TCompPro) == Record_Bytes, "comparison record layout");
static_assert(offsetof(TCompPro, Legende) == 258 && offsetof(TCompPro, No_Curve) == 312 &&
                  offsetof(TCompPro, Multiply) == 344 && offsetof(TCompPro, X) == 360 &&
                  offsetof(TCompPro, Y) == 8360,
              "comparison record layout");

struct TCompPro_File {
  char Identificateur[16];
  std::uint8_t Comments[Comment_Bytes];
  TCompPro CompPro[Nb_Slots];
};
static_assert(sizeof(TCompPro_File) == File_Bytes && offsetof(TCompPro_File, CompPro) == Records_Offset,
              "comparison file layout");

// The live comparison (slots 1..10; element 0 unused), the copy a command takes
// before it tries to add curves, the last file image written or read, the number of
// used slots at the last drawing, the family of the curves on the plot and the slot
// whose legend is being edited.
extern std::array<TCompPro, Nb_Slots + 1> CompPro;
extern std::array<TCompPro, Nb_Slots + 1> CompPro_Saved;
extern TCompPro_File CompPro_File;
extern Integer CompPro_Nb_Curves;
extern Integer Compare_Compatibility;
extern Integer No_Curve_Edditing;

// Short strings of a record: the text, and the text stored cut to Room UTF-8 bytes
// on a character boundary (the rest of the field zero-filled).
String Get_Short_String(const std::uint8_t* Field, int Room);
void Set_Short_String(std::uint8_t* Field, int Room, const String& S);
// A free record (No_Curve -1, Multiply 1, everything else 0).
TCompPro Free_Record();
bool Used(const TCompPro& C);
int First_Free_Slot();  // 0 when all ten are used

// The engine and the file reader as the tool reaches them (tests replace them).
struct TCompare_Links {
  std::function<int(int Ini_Mode)> Mpx_Orva_Update;
  std::function<void()> Update_And_Restart;
  TCompare_Links();
};
extern TCompare_Links Links;
void Reset_Links();

// Command code 11: shows the comparison panel with an empty comparison, saves the
// measurement state and waits until the panel is left; answers the panel's answer.
int Compare_Main();
// Adds a curve from the data file the file panel chose (Data_Read_Directory,
// Last_Used_FileName) into the first free slot. 0 added; -2 the file is unreadable or
// gives no record of the channel; -4 its records have no such section; -10 the curve
// is of another family than those on the plot; -11 no free slot. On any non-zero
// answer a message was shown and the caller restores its copy of the ten records.
int Add_Curve();
// X, Y and Nb_Points of slot c from section Nc of the records in the profile memory:
// 0, -2 no record of the channel in From_Block, -4 no section Nc.
int Make_Curve(int c, int Nc);
// The curve-selection controls of the file panel primed for the data file in memory
// (blocks, factor, channels of block 1, then Comp_Channel_Change).
void Prime_Curve_Selection();
// The channel of Combo_CompPro_Channel chosen: its profile count in block 1 bounds the
// profile buttons; Combo_CompPro_Curve lists the sections of its first record.
void Comp_Channel_Change();

// Plot set-up for the used slots: 0, or -1 when none is used (the plot is then
// emptied and the legend strip hidden).
int Ini_Gra_Comp_Curves();
// Draws the comparison: set-up, then the ordinates of every used slot.
void Show_Comp_Curves();
// The legend strip: one button per used slot, in slot order.
void Affi_Compare_Legende();
// The vertical range of the plot after widening a constant curve (Ymin = Ymax).
void Widen_Constant_Range(double& Ymin, double& Ymax);

// The store panel for a comparison: 1 stored, 2 cancelled, 0 the program is closing.
int Store_Compare();
// Writes Data_Write_Directory + Last_Used_FileName + ".cdp" (Record_Format bit 0) and
// + "_ASCI.ASC" (bit 1). 0 written; -1 not (message shown, earlier files kept).
int Record_CDP_File();
// The text export of the used slots: per slot a line of abscissae and a line of
// ordinates, fixed notation with 3 decimals, TAB separated, CR LF.
String Ascii_Export(const std::array<TCompPro, Nb_Slots + 1>& Slots);

// Reads the comparison file at Path into Img: 0; -2 it cannot be opened; -3 it is
// shorter than a comparison file; -8 its first 7 bytes are not the comparison file's
// "CDPFILE"; -5 a used record is damaged (Why says which). The bytes after the
// comparison's 164128 are not read.
// Nothing outside Img and Why changes.
int Parse_CDP_File(const String& Path, TCompPro_File& Img, String& Why);
// Reads Data_Read_Directory + Last_Used_FileName + ".cdp" into CompPro: 0 read (file
// information, comment memo, the ten records); otherwise the parser's code and
// nothing changed.
int Read_CDP_File();
// The file panel's preview of the comparison file at Path: its curves on the preview
// plot and its file information, from a buffer of its own (the live comparison is not
// touched). 0 shown; non-zero for a file that is no sound comparison file.
int Preview_CDP_File(const String& Path);
// The comment of a file image: up to the first zero byte, at most 511 bytes.
String Comment_Of(const TCompPro_File& Img);

// Puts the tool into Services::File.
void Install_Services();

}  // namespace Compare
