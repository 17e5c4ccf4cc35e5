// Execute: the command dispatcher (see execute.h).
#include "engine/execute.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Us_Field.h"
#include "engine/Window_Controls.h"
#include "engine/execute_internal.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Panels.h"
#include "state/Para_Snapshot.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Loss_Question.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Execute {

using namespace Orva_Data;
using namespace Detail;

TExecute_Links Links;
TExecute_Window Window;

namespace {

// A chain never needs this many steps; more means two commands keep posting each
// other.
constexpr int Max_Chain_Steps = 256;
// Refused extraction limits reopen the panel; an operator gives up long before.
constexpr int Max_Extract_Rounds = 1000;

}  // namespace

TExecute_Links::TExecute_Links() {
  Restart_After_Pause = [] { Kel_Init::Restart_After_Pause(); };
  Mpx_Orva_Update = [](int Ini_Mode) { return Kel_Init::Mpx_Orva_Update(Ini_Mode); };
  Usf_Init = [] { return Us_Field::Usf_Init(); };
  Write_File_Exists = [](const String& File_Name) {
    return FileExists(IncludeTrailingPathDelimiter(Data_Write_Directory) + File_Name);
  };
}

TExecute_Window::TExecute_Window() {
  Show_Control = [](const String& Name, bool V) { Window_Controls::Show(Name, V); };
  Bring_To_Front = [](const String& Name) {
    if (TControl* C = Window_Controls::Find(Name)) C->BringToFront();
  };
  Caption = [](const String& Name) { return Window_Controls::Caption(Name); };
  Set_Caption = [](const String& Name, const String& Text) { Window_Controls::Write_Caption(Name, Text); };
  Set_Button_Status = [](const String& Name, int Status) {
    auto* B = dynamic_cast<TNy_Button*>(Window_Controls::Find(Name));
    if (B != nullptr) B->SetStatus(Status == 0 ? Btn_On : Btn_Off);
  };
  Button_Status = [](const String& Name) -> int {
    auto* B = dynamic_cast<TNy_Button*>(Window_Controls::Find(Name));
    return B != nullptr ? static_cast<int>(B->Status()) : 1;
  };
  Set_Tag_Str = [](const String& Name, const String& Tag) {
    if (auto* B = dynamic_cast<TNy_Button*>(Window_Controls::Find(Name))) B->SetTag_Str(Tag);
  };
  Open_Panel = [](const String& Name) {
    return Panels::Open_Panel(dynamic_cast<TNy_Panel*>(Window_Controls::Find(Name)));
  };
  Fill_Block_Selector = [](int N) {
    auto* C = dynamic_cast<TComboBox*>(Window_Controls::Find("Combo_Show_Block"));
    if (C == nullptr) return;
    std::vector<String> Items;
    for (int i = 1; i <= N; ++i) Items.push_back(std::to_string(i));
    C->SetItems(Items);
    C->SetItemIndex(N - 1);
  };
  Size_Recorder_Slide_Bar = [] {
    TControl* Pnl = Window_Controls::Find("Pnl_Recorder");
    if (Pnl == nullptr) return;
    // The bar was sized to its buttons: it widens to hold the choosers shown below them
    // (the channel chooser lies right of a short button row).
    int Right = 0;
    for (const char* Name : {"Combo_Show_Block", "Lbl_Recorder_Channel", "Combo_Mpx_Show_Channel"})
      if (TControl* C = Window_Controls::Find(Name); C != nullptr && C->Visible())
        Right = std::max(Right, C->Left() + C->Width());
    if (Pnl->Width() < Right + 10) Pnl->SetWidth(Right + 10);
    Panels::Keep_Whole_In_Window(Pnl);  // cursor 2 and its read-out inside the window
    // The sliding bar sizes its own control from its length at every paint: the length
    // is what follows the recorder bar.
    auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(Window_Controls::Find("Slide_Bar_Pnl_Recorder"));
    TControl* Unit = Window_Controls::Find("Lbl_Recorder_History_Unit");
    if (Bar == nullptr || Unit == nullptr) return;
    const int Length = Pnl->Width() - (Unit->Left() + Unit->Width()) - 30;
    if (Length > 0) Bar->SetBar_Length(Length);
  };
}

void Reset_Links() {
  Links = TExecute_Links{};
  Window = TExecute_Window{};
}

// ---- helpers shared with the recorder ----

namespace Detail {

int Message(const String& Title, const String& Line1, const String& Line2) {
  return Services::Info.Show_Info(Title, Line1, Line2, "", "Continue");
}

int Confirm(const String& Title, const String& Line1, const String& Line2) {
  return Services::Ask_Before_Loss(Title, Line1, Line2, "Cancel", "Confirm");
}

int Confirm_Remove_All_Data() { return Confirm("Warning", "This will remove all the data", "from memory"); }

void Enter_In_Pause(const TRecorder_Bar& B) { Services::File.Enter_In_Pause(B[0], B[1], B[2], B[3], B[4]); }
void Leave_Pause(const TRecorder_Bar& B) { Services::File.Leave_Pause(B[0], B[1], B[2], B[3], B[4]); }
void Init_Pnl_Recorder(const TRecorder_Bar& B) {
  Engine_Services::Restart.Init_Pnl_Recorder(B[0], B[1], B[2], B[3], B[4]);
}

void Write_Current_Block() { Parameter::Store_Current_Block(); }

void Load_Block_Of(Integer Channel) {
  Current_Channel = Channel;
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
}

}  // namespace Detail

// ---- a recording not stored ----

namespace {

// The operator let the recording go during the command under way (or for the
// command a handler has just posted); forgotten when the dispatcher's call ends.
bool Recording_Let_Go = false;
// The command posted is a handler's restart after a value changed.
bool Operator_Restart = false;
// The parameters as the last call of the dispatcher left them: those the acquisition
// runs with, which a restart refused by the operator brings back; and whether the
// memory then held a recording not stored (a handler's restart is judged by what the
// operator saw before the handler changed anything: the handler may have left the
// multiplexer, a tool or a mode that told a live display from a recording).
std::optional<Para_Snapshot::TParameters> In_Force;
bool Held_In_Force = false;

// The question, unless the recording was let go already for this command.
bool Let_Go_Asked() {
  if (!Recording_Let_Go) Recording_Let_Go = Confirm_Remove_All_Data() == 1;
  return Recording_Let_Go;
}

// The step of the chain under way, while the dispatcher runs one.
bool Dispatching = false;
Integer Under_Way = 0;

}  // namespace

Integer Command_Under_Way() { return Dispatching ? Under_Way : Execution_Code; }

bool Recording_May_Go() { return !Kel_Init::Recording_Held() || Let_Go_Asked(); }

void Restart_Asked_By_Operator() { Operator_Restart = true; }

void Forget_Recording_Answers() {
  Recording_Let_Go = false;
  Held_In_Force = false;
}

// ---- automatic trigger recordings ----

String Trigger_File_Name(const String& Root, Integer N) { return Root + "_" + std::to_string(N) + ".bdd"; }

bool Trigger_Root_Name_Valid(const String& Root) {
  if (Root.empty()) return false;
  if (Root.find('/') != String::npos || Root.find('\\') != String::npos) return false;
  return Root.find("..") == String::npos;
}

namespace {

// ---- what a closing program must find unchanged ----

// The parameters as they were when the call began; put back when the program is
// closed from inside a panel of the chain, so that the shut-down stores them as the
// operator left them.
struct TParameters_Snapshot {
  std::vector<Integer> Current;  // the current-channel variables, as a block
  std::vector<Integer> Blocks;   // Channels_Para_Fct
  std::vector<std::uint8_t> Tgc;
  Integer Kel_Model = 0, Nb_Max_Channels = 0, Current_Channel = 0;
  Integer Mpx_Mode = 0, Mpx5000_Mode_1 = 0, KEL5000_Mod_Fct1 = 0, IO_definition = 0;
  std::array<Integer, 5> Group_Mode{};
  Integer No_Flt_ispPAC = 0;
  std::uint8_t Gain_ispPAC = 0;
  Integer Mpx_Nb_Sequences = 0, Pre_Trigger_Nb_Profiles = 0, Trigger_Mode = 0;
  Integer MD_Execution_Mode = 0, CompPro_Mode = 0, Save_Kel_State_Counter = 0;
  Boolean Cine_Mode = false;
};

TParameters_Snapshot Take_Snapshot() {
  TParameters_Snapshot S;
  S.Current.assign(256, 0);
  Parameter::Write_Para_Fct(S.Current, 1);
  S.Blocks = Channels_Para_Fct;
  S.Tgc = Channels_Tgc;
  S.Kel_Model = Kel_Model;
  S.Nb_Max_Channels = Nb_Max_Channels;
  S.Current_Channel = Current_Channel;
  S.Mpx_Mode = Mpx_Mode;
  S.Mpx5000_Mode_1 = Mpx5000_Mode_1;
  S.KEL5000_Mod_Fct1 = KEL5000_Mod_Fct1;
  S.IO_definition = IO_definition;
  S.Group_Mode = KEL5000_Group_Mode;
  S.No_Flt_ispPAC = No_Flt_ispPAC;
  S.Gain_ispPAC = Gain_ispPAC;
  S.Mpx_Nb_Sequences = Mpx_Nb_Sequences;
  S.Pre_Trigger_Nb_Profiles = Pre_Trigger_Nb_Profiles;
  S.Trigger_Mode = Trigger_Mode;
  S.MD_Execution_Mode = MD_Execution_Mode;
  S.CompPro_Mode = CompPro_Mode;
  S.Save_Kel_State_Counter = Save_Kel_State_Counter;
  S.Cine_Mode = Cine_Mode;
  return S;
}

void Restore_Snapshot(const TParameters_Snapshot& S) {
  Kel_Model = S.Kel_Model;
  Nb_Max_Channels = S.Nb_Max_Channels;
  Channels_Para_Fct = S.Blocks;
  Channels_Tgc = S.Tgc;
  Parameter::Read_Para_Fct(S.Current, 1);
  Current_Channel = S.Current_Channel;
  Mpx_Mode = S.Mpx_Mode;
  Mpx5000_Mode_1 = S.Mpx5000_Mode_1;
  KEL5000_Mod_Fct1 = S.KEL5000_Mod_Fct1;
  IO_definition = S.IO_definition;
  KEL5000_Group_Mode = S.Group_Mode;
  No_Flt_ispPAC = S.No_Flt_ispPAC;
  Gain_ispPAC = S.Gain_ispPAC;
  Mpx_Nb_Sequences = S.Mpx_Nb_Sequences;
  Pre_Trigger_Nb_Profiles = S.Pre_Trigger_Nb_Profiles;
  Trigger_Mode = S.Trigger_Mode;
  MD_Execution_Mode = S.MD_Execution_Mode;
  CompPro_Mode = S.CompPro_Mode;
  Save_Kel_State_Counter = S.Save_Kel_State_Counter;
  Cine_Mode = S.Cine_Mode;
}

// ---- small pieces ----

void Set_Low_Nibble(Integer& Word, Integer Value) { Word = (Word & ~Integer{15}) | (Value & 15); }

void Mpx_Menu_Tag() { Window.Set_Tag_Str("Btn_Menu_Mpx", Kel_Model == 5000 ? "Pnl_Mpx5000" : "Pnl_Mpx"); }

// ---- the commands ----

// 2: reconfigure, or restart the multiplexer while it runs.
int Code_2() {
  if ((Mpx_Mode & 2) != 0) return Post(5);
  return Reconfigure;
}

// 4: the DSP program restarts at the start of the current block.
int Code_4() {
  Links.Restart_After_Pause();
  return Closing() ? Close_Program : Acquire_Again;
}

// 5: multiplexer start.
int Code_5() {
  Current_Channel = Uti::Get_First_Mpx_Channel();
  Mpx_Mode = (Mpx_Mode | 2) & ~Integer{4};
  Window.Show_Control("Pnl_Mpx", false);
  Window.Show_Control("Pnl_Mpx5000", false);
  Window.Set_Tag_Str("Btn_Menu_Mpx", "Pnl_Mpx_Off");
  // The stop panel takes the place of the open multiplexer menu, which then closes
  // unless the pointer is on it (no pointer would ever leave it otherwise); a closed
  // menu stays closed and opens the stop panel next time.
  if (Panels::Menu_Open("Btn_Menu_Mpx")) {
    Window.Show_Control("Pnl_Mpx_Off", true);
    Window.Bring_To_Front("Pnl_Mpx_Off");
    Panels::Leave_Current_Menu();
  }
  Set_Low_Nibble(KEL5000_Mod_Fct1, 2);
  if (Links.Mpx_Orva_Update(1) < 0) {
    // Not started (no memory): stopped on the first channel it would have run, and
    // the start's choice of a simultaneous acquisition dropped.
    Services::Window.Btn_Mpx_OffChange_State();
    Mpx_Mode &= ~Integer{0x40000002};
    return Reconfigure;
  }
  return Acquire_Again;
}

// 6: leave playback.
int Code_6() {
  Kel_Init::Leave_Playback_State();
  Mpx_Menu_Tag();
  Window.Show_Control("Pnl_Mpx_Off", false);
  return Post(2);
}

// 11: comparison tool, then leave it as playback is left.
int Code_11() {
  Services::File.Compare_Main();
  if (Closing()) return Close_Program;
  CompPro_Mode = 0;
  return Post(6);
}

// 12: read a data file. The live state is pushed when not in playback (code 6 pops
// it); a file panel left without a file read pops it again, unless the panel's
// cancel has already popped it.
int Code_12() {
  const bool Pushed = !Cine_Mode;
  if (Pushed) Parameter::Save_Current_Kel_State();
  const Integer Depth = Save_Kel_State_Counter;
  Window.Show_Control("Btn_Pnl_GetFile_Accept", false);
  Read_Only_Settings = false;
  Services::File.Select_File_To_Read();
  // A beam-field file opens the beam-field tool: the live state stays pushed, for the
  // tool's "Exit" to bring back.
  const bool Beam_Field_Tool = Measured_Data == 6 && Ptr_Usf_Base != nullptr;
  if (Pushed && !Cine_Mode && !Beam_Field_Tool && Save_Kel_State_Counter >= Depth) Parameter::Recall_Saved_Kel_State();
  if (Closing()) return Close_Program;
  return Post(2);
}

// 13: batch conversion of data files.
int Code_13() {
  Parameter::Save_Current_Kel_State();
  Services::File.Select_Files_To_Update_And_Update();
  Parameter::Recall_Saved_Kel_State();
  if (Closing()) return Close_Program;
  return Post(2);
}

void Extract_Limits_Reset() {
  Write_Current_Block();
  Flt_First_Gate = 1;
  Flt_Last_Gate = Nb_Gates;
  Flt_First_Profile = 1;
  Flt_Last_Profile = Nb_Profiles_Max;
  Flt_First_Block = 1;
  Flt_Last_Block = Nb_Blocks_On_File;
  Flt_First_Channel = 1;
  Flt_Last_Channel = Nb_Max_Channels;
  auto& W = Services::Window;
  W.SetBtn_Max("Btn_Extract_Gate_From", Nb_Gates);
  W.SetBtn_Max("Btn_Extract_Gate_To", Nb_Gates);
  W.SetBtn_Max("Btn_Extract_Profile_From", Nb_Profiles_Max);
  W.SetBtn_Max("Btn_Extract_Profile_To", Nb_Profiles_Max);
  W.SetBtn_Max("Btn_Extract_Block_From", Nb_Blocks_On_File);
  W.SetBtn_Max("Btn_Extract_Block_To", Nb_Blocks_On_File);
  W.SetBtn_Max("Btn_Extract_Channel_From", Nb_Max_Channels);
  W.SetBtn_Max("Btn_Extract_Channel_To", Nb_Max_Channels);
  const bool Channels = (Mpx_Mode & 4) == 0;
  for (const char* N : {"Btn_Extract_All_Channels", "Btn_Extract_Channels", "Btn_Extract_Channel_From",
                        "Btn_Extract_Channel_To"})
    Window.Show_Control(N, Channels);
  Extract_Flt_Flag &= ~Integer{15};
  Services::Window.Update_Button_Value();
}

// The lines of the message for refused extraction limits (r from -1 to -7).
void Extract_Refused(int R) {
  static const char* const Lines[7][2] = {
      {"The first selected profile is located in", "a previous block"},
      {"The first selected profile is beyond", "the last block"},
      {"The first selected gate is beyond", "the number of gates"},
      {"The last selected gate is above", "the number of gates"},
      {"The first selected channel is above", "the last channel in the file"},
      {"The last selected channel is below", "the first channel in the file"},
      {"Not enough gates", ""},
  };
  Message("ERROR", Lines[-R - 1][0], Lines[-R - 1][1]);
}

// The replayed file whose profiles "Extract data" cut in memory, and the end of the
// cut: the memory still holds that cut (not stored since, no file read since) while
// the name and the end are those of the memory.
struct TCut_In_Memory {
  String Of_File;
  const std::uint8_t* End = nullptr;
};
TCut_In_Memory Cut_In_Memory;

bool Memory_Holds_A_Cut() {
  return Cine_Mode && !Cut_In_Memory.Of_File.empty() && Cut_In_Memory.Of_File == Last_Used_FileName &&
         Cut_In_Memory.End == Ptr_Mem_Pro_Max;
}

// 14: extraction from the file in memory.
int Code_14() {
  Extract_Limits_Reset();
  for (int Round = 0; Round < Max_Extract_Rounds; ++Round) {
    if ((Extract_Flt_Flag & 16) != 0) {
      const int A = Window.Open_Panel("Pnl_Extract_TBP_From_File");
      if (Closing()) return Close_Program;
      if (A == 1) {
        // The file goes beside the recordings stored (the write directory): the
        // operator is told where.
        const String Path =
            ToNativePath(Uti::Make_Path_And_File_Name_No_Ext(Data_Write_Directory, Last_Used_FileName) + "_TBP.ADD");
        if (Services::File.Create_TBP_ASCI_File() != 0)
          Message("Error", "The profile times could not be written", Path);
        else
          Message("Extract Time Stamp", "The profile times were written to", Path);
        if (Closing()) return Close_Program;
      }
      Extract_Flt_Flag &= ~Integer{16};
      break;
    }
    const int A = Window.Open_Panel("Pnl_Extract_Data_From_File");
    if (Closing()) return Close_Program;
    if (A != 1) break;
    const int R = Services::File.Filter_Data_Profiles();
    if (Closing()) return Close_Program;
    // The memory no longer holds the file replayed: a store proposes another name.
    if (R == 0) Cut_In_Memory = {Last_Used_FileName, Ptr_Mem_Pro_Max};
    if (R >= 0) {
      Cine_Run_Mode &= ~Integer{3};
      Engine_Services::Restart.Init_Pnl_Cinema(0);
      break;
    }
    if (R >= -7) {
      Extract_Refused(R);
      if (Closing()) return Close_Program;
    }
  }
  return Post(2);
}

// The name proposed for the cut of Replayed: Replayed + "_extract", then "_extract_2",
// "_extract_3", ... until no recording of that name is in the write directory.
String Extract_Name(const String& Replayed) {
  const String Root = Replayed + "_extract";
  String Name = Root;
  for (int n = 2; n < 1000 && Links.Write_File_Exists(Name + ".bdd"); ++n) Name = Root + "_" + IntToStr(n);
  return Name;
}

// 15: store the memory under a new name. After an extraction the store proposes a
// name of its own, never the file replayed (the cut would replace the recording).
// Stored, the playback goes on with the file written: the panel names it.
int Code_15() {
  const String Replayed = Last_Used_FileName;
  const bool Cut = Memory_Holds_A_Cut();
  if (Cut) Last_Used_FileName = Extract_Name(Replayed);
  const int R = Services::File.Store_Measure_Settings();
  if (Closing()) return Close_Program;
  if (R == 0) {
    Cut_In_Memory = {};
    if (Cine_Mode) Window.Set_Caption("Lbl_Cine_FileName", "Playing : " + Last_Used_FileName);
  } else if (Cut) {
    Last_Used_FileName = Replayed;
  }
  return Post(2);
}

// 16: parameter panel.
int Code_16() {
  Window.Show_Control("Pnl_Parameters", false);
  Current_Channel_Saved = Current_Channel;
  Write_Current_Block();
  No_Flt_ispPAC_Saved = No_Flt_ispPAC;
  Gain_ispPAC_Saved = Gain_ispPAC;
  // What the panel's Cancel puts back, every channel's block included.
  Para_Snapshot::Take();
  const Para_Snapshot::TParameters Opened = Para_Snapshot::TParameters::Now();
  const char* Panel = Assisted_Mode              ? "Pnl_Auto_Parameters"
                      : (Mpx_Mode & 4) != 0      ? "Pnl_MD_Manual_Parameters"
                                                 : "Pnl_Manual_Parameters";
  Window.Open_Panel(Panel);
  if (Closing()) return Close_Program;
  if (No_Block == 1) {
    if (!Kel_Init::Recording_Held()) return Post(2);
    // A recording not stored in block 1, made with the values the panel opened on:
    // nothing changed, nothing restarts; a change clears the recording only when the
    // operator confirms, else those values come back and the panel opens again.
    if (Opened.Same_As_Now()) return Post(7);
    if (Recording_May_Go()) return Post(2);
    if (Closing()) return Close_Program;
    Opened.Put_Back();
    Parameter::Compute_Para();
    Services::Window.Update_Button_Value();
    return Post(16);
  }
  if (Current_Channel != Current_Channel_Saved) {
    Load_Block_Of(Current_Channel_Saved);
    Parameter::Compute_Para();
  }
  const int C = Parameter::Check_Para_Change();
  if (Closing()) return Close_Program;
  switch (C) {
    case 0:
      Load_Block_Of(Current_Channel);
      Parameter::Compute_Para();
      return Post(4);
    case 4:
      // The change is refused: it is dropped (the channel's block still holds what
      // the recording was made with) and the panel reopens, showing those values.
      Load_Block_Of(Current_Channel);
      Parameter::Compute_Para();
      Services::Window.Update_Button_Value();
      return Post(16);
    default:  // 3: the memory may be erased
      return Post(2);
  }
}

// 17: default parameters.
int Code_17() {
  const int A = Window.Open_Panel("Pnl_Default_Para");
  if (Closing()) return Close_Program;
  // Only an accepted panel resets the parameters (a missing panel answers 0).
  if (A != 1) return Post(2);
  // The analog front end is reloaded only where its filter or gain really changes.
  New_IspPAC_Filter = No_Flt_ispPAC != 3;
  New_IspPAC_Gain = Gain_ispPAC != 3;
  Parameter::Set_Default_Parameters_Fct();
  Parameter::Compute_Para();
  No_Flt_ispPAC = 3;
  Gain_ispPAC = 3;
  if (Kel_Model == 4000 && Current_Channel > 4) Current_Channel = 1;
  if (Window.Button_Status("Btn_Default_Para_all") == 0) {
    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  } else {
    Write_Current_Block();
  }
  Mpx_Nb_Sequences = 1;
  Pre_Trigger_Nb_Profiles = 0;
  Panels::Leave_Current_Menu();
  Window.Show_Control("Pnl_Preferences", false);
  return Post(2);
}

// 18 and 19: save or recall a user setting.
int Code_18_19(bool Save) {
  Selected_Setting.No = -1;
  Services::Window.Init_Affi_SaveRecall_Settings();
  Window.Set_Caption("Lbl_Pnl_Settings_Title", Save ? "Save parameters on" : "Recall parameters from");
  Window.Show_Control("Lbl_Settings_Startup_Legende", Save);
  Window.Show_Control("Combo_Settings_Startup", Save);
  Window.Set_Caption("Btn_Pnl_Settings_Accept", Save ? "Do save" : "Do Recall");
  Window.Show_Control("Btn_Pnl_Settings_From_File", !Save);
  Window.Open_Panel("Pnl_Settings_Save_Recall");
  if (Closing()) return Close_Program;
  return Post(2);
}

// 21: trigger panel.
int Code_21() {
  Write_Current_Block();
  // What the panel's Cancel puts back, the sync output below included.
  Parameter::Save_Trigger_Setup();
  if (Kel_Model == 4000) {
    // The sync line used as trigger input stops being an output.
    if ((IO_definition & (1 << 17)) == 0) IO_definition &= ~Integer{1};
    else IO_definition &= ~Integer{1 << 8};
  }
  Window.Open_Panel("Pnl_Trigger");
  if (Closing()) return Close_Program;
  return Post(2);
}

}  // namespace

int Enter_Beam_Field_Tool() {
  if (Cine_Mode) {
    // The replay ends: the tool starts from the live instrument's state.
    Kel_Init::Leave_Playback_State();
    Mpx_Menu_Tag();
    Window.Show_Control("Pnl_Mpx_Off", false);
  }
  // The channel the tool would measure on: a running multiplexer stops on its first.
  const int Channel = (Mpx_Mode & 2) != 0 ? Uti::Get_First_Mpx_Channel() : Current_Channel;
  if (Channel != 1) {
    Message("WARNING", "Please select channel 1", "");
    return -1;
  }
  if ((Mpx_Mode & 2) != 0) {
    Mpx_Mode &= ~Integer{0x40000002};
    Services::Window.Btn_Mpx_OffChange_State();
  }
  Save_Kel_State_Counter = 0;
  Parameter::Save_Current_Kel_State();
  if (Links.Usf_Init() < 0) {
    // The tool did not start, so its exit will not pop the state: pop it here.
    Parameter::Recall_Saved_Kel_State();
    return -2;
  }
  Flg_Menu.NoMenu = 0;
  Window.Show_Control("Pnl_Tools", false);
  return 0;
}

namespace {

// 22: beam-field tool (channel 1 only).
int Code_22() {
  Enter_Beam_Field_Tool();
  if (Closing()) return Close_Program;
  return Post(2);
}

// 23: back to single-beam measurement.
int Code_23() {
  if ((Mpx_Mode & 4) == 0) {
    Services::Window.Update_Button_Value();
    return Post(2);
  }
  if (Kel_Model == 5000) {
    Services::MD.KEL5000_Exit_VIZ_MD();
    Set_Low_Nibble(KEL5000_Mod_Fct1, 0);
    return Post(2);
  }
  // A channel before the mode that the model lacks (none known, or the channel 10
  // beyond a model 4000's four, which holds only the VIZ set) is channel 1.
  const bool Known = Current_Channel_Before_VIZ_MD >= 1 && Current_Channel_Before_VIZ_MD <= Nb_Max_Channels;
  if (!Known) Current_Channel_Before_VIZ_MD = 1;
  if (Kel_Model == 4000) {
    Write_Current_Block();
    Load_Block_Of(Current_Channel_Before_VIZ_MD);
    Services::Info.Show_Info("WARNING", "As channel 10 was used before applying VIZ 2D/3D",
                             "mode, some parameters take their default value", "", "Continue");
    if (Closing()) return Close_Program;
    Assisted_Mode = false;
    User_Depth = 50;
    Quality = 600;
    Tgc_Mode = 2;
    Measured_Data = 0;
    Filter_Selected = 0;
  } else {
    Load_Block_Of(Current_Channel_Before_VIZ_MD);
  }
  Mpx_Mode &= ~Integer{0xE};
  Services::Engine.Instal_Options();
  Channel_Mod_Fct = (Channel_Mod_Fct & ~Integer{1}) | 2;
  return Post(2);
}

int Simul_Window_And_Closing_Steps();

// The state pushed last is no longer needed: dropped without restoring it.
void Drop_Saved_Kel_State() {
  if (Save_Kel_State_Counter > 0) --Save_Kel_State_Counter;
}

// Set by the simulation window's closing steps for the VIZ entry they post: that
// entry continues a VIZ mode (the simulated one) rather than leaving single beam.
bool Entry_After_Simulation = false;

// 24 and 25: two- and three-receiver velocimetry.
int Code_24_25(bool Three) {
  const bool After_Simulation = Entry_After_Simulation;
  Entry_After_Simulation = false;
  const bool Tool = (Mpx_Mode & Integer(0x80000000u)) != 0;
  if (!Tool) {
    MD_Execution_Mode = -1;
    if ((Mpx_Mode & 0xC) == (Three ? 0xC : 4)) return Post(2);
  }
  // "VIZ 1D" goes back to the single-beam channel in use when the first VIZ mode was
  // entered, whatever VIZ modes (or simulations) came between.
  if ((Mpx_Mode & 4) == 0 && !After_Simulation) Current_Channel_Before_VIZ_MD = Current_Channel;
  // Cancel abandons the switch: the mode in force before it comes back whole, on the
  // channel it ran on (the mode word is not in the channel blocks). After the
  // simulation window that is the simulated VIZ mode, its set-up just stored.
  const Integer Channel_Before = Current_Channel;
  const Integer Mpx_Mode_Before = After_Simulation ? Mpx_Mode | (Three ? 0xC : 4) : Mpx_Mode;
  if (Kel_Model == 5000) {
    const int G = std::clamp<Integer>(Current_Group, 1, 4);
    if (!Three) Write_Current_Block();
    Set_Low_Nibble(KEL5000_Mod_Fct1, Three ? 4 : 3);
    Set_Low_Nibble(KEL5000_Group_Mode[static_cast<std::size_t>(G)], Three ? 0xE : 0xD);
    Load_Block_Of((G - 1) * 4 + 1);
    if (!Three) Channel_Mod_Fct &= ~Integer{8};
  } else if (Kel_Model == 4000) {
    if (!Three) Write_Current_Block();
    Load_Block_Of(10);
  } else {
    if (!Three) Write_Current_Block();
    if (Current_Channel != 10) {
      Services::Info.Show_Info("Warning",
                               Three ? "VIZ 3D uses the parameters from channel 10"
                                     : "VIZ 2D uses the parameters from channel 10",
                               "Channel 10 will be selected", "", "Continue");
      if (Closing()) return Close_Program;
    }
    Load_Block_Of(10);
  }
  // Multiplexer, bits 14-15 and simultaneous off; both receiver bits are cleared
  // before the mode's own are set, so VIZ 2D entered from VIZ 3D is two-dimensional.
  Mpx_Mode = (Mpx_Mode & Integer(0xBFFF3FF1u)) | (Three ? 0xC : 4);
  Tgc_Mode = 0;
  Assisted_Mode = false;
  Channel_Mod_Fct &= ~Integer{6};
  Measured_Data = Three ? 60 : 40;
  Services::Window.Update_Button_Value();  // the panel shows the geometry just loaded
  const int A = Window.Open_Panel(Three ? "Pnl_VIZ_3D_Probes" : "Pnl_VIZ_2D_Probes");
  if (Closing()) return Close_Program;
  if (A != 1) {  // cancelled (a missing panel answers 0: not accepted either)
    if ((Mpx_Mode & Integer(0x80000000u)) != 0) Parameter::Recall_Saved_Kel_State();
    if (Kel_Model == 5000) {
      // A model 5000 measures VIZ on its group's own channels: the set-up simulated
      // went into the block of the group's first channel, a single-beam channel too.
      // Cancelled, the state from before the simulation comes back, that channel as
      // the operator left it.
      if (After_Simulation) Parameter::Recall_Saved_Kel_State();
      return Post(23);
    }
    // Channel 10 holds the simulated set-up alone: the simulated mode goes on.
    if (After_Simulation) Drop_Saved_Kel_State();
    Load_Block_Of(Channel_Before);
    Mpx_Mode = Mpx_Mode_Before;
  } else {
    if (After_Simulation) Drop_Saved_Kel_State();
    // The geometry applied stays with the mode's block: entering the mode again loads it.
    Parameter::Write_Para_Probe_Geometry(Current_Channel);
  }
  if ((Mpx_Mode & Integer(0x80000000u)) != 0) return Simul_Window_And_Closing_Steps();
  return Post(2);
}

// The simulation window, then the tool's closing steps.
int Simul_Window_And_Closing_Steps() {
  Services::MD.Show_MD_Simul_Window();
  if (Closing()) return Close_Program;
  MD_Execution_Mode = -1;
  if ((Mpx_Mode & (1 << 22)) != 0) {
    Parameter::Recall_Saved_Kel_State();
    return Post(2);
  }
  // Enter the live mode of the same kind. The state pushed on entry stays until the
  // operator answers the live mode's geometry panel: applied, it is dropped; cancelled
  // on a model 5000, it comes back.
  const bool Three = (Mpx_Mode & 0xC) == 0xC;
  // The set-up simulated (geometry, gates and all) is the live mode's. The simulation
  // sizes its gates to the range it simulates (one gate or none for a range beyond
  // the probes, a spacing beyond the instrument's for a long one): live measurement
  // takes them held to what the instrument and the controls take.
  Mpx_Mode &= ~Integer(0x8000000Eu);
  Write_Current_Block();
  if (Current_Channel >= 1 && Current_Channel <= Parameter::Nb_Channel_Blocks() &&
      !Parameter::Hold_In_Range(Channels_Para_Fct.data() +
                                static_cast<std::size_t>(Current_Channel - 1) * Para_Block_Size)
           .empty())
    Load_Block_Of(Current_Channel);
  Entry_After_Simulation = true;
  return Post(Three ? 25 : 24);
}

// 26: multi-dimensional simulation window.
int Code_26() {
  Parameter::Save_Current_Kel_State();
  // From a VIZ mode the single-beam channel to go back to is already known.
  if ((Mpx_Mode & 4) == 0) Current_Channel_Before_VIZ_MD = Current_Channel;
  Window.Show_Control("Pnl_VIZ_MD", false);
  MD_Execution_Mode = 0;
  Mpx_Mode |= Integer(0x80000000u);
  if ((Mpx_Mode & 4) == 0) {
    Mpx_Mode |= 1 << 22;
    return Simul_Window_And_Closing_Steps();
  }
  return Post((Mpx_Mode & 0xC) == 0xC ? 25 : 24);
}

// 40: sync input/output panel.
int Code_40() {
  Write_Current_Block();
  Window.Open_Panel("Pnl_Sync_Definition");
  if (Closing()) return Close_Program;
  return Post(2);
}

// The operator's command, first of the chain, asked about a recording not stored
// before anything of it happens: a file panel, the comparison tool and the batch
// conversion read files into the memory, the other panels and modes end in a
// reconfiguration; a restart a handler asked for comes after its value changed, and
// "Cancel" brings back the parameters the acquisition runs with. Chain: go on with
// the command.
int Ask_Before_Command_Loses_Recording(Integer Code) {
  static constexpr Integer Opening[] = {11, 12, 13, 17, 18, 19, 21, 22, 23, 24, 25, 26, 40};
  const bool Restart = Operator_Restart && (Code == 2 || Code == 5);
  if (Restart) {
    if (!Held_In_Force || Let_Go_Asked()) return Chain;
  } else {
    if (std::find(std::begin(Opening), std::end(Opening), Code) == std::end(Opening)) return Chain;
    if (Recording_May_Go()) return Chain;
  }
  if (Closing()) return Close_Program;
  if (Restart) {
    if (In_Force) In_Force->Put_Back();
    else Load_Block_Of(Current_Channel);
    Parameter::Compute_Para();
    Services::Window.Update_Button_Value();
  }
  return Acquire_Again;
}

// One step of the chain: a result for the run cycle, or Chain.
int Run_Code(Integer Code) {
  switch (Code) {
    case 0:
    case 7:
      return Acquire_Again;
    case 2: return Code_2();
    case 4: return Code_4();
    case 5: return Code_5();
    case 6: return Code_6();
    case 11: return Code_11();
    case 12: return Code_12();
    case 13: return Code_13();
    case 14: return Code_14();
    case 15: return Code_15();
    case 16: return Code_16();
    case 17: return Code_17();
    case 18: return Code_18_19(true);
    case 19: return Code_18_19(false);
    case 21: return Code_21();
    case 22: return Code_22();
    case 23: return Code_23();
    case 24: return Code_24_25(false);
    case 25: return Code_24_25(true);
    case 26: return Code_26();
    case 27: return Recorder_Pause();
    case 28: return Recorder_Record();
    case 29: return Recorder_Store();
    case 30: return Recorder_Clear_All();
    case 31: return Recorder_Remove_Block();
    case 40: return Code_40();
    default:
      Services::Info.Err_Log(Code, "In Execute_Function: unknown command code");
      return Acquire_Again;
  }
}

}  // namespace

int Execute_Function() {
  if (Closing()) return Close_Program;
  if (Execution_Code == -1) {
    Services::File.Store_Data_After_Error();
    return Close_Program;
  }
  const TParameters_Snapshot Before = Take_Snapshot();
  // What the operator let go, or asked for, holds for this call only; the parameters
  // it leaves are those the acquisition goes on with.
  struct TCall_End {
    int Result = Acquire_Again;
    ~TCall_End() {
      Recording_Let_Go = false;
      Operator_Restart = false;
      In_Force = Para_Snapshot::TParameters::Now();
      // A reconfiguration starts the recording memory again.
      Held_In_Force = Result == Acquire_Again && Kel_Init::Recording_Held();
    }
  } Call_End;
  if (const int R = Ask_Before_Command_Loses_Recording(Execution_Code); R != Chain) return Call_End.Result = R;
  struct TUnder_Way {
    const bool Was_Dispatching = Dispatching;
    const Integer Was = Under_Way;
    ~TUnder_Way() {
      Dispatching = Was_Dispatching;
      Under_Way = Was;
    }
  } Kept_Under_Way;
  Dispatching = true;
  for (int Step = 0; Step < Max_Chain_Steps; ++Step) {
    const Integer Code = Execution_Code;
    Under_Way = Code;
    Links.On_Command(Code);
    const int R = Run_Code(Code);
    if (Closing()) {
      // Closed from inside a panel of the chain: nothing the chain changed stays.
      Restore_Snapshot(Before);
      return Call_End.Result = Close_Program;
    }
    if (R == Acquire_Again && Posted_Meanwhile(Code)) {
      // The operator's command posted while this one ran (the pumps of a start or of
      // a restart let the window's clicks through): it waits for nothing more.
      if (const int A = Ask_Before_Command_Loses_Recording(Execution_Code); A != Chain) return Call_End.Result = A;
      continue;
    }
    if (R != Chain) return Call_End.Result = R;
  }
  // Nothing is reconfigured (that would start the recording memory again).
  Services::Info.Err_Log(Execution_Code, "In Execute_Function: command chain does not end");
  return Acquire_Again;
}

}  // namespace Execute
