// RW_Settings: the file panel (which recording, parameters, beam field or comparison
// is read back) and what follows the choice.
#include <optional>

#include "engine/Kel_Init.h"
#include "engine/Us_Field.h"
#include "engine/execute.h"
#include "files/Disk.h"
#include "files/Disk_Probe.h"
#include "files/Disk_Read.h"
#include "files/File_Browse.h"
#include "files/RW_Settings.h"
#include "files/RW_Settings_Internal.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace RW_Settings {

using namespace Orva_Data;
using namespace Detail;

namespace {

enum class TPurpose { Data, Settings, Beam_Field, Comparison, Comparison_Source };

TPurpose Purpose() {
  if ((CompPro_Mode & 1) && (CompPro_Mode & 2)) return TPurpose::Comparison_Source;
  if (CompPro_Mode & 1) return TPurpose::Comparison;
  if (Read_Only_Settings) return TPurpose::Settings;
  if (Measured_Data == 6) return TPurpose::Beam_Field;
  return TPurpose::Data;
}

void Message(const String& Title, const String& L1, const String& L2) {
  Services::Info.Show_Info(Title, L1, L2, "", "Continue");
}

void Renew_Memory() {
  Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
  Uti::Allocate_memory(static_cast<std::int64_t>(Nbytes_By_Profile) * Nb_Profiles_Max);
}

void Restart() {
  if (Execution_Code != 1) Execution_Code = 2;
}

int Read_Data_File() {
  const int R = Disk::Read_Measure(0);
  if (R == 0) {
    Cine_Mode = true;
    Cine_Run_Mode = (Cine_Run_Mode & ~Integer{15}) | 12;
    Services::Window.Btn_Status_In_Cine_Mode(true);
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    Current_Channel = std::max(1, Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro));
    if (auto* L = Ctl<TLabel>("Lbl_Cine_FileName")) L->SetCaption("Playing : " + Last_Used_FileName);
  }
  return R;
}

// The purpose the panel was opened for, while it is open: what a cancel goes back to.
std::optional<TPurpose> Opened_For;

// The purpose of an accepted choice, decided when it is accepted: the preview of a
// beam-field file has put its parameters (the beam-field mode) in force, and a
// beam-field file chosen for playback opens the beam-field tool. Only the file the
// preview described decides it: a mode left in force by an earlier preview does not.
TPurpose Accepted_Purpose(TPurpose Opened) {
  const TPurpose P = Purpose();
  if (P != TPurpose::Data && P != TPurpose::Beam_Field) return P;
  return Opened == TPurpose::Beam_Field || File_Browse::Beam_Field_File_Shown() ? TPurpose::Beam_Field
                                                                                 : TPurpose::Data;
}

// The beam-field tool on the file chosen (the file panel already hidden): its slices
// read and listed under its name, its panel shown. Entering: the tool was not open
// (the file command), and is entered as its own command enters it. False when the
// file could not be read or the tool refused (it has been said why) and the tool is
// left again.
bool Open_Beam_Field_File(bool Entering) {
  Usf_Directory = Data_Read_Directory;  // the reader's directory
  const String Path = Uti::Chosen_File_Path(Usf_Directory, ".ufd");
  if (Disk_uti::Is_A_Kel_UFD_File(Path) < 1) {
    Message("ERROR", "The beam-field file cannot be read", "The file has changed or is gone");
    return false;
  }
  if (Entering) {
    // From the live state: the file command's push comes back first (the preview has
    // put the file's block in force); a replay is left by the entry itself.
    // The file chosen stays chosen: a pop brings back the name of its time.
    const String Chosen = Last_Used_FileName;
    if (!Cine_Mode) Parameter::Recall_Saved_Kel_State();
    const int Entered = Execute::Enter_Beam_Field_Tool();
    Last_Used_FileName = Chosen;
    if (Entered != 0) return false;
  }
  if (const int R = Entering ? Us_Field::Usf_Read_File() : Us_Field::Usf_Recall_From_File(); R != 0) {
    // Nothing of the file is kept: the store and the panel the tool's start showed go,
    // nothing asked (-1 from the recall: the tool did not start); the state the entry
    // pushed comes back.
    if (R != -1 || Entering) {
      Usf_Saved_Done = true;
      Us_Field::Usf_Exit();
    }
    if (Entering) Parameter::Recall_Saved_Kel_State();
    return false;
  }
  Measured_Data = 6;
  Show("Pnl_Usf_Main", true);
  Restart();
  return true;
}

}  // namespace

void Accept_GetFile() {
  if (auto* B = Ctl<TNy_Button>("Btn_Pnl_GetFile_Accept")) B->SetStatus(Btn_Off);
  auto* Files = Ctl<TFileListBox>("Files_List");
  const String Path = Files ? Files->FileName() : String();
  if (Path.empty()) return;  // no file chosen: the panel stays open
  Data_Read_Directory = ExtractFileDir(Path);
  Uti::Choose_File(Path);
  Exit_Panel = 1;
}

void Cancel_GetFile() {
  if (auto* B = Ctl<TNy_Button>("Btn_Pnl_GetFile_Cancel")) B->SetStatus(Btn_Off);
  if (!(CompPro_Mode & 1)) {
    if (Cine_Mode) {
      // Playback goes on: the simulated instrument's identity and limits come back
      // first (the replayed file, read again, may set its own).
      if (Simul) Pld_Signature = Kel_Init::Simulated_Signature(Kel_Model_Simul != 0 ? Kel_Model_Simul : Kel_Model);
      Services::Engine.Instal_Options();
    } else if (Opened_For.value_or(Purpose()) != TPurpose::Beam_Field) {
      // The live state its opener pushed (the beam-field tool pushes none), whatever
      // the preview of the files seen meanwhile put in force.
      Parameter::Recall_Saved_Kel_State();
    }
  }
  Exit_Panel = 2;
}

int Select_File_To_Read() {
  Show("Pnl_Recorder", false);
  const String Saved_Name = Last_Used_FileName, Saved_Dir = Data_Read_Directory, Saved_Chosen = Chosen_File;
  TPurpose P = Purpose();
  Opened_For = P;
  String Title = "Get file", Ext = ".bdd";
  Filters_Type = "(*.BDD)|*.BDD|  (*.*)|*.*";
  switch (P) {
    case TPurpose::Comparison: Title = "Get a comparaison file (*.CDP)"; Filters_Type = "(*.CDP)|*.CDP|  (*.*)|*.*"; Ext = ".cdp"; break;
    case TPurpose::Comparison_Source: Title = "Get a source file (*.BDD)"; break;
    case TPurpose::Settings: Title = "Read parameters from file"; if (Measured_Data == 6) Filters_Type = "(*.UFD)|*.UFD|", Ext = ".ufd"; break;
    case TPurpose::Beam_Field: Filters_Type = "(*.UFD)|*.UFD|"; Ext = ".ufd"; break;
    case TPurpose::Data:
      // Data files and beam-field files alike: a stored beam field is opened again
      // from here.
      Filters_Type = "(*.BDD, *.UFD)|*.BDD;*.UFD|  (*.*)|*.*";
      break;
  }
  if (auto* L = Ctl<TLabel>("Lbl_Pnl_GetFile")) L->SetCaption(Title);
  auto* Pnl = Ctl<TNy_Panel>("Pnl_GetFile");
  Exit_Panel = 0;
  Panels::Size_Panel_GetFile();
  Panels::Show_Panel(Pnl);
  File_Browse::Open_GetFile_Browse(Ext);
  if (Pnl == nullptr && Exit_Panel == 0) Exit_Panel = 2;
  while (Exit_Panel == 0) {
    Application->HandleMessage();
    if (Execution_Code == 1) {
      Opened_For.reset();
      return 0;
    }
  }
  const int Result = Exit_Panel;
  const TPurpose Opened = P;
  Opened_For.reset();
  bool Cancel = Result != 1;
  bool Pnl_Hidden = false;
  if (!Cancel) {
    P = Accepted_Purpose(Opened);
    switch (P) {
      case TPurpose::Comparison_Source: break;  // the caller reads it
      case TPurpose::Comparison:
        if (Services::File.Read_CDP_File() != 0) {
          Message("ERROR", "The file cannot be read", "");
          Cancel = true;
        }
        break;
      case TPurpose::Beam_Field:
        // The file panel goes first: the tool shows its own panel above it.
        Panels::Hide_Panel(Pnl);
        Pnl_Hidden = true;
        if (Open_Beam_Field_File(Opened != TPurpose::Beam_Field)) return Result;
        Cancel = true;
        break;
      case TPurpose::Data: {
        const int R = Read_Data_File();
        if (R != 0) {
          // -10 here comes from the translation of an earlier file, which has said
          // "Could not allocate memory" itself.
          if (R == -6) Message("ERROR", "The Tarn data file is to old", "Can not read it");
          else if (R == -5) Message("ERROR", "The profiles contain unknown information", "");
          else if (R != -10) Message("ERROR", "The file cannot be read", "Can not read it");
          Cancel = true;
        } else {
          Restart();
        }
        break;
      }
      case TPurpose::Settings: {
        const int R = Disk::Read_Measure(-1);
        if (R == 0) {
          Renew_Memory();
          Restart();
        } else {
          if (R == -22) {
            Renew_Memory();
            Message("Warning", "Incompatible distance between gates", "The resolution has been changed");
          } else if (R == -10) {
            Message("ERROR", "BDD file coming from a different type of instrument", "Can not import the settings");
          } else if (R == -6) {
            Message("ERROR", "The Tarn data file is to old", "Can not read it");
          } else {
            Message("ERROR", "Can not import the settings", "select an other file");
          }
          Cancel = true;
        }
        break;
      }
    }
  }
  if (Cancel) {
    // What a cancel goes back to is decided by what the panel was opened for.
    if (P == TPurpose::Beam_Field && Opened == TPurpose::Data) {
      P = TPurpose::Data;  // the file command recalls the live state it pushed
    }
    switch (P) {
      case TPurpose::Comparison:
      case TPurpose::Comparison_Source:
        Last_Used_FileName = Saved_Name;
        Chosen_File = Saved_Chosen;
        Data_Read_Directory = Saved_Dir;
        break;
      case TPurpose::Beam_Field:
        if (!Pnl_Hidden) Panels::Hide_Panel(Pnl);
        if (Execute::Links.Usf_Init) Execute::Links.Usf_Init();
        Restart();
        return Result;
      case TPurpose::Settings:
        // A refused file: the pushed state back (the panel's Cancel has recalled it).
        if (Result != 2 && !Cine_Mode) Parameter::Recall_Saved_Kel_State();
        Restart();
        break;
      case TPurpose::Data:
        // The file's name goes back; its folder stays for the next opening, except
        // during a replay, whose file is read again.
        Last_Used_FileName = Saved_Name;
        Chosen_File = Saved_Chosen;
        if (Cine_Mode) Data_Read_Directory = Saved_Dir;
        if (Cine_Mode) {
          if (Read_Data_File() != 0) Cine_Mode = false;
        } else {
          Renew_Memory();
        }
        Restart();
        break;
    }
  }
  if (!Pnl_Hidden) Panels::Hide_Panel(Pnl);
  return Result;
}

}  // namespace RW_Settings
