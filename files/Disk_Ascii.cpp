// Disk: the text exports of a recording (values ".ADD", statistics "_Stat.ADD",
// profile times "_TBP.ADD"): tab-separated, every line ended by CR LF, numbers in
// fixed notation with the locale's decimal separator.
#include <algorithm>

#include "files/Disk.h"
#include "files/Disk_Internal.h"
#include "files/Disk_Layout.h"
#include "state/Compute.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace Disk {

using namespace Detail;

namespace {

const String Tab = "\t", Crlf = "\r\n";

// Precision is the number of significant digits and Digits the number of decimals; the separator
// follows the locale.
String Fixed(double V, int Precision, int Digits) { return FloatToStrF(V, ffFixed, Precision, Digits); }

enum class TCell { Depth, Spectrum, Diameter };

// The header columns of a section of type T holding N bytes; false: none.
struct TColumns {
  int Count = 0;
  const char* Unit = "";
  TCell Cell = TCell::Depth;
};

// Frequency sections are shown only for these two Measured_Data values with dealiasing off, and
// both Columns_Of and Values_Of ask this same test.
bool MD_Frequencies_Shown() { return (Measured_Data == 40 || Measured_Data == 60) && !Dealiasing_On(); }

// The first matching branch decides: MD mode first, then type 18 in any other mode, then the
// dealiasing set, then the plain set. A section of two-byte values gives N / 2 columns, so type 16
// with N = 40 gives 20 "mm/s" columns.
bool Columns_Of(int T, int N, TColumns& C) {
  if (MD_Mode()) {
    switch (T) {
      case 7:
      case 8:
      case 9:
        if (!MD_Frequencies_Shown()) return false;
        C = {N, "Hz"};
        return true;
      case 10:
      case 11:
      case 12: C = {N, "Amp"}; return true;
      case 16:
      case 17: C = {N / 2, "mm/s"}; return true;
      case 24: C = {N / 2, "Hz"}; return true;
      case 30: C = {N / 2, "Deg"}; return true;
      default: return false;
    }
  }
  if (T == 18) {
    C = {1, "mml/min", TCell::Diameter};
    return true;
  }
  if (Dealiasing_On()) {
    switch (T) {
      case 1:
      case 2: C = {N, "Amp"}; return true;
      case 16:
      case 17: C = {N / 2, "mm/s"}; return true;
      case 24: C = {N / 2, "Hz"}; return true;
      default: return false;
    }
  }
  switch (T) {
    case 0: C = {N, "mm/s"}; return true;
    case 1:
    case 2:
    case 28: C = {N, "Amp"}; return true;
    case 3: C = {N, "Amp", TCell::Spectrum}; return true;
    case 6: C = {N, "Hz"}; return true;
    case 29:  // one column per gate acquired, whatever the emissions recorded
      C = {Recorded_IQ_Gates(N), "No unit"};
      return true;
    default: return false;
  }
}

// The values a value line takes from a section of type T holding N bytes: Count
// values of Width bytes; false: none.
bool Values_Of(int T, int N, int& Count, int& Width) {
  // Set always returns true, so a case can chain a condition with it, as in MD_Frequencies_Shown()
  // && Set(N, 1).
  auto Set = [&](int C, int W) {
    Count = C;
    Width = W;
    return true;
  };
  if (MD_Mode()) {
    switch (T) {
      case 7:
      case 8:
      case 9: return MD_Frequencies_Shown() && Set(N, 1);
      case 10:
      case 11:
      case 12: return Set(N, 1);
      case 16:
      case 17:
      case 24:
      case 30: return Set(N / 2, 2);
      default: return false;
    }
  }
  if (T == 18) return Set(1, 4);
  if (Dealiasing_On()) {
    switch (T) {
      case 1:
      case 2: return Set(N, 1);
      case 16:
      case 17:
      case 24: return Set(N / 2, 2);
      default: return false;
    }
  }
  switch (T) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6: return Set(N, 1);
    case 29: return Set(N / 2, 2);
    default: return false;
  }
}

// Velocity of column J (1..) of the spectrum axis, mm/s.
double Spectrum_Velocity(int J) {
  // Scale_Angle 785, 1571 and 3141 give D 16, 8 and 4. Any other angle leaves D at 0, so Den and
  // Vmax are 0 and every column reads 0.
  int D = 0;
  switch (Scale_Angle) {
    case 785: D = 16; break;
    case 1571: D = 8; break;
    case 3141: D = 4; break;
    default: break;
  }
  const double Den = static_cast<double>(D) * Prf_Periode_us * Freq_Emi;
  const double Vmax = Den != 0 ? Sound_Speed * 1000000.0 / Den : 0.0;
  // With one FFT point or none, the single column is -Vmax, and the division below is never
  // reached with a zero divisor.
  if (Nb_Tir_FFT <= 1) return -Vmax;
  // The columns are spread linearly from -Vmax to +Vmax; with Nb_Tir_FFT = 5, J = 1, 3 and 5 give
  // -Vmax, 0 and +Vmax.
  return -Vmax + 2 * Vmax * (J - 1) / (Nb_Tir_FFT - 1);
}

bool Parse(const std::uint8_t* P, Profile_Record::TParsed_Record& R) {
  // The record length passed to Parse_Record is the first two bytes of the record; any non-zero
  // result rejects it, as does a null pointer.
  return P != nullptr && Profile_Record::Parse_Record(P, Profile_Record::Get_U16(P), R) == 0;
}

}  // namespace

String Make_Ascii_File_Header() {
  String S = String(Disk_Layout::Ascii_Identifier_Text) + Crlf;
  const String Comment = Comment_Text();
  if (!Comment.empty()) {
    // The cut falls on a UTF-8 character boundary so no multi-byte character is split. The field
    // is then padded with NUL bytes to exactly Comment_Text_Bytes.
    String Field = Comment.substr(0, Uti::Utf8_Cut_Length(Comment, Disk_Layout::Comment_Text_Bytes));
    Field.resize(Disk_Layout::Comment_Text_Bytes, '\0');
    S += Field;
  }
  return S + Crlf;
}

String Make_String_Depth_And_Legende() {
  Profile_Record::TParsed_Record R;
  // When the current record cannot be parsed, the title is written with empty depth and unit rows,
  // followed by the three trailer headings.
  if (!Parse(Ptr_Mem_Pro, R)) return "Gate Depth [mm]" + Crlf + Crlf + "TBD [ms]\tNo block\tChannel" + Crlf;
  const bool From_MD = MD_Mode();
  // A single spectrum section (type 3) replaces the title with the depth of the cursor gate.
  const bool Spectrum = std::any_of(R.Sections.begin(), R.Sections.end(),
                                    [](const Profile_Record::TParsed_Section& S) { return S.Data_Type == 3; });
  String Title = "Gate Depth [mm]" + Crlf;
  if (Spectrum)
    Title = "Spectrum at gate depth = " + Fixed(Compute::No_Gate_To_Depth_mm(Cursor_On_Gate[1], Skip_Gate), 5, 2) +
            " [mm] " + Crlf + " Gate depth [mm], Velocity [mm/s]" + Crlf;
  String Depth_Row, Unit_Row;
  for (const Profile_Record::TParsed_Section& S : R.Sections) {
    TColumns C;
    if (!Columns_Of(S.Data_Type, S.Nb_Bytes, C)) continue;
    // Every column adds one cell to both rows, so the depth row and the unit row keep the same
    // number of tab-separated cells.
    for (int j = 1; j <= C.Count; ++j) {
      switch (C.Cell) {
        case TCell::Depth: Depth_Row += Fixed(Depth_Of(j, From_MD), 6, 2); break;
        case TCell::Spectrum: Depth_Row += Fixed(Spectrum_Velocity(j), 8, 3); break;
        case TCell::Diameter: Depth_Row += "Diameter = " + Fixed(Flow_Diameter, 8, 6); break;
      }
      Depth_Row += Tab;
      Unit_Row += C.Unit + Tab;
    }
  }
  return Title + Depth_Row + Crlf + Unit_Row + "TBD [ms]" + Tab + "No block" + Tab + "Channel" + Crlf;
}

String Make_Value_Line(const std::uint8_t* Ptr) {
  Profile_Record::TParsed_Record R;
  if (!Parse(Ptr, R)) return String();
  String S;
  // The reservation is only an estimate of about 8 characters per data byte plus the trailer; the
  // string still grows past it if needed.
  S.reserve(static_cast<std::size_t>(R.Length) * 8 + 32);
  for (const Profile_Record::TParsed_Section& Sec : R.Sections) {
    int Count = 0, Width = 0;
    if (!Values_Of(Sec.Data_Type, Sec.Nb_Bytes, Count, Width)) continue;
    for (int k = 0; k < Count; ++k) {
      double V = 0;
      // The value's byte position is the section offset plus k times Width; with Width 2, k = 3
      // reads at Offset + 6.
      S += Compute::Calibre_Value(V, Ptr, Sec.Offset + k * Width, Sec.Data_Type);
      S += Tab;
    }
  }
  // These three trailing cells match the "TBD [ms]", "No block" and "Channel" headings that
  // Make_String_Depth_And_Legende writes.
  S += Fixed(Profile_Record::Time_From_Origin_Ms(R.Trailer.Time_Stamp), 8, 2) + Tab + IntToStr(R.Trailer.No_Block) + Tab +
       IntToStr(R.Trailer.Channel) + Crlf;
  return S;
}

int Create_TBP_ASCI_File() {
  // The target file is replaced only by Commit; any earlier return leaves the previous "_TBP.ADD"
  // unchanged.
  TSafe_File F(File_Memory_Buffer_Bytes);
  if (!F.Open(Base_Path() + "_TBP.ADD")) return 1;
  try {
    bool First = true;
    double Previous = 0;
    String Lines;
    const int N = Uti::Nb_Blocks();
    for (int B = 1; B <= N; ++B) {
      For_Each_Record_In_Block(B, [&](std::uint8_t* P) {
        const double T = Profile_Record::Time_From_Origin_Ms(Profile_Record::Get_Time_Stamp(P));
        // The first line's second cell is its own time, and each later line's is the gap to the
        // previous record. For times 100.0 and 150.5, the second line reads 150.5, tab, 50.5.
        Lines += Fixed(T, 8, 1) + Tab + Fixed(First ? T : T - Previous, 8, 1) + Crlf;
        First = false;
        Previous = T;
        // The text is flushed whenever it reaches the buffer size, so the lines of a large
        // recording are never held in memory all at once.
        if (Lines.size() >= File_Memory_Buffer_Bytes) {
          Write_Text(&F, Lines);
          Lines.clear();
        }
        return true;
      });
    }
    // This writes whatever is left after the last flush, which may be empty.
    Write_Text(&F, Lines);
  } catch (const EWrite_Error&) {
    // A failed write returns before Commit, so the temporary file never replaces the target.
    return 1;
  }
  return F.Commit() ? 0 : 1;
}

}  // namespace Disk
