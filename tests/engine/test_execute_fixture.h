// Fixture of the dispatcher and recorder tests: a model with its default parameters,
// a fake operator window (captions, visibility, button status by name), scripted
// answers of the panels and message panels, and a record of what was called.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tests/run_modes_checked.h"
#include "engine/Engine_Services.h"
#include "engine/execute.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"

namespace Execute_Test {

using namespace Orva_Data;

// A scripted answer that closes the program: the panel is left with code 1 posted.
constexpr int Close = -100;

inline std::string Bar_Text(const String& a, const String& b, const String& c, const String& d, const String& e) {
  return a + "/" + b + "/" + c + "/" + d + "/" + e;
}

class Fake_Window {
 public:
  std::map<std::string, std::string> Captions;
  std::map<std::string, bool> Visible;
  std::map<std::string, int> Status;
  std::map<std::string, std::string> Tags;
  std::deque<int> Panel_Answers;       // Open_Panel answers in order (Close closes)
  std::vector<std::string> Panels;     // panels opened
  std::vector<int> Block_Selector;     // Fill_Block_Selector arguments

  void Install() {
    auto& W = Execute::Window;
    W.Show_Control = [this](const String& N, bool V) { Visible[N] = V; };
    W.Bring_To_Front = [](const String&) {};
    W.Caption = [this](const String& N) { return Captions.count(N) ? Captions[N] : String(); };
    W.Set_Caption = [this](const String& N, const String& T) { Captions[N] = T; };
    W.Set_Button_Status = [this](const String& N, int S) { Status[N] = S; };
    W.Button_Status = [this](const String& N) { return Status.count(N) ? Status[N] : 1; };
    W.Set_Tag_Str = [this](const String& N, const String& T) { Tags[N] = T; };
    W.Open_Panel = [this](const String& N) {
      Panels.push_back(N);
      return Next(Panel_Answers, 2);
    };
    W.Fill_Block_Selector = [this](int N) { Block_Selector.push_back(N); };
    W.Size_Recorder_Slide_Bar = [] {};
  }

  // The next scripted answer (Default when the script has ended); Close posts 1
  // and answers 0 as a panel left by closing the program does.
  static int Next(std::deque<int>& Script, int Default) {
    int A = Default;
    if (!Script.empty()) {
      A = Script.front();
      Script.pop_front();
    }
    if (A == Close) {
      Execution_Code = 1;
      return 0;
    }
    return A;
  }
};

class Exec_Base {
 protected:
  TRun_Modes_Kept Run_Modes;  // the run-wide modes, back as found
  Fake_Window Win;
  std::deque<int> Info_Answers;
  std::vector<std::string> Messages;   // "title|line1|line2"
  std::vector<std::string> Bars;       // "Enter:a/b/c/d/e", "Leave:...", "Init:..."
  std::vector<int> Codes;              // commands carried out, in order
  std::vector<std::string> Calls;      // services called
  std::vector<int> Logged;             // Err_Log codes
  std::vector<int> Mpx_Updates;        // Mpx_Orva_Update arguments
  int Store_Answer = 0;
  int Pending_Remove = 0;              // Check_For_Remove_Profile answer

  // The fakes hold this fixture: none is left behind for the tests that follow.
  ~Exec_Base() {
    Services::Reset_All();
    Engine_Services::Reset_All();
    Execute::Reset_Links();
  }

  void Install_Fakes() {
    Services::Reset_All();
    Engine_Services::Reset_All();
    Execute::Reset_Links();
    Win.Install();
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string&, const std::string&) {
      Messages.push_back(T + "|" + M1 + "|" + M2);
      return Fake_Window::Next(Info_Answers, 1);
    };
    Services::Info.Err_Log = [this](int C, const std::string&) {
      Logged.push_back(C);
      return C;
    };
    auto Bar = [this](const char* Kind) {
      return [this, Kind](const String& a, const String& b, const String& c, const String& d, const String& e) {
        Bars.push_back(std::string(Kind) + ":" + Bar_Text(a, b, c, d, e));
        if (std::string(Kind) == "Enter") Pause = -1;
        if (std::string(Kind) == "Leave") Pause = 0;
        if (std::string(Kind) != "Leave" || !(a + b + c + d + e).empty()) {
          Win.Captions["Btn_Recorder_Pause"] = a;
          Win.Captions["Btn_Recorder_Record"] = b;
          Win.Captions["Btn_Recorder_Store"] = c;
          Win.Captions["Btn_Recorder_ClearAll"] = d;
          Win.Captions["Btn_Recorder_RemoveBlock"] = e;
        }
      };
    };
    Services::File.Enter_In_Pause = Bar("Enter");
    Services::File.Leave_Pause = Bar("Leave");
    Engine_Services::Restart.Init_Pnl_Recorder = Bar("Init");
    Services::File.Store_Measure_Settings = [this] {
      Calls.push_back("Store_Measure_Settings");
      return Fake_Window::Next(Store_Script, Store_Answer);
    };
    Services::File.Check_For_Remove_Profile = [this] { return Pending_Remove; };
    Services::File.Compare_Main = [this] {
      Calls.push_back("Compare_Main");
      CompPro_Mode = 1;
      Parameter::Save_Current_Kel_State();
      Fake_Window::Next(Modal_Script, 0);
    };
    Services::File.Select_File_To_Read = [this] {
      Calls.push_back("Select_File_To_Read");
      if (Fake_Window::Next(Modal_Script, 0) == 1) Cine_Mode = true;
    };
    Services::File.Select_Files_To_Update_And_Update = [this] {
      Calls.push_back("Update_Files");
      Fake_Window::Next(Modal_Script, 0);
    };
    Services::File.Filter_Data_Profiles = [this] { return Fake_Window::Next(Filter_Answers, 0); };
    Services::File.Create_TBP_ASCI_File = [this] {
      Calls.push_back("Create_TBP_ASCI_File");
      return 0;
    };
    Services::File.Store_Data_After_Error = [this] { Calls.push_back("Store_Data_After_Error"); };
    Services::File.Record_Measure = [this] {
      Calls.push_back("Record_Measure:" + Last_Used_FileName);
      return Record_Answer;
    };
    Services::MD.Show_MD_Simul_Window = [this] {
      Calls.push_back("Simul_Window");
      Fake_Window::Next(Modal_Script, 0);
    };
    Services::MD.KEL5000_Exit_VIZ_MD = [this] { Calls.push_back("KEL5000_Exit_VIZ_MD"); };
    Services::Window.Btn_Mpx_OffChange_State = [this] { Calls.push_back("Btn_Mpx_OffChange_State"); };
    Services::Window.Mpx_Menus_After_Stop = [this] { Calls.push_back("Mpx_Menus_After_Stop"); };
    Engine_Services::Restart.Init_Pnl_Cinema = [this](int M) {
      Calls.push_back("Init_Pnl_Cinema:" + std::to_string(M));
    };
    Execute::Links.On_Command = [this](Integer C) { Codes.push_back(C); };
    Execute::Links.Restart_After_Pause = [this] { Calls.push_back("Restart_After_Pause"); };
    Execute::Links.Mpx_Orva_Update = [this](int M) {
      Mpx_Updates.push_back(M);
      return Mpx_Answer;
    };
    Execute::Links.Usf_Init = [this] {
      Calls.push_back("Usf_Init");
      return Usf_Answer;
    };
    Execute::Links.Write_File_Exists = [this](const String& N) { return Existing_Files.count(N) != 0; };
  }

  // A model with its defaults in every block, channel 1 current, nothing recorded.
  void Default_Model(Integer Model, Integer Channels) {
    Kel_Model = Kel_Model_Connected = Kel_Model_Simul = Model;
    Nb_Max_Channels = Channels;
    Simul = false;
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Parameter::Set_Default_Parameters_Fct();
    Trigger_Mode = 0;
    // The derivation bounds some values from others: twice gives its fixed point.
    Parameter::Compute_Para();
    Parameter::Compute_Para();
    for (int Ch = 1; Ch <= Parameter::Nb_Channel_Blocks(); ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Execution_Code = 0;
    Save_Kel_State_Counter = 0;
    Cine_Mode = false;
    CompPro_Mode = 0;
    Pause = 0;
    Record_future = false;
    No_Block = 1;
    Mpx_Mode = 0x10010;
    Trigger_Mode = 0;
    USB_Recovery_Flag = 0;
    Display_Info_Byte = 0;
    Measured_Data = 0;
    Ptr_Mem_Pro = nullptr;
  }

  int Dispatch(Integer Code) {
    Execution_Code = Code;
    return Execute::Execute_Function();
  }

  std::deque<int> Store_Script, Modal_Script, Filter_Answers;
  std::map<std::string, int> Existing_Files;
  int Record_Answer = 0;
  int Mpx_Answer = 0;
  int Usf_Answer = 0;
};

}  // namespace Execute_Test
