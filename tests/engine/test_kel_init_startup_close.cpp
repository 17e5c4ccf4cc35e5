// Per-model constants, A/D values, parameter limits and menu bar, the window's
// start-up layout, and the shut-down.
#include <cmath>

#include "pack/Ny_MathCompo.h"
#include "pack/Ny_Timer.h"
#include "test_kel_init_fixture.h"

using namespace Orva_Data;

namespace {

// The table of per-model constants.
TEST(Kel_Init_Constants, EveryModelHasItsLimits) {
  struct {
    Integer Model, Channels, IQ_Max, AD_Vmax, Tgc, Compute_us;
    Integer Div;   // 0: left as it was
    bool Latch;    // Freq_Latch_Tgc_kHz := 25000/17
  } const Cases[] = {{2000, 10, 15000, 2048, 2048, 10, 0, false},
                     {3000, 1, 15000, 2048, 2048, 10, 0, false},
                     {3010, 10, 15000, 2048, 2048, 10, 0, false},
                     {4000, 4, 15000, 2048, 2048, 10, 34, true},
                     {5000, 16, 30700, 8192, 2048, 2000, 0, true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Model);
    Kel_Model = C.Model;
    Div_Freq_AD = 99;
    Freq_Latch_Tgc_kHz = 1.0;
    ASSERT_TRUE(Kel_Init::Set_Model_Constants());
    EXPECT_EQ(Nb_Max_Channels, C.Channels);
    EXPECT_EQ(Nb_IQ_Acqui_Max, C.IQ_Max);
    EXPECT_EQ(AD_Vmax, C.AD_Vmax);
    EXPECT_EQ(Nb_Max_Bytes_Tgc, C.Tgc);
    EXPECT_EQ(ADSP_Compute_Time_us, C.Compute_us);
    EXPECT_EQ(Div_Freq_AD, C.Div ? C.Div : 99);
    EXPECT_DOUBLE_EQ(Freq_Latch_Tgc_kHz, C.Latch ? 1470.5882352941176 : 1.0);
  }
  Kel_Model = 6000;
  Nb_Max_Channels = 3;
  EXPECT_FALSE(Kel_Init::Set_Model_Constants());
  EXPECT_EQ(Nb_Max_Channels, 3);
}

// Freq_AD by the low byte of Freq_AD_Info; values that would divide by zero are
// refused for the model's default clock.
TEST(Kel_Init_Constants, AdClockNeverDividesByZero) {
  struct {
    Integer Model, Info, Div;
    Double Previous, Freq_AD;
  } const Cases[] = {
      {3010, 0x280C0600, 0, 0, 6000.0},        // byte 1 = 6 -> 6000 kHz
      {3010, 0x280C0602, 0, 0, 40000.0},       // byte 3 = $28 = 40
      {4000, 3, 34, 0, 400000.0 / 68},        // 400000 / (2 x 34)
      {4000, 3, 0, 0, 400000.0 / 68},         // divider 0 refused: the model's 34
      {4000, 3, -5, 0, 400000.0 / 68},
      {5000, 4, 0, 0, 6250.0},
      {3010, 0x00000000, 0, 0, 6000.0},        // clock byte 0 refused: the model's 6000
      {5000, 7, 0, 1234.0, 1234.0},            // other selector: unchanged
      {5000, 7, 0, 0, 6250.0},                 // ... unless there is no clock yet
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Info);
    Kel_Model = C.Model;
    Freq_AD_Info = C.Info;
    Div_Freq_AD = C.Div;
    Freq_AD = C.Previous;
    Doppler_Angle = 60;
    Kel_Init::Compute_AD_Values();
    EXPECT_DOUBLE_EQ(Freq_AD, C.Freq_AD);
    EXPECT_DOUBLE_EQ(Periode_AD_ns, 1000000.0 / C.Freq_AD);
    EXPECT_NEAR(Cos_AngKel, 0.5, 1e-12);
    EXPECT_EQ(Tgc_Cell, 255);
  }
}

TEST(Kel_Init_Constants, SignaturesBuiltFromTheUsbIdentification) {
  const TPld_Signature_2032E S = Kel_Init::Built_Signature("13AB.300", "300");
  EXPECT_EQ(std::string(S.Pld_Version, 7), "13AB.30");
  EXPECT_EQ(S.SN_Low, 44);
  EXPECT_EQ(S.SN_High, 1);
  const TPld_Signature_2032E Short = Kel_Init::Built_Signature("14A", "3x0");
  EXPECT_EQ(std::string(Short.Pld_Version, 7), std::string("14A\0\0\0\0", 7));
  EXPECT_EQ(Short.SN_Low, 0);  // no number
  EXPECT_EQ(std::string(Kel_Init::Simulated_Signature(3010).Pld_Version, 7), "12SIMUL");
  EXPECT_EQ(std::string(Kel_Init::Simulated_Signature(4000).Pld_Version, 7), "13SIMUL");
}

TEST(Kel_Init_Constants, ForbiddenModesOnAChannelChange) {
  for (const auto& [Code, After] : {std::pair{34, 0}, {35, 0}, {36, 36}, {1, 1}}) {
    Measured_Data = Code;
    Kel_Init::Check_For_Forbidden_Parameters();
    EXPECT_EQ(Measured_Data, After);
  }
}

// ---- limits and menu bar ----

TEST_F(Kel_Init_Test, OptionsSetTheLimitsAndTheMenuBar) {
  Simul = true;
  Kel_Model = 3010;
  Nb_Max_Channels = 10;
  Display_Info_Byte = 0xFF;
  Kel_Init::Instal_Options();
  EXPECT_EQ(Display_Info_Byte, 0xFF);  // only model 3000 loses its fast-access panel
  EXPECT_EQ(Nb_Profiles_Max, 2097152);
  EXPECT_EQ(Btn_Max["Btn_Memory_Size"], 2097152);
  EXPECT_EQ(Btn_Max["Btn_Trigger_Nb_Profiles"], 2097152);
  EXPECT_EQ(Btn_Max["Btn_Nb_Gates_3"], 1000);
  EXPECT_EQ(Prf_Periode_Max_us, 100000);
  EXPECT_EQ(Skip_Gate_Min, 0);
  EXPECT_EQ(Skip_Gate_Max, 119);
  EXPECT_EQ(Skip_Gate_Inc, 1);
  EXPECT_EQ(Nb_Gates_max, 1000);
  EXPECT_EQ(Form_Resizes, 1);
  // Filters at 100, 50 wide: each next button 10 pixels right of the one before (the
  // multiplexer menu as wide as its caption makes it).
  auto* Mpx = Find<TNy_Button>("Btn_Menu_Mpx");
  EXPECT_EQ(Mpx->Caption(), "Mpx Mode");
  EXPECT_EQ(Mpx->Tag_Str(), "Pnl_Mpx");
  EXPECT_EQ(Find<TNy_Button>("Btn_Menu_Tools")->Left(), 160);
  EXPECT_EQ(Mpx->Left(), 220);
  const int After_Mpx = 220 + Mpx->Width() + 10;
  EXPECT_EQ(Find<TNy_Button>("Btn_Menu_VIZ_MD")->Left(), After_Mpx);
  EXPECT_EQ(Find<TNy_Button>("Btn_Menu_Simul")->Left(), After_Mpx + 60);
  EXPECT_EQ(Find<TNy_Button>("Btn_Menu_Display")->Left(), After_Mpx + 120);
  EXPECT_TRUE(Find<TNy_Button>("Btn_Menu_Simul")->Visible());

  // Model 5000 with an instrument: no multi-dimensional menu, no simulation menu; its
  // multiplexer menu is the mode panel "VIZ Mode".
  Simul = false;
  Kel_Model = 3000;
  Kel_Init::Instal_Options();
  EXPECT_EQ(Display_Info_Byte, 0xFB);
  Kel_Model = 5000;
  Kel_Init::Instal_Options();
  EXPECT_FALSE(Find<TNy_Button>("Btn_Menu_VIZ_MD")->Visible());
  EXPECT_FALSE(Find<TNy_Button>("Btn_Menu_Simul")->Visible());
  EXPECT_EQ(Mpx->Caption(), "VIZ Mode");
  EXPECT_EQ(Mpx->Tag_Str(), "Pnl_Mpx5000");
  EXPECT_EQ(Find<TNy_Button>("Btn_Menu_Display")->Left(), 220 + Mpx->Width() + 10);

  // A file of another model read on the 5000 (and the 5000's state back after it):
  // one button for each menu, the model in force's. A running multiplexer's menu
  // keeps opening the panel that stops it.
  for (const Integer Model : {4000, 5000, 3000, 5000}) {
    Kel_Model = Model;
    Kel_Init::Instal_Options();
    EXPECT_EQ(Mpx->Caption(), Model == 5000 ? "VIZ Mode" : "Mpx Mode") << Model;
    EXPECT_EQ(Mpx->Tag_Str(), Model == 5000 ? "Pnl_Mpx5000" : "Pnl_Mpx") << Model;
    EXPECT_EQ(Find<TNy_Button>("Btn_Menu_VIZ_MD")->Visible(), Model != 5000) << Model;
  }
  // Left open on the panel of a file's model (the pointer went from the button onto
  // the plots), the multiplexer menu closes when the instrument's model is back: its
  // button opens the other panel now, and nothing else would hide this one.
  auto* Pnl_Mpx = Add<TNy_Panel>("Pnl_Mpx", 500, 30, 300, 300);
  const auto Kept_Menu = Flg_Menu;
  Flg_Menu.Btn_Name[10] = "Btn_Menu_Mpx";
  Kel_Model = 3000;
  Kel_Init::Instal_Options();
  Flg_Menu.NoMenu = 10;
  Mpx->SetStatus(Btn_On);
  Pnl_Mpx->SetVisible(true);
  Kel_Model = 5000;
  Kel_Init::Instal_Options();
  EXPECT_FALSE(Pnl_Mpx->Visible());
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_EQ(Mpx->Status(), Btn_Off);
  Flg_Menu = Kept_Menu;

  Mpx->SetTag_Str("Pnl_Mpx_Off");
  Kel_Model = 4000;
  Kel_Init::Instal_Options();
  EXPECT_EQ(Mpx->Tag_Str(), "Pnl_Mpx_Off");
}

TEST_F(Kel_Init_Test, StartUpLaysOutTheWindowAndFixesTheLimits) {
  Profil_Plot.fill(nullptr);
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  EXPECT_EQ(Btn_Min["Btn_Nprf_2"], 1);
  EXPECT_EQ(Btn_Max["Btn_MD_Nprf"], 512);
  // The VIZ side panel's emissions offer what the other emissions controls offer.
  EXPECT_EQ(Btn_Min["Btn_MD_Nprf_2"], 1);
  EXPECT_EQ(Btn_Max["Btn_MD_Nprf_2"], 512);
  EXPECT_EQ(Btn_Max["Btn_Cinema_UserTime_Value"], 100000);  // 100 s between replayed profiles
  EXPECT_EQ(Btn_Min["Btn_Nb_Gates_Desired"], 4);
  EXPECT_EQ(Btn_Max["Btn_MD_Nb_Gates_2"], 1000);
  EXPECT_EQ(Btn_Min["Btn_Prf"], 64);
  EXPECT_EQ(Btn_Max.count("Btn_Prf"), 0u);
  EXPECT_EQ(Btn_Max["Btn_MD_Prf_2"], 100000);
  EXPECT_EQ(Btn_Max["Btn_Trigger_Nb_Sequences"], 65536);
  EXPECT_EQ(Btn_Max["Btn_Alia_Refer_Filter_Length"], 32);
  EXPECT_EQ(Find<TNy_Button>("Btn_Default_Para_all")->Status(), Btn_On);
  EXPECT_TRUE(Find<TNy_Panel>("Pnl_Recorder")->Visible());
  EXPECT_FALSE(Find<TNy_Panel>("Pnl_GetFile")->Visible());
  // status width - button width - 20, as the window's resize places it
  EXPECT_EQ(Find<TNy_Button>("Btn_Exit")->Left(), 1000 - 60 - 20);
  EXPECT_EQ(Flg_Menu.NoMenu, 0);
  EXPECT_EQ(Flg_Menu.Btn_Name[1], "Btn_Menu_File");
  EXPECT_EQ(Flg_Menu.Btn_Name[12], "Btn_Menu_Simul");
  EXPECT_EQ(Orva_Cursors[2].Pnl_Values, Find<TNy_Panel>("Pnl_Cursor2_Values"));
  EXPECT_EQ(Orva_Cursors[2].X_Lbl_Value, Find<TLabel>("Lbl_Cursor2_Depth"));
  EXPECT_EQ(Orva_Cursors[2].Orva_Curve, -1);
  EXPECT_EQ(Orva_Cursors[1].Pnl_Values, nullptr);  // not on this window
  EXPECT_EQ(SX_Timeout, 255);
  EXPECT_EQ(MD_Execution_Mode, -1);
  EXPECT_TRUE(New_IspPAC_Filter);
  EXPECT_TRUE(New_IspPAC_Gain);
  EXPECT_DOUBLE_EQ(Freq_AD, 6250.0);
}

// ---- shut-down ----

class Kel_Init_Close : public Kel_Init_Test {
 protected:
  void Create_Timers() {
    Waiting_Timer = new TNy_Timer(nullptr);
    USB_Timer = new TNy_Timer(nullptr);
    Profile_Timer = new TNy_Timer(nullptr);
    Computed_Sound_Speed_Stat = new TNy_StatValue(nullptr);
  }
  void Expect_Released() {
    EXPECT_EQ(Waiting_Timer, nullptr);
    EXPECT_EQ(USB_Timer, nullptr);
    EXPECT_EQ(Profile_Timer, nullptr);
    EXPECT_EQ(Computed_Sound_Speed_Stat, nullptr);
    EXPECT_EQ(Ptr_Mem_Pro_Base, nullptr);
    EXPECT_EQ(Ptr_Draw_Base[2], nullptr);
    EXPECT_EQ(Adr_Sharc_Mem, nullptr);
    EXPECT_EQ(Browse_Closes, 1);
  }
};

TEST_F(Kel_Init_Close, StopsTheDspClosesTheInstrumentAndSavesOnce) {
  auto Board = Plug_Board();
  Write_Program_File("ORVA21262_7021.BIN", Bundle(true));
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  Create_Timers();
  Ptr_Mem_Pro_Base = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  Ptr_Draw_Base[2] = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  // Two blocks of a recording in the profile memory, the cursors and the origin in them.
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  Block_Info[1].End_Address = Ptr_Mem_Pro_Base + 2047;
  Block_Info[1].Nb_Profiles = 3;
  Block_Info[2].Start_Address = Ptr_Mem_Pro_Base + 2048;
  Block_Info[2].End_Address = Ptr_Mem_Pro_Base + 4095;
  Ptr_Mem_Pro_Cursor1 = Ptr_Mem_Pro_Stamp_Origin = Ptr_Mem_Pro_Base;
  Ptr_Mem_Pro_Cursor2 = Ptr_Mem_Pro_Base + 2048;
  Ptr_Mem_Pro_Restore = Ptr_Mem_Pro_Base + 100;
  Ptr_Mem_Pro_Search_Arte = Ptr_Mem_Pro_Base + 2100;
  Execute_Reg = 0x400;
  Mpx_Mode |= 2;
  Nb_Gates = 123;
  Board->Messages.clear();

  Kel_Init::End_And_Close();
  Expect_Released();
  // Nothing points into the released memory any more: a save asked after the end (the
  // run cycle's last resort) finds no block there.
  for (std::size_t b = 1; b < Block_Info.size(); ++b) {
    EXPECT_EQ(Block_Info[b].Start_Address, nullptr) << "block " << b;
    EXPECT_EQ(Block_Info[b].End_Address, nullptr) << "block " << b;
  }
  const struct {
    const char* Name;
    const std::uint8_t* Place;
  } Places[] = {{"cursor 1", Ptr_Mem_Pro_Cursor1},
                {"cursor 2", Ptr_Mem_Pro_Cursor2},
                {"place to restore", Ptr_Mem_Pro_Restore},
                {"artefact search", Ptr_Mem_Pro_Search_Arte},
                {"time origin", Ptr_Mem_Pro_Stamp_Origin}};
  for (const auto& P : Places) EXPECT_EQ(P.Place, nullptr) << "the " << P.Name << " still points into the released memory";
  // The execution register cleared (command 15 with 0), then the board reset.
  ASSERT_GE(Board->Messages.size(), 2u);
  EXPECT_EQ(Board->Messages.front(), (D2xx::TBytes{15, 8, 0, 0}));
  EXPECT_EQ(Board->Messages.back()[0], 1);  // board reset: the DSP is held
  EXPECT_TRUE(Board->Dsp_Held());
  EXPECT_EQ(USB_Handle, nullptr);
  EXPECT_EQ(Bus->Open_Handles(), 0);
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(Mpx_Mode & 2, 0);
  EXPECT_EQ(Settings_Channels_Para_Fct[13], 123);  // the state is setting 1
  EXPECT_EQ(Orva_Cfg.Para_Setting[0].Mpx_Mode & 2, 0);

  Kel_Init::End_And_Close();  // a second call stores nothing more
  EXPECT_EQ(Saves, 1);
}

// A close during a playback leaves it as "Measure" does, then stores as from live:
// the live parameters (not the file's) become setting 1 and the configuration is
// written once, whole. Stored nothing, every setting changed or saved during the
// session would be lost at the next start.
TEST_F(Kel_Init_Close, PlaybackIsLeftForTheLiveStateWhichIsStoredOnce) {
  auto Bridge = Plug_Bridge("KEL5000", "14ABCD0421234X").A;
  Write_Program_File("ORVA21489_7021.BIN", Bundle(false));
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  const Integer Live_Channels = Nb_Max_Channels;
  Nb_Gates = 77;  // the live state, pushed when the data file is read
  Parameter::Save_Current_Kel_State();
  // The file's state: another model, other parameters, a gain mode of its own.
  Cine_Mode = true;
  Kel_Model = 3010;
  Nb_Max_Channels = 10;
  Nb_Gates = 33;
  Mpx_Mode |= 6;
  Measured_Data = 34;
  Kel_Init::End_And_Close();
  EXPECT_EQ(Bridge->Low_Value(), 0x09);  // DSP held
  EXPECT_EQ(Bus->Open_Handles(), 0);
  EXPECT_FALSE(Cine_Mode);
  EXPECT_EQ(Kel_Model, 5000);
  EXPECT_EQ(Nb_Max_Channels, Live_Channels);
  EXPECT_EQ(Save_Kel_State_Counter, 0);
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(Settings_Channels_Para_Fct[13], 77);  // the live state is setting 1
  EXPECT_EQ(Orva_Cfg.Para_Setting[0].Mpx_Mode & 6, 0);
  EXPECT_EQ(Tgc_Cancels, 0);  // the file's gain mode is not the live one

  Kel_Init::End_And_Close();  // a second call stores nothing more
  EXPECT_EQ(Saves, 1);
}

// Leaving a playback brings back the live state whole: a live VIZ 2D in a group of the
// model 5000 (mode bit 2, two receivers) stays VIZ 2D, whatever the file replayed set
// (here its multiplexer running); only the multiplexer stays stopped.
TEST_F(Kel_Init_Close, LeavingPlaybackKeepsTheLiveVizMode) {
  Plug_Bridge("KEL5000", "14ABCD0421234X");
  Write_Program_File("ORVA21489_7021.BIN", Bundle(false));
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  Mpx_Mode = (Mpx_Mode & ~Integer{0xE}) | 4;  // live VIZ 2D
  const Integer Live_Mode = Mpx_Mode;
  Parameter::Save_Current_Kel_State();  // pushed when the data file is read
  Cine_Mode = true;
  Mpx_Mode = (Mpx_Mode & ~Integer{0xE}) | 6;  // the file's: multiplexer, VIZ 2D
  Kel_Init::Leave_Playback_State();
  EXPECT_FALSE(Cine_Mode);
  EXPECT_EQ(Mpx_Mode, Live_Mode) << "the live VIZ 2D mode bits after Measure";
  // A live single-channel state stays single-channel after a VIZ file.
  Mpx_Mode &= ~Integer{0xE};
  Parameter::Save_Current_Kel_State();
  Cine_Mode = true;
  Mpx_Mode |= 0xC;
  Kel_Init::Leave_Playback_State();
  EXPECT_EQ(Mpx_Mode & 0xE, 0);
}

TEST_F(Kel_Init_Close, LeavesTheGainPanelAndIgnoresALostLink) {
  auto Board = Plug_Board();
  Write_Program_File("ORVA21262_7021.BIN", Bundle(true));
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  Measured_Data = 35;
  Bus->Unplug(Board);
  Kel_Init::End_And_Close();
  EXPECT_EQ(Tgc_Cancels, 1);
  EXPECT_EQ(Saves, 1);
}

TEST_F(Kel_Init_Close, NothingIsStoredBeforeTheConfigurationWasRead) {
  Load_Result = 1;
  ASSERT_EQ(Start(), Kel_Init::Init_No_Cfg_File);
  Create_Timers();
  Kel_Init::End_And_Close();
  Expect_Released();
  EXPECT_EQ(Saves, 0);
}

}  // namespace
