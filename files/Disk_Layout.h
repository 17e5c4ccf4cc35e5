// Disk_Layout: the fixed layout of the binary data file (".BDD").
//
//   0                  16 bytes  identifier "BINORVAV7.02.1" CR LF ("BIQORVA..." for IQ data)
//   16                510 bytes  comment, UTF-8, zero-filled
//   526                 2 bytes  CR LF
//   528                20 bytes  instrument signature
//   548            N x 1024      parameter blocks of channels 1..N (256 i32 each)
//   548 + N x 1024  N x T        gain tables of channels 1..N (T bytes each)
//   548 + N x (1024 + T)         depth records, then the profile records
//
// N = Nb_Max_Channels of the model (1, 10, 4, 16 for 3000, 3010, 4000, 5000),
// T = Nb_Max_Bytes_Tgc (2048). Every integer is little-endian.
#pragma once

#include <cstdint>

namespace Disk_Layout {

constexpr int Header_Bytes = 548;
constexpr int Identifier_Bytes = 16;
constexpr int Comment_Offset = 16;
constexpr int Comment_Text_Bytes = 510;
constexpr int Comment_End_Offset = 526;  // CR LF
constexpr int Signature_Offset = 528;
constexpr int Para_Block_Bytes = 1024;
constexpr int Tgc_Table_Bytes = 2048;

constexpr const char* Identifier_Text = "BINORVAV7.02.1";     // + CR LF
constexpr const char* Identifier_IQ_Text = "BIQORVAV7.02.1";  // Measured_Data 29
constexpr const char* Ascii_Identifier_Text = "ASCORVAV7.02.1";
constexpr const char* Version_Text = "7.02.1";

// Data types of the first section that make a record a depth record.
constexpr std::uint8_t Depth_Type_Spectrum = 17;  // spectrum velocities, mm/s
constexpr std::uint8_t Depth_Type_Diameter = 19;  // pipe diameter, 0.1 mm
constexpr std::uint8_t Depth_Type_Depth = 25;     // depths, 0.1 mm

// Offset of the first depth record for N channels.
constexpr std::int64_t Depth_Records_Offset(int N) {
  return Header_Bytes + std::int64_t{N} * (Para_Block_Bytes + Tgc_Table_Bytes);
}

// Model code at the start of the signature: "12" models 3000 and 3010 (and the
// 2000's files), "13" model 4000, "14" model 5000; nullptr for another model.
constexpr const char* Model_Code(int Kel_Model) {
  switch (Kel_Model) {
    case 2000:
    case 3000:
    case 3010: return "12";
    case 4000: return "13";
    case 5000: return "14";
    default: return nullptr;
  }
}

}  // namespace Disk_Layout
