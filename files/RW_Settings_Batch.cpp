// RW_Settings: the batch update of a directory of data files.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/Kel_Init.h"
#include "files/Disk.h"
#include "files/Disk_Probe.h"
#include "files/Disk_Read.h"
#include "files/RW_Settings.h"
#include "files/RW_Settings_Internal.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/text/SysUtils.h"
#include "platform/win/Paths.h"
#include "state/Panels.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace RW_Settings {

using namespace Orva_Data;

using namespace Detail;

namespace {

bool Dir_Exists(const String& D) { return !D.empty() && DirectoryExists(ResolvePath(D)); }

void Add_Line(const String& Line) {
  if (auto* L = Ctl<TListBox>("Info_Update_Files")) L->Items()->Add(Line);
  Services::Info.Err_Log(0, "Update files: " + Line);
}

void Set_Title(const String& T) {
  if (auto* L = Ctl<TLabel>("Lbl_Update_Files_Proc_Title")) L->SetCaption(T);
}

// Pumps messages until a button of the panel answers; false when the program closes.
bool Wait_Answer() {
  while (Exit_Panel == 0) {
    Application->HandleMessage();
    if (Execution_Code == 1) return false;
  }
  return true;
}

String Edit_Text(const char* Name, const String& Default) {
  auto* E = Ctl<TEdit>(Name);
  return E ? E->Text() : Default;
}

// Why a data file could not be read, after the reader's answer.
String Read_Failure(int Code) {
  switch (Code) {
    case -2: return "     Failed: the file can not be read";
    case -3: return "     Failed: the file is damaged or the memory is too small";
    case -5: return "     Failed: the profiles contain unknown information";
    case -6: return "     Failed: the Tarn data file is to old";
    case -8: return "     Failed: unknown type of data file";
    case -9: return "     Failed: raw data (IQ) files are not converted";
    case -20:
    case -21: return "     Failed: the Tarn data file can not be translated";
    default: return "     Failed";
  }
}

// A file named as a data file (".BDD") that is not one: the lines that say it is
// left as it is, and why.
std::vector<String> Not_Converted(const String& Path, const String& Name) {
  if (UpperCase(ExtractFileExt(Name)) != ".BDD") return {};
  std::error_code Ec;
  const bool Empty = std::filesystem::file_size(ResolvePath(Path), Ec) == 0 && !Ec;
  return {"Not converted: " + Name,
          Empty ? String("     The file is empty") : String("     Not a data file of this program")};
}

// One data file read and written again; the line that reports it.
String Update_One(const String& Name, const String& Src, const String& Dest) {
  try {
    Data_Read_Directory = Src;
    if (const int R = Disk::Read_Measure(0); R < 0) return Read_Failure(R);
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    Current_Channel = std::max(1, Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro));
    Cine_Mode = true;
    Kel_Init::Update_And_Restart();
    Data_Write_Directory = Dest;
    return Disk::Record_Measure() == 0 ? "     Done successfully" : "Failed";
  } catch (...) {
    Services::Info.Err_Log(0, "In Select_Files_To_Update_And_Update: " + Name + " could not be updated");
    return "     Failed";
  }
}

}  // namespace

std::vector<String> Files_Of_Directory(const String& Dir) {
  std::vector<String> Names;
  std::error_code Ec;
  for (const auto& E : std::filesystem::directory_iterator(ResolvePath(Dir), Ec)) {
    std::error_code Ec2;
    if (E.is_regular_file(Ec2)) Names.push_back(E.path().filename().string());
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

void Select_Files_To_Update_And_Update() {
  const String Saved_Read = Data_Read_Directory, Saved_Write = Data_Write_Directory, Saved_Name = Last_Used_FileName,
               Saved_Chosen = Chosen_File;
  Exit_Panel = 0;
  Show("Pnl_Recorder", false);
  if (auto* B = Ctl<TNy_Button>("Btn_Ascii_Add_Update_Files")) B->SetStatus((Record_Format & 2) ? Btn_On : Btn_Off);
  if (auto* B = Ctl<TNy_Button>("Btn_Ascii_Stat_Update_Files")) B->SetStatus((Record_Format & 4) ? Btn_On : Btn_Off);
  auto* Pnl = Ctl<TNy_Panel>("Pnl_Update_Files");
  Panels::Show_Panel(Pnl);
  // A source or destination not chosen yet (or gone) starts at the folder of the last
  // file read or stored, else at the user's home.
  auto Start = [](const String& Last) { return Dir_Exists(Last) ? Last : HomeDirectory(); };
  if (!Dir_Exists(Update_Src_Directory)) Update_Src_Directory = Start(Data_Read_Directory);
  if (!Dir_Exists(Update_Dest_Directory)) Update_Dest_Directory = Start(Data_Write_Directory);
  if (auto* E = Ctl<TEdit>("Edit_Src_Update_Files")) E->SetText(Update_Src_Directory);
  if (auto* E = Ctl<TEdit>("Edit_Dest_Update_Files")) E->SetText(Update_Dest_Directory);
  bool Run = false;
  for (;;) {
    if (!Wait_Answer()) return;
    if (Exit_Panel != 1) break;
    Update_Src_Directory = Edit_Text("Edit_Src_Update_Files", Update_Src_Directory);
    if (!Dir_Exists(Update_Src_Directory)) {
      Services::Info.Show_Info("ERROR", "The source directory does not exist", "Please select a valid directory", "",
                               "Continue");
      Exit_Panel = 0;
      continue;
    }
    Update_Dest_Directory = Edit_Text("Edit_Dest_Update_Files", Update_Dest_Directory);
    if (!Dir_Exists(Update_Dest_Directory)) {
      Services::Info.Show_Info("ERROR", "The destination directory does not exist", "Please select a valid directory",
                               "", "Continue");
      Exit_Panel = 0;
      continue;
    }
    Run = true;
    break;
  }
  Panels::Hide_Panel(Pnl);
  if (Run) {
    auto* Progress = Ctl<TNy_Panel>("Pnl_Update_Files_Progress");
    // A modal panel: in front of everything the refresh raises, the pointer held in it.
    if (Progress) Panels::Show_Panel(Progress);
    if (auto* L = Ctl<TListBox>("Info_Update_Files")) L->Items()->Clear();
    Show("Btn_Update_Files_Proc_Cancel", false);
    Set_Title("Processing ...");
    const String Src = Update_Src_Directory, Dest = Update_Dest_Directory;
    const String Src_Native = IncludeTrailingPathDelimiter(ToNativePath(Src));
    // The list is taken first: the outputs written into the source directory are
    // never processed again.
    const std::vector<String> Names = Files_Of_Directory(Src);
    Batch_Process_In_Progress = true;
    for (const String& Name : Names) {
      if (Disk_uti::Is_A_Kel_Binary_File(Src_Native + Name) == 0) {
        for (const String& Line : Not_Converted(Src_Native + Name, Name)) Add_Line(Line);
        continue;
      }
      Uti::Choose_File(Src_Native + Name);  // this file, not a twin of another case
      Add_Line("Processing: " + Last_Used_FileName);
      Application->ProcessMessages();
      Add_Line(Update_One(Name, Src, Dest));
      if (Execution_Code == 1) break;
    }
    Batch_Process_In_Progress = false;
    Exit_Panel = 0;
    Show("Btn_Update_Files_Proc_Cancel", true);
    Set_Title("Done");
    const bool Open = Wait_Answer();
    if (Progress) Panels::Hide_Panel(Progress);
    Cine_Mode = false;
    Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
    Uti::Allocate_memory(static_cast<std::int64_t>(Nbytes_By_Profile) * Nb_Profiles_Max);
    if (!Open) return;
  }
  Panels::Free_Mouse_From_Panel();
  Data_Read_Directory = Saved_Read;
  Data_Write_Directory = Saved_Write;
  Last_Used_FileName = Saved_Name;
  Chosen_File = Saved_Chosen;
}

}  // namespace RW_Settings
