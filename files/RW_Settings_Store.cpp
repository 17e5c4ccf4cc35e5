// RW_Settings: the store panel (where and under which name the recording is written).
#include <cstdlib>

#include "files/Disk.h"
#include "files/RW_Settings.h"
#include "files/RW_Settings_Internal.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Panels.h"
#include "state/Loss_Question.h"
#include "state/Services.h"

namespace RW_Settings {

using namespace Orva_Data;

using namespace Detail;

namespace {

String Edit_Text(const char* Name) {
  auto* E = Ctl<TEdit>(Name);
  return E ? E->Text() : String();
}

void Set_Edit_Text(const char* Name, const String& T) {
  if (auto* E = Ctl<TEdit>(Name)) E->SetText(T);
}

// The file name typed, without its extension.
String Without_Extension(const String& Name) {
  const String Ext = ExtractFileExt(Name);
  return Ext.empty() || Ext.size() == Name.size() ? Name : Name.substr(0, Name.size() - Ext.size());
}

int Ask(const String& Title, const String& L1, const String& L2, const String& Cancel, const String& Accept) {
  return Services::Info.Show_Info(Title, L1, L2, Cancel, Accept);
}

}  // namespace

bool Valid_Base_Name(const String& Base) {
  if (Base.empty() || Base == "." || Base == "..") return false;
  return Base.find('/') == String::npos && Base.find('\\') == String::npos;
}

String Store_File_Name(const String& Base) {
  // In the order Do_Store picks its writer: a comparison is written whatever the mode.
  if (CompPro_Mode & 1) return Base + ".cdp";
  if (Measured_Data == 6) return Base + ".ufd";
  return Base + ".bdd";
}

int Store_Measure_Settings() {
  const String Saved_Name = Last_Used_FileName;
  const String Saved_Dir = Data_Write_Directory;
  if (Measured_Data == 29) {
    Show("Btn_Ascii_Record_Statistic", false);
    Record_Format &= ~Integer{4};
  }
  auto* Pnl = Ctl<TNy_Panel>("Pnl_Store");
  Exit_Panel = 0;
  Panels::Show_Panel(Pnl);
  if (Measured_Data == 6) {
    Show("Pnl_Ascii_Stat_Setting", false);
    Record_Format = 1;
  } else {
    Show("Pnl_Ascii_Stat_Setting", true);
  }
  if (!DirectoryExists(ResolvePath(Data_Write_Directory))) Data_Write_Directory = HomeDirectory();
  Set_Edit_Text("Edit_Write_Dir_2", Data_Write_Directory);
  Set_Edit_Text("Edit_Filename_Save", Last_Used_FileName);
  if (Pnl == nullptr && Exit_Panel == 0) Exit_Panel = 2;  // no panel to answer
  while (Exit_Panel == 0) {
    if (Ctl<TEdit>("Edit_Write_Dir_2")) Data_Write_Directory = Edit_Text("Edit_Write_Dir_2");
    if (Ctl<TEdit>("Edit_Filename_Save")) Last_Used_FileName = Without_Extension(Edit_Text("Edit_Filename_Save"));
    Application->HandleMessage();
    if (Execution_Code == 1) return 2;
  }
  const int Answer = Exit_Panel;
  if (Answer != 1) {
    Last_Used_FileName = Saved_Name;
    Data_Write_Directory = Saved_Dir;
  }
  Panels::Hide_Panel(Pnl);
  if (Measured_Data == 6) Show("Pnl_Usf_Main", true);
  Show("Btn_Ascii_Record_Statistic", true);
  return Answer == 1 ? 0 : 2;
}

void Do_Store() {
  if (auto* B = Ctl<TNy_Button>("Btn_Pnl_Store_Accept")) B->SetStatus(Btn_Off);
  if (Ctl<TEdit>("Edit_Write_Dir_2")) Data_Write_Directory = Edit_Text("Edit_Write_Dir_2");
  if (Ctl<TEdit>("Edit_Filename_Save")) Last_Used_FileName = Without_Extension(Edit_Text("Edit_Filename_Save"));
  Exit_Panel = 0;
  const String Dir = ResolvePath(Data_Write_Directory);
  if (!DirectoryExists(Dir)) {
    if (Ask("Warning", "The selected directory does not exists", "Do you want to create it?", "No", "Yes") != 1) {
      Exit_Panel = 0;
      return;
    }
    if (!ForceDirectories(ToNativePath(Data_Write_Directory))) {
      Ask("Error", "Unable to create the new directory", "", "", "Continue");
      Exit_Panel = 0;
      return;
    }
    Ask("", "The selected directory has been created", "", "", "Continue");
  }
  Last_Used_FileName = Without_Extension(Last_Used_FileName);
  // The name the writer will use, found whatever its case; its existence is asked
  // about first, also for an empty name (the directory plus the extension alone).
  const String Target = IncludeTrailingPathDelimiter(ToNativePath(Data_Write_Directory)) +
                        Store_File_Name(Last_Used_FileName);
  if (FileExists(ResolvePath(Target))) {
    if (Services::Ask_Before_Loss("Warning", "The selected file alreday exists", "Do you want to relpace it?", "No",
                                        "Yes") != 1) {
      Exit_Panel = 0;
      return;
    }
  }
  if (!Valid_Base_Name(Last_Used_FileName)) {
    Ask("Warning", "No file name introduced", "", "", "Continue");
    Exit_Panel = 0;
    return;
  }
  // The comments go with the trigger panel's too (its automatic stores write them).
  if (auto* From = Ctl<TMemo>("Memo_Comments"))
    if (auto* To = Ctl<TMemo>("Trig_Memo_Comments")) To->SetText(From->Text());
  auto* Pnl = Ctl<TNy_Panel>("Pnl_Store");
  if (Pnl) Pnl->SetVisible(false);
  Disk::Links.Show_Progress("Recording ...");
  Disk::Links.Show_Wait_Panel(true);
  int R;
  if (CompPro_Mode & 1)
    R = Services::File.Record_CDP_File();
  else if (Measured_Data == 6) {
    Usf_Directory = Data_Write_Directory;  // the beam-field writer names its file from it
    R = Services::File.Record_UFD_File();
  } else
    R = Disk::Record_Measure();
  Disk::Links.Show_Wait_Panel(false);
  if (R == 0) {
    Exit_Panel = 1;
    return;
  }
  // Not written: the writer said why; the panel stays open with the recording whole.
  if (Pnl) Pnl->SetVisible(true);
  Exit_Panel = 0;
}

void Cancel_Store() {
  if (auto* B = Ctl<TNy_Button>("Btn_Pnl_Store_Cancel")) B->SetStatus(Btn_Off);
  Exit_Panel = 2;
}

}  // namespace RW_Settings
