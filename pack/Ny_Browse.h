// Browse button: a two-state button labelled "Browse" that owns a modal directory
// and file selection window. The window is built at each Open_Fiche_Browse, shown
// modally and destroyed again; besides choosing, it can create a new folder and name
// it in place. The chosen directory keeps the case of its name on disk.
#pragma once

#include "pack/Ny_Button.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TNy_Browse : public TNy_Button {
 public:
  explicit TNy_Browse(TComponent* AOwner = nullptr);
  ~TNy_Browse() override;
  String ClassName() const override { return "TNy_Browse"; }

  String Selected_Directory() const { return FSelected_Directory; }
  void SetSelected_Directory(const String& V) { FSelected_Directory = V; }
  String Selected_File() const { return FSelected_File; }
  void SetSelected_File(const String& V) { FSelected_File = V; }
  String Path_And_File() const { return FPath_And_File; }
  // Splits the path into Selected_Directory (with its final separator) and Selected_File.
  void SetPath_And_File(const String& V);
  String Path_And_File_Extension() const { return FPath_And_File_Extension; }
  String File_Extension() const { return FFile_Extension; }
  bool Show_Files_List() const { return FShow_Files_List; }
  void SetShow_Files_List(bool V) { FShow_Files_List = V; }
  String FilterType() const { return FFilterType; }
  void SetFilterType(const String& V) { FFilterType = V; }
  TColor Color_Legende() const { return FColor_Legende; }
  void SetColor_Legende(TColor V) { FColor_Legende = V; }
  bool Canceled() const { return FCanceled; }

  // Builds the selection window, shows it modally and destroys it when Accept or
  // Cancel closed it. Callers free the pointer from any panel confinement first.
  void Open_Fiche_Browse();
  // Removes the last component of a directory path (either separator); the parent
  // of a folder of the root is the root. A path without a separator is kept.
  static void GoBackDir(String& Dir);
  void DoInvalidate();

  // The window's parts, while it is open (nullptr otherwise).
  TForm* Fiche_Browse() const { return FFiche_Browse; }
  TDriveComboBox* Drive_List() const { return FDriveList; }
  TDirectoryListBox* Directory_List() const { return FDirectoryList; }
  TFileListBox* Files_List() const { return FFilesList; }
  TFilterComboBox* Filter_List() const { return FFilterList; }
  TEdit* New_Dir_Value() const { return FNewDirValue; }
  TNy_Button* Btn_Accept() const { return FBtn_Accept; }
  TNy_Button* Btn_Cancel() const { return FBtn_Cancel; }
  TNy_Button* Btn_New_Dir() const { return FBtn_New_Dir; }

  // The window's actions (bound to its buttons and to the naming edit box).
  void DoAccept();
  void DoCancel();
  void NewDir();
  void NewDirValueKeyPress(TObject* Sender, char& Key);
  void NewDirValueExit(TObject* Sender);

 protected:
  void Paint() override;

 private:
  void Build_Fiche();
  void Starting_Place();
  void Layout_Fiche();
  void End_New_Dir(bool Keep);
  void Free_Fiche();

  String FSelected_Directory;
  String FSelected_File;
  String FPath_And_File;
  String FPath_And_File_Extension;
  String FFile_Extension;
  bool FShow_Files_List = true;
  String FFilterType = "All files (*.*)|*.*";
  TColor FColor_Legende = 0xFFFFFF;
  bool FCanceled = false;

  TForm* FFiche_Browse = nullptr;
  TNy_Button* FBtn_Cancel = nullptr;
  TNy_Button* FBtn_Accept = nullptr;
  TNy_Button* FBtn_New_Dir = nullptr;
  TLabel* FLabelDrive = nullptr;
  TLabel* FLabelDirectory = nullptr;
  TLabel* FLabelFiles = nullptr;
  TLabel* FLabelFilter = nullptr;
  TDriveComboBox* FDriveList = nullptr;
  TDirectoryListBox* FDirectoryList = nullptr;
  TFileListBox* FFilesList = nullptr;
  TFilterComboBox* FFilterList = nullptr;
  TEdit* FNewDirValue = nullptr;
  TImage* FNewDirBitmap = nullptr;
  int FDirSelected = -1;
  // The folder made by the new-folder button and not yet named: the only folder
  // the window ever removes.
  String FCreated_Dir;
};

namespace Ny_Browse {
// A folder name typed by the operator: one plain name inside the current folder (not
// empty, no separator, no "..").
bool Valid_Folder_Name(const String& Name);
// Registers TNy_Browse (and the button) with the form loader (idempotent).
void Register_Classes();
}  // namespace Ny_Browse
