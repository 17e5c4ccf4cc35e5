// Uti: helpers shared by many units: version number, file names, byte fields
// and texts, gate/TGC-cell conversion, the intensity colour scale, and the
// one numbering of the gain table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Orva_Data.h"

namespace Uti {

// "7.02.1" -> 7021 (first six characters, dots dropped); 0 when not a number.
int ValVersion(const String& ver);
String RemoveFileExtension(const String& Filename);
String Make_Path_And_File_NameExt(const String& Directory, const String& Filename);
String Make_Path_And_File_Name_No_Ext(const String& Directory, const String& Filename);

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

// Gain code of TGC cell Cell (1..Nb_Max_Bytes_Tgc, stored at byte Cell - 1 of
// Tgc_Values); a cell outside the table reads 0 and is not written.
std::uint8_t Get_Tgc_Value(int Cell);
void Set_Tgc_Value(int Cell, std::uint8_t Value);

// True on model 4000 while the multiplexer runs (Mpx_Mode bit 1) with
// simultaneous channels (bit 30).
bool Mpx_Simultaneous();

// Intensity colour scale, $00BBGGRR: 0 white, then blue, cyan, green, yellow, red.
ColorRef RainBow(std::uint8_t Value);

}  // namespace Uti
