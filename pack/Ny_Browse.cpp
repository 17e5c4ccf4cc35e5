/*
 * A button that opens a modal chooser for a directory and a file, and keeps the chosen directory,
 * file, extension and full path for its owner. Open_Fiche_Browse builds the form, points its lists
 * at the stored directory and file, lays them out and shows the form modally. Accept or Cancel
 * sets the modal result, and the form is then freed, so FFiche_Browse is non-null only while the
 * dialog is open. Resizing the form repaints this button, and its Paint lays the form out again.
 * While FCreated_Dir is non-empty a new folder is waiting for its name, and Accept, Cancel and the
 * close of the modal form all end it through End_New_Dir.
 */
#include "pack/Ny_Browse.h"

#include <mutex>

#include "platform/vcl/FormLoader.h"
#include "platform/win/Paths.h"

using Ny_Browse::Valid_Folder_Name;

namespace {
bool Is_Separator(char c) { return c == '/' || c == '\\'; }
// Puts one "/" between directory and name unless the directory already ends in a separator:
// "C:/data" and "C:/data/" both give "C:/data/run", and an empty directory gives "/run".
String Join(const String& Dir, const String& Name) {
  return !Dir.empty() && Is_Separator(Dir.back()) ? Dir + Name : Dir + "/" + Name;
}
const char* const New_Folder = "New Folder";
constexpr int Button_W = 80, Button_H = 25;

// The common look of the browse button and of the dialog's Accept and Cancel: 80 by 25 pixels,
// released, with the caption inside.
void Setup_Dialog_Button(TNy_Button* B, const String& Caption) {
  B->SetWidth_Button(Button_W);
  B->SetHeight_Button(Button_H);
  B->SetStatus(Btn_Off);
  B->SetColor_Button_Off(0x906560);
  B->SetCaption(Caption);
  B->SetCaption_Pos(T_Inside);
  B->SetCaption_Yofs(-2);
  B->SetCaption_Height(-16);
  B->SetCaption_Color(clWhite);
}
}  // namespace

TNy_Browse::TNy_Browse(TComponent* AOwner) : TNy_Button(AOwner) {
  Setup_Dialog_Button(this, "Browse");
}

// Frees the form if it still exists.
TNy_Browse::~TNy_Browse() { Free_Fiche(); }

// Splits at the last separator and keeps the separator on the directory: "C:/data/run.txt" gives
// "C:/data/" and "run.txt". With no separator the directory is empty and the whole string is the
// file.
void TNy_Browse::SetPath_And_File(const String& V) {
  std::size_t i = V.size();
  while (i > 0 && !Is_Separator(V[i - 1])) --i;
  FSelected_Directory = V.substr(0, i);
  FSelected_File = V.substr(i);
}

// Cuts Dir back to its parent in place, skipping a separator in last position: "C:/data/new" and
// "C:/data/new/" both give "C:/data", and "/data" gives the root "/". Strings under two
// characters, and strings with no earlier separator, are left unchanged.
void TNy_Browse::GoBackDir(String& Dir) {
  if (Dir.size() < 2) return;
  std::size_t i = Dir.size() - 1;  // from the second-last character backwards
  while (i > 0 && !Is_Separator(Dir[i - 1])) --i;
  if (i == 0) return;
  String Parent = Dir.substr(0, i - 1);
  if (Parent.empty()) Parent = Dir.substr(0, 1);  // the root
  Dir = Parent;
}

// The form's OnResize lands here, and the repaint reaches Paint, which lays the open form out
// again.
void TNy_Browse::DoInvalidate() { Repaint(); }

void TNy_Browse::Paint() {
  TNy_Button::Paint();
  if (FFiche_Browse) Layout_Fiche();
}

// Creates the form and its controls with the form as owner and stores them in the fields that
// Free_Fiche clears. Positions depend on the controls above, so controls are made top to bottom;
// the left edges of the files list and of the filter are set only in Layout_Fiche.
void TNy_Browse::Build_Fiche() {
  TForm* F = FFiche_Browse = new TForm(nullptr);
  F->SetBorderStyle(bsSizeable);
  F->SetBorderIcons(0);  // closed only by Accept or Cancel
  F->SetCaption("Directory and file selection");
  F->SetClientWidth(400);
  F->SetClientHeight(500);
  // Centred when a screen is known, otherwise the form keeps its default place.
  if (Screen) {
    F->SetLeft((Screen->Width() - F->Width()) / 2);
    F->SetTop((Screen->Height() - F->Height()) / 2);
  }
  F->SetColor(0x704840);
  F->OnResize = [this](TObject*) { DoInvalidate(); };

  auto Label = [&](const String& Text) {
    auto* L = new TLabel(F);
    L->SetParent(F);
    L->SetCaption(Text);
    L->Font()->SetColor(Caption_Color());
    L->FontChanged();
    return L;
  };

  FBtn_Cancel = new TNy_Button(F);
  FBtn_Cancel->SetParent(F);
  Setup_Dialog_Button(FBtn_Cancel, "Cancel");
  FBtn_Cancel->SetAllow_MO_Change(false);
  FBtn_Cancel->SetAllow_MC_Change(false);
  FBtn_Cancel->SetLeft(10);
  FBtn_Cancel->SetTop(F->ClientHeight() - 5 - Button_H);
  FBtn_Cancel->OnChange_State = [this](TObject*) { DoCancel(); };

  FLabelDrive = Label("Drive");
  FLabelDrive->SetLeft(10);
  FLabelDrive->SetTop(10);
  FDriveList = new TDriveComboBox(F);
  FDriveList->SetParent(F);
  FDriveList->SetBounds(10, FLabelDrive->Height() + 10, 150, FDriveList->Height());

  FLabelDirectory = Label("Directory");
  FLabelDirectory->SetLeft(10);
  FLabelDirectory->SetTop(FDriveList->Top() + FDriveList->Height() + 10);
  FDirectoryList = new TDirectoryListBox(F);
  FDirectoryList->SetParent(F);
  FDirectoryList->SetLeft(10);
  FDirectoryList->SetTop(FLabelDirectory->Top() + FLabelDirectory->Height() + 10);

  FBtn_Accept = new TNy_Button(F);
  FBtn_Accept->SetParent(F);
  Setup_Dialog_Button(FBtn_Accept, "Accept");
  FBtn_Accept->SetAllow_MO_Change(false);
  FBtn_Accept->SetAllow_MC_Change(false);
  FBtn_Accept->SetLeft(10 + Button_W + 10);
  FBtn_Accept->SetTop(FBtn_Cancel->Top());
  FBtn_Accept->OnChange_State = [this](TObject*) { DoAccept(); };

  FLabelFiles = Label("Files");
  FLabelFiles->SetTop(10);
  FFilesList = new TFileListBox(F);
  FFilesList->SetParent(F);
  FFilesList->SetShowGlyphs(true);
  FFilesList->SetTop(FLabelFiles->Top() + FLabelFiles->Height() + 10);

  FLabelFilter = Label("File type filter");
  FFilterList = new TFilterComboBox(F);
  FFilterList->SetParent(F);
  FFilterList->SetFileList(FFilesList);
  FFilterList->SetFilter(FFilterType);

  FBtn_New_Dir = new TNy_Button(F);
  FBtn_New_Dir->SetParent(F);
  // Every colour of this button is the form's own, so only its picture or caption stands out.
  FBtn_New_Dir->SetColor_Button_Off(0x704840);
  FBtn_New_Dir->SetColor_Button_On(0x704840);
  FBtn_New_Dir->SetColor_Ground(0x704840);
  FBtn_New_Dir->SetColor_BorderTL(0x704840);
  FBtn_New_Dir->SetColor_BorderBR(0x704840);
  FBtn_New_Dir->SetAllow_MO_Change(false);
  FBtn_New_Dir->SetImage_Name_On("New_Repertoire_32X32");
  FBtn_New_Dir->SetImage_Name_Off("New_Repertoire_32X32");
  FBtn_New_Dir->SetImage_Size(32);
  FBtn_New_Dir->SetImage_Visible(true);
  FBtn_New_Dir->SetImage_Position(On_Center);
  FBtn_New_Dir->SetWidth_Button(50);
  FBtn_New_Dir->SetHeight_Button(40);
  {
    // Without the picture the button still has to be found: a short caption.
    TBitmap Probe;
    if (!Ny_Load_Picture("New_Repertoire_32X32", Probe)) {
      FBtn_New_Dir->SetCaption("New");
      FBtn_New_Dir->SetCaption_Pos(T_Inside);
      FBtn_New_Dir->SetCaption_Height(-14);
      FBtn_New_Dir->SetCaption_Color(Caption_Color());
    }
  }
  FBtn_New_Dir->SetLeft(FDriveList->Left() + FDriveList->Width() + 5);
  FBtn_New_Dir->SetTop(FDriveList->Top() - 15);
  FBtn_New_Dir->OnChange_State = [this](TObject*) { NewDir(); };

  FNewDirValue = new TEdit(F);
  // The edit box and the folder picture are children of the directory list, so the row rectangles
  // that NewDir gives them are in the list's coordinates.
  FNewDirValue->SetParent(FDirectoryList);
  FNewDirValue->SetBorderStyle(bsSingle);
  FNewDirValue->SetVisible(false);
  FNewDirValue->OnKeyPress = [this](TObject* S, char& Key) { NewDirValueKeyPress(S, Key); };
  FNewDirValue->OnExit = [this](TObject* S) { NewDirValueExit(S); };
  FNewDirBitmap = new TImage(F);
  FNewDirBitmap->SetParent(FDirectoryList);
  FNewDirBitmap->SetVisible(false);
  FNewDirBitmap->SetAutoSize(true);
  {
    TBitmap Folder;
    if (Ny_Load_Picture("REPERTOIRE", Folder)) FNewDirBitmap->Picture()->SetImage(Folder.Image());
  }

  // The lists are chained drive, then directories, then files, once all three exist.
  FFilesList->Items()->Clear();
  FDriveList->SetDirList(FDirectoryList);
  FDirectoryList->SetFileList(FFilesList);
}

void TNy_Browse::Starting_Place() {
  if (!FSelected_Directory.empty() && DirectoryExists(FSelected_Directory)) {
    const String Dir = NormalizeDirectory(ResolvePath(FSelected_Directory));
    FDriveList->SetDrive(Dir);
    FDirectoryList->SetDirectory(Dir);
    // A stored file that is missing from that directory leaves the files list with no selection.
    if (!FSelected_File.empty() && FileExists(Join(Dir, FSelected_File)))
      FFilesList->SetFileName(FSelected_File);
    else
      FFilesList->SetItemIndex(-1);
    return;
  }
  // No such directory: the root of the drive that holds the program.
  const String Root = DriveOf(ProgramDirectory());
  // Overwritten even if the dialog is then cancelled.
  FSelected_Directory = Root;
  FDriveList->SetDrive(Root);
  FDirectoryList->SetDirectory(Root);
  FFilesList->SetItemIndex(-1);
}

// Places the controls from the client size of the form, on opening, after each resize and after a
// new folder is started or ended. With a client 400 pixels wide and the files list shown, the
// directory list is 190 wide and ends at 200, and the files list starts at 220 and is 170 wide.
void TNy_Browse::Layout_Fiche() {
  TForm* F = FFiche_Browse;
  const int C = F->ClientWidth(), H = F->ClientHeight();
  FBtn_Cancel->SetLeft(10);
  FBtn_Cancel->SetTop(H - 5 - Button_H);
  FBtn_Accept->SetLeft(10 + Button_W + 10);
  FBtn_Accept->SetTop(H - 5 - Button_H);
  // No list height goes below 20 pixels, however small the form is made.
  FDirectoryList->SetHeight(std::max(20, H - FDirectoryList->Top() - FLabelDirectory->Top() - 10));
  FDirectoryList->SetWidth(FShow_Files_List ? C / 2 - 10 : C - 20);
  const int Dir_Right = FDirectoryList->Left() + FDirectoryList->Width();
  const int Dir_Bottom = FDirectoryList->Top() + FDirectoryList->Height();
  FLabelFiles->SetLeft(Dir_Right + 20);
  FFilesList->SetLeft(Dir_Right + 20);
  FFilesList->SetWidth(std::max(20, C - FFilesList->Left() - 10));
  FFilesList->SetHeight(std::max(20, Dir_Bottom - FFilesList->Top()));
  FLabelFilter->SetLeft(FFilesList->Left());
  FLabelFilter->SetTop(FFilesList->Top() + FFilesList->Height() + 10);
  FFilterList->SetLeft(FFilesList->Left());
  FFilterList->SetTop(FLabelFilter->Top() + FLabelFilter->Height() + 10);
  FFilterList->SetWidth(FFilesList->Width());
  for (TControl* Part : std::initializer_list<TControl*>{FLabelFiles, FFilesList, FLabelFilter, FFilterList})
    Part->SetVisible(FShow_Files_List);
  // NewDir clears the selection of the directory list, so this hides the New Folder button while a
  // name is typed.
  FBtn_New_Dir->SetVisible(FDirectoryList->ItemIndex() >= 0);
}

void TNy_Browse::Open_Fiche_Browse() {
  // ShowModal below blocks, so a second call while the form is open does nothing.
  if (FFiche_Browse) return;  // already open
  Build_Fiche();
  Starting_Place();
  Layout_Fiche();
  FBtn_Accept->SetStatus(Btn_Off);
  FBtn_Cancel->SetStatus(Btn_Off);
  // Closed otherwise than by Accept (the window manager's close): cancelled.
  if (FFiche_Browse->ShowModal() != mrOk) {
    SetStatus(Btn_Off);
    FCanceled = true;
  }
  if (!FCreated_Dir.empty()) End_New_Dir(false);  // closed while a new folder was being named
  Free_Fiche();
}

// Clears every control pointer before deleting the form, so that Paint and NewDirValueExit, which
// test these pointers, see the dialog closed even while the form's children are destroyed.
void TNy_Browse::Free_Fiche() {
  if (!FFiche_Browse) return;
  TForm* F = FFiche_Browse;
  FFiche_Browse = nullptr;
  FBtn_Cancel = FBtn_Accept = FBtn_New_Dir = nullptr;
  FLabelDrive = FLabelDirectory = FLabelFiles = FLabelFilter = nullptr;
  FDriveList = nullptr;
  FDirectoryList = nullptr;
  FFilesList = nullptr;
  FFilterList = nullptr;
  FNewDirValue = nullptr;
  FNewDirBitmap = nullptr;
  delete F;
}

void TNy_Browse::DoAccept() {
  if (!FFiche_Browse) return;
  // A new folder still waiting for its name is removed, not kept, before the selection is read.
  if (!FCreated_Dir.empty()) End_New_Dir(false);
  FSelected_Directory = FDirectoryList->Directory();
  const String File = FFilesList->FileName();
  std::size_t Slash = File.size();
  while (Slash > 0 && !Is_Separator(File[Slash - 1])) --Slash;
  FSelected_File = File.substr(Slash);
  // The extension runs from the last dot, dot included. For File "C:/data/run.txt" this gives
  // "run.txt", ".txt", Path_And_File "C:/data/run" and the whole string again with the extension.
  // A name with no dot has an empty extension.
  const std::size_t Dot = FSelected_File.rfind('.');
  FFile_Extension = Dot == String::npos ? String() : FSelected_File.substr(Dot);
  FPath_And_File = File.substr(0, File.size() - FFile_Extension.size());
  FPath_And_File_Extension = FPath_And_File + FFile_Extension;
  SetStatus(Btn_Off);
  FCanceled = false;
  // mrOk is the only result that Open_Fiche_Browse does not treat as cancelled.
  FFiche_Browse->SetModalResult(mrOk);
}

void TNy_Browse::DoCancel() {
  if (!FFiche_Browse) return;
  if (!FCreated_Dir.empty()) End_New_Dir(false);
  SetStatus(Btn_Off);
  FCanceled = true;
  FFiche_Browse->SetModalResult(mrCancel);
}

// Makes "New Folder" in the current directory at once and opens an edit box over its row to rename
// it. The button is released first so that it can be pressed again.
void TNy_Browse::NewDir() {
  FBtn_New_Dir->SetStatus(Btn_Off);
  if (!FFiche_Browse || !FCreated_Dir.empty()) return;
  FDirectoryList->OpenCurrent();
  const String Dir = FDirectoryList->Directory();
  const String Target = Join(Dir, New_Folder);
  // Only a folder made here may be removed again: an existing "New Folder" is left alone.
  if (!CreateDir(Target)) return;
  FCreated_Dir = Target;
  FDirectoryList->SetDirectory(Target);
  // The row of the new folder is kept in FDirSelected, then deselected.
  const int Row = FDirectoryList->ItemIndex();
  TRect R = FDirectoryList->ItemRect(Row);
  FDirSelected = Row;
  FDirectoryList->SetItemIndex(-1);
  // The picture moves 3 pixels right per entry of the list: with 4 entries it starts 12 pixels
  // right of the row.
  const int Image_Left = R.Left + 3 * FDirectoryList->Count();
  FNewDirBitmap->SetBounds(Image_Left, R.Top, FNewDirBitmap->Picture()->Width(), FNewDirBitmap->Picture()->Height());
  FNewDirBitmap->SetVisible(!FNewDirBitmap->Picture()->Empty());
  // The edit box starts after the picture, or at the row's left edge when no picture was loaded,
  // and is at least 60 pixels wide.
  R.Left = FNewDirBitmap->Picture()->Empty() ? R.Left : Image_Left + FNewDirBitmap->Width();
  FNewDirValue->SetText(New_Folder);
  FNewDirValue->SetBounds(R.Left, R.Top, std::max(60, R.Right - R.Left), R.Height() + 4);
  FNewDirValue->SetVisible(true);
  FNewDirValue->SetFocus();
  FNewDirValue->SelectAll();
  Layout_Fiche();
}

void TNy_Browse::End_New_Dir(bool Keep) {
  const String Created = FCreated_Dir;
  // Without this, the hiding of the edit box below would call this method again through
  // NewDirValueExit.
  FCreated_Dir.clear();  // first: hiding the edit box below reports its exit
  String Parent = Created;
  GoBackDir(Parent);
  // Trimmed, so a name of spaces only becomes empty and is rejected.
  const String Name = Trim(FNewDirValue->Text());
  FNewDirValue->SetVisible(false);
  FNewDirBitmap->SetVisible(false);
  // Kept with a valid name that has not changed, the folder stays. Otherwise it is removed, and a
  // valid kept name is used if that folder exists, or created if not, so "C:/data/New Folder"
  // typed as "Run 12" ends as "C:/data/Run 12". A discard, or an invalid name, returns the list to
  // the parent directory.
  if (Keep && Valid_Folder_Name(Name) && Join(Parent, Name) == Created) {
    FDirectoryList->SetDirectory(Created);  // the name it already has
  } else {
    RemoveDir(Created);  // only ever the folder made here, and only while empty
    const String Target = Join(Parent, Name);
    if (Keep && Valid_Folder_Name(Name) && (DirectoryExists(Target) || CreateDir(Target)))
      FDirectoryList->SetDirectory(ResolvePath(Target));
    else
      FDirectoryList->SetDirectory(Parent);
  }
  FDirectoryList->Update();
  if (FFiche_Browse) Layout_Fiche();
}

// Enter keeps the typed name and Escape discards the folder, and the key is zeroed so the edit box
// does nothing more with it. Other keys type as usual.
void TNy_Browse::NewDirValueKeyPress(TObject* Sender, char& Key) {
  if (FCreated_Dir.empty()) return;
  if (Key == VK_RETURN) {
    Key = 0;
    End_New_Dir(true);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    End_New_Dir(false);
  }
}

// Focus leaving the edit box discards the new folder.
void TNy_Browse::NewDirValueExit(TObject* Sender) {
  if (!FCreated_Dir.empty() && FNewDirValue && FNewDirValue->Visible()) End_New_Dir(false);
}

bool Ny_Browse::Valid_Folder_Name(const String& Name) {
  // Rejects an empty name, ".", any name containing "..", such as "a..b", and any name with a
  // separator or a NUL character.
  if (Name.empty() || Name == "." || Name.find("..") != String::npos) return false;
  for (char c : Name)
    if (Is_Separator(c) || c == '\0') return false;
  return true;
}

void Ny_Browse::Register_Classes() {
  // Registration runs once, however often this is called. The button class is registered first,
  // because the published list of TNy_Browse builds on "TNy_Button".
  static std::once_flag Once;
  std::call_once(Once, [] {
    Ny_Button::Register_Classes();
    RegisterControlClass("TNy_Browse", [](TComponent* Owner) -> TControl* { return new TNy_Browse(Owner); });
    TPublish<TNy_Browse>("TNy_Browse", "TNy_Button")
        .Text(ORVA_PROP(TNy_Browse, Selected_Directory))
        .Text(ORVA_PROP(TNy_Browse, Selected_File))
        .Text(ORVA_PROP(TNy_Browse, Path_And_File))
        .Boolean(ORVA_PROP(TNy_Browse, Show_Files_List))
        .Text(ORVA_PROP(TNy_Browse, FilterType))
        .Color(ORVA_PROP(TNy_Browse, Color_Legende))
        .Event("OnCLick", &TNy_Browse::OnClick);
  });
}
