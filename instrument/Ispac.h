// Ispac: the programmable analog anti-aliasing filter of models 3000 and 3010 (an
// ispPAC chip behind the board's microcontroller) and its gain.
//
// The six filters (0..5: 50, 100, 150, 200, 250, 300 kHz) are JEDEC fuse maps, one
// 512-byte block each at offset 16 + 512 n of the DSP firmware bundle beside the
// program (Orva_Bin_File_Name). A load reads the block, takes the fuse field from
// it, packs the chip's two rows of 96 fuses and sends them with board command 17.
//
// Fuse field: a JEDEC field "L<address> <fuses>*" that starts a line (or follows the
// '*' ending the field before it, blanks between), the address in decimal digits
// followed by a blank, the fuses '0'/'1' (blanks and line ends between them
// allowed) up to the '*'. Several such fields may share the map out. Fuses 0 .. Nb_Fuses - 1
// must all be given; fuses beyond are ignored. The text ends at the block's end, at
// an ETX (3) or at a zero byte. A block that does not hold such a map (no field, a
// field cut off, a character other than a fuse, a fuse missing) is refused: nothing
// is sent, the chip keeps the filter it has, and the refusal is logged.
//
// Rows: row A = fuses 0..95; row B = fuses 96..166 followed by fuses 71..95. Each
// row is packed into 12 bytes, first fuse in the most significant bit, 1 for '1'.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "state/Orva_Data.h"

namespace Ispac {

constexpr int Nb_Filters = 6;
constexpr int Filter_Block_Size = 512;
constexpr int Filter_Block_Offset = 16;  // first filter block in the bundle
constexpr int Nb_Fuses = 167;            // fuses 0..166 feed the two rows
constexpr int Row_Fuses = 96;
constexpr int Row_Bytes = 12;

// The bundle cannot be opened or is too short for the filter block.
struct EInOutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Work areas: the filter block as read, and the two packed rows last sent.
extern std::array<std::uint8_t, Filter_Block_Size> Ispac_ASC_Data_Table;
extern std::array<std::uint8_t, Row_Bytes> Ispac_Bin_Data_Table_A;
extern std::array<std::uint8_t, Row_Bytes> Ispac_Bin_Data_Table_B;

// The fuses of a JEDEC text ('0'/'1' characters, fuse 0 first), or an empty result
// with the reason in Why when the text holds no complete fuse map.
struct TFuse_Map {
  std::array<char, Nb_Fuses> Fuse{};
  bool Ok = false;
  const char* Why = "";
};
TFuse_Map Parse_Fuse_Map(std::string_view Text);

// Packs the two rows of a fuse map.
void Pack_Rows(const TFuse_Map& Map, std::array<std::uint8_t, Row_Bytes>& Row_A,
               std::array<std::uint8_t, Row_Bytes>& Row_B);

// Offset of filter Filter_Number's block in the bundle.
constexpr int Filter_Block_Position(int Filter_Number) {
  return Filter_Block_Offset + Filter_Block_Size * Filter_Number;
}

// Loads filter Filter_Number (0..5) from the bundle into the chip (board command
// 17). Returns 0 when sent (an unacknowledged load is logged with code 0 and "In
// Load_Ispac_Filter at line 161"), -1 when the number or the block is refused
// (logged, nothing sent). Raises EInOutError when the bundle cannot be read.
int Load_Ispac_Filter(int Filter_Number);

// Sends the analog gain (board command 18: 18, 8, Gain); no answer.
void Load_ispPAC_Config(Byte Gain);

}  // namespace Ispac
