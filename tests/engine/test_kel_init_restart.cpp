// Reconfiguration before every run, in simulation mode: recording memory, first
// block, emulation, re-entry guard, command code, playback, model 5000 groups.
#include <unistd.h>

#include "engine/Run_Applic_Loop.h"
#include "instrument/Sharc_Simul.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Uti.h"
#include "test_kel_init_restart_fixture.h"

using namespace Orva_Data;

namespace {

// Model 5000, velocity (code 0): a record is Nb_Gates + 19 bytes; the memory holds
// Nb_Profiles_Max of them, block 1 Nb_Profiles_Max_In_Block (100) of them.
TEST_F(Restart_Test, SimulationRunSetsMemoryFirstBlockEmulationAndAcquisitionState) {
  Execution_Code = 2;
  Pause = -1;
  No_Block = 7;
  Kel_Init::Update_And_Restart();

  const std::int64_t L = Nb_Gates + 19;
  EXPECT_EQ(Nbytes_By_Profile, L);
  EXPECT_EQ(Nb_Profiles_Max, 2097152);
  EXPECT_EQ(Reserved(), L * 2097152);
  Expect_Pointers_In_Area();
  EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + 100 * L - 1);
  EXPECT_EQ(Block_Info[1].No_Start_Profile, 1);
  EXPECT_FALSE(Block_Buffer_Profile_Full);
  EXPECT_FALSE(Record_future);
  EXPECT_EQ(No_Profile, 1);
  EXPECT_EQ(No_Profile_In_Block, 1);
  EXPECT_EQ(No_Block, 1);
  EXPECT_EQ(Pause, 0);
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_FALSE(Initialize_In_Progress);
  EXPECT_EQ(Sim_Ch, 1);

  // The channel's block holds the derived values; no program is started in
  // simulation; the plots are set up and the window refreshed.
  EXPECT_EQ(Parameter::Read_Para_Slot(1, 13), Nb_Gates);
  EXPECT_TRUE(Boots.empty());
  EXPECT_EQ(Plot_Set_Ups, 1);
  EXPECT_EQ(Refreshes, 1);
  EXPECT_EQ(Recorder, (std::vector<std::string>{"Pause/Record//Clear and restart/"}));

  // The emulation delivers the first profile.
  ASSERT_NE(Adr_Sharc_Mem, nullptr);
  Sharc_Simul::Create_Simul_Profil();
  EXPECT_EQ(Nb_Available_Profiles, 1);
}

// Model 5000 (the simulation's model), gate spectrum: the spectrum is drawn in dBm
// from the overall gain at cursor 1, (80 x code) div 255 - 40. It comes from the gains
// this set-up gives the instrument, whatever an earlier run left in the gain table
// (the table of a program just started is all 0; a gain mode fills it with codes).
//  - constant gain code 153: 12240 div 255 - 40 = 48 - 40 = 8 dB;
//  - constant gain code 51: 4080 div 255 - 40 = 16 - 40 = -24 dB;
//  - the channel's own codes (mode 3), 204 everywhere: 16320 div 255 - 40 = 24 dB.
TEST_F(Restart_Test, OverallGainIsTheGainOfThisSetUpWhateverTheTableHeldBefore) {
  struct TCase {
    Integer Mode, Start, Row_Code;
    std::uint8_t Left_Before;
    Integer Gain_dB;
  };
  const TCase Cases[] = {{0, 153, 0, 0, 8},   {0, 153, 0, 255, 8},  {0, 51, 0, 230, -24},
                         {0, 51, 0, 0, -24},   {3, 0, 204, 0, 24},   {3, 0, 204, 100, 24}};
  Measured_Data = 32;
  Gain_ispPAC = 0;
  Cursor_On_Gate[1] = 20;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Mode << " " << C.Start << " " << int{C.Left_Before});
    Tgc_Mode = C.Mode;
    Tgc_Start = Tgc_End = C.Start;
    std::fill(Channels_Tgc.begin(), Channels_Tgc.end(), static_cast<std::uint8_t>(C.Row_Code));
    Tgc_Values.assign(2048, C.Left_Before);
    Kel_Init::Update_And_Restart();
    EXPECT_EQ(Over_All_Gain_dB, C.Gain_dB);
    EXPECT_EQ(Parameter::Read_Para_Slot(Current_Channel, 93), C.Gain_dB);
  }
  // Model 4000 fills the table with this set-up's gains, after the derivation read
  // it: the gain is taken from the table as filled (153 everywhere: 8 dB), not from
  // the zeros of a program just started (-40 dB).
  TearDown();
  Baseline(4000);
  Gain_ispPAC = 0;
  Cursor_On_Gate[1] = 20;
  Tgc_Mode = 0;
  Tgc_Start = Tgc_End = 153;
  Tgc_Values.assign(2048, 0);
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Over_All_Gain_dB, 8);
}

// A successful restart makes the set it started the channel's fall-back once that set
// delivered its first profile: after the operator changes the gate count, an
// instrument error reloads the restarted value.
TEST_F(Restart_Test, SuccessfulRestartBecomesTheChannelsLastGoodSet) {
  Run_Applic::Forget_Last_Parameters_OK();
  Kel_Init::Update_And_Restart();
  EXPECT_FALSE(Run_Applic::Last_Parameters_OK_Taken(Current_Channel));  // nothing delivered yet
  Run_Applic::Parameters_Delivered();
  ASSERT_TRUE(Run_Applic::Last_Parameters_OK_Taken(Current_Channel));
  const Integer Started = Nb_Gates;
  Nb_Gates = Started + 7;
  Run_Applic::Reload_Last_Parameters_OK();
  EXPECT_EQ(Nb_Gates, Started);
}

// Budget: what is reserved besides the recording memory plus 262144 records (whole
// pages). 2097152, 1048576 and 524288 records do not fit, 262144 do.
TEST_F(Restart_Test, MemoryHalvesWithinTheBudgetAndShowsTheFinalCount) {
  auto Form = std::make_unique<TForm>();
  auto* Lbl = new TLabel(Form.get());
  Lbl->SetName("Lbl_Max_Memory");
  Lbl->SetParent(Form.get());
  Panels::Set_Host_Form(Form.get());

  Kel_Init::Update_And_Restart();  // sizes everything once
  const std::int64_t L = Nbytes_By_Profile;
  const std::int64_t Page = sysconf(_SC_PAGESIZE);
  const std::uint64_t Others = VirtualAllocReserved() - static_cast<std::uint64_t>((Reserved() + Page - 1) / Page * Page);
  SetVirtualAllocBudget(Others + static_cast<std::uint64_t>((L * 262144 + Page - 1) / Page * Page));

  Max.clear();
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Nb_Profiles_Max, 262144);
  EXPECT_EQ(Reserved(), L * 262144);
  EXPECT_EQ(Max["Btn_Memory_Size"], 262144);
  EXPECT_EQ(Max["Btn_Trigger_Nb_Profiles"], 262144);
  EXPECT_EQ(Lbl->Caption(), "Your memory can record up to" + std::string("262144") + " profiles");
  Expect_Pointers_In_Area();
  EXPECT_TRUE(Messages.empty());
  Panels::Set_Host_Form(nullptr);
}

// Not even the lower bound of 1024 profiles fits: the run stops after a message, with
// nothing reserved, nothing pointing into a released area, the guard cleared and the
// acquisition paused.
TEST_F(Restart_Test, MemoryBelowTheLowerBoundStopsWithAMessageAndAConsistentState) {
  SetVirtualAllocBudget(VirtualAllocReserved() + 4096);
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Nb_Profiles_Max, 1024);
  EXPECT_EQ(Messages, (std::vector<std::string>{"ERROR|Memory allocation error"}));
  EXPECT_EQ(Ptr_Mem_Pro_Base, nullptr);
  Expect_Pointers_In_Area();
  EXPECT_FALSE(Initialize_In_Progress);
  EXPECT_EQ(Pause, -1);
  EXPECT_EQ(Plot_Set_Ups, 0);

  // With memory again the next run is complete.
  SetVirtualAllocBudget(0);
  Messages.clear();
  Kel_Init::Update_And_Restart();
  EXPECT_NE(Ptr_Mem_Pro_Base, nullptr);
  Expect_Pointers_In_Area();
  EXPECT_EQ(Pause, 0);
  EXPECT_EQ(Plot_Set_Ups, 1);
}

// A mode without a record layout (code 3) is refused, never halved.
TEST_F(Restart_Test, ModeWithoutRecordLayoutStopsWithoutHalving) {
  Kel_Init::Update_And_Restart();
  Measured_Data = 3;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Nb_Profiles_Max, 2097152);
  EXPECT_EQ(Messages, (std::vector<std::string>{"ERROR|Incoherent set of parameters"}));
  Expect_Pointers_In_Area();
  EXPECT_EQ(Pause, -1);
  EXPECT_FALSE(Initialize_In_Progress);
}

// The same set loaded from the configuration file at start-up: the channel takes the
// defaults and the acquisition runs, once; later refusals stop as above.
TEST_F(Restart_Test, IncoherentSetFromTheConfigurationFileFallsBackToTheDefaults) {
  Measured_Data = 3;
  Kel_Init::Parameters_From_Cfg_File = true;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Messages, (std::vector<std::string>{"ERROR|Incoherent set of parameters"}));
  EXPECT_EQ(Measured_Data, 0);
  EXPECT_EQ(Channels_Para_Fct[std::size_t(Current_Channel - 1) * Para_Block_Size + 31], 0);
  EXPECT_NE(Ptr_Mem_Pro_Base, nullptr);
  EXPECT_EQ(Pause, 0);
  EXPECT_FALSE(Kel_Init::Parameters_From_Cfg_File);
  Messages.clear();
  Measured_Data = 3;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Pause, -1);
}

TEST_F(Restart_Test, NestedCallsDoNothingAndTheGuardHoldsThroughTheWindowRefresh) {
  // Entered while the guard is set: no effect at all.
  Initialize_In_Progress = true;
  Execution_Code = 2;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Ptr_Mem_Pro_Base, nullptr);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Plot_Set_Ups, 0);
  Initialize_In_Progress = false;

  // Handlers calling it during the run (recorder bar, plot set-up) find the guard
  // set; the program start after the window refresh is checked with an instrument.
  int Inner = 0;
  Engine_Services::Restart.Kel_Plot_Init = [&] { Kel_Init::Update_And_Restart(); };
  Engine_Services::Restart.Init_Pnl_Recorder = [&](const String&, const String&, const String&, const String&,
                                                   const String&) {
    ++Inner;
    Kel_Init::Update_And_Restart();
  };
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Plot_Set_Ups, 1);
  EXPECT_EQ(Inner, 1);
  EXPECT_FALSE(Initialize_In_Progress);
}

// The command code is cleared when the run starts; "close the program" survives it,
// and a command posted while the run pumps messages stays pending.
TEST_F(Restart_Test, CommandCodeClearedAtTheStartKeepsCloseAndLaterCommands) {
  struct TCase {
    int Before;
    int Posted;  // by a handler during the run (0: none)
    int After;
  };
  for (const TCase& C : {TCase{2, 0, 0}, TCase{1, 0, 1}, TCase{0, 2, 2}, TCase{1, 2, 1}, TCase{4, 1, 1}}) {
    Execution_Code = C.Before;
    Engine_Services::Restart.Kel_Plot_Init = [&] {
      if (C.Posted != 0 && Execution_Code != 1) Execution_Code = C.Posted;
    };
    Kel_Init::Update_And_Restart();
    EXPECT_EQ(Execution_Code, C.After) << C.Before << " " << C.Posted;
  }
}

// Playback: nothing reserved, no gain or program, the replay starts at the file's
// first profile; the playback panel is laid out and the recorder bar hidden.
TEST_F(Restart_Test, PlaybackKeepsTheFileInMemoryAndRewinds) {
  ASSERT_EQ(Uti::Allocate_memory(4096), 0);
  std::uint8_t* Base = Ptr_Mem_Pro_Base;
  Ptr_Mem_Pro = Base + 200;
  No_Profile = 9;
  Block_Info[1].Start_Address = Base;
  Block_Info[1].End_Address = Base + 4095;
  Cine_Mode = true;
  Nbytes_By_Profile = 40;
  auto Form = std::make_unique<TForm>();
  auto* Rec = new TNy_Panel(Form.get());
  Rec->SetParent(Form.get());
  Rec->SetVisible(true);
  Pnl_Recorder = Rec;
  Last_Used_FileName = "Run_12";
  auto* Status = new TLabel(Form.get());
  Status->SetName("Lbl_Buffer_Status");
  Status->SetParent(Form.get());
  Panels::Set_Host_Form(Form.get());

  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Ptr_Mem_Pro_Base, Base);
  EXPECT_EQ(Nbytes_By_Profile, 40);
  EXPECT_EQ(Ptr_Mem_Pro, Base);
  EXPECT_EQ(No_Profile, 1);
  EXPECT_EQ(Block_Info[1].End_Address, Base + 4095);
  EXPECT_EQ(Cinema, (std::vector<int>{0}));
  EXPECT_FALSE(Rec->Visible());
  EXPECT_EQ(Status->Caption(), "File: Run_12");
  EXPECT_TRUE(Recorder.empty());
  EXPECT_TRUE(Boots.empty());
  EXPECT_EQ(Plot_Set_Ups, 1);
  Pnl_Recorder = nullptr;
  Panels::Set_Host_Form(nullptr);
  Cine_Mode = false;
}

// Multi-dimensional mode (Mpx_Mode bit 2): the mode's own set-up runs once per
// reconfiguration before the parameters are derived (the DSP computing time it leaves
// at -1 is derived again: on model 5000 from the gate count), and whatever it answers the reconfiguration goes on to its end.
// Outside the mode it is not called.
TEST_F(Restart_Test, MultiDimensionalSetUpRunsBeforeTheDerivationAndItsAnswerIsIgnored) {
  int Calls = 0;
  Services::MD.Init_VIZ_MD_Mode = [&Calls] {
    ++Calls;
    ADSP_Compute_Time_us = -1;
    return -1;
  };
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Calls, 0);

  Mpx_Mode = 4;
  Measured_Data = 40;
  Execution_Code = 2;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Calls, 1);
  EXPECT_GT(ADSP_Compute_Time_us, 0);
  EXPECT_EQ(Pause, 0);
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_FALSE(Initialize_In_Progress);
  EXPECT_EQ(Plot_Set_Ups, 2);
  Expect_Pointers_In_Area();
}

// Model 5000 in group mode (operating mode 1).
TEST_F(Restart_Test, GroupModeWidensOneChannelGroupsAndMovesTheChannelIntoTheGroup) {
  KEL5000_Mod_Fct1 = 1;
  // Group 1 set to one channel, show bits 6 and 7 set: two channels, both show bits
  // cleared; channel 4 lies beyond them and channel 1 becomes current with its block.
  KEL5000_Group_Mode[1] = 0xC0;
  Current_Channel = 4;
  Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
  const Integer Freq_Ch1 = Freq_Emi;
  Freq_Emi = Freq_Ch1 + 500;  // the working copy of channel 4 differs
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(KEL5000_Group_Mode[1], 1);
  EXPECT_EQ(Current_Channel, 1);
  EXPECT_EQ(Current_Group, 1);
  EXPECT_EQ(Sim_Ch, 1);
  EXPECT_EQ(Parameter::Read_Para_Slot(1, 0), Freq_Emi);

  // Three channels: a block of 100 profiles becomes 102 (a multiple of 3).
  KEL5000_Group_Mode[1] = 2;
  Nb_Profiles_Max_In_Block = 100;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(Nb_Profiles_Max_In_Block, 102);
  EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + 102LL * Nbytes_By_Profile - 1);
}

// Raw IQ on model 5000: the reading stores one record per emission and channel, so
// block 1 holds Acqui_IQ_Nprf records for each channel acquired: 8 in single
// channel (the IQ panel's one-profile block notwithstanding), 3 x 8 = 24 for a group
// of three. Records: 4 x Acqui_IQ_Nb_Gates + 19 = 59 bytes.
TEST_F(Restart_Test, RawIQBlockHoldsEveryEmissionRecordOnModel5000) {
  struct TCase {
    Integer Mod_Fct1, Group_Word, Records;
  };
  const TCase Cases[] = {{0, 0, 8}, {1, 2, 24}};
  for (const TCase& C : Cases) {
    Baseline(5000);
    Measured_Data = 29;
    Acqui_IQ_Nprf = 8;
    Acqui_IQ_Nb_Gates = 10;
    Nb_Profiles_Max_In_Block = 1;
    KEL5000_Mod_Fct1 = C.Mod_Fct1;
    KEL5000_Group_Mode[1] = C.Group_Word;
    Kel_Init::Update_And_Restart();
    ASSERT_EQ(Nbytes_By_Profile, 59);
    EXPECT_GE(Reserved(), std::int64_t{C.Records} * 59) << C.Records;
    EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + C.Records * 59 - 1) << C.Records;
  }
}

// Trigger on model 4000: line 2 is the trigger input (bit 17), so sync output 2
// (bit 8) is switched off; block 1 holds the pre-trigger profiles; the emulation
// waits for a trigger. A trigger count beyond the memory is cut to what it holds.
TEST_F(Restart_Test, TriggerSetUpOpensTheFirstBlockWithinTheArea) {
  Baseline(4000);
  Trigger_Mode = 2 | (1 << 15) | (1 << 16) | (1 << 17);
  IO_definition = 0x20303;
  Pre_Trigger_Nb_Profiles = 30;
  Trigger_Nb_Profiles = 500;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(IO_definition, 0x20203);
  EXPECT_EQ(Trigger_Mode, 2 | 8);
  EXPECT_EQ(Simul_Byte_Info & 8, 8);
  EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + 30LL * Nbytes_By_Profile - 1);
  EXPECT_EQ(Recorder.back(), "///Waiting for Trigger .... /");

  // Without bit 17 sync output 1 goes off; no pre-trigger: the trigger count, here
  // more than the 2048 profiles the memory holds.
  IO_definition = 0x303;
  Pre_Trigger_Nb_Profiles = 0;
  Trigger_Nb_Profiles = 100000;
  Nb_Profiles_Max = 2048;
  Kel_Init::Update_And_Restart();
  EXPECT_EQ(IO_definition, 0x302);
  EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + 2048LL * Nbytes_By_Profile - 1);
  EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Max);
}

// Restart after a pause: back to the start of the current block, trigger armed
// again, command cleared unless it is "close".
TEST_F(Restart_Test, RestartAfterPauseRewindsToTheCurrentBlock) {
  Kel_Init::Update_And_Restart();
  Block_Info[1].Nb_Profiles = 100;
  Block_Info[2].Start_Address = Block_Info[1].End_Address + 1;
  Block_Info[2].End_Address = Block_Info[2].Start_Address + 10 * Nbytes_By_Profile - 1;
  Block_Info[2].No_Start_Profile = 101;
  Block_Info[3].Start_Address = nullptr;
  No_Block = 2;
  Ptr_Mem_Pro = Block_Info[2].Start_Address + 3 * Nbytes_By_Profile;
  No_Profile = 104;
  No_Profile_In_Block = 4;
  Block_Buffer_Profile_Full = true;
  Trigger_Mode = 2;
  Simul_Byte_Info = 0;
  Execution_Code = 4;
  TBP_i = 5;
  Kel_Init::Restart_After_Pause();
  EXPECT_EQ(Ptr_Mem_Pro, Block_Info[2].Start_Address);
  EXPECT_EQ(No_Profile, 101);
  EXPECT_EQ(No_Profile_In_Block, 1);
  EXPECT_FALSE(Block_Buffer_Profile_Full);
  EXPECT_EQ(Trigger_Mode, 2 | 8);
  EXPECT_EQ(Simul_Byte_Info, 8);
  EXPECT_EQ(TBP_i, 1);
  EXPECT_EQ(Execution_Code, 0);
  EXPECT_TRUE(Boots.empty());  // simulation: no program

  Execution_Code = 1;
  Kel_Init::Restart_After_Pause();
  EXPECT_EQ(Execution_Code, 1);
}

}  // namespace
