// Fixture of the reconfiguration tests: a model with its default parameters, the
// services recorded (program starts, panels, messages, button limits), the
// emulation on a fixed clock, and on request a virtual USB device standing for the
// instrument.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "instrument/Sharc_Simul.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"

// Puts each reconfiguration test on a known simulated instrument and records what the engine asks
// of the services. SetUp calls Baseline(5000). Baseline frees any recording area and clears the
// captured lists and counters. It installs service fakes that append to them, then writes the
// model's limits and default parameters into the global state and fixes the emulation's clock.
// Connect_Instrument swaps simulation for an opened device on a virtual bus. TearDown undoes all
// of this, and Reserved and Expect_Pointers_In_Area inspect the global pointers a restart leaves.
class Restart_Test : public ::testing::Test {
 protected:
  std::vector<std::string> Boots;     // DSP programs started, in order
  std::vector<std::string> Messages;  // "title|line"
  std::vector<std::string> Recorder;  // the five captions of each recorder bar
  std::vector<int> Cinema;            // Init_Pnl_Cinema arguments
  std::map<std::string, double> Max;  // SetBtn_Max
  int Plot_Set_Ups = 0;
  int Refreshes = 0;
  int Sound_Speed_Exits = 0;

  ScopedVirtualClock Clock;
  std::shared_ptr<D2xx::TVirtual_D2xx> Bus;
  std::unique_ptr<D2xx::TScoped_Backend> Installed;

  // Gives the emulation the same time on every call, so its readings do not depend on when a test
  // runs.
  static std::uint64_t Fixed_Clock() { return 1000; }

  void SetUp() override { Baseline(5000); }

  // Tests also call this after TearDown to switch model mid-test, so it first frees whatever area
  // the previous run reserved before the pointers are cleared.
  void Baseline(int Model) {
    using namespace Orva_Data;
    Release_Memory();
    Boots.clear();
    Messages.clear();
    Recorder.clear();
    Cinema.clear();
    Max.clear();
    Plot_Set_Ups = Refreshes = Sound_Speed_Exits = 0;
    Services::Reset_All();
    Engine_Services::Reset_All();
    // Only the title and first line are kept, joined by "|", which is the form the tests compare,
    // e.g. "ERROR|Memory allocation error".
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string&,
                                      const std::string&, const std::string&) {
      Messages.push_back(T + "|" + M1);
      return 1;
    };
    Services::Info.Err_Log = [](int C, const std::string&) { return C; };
    Services::Window.SetBtn_Max = [this](const std::string& N, double V) { Max[N] = V; };
    // The window refresh clears the guard at its end, as the real one does.
    Services::Window.Update_Button_Value = [this] {
      ++Refreshes;
      Orva_Data::Initialize_In_Progress = false;
    };
    auto& R = Engine_Services::Restart;
    R.Run_Sharc_Fkel = [this] { Boots.push_back("Fkel"); };
    R.Run_Sharc_Fkel_MD = [this] { Boots.push_back("Fkel_MD"); };
    R.Run_Sharc_Sound_Speed = [this] { Boots.push_back("Sound_Speed"); };
    R.Run_Sharc_Gate_FFT = [this] { Boots.push_back("Gate_FFT"); };
    R.Kel_Plot_Ini_Orva_Curves = [this] { ++Plot_Set_Ups; };
    R.Init_Pnl_Cinema = [this](int M) { Cinema.push_back(M); };
    R.Init_Pnl_Recorder = [this](const String& a, const String& b, const String& c, const String& d,
                                 const String& e) { Recorder.push_back(a + "/" + b + "/" + c + "/" + d + "/" + e); };
    R.Btn_Sound_Speed_ExitChange_State = [this] { ++Sound_Speed_Exits; };

    // All three model fields get the same value, so the connected, simulated and working model
    // agree.
    Kel_Model = Kel_Model_Connected = Kel_Model_Simul = Model;
    Simul = true;
    // Model 3000 gets 1 channel, 4000 gets 4, 5000 gets 16 and any other model 10.
    Nb_Max_Channels = Model == 3000 ? 1 : Model == 4000 ? 4 : Model == 5000 ? 16 : 10;
    AD_Vmax = Model == 5000 ? 8192 : 2048;
    Nb_Max_Bytes_Tgc = 2048;
    Prf_Periode_Max_us = 100000;
    Skip_Gate_Min = 0;
    Skip_Gate_Max = 119;
    Skip_Gate_Inc = 1;
    Nb_Gates_max = 1000;
    ADSP_Compute_Time_us = Model == 5000 ? 2000 : 10;
    Freq_Latch_Tgc_kHz = 25000.0 / 17.0;
    Div_Freq_AD = Model == 4000 ? 34 : 0;
    KEL5000_Error_Flg = 0;
    KEL5000_Mod_Fct1 = 0;
    KEL4000_Mod_Fct1 = 0;
    KEL5000_Group_Mode = {0, 0, 0, 0, 0};
    Current_Group = 1;
    Current_Channel = 1;
    Mpx_Nb_Used_Channels = 1;
    Cine_Mode = false;
    CompPro_Mode = 0;
    Batch_Process_In_Progress = false;
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Pause = 0;
    USB_Handle = nullptr;
    Profile_Timer = nullptr;
    Computed_Sound_Speed_Stat = nullptr;
    Sound_Speed_Mode_Fct = 0;
    Sound_Speed_User_Para = false;
    Simul_Byte_Info = 0;
    for (int n = 1; n <= 4; ++n) Orva_Cursors[n].Orva_Curve = -1;
    // The tables are sized and zeroed before the defaults are computed, and the defaults are then
    // copied into every channel block from 1 to Nb_Max_Channels, so all channels start from the
    // same set.
    Parameter::Size_Channel_Tables();
    std::fill(Channels_Para_Fct.begin(), Channels_Para_Fct.end(), 0);
    Tgc_Values.assign(2048, 0);
    Parameter::Set_Default_Parameters_Fct();
    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Assisted_Mode = false;  // manual: the gates stay as set
    Prf_Periode_us = 5000;
    // Starting capacity of the recording memory; a restart halves it when the allocation budget is
    // too small.
    Nb_Profiles_Max = 2097152;
    Nb_Profiles_Max_In_Block = 100;
    Measured_Data = 0;
    Trigger_Mode = 0;
    Mpx_Mode = 0;
    Sharc_Simul::Set_Time_Source(&Fixed_Clock);
    // A budget of 0 lifts the limit; tests that narrowed it rely on this reset.
    SetVirtualAllocBudget(0);
  }

  // The instrument: a device on a virtual bus, opened.
  void Connect_Instrument() {
    using namespace Orva_Data;
    Bus = std::make_shared<D2xx::TVirtual_D2xx>();
    Installed = std::make_unique<D2xx::TScoped_Backend>(Bus);
    Bus->Plug(std::make_shared<D2xx::TVirtual_Device>("14ABCD1175678YA", "KEL5000 A"));
    // ASSERT returns from this function on failure, leaving Simul true and the handle unset.
    ASSERT_EQ(FT_OpenEx("14ABCD1175678YA", D2xx::FT_OPEN_BY_SERIAL_NUMBER, &USB_Handle), D2xx::FT_OK);
    // Cleared only after the open succeeded, so the restart takes the instrument path with a valid
    // handle.
    Simul = false;
  }

  void TearDown() override {
    using namespace Orva_Data;
    Release_Memory();
    Sharc_Simul::Sharc_Release_Simulation();
    Sharc_Simul::Set_Time_Source(nullptr);
    // The handle is closed while the backend that opened it is still installed, before
    // Installed.reset().
    if (USB_Handle != nullptr) FT_Close(USB_Handle);
    USB_Handle = nullptr;
    Installed.reset();
    SetVirtualAllocBudget(0);
    Services::Reset_All();
    Engine_Services::Reset_All();
    // Cleared so a test that stopped mid-run does not leave the next one with the guard set, where
    // Update_And_Restart would do nothing.
    Initialize_In_Progress = false;
  }

  static void Release_Memory() {
    using namespace Orva_Data;
    // Size 0 with MEM_RELEASE frees the whole reservation; block 1 is reset so its start no longer
    // points into it.
    if (Ptr_Mem_Pro_Base != nullptr) VirtualFree(Ptr_Mem_Pro_Base, 0, MEM_RELEASE);
    Ptr_Mem_Pro_Base = Ptr_Mem_Pro_Max = Ptr_Mem_Pro = nullptr;
    Block_Info[1] = TBlock_Info{};
  }

  static std::int64_t Reserved() {
    using namespace Orva_Data;
    // The end pointer is inclusive, hence the +1: base to base+99 gives 100 bytes; no area gives
    // 0.
    return Ptr_Mem_Pro_Base ? (Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1 : 0;
  }

  // Every pointer of the acquisition lies in the reserved area (or everything is nil).
  static void Expect_Pointers_In_Area() {
    using namespace Orva_Data;
    // With no area, only the current pointer and block 1's start must be nil.
    if (Ptr_Mem_Pro_Base == nullptr) {
      EXPECT_EQ(Ptr_Mem_Pro, nullptr);
      EXPECT_EQ(Block_Info[1].Start_Address, nullptr);
      return;
    }
    // After a restart the current pointer is rewound to the base, block 1 lies in the area and
    // block 2 is not yet opened.
    EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base);
    EXPECT_EQ(Block_Info[1].Start_Address, Ptr_Mem_Pro_Base);
    EXPECT_GE(Block_Info[1].End_Address, Ptr_Mem_Pro_Base);
    EXPECT_LE(Block_Info[1].End_Address, Ptr_Mem_Pro_Max);
    EXPECT_EQ(Block_Info[2].Start_Address, nullptr);
  }
};
