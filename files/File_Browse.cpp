// File_Browse: the get-file panel's browser, new folders named in place, and the
// preview of the file chosen.
#include "files/File_Browse.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <vector>

#include "files/Disk_Probe.h"
#include "files/Disk_Read.h"
#include "files/Disk_Ufd.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "pack/Ny_previsu_plot.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace File_Browse {

using namespace Orva_Data;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr TColor Label_Ground = 0x704840;
const char* const New_Folder = "New Folder";
const char* const New_Dir_Picture = "New_Repertoire_32X32";

template <class T>
T* Ctl(const char* Name) {
  return Panels::Host_Control<T>(Name);
}

TNy_Panel* Host() { return Ctl<TNy_Panel>("Pnl_GetFile_Browse"); }
TLabel* Lbl_Drive() { return Ctl<TLabel>("Lbl_Drive"); }
TLabel* Lbl_Directory() { return Ctl<TLabel>("Lbl_Directory"); }
TLabel* Lbl_Files() { return Ctl<TLabel>("Lbl_Files"); }
TDriveComboBox* Drive_List() { return Ctl<TDriveComboBox>("Drive_List"); }
TDirectoryListBox* Directory_List() { return Ctl<TDirectoryListBox>("Directory_List"); }
TFileListBox* Files_List() { return Ctl<TFileListBox>("Files_List"); }
TFilterComboBox* Filters_List() { return Ctl<TFilterComboBox>("Filters_List"); }
TNy_Button* Btn_New_Dir() { return Ctl<TNy_Button>("Btn_New_Dir"); }
TEdit* New_Dir_Value() { return Ctl<TEdit>("New_Dir_Value"); }
TImage* New_Dir_Bitmap() { return Ctl<TImage>("New_Dir_Bitmap"); }

// Index in Directory_List of the folder being named, the folder itself (made by the
// new-folder button and the only one this unit ever removes) and its parent.
int Dir_Selected = -1;
String Created_Dir, Created_Parent;

int Bottom(const TControl* C) { return C->Top() + C->Height(); }
int Right(const TControl* C) { return C->Left() + C->Width(); }

void Show(const char* Name, bool V) {
  if (auto* C = Ctl<TControl>(Name)) C->SetVisible(V);
}
void Caption(const char* Name, const String& Text) {
  if (auto* L = Ctl<TLabel>(Name)) L->SetCaption(Text);
}

// The control Name of class T: the design's when the window has it, else a new one
// owned by the window inside Parent.
template <class T>
T* Find_Or_Make(const char* Name, TWinControl* Parent) {
  TForm* F = Panels::Host_Form();
  if (!F || !Parent) return nullptr;
  if (auto* C = dynamic_cast<T*>(F->FindComponent(Name))) return C;
  auto* C = new T(F);
  C->SetName(Name);
  C->SetParent(Parent);
  return C;
}

String Join(const String& Dir, const String& Name) {
  return !Dir.empty() && IsPathDelimiter(Dir.back()) ? Dir + Name : Dir + "/" + Name;
}

// The file last chosen in the list (its full name): the base name alone, which the
// shared state keeps, does not tell a data file from a beam-field file of that name.
String Last_Chosen;

// The extensions under which the last file Dir/Last_Used_FileName is looked for, in
// this order: that of the file last chosen when it is this one, the caller's, then each
// that the list's mask names ("*.BDD;*.UFD" gives ".BDD", ".UFD").
std::vector<String> Last_File_Extensions(const String& Dir, const String& File_extension, const String& Mask) {
  std::vector<String> Exts;
  if (!Last_Chosen.empty() && NormalizeDirectory(ExtractFileDir(Last_Chosen)) == Dir) {
    const String Name = ExtractFileName(Last_Chosen), Ext = ExtractFileExt(Name);
    if (Name.substr(0, Name.size() - Ext.size()) == Last_Used_FileName) Exts.push_back(Ext);
  }
  Exts.push_back(File_extension);
  for (std::size_t At = 0; At <= Mask.size();) {
    const std::size_t End = std::min(Mask.find(';', At), Mask.size());
    const String M = Mask.substr(At, End - At);
    if (M.rfind("*.", 0) == 0 && M.find_first_of("*?", 2) == String::npos) Exts.push_back(M.substr(1));
    At = End + 1;
  }
  return Exts;
}

// The first free folder name in Dir: "New Folder", "New Folder (2)", ...
String Free_Folder_Name(const String& Dir) {
  for (int n = 1; n < 1000; ++n) {
    const String Name = n == 1 ? String(New_Folder) : String(New_Folder) + " (" + IntToStr(n) + ")";
    if (!NameExists(Join(Dir, Name))) return Name;
  }
  return String();
}

// The name editor and its picture put away.
void Hide_Editor() {
  if (auto* E = New_Dir_Value()) E->SetVisible(false);
  if (auto* B = New_Dir_Bitmap()) B->SetVisible(false);
}

// The folder being named is given up: removed (only it, only while empty) and its
// parent shown again.
void Abandon_New_Folder() {
  if (Created_Dir.empty()) return;
  const String Dir = Created_Dir, Parent = Created_Parent;
  Created_Dir.clear();  // first: hiding the editor reports its exit
  Hide_Editor();
  RemoveDir(Dir);
  if (auto* L = Directory_List()) {
    L->SetDirectory(Parent);
    L->Update();
  }
}

// ---- preview ----

// "Depth range = " the depths the recording covers, from its first to its last gate
// (those of Channel's depth record, else of the first), in mm with one decimal; a
// file without depth records gives the depth of its parameters.
String Depth_Range_Text(int Channel) {
  const std::vector<Disk::TDepth_Range>& Ranges = Disk::Recorded_Depth_Ranges();
  if (Ranges.empty()) return "Depth range = " + IntToStr(User_Depth) + " mm";
  auto It = std::find_if(Ranges.begin(), Ranges.end(), [&](const Disk::TDepth_Range& D) { return D.Channel == Channel; });
  const Disk::TDepth_Range& D = It != Ranges.end() ? *It : Ranges.front();
  return "Depth range = " + FloatToStrF(D.From_mm, ffFixed, 15, 1) + " - " + FloatToStrF(D.To_mm, ffFixed, 15, 1) + " mm";
}

int U16(const std::uint8_t* P) { return P[0] | (P[1] << 8); }

struct TSection {
  const std::uint8_t* Data = nullptr;
  int Count = 0;
};

// The sections of the record R (u16 length, then u16 count, u8 type, data ..., u16 0,
// trailer): those that lie wholly before the record's closing part.
std::vector<TSection> Sections_Of(const std::uint8_t* R, int Length) {
  std::vector<TSection> S;
  if (!R || Length < 16 || U16(R) != Length) return S;
  const int End = Length - 14;  // the closing u16 0 of the sections
  for (int Pos = 2; Pos + 2 <= End;) {
    const int N = U16(R + Pos);
    if (N == 0 || Pos + 3 + N > End) break;
    S.push_back({R + Pos + 3, N});
    Pos += 3 + N;
  }
  return S;
}

bool In(int V, std::initializer_list<int> L) { return std::find(L.begin(), L.end(), V) != L.end(); }

enum class TKind { Signed, Unsigned, IQ };

TPreview_Curve Curve_Of(const TSection& S, TKind Kind, int Offset, ColorRef Color) {
  TPreview_Curve C;
  C.Color = Color;
  const int Avail = Kind == TKind::IQ ? S.Count / 4 : S.Count;
  const int N = std::clamp(std::min(Nb_Gates, Avail), 0, Ny_previsu_plot::Nb_Max_Points);
  C.Values.resize(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i) {
    const std::uint8_t* P = S.Data + (Kind == TKind::IQ ? 4 * i : i);
    double V = 0;
    switch (Kind) {
      case TKind::Signed: V = static_cast<std::int8_t>(static_cast<std::uint8_t>((P[0] + Offset) & 255)); break;
      case TKind::Unsigned: V = P[0]; break;
      case TKind::IQ: V = static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(P))); break;
    }
    C.Values[static_cast<std::size_t>(i)] = V;
  }
  if (Kind == TKind::Signed) {
    C.Vmin_Y = -128;
    C.Vmax_Y = 255;
  } else if (Kind == TKind::Unsigned) {
    C.Vmin_Y = 0;
    C.Vmax_Y = 255;
  } else {
    C.Vmin_Y = 0;
    C.Vmax_Y = AD_Vmax;
  }
  return C;
}

String Curve_Label(int Mode) {
  switch (Mode) {
    case 0: return "velocity";
    case 30: return "velocity and echo";
    case 31: return "velocity and energy";
    case 32: return "Velocity and Gate FFT";
    case 33: return "Velocity and V(t)";
    case 36: return "Velocity and flow rate";
    case 40: return "VIZ 2D Doppler frequency";
    case 42: return "VIZ 2D velocity";
    case 43: return "VIZ 2D Module and Phase";
    case 50: return "Velocity and history";
    case 60: return "VIZ 3D Doppler frequency";
    case 62: return "VIZ 3D velocity";
    case 63: return "VIZ 3D Module and Phase";
    case 1: return "echo";
    case 2: return "energy";
    case 41: return "VIZ 2D echo";
    case 61: return "VIZ 3D echo";
    case 29: return "IQ data";
    default: return String();
  }
}

// Text of the file's comment: bytes 16 onward of its header, up to the first zero
// byte, at most 511.
String Comment_Of_Header(const std::uint8_t* H, int Size) { return Uti::ByteArray_To_String(H, Size, 16, 511); }

String Comment_Of_File(const String& Path) {
  std::uint8_t H[16 + 512] = {};
  std::size_t Got = 0;
  if (std::FILE* In = OpenFileForRead(Path)) {  // a regular file only, never a FIFO
    Got = std::fread(H, 1, sizeof H, In);
    std::fclose(In);
  }
  return Comment_Of_Header(H, static_cast<int>(Got));
}

void File_Labels(const String& Version, std::int64_t Size, const String& Date, const String& Comment) {
  Caption("Lbl_Pnl_GetFile_version", Version);
  Caption("Lbl_Pnl_GetFile_FileSize", "File size = " + IntToStr(Size));
  Caption("Lbl_Pnl_GetFile_FileDate", "Date and time = " + Date);
  Caption("Lbl_Pnl_GetFile_Comments", Comment);
  Panels::Size_GetFile_Comments();
}

void Repaint_Panel() {
  if (auto* P = Ctl<TControl>("Pnl_GetFile")) P->Repaint();
}

// Nothing to accept: the information area and the accept button hidden, the reason in
// the panel's selection label.
void Nothing_To_Show(const String& Why) {
  Caption("Lbl_Pnl_Get_File_No_Selection", Why);
  Show("Btn_Pnl_GetFile_Accept", false);
  Show("Pnl_GetFile_Info", false);
  Repaint_Panel();
}

void Set_Value_Button(const char* Name, double Value, double Max) {
  if (auto* B = Ctl<TNy_Value_Button>(Name)) {
    B->SetMax(std::max(Max, B->Min()));
    B->SetValue(Value);
  }
}

void Set_Button(const char* Name, bool On) {
  if (auto* B = Ctl<TNy_Button>(Name)) B->SetStatus(On ? Btn_On : Btn_Off);
}

}  // namespace

// ---------------------------------------------------------------- browser

void GoBackDir(String& Dir) {
  TNy_Browse::GoBackDir(Dir);
  if (!DirectoryExists(Dir)) Dir = HomeDirectory();
}

String Folder_Being_Named() { return Created_Dir; }

void Create_GetFile_Browse() {
  TNy_Panel* P = Host();
  if (!P) return;
  Dir_Selected = -1;
  Created_Dir.clear();
  Created_Parent.clear();
  Find_Or_Make<TLabel>("Lbl_Drive", P);
  auto* Drives = Find_Or_Make<TDriveComboBox>("Drive_List", P);
  Find_Or_Make<TLabel>("Lbl_Directory", P);
  auto* Dirs = Find_Or_Make<TDirectoryListBox>("Directory_List", P);
  Find_Or_Make<TLabel>("Lbl_Files", P);
  auto* Files = Find_Or_Make<TFileListBox>("Files_List", P);
  auto* Filters = Find_Or_Make<TFilterComboBox>("Filters_List", P);
  auto* New_Dir = Find_Or_Make<TNy_Button>("Btn_New_Dir", P);
  auto* Editor = Find_Or_Make<TEdit>("New_Dir_Value", Dirs);
  auto* Picture = Find_Or_Make<TImage>("New_Dir_Bitmap", Dirs);
  if (Filters) Filters->SetVisible(false);
  if (Editor) {
    Editor->SetBorderStyle(bsSingle);
    Editor->SetVisible(false);
    Editor->OnKeyPress = NewDirValueKeyPress;
    Editor->OnExit = NewDirValueExit;
  }
  if (Picture) {
    Picture->SetVisible(false);
    Picture->SetAutoSize(true);
    TBitmap Folder;
    if (Ny_Load_Picture("REPERTOIRE_19X19", Folder)) Picture->Picture()->SetImage(Folder.Image());
  }
  if (Drives) Drives->OnChange = Drive_List_Change;
  if (Dirs) {
    Dirs->OnChange = Directory_List_Change;
    Dirs->OnClick = Directory_List_Click;
  }
  if (Files) {
    Files->SetShowGlyphs(true);
    Files->OnChange = Files_List_Change;
  }
  if (New_Dir) New_Dir->OnChange_State = New_Directory;
}

void Close_GetFile_Browse() {
  Abandon_New_Folder();
  for (const char* Name : {"New_Dir_Value", "New_Dir_Bitmap", "Btn_New_Dir", "Filters_List", "Files_List", "Lbl_Files",
                           "Directory_List", "Lbl_Directory", "Drive_List", "Lbl_Drive"})
    delete Ctl<TControl>(Name);
  Dir_Selected = -1;
}

// Frame and arrow of a drop-down list beside its text.
constexpr int Drive_Box_Margin = 40;

void Resize_Pnl_GetFile_Browse() {
  TNy_Panel* P = Host();
  auto* Dirs = Directory_List();
  auto* Files = Files_List();
  auto* Drives = Drive_List();
  auto* Lbl_F = Lbl_Files();
  if (!P || !Dirs || !Files || !Drives || !Lbl_F) return;
  const int H = P->Height(), Half = P->Width() / 2;
  Dirs->SetHeight(std::max(20, H - Dirs->Top() - 10));
  Dirs->SetWidth(std::max(20, Half - 20));
  Lbl_F->SetLeft(Half + 10);
  Files->SetTop(Bottom(Lbl_F) + 5);
  Files->SetLeft(Lbl_F->Left());
  Files->SetWidth(std::max(20, Half - 20));
  Files->SetHeight(std::max(20, H - Files->Top() - 10));
  // The drive box as wide as its longest entry (a home folder's whole path) beside its
  // arrow, at least its 120 pixels, up to the new-folder button.
  int Drive_Width = 120;
  for (int i = 0; i < Drives->Items()->Count(); ++i)
    Drive_Width = std::max(Drive_Width, Drives->Font()->TextWidth(Drives->Items()->Strings(i)) + Drive_Box_Margin);
  int Room = Half - 20 - Drives->Left();
  if (auto* B = Btn_New_Dir()) {
    B->SetLeft(Half - B->Width() - 10);
    B->SetTop(Drives->Top() - 10);
    Room = B->Left() - 10 - Drives->Left();
  }
  Drives->SetWidth(std::max(120, std::min(Drive_Width, Room)));
}

// 1. The layout of the browser inside Pnl_GetFile_Browse.
void Layout_Browser(TNy_Panel* P, TDriveComboBox* Drives, TDirectoryListBox* Dirs) {
  for (TLabel* L : {Lbl_Drive(), Lbl_Directory(), Lbl_Files()}) {
    if (!L) continue;
    L->SetTransparent(false);
    L->SetColor(Label_Ground);
    L->Font()->SetColor(clWhite);
    L->Font()->SetSize(11);
    L->FontChanged();
  }
  if (auto* L = Lbl_Drive()) {
    L->SetLeft(10);
    L->SetTop(10);
    Drives->SetTop(Bottom(L) + 10);
  }
  Drives->SetLeft(10);
  Drives->SetWidth(120);
  if (auto* L = Lbl_Directory()) {
    L->SetTop(Bottom(Drives) + 10);
    L->SetLeft(10);
    Dirs->SetTop(Bottom(L) + 5);
  }
  Dirs->SetLeft(10);
  if (auto* L = Lbl_Files()) L->SetTop(10);
  if (auto* B = Btn_New_Dir()) {
    const TColor G = P->Color_Ground();
    B->SetColor_Button_On(G);
    B->SetColor_Button_Off(G);
    B->SetColor_BorderTL(G);
    B->SetColor_BorderBR(G);
    B->SetColor_Ground(G);
    B->SetAllow_MO_Change(false);
    B->SetImage_Name_On(New_Dir_Picture);
    B->SetImage_Name_Off(New_Dir_Picture);
    B->SetImage_Size(32);
    B->SetImage_Position(On_Center);
    B->SetWidth_Button(32);
    B->SetHeight_Button(32);
    B->SetStatus(Btn_Off);
    // Until its picture is there the button shows what it does.
    TBitmap Probe;
    const bool Has_Picture = Ny_Load_Picture(New_Dir_Picture, Probe);
    B->SetImage_Visible(Has_Picture);
    B->SetCaption(Has_Picture ? String() : String("New"));
    B->SetCaption_Pos(T_Inside);
    B->SetCaption_Height(-11);
    B->SetCaption_Color(clWhite);
  }
  Resize_Pnl_GetFile_Browse();
}

bool Open_GetFile_Browse(const String& File_extension) {
  TNy_Panel* P = Host();
  auto* Drives = Drive_List();
  auto* Dirs = Directory_List();
  auto* Files = Files_List();
  auto* Filters = Filters_List();
  Abandon_New_Folder();
  Hide_Editor();
  if (P && Drives && Dirs) Layout_Browser(P, Drives, Dirs);

  // 2. Filter and links (a window without the filter box gives its first mask to the
  // file list itself).
  if (Filters) {
    Filters->SetVisible(false);
    Filters->SetFileList(Files);
    Filters->SetFilter("(*.*)|*.*");
    Filters->SetFilter(Filters_Type);
  } else if (Files) {
    const std::vector<TFileFilter> F = ParseFilter(Filters_Type);
    Files->SetMask(F.empty() ? String("*.*") : F.front().Mask);
  }
  if (Files) Files->SetItemIndex(-1);
  if (Drives && Dirs) Drives->SetDirList(Dirs);
  if (Dirs && Files) Dirs->SetFileList(Files);

  // 3. Directory: the stored one, found without case (its exact spelling first), else
  // the user's home.
  bool Found = false;
  const bool Exists = !Data_Read_Directory.empty() && DirectoryExists(Data_Read_Directory);
  if (!Exists) Data_Read_Directory = HomeDirectory();
  const String Dir = NormalizeDirectory(ResolvePath(Data_Read_Directory));
  if (Drives) Drives->SetDrive(Dir);
  if (Dirs) Dirs->SetDirectory(Dir);
  if (Files) {
    Files->SetDirectory(Dir);
    // 4. The last file, under the first of its extensions that the list shows. Where
    // no such file is there (leaving a replay or the beam-field tool brings back the
    // name of before, while the folder stays that of the file read), the file last
    // chosen in this folder, which then becomes the last file.
    Files->SetItemIndex(-1);
    if (Exists && !Last_Used_FileName.empty())
      for (const String& Ext : Last_File_Extensions(Dir, File_extension, Files->Mask())) {
        const String File = Join(Dir, Last_Used_FileName + Ext);
        if (!FileExists(File)) continue;
        Files->SetFileName(ResolvePath(File));
        if (Files->ItemIndex() >= 0) break;
      }
    if (Exists && Files->ItemIndex() < 0 && !Last_Chosen.empty() &&
        NormalizeDirectory(ExtractFileDir(Last_Chosen)) == Dir && FileExists(Last_Chosen)) {
      Files->SetFileName(Last_Chosen);
      if (Files->ItemIndex() >= 0) Uti::Choose_File(Last_Chosen);
    }
    Found = Files->ItemIndex() >= 0;
    if (Found) Chosen_File = Files->FileName();
  }
  Init_Preview_Display();
  return Found;
}

void Drive_List_Change(TObject*) { Init_Preview_Display(); }

void Directory_List_Change(TObject*) { Init_Preview_Display(); }

void Directory_List_Click(TObject* Sender) {
  auto* Dirs = Directory_List();
  // A click on the folder in use reads it again: files and folders made since the
  // panel opened show, the file chosen stays chosen. Not while a new folder is named
  // (its row is under the editor).
  if (Dirs && Created_Dir.empty() && Dirs->GetItemPath(Dirs->ItemIndex()) == Dirs->Directory()) {
    auto* Files = Files_List();
    const String Kept = Files ? Files->FileName() : String();
    Dirs->Update();
    if (Files && !Kept.empty()) Files->SetFileName(Kept);
  }
  Directory_List_Change(Sender);
}

void Files_List_Change(TObject*) {
  auto* Files = Files_List();
  if (Files && Files->ItemIndex() >= 0) {
    Last_Chosen = Files->FileName();
    Data_Read_Directory = Files->Directory();
    Uti::Choose_File(Last_Chosen);
  }
  Init_Preview_Display();
}

void New_Directory(TObject*) {
  if (auto* B = Btn_New_Dir()) B->SetStatus(Btn_Off);
  auto* Dirs = Directory_List();
  auto* Editor = New_Dir_Value();
  if (!Dirs || !Editor || !Created_Dir.empty()) return;
  // 1. The folder made in the directory selected.
  Dirs->OpenCurrent();
  const String Parent = Dirs->Directory();
  const String Name = Free_Folder_Name(Parent);
  if (Name.empty() || !CreateDir(Join(Parent, Name))) return;
  Created_Dir = Join(Parent, Name);
  Created_Parent = Parent;
  // 2. Opened; 3. its row noted and the selection cleared.
  Dirs->SetDirectory(Created_Dir);
  const int Row = Dirs->ItemIndex();
  TRect R = Dirs->ItemRect(Row);
  Dir_Selected = Row;
  Dirs->SetItemIndex(-1);
  // 4. Picture and editor over the row, past the row's indentation.
  const int Indent = R.Left + 22 + 8 * std::max(0, Dirs->Level(Row));  // past the folder icon
  int Left = Indent;
  if (auto* Picture = New_Dir_Bitmap(); Picture && !Picture->Picture()->Empty()) {
    Picture->SetBounds(Indent, R.Top, Picture->Picture()->Width(), Picture->Picture()->Height());
    Picture->SetVisible(true);
    Left = Right(Picture);
  }
  Editor->SetText(Name);
  Editor->SetBounds(Left, R.Top, std::max(60, R.Right - Left), R.Height() + 4);
  Editor->SetVisible(true);
  Editor->BringToFront();
  Editor->SetFocus();
  Editor->SelectAll();
}

void NewDirValueKeyPress(TObject*, char& Key) {
  if (Created_Dir.empty()) return;
  if (Key == 27) {
    Key = 0;
    Abandon_New_Folder();
    return;
  }
  if (Key != 13) return;
  Key = 0;
  auto* Editor = New_Dir_Value();
  auto* Dirs = Directory_List();
  if (!Editor || !Dirs) return;
  const String Name = Trim(Editor->Text());
  const String Target = Join(Created_Parent, Name);
  if (Target != Created_Dir) {
    // A name that would leave the folder or take another's is refused: the editor stays.
    if (!Ny_Browse::Valid_Folder_Name(Name)) return;
    const bool Same_Folder = ResolvePath(Target) == Created_Dir;  // only the case changes
    if ((NameExists(Target) && !Same_Folder) || !RenameFile(Created_Dir, Target)) return;
  }
  Created_Dir.clear();
  Hide_Editor();
  Dirs->SetDirectory(Target);
  Dirs->Update();
}

void NewDirValueExit(TObject*) {
  auto* Editor = New_Dir_Value();
  if (!Created_Dir.empty() && Editor && Editor->Visible()) Abandon_New_Folder();
}

// ---------------------------------------------------------------- preview

namespace {

// The words of a channel's parameters its velocity range is made of.
struct TVelocity_Words {
  Integer Doppler_Angle, Prf_Periode_us, Freq_Emi, Aliasing_Ctrl_1, Aliasing_Ctrl_2, Scale_Angle, Sound_Speed;
};

Integer Velocity_Prf_Of(const TVelocity_Words& W) {
  const double Cos_A = std::cos(W.Doppler_Angle * Pi / 180.0);
  double Den = W.Prf_Periode_us * 4.0 * Pi * W.Freq_Emi * Cos_A;
  double Factor = 1;
  const std::uint32_t A1 = static_cast<std::uint32_t>(W.Aliasing_Ctrl_1);
  if (A1 & 1) {
    const int Method = (A1 >> 2) & 3;
    const double X = ((A1 >> 8) & 255) / 10.0;
    if (Method == 0 && X > 0) {
      const double D = static_cast<double>(Trunc(W.Prf_Periode_us / X + W.Prf_Periode_us)) - W.Prf_Periode_us;
      Den = D * 4.0 * Pi * W.Freq_Emi * Cos_A;
    } else if (Method == 1) {
      Factor = (static_cast<std::uint32_t>(W.Aliasing_Ctrl_2) >> 24) & 15;
    }
  }
  const double V = Den != 0 ? Factor * W.Scale_Angle * 100000.0 * W.Sound_Speed / Den : 0;
  return std::isfinite(V) ? static_cast<Integer>(std::clamp<double>(Round(V), INT32_MIN, INT32_MAX)) : 0;
}

// The velocity range of channel Ch of the file read: the parameters in force hold the
// current channel's block (the channel the reading put in force); another channel's
// are its own block's.
Integer Channel_Velocity_Prf(int Ch) {
  if (Ch == Current_Channel || Ch < 1 || Ch > Parameter::Nb_Channel_Blocks()) return Preview_Velocity_Prf();
  enum : int {
    Slot_Freq_Emi = 0, Slot_Prf_Periode = 5, Slot_Scale_Angle = 15, Slot_Sound_Speed = 19, Slot_Doppler_Angle = 20,
    Slot_Aliasing_1 = 113, Slot_Aliasing_2 = 114
  };
  auto Slot = [Ch](int S) { return Parameter::Read_Para_Slot(Ch, S); };
  return Velocity_Prf_Of({Slot(Slot_Doppler_Angle), Slot(Slot_Prf_Periode), Slot(Slot_Freq_Emi), Slot(Slot_Aliasing_1),
                          Slot(Slot_Aliasing_2), Slot(Slot_Scale_Angle), Slot(Slot_Sound_Speed)});
}

// The channel the preview describes: for a comparison curve the channel chosen in
// "using channel" when the file holds records of it, else the file's first record's.
int Preview_Channel(const std::uint8_t* First, int Length) {
  const int Of_File = First && Length >= 16 ? Uti::Get_No_Channel_In_Profile(First) : 0;
  if ((static_cast<std::uint32_t>(CompPro_Mode) & 0x13) != 0x03) return Of_File;
  auto* Channels = Ctl<TComboBox>("Combo_CompPro_Channel");
  if (Channels == nullptr || Channels->ItemIndex() < 0 || Channels->ItemIndex() >= Channels->Items()->Count())
    return Of_File;
  const int Ch = StrToIntDef(Channels->Items()->Strings(Channels->ItemIndex()), 0);
  Uti::TMem_Cursor C;
  return Ch >= 1 && Uti::Point_To_First_Profile_In_Block_For_Channel(C, 1, Ch) == 0 ? Ch : Of_File;
}

// The summary's depth and velocity ranges of channel Ch of the file read.
void Show_Channel_Ranges(int Ch) {
  const Integer V = Channel_Velocity_Prf(Ch);
  Caption("Lbl_Pnl_GetFile_Velocity", "Velocity range = " + FloatToStrF(V / 100.0, ffFixed, 4, 1) + " mm/s");
  Caption("Lbl_Pnl_GetFile_Depth", Depth_Range_Text(Ch));
}

}  // namespace

Integer Preview_Velocity_Prf() {
  return Velocity_Prf_Of(
      {Doppler_Angle, Prf_Periode_us, Freq_Emi, Aliasing_Ctrl_1, Aliasing_Ctrl_2, Scale_Angle, Sound_Speed});
}

void Comparison_Channel_Changed() {
  if ((static_cast<std::uint32_t>(CompPro_Mode) & 0x13) != 0x03 || !GetFile_Preview || Ptr_Mem_Pro_Base == nullptr)
    return;
  const int Length = U16(Ptr_Mem_Pro_Base);
  Show_Channel_Ranges(Preview_Channel(Ptr_Mem_Pro_Base, Length));
}

TPreview Preview_Of_Record(const std::uint8_t* R, int Length, int Mode) {
  TPreview Out;
  Out.Label = Curve_Label(Mode);
  if (Out.Label.empty()) return Out;
  const std::vector<TSection> S = Sections_Of(R, Length);
  const bool Alia = (Aliasing_Ctrl_1 & 1) != 0;
  const bool First_Signed = In(Mode, {0, 30, 31, 32, 33, 36, 40, 42, 43, 50, 60, 62, 63});
  // Curve 1: with de-aliasing the corrected section, which follows the raw one.
  std::size_t K = First_Signed && Alia ? 1 : 0;
  if (K >= S.size()) return Out;
  if (First_Signed) {
    const int Ofs = (static_cast<std::uint32_t>(Mpx_Mode) & 4) ? Tr1_Frequency_Offset : Velocity_Offset;
    Out.Curves.push_back(Curve_Of(S[K], TKind::Signed, Ofs, 0x0000FF));
  } else {
    Out.Curves.push_back(Curve_Of(S[K], Mode == 29 ? TKind::IQ : TKind::Unsigned, 0, 0x0000FF));
  }
  // Curves 2 and 3: the next sections, a signed one again taken corrected.
  auto Next = [&](std::initializer_list<int> Signed, std::initializer_list<int> Unsigned, int Ofs, ColorRef Color) {
    ++K;
    if (K >= S.size()) return false;
    if (In(Mode, Signed)) {
      if (Alia && ++K >= S.size()) return false;
      Out.Curves.push_back(Curve_Of(S[K], TKind::Signed, Ofs, Color));
      return true;
    }
    if (In(Mode, Unsigned)) {
      Out.Curves.push_back(Curve_Of(S[K], TKind::Unsigned, 0, Color));
      return true;
    }
    return false;
  };
  if (Next({40, 42, 43, 60, 62, 63}, {30, 31, 41, 61}, Tr2_Frequency_Offset, 0x00FF00))
    Next({60, 62, 63}, {61}, Tr3_Frequency_Offset, 0x00FFFF);
  return Out;
}

void Update_Preview_Display() {
  const std::uint32_t Mode = static_cast<std::uint32_t>(CompPro_Mode);
  // 1. IQ comparison being built: the IQ choices primed from the file.
  if ((Mode & 0x13) == 0x13) {
    Show("Pnl_CompPro_SelCurve", false);
    Show("Pnl_CompPro_SelIQ", true);
    const bool Along_Prf = (Mode & 0x20) != 0;
    Set_Button("Btn_CompIQ_On_Gates", !Along_Prf);
    Set_Button("Btn_CompIQ_On_Prf", Along_Prf);
    Show("Btn_CompIQ_To_Gate", !Along_Prf);
    Show("Btn_CompIQ_To_Prf", Along_Prf);
    const bool Q = (Mode & 0x40) != 0;
    Set_Button("Btn_CompIQ_Get_I", !Q);
    Set_Button("Btn_CompIQ_Get_Q", Q);
    Set_Value_Button("Btn_CompIQ_Block", 1, Nb_Blocks_On_File);
    Set_Value_Button("Btn_CompIQ_From_Gate", 1, Nb_Gates);
    Set_Value_Button("Btn_CompIQ_To_Gate", Nb_Gates, Nb_Gates);
    Set_Value_Button("Btn_CompIQ_From_Prf", 1, Nprf);
    Set_Value_Button("Btn_CompIQ_To_Prf", Nprf, Nprf);
  } else if ((Mode & 0x13) == 0x03) {
    // 2. Profile comparison being built: blocks, profiles, channel and curve.
    Show("Pnl_CompPro_SelCurve", true);
    Show("Pnl_CompPro_SelIQ", false);
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    if (auto* B = Ctl<TNy_Value_Button>("Btn_CompPro_Multiply")) B->SetValue(1);
    Set_Value_Button("Btn_CompPro_FRom_Block", 1, Nb_Blocks_On_File);
    Set_Value_Button("Btn_CompPro_To_Block", Nb_Blocks_On_File, Nb_Blocks_On_File);
    if (auto* B = Ctl<TNy_Value_Button>("Btn_CompPro_From_Profile")) B->SetValue(1);
    auto* Channels = Ctl<TComboBox>("Combo_CompPro_Channel");
    auto* Cine = Ctl<TComboBox>("Combo_Cine_Channel");
    if (Channels) {
      Channels->Items()->Clear();
      if (Cine)
        for (int i = 0; i < Cine->Items()->Count(); ++i) Channels->Items()->Add(Cine->Items()->Strings(i));
      Channels->SetItemIndex(Channels->Items()->Count() > 0 ? 0 : -1);
      if (Channels->OnChange) Channels->OnChange(Channels);
    }
    auto* From = Ctl<TNy_Value_Button>("Btn_CompPro_From_Profile");
    if (auto* To = Ctl<TNy_Value_Button>("Btn_CompPro_To_Profile"); To && From) To->SetValue(From->Max());
  }

  // 3. The first record and the scales of the file.
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  const std::uint8_t* R = Ptr_Mem_Pro_Base;
  const int Length = R ? U16(R) : 0;
  Cos_AngKel = std::cos(Doppler_Angle * Pi / 180.0);
  const double Den = Prf_Periode_us * 1608.495438637974 * Freq_Emi * Cos_AngKel;  // 512 pi
  Coded_Value_To_Velocity = Den != 0 ? Scale_Angle * 1000.0 * Sound_Speed / Den : 0;
  Velocity_Prf = Preview_Velocity_Prf();

  // 4. Summary.
  Caption("Lbl_Pnl_GetFile_Nb_Prof", "Nb profiles = " + IntToStr(Length > 0 ? Nb_Bytes_of_Data_In_File / Length : 0));
  Caption("Lbl_Pnl_GetFile_Femi", "Emitting frequency = " + FloatToStrF(Freq_Emi / 1000.0, ffFixed, 3, 1) + " MHz");
  Show_Channel_Ranges(Preview_Channel(R, Length));
  Show("Lbl_Pnl_GetFile_Mpx", true);
  Show("Lbl_Pnl_GetFile_Channel", true);
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1) {
    const int C = Current_Channel;
    const std::size_t Group = static_cast<std::size_t>(std::clamp((C - 1) / 4 + 1, 1, 4));
    Caption("Lbl_Pnl_GetFile_Mpx", "Simultaneous mode");
    Caption("Lbl_Pnl_GetFile_Channel",
            "Channel : " + IntToStr(C) + " to " + IntToStr(C + (KEL5000_Group_Mode[Group] & 3)));
  } else {
    Caption("Lbl_Pnl_GetFile_Mpx", (Mpx_Mode & 2) ? "Multiplexer enabled" : "Multiplexer disabled");
    Caption("Lbl_Pnl_GetFile_Channel", "Channel : " + IntToStr(R && Length >= 16 ? Uti::Get_No_Channel_In_Profile(R) : 0));
  }
  Show("Lbl_Pnl_GetFile_Cor_Alia", (Aliasing_Ctrl_1 & 1) != 0);

  // 5.-8. The thumbnail.
  auto* Plot = Kel_Previsu;
  auto* Frame = Ctl<TControl>("Pnl_GetFile_Profiles_Previsu");
  if (!Plot) return;
  Plot->Clean();
  if (Frame) Plot->SetBounds(2, 2, std::max(4, Frame->Width() - 4), std::max(4, Frame->Height() - 4));
  Plot->Resize();
  const TPreview Pv = Preview_Of_Record(R, Length, Measured_Data);
  if (Pv.Label.empty()) return;
  Caption("Lbl_Pnl_GetFile_Curves", Pv.Label);
  int No = 0;
  for (const TPreview_Curve& C : Pv.Curves) {
    auto& XY = Plot->XY_Curves[static_cast<std::size_t>(++No)];
    XY.Vmin_X = 1;
    XY.Vmax_X = Nb_Gates;
    XY.Vmin_Y = C.Vmin_Y;
    XY.Vmax_Y = C.Vmax_Y;
    std::vector<double> X(C.Values.size());
    for (std::size_t i = 0; i < X.size(); ++i) X[i] = static_cast<double>(i + 1);
    Plot->Plot(X, C.Values, static_cast<int>(X.size()), No, C.Color);
  }
  Plot->Invalidate();
}

namespace {

// What the information area describes: set by every preview.
bool Beam_Field_Shown = false;

// The reader of a kind opens the file chosen when it is of that kind, else the base
// name with the kind's extension: the preview describes that kind only when this is
// the file selected, never a twin of another kind (or case) lying beside it.
String Of_Kind(const char* Ext) { return Uti::Chosen_File_Path(Data_Read_Directory, Ext); }
bool Is_Selected(const char* Ext, const String& Selected) {
  return ResolvePath(Of_Kind(Ext)) == ResolvePath(Selected);
}

}  // namespace

bool Beam_Field_File_Shown() { return Beam_Field_Shown; }

void Init_Preview_Display() {
  Beam_Field_Shown = false;
  // 1.-3.
  const std::uint32_t Mode = static_cast<std::uint32_t>(CompPro_Mode);
  const char* Sel = (Mode & 0x10) ? "Pnl_CompPro_SelIQ" : "Pnl_CompPro_SelCurve";
  Show("Pnl_CompPro_SelCurve", false);
  Show("Pnl_CompPro_SelIQ", false);
  auto* Files = Files_List();
  const bool Chosen = Files && Files->ItemIndex() >= 0;
  // While a comparison curve's file is chosen the panel keeps the room above the
  // browser for the curve choice: it stays there, unusable until a file is selected,
  // rather than leaving an empty band. A comparison file ("Get a comparison") has no
  // such choice: the browser then sits where it would be, and its edges would show
  // between the browser and the information area.
  if ((Mode & 3) == 3) {
    Show(Sel, true);
    if (auto* C = Ctl<TControl>(Sel)) C->SetEnabled(Chosen);
  }
  if (!Chosen) {
    Nothing_To_Show("No file selected");
    return;
  }
  Show("Btn_Pnl_GetFile_Accept", true);
  Caption("Lbl_Pnl_Get_File_No_Selection", "");

  // 4. A data file first.
  const String Selected = Files->FileName();
  const int K = Is_Selected(".bdd", Selected) ? Services::File.Is_A_Kel_Binary_File(Of_Kind(".bdd")) : 0;
  // 5. An IQ comparison takes IQ files only.
  if ((Mode & 0x10) && K >= 1) {
    Services::Info.Show_Info("Error", "The selected file is not an IQ file", "", "", "Continue");
    Exit_Panel = 0;
    Nothing_To_Show("The selected file is not an IQ file");
    return;
  }
  // Raw data (IQ) files, the raw-data tool's own among them, are not replayed: the
  // probe tells them by a negative model.
  if (K < 0) {
    Nothing_To_Show("Raw data (IQ) file: it is not replayed");
    return;
  }
  if (K >= 2000) {
    if (!GetFile_Preview) {
      // 6. Without the preview only the settings are read. A file of another model
      // is not refused here: accepting it says why its settings cannot be imported,
      // and it is replayed like any other.
      Show("Pnl_GetFile_Info", false);
      const int R = Services::File.Read_Measure(-1);
      if (R == 0 || R == -10) return;
      Nothing_To_Show("ERROR: can not read the file");
      return;
    }
    // 7. With the preview: the first profile (all of it for a comparison).
    Show("Pnl_GetFile_Info", true);
    const int R = Services::File.Read_Measure((Mode & 1) ? 0 : -2);
    switch (R) {
      case 0:
        Show("Pnl_GetFile_Channel_Info", true);
        File_Labels((File_Type_Text == "BINTARN" ? "TARN version = " : "ORVA version = ") + File_Version_Text,
                    File_Size_In_Bytes, File_Time_And_Date,
                    Comment_Of_Header(reinterpret_cast<const std::uint8_t*>(&Orva_File_Header), sizeof Orva_File_Header));
        Update_Preview_Display();
        return;
      case -6: Nothing_To_Show("ERROR: The Tarn Data file is to old, can not read it"); return;
      case -5:
      case -2: Nothing_To_Show("ERROR: can't open the selected file"); return;
      case -3: Nothing_To_Show("ERROR: Not enough memory to read the selected file"); return;
      default: break;
    }
  }
  // 8. A comparison file, read by the comparison tool.
  if (Is_Selected(".cdp", Selected) && Disk_uti::Is_A_CDP_File(Of_Kind(".cdp")) == 0) {
    if (Services::File.Preview_CDP_File(Of_Kind(".cdp")) != 0) {
      Nothing_To_Show("ERROR: can not read the file");
      return;
    }
    Show("Pnl_GetFile_Info", true);
    Show("Pnl_GetFile_Channel_Info", false);
    File_Labels("CDP version = " + File_Version_Text, File_Size_In_Bytes, File_Time_And_Date,
                Comment_Of_File(Of_Kind(".cdp")));
    Repaint_Panel();
    return;
  }
  // 9. A beam-field file: its header shown and channel 1's block put in force (the
  // beam-field mode with it); accepting it reads the slices.
  if (Is_Selected(".ufd", Selected) && Disk_uti::Is_A_Kel_UFD_File(Of_Kind(".ufd")) >= 1) {
    Disk::TUfd_Image Img;
    String Why;
    if (Disk::Parse_UFD_File(ResolvePath(Of_Kind(".ufd")), AD_Vmax, Img, Why) != 0) {
      Nothing_To_Show(Why.empty() ? String("ERROR: can not read the file") : "ERROR: " + Why);
      return;
    }
    Disk::Ufd_Block_In_Force(Img);
    Beam_Field_Shown = true;
    Show("Pnl_GetFile_Info", true);
    Show("Pnl_GetFile_Channel_Info", false);
    File_Labels("Ufd version = " + Img.Version_Text, Img.File_Size, Img.File_Time, Img.Comment);
    Repaint_Panel();
    return;
  }
  // 10.
  Nothing_To_Show("The selected file is not a compatible KEL file");
}

void Install_Services() {
  Services::File.Create_GetFile_Browse = Create_GetFile_Browse;
  Services::File.Close_GetFile_Browse = Close_GetFile_Browse;
  Panels::Resize_Pnl_GetFile_Browse = Resize_Pnl_GetFile_Browse;
}

}  // namespace File_Browse
