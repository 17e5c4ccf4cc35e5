/*
 * Loads an analog filter into the ispPAC chip. The filter's text block is read from the firmware
 * bundle, parsed as a JEDEC-style fuse list (L fields of 0 and 1 fuses up to '*'), packed into two
 * bit rows and sent over USB behind a command header, and the instrument's one-byte reply is
 * checked. A block that fails to parse is logged, and the packed rows and the chip keep the
 * previous filter. Load_ispPAC_Config sends a gain as a three-byte command and reads no reply.
 */
#include "instrument/Ispac.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "instrument/FTDI_USB.h"
#include "instrument/ZKRB_Uti.h"
#include "platform/win/Paths.h"
#include "state/Services.h"

namespace Ispac {

using namespace Orva_Data;

// Raw text block of the last filter read, even one that was then refused.
std::array<std::uint8_t, Filter_Block_Size> Ispac_ASC_Data_Table{};
std::array<std::uint8_t, Row_Bytes> Ispac_Bin_Data_Table_A{};
std::array<std::uint8_t, Row_Bytes> Ispac_Bin_Data_Table_B{};

namespace {

bool Is_Blank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }
bool Is_Digit(char C) { return C >= '0' && C <= '9'; }

TFuse_Map Refused(const char* Why) {
  TFuse_Map M;
  M.Why = Why;
  return M;
}

// Where the text of a block ends: the first ETX or zero byte, else its end.
std::string_view Jedec_Text(std::string_view Block) {
  // The explicit length 2 puts the zero byte in the search set; a bare literal would stop at it.
  const std::size_t End = Block.find_first_of(std::string_view("\x03\0", 2));
  return End == std::string_view::npos ? Block : Block.substr(0, End);
}

std::array<std::uint8_t, Filter_Block_Size> Read_Filter_Block(int Filter_Number) {
  const String Name = Orva_Bin_File_Name;
  // Throws when no bundle has been named yet.
  if (Name.empty()) throw EInOutError("No firmware bundle to read the analog filter from");
  const String Path = ResolvePath(ProgramDirectory() + "/" + Name);
  std::array<std::uint8_t, Filter_Block_Size> Block{};
  std::size_t Got = 0;
  if (std::FILE* F = OpenFileForRead(Path)) {  // a regular file only, never a FIFO
    if (fseeko(F, static_cast<off_t>(Filter_Block_Position(Filter_Number)), SEEK_SET) == 0)
      Got = std::fread(Block.data(), 1, Block.size(), F);
    std::fclose(F);
  }
  // A missing file, a failed seek or a short read all end here.
  if (Got != Filter_Block_Size)
    throw EInOutError("Cannot read analog filter " + IntToStr(Filter_Number) + " from " + Path);
  return Block;
}

// Packs the fuses of the ranges (first, last), in order, into a row.
void Pack_Row(const TFuse_Map& Map, std::initializer_list<std::pair<int, int>> Ranges,
              std::array<std::uint8_t, Row_Bytes>& Row) {
  // Bits go first-to-high within each byte: bit 0 is Row[0] 0x80 and bit 9 is Row[1] 0x40. Fuses
  // other than '1' stay 0.
  Row.fill(0);
  int Bit = 0;
  for (const auto& [First, Last] : Ranges)
    for (int F = First; F <= Last; ++F, ++Bit)
      if (Map.Fuse[F] == '1') Row[Bit / 8] |= static_cast<std::uint8_t>(0x80 >> (Bit % 8));
}

}  // namespace

TFuse_Map Parse_Fuse_Map(std::string_view Text) {
  Text = Jedec_Text(Text);
  const std::size_t N = Text.size();
  // Caps the running address so long digit runs cannot overflow. Capped addresses lie beyond
  // Nb_Fuses, so their fuses are dropped.
  constexpr std::uint64_t Address_Cap = 1u << 20;  // far beyond any fuse of the chip
  TFuse_Map Map;
  std::array<bool, Nb_Fuses> Given{};
  int Count = 0;
  bool Field_Seen = false;
  bool Line_Start = true;
  std::size_t i = 0;
  while (i < N) {
    const char C = Text[i];
    if (C == '\r' || C == '\n' || C == '*') {  // a new line or the end of a field
      Line_Start = true;
      ++i;
      continue;
    }
    if (C == ' ' || C == '\t') {
      ++i;
      continue;
    }
    // A field starts only with L plus a digit at the start of a line. Anything else is skipped one
    // character at a time until a new line or '*'.
    const bool Field = Line_Start && C == 'L' && i + 1 < N && Is_Digit(Text[i + 1]);
    Line_Start = false;
    if (!Field) {
      ++i;
      continue;
    }
    Field_Seen = true;
    std::size_t j = i + 1;
    std::uint64_t Address = 0;
    // "L0096 0101*" gives address 96 and sets fuses 96..99 to 0, 1, 0, 1.
    for (; j < N && Is_Digit(Text[j]); ++j) Address = std::min(Address * 10 + (Text[j] - '0'), Address_Cap);
    if (j >= N) return Refused("fuse field cut off");
    if (!Is_Blank(Text[j])) return Refused("fuse field address not followed by a blank");
    for (; j < N && Text[j] != '*'; ++j) {
      const char F = Text[j];
      if (Is_Blank(F)) continue;
      if (F != '0' && F != '1') return Refused("character other than a fuse in the fuse field");
      // Fuses past Nb_Fuses are dropped. A fuse given twice counts once, and its later value wins.
      if (Address < static_cast<std::uint64_t>(Nb_Fuses)) {
        if (!Given[Address]) ++Count;
        Given[Address] = true;
        Map.Fuse[Address] = F;
      }
      Address = std::min(Address + 1, Address_Cap);
    }
    if (j >= N) return Refused("fuse field cut off");
    i = j + 1;
    Line_Start = true;  // after the field's '*'
  }
  if (!Field_Seen) return Refused("no fuse field");
  // Every fuse from 0 to Nb_Fuses - 1 must appear at least once.
  if (Count < Nb_Fuses) return Refused("fuses missing");
  Map.Ok = true;
  return Map;
}

void Pack_Rows(const TFuse_Map& Map, std::array<std::uint8_t, Row_Bytes>& Row_A,
               std::array<std::uint8_t, Row_Bytes>& Row_B) {
  // Row A packs fuses 0..95. Row B packs 96..166 followed by 71..95 again, so both rows get 96
  // bits and fuses 71..95 go into both.
  Pack_Row(Map, {{0, 95}}, Row_A);
  Pack_Row(Map, {{96, 166}, {71, 95}}, Row_B);
}

int Load_Ispac_Filter(int Filter_Number) {
  // Checked before any file is read.
  if (Filter_Number < 0 || Filter_Number >= Nb_Filters) {
    Services::Info.Err_Log(0, "In Load_Ispac_Filter: no analog filter " + IntToStr(Filter_Number));
    return -1;
  }
  // Replaced before parsing. A read error throws EInOutError out of this call.
  Ispac_ASC_Data_Table = Read_Filter_Block(Filter_Number);
  const TFuse_Map Map = Parse_Fuse_Map(
      std::string_view(reinterpret_cast<const char*>(Ispac_ASC_Data_Table.data()), Ispac_ASC_Data_Table.size()));
  if (!Map.Ok) {
    Services::Info.Err_Log(0, "In Load_Ispac_Filter: analog filter " + IntToStr(Filter_Number) +
                                  " refused, " + Map.Why + "; the previous filter is kept");
    return -1;
  }
  Pack_Rows(Map, Ispac_Bin_Data_Table_A, Ispac_Bin_Data_Table_B);

  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  std::uint8_t* M = USB_Bytes_Buffer.data();
  // Frame: command 17, then 8, Row_Fuses and row A from byte 3, Row_Fuses again at byte 15 and row
  // B from byte 16; 28 bytes are sent.
  M[0] = 17;
  M[1] = 8;
  M[2] = Row_Fuses;
  std::copy(Ispac_Bin_Data_Table_A.begin(), Ispac_Bin_Data_Table_A.end(), M + 3);
  M[15] = Row_Fuses;
  std::copy(Ispac_Bin_Data_Table_B.begin(), Ispac_Bin_Data_Table_B.end(), M + 16);
  FTDI_USB::USB_Write(USB_Handle, M, 28);
  FTDI_USB::USB_Read(USB_Handle, M, 1);
  // A reply other than 1 is only logged with code 0; the call still returns 0.
  if (M[0] != 1) Services::Info.Err_Log(0, "In Load_Ispac_Filter at line 161");
  return 0;
}

void Load_ispPAC_Config(Byte Gain) {
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  std::uint8_t* M = USB_Bytes_Buffer.data();
  // Command 18 followed by the gain byte; no answer is read.
  M[0] = 18;
  M[1] = 8;
  M[2] = Gain;
  FTDI_USB::USB_Write(USB_Handle, M, 3);
}

}  // namespace Ispac
