// Fixture of the stepping, replay and multiplexer tests: a small recording memory of
// 24-byte records (one 5-byte section), an operator window holding the recorder,
// replay and read-out controls by name, default parameter blocks for every channel,
// and the recorder bars recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Step_Test {

using namespace Orva_Data;

constexpr int L = 24;  // 2 + (3 + 5) + 14

class Stepping : public ::testing::Test {
 protected:
  std::unique_ptr<TForm> Form;
  std::vector<std::string> Bars;      // recorder bars "a/b/c/d/e"
  std::vector<std::string> Messages;  // "title|line1|line2"
  std::vector<int> Shown_Blocks;      // Btn_Cinema_No_Block
  int Plot_Set_Ups = 0;

  // The globals the fixture and its tests set, put back as they were when the test
  // ends: the next test starts where this one found things.
  std::vector<std::function<void()>> Undo;
  template <class T>
  void Keep(T& V) {
    Undo.push_back([&V, Old = V] { V = Old; });
  }
  void Keep_Globals() {
    Keep(Kel_Model), Keep(Kel_Model_Connected), Keep(Kel_Model_Simul), Keep(Nb_Max_Channels);
    Keep(Nb_Max_Bytes_Tgc), Keep(AD_Vmax), Keep(Simul), Keep(Assisted_Mode), Keep(Cine_Mode), Keep(Cine_Run_Mode);
    Keep(CompPro_Mode), Keep(KEL2000_Flg), Keep(KEL5000_Mod_Fct1), Keep(Current_Group), Keep(Prf_Periode_us_Sweep_Mode);
    Keep(Mpx_Mode), Keep(Trigger_Mode), Keep(Record_future), Keep(Pre_Recorded_Nb_Profiles);
    Keep(Pre_Trigger_Nb_Profiles), Keep(Trigger_Nb_Profiles), Keep(Mpx_Change_Channel_Requested), Keep(Measured_Data);
    Keep(Current_Channel), Keep(Profile_Timer), Keep(Waiting_Timer), Keep(Channels_Para_Fct), Keep(Tgc_Values);
    Keep(Pause), Keep(No_Block), Keep(No_Profile), Keep(No_Profile_In_Block), Keep(Block_Buffer_Profile_Full);
    Keep(Nbytes_By_Profile), Keep(Mpx_Nb_Sequences), Keep(Cine_Step_Speed_ms), Keep(Cine_Waiting_Time);
    Keep(Sim_Ch), Keep(Simul_Byte_Info), Keep(Simul_Mpx_Cnt_Pro), Keep(Nb_Profiles_Max), Keep(Nb_Profiles_Max_In_Block);
    // The current channel's variables, through its block.
    std::vector<Integer> Variables(Para_Block_Size);
    Parameter::Write_Para_Fct(Variables, 1);
    Undo.push_back([Variables] { Parameter::Read_Para_Fct(Variables, 1); });
  }

  void SetUp() override {
    Keep_Globals();
    Bars.clear();
    Messages.clear();
    Shown_Blocks.clear();
    Plot_Set_Ups = 0;
    Services::Reset_All();
    Engine_Services::Reset_All();
    Engine_Services::Restart.Init_Pnl_Recorder = [this](const String& a, const String& b, const String& c,
                                                        const String& d, const String& e) {
      Bars.push_back(a + "/" + b + "/" + c + "/" + d + "/" + e);
    };
    Engine_Services::Restart.Kel_Plot_Init = [this] { ++Plot_Set_Ups; };
    Engine_Services::Acq_Window.Show_Cinema_No_Block = [this](int B) { Shown_Blocks.push_back(B); };
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string&, const std::string&) {
      Messages.push_back(T + "|" + M1 + "|" + M2);
      return 1;
    };
    Form = std::make_unique<TForm>();
    for (const char* N : {"Btn_Recorder_Pause", "Btn_Recorder_Record", "Btn_Recorder_Store", "Btn_Recorder_ClearAll",
                          "Btn_Recorder_RemoveBlock", "Btn_Cinema_Block_Selected", "Btn_Cinema_Channel_Selected"}) {
      auto* B = new TNy_Button(Form.get());
      B->SetName(N);
      B->SetParent(Form.get());
      B->SetStatus(Btn_Off);
    }
    for (const char* N : {"Lbl_Buffer_Status", "Lbl_Prf_Sweep_Value", "Lbl_Profile_No", "Lbl_Block_No", "Lbl_Channel"}) {
      auto* Lb = new TLabel(Form.get());
      Lb->SetName(N);
      Lb->SetParent(Form.get());
    }
    Panels::Set_Host_Form(Form.get());

    Kel_Model = Kel_Model_Connected = Kel_Model_Simul = 3010;
    Nb_Max_Channels = 10;
    Nb_Max_Bytes_Tgc = 2048;
    AD_Vmax = 2048;
    Simul = true;
    Assisted_Mode = false;  // manual: the gates stay as set
    Cine_Mode = false;
    Cine_Run_Mode = 0;
    CompPro_Mode = 0;
    KEL2000_Flg = 0;
    KEL5000_Mod_Fct1 = 0;
    Current_Group = 1;
    Execution_Code = 0;
    Prf_Periode_us_Sweep_Mode = false;
    Mpx_Mode = 0;
    Trigger_Mode = 0;
    Record_future = false;
    Pre_Recorded_Nb_Profiles = 0;
    Pre_Trigger_Nb_Profiles = 0;
    Trigger_Nb_Profiles = 0;
    Mpx_Change_Channel_Requested = false;
    Measured_Data = 0;
    Current_Channel = 1;
    Profile_Timer = nullptr;
    Waiting_Timer = nullptr;
    Parameter::Size_Channel_Tables();
    std::fill(Channels_Para_Fct.begin(), Channels_Para_Fct.end(), 0);
    Tgc_Values.assign(2048, 0);
    Parameter::Set_Default_Parameters_Fct();
    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
  }

  void TearDown() override {
    Panels::Set_Host_Form(nullptr);
    Form.reset();
    if (Ptr_Mem_Pro_Base != nullptr) VirtualFree(Ptr_Mem_Pro_Base, 0, MEM_RELEASE);
    Ptr_Mem_Pro_Base = Ptr_Mem_Pro_Max = Ptr_Mem_Pro = nullptr;
    Block_Info[1] = TBlock_Info{};
    Block_Info[2].Start_Address = nullptr;
    Services::Reset_All();
    Engine_Services::Reset_All();
    Execution_Code = 0;
    for (auto It = Undo.rbegin(); It != Undo.rend(); ++It) (*It)();
    Undo.clear();
  }

  // A memory of Records records; block 1 holds the first Block_Records of them, the
  // acquisition on its first record; the area is cleared.
  void Memory(int Records, int Block_Records) {
    ASSERT_EQ(0, Uti::Allocate_memory(static_cast<std::int64_t>(Records) * L));
    std::fill(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1, 0);
    Block(1, 1, Block_Records);
    Block_Info[2].Start_Address = nullptr;
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    No_Block = No_Profile = No_Profile_In_Block = 1;
    Block_Buffer_Profile_Full = false;
  }

  // Block B from record First (1 = the area's first) over N records.
  static void Block(int B, int First, int N) {
    TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    I.Start_Address = Rec(First);
    I.End_Address = Rec(First) + (N * L - 1);
    I.No_Start_Profile = First;
    I.Nb_Profiles = N;
  }

  static std::uint8_t* Rec(int i) { return Ptr_Mem_Pro_Base + static_cast<std::ptrdiff_t>(i - 1) * L; }
  // Record number (from 1) of P in the area.
  static int Index(const std::uint8_t* P) { return static_cast<int>((P - Ptr_Mem_Pro_Base) / L) + 1; }

  // Writes a record at area place i: channel, block, time stamp (0.1 ms), and its tag
  // as the section's first byte.
  static void Put(int i, int Channel, int No_Bl, std::uint32_t Stamp, int Tag = 0) {
    const std::uint8_t Data[5] = {static_cast<std::uint8_t>(Tag), 0, 0, 0, 0};
    Profile_Record::TRecord_Trailer T;
    T.Time_Stamp = Stamp;
    T.No_Block = static_cast<std::uint16_t>(No_Bl);
    T.Channel = static_cast<std::uint8_t>(Channel);
    ASSERT_EQ(L, Profile_Record::Build_Record(Rec(i), L, {{1, Data, 5}}, T));
  }
  static int Tag(const std::uint8_t* P) { return P[5]; }

  static TNy_Button* Button(TForm* F, const char* N) { return dynamic_cast<TNy_Button*>(F->FindComponent(N)); }
  std::string Caption(const char* N) const {
    TComponent* C = Form->FindComponent(N);
    if (auto* B = dynamic_cast<TNy_Button*>(C)) return B->Caption();
    if (auto* Lb = dynamic_cast<TLabel*>(C)) return Lb->Caption();
    return "?";
  }
  void Set_On(const char* N, bool On) { Button(Form.get(), N)->SetStatus(On ? Btn_On : Btn_Off); }
};

}  // namespace Step_Test
