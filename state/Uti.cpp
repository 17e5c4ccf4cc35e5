// Uti: small shared helpers.
#include "Uti.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Orva_Data;

namespace Uti {

namespace {

// Length of the UTF-8 sequence starting at P[0] (within N bytes), 0 when invalid.
std::size_t Utf8_Sequence(const std::uint8_t* P, std::size_t N) {
  const std::uint8_t C = P[0];
  std::size_t Len;
  std::uint32_t Cp;
  if (C < 0x80) return 1;
  // Lead bytes 0x80..0xC1 and 0xF5..0xFF fall through to 0, because they are continuation bytes or
  // could only begin overlong or out-of-range sequences; Cp collects the payload bits.
  if (C >= 0xC2 && C <= 0xDF) {
    Len = 2;
    Cp = C & 0x1F;
  } else if (C >= 0xE0 && C <= 0xEF) {
    Len = 3;
    Cp = C & 0x0F;
  } else if (C >= 0xF0 && C <= 0xF4) {
    Len = 4;
    Cp = C & 0x07;
  } else {
    return 0;
  }
  if (Len > N) return 0;
  for (std::size_t i = 1; i < Len; ++i) {
    if ((P[i] & 0xC0) != 0x80) return 0;
    Cp = (Cp << 6) | (P[i] & 0x3F);
  }
  // Refuses overlong 3- and 4-byte forms, code points above 0x10FFFF and UTF-16 surrogates; for
  // example, E0 80 80 decodes to 0, which is below 0x800.
  if ((Len == 3 && Cp < 0x800) || (Len == 4 && (Cp < 0x10000 || Cp > 0x10FFFF)) ||
      (Cp >= 0xD800 && Cp <= 0xDFFF))
    return 0;
  return Len;
}

// True only when the whole buffer splits into valid sequences; a sequence cut off at the end fails
// through the Len > N test.
bool Valid_Utf8(const std::uint8_t* P, std::size_t N) {
  std::size_t i = 0;
  while (i < N) {
    const std::size_t L = Utf8_Sequence(P + i, N - i);
    if (L == 0) return false;
    i += L;
  }
  return true;
}

// Half-to-even rounding of a value that may be far outside any integer range.
double Round_Safe(double V) {
  // NaN and infinities give 0, and the clamp keeps what Round receives inside ±1e15.
  if (!std::isfinite(V)) return 0;
  return static_cast<double>(Round(std::clamp(V, -1.0e15, 1.0e15)));
}

// The colon counts too, so a drive prefix also stops the extension search.
bool Is_Path_Delimiter(char C) { return C == '\\' || C == '/' || C == ':'; }

}  // namespace

String Decode_Text(const std::uint8_t* P, std::size_t N) {
  if (P == nullptr || N == 0) return String();
  // Valid UTF-8 is kept byte for byte; any other text is read as Latin-1, and each byte 0x80..0xFF
  // becomes two bytes, so 0xE9 gives C3 A9.
  if (Valid_Utf8(P, N)) return String(reinterpret_cast<const char*>(P), N);
  String S;
  S.reserve(N * 2);
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint8_t C = P[i];
    if (C < 0x80) {
      S.push_back(static_cast<char>(C));
    } else {
      S.push_back(static_cast<char>(0xC0 | (C >> 6)));
      S.push_back(static_cast<char>(0x80 | (C & 0x3F)));
    }
  }
  return S;
}

std::size_t Utf8_Cut_Length(const String& S, std::size_t Max_Bytes) {
  if (S.size() <= Max_Bytes) return S.size();
  // S[Cut] is the first byte left out, so when it is a continuation byte the cut moves back to the
  // start of its character; for "aé" (61 C3 A9) with Max_Bytes 2, S[2] is A9 and the cut becomes
  // 1.
  std::size_t Cut = Max_Bytes;
  // Step back over continuation bytes to the start of the character at Cut.
  while (Cut > 0 && (static_cast<std::uint8_t>(S[Cut]) & 0xC0) == 0x80) --Cut;
  return Cut;
}

int ValVersion(const String& ver) {
  String Digits;
  // Only the first six characters count and dots are dropped, so "1.2.3" gives 123 and "12.34.5"
  // gives 1234; any other non-digit gives 0.
  for (char C : ver.substr(0, 6))
    if (C != '.') Digits.push_back(C);
  if (Digits.empty() || Digits.size() > 9) return 0;
  int V = 0;
  for (char C : Digits) {
    if (C < '0' || C > '9') return 0;
    V = V * 10 + (C - '0');
  }
  return V;
}

String RemoveFileExtension(const String& Filename) {
  // The scan runs from the end and stops at a delimiter, so only the last extension of the name
  // itself goes: "my.run.bdd" gives "my.run", while "C:\a.b\file" stays unchanged.
  for (std::size_t i = Filename.size(); i > 0; --i) {
    const char C = Filename[i - 1];
    if (Is_Path_Delimiter(C)) break;
    if (C == '.') return Filename.substr(0, i - 1);
  }
  return Filename;
}

String Make_Path_And_File_NameExt(const String& Directory, const String& Filename) {
  // This avoids a doubled backslash; an empty Directory gives "\" followed by the name.
  if (!Directory.empty() && Directory.back() == '\\') return Directory + Filename;
  return Directory + "\\" + Filename;
}

String Make_Path_And_File_Name_No_Ext(const String& Directory, const String& Filename) {
  return Make_Path_And_File_NameExt(Directory, RemoveFileExtension(Filename));
}

String Chosen_File_Path(const String& Directory, const String& Ext) {
  const String Built = Make_Path_And_File_Name_No_Ext(Directory, Last_Used_FileName) + Ext;
  // The chosen path is returned only when its base name and extension (compared
  // case-insensitively) and its folder match what would be built; otherwise the built path is
  // returned.
  if (Chosen_File.empty()) return Built;
  const String Name = ExtractFileName(Chosen_File), Chosen_Ext = ExtractFileExt(Name);
  // The base name as chosen ("my.run" of "my.run.bdd"), or as the name built takes it.
  const String Stem = Name.substr(0, Name.size() - Chosen_Ext.size());
  const bool Same_Name = (Stem == Last_Used_FileName || Stem == RemoveFileExtension(Last_Used_FileName)) &&
                         UpperCase(Chosen_Ext) == UpperCase(Ext);
  const auto Folder = [](const String& D) { return ExcludeTrailingPathDelimiter(ResolvePath(D)); };
  return Same_Name && Folder(ExtractFileDir(Chosen_File)) == Folder(Directory) ? Chosen_File : Built;
}

void Choose_File(const String& Path) {
  Chosen_File = Path;
  const String Name = ExtractFileName(Path);
  // Last_Used_FileName takes the chosen name without its last extension, so Chosen_File_Path can
  // recognise Chosen_File again.
  Last_Used_FileName = Name.substr(0, Name.size() - ExtractFileExt(Name).size());
}

String ByteArray_To_String(const std::uint8_t* AByteArray, int Array_Length, int Id, int Nb) {
  if (AByteArray == nullptr || Array_Length <= 0 || Id < 0 || Id >= Array_Length) return String();
  // Nb <= 0 reads up to Array_Length - 1 bytes, then the count is capped at what lies after Id;
  // for length 10, Id 4 and Nb 0, Count goes from 9 to 6. Reading stops at the first zero byte.
  int Count = Nb <= 0 ? Array_Length - 1 : Nb;
  Count = std::min(Count, Array_Length - Id);
  if (Count <= 0) return String();
  const std::uint8_t* P = AByteArray + Id;
  const void* Zero = std::memchr(P, 0, static_cast<std::size_t>(Count));
  const std::size_t N = Zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(Zero) - P)
                             : static_cast<std::size_t>(Count);
  return Decode_Text(P, N);
}

String ByteArray_To_String(const std::vector<std::uint8_t>& AByteArray, int Id, int Nb) {
  return ByteArray_To_String(AByteArray.data(), static_cast<int>(AByteArray.size()), Id, Nb);
}

void String_To_ByteArray(const String& AString, std::uint8_t* Ptr_B, int Tab_Length) {
  if (Ptr_B == nullptr || Tab_Length <= 0) return;
  // The zero fill leaves the tail of a shorter string zeroed; a string that fills the field has no
  // closing zero, and the cut never splits a character.
  std::memset(Ptr_B, 0, static_cast<std::size_t>(Tab_Length));
  const std::size_t N = Utf8_Cut_Length(AString, static_cast<std::size_t>(Tab_Length));
  std::memcpy(Ptr_B, AString.data(), N);
}

int Tgc_Gate_To_Tgc_Cell(int Tgc_Gate) {
  const double S = Skip_Gate + 1.0;
  double Cell = 0;
  switch (Kel_Model) {
    case 3000:
    case 3010:
      if (Freq_AD > 0)
        Cell = Round_Safe(((Indice_First_Gate + S * Tgc_Gate) / Freq_AD - Retard_analog_ns * 1e-6) * Freq_Latch_Tgc_kHz) + 1;
      break;
    case 4000:
      Cell = static_cast<double>(((static_cast<long long>(Skip_Gate) + 1) * Tgc_Gate) / 4);
      break;
    case 5000:
      if (Freq_AD > 0)
        Cell = Round_Safe((S * Tgc_Gate / Freq_AD - Retard_analog_ns * 1e-6) * Freq_Latch_Tgc_kHz);
      break;
    default:
      Cell = 0;
  }
  if (!std::isfinite(Cell)) Cell = 0;
  Cell = std::min<double>(Cell, Nb_Max_Bytes_Tgc);
  if (Cell < 1) Cell = 1;
  return static_cast<int>(Cell);
}

int Tgc_Cell_To_Tgc_Gate(int Tgc_Cell) {
  const double S = Skip_Gate + 1.0;
  double Gate = 1;
  switch (Kel_Model) {
    case 3000:
    case 3010:
      if (Freq_Latch_Tgc_kHz > 0 && S > 0)
        Gate = Round_Safe(((Retard_analog_ns * 1e-6 + Tgc_Cell / Freq_Latch_Tgc_kHz) * Freq_AD - Indice_First_Gate) / S);
      break;
    case 4000:
      if (S > 0) Gate = Round_Safe(4.0 * Tgc_Cell / S);
      break;
    case 5000:
      if (Freq_Latch_Tgc_kHz > 0 && S > 0) Gate = Round_Safe(Tgc_Cell * Freq_AD / (S * Freq_Latch_Tgc_kHz));
      break;
    default:
      Gate = 1;
  }
  if (!std::isfinite(Gate) || Gate < 1) Gate = 1;
  if (Gate > 2147483647.0) Gate = 2147483647.0;
  return static_cast<int>(Gate);
}

// The gain table's one numbering, the instrument's: cell c (0..Nb_Max_Bytes_Tgc - 1)
// is byte c of Tgc_Values, the byte the board's TGC memory takes at that latch step.
namespace {
// Number of cells of the table (0 when it has none).
std::int64_t Nb_Tgc_Table_Cells() {
  // The count is bounded by both Nb_Max_Bytes_Tgc (a negative value counts as 0) and the vector's
  // size, so an index below it fits both.
  return std::min<std::int64_t>(std::max<std::int64_t>(Nb_Max_Bytes_Tgc, 0), static_cast<std::int64_t>(Tgc_Values.size()));
}
}  // namespace

bool Tgc_Cell_In_Table(std::int64_t Cell) { return Cell >= 0 && Cell < Nb_Tgc_Table_Cells(); }

std::uint8_t Get_Tgc_Value(int Cell) {
  if (!Tgc_Cell_In_Table(Cell)) return 0;
  return Tgc_Values[static_cast<std::size_t>(Cell)];
}

std::uint8_t Gain_Code_5000(int Cell) {
  // n is the 1-based cell, clamped to 1..Nb_Tgc_Cells. Modes other than 1, 2 and 3 give Tgc_Start
  // for every cell.
  const std::int64_t n = std::clamp<std::int64_t>(std::int64_t{Cell} + 1, 1, std::max<Integer>(Nb_Tgc_Cells, 1));
  std::int64_t V = Tgc_Start;
  if (Tgc_Mode == 1) {
    const std::int64_t Span = std::int64_t{Ifin_Tgc} - Idep_Tgc;
    // This is a line through Tgc_Start at Idep_Tgc and Tgc_End at Ifin_Tgc; with Start 10, End 50,
    // Idep 1, Ifin 5 and n 3 it gives (40*2 + 4*10)/4 = 30.
    if (Span != 0) V = ((std::int64_t{Tgc_End} - Tgc_Start) * (n - Idep_Tgc) + Span * Tgc_Start) / Span;
  } else if (Tgc_Mode == 2 || Tgc_Mode == 3) {
    // Channels_Tgc holds one row of Nb_Max_Bytes_Tgc bytes per channel, starting at channel 1; a
    // cell outside the row or the vector gives 0.
    const std::int64_t At = (std::int64_t{Current_Channel} - 1) * Nb_Max_Bytes_Tgc + (n - 1);
    const bool In_Row = Current_Channel >= 1 && n <= Nb_Max_Bytes_Tgc && At >= 0 &&
                        At < static_cast<std::int64_t>(Channels_Tgc.size());
    V = In_Row ? Channels_Tgc[static_cast<std::size_t>(At)] : 0;
  }
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(V, 0, 255));
}

void Set_Tgc_Value(int Cell, std::uint8_t Value) {
  if (!Tgc_Cell_In_Table(Cell)) return;
  Tgc_Values[static_cast<std::size_t>(Cell)] = Value;
}

void Fill_Tgc_Cells(std::int64_t From, std::int64_t To, std::uint8_t Value) {
  const std::int64_t First = std::max<std::int64_t>(From, 0);
  // The inclusive range is clipped to the table; From > To, or an empty table, writes nothing.
  const std::int64_t Last = std::min(To, Nb_Tgc_Table_Cells() - 1);
  for (std::int64_t Cell = First; Cell <= Last; ++Cell) Tgc_Values[static_cast<std::size_t>(Cell)] = Value;
}

bool Mpx_Simultaneous() {
  const std::uint32_t M = static_cast<std::uint32_t>(Mpx_Mode);
  // This holds only on model 4000 with both bit 1 and bit 30 of Mpx_Mode set.
  return Kel_Model == 4000 && (M & 2u) != 0 && (M & (1u << 30)) != 0;
}

ColorRef RainBow(std::uint8_t Value) {
  if (Value == 0) return 0xFFFFFF;
  int S = Value >> 6;
  int R = Value & 63;
  // The values 64, 128 and 192 stay at the top of the band below (R 63) rather than starting the
  // next band at R 0.
  if (Value == 64 || Value == 128 || Value == 192) {
    S -= 1;
    R = 63;
  }
  const int Up = (4 * R) % 256;     // rising component
  // For R 1..63, (252*R) % 256 equals 256 - 4R, so R 1 gives 252 and R 63 gives 4.
  const int Down = (252 * R) % 256;  // falling component
  switch (S) {
    case 0: return 0xFF0000 | (Up << 8);            // blue, green rising
    case 1: return 0x00FF00 | (Down << 16);         // green, blue falling
    case 2: return 0x00FF00 | Up;                   // green, red rising
    default: return 0x0000FF | (Down << 8);         // red, green falling
  }
}

}  // namespace Uti
