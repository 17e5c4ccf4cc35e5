// The measurement loop in simulation mode: the DSP emulation produces the profiles,
// the profile reading stores them as records in the recording memory and decodes
// them into the display curves, the loop draws and steps.
#include <algorithm>
#include <vector>

#include "engine/Run_Applic.h"
#include "engine/Run_Applic_Loop.h"
#include "instrument/Sharc_Simul.h"
#include "platform/vcl/Forms.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "test_graph_support.h"

using namespace Orva_Data;

namespace {

class Loop_Simul_Test : public Graph_Test {
 protected:
  static constexpr int Gates = 40;
  static constexpr int Records = 50;

  void SetUp() override {
    Graph_Test::SetUp();
    Services::Reset_All();
    Run_Applic::Reset_Links();
    Kel_Model = Kel_Model_Simul = 5000;
    Kel_Model_Connected = 0;
    Nb_Max_Channels = 16;
    AD_Vmax = 8192;
    Simul = true;
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
    Kel_Model = 5000;
    Mpx_Mode = 0;
    KEL5000_Mod_Fct1 = 0;
    Trigger_Mode = 0;
    Measured_Data = 0;
    Aliasing_Ctrl_1 = 40 << 8;  // dual-PRF ratio 4.0 (correction off): the factors need one
    Skip_Profiles = 0;
    Current_Channel = Current_Group = 1;
    Nb_Gates_Mode = 0;
    Parameter::Compute_Para();
    Nb_Gates = Gates;
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    // A clear echo with a Doppler shift of 500 Hz on channel 1.
    Sharc_Simul_Flg[1] = (20 << 8) | (60);
    Sharc_Simul_Fkel[1] = 500;
    Approx_TBP_us = 0;  // the emulation does not pace the test
    Waiting_Timer = nullptr;
    Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
    Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
    ASSERT_GT(Nbytes_By_Profile, 0);
    ASSERT_EQ(0, Uti::Allocate_memory(static_cast<std::int64_t>(Records) * Nbytes_By_Profile));
    for (auto& B : Block_Info) B = TBlock_Info{};
    Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
    Block_Info[1].End_Address = Ptr_Mem_Pro_Base + Records * Nbytes_By_Profile - 1;
    Block_Info[1].No_Start_Profile = 1;
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    No_Block = No_Profile = No_Profile_In_Block = 1;
    Block_Buffer_Profile_Full = false;
    Sharc_Simul::Sharc_Ini_Simulation();
    // The velocity profile of channel 1 on plot 1.
    std::vector<double> X(Gates);
    for (int i = 0; i < Gates; ++i) X[i] = Depths[i + 1];
    Kel_Init_Graph::Clear_Orva_Curves();
    Kel_Init_Graph::Declare_Orva_Curve(1, 1, Gates, Plot(1), 0x00FF00, X);
    Kel_Init_Graph::Set_Channel_Curves(1, 1, 1);
    Execution_Code = 0;
    Pause = 0;
    Engine_Services::Acq_Links.Get_Data_Profile = [] { return Run_Applic::Get_Data_Profile(); };
  }

  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Sharc_Simul::Sharc_Release_Simulation();
    for (auto& B : Block_Info) B = TBlock_Info{};
    Simul = false;
    Run_Applic::Reset_Links();
    Services::Reset_All();
    Graph_Test::TearDown();
  }
};

TEST_F(Loop_Simul_Test, PassesStoreRecordsAndFillTheCurves) {
  constexpr int Passes = 5;
  Application->SetPumpHook([](long Point) {
    if (Point >= Passes) Execution_Code = 7;
  });
  Run_Applic::Run_Acquisition();
  ASSERT_EQ(Execution_Code, 7);
  // Four steps past the first four records; the fifth is the one shown.
  EXPECT_EQ(No_Profile_In_Block, Passes);
  EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base + (Passes - 1) * Nbytes_By_Profile);
  double Last_Stamp = -1;
  for (int i = 0; i < Passes; ++i) {
    SCOPED_TRACE(i);
    const std::uint8_t* R = Ptr_Mem_Pro_Base + i * Nbytes_By_Profile;
    Profile_Record::TParsed_Record P;
    ASSERT_EQ(0, Profile_Record::Parse_Record(R, Nbytes_By_Profile, P));
    EXPECT_EQ(P.Length, Nbytes_By_Profile);
    EXPECT_EQ(P.Trailer.Channel, 1);
    EXPECT_EQ(P.Trailer.No_Block, 1);
    EXPECT_FALSE(P.Sections.empty());
    const double Stamp = Uti::Read_Time_Stamp(R);
    EXPECT_GE(Stamp, Last_Stamp);
    Last_Stamp = Stamp;
  }
  // The emulated Doppler shift leaves a velocity profile in the curve store.
  const auto V = Kel_Init_Graph::Orva_Curve_Values(1);
  EXPECT_EQ(static_cast<int>(V.size()), Gates);
  EXPECT_TRUE(std::any_of(V.begin(), V.end(), [](double v) { return v != 0; }));
}

}  // namespace
