// The operator window with a model's default parameters in every channel's block,
// for the acquisition parameter panels' tests: operator entries on the form's
// controls by name, scripted message answers, a fake multi-dimensional set-up.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/Kel_Init.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Para_Snapshot.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"
#include "window_test_app.h"

namespace {

using namespace Orva_Data;

class Param_Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Services::Reset_All();
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string&, const std::string&) {
      Messages.push_back(T + "|" + M1 + "|" + M2);
      if (Answers.empty()) return 1;
      const int A = Answers.front();
      Answers.pop_front();
      return A;
    };
    Services::MD.Init_VIZ_MD_Mode = [this] { return MD_Answer(); };
    // The derivation's limits reach the window's value buttons.
    Services::Window.SetBtn_Max = [](const std::string& N, double V) {
      if (auto* B = Panels::Host_Control<TNy_Value_Button>(N)) B->SetMax(V);
    };
    Services::Window.SetBtn_Min = [](const std::string& N, double V) {
      if (auto* B = Panels::Host_Control<TNy_Value_Button>(N)) B->SetMin(V);
    };
    Use_Model(3010);
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    UseFakePointer(false);
    Services::Reset_All();
    Para_Snapshot::Drop();
    Execution_Code = 0;
    Exit_Panel = 0;
    Cine_Mode = false;
    Mpx_Mode = 0x10010;
    Measured_Data = 0;
    Display_Info_Byte = 0;
    No_Block = 1;
    Save_Kel_State_Counter = 0;
    Current_Open_Panel_Indice = 0;
    KEL5000_Mod_Fct1 = 0;
    KEL4000_Mod_Fct1 = 0;
  }

  // The model's constants and limits, its defaults in the current variables and in
  // every channel's block, channel 1 current, live, manual entry.
  void Use_Model(Integer Model) {
    Kel_Model = Kel_Model_Simul = Kel_Model_Connected = Model;
    Kel_Init::Set_Model_Constants();
    Prf_Periode_Max_us = 100000;
    Skip_Gate_Min = 0;
    Skip_Gate_Max = 119;
    Skip_Gate_Inc = 1;
    Nb_Gates_max = 1000;
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Cine_Mode = false;
    Execution_Code = 0;
    Exit_Panel = 0;
    Mpx_Nb_Used_Channels = 1;
    Current_Channel = Current_Group = 1;
    KEL5000_Mod_Fct1 = 0;
    KEL4000_Mod_Fct1 = 0;
    KEL5000_Error_Flg = 0;
    for (int g = 1; g <= 4; ++g) KEL5000_Group_Mode[static_cast<std::size_t>(g)] = 16;
    for (int n = 1; n <= 4; ++n) Orva_Cursors[static_cast<std::size_t>(n)].Orva_Curve = -1;
    Display_Info_Byte = 0;
    No_Block = 1;
    Save_Kel_State_Counter = 0;
    Current_Open_Panel_Indice = 0;
    Parameter::Size_Channel_Tables();
    std::fill(Channels_Para_Fct.begin(), Channels_Para_Fct.end(), 0);
    std::fill(Channels_Tgc.begin(), Channels_Tgc.end(), std::uint8_t{100});
    Tgc_Values.assign(static_cast<std::size_t>(Nb_Max_Bytes_Tgc), 255);
    Parameter::Set_Default_Parameters_Fct();
    Kel_Init::Compute_AD_Values();
    Assisted_Mode = false;
    Measured_Data = 0;
    Mpx_Mode = 0x10010;
    Parameter::Compute_Para();
    for (int Ch = 1; Ch <= Parameter::Nb_Channel_Blocks(); ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Messages.clear();
    Answers.clear();
  }


 public:
  template <class T = TControl>
  T* Get(const String& Name) {
    auto* C = dynamic_cast<T*>(Form->FindComponent(Name));
    EXPECT_NE(C, nullptr) << Name;
    return C;
  }
  // The operator types a value and presses Enter (the button clamps it first).
  void Type(const String& Name, double V) {
    auto* B = Get<TNy_Value_Button>(Name);
    if (!B) return;
    B->SetValue(V);
    B->NewValue();
  }
  // Enter alone on a value button (the text it shows is confirmed as it stands).
  void Enter_Alone(const String& Name) {
    auto* B = Get<TNy_Value_Button>(Name);
    if (!B) return;
    Word K = VK_RETURN;
    B->Num_Key_Pressed(B->Num(), K, 0);
  }
  // The operator chooses an item of a combo box.
  void Choose(const String& Name, int Item) {
    auto* C = Get<TComboBox>(Name);
    if (!C) return;
    C->SetItemIndex(Item);
    if (C->OnChange) C->OnChange(C);
  }
  // A left click on a two-state button (it toggles and fires its event).
  void Click(const String& Name) {
    if (auto* B = Get<TNy_Button>(Name)) B->MouseDown(mbLeft, 0, 2, 2);
  }
  Integer Slot(int Channel, int No) {
    return Channels_Para_Fct[static_cast<std::size_t>((Channel - 1) * 256 + No)];
  }
  // The current variables as a block.
  std::vector<Integer> Current_Block() {
    std::vector<Integer> B(256);
    Parameter::Write_Para_Fct(B, 1);
    return B;
  }

  TMain_Scr* Form = nullptr;
  std::vector<std::string> Messages;
  std::deque<int> Answers;
  std::function<int()> MD_Answer = [] { return 0; };
};

}  // namespace
