// Kel_Init: connection, start-up, parameter limits and menu bar, shut-down.

#include <cstring>
#include <string>

#include "engine/Damaged_Profiles.h"
#include "engine/Kel_Init.h"
#include "engine/Us_Field.h"
#include "instrument/Analog.h"
#include "instrument/FTDI_USB.h"
#include "instrument/Lattice.h"
#include "instrument/Sharc_Bundle.h"
#include "instrument/Sharc_Simul.h"
#include "instrument/ZKRB_Uti.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_MathCompo.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Timer.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "state/Menu_Bar.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Kel_Init {

using namespace Orva_Data;

namespace {

// The configuration has been read (the parameter blocks exist): the shut-down may
// store them.
bool Cfg_Loaded = false;

constexpr Integer Nb_Profiles_Limit = 2097152;

bool Board_3000(Integer Model) { return Model == 3000 || Model == 3010; }

// ---- the operator window's controls, found by name ----

void Set_Visible(const String& Name, bool V) {
  if (auto* C = Panels::Host_Control<TControl>(Name)) C->SetVisible(V);
}

void Set_Enabled(const String& Name, bool V) {
  if (auto* C = Panels::Host_Control<TControl>(Name)) C->SetEnabled(V);
}

void Set_Status(const String& Name, TBtn_State S) {
  if (auto* B = Panels::Host_Control<TNy_Button>(Name)) B->SetStatus(S);
}

void Set_Button_Caption(const String& Name, const String& Caption) {
  if (auto* B = Panels::Host_Control<TNy_Button>(Name)) B->SetCaption(Caption);
}

// Control Name's top Gap pixels below the bottom of control Above.
void Place_Below(const String& Name, const String& Above, int Gap) {
  auto* C = Panels::Host_Control<TControl>(Name);
  auto* A = Panels::Host_Control<TControl>(Above);
  if (C && A) C->SetTop(A->Top() + A->Height() + Gap);
}

void Close_Message(const String& Title, const String& Line) { Services::Info.Show_Info(Title, Line, "", "", "Exit"); }

// ---- Initialize_General, step by step ----

void Model_Dependent_Controls() {
  if (Kel_Model == 5000 || Kel_Model == 4000) {
    Set_Button_Caption("Btn_EmiRec", "No emission");
    Place_Below("Lbl_Overlapped", "Btn_Resolution_mm_2", 5);
  }
  if (Kel_Model == 4000) {
    for (int Ch = 5; Ch <= 10; ++Ch) {
      Set_Visible("Btn_Select_CH" + IntToStr(Ch), false);
      Set_Visible("Btn_Mpx_Channel_Use" + IntToStr(Ch), false);
    }
  }
  if (Kel_Model == 3010) {
    Set_Button_Caption("Btn_EmiRec", "No emission on Probe In/Out");
    Place_Below("Lbl_Overlapped", "Btn_Spatial_Filter", 5);
  }
}

void Channel_Selectors() {
  const char* Names[] = {"Combo_Mpx_First_Channel", "Combo_Mpx5000_First_Channel", "Combo_Channel_Manual_Para",
                         "Combo_Channel_Auto_Para",  "Combo_Mpx_Ch_Copy_Para",      "Combo_CurveColor"};
  for (int i = 0; i < 6; ++i) {
    auto* C = Panels::Host_Control<TComboBox>(Names[i]);
    if (!C) continue;
    C->Items()->Clear();
    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) C->Items()->Add(IntToStr(Ch));
    if (i < 5) C->SetDropDownCount(Nb_Max_Channels);
  }
  if (auto* C = Panels::Host_Control<TComboBox>("Combo_Mpx_Ch_Copy_Para")) C->SetItemIndex(0);
}

void Run_Time_State() {
  Mouse_Is_Forced_In_A_Panel = false;
  Panel_In_Which_Mouse_Is_Forced = nullptr;
  Current_Open_Panel_Indice = 0;
  Ptr_Mem_Pro_Base = nullptr;
  Ptr_Usf_Base = nullptr;
  for (int i = 1; i <= 4; ++i) {
    Ptr_Erase_Base[static_cast<std::size_t>(i)] = nullptr;
    Ptr_Draw_Base[static_cast<std::size_t>(i)] = nullptr;
  }
  Cine_Mode = false;
  Pause = 0;
  Prf_Periode_us_Sweep_Mode = false;
  Force_Prf = false;
  Current_Channel_Before_VIZ_MD = 0;  // none known until a VIZ mode is entered
  Trigger_Record_Counter = Trigger_Record_Counter_Start;
  New_IspPAC_Filter = true;
  New_IspPAC_Gain = true;
  Save_Kel_State_Counter = 0;
  USB_Recovery_Flag = 0;
  SX_Timeout = 255;
  MD_Execution_Mode = -1;
  CompPro_Mode = 0;
  KEL2000_Flg = 0;
}

void Fixed_Limits() {
  auto& W = Services::Window;
  // Every emissions-per-profile control of either mode offers what the instrument
  // takes, the range of the value itself (the VIZ side panel's form offered four times
  // as many, which the next start refused).
  const Parameter::TPara_Slot_Range& Nprf_Range = *Parameter::Para_Slot_Range(14);
  for (const char* B : {"Btn_Nprf", "Btn_Nprf_2", "Btn_MD_Nprf", "Btn_MD_Nprf_2"}) {
    W.SetBtn_Min(B, Nprf_Range.Min);
    W.SetBtn_Max(B, Nprf_Range.Max);
  }
  for (const char* B : {"Btn_Nb_Gates", "Btn_Nb_Gates_Desired", "Btn_Nb_Gates_3"}) W.SetBtn_Min(B, 4);
  for (const char* B : {"Btn_MD_Nb_Gates", "Btn_MD_Nb_Gates_2"}) {
    W.SetBtn_Min(B, 4);
    W.SetBtn_Max(B, 1000);
  }
  for (const char* B : {"Btn_Prf", "Btn_Prf_2"}) W.SetBtn_Min(B, 64);
  for (const char* B : {"Btn_MD_Prf", "Btn_MD_Prf_2"}) {
    W.SetBtn_Min(B, 64);
    W.SetBtn_Max(B, 100000);
  }
  for (const char* B : {"Btn_Mpx_Nb_Sequences", "Btn_Trigger_Nb_Sequences"}) W.SetBtn_Max(B, 65536);
  W.SetBtn_Max("Btn_Acqui_IQ_Nprf", Nb_IQ_Acqui_Max);
  W.SetBtn_Max("Btn_Alia_Refer_Filter_Length", 32);
  // The playback's pace, as long as a setting keeps it.
  W.SetBtn_Max("Btn_Cinema_UserTime_Value",
               Parameter::Setting_Field_Range(Parameter::TSetting_Field::Cine_Waiting_Time).Max);
  Set_Visible("Btn_Tgc_Define", false);
  Set_Status("Btn_Cinema_Step_Unit_Time", Btn_On);
  Set_Status("Btn_Cinema_Step_Unit_Profile", Btn_Off);
  Set_Status("Btn_Default_Para_all", Btn_On);
  Set_Status("Btn_Default_Para_ch", Btn_Off);
}

// Reads or builds the instrument signature; -8 after the message when the board is
// not accepted.
int Instrument_Signature() {
  if (Simul) {
    Pld_Signature = Simulated_Signature(Kel_Model);
    return Init_Ok;
  }
  if (Board_3000(Kel_Model)) {
    Lattice::Read_Lattice_Signature();
    Zkrb_Board_Version = Uti::ByteArray_To_String(reinterpret_cast<const std::uint8_t*>(Pld_Hard_Signature.Pld_Version),
                                                  7, 0, 7);
    if (!Board_Version_Accepted(Zkrb_Board_Version)) {
      Close_Message("Fatal error", Zkrb_Board_Version + "Hardware not compatible ...");
      return Init_Bad_Board;
    }
    return Init_Ok;
  }
  Pld_Hard_Signature = Built_Signature(ZKRB_Info, Kel_Info_SN);
  Zkrb_Board_Version = Uti::ByteArray_To_String(reinterpret_cast<const std::uint8_t*>(Pld_Hard_Signature.Pld_Version), 7,
                                                0, 7);
  return Init_Ok;
}

void Current_Setting_And_Channel() {
  const int s = Orva_Cfg.Current_Used_Setting;
  Parameter::Read_Current_Para_Fct_From_Setting(s);
  // Channel 10 of a model 4000 holds the multi-dimensional parameters: outside that
  // mode the setting starts on channel 1.
  if (Kel_Model == 4000 && s >= 1 && s <= Nb_Settings && Orva_Cfg.Para_Setting[s - 1].Current_Channel == 10 &&
      !(Mpx_Mode & 4))
    Current_Channel = 1;
  Current_Channel = Parameter::Valid_Channel(Current_Channel);
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
}

void Measured_Data_Of_Setting();

// A setting stored in VIZ 2D or 3D (models other than 5000, which enter these modes
// through their groups). The setting keeps the single-beam channel used before the
// mode (Current_Channel_Before_VIZ_MD, read with it), to which "VIZ 1D" goes back
// (code 23). The mode's own block (channel 10) is kept by the configuration file only
// on models with ten channels. On the 3000 and the 4000 the mode's emission period,
// emissions, scales and geometry are not kept: rather than measure with a set the
// operator did not choose, the program starts in single-beam measurement on the
// channel used before the mode (channel 1 when the setting names none of the model's
// and was kept on channel 10), with that channel's own set, and says so.
void Resume_VIZ_Mode() {
  if ((Mpx_Mode & 4) == 0 || Kel_Model == 5000) return;
  if (Nb_Max_Channels >= 10) return;
  const String Mode = (Mpx_Mode & 0xC) == 0xC ? "VIZ 3D" : "VIZ 2D";
  Mpx_Mode &= ~Integer{0xE};
  const bool Known = Current_Channel_Before_VIZ_MD >= 1 && Current_Channel_Before_VIZ_MD <= Nb_Max_Channels;
  if (Known)
    Current_Channel = Current_Channel_Before_VIZ_MD;
  else if (Current_Channel == 10)
    Current_Channel = 1;
  Current_Channel = Parameter::Valid_Channel(Current_Channel);
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  // A single-beam block carrying a code of the receivers' modes measures velocity.
  if ((Measured_Data >= 40 && Measured_Data <= 43) || (Measured_Data >= 60 && Measured_Data <= 63))
    Measured_Data = 0;
  else
    Measured_Data_Of_Setting();
  Services::Info.Show_Info("Warning", "The " + Mode + " parameters are not kept on this model:",
                           "the measurement starts in VIZ 1D on channel " + IntToStr(Current_Channel), "",
                           "Continue");
}

void Measured_Data_Of_Setting() {
  auto Receivers = [](std::uint32_t Bits) {
    Mpx_Mode = static_cast<Integer>((static_cast<std::uint32_t>(Mpx_Mode) & 0xFFFFFFF1u) | Bits);
  };
  switch (Measured_Data) {
    case 6: Parameter::Set_Default_Parameters_Fct(); break;
    case 29:
    case 34: Measured_Data = 0; break;
    case 35: Measured_Data = 1; break;
    case 40: case 41: case 42: case 43: Receivers(4); break;
    case 60: case 61: case 62: case 63: Receivers(0xC); break;
    default: break;
  }
}

// Model 3000/3010 waiting program: the board load command carrying image 0 with its
// destination word set (the bundle check has bounded its load to the board's FIFO).
void Prepare_Locked_Page() {
  std::int32_t P = 0;
  std::memcpy(&P, Code_Buffer.data() + 1536, 4);
  const int n = P + 1536 + 8;
  const std::int32_t Destination = 0x80180;
  std::memcpy(Code_Buffer.data() + 1540, &Destination, 4);
  USB_Buffer_Locked_Pg.assign(4096, 0);
  std::memcpy(USB_Buffer_Locked_Pg.data() + 3, Code_Buffer.data(), static_cast<std::size_t>(n));
  USB_Buffer_Locked_Pg[0] = 5;
  USB_Buffer_Locked_Pg[1] = static_cast<std::uint8_t>(n & 255);
  USB_Buffer_Locked_Pg[2] = static_cast<std::uint8_t>(n >> 8);
}

// Drop-down list Combo over value button Btn (Wide: list beside the button's caption).
void Place_Combo(const String& Combo, const String& Btn, bool Beside_Caption) {
  auto* C = Panels::Host_Control<TControl>(Combo);
  auto* B = Panels::Host_Control<TNy_Value_Button>(Btn);
  if (!C || !B) return;
  const int M = B->Marge();
  if (Beside_Caption)
    C->SetBounds(B->Caption_Font()->TextWidth(B->Caption()) + 5 * M - 3, M, B->Width_Edit_Zone() + 8,
                 B->Height_Edit_Zone() - 4);
  else
    C->SetBounds(M, M, B->Width_Edit_Zone() + 4, B->Height_Edit_Zone() - 4);
}

void Drop_Down_Lists() {
  Place_Combo("Combo_Emitting_Power_1", "Btn_Emitting_Power_1", true);
  Place_Combo("Combo_Burst_Length_1", "Btn_Bust_Length_1", true);
  Place_Combo("Combo_Sensitivity", "Btn_Sensitivity", true);
  Place_Combo("Combo_Spatial_Filter", "Btn_Spatial_Filter", true);
  Place_Combo("Combo_Sensitivity_2", "Btn_Sensitivity_2", false);
  Place_Combo("Combo_Emitting_Power_2", "Btn_Emitting_Power_2", false);
  Place_Combo("Combo_Burst_Length_2", "Btn_Bust_Length_2", false);
}

void Cursors() {
  Show_Cursors = false;
  Show_Cursors_Stat = false;
  Orva_Nb_Cursors = 0;
  for (int i = 1; i <= 4; ++i) {
    const String N = "Cursor" + IntToStr(i);
    TOrva_Cursors& C = Orva_Cursors[static_cast<std::size_t>(i)];
    C = TOrva_Cursors{};
    C.Pnl_Values = Panels::Host_Control<TNy_Panel>("Pnl_" + N + "_Values");
    C.X_Lbl_Value = Panels::Host_Control<TLabel>("Lbl_" + N + "_Depth");
    C.Y_Lbl_Value = Panels::Host_Control<TLabel>("Lbl_" + N + "_Value");
    C.Lbl_Mean = Panels::Host_Control<TLabel>("Lbl_" + N + "_Mean");
    C.Lbl_Sdev = Panels::Host_Control<TLabel>("Lbl_" + N + "_Sdev");
    C.Lbl_Max = Panels::Host_Control<TLabel>("Lbl_" + N + "_Max");
    C.Lbl_Min = Panels::Host_Control<TLabel>("Lbl_" + N + "_Min");
    Set_Button_Caption("Btn_mbleft_Cursor" + IntToStr(i), "");
    Set_Button_Caption("Btn_mbright_Cursor" + IntToStr(i), "");
  }
  for (int p = 1; p <= 10; ++p)
    if (TKel_Plot* Plot = Profil_Plot[static_cast<std::size_t>(p)]) Plot->SetNb_Cursors(0);
}

void Menu_Table_And_Panels() {
  Flg_Menu.NoMenu = 0;
  const char* Names[] = {"Btn_Menu_File",    "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute",
                         "Btn_Menu_Display", "Btn_Menu_Filters",     "Btn_Menu_Cursors",    "Btn_Menu_Tools",
                         "Btn_Menu_Help",    "Btn_Menu_Mpx",         "Btn_Menu_VIZ_MD",     "Btn_Menu_Simul"};
  for (int i = 1; i <= 12; ++i) Flg_Menu.Btn_Name[static_cast<std::size_t>(i)] = Names[i - 1];
  Set_Visible("Pnl_Recorder", true);
  for (const char* P : {"Pnl_GetFile", "Pnl_Auto_Parameters", "Pnl_Manual_Parameters"}) Set_Visible(P, false);
  auto* Status = Panels::Host_Control<TControl>("Pnl_Status");
  auto* Exit = Panels::Host_Control<TControl>("Btn_Exit");
  // The same place as every resize gives it, so that "Exit" does not move at the first one.
  if (Status && Exit) Exit->SetLeft(Status->Width() - Exit->Width() - 20);
}

void Release_Focus() {
  if (TForm* F = Panels::Host_Form()) F->SetActiveControl(nullptr);
}

int Fatal_Cfg_File() {
  Close_Message("Fatal Error", "can not create the configuration file");
  Services::Info.Err_Log(-24, "Error in Initialize_General at line 1210");
  return Init_No_Cfg_File;
}

template <class T>
void Free_Component(T*& C) {
  delete C;
  C = nullptr;
}

void Free_Area(std::uint8_t*& P) {
  if (P) VirtualFree(P, 0, MEM_RELEASE);
  P = nullptr;
}

}  // namespace

// ---- connection ----

int Fixe_Simul_And_Ini_USB() {
  int r = 1;
  if (Kel_Model_Connected == 0) {
    r = FTDI_USB::USB_KEL_Connection();
    // The serial number comes from the instrument: only safe characters go into the
    // configuration file's name.
    if (r == 1)
      Orva_Cfg_File_Name = "ORVA" + IntToStr(Kel_Model) + "_" + Safe_File_Name_Text(Kel_Info_SN) + "_" +
                           IntToStr(Uti::ValVersion(FTDI_USB::Orva_Version_Text)) + "_CFG.BIN";
  }
  if (r == 0) {
    Set_Simulation_Mode();
    return Usb_Simulation;
  }
  if (r != 1) {
    Services::Info.Err_Log(-100, "Error in Fixe_Simul_And_Ini_USB at line 1811");
    // No usable instrument: the run goes on as without one.
    Set_Simulation_Mode();
    return Usb_Other;
  }
  ZKRB_Uti::Reset_ZKRB_Board();
  Simul = false;
  if (Board_3000(Kel_Model)) {
    switch (ZKRB_Uti::Check_SX_Software_Version(ZKRB_Uti::Get_SX_Software_Version())) {
      case 1: break;
      case 2: Set_Simulation_Mode(); break;
      default:
        Services::Info.Show_Info("", "SX software version is not a compatible version ...", "", "", "OK");
        Services::Info.Err_Log(-9, "Error in Fixe_Simul_And_Ini_USB at line 2109");
        return Usb_Bad_Software;
    }
  }
  return Usb_Connected;
}

// ---- start-up ----

int Initialize_General() {
  Install_Services();
  Cfg_Loaded = false;
  // Nothing damaged is known of a memory not yet acquired into.
  Damaged_Profiles::Reset();
  // A message of the start-up shows over the window: the recorder bar behind it is
  // already the acquisition's, not the bar as the window was drawn.
  Lay_Out_Recorder_Bar();
  // 1. Per-model constants (simulation of an unknown model simulates a model 5000).
  if (!Set_Model_Constants()) {
    if (!Simul) {
      Close_Message("Fatal error", IntToStr(Kel_Model) + "Hardware not compatible ...");
      return Init_Bad_Board;
    }
    Kel_Model_Simul = Kel_Model = 5000;
    Set_Model_Constants();
  }
  if (Simul)
    Orva_Cfg_File_Name = "ORVACFG_KEL" + IntToStr(Kel_Model) + "__" +
                         IntToStr(Uti::ValVersion(FTDI_USB::Orva_Version_Text)) + ".BIN";

  bool Defaults_Written = false;
  for (;;) {
    // 2. Configuration file.
    if (Services::File.Load_Or_Create_Cfg_File() != 0) return Fatal_Cfg_File();
    Cfg_Loaded = true;
    // 3 to 7. Window, run-time state, limits, section data-type tables.
    Model_Dependent_Controls();
    Channel_Selectors();
    Run_Time_State();
    Fixed_Limits();
    Profile_Record::Fill_Measured_Data_Tables();
    // 8. DSP program bundle.
    if (const int r = Sharc_Bundle::Read_Firmware_Bundle(); r != Init_Ok) return Init_Bad_Bundle;
    // 9. Instrument signature.
    if (const int r = Instrument_Signature(); r != Init_Ok) return r;
    // 10. Caption.
    if (TForm* F = Panels::Host_Form()) F->SetCaption("ORVA " + KEL_Info);
    // 11 to 13. Setting, channel, measured-data code, limits.
    Current_Setting_And_Channel();
    Measured_Data_Of_Setting();
    Resume_VIZ_Mode();
    Instal_Options();
    // 14. A configuration without emission frequency is corrupted: defaults, once.
    if (Freq_Emi != 0) break;
    if (Defaults_Written) return Fatal_Cfg_File();
    Services::Info.Show_Info("ERROR", "Corrupted configuration file", "Default initialization will be performed", "",
                             "Continue");
    if (Services::File.Create_Default_Cfg_File() != 0) return Fatal_Cfg_File();
    Defaults_Written = true;
  }
  // 15. Derived A/D values.
  Compute_AD_Values();
  // 16. Probe database.
  Services::MD.Ini_VIZ_MD_Probes_Parameters();
  // 17. TGC memories, time-outs and the waiting program of models 3000/3010.
  if (Board_3000(Kel_Model) && !Simul) Analog::Fill_RAM_TGC_All_Channels();
  KEL5000_Error_Flg = 0;
  if (Board_3000(Kel_Model) && !Simul) {
    FTDI_USB::USB_Set_Times_Out(USB_Handle, 1000, 1000);
    Prepare_Locked_Page();
  }
  // 18 to 20. Drop-down lists, cursors, menu table and panels.
  Drop_Down_Lists();
  Cursors();
  Menu_Table_And_Panels();
  // 21.
  Initialize_In_Progress = false;
  Release_Focus();
  Main_Initialize = false;
  Parameters_From_Cfg_File = true;
  return Init_Ok;
}

// ---- parameter limits and menu bar ----

namespace {

// A menu left open on a panel its button no longer opens closes with that panel
// (without letting the window's messages run: the set-up is under way).
void Close_Menu_Of(TNy_Button* Button, const String& Panel) {
  if (Button == nullptr || !Panels::Menu_Open(Button->Name())) return;
  Set_Visible(Panel, false);
  Button->SetStatus(Btn_Off);
  Flg_Menu.NoMenu = 0;
}

}  // namespace

void Model_Menu_Buttons() {
  const bool Model_5000 = Kel_Model == 5000;
  if (auto* B = Panels::Host_Control<TNy_Button>("Btn_Menu_Mpx")) {
    B->SetCaption(Model_5000 ? "VIZ Mode" : "Mpx Mode");
    const String Was = B->Tag_Str(), Panel = Model_5000 ? "Pnl_Mpx5000" : "Pnl_Mpx";
    if (Was != "Pnl_Mpx_Off" && Was != Panel) {
      Close_Menu_Of(B, Was);
      B->SetTag_Str(Panel);
    }
  }
  if (Model_5000) Close_Menu_Of(Panels::Host_Control<TNy_Button>("Btn_Menu_VIZ_MD"), "Pnl_VIZ_MD");
  Set_Visible("Btn_Menu_VIZ_MD", !Model_5000);
}

void Instal_Options() {
  auto& W = Services::Window;
  if (Kel_Model == 3000) Display_Info_Byte &= ~4;
  Set_Visible("Lbl_Disable_EmiRec", true);
  Set_Visible("Btn_EmiRec", true);
  for (const char* B : {"Btn_Record_Pref_PreRecord", "Btn_Memory_Size", "Btn_Skip_Profiles", "Btn_Same_Default_Dir"})
    Set_Visible(B, true);
  Nb_Profiles_Max = Nb_Profiles_Limit;
  W.SetBtn_Max("Btn_Trigger_Nb_Profiles", Nb_Profiles_Limit);
  W.SetBtn_Max("Btn_Memory_Size", Nb_Profiles_Limit);
  Set_Visible("Btn_CompPro", false);
  Place_Below("Btn_Pnl_Options_Rec_Accept", "Btn_Same_Default_Dir", 10);
  auto* Accept = Panels::Host_Control<TControl>("Btn_Pnl_Options_Rec_Accept");
  if (auto* Pnl = Panels::Host_Control<TControl>("Pnl_Record_Options"); Pnl && Accept)
    Pnl->SetHeight(Accept->Top() + Accept->Height() + 20);

  Prf_Periode_Max_us = 100000;
  Skip_Gate_Min = 0;
  Skip_Gate_Max = 119;
  Skip_Gate_Inc = 1;
  Nb_Gates_max = 1000;
  for (const char* B : {"Btn_Nb_Gates", "Btn_Nb_Gates_Desired", "Btn_Nb_Gates_3"}) W.SetBtn_Max(B, Nb_Gates_max);

  Set_Enabled("Btn_Nprf", true);
  Set_Visible("Btn_Aliasing_Auto_Correct", true);

  Set_Visible("Btn_Menu_Mpx", true);
  Set_Visible("Btn_Default_Para_all", true);
  Set_Visible("Btn_Default_Para_ch", true);
  Model_Menu_Buttons();
  if (Kel_Model == 5000) {
    Set_Enabled("Btn_Mode_VIZ_2D_In_Group", true);
    Set_Enabled("Btn_Mode_VIZ_3D_In_Group", true);
  }
  Set_Visible("Btn_Menu_Simul", Simul);
  // Menu bar, left to right, 10 pixels apart.
  Panels::Place_Menu_Buttons();
  W.FormResize();
}

// ---- shut-down ----

void Leave_Playback_State() {
  Cine_Mode = false;
  Services::Window.Btn_Status_In_Cine_Mode(false);
  Parameter::Recall_Saved_Kel_State();
  // The live mode bits came back with the state (VIZ 2D/3D among them); only the
  // multiplexer stays stopped.
  Mpx_Mode &= ~Integer{2};
  Trigger_Mode &= ~Integer{2};
  const Integer Live_Model = Simul || Kel_Model_Connected == 0 ? Kel_Model_Simul : Kel_Model_Connected;
  if (Live_Model != 0) Kel_Model = Live_Model;
}

void End_And_Close() {
  // The beam-field tool open (its store reserved): the live state its "Exit" brings
  // back is still pushed, and channel 1 holds the block of the slice shown.
  const bool Beam_Field_Tool = Measured_Data == 6 && Ptr_Usf_Base != nullptr;
  // Its panels go as its "Exit" takes them away (they hold the pointer).
  if (Measured_Data == 6) Us_Field::Usf_Close_Panels();
  // 1. Large buffers.
  Sharc_Simul::Sharc_Release_Simulation();
  Free_Area(Ptr_Mem_Pro_Base);
  Ptr_Mem_Pro_Max = nullptr;
  Ptr_Mem_Pro = nullptr;
  // Nothing may point into the released memory: the blocks' places and the places kept
  // in it go with it (a save asked afterwards finds no block to write); the blocks'
  // counts stay as the recording left them.
  for (TBlock_Info& B : Block_Info) B.Start_Address = B.End_Address = nullptr;
  Damaged_Profiles::Reset();
  for (std::uint8_t** P : {&Ptr_Mem_Pro_Cursor1, &Ptr_Mem_Pro_Cursor2, &Ptr_Mem_Pro_Restore, &Ptr_Mem_Pro_Search_Arte,
                           &Ptr_Mem_Pro_Stamp_Origin})
    *P = nullptr;
  Free_Area(Ptr_Usf_Base);
  Ptr_Usf_Slice = nullptr;
  for (std::size_t i = 1; i <= 4; ++i) {
    Free_Area(Ptr_Draw_Base[i]);
    Free_Area(Ptr_Erase_Base[i]);
    Ptr_Draw[i] = nullptr;
    Ptr_Erase[i] = nullptr;
    Ft_Buffer_Bytes[i] = 0;
  }
  // 2. Timers, statistics and the file-selection components.
  Free_Component(Waiting_Timer);
  Free_Component(USB_Timer);
  Free_Component(Profile_Timer);
  Free_Component(Computed_Sound_Speed_Stat);
  Services::File.Close_GetFile_Browse();
  // 3. The instrument, also after a playback: its DSP stops and the link closes; a
  // failure of the link is of no concern any more.
  auto Ignoring_Link_Errors = [](auto&& Call) {
    try {
      Call();
    } catch (const EUSB_Driver_Error&) {
    } catch (const EUSB_TimeOut_Error&) {
    }
  };
  if (!Simul && USB_Handle) {
    if (Board_3000(Kel_Model)) {
      Execute_Reg = 0;
      Ignoring_Link_Errors([] { Analog::Program_Exec_Reg(); });
    }
    Ignoring_Link_Errors([] { ZKRB_Uti::Reset_ZKRB_Board(); });
  }
  if (USB_Handle) Ignoring_Link_Errors([] { FTDI_USB::USB_Close(USB_Handle); });
  // 4. Nothing is stored before the configuration was read. During a playback the
  // live state comes back first, as "Measure" brings it back: the file's parameters
  // are not the operator's, and the settings saved before the playback are kept. The
  // beam-field tool is left the same way, as its "Exit" leaves it: a slice's
  // acquisition settings (read from a file perhaps) are not the operator's either.
  if (!Cfg_Loaded) return;
  if (Cine_Mode) {
    Leave_Playback_State();
  } else if (Beam_Field_Tool) {
    Usf_Mode = 0;
    Parameter::Recall_Saved_Kel_State();
  }
  // 5. Transient modes. An artefact search still open gives back what its sweep
  // changed (the period, the echo display), as its own "Exit" does: only "Keep and
  // exit" keeps a period.
  Services::Window.Leave_Artefact_Search();
  if (Measured_Data == 29)
    Parameter::Recall_Saved_Kel_State();
  else if (Measured_Data == 34 || Measured_Data == 35)
    Services::Window.Btn_Pnl_Tgc_CancelChange_State();
  Mpx_Mode &= ~2;
  // 6. The state becomes setting 1, and the configuration file is written (once).
  Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  Parameter::Write_Current_Para_Fct_On_Setting(1);
  Services::File.Save_Cfg_File();
  Cfg_Loaded = false;
}

}  // namespace Kel_Init
