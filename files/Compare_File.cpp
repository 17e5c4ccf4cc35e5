// Compare: the comparison file (".cdp"), its text export and its preview.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/Compare.h"
#include "engine/Damaged_Profiles.h"
#include "files/Disk.h"
#include "files/Disk_Read.h"
#include "files/Disk_Read_Io.h"
#include "files/Safe_File.h"
#include "pack/Ny_previsu_plot.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Panels.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace Compare {

namespace {

String Base_Path(const String& Dir) { return Uti::Make_Path_And_File_Name_No_Ext(Dir, Last_Used_FileName); }

// The comment memo's lines, each followed by CR LF, cut to the file's 512 bytes on a
// character boundary; the note lines of a data file read describe that file, not the
// comparison.
String Memo_Comment() {
  String S;
  if (Disk::Links.Comment_Lines)
    for (const String& Line : Damaged_Profiles::Operator_Lines(Disk::Links.Comment_Lines())) S += Line + "\r\n";
  return S.substr(0, Uti::Utf8_Cut_Length(S, Comment_Bytes));
}

// "" when the record of a used slot can be drawn and written again, else why not.
String Check_Record(const TCompPro& C) {
  if (!Used(C)) return "";
  if (C.Nb_Points < 0 || C.Nb_Points > Max_Points) return "a curve has a wrong number of points";
  if (C.Data_Type < 0 || C.Data_Type > 100) return "a curve has an unknown data type";
  if (C.Directory[0] > Directory_Room || C.File_Name[0] > File_Name_Room || C.Legende[0] > Legende_Room)
    return "a text is longer than its field";
  for (int k = 0; k < C.Nb_Points; ++k)
    if (!std::isfinite(C.X[k]) || !std::isfinite(C.Y[k])) return "a curve holds a value that is not a number";
  return "";
}

}  // namespace

String Comment_Of(const TCompPro_File& Img) {
  const std::uint8_t* P = Img.Comments;
  const std::size_t N = static_cast<std::size_t>(std::find(P, P + Comment_Bytes, 0) - P);
  const String Raw(reinterpret_cast<const char*>(P), N);
  return Uti::Decode_Text(P, Uti::Utf8_Cut_Length(Raw, Comment_Bytes - 1));
}

String Ascii_Export(const std::array<TCompPro, Nb_Slots + 1>& Slots) {
  String S;
  auto Line = [&S](const double* V, int N) {
    for (int k = 0; k < N; ++k) S += FloatToStrF(V[k], ffFixed, 10, 3) + (k + 1 < N ? "\t" : "\r\n");
  };
  for (int i = 1; i <= Nb_Slots; ++i) {
    const TCompPro& C = Slots[static_cast<std::size_t>(i)];
    if (!Used(C)) continue;
    const int N = std::clamp<int>(C.Nb_Points, 0, Max_Points);
    Line(C.X, N);
    Line(C.Y, N);
  }
  return S;
}

int Record_CDP_File() {
  const String Base = Base_Path(Data_Write_Directory);
  // Without either output chosen the comparison file is written all the same.
  const bool Binary = (Record_Format & 1) || (Record_Format & 3) == 0;
  const bool Text = Record_Format & 2;
  TCompPro_File Img{};
  std::memcpy(Img.Identificateur, Identifier, 16);
  const String Comment = Memo_Comment();
  std::memcpy(Img.Comments, Comment.data(), Comment.size());
  for (int i = 0; i < Nb_Slots; ++i) Img.CompPro[i] = CompPro[static_cast<std::size_t>(i + 1)];

  TSafe_File Cdp, Asc;
  bool Ok = true;
  if (Binary) Ok = Cdp.Open(Base + ".cdp") && Cdp.Write(&Img, sizeof Img) && Cdp.Finish();
  if (Ok && Text) Ok = Asc.Open(Base + "_ASCI.ASC") && Asc.Write(Ascii_Export(CompPro)) && Asc.Finish();
  if (Ok && Binary) Ok = Cdp.Commit();
  if (Ok && Text) Ok = Asc.Commit();
  if (!Ok) {
    Cdp.Abort();
    Asc.Abort();
  }
  Disk::Links.Show_Wait_Panel(false);
  if (!Ok) {
    Services::Info.Show_Info("ERROR", "The comparison was not saved", "The file can not be written", "", "Continue");
    return -1;
  }
  CompPro_File = Img;
  return 0;
}

int Parse_CDP_File(const String& Path, TCompPro_File& Img, String& Why) {
  Why.clear();
  Disk_uti::TIn_File F(Path);
  if (!F.Is_Open()) return Why = "The file can not be opened", -2;
  if (F.Size() < File_Bytes || !F.Read_At(0, &Img, sizeof Img)) return Why = "The file is too short", -3;
  // Read only what carries the comparison's signature: zeros or another kind of file
  // would otherwise replace the curves.
  if (std::memcmp(Img.Identificateur, Identifier, 7) != 0)
    return Why = "The selected file is not a compatible KEL file", -8;
  for (const TCompPro& C : Img.CompPro)
    if (Why = Check_Record(C); !Why.empty()) return -5;
  return 0;
}

namespace {

void Set_File_Information(const String& Path, const TCompPro_File& Img) {
  const char* Id = Img.Identificateur;
  File_Type_Text = String(Id, Id + 7);
  File_Version_Text = String(Id + 8, Id + 14);
  File_Size_In_Bytes = File_Bytes;
  if (Disk_uti::TIn_File F(Path); F.Is_Open()) File_Size_In_Bytes = F.Size();
  if (Int64 Modified = 0; FileModificationTime(Path, Modified)) File_Time_And_Date = Disk::Format_File_Time(Modified);
}

}  // namespace

int Read_CDP_File() {
  const String Path = Uti::Chosen_File_Path(Data_Read_Directory, ".cdp");
  static TCompPro_File Img;  // 160 KB: not on the stack
  String Why;
  const int R = Parse_CDP_File(Path, Img, Why);
  if (R != 0) {
    Services::Info.Err_Log(R, "In Compare.Read_CDP_File: " + Why);
    return R;
  }
  Set_File_Information(Path, Img);
  Disk::Show_File_Comment(Comment_Of(Img));
  CompPro_File = Img;
  for (int i = 0; i < Nb_Slots; ++i) CompPro[static_cast<std::size_t>(i + 1)] = Img.CompPro[i];
  // The family of the curves read (the axes' legends follow it).
  for (const TCompPro& C : Img.CompPro)
    if (Used(C)) {
      Compare_Compatibility = Measured_Data_Compatibility[static_cast<std::size_t>(C.Data_Type)];
      break;
    }
  return 0;
}

int Preview_CDP_File(const String& Path) {
  static TCompPro_File Img;  // the preview's own buffer
  String Why;
  if (Parse_CDP_File(Path, Img, Why) != 0) return -1;
  Set_File_Information(Path, Img);
  if (auto* L = Panels::Host_Control<TLabel>("Lbl_Pnl_GetFile_Comments")) L->SetCaption(Comment_Of(Img));
  Panels::Size_GetFile_Comments();
  // Every used slot on the thumbnail, all with the ranges of the whole comparison.
  double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;
  bool Started = false;
  for (const TCompPro& C : Img.CompPro) {
    if (!Used(C)) continue;
    for (int k = 0; k < C.Nb_Points; ++k) {
      if (!Started) {
        Xmin = Xmax = C.X[k];
        Ymin = Ymax = C.Y[k];
        Started = true;
      }
      Xmin = std::min(Xmin, C.X[k]);
      Xmax = std::max(Xmax, C.X[k]);
      Ymin = std::min(Ymin, C.Y[k]);
      Ymax = std::max(Ymax, C.Y[k]);
    }
  }
  Widen_Constant_Range(Ymin, Ymax);
  if (Xmin == Xmax) Xmax = Xmin + 1;
  auto* Thumb = Panels::Host_Control<TPrevisu_Plot>("Kel_Previsu");
  if (!Thumb) return 0;
  // The plot fills its panel, 2 pixels inside.
  if (auto* Host = Panels::Host_Control<TControl>("Pnl_GetFile_Profiles_Previsu"))
    Thumb->SetBounds(2, 2, std::max(Host->Width() - 4, 1), std::max(Host->Height() - 4, 1));
  Thumb->Clean();
  Thumb->Resize();
  int m = 0;
  for (const TCompPro& C : Img.CompPro) {
    if (!Used(C) || C.Nb_Points < 1) continue;
    ++m;
    const TColor Color = static_cast<TColor>(Color_Channel[static_cast<std::size_t>(m)]);
    const std::span<const double> X(C.X, static_cast<std::size_t>(C.Nb_Points));
    const std::span<const double> Y(C.Y, static_cast<std::size_t>(C.Nb_Points));
    if (m > Ny_previsu_plot::Nb_Max_Curves) break;
    auto& T = Thumb->XY_Curves[static_cast<std::size_t>(m)];
    T.Vmin_X = Xmin;
    T.Vmax_X = Xmax;
    T.Vmin_Y = Ymin;
    T.Vmax_Y = Ymax;
    Thumb->Plot(X, Y, C.Nb_Points, m, Color);
  }
  return 0;
}

}  // namespace Compare
