/*
 * Reads the firmware bundle beside the program, checks it against the processor family of
 * Kel_Model, and copies its parts into the shared tables. Read_Firmware_Bundle calls
 * Load_Firmware_Bundle, which reads the file with Read_File and checks it with Parse_Bundle.
 * Parse_Bundle tests every image slot with Image_Fits. The tables are written only on Bundle_Ok,
 * and Read_Firmware_Bundle turns any other verdict into a message, a log entry and -25.
 */
#include "instrument/Sharc_Bundle.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

#include "platform/win/Paths.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Sharc_Bundle {

using namespace Orva_Data;

namespace {

std::uint32_t U32(const std::uint8_t* P) {
  // Little-endian. P[3] is widened first so that shifting it by 24 cannot overflow a signed int.
  return P[0] | P[1] << 8 | P[2] << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}

bool Family_21262(int Model) { return Model == 3000 || Model == 3010; }

// The checks of one image of the family at offset Ofs of the L-byte image area.
bool Image_Fits(int Model, int Slot, const std::uint8_t* Images, std::uint64_t L, std::uint64_t Ofs) {
  if (Family_21262(Model)) {
    if (Ofs + Image_21262_Head > L) return false;
    const std::uint64_t P = U32(Images + Ofs + Kernel_Size);
    // The P bound keeps the sums small. For slot 0, P = 2549 gives 3 + 1544 + 2549 = 4096, which
    // fits the FIFO, while P = 2550 is refused.
    if (P >= 65536 || Ofs + Image_21262_Head + P > L) return false;
    // The holding kernel travels as one board load.
    return Slot != 0 || 3 + Image_21262_Head + P <= static_cast<std::uint64_t>(Board_FiFo_Size);
  }
  if (Ofs + 4 > L) return false;
  const std::uint64_t S = U32(Images + Ofs);
  // For example, model 4000 slot 3 needs S >= 1552 + 4 x 544 = 3728.
  return S >= Image_2148x_Min + 4ull * Parameter_Words(Model, Slot) && Ofs + 4 + S <= L;
}

bool Read_File(const String& Name, std::vector<std::uint8_t>& Bytes) {
  // A regular file only: a FIFO or device at the bundle's name is refused unread.
  std::FILE* F = OpenFileForRead(BesideProgramForRead(Name));
  if (F == nullptr) {
    if (IsSpecialFile(BesideProgramForRead(Name)))
      Services::Info.Err_Log(0, "Not read: " + ResolvePath(BesideProgramForRead(Name)) + " is not a regular file");
    return false;
  }
  // Never more than the largest bundle that can be valid (plus one byte).
  const std::size_t Most = Identifier_Size + Filter_Blocks_Size + Offset_Table_Size + 4 + Code_Buffer_Size + 1;
  Bytes.resize(Most);
  const std::size_t Got = std::fread(Bytes.data(), 1, Most, F);
  const bool Ok = std::ferror(F) == 0;
  std::fclose(F);
  Bytes.resize(Got);
  return Ok;
}

}  // namespace

int Slot_Count(int Model) {
  if (Family_21262(Model)) return 7;
  if (Model == 4000) return 4;
  if (Model == 5000) return 2;
  return 0;
}

int Parameter_Words(int Model, int Slot) {
  if (Model == 4000) return Slot == 3 ? 544 : (Slot >= 0 && Slot < 3 ? 2152 : 0);
  if (Model == 5000) return Slot == 0 || Slot == 1 ? 8592 : 0;
  return 0;
}

TBundle_Verdict Parse_Bundle(const std::uint8_t* Data, std::size_t Size, int Model, TBundle_Content& Out) {
  Out = TBundle_Content{};
  // Fewer bytes than the 14 compared are reported as missing, not as incorrect.
  if (!Data || Size < 14) return Bundle_Missing;
  if (Uti::ByteArray_To_String(Data, 14, 0, 14) != Bundle_Identifier) return Bundle_Incorrect;
  const int Slots = Slot_Count(Model);
  // A model without slots passes on the identifier alone; Out stays empty, so Load_Firmware_Bundle
  // copies nothing.
  if (Slots == 0) return Bundle_Ok;

  std::size_t At = Identifier_Size;
  if (Family_21262(Model)) {
    if (Size < At + Filter_Blocks_Size) return Bundle_Missing;
    Out.Filters = Data + At;
    At += Filter_Blocks_Size;
  }
  if (Size < At + Offset_Table_Size + 4) return Bundle_Missing;
  // All 20 offsets are read and later copied, although only the model's slots are checked.
  for (int k = 0; k < 20; ++k) Out.Ofs[k] = U32(Data + At + 4 * k);
  At += Offset_Table_Size;
  Out.L = U32(Data + At);
  At += 4;
  if (Out.L > static_cast<std::uint32_t>(Code_Buffer_Size)) return Bundle_Incorrect;
  // Size >= At holds after the earlier length test, so the subtraction cannot wrap.
  if (Size - At < Out.L) return Bundle_Missing;
  Out.Images = Data + At;

  if (Out.Ofs[0] != 0) return Bundle_Incorrect;
  for (int k = 0; k < Slots; ++k)
    if (!Image_Fits(Model, k, Out.Images, Out.L, Out.Ofs[k])) return Bundle_Incorrect;
  return Bundle_Ok;
}

TBundle_Verdict Load_Firmware_Bundle() {
  // An empty name means simulation: no file is read and the tables are left unchanged.
  if (Orva_Bin_File_Name.empty()) return Bundle_Ok;
  std::vector<std::uint8_t> Bytes;
  TBundle_Content C;
  if (!Read_File(Orva_Bin_File_Name, Bytes)) return Bundle_Missing;
  const TBundle_Verdict V = Parse_Bundle(Bytes.data(), Bytes.size(), Kel_Model, C);
  if (V != Bundle_Ok) return V;
  if (C.Filters) {
    Ispac_All_Filters_Bin_Table.resize(Filter_Blocks_Size);
    std::copy_n(C.Filters, Filter_Blocks_Size, Ispac_All_Filters_Bin_Table.begin());
  }
  if (C.Images) {
    for (int k = 0; k < 20; ++k) Sharc_Ofs_Pgm[k] = static_cast<Integer>(C.Ofs[k]);
    // Code_Buffer is grown but never shrunk; L was checked against Code_Buffer_Size, so the copy
    // fits.
    if (Code_Buffer.size() < static_cast<std::size_t>(Code_Buffer_Size)) Code_Buffer.resize(Code_Buffer_Size);
    std::copy_n(C.Images, C.L, Code_Buffer.begin());
  }
  return Bundle_Ok;
}

int Read_Firmware_Bundle() {
  const String Name = Orva_Bin_File_Name;
  switch (Load_Firmware_Bundle()) {
    case Bundle_Ok: return 0;
    case Bundle_Incorrect:
      Services::Info.Show_Info("Fatal error", "Incorrect " + Name + " file", "", "", "Exit");
      Services::Info.Err_Log(-25, "Error in Initialize_General at line 1365");
      return -25;
    case Bundle_Missing:
    default:
      Services::Info.Show_Info("Fatal error", "The File " + Name + " is missing ...", "", "", "Exit");
      Services::Info.Err_Log(-25, "Error in Initialize_General at line 1390");
      return -25;
  }
}

}  // namespace Sharc_Bundle
