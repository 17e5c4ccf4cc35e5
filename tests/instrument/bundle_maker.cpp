/*
 * Builds synthetic firmware bundles for tests, byte for byte. Synthetic_Program makes a patterned
 * 1536-byte kernel and a program of 6-byte instructions, both stamped with Tag_Of. Image wraps
 * them for one slot: for models 3000 and 3010 as kernel, length, a zero word and program; for the
 * others as a length-prefixed run of MPSSE clock-out frames ending in a zeroed data area.
 * Make_Bundle then lays out the identifier line, any filter blocks, the offset table, the area
 * size and the images, and Make_Family_Bundle gives it one image per slot.
 */
#include "bundle_maker.h"

#include <algorithm>

namespace Bundle_Maker {

namespace {
bool Is_21262(int Model) { return Model == 3000 || Model == 3010; }
int Slots(int Model) { return Is_21262(Model) ? 7 : Model == 4000 ? 4 : 2; }
int Words(int Model, int Slot) {
  // Only the 4000's slot 3 differs; the count sets the size of the zeroed data area that ends each
  // framed image.
  if (Model == 4000) return Slot == 3 ? 544 : 2152;
  return 8592;
}
void Put_U16(TBytes& B, std::uint16_t V) {
  B.push_back(V & 0xFF);
  B.push_back(V >> 8);
}
void Append_U32(TBytes& B, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}
// MPSSE: clock N bytes out, falling edge, least significant bit first.
void Frame_Head(TBytes& B, std::size_t N) {
  B.push_back(0x19);
  // The length field holds N - 1, low byte first, so 1536 bytes give FF 05.
  Put_U16(B, static_cast<std::uint16_t>(N - 1));
}
}  // namespace

void Put_U32(TBytes& B, std::size_t At, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B[At + i] = static_cast<std::uint8_t>(V >> (8 * i));
}
std::uint32_t Get_U32(const TBytes& B, std::size_t At) {
  // The top byte is widened to 32 bits before the shift, so that bytes of 128 or more do not land
  // in an int's sign bit.
  return B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<std::uint32_t>(B[At + 3]) << 24;
}

std::uint32_t Tag_Of(int Model, int Slot) {
  const std::uint32_t Family = Is_21262(Model) ? 0x62 : Model == 4000 ? 0x88 : 0x89;
  // The slot fills the low byte and the family the next one; model 4000 slot 3 gives 0x4B508803.
  return 0x4B500000u | Family << 8 | static_cast<std::uint32_t>(Slot);
}

TProgram Synthetic_Program(int Model, int Slot, int Instructions) {
  TProgram P;
  P.Kernel.assign(1536, 0);
  for (std::size_t i = 4; i < 6 * 200; ++i) P.Kernel[i] = static_cast<std::uint8_t>(i * 13 + Slot);
  Put_U32(P.Kernel, 0, Tag_Of(Model, Slot) | 0x80000000u);
  // Rounds up to an even count of at least 2, so 5 gives 6 and 0 gives 2; each instruction takes 6
  // bytes.
  const int N = std::max(Instructions + (Instructions & 1), 2);
  P.Program.resize(6 * static_cast<std::size_t>(N));
  for (std::size_t i = 4; i < P.Program.size(); ++i) P.Program[i] = static_cast<std::uint8_t>(i * 7 + Slot * 31);
  Put_U32(P.Program, 0, Tag_Of(Model, Slot));
  return P;
}

TBytes Image(int Model, int Slot, const TProgram& P) {
  TBytes B;
  const auto Len = static_cast<std::uint32_t>(P.Program.size());
  if (Is_21262(Model)) {
    B = P.Kernel;
    Append_U32(B, Len);
    Append_U32(B, 0);  // destination word, set by the host
    B.insert(B.end(), P.Program.begin(), P.Program.end());
    return B;
  }
  const std::size_t W = static_cast<std::size_t>(Words(Model, Slot));
  Append_U32(B, 0);  // S, below
  Frame_Head(B, 1536);
  B.insert(B.end(), P.Kernel.begin(), P.Kernel.end());
  Frame_Head(B, 4);
  Append_U32(B, Len);
  Frame_Head(B, Len);
  B.insert(B.end(), P.Program.begin(), P.Program.end());
  // The four 3-byte frame heads, the 1536-byte kernel and the 4-byte length make up the 1552;
  // model 4000 slot 3 with a 12-byte program gives 1552 + 12 + 2176 = 3740.
  Frame_Head(B, 4 * W);
  B.insert(B.end(), 4 * W, 0);
  Put_U32(B, 0, static_cast<std::uint32_t>(B.size() - 4));  // = 1552 + P + 4W
  return B;
}

char Filter_Fuse(int N, int F) { return (F * 7 + N * 5) % 3 == 0 ? '1' : '0'; }

std::string Filter_Text(int N) {
  // A JEDEC map as the filter design tool writes it: STX, notes, the fuse count, the
  // default fuse state, the fuse field from address 0 in lines of 80, then ETX.
  std::string T = "\x02" "ispPAC filter setting " + std::to_string(50 * (N + 1)) + "K*\r\nQF167*\r\nF0*\r\nL0000 ";
  // The 167 fuses fall into lines of 80, 80 and 7, with a line break before fuses 80 and 160.
  for (int F = 0; F < 167; ++F) {
    if (F > 0 && F % 80 == 0) T += "\r\n";
    T += Filter_Fuse(N, F);
  }
  return T + "*\r\n\x03";
}

std::string File_Name(int Model) {
  return std::string(Is_21262(Model) ? "ORVA21262_" : Model == 4000 ? "ORVA21488_" : "ORVA21489_") + "7021.BIN";
}

// Models 3000 and 3010 place six 512-byte filter blocks, 3072 bytes in all, between the 16-byte
// identifier line and the table; the table's 80 bytes and the 4-byte area size come before the
// images.
std::size_t Table_Offset(int Model) { return Is_21262(Model) ? 16 + 3072 : 16; }
std::size_t Image_Area_Offset(int Model) { return Table_Offset(Model) + 84; }

TBytes Make_Bundle(const TBundle_Spec& Spec) {
  TBytes B(Spec.Identifier.begin(), Spec.Identifier.end());
  // The identifier is padded with zeros or cut to 14 bytes, and CR LF then completes the 16-byte
  // line.
  B.resize(14, 0);
  B.push_back(13);
  B.push_back(10);
  if (Is_21262(Spec.Model))
    for (int n = 0; n < 6; ++n) {
      TBytes Block(512, 0xFF);  // filler after the text
      const std::string T = Filter_Text(n);
      std::copy(T.begin(), T.end(), Block.begin());
      B.insert(B.end(), Block.begin(), Block.end());
    }
  TBytes Area;
  TBytes Table(80, 0);
  for (std::size_t k = 0; k < Spec.Images.size() && k < 20; ++k) {
    // Offsets count from the start of the area; at most 20 images are taken, and unused entries
    // stay 0.
    Put_U32(Table, 4 * k, static_cast<std::uint32_t>(Area.size()));
    Area.insert(Area.end(), Spec.Images[k].begin(), Spec.Images[k].end());
  }
  B.insert(B.end(), Table.begin(), Table.end());
  Append_U32(B, static_cast<std::uint32_t>(Area.size()));
  B.insert(B.end(), Area.begin(), Area.end());
  return B;
}

TBytes Make_Family_Bundle(int Model, int Instructions) {
  TBundle_Spec S;
  S.Model = Model;
  for (int k = 0; k < Slots(Model); ++k) S.Images.push_back(Image(Model, k, Synthetic_Program(Model, k, Instructions)));
  return Make_Bundle(S);
}

}  // namespace Bundle_Maker
