// Kel_Init: reconfiguration and restart before every run, the gain tables, and the
// PRF sweep of the artefact search.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Mpx_Recovery.h"
#include "engine/Run_Applic_Loop.h"
#include "engine/Settings_Fallback.h"
#include "engine/execute.h"
#include "instrument/Analog.h"
#include "instrument/FTDI_USB.h"
#include "instrument/Sharc_Simul.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_MathCompo.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Timer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Kel_Init {

using namespace Orva_Data;

namespace {

// ---- the operator window's controls, found by name ----

bool Control_Visible(const String& Name) {
  const TControl* C = Panels::Host_Control(Name);
  return C != nullptr && C->Visible();
}

void Show_Control(const String& Name, bool V) {
  if (TControl* C = Panels::Host_Control(Name)) C->SetVisible(V);
}

// Caption of a label or a panel.
void Write_Caption(const String& Name, const String& Text) {
  TControl* C = Panels::Host_Control(Name);
  if (auto* L = dynamic_cast<TLabel*>(C)) L->SetCaption(Text);
  else if (auto* P = dynamic_cast<TNy_Panel*>(C)) P->SetCaption(Text);
}

TControl* Recorder_Panel() { return Pnl_Recorder != nullptr ? Pnl_Recorder : Panels::Host_Control("Pnl_Recorder"); }

void Show_Recorder_Panel(bool V) {
  if (TControl* P = Recorder_Panel()) P->SetVisible(V);
}

void Message(const String& Title, const String& Line) { Services::Info.Show_Info(Title, Line, "", "", "Continue"); }

// ---- the command code ----

// A pending "close the program" (1) is never cleared nor overwritten.
void Clear_Command() {
  if (Execution_Code != 1) Execution_Code = 0;
}

void Post_Command(Integer Code) {
  if (Execution_Code != 1) Execution_Code = Code;
}

// ---- re-entry guard ----

// Holds Initialize_In_Progress for the run of Update_And_Restart and clears it on
// every way out, an early return or an exception alike.
class TRun_Guard {
 public:
  TRun_Guard() { Initialize_In_Progress = true; }
  ~TRun_Guard() { Initialize_In_Progress = false; }
  TRun_Guard(const TRun_Guard&) = delete;
  TRun_Guard& operator=(const TRun_Guard&) = delete;
};

// The window refresh clears the guard at its end; the reconfiguration that called it
// still runs and keeps the guard.
void Refresh_Window_Keeping_Guard() {
  Services::Window.Update_Button_Value();
  Initialize_In_Progress = true;
}

bool Model_3000() { return Kel_Model == 3000 || Kel_Model == 3010; }

}  // namespace

bool Group_Mode_5000() { return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1; }

Integer Group_Channels() { return (KEL5000_Group_Mode[std::clamp<Integer>(Current_Group, 1, 4)] & 3) + 1; }

namespace {

// Records of one raw IQ acquisition on model 5000: one per emission for each channel
// of the group (one channel outside group mode).
Integer IQ_Records_5000() {
  const Integer N = Group_Mode_5000() ? Group_Channels() : 1;
  return static_cast<Integer>(std::min<std::int64_t>(std::int64_t{std::max<Integer>(Acqui_IQ_Nprf, 1)} * N, INT32_MAX));
}

// ---- the group of model 5000 ----

void Fix_Group_5000() {
  if (Kel_Model != 5000) return;
  Current_Group = (Current_Channel - 1) / 4 + 1;
  if ((KEL5000_Mod_Fct1 & 15) != 1 || Current_Group < 1 || Current_Group > 4) return;
  Integer& W = KEL5000_Group_Mode[Current_Group];
  if ((W & 3) == 0) W |= 1;  // a group acquires at least two channels
  const Integer N = (W & 3) + 1;
  if (N < 4) W &= ~(1 << 7);
  if (N < 3) W &= ~(1 << 6);
  if ((W & 3) < ((Current_Channel - 1) & 3)) {
    Current_Channel = (Current_Group - 1) * 4 + 1;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  }
}

// ---- the recording memory ----

String Max_Memory_Caption() { return "Your memory can record up to" + IntToStr(Nb_Profiles_Max) + " profiles"; }

void Set_Memory_Maximum() {
  Services::Window.SetBtn_Max("Btn_Trigger_Nb_Profiles", Nb_Profiles_Max);
  Services::Window.SetBtn_Max("Btn_Memory_Size", Nb_Profiles_Max);
}

// Reserves the area for the current mode, halving the profile count while the
// platform refuses it. False (message shown, nothing reserved) when the mode has no
// record layout or not even the smallest count can be reserved.
bool Reserve_Recording_Memory() {
  Nbytes_By_Profile = Uti::Fixe_Nb_Bytes_By_Profile();
  if (Nbytes_By_Profile <= 0) {
    Services::Info.Err_Log(0, "In Update_And_Restart: no record layout for measured data " + IntToStr(Measured_Data) +
                                  " with these parameters");
    Message("ERROR", "Incoherent set of parameters");
    return false;
  }
  const bool IQ = Measured_Data == 29;
  if (IQ && Kel_Model == 5000) {
    // Model 5000 stores one record per emission and channel: the block holds them all,
    // in single channel as in a group.
    Nb_Profiles_Max_In_Block = IQ_Records_5000();
  } else if (Group_Mode_5000()) {
    // A block holds whole sets of the group's channels: a count the operator set that
    // is not a multiple of them is raised to the next multiple, and the operator told.
    const Integer N = Group_Channels();
    if (Nb_Profiles_Max_In_Block % N != 0) {
      Nb_Profiles_Max_In_Block += N - Nb_Profiles_Max_In_Block % N;
      Tell_Recorded_Profiles_Updated(Nb_Profiles_Max_In_Block);
    }
  }
  for (;;) {
    const Integer Count = IQ ? (Kel_Model == 5000 ? Nb_Profiles_Max_In_Block : Acqui_IQ_Nprf) : Nb_Profiles_Max;
    const std::int64_t Size = std::int64_t{Nbytes_By_Profile} * std::max<Integer>(Count, 1);
    const int R = Uti::Allocate_memory(Size);
    if (R == 0) {
      Write_Caption("Lbl_Max_Memory", Max_Memory_Caption());
      return true;
    }
    if (R == -1) throw ORVA_Memory_Error();
    // The raw IQ size does not depend on the profile count: halving cannot help.
    if (IQ || Nb_Profiles_Max / 2 < Min_Nb_Profiles_Max) break;
    Nb_Profiles_Max /= 2;
    Set_Memory_Maximum();
  }
  Services::Info.Err_Log(0, "In Update_And_Restart: the recording memory cannot be reserved");
  Message("ERROR", "Memory allocation error");
  return false;
}

// Bytes of the reserved area (0 when none).
std::int64_t Reserved_Bytes() {
  if (Ptr_Mem_Pro_Base == nullptr || Ptr_Mem_Pro_Max == nullptr || Ptr_Mem_Pro_Max < Ptr_Mem_Pro_Base) return 0;
  return (Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1;
}

// Block 1 from the start of the area, k records long, k held within the records the
// area holds (at least one when one fits).
void Open_First_Block(Integer K) {
  TBlock_Info& B1 = Block_Info[1];
  Block_Info[2].Start_Address = nullptr;
  B1.Start_Address = Ptr_Mem_Pro_Base;
  B1.No_Start_Profile = 1;
  B1.Nb_Profiles = 0;
  B1.Available_Pre_Trig_Pro = 0;
  B1.Time_Origin = 0.0;
  B1.Block_Buffer_Full = false;
  Block_Buffer_Profile_Full = false;
  Record_future = false;
  const std::int64_t Fit = Nbytes_By_Profile > 0 ? Reserved_Bytes() / Nbytes_By_Profile : 0;
  const std::int64_t Records = std::clamp<std::int64_t>(K, std::min<std::int64_t>(Fit, 1), Fit);
  B1.End_Address = Records > 0 ? Ptr_Mem_Pro_Base + (Records * Nbytes_By_Profile - 1) : Ptr_Mem_Pro_Base;
  if (Ptr_Mem_Pro_Base == nullptr) B1.End_Address = nullptr;
}

// ---- the time between profiles ----

void Clear_Time_Between_Profiles() {
  TBP_Tab.fill(0.0);
  TBP_i = 1;
  Old_Time_Stamp = 0;
  Allow_Display_TBP = false;
}

// ---- the raw IQ panel ----

void Acqui_IQ_Gates() {
  if (!Control_Visible("Pnl_Acqui_IQ")) return;
  const TOrva_Cursors& C = Orva_Cursors[1];
  Integer G = Acqui_IQ_First_Gate;
  if (C.Orva_Curve >= 1 && C.Orva_Curve <= Kel_Init_Graph::Nb_Orva_Curves) {
    const TKel_Plot* P = Orva_Curves[static_cast<std::size_t>(C.Orva_Curve)].Kel_Plot;
    if (P != nullptr && C.No_Cursor >= 1 && C.No_Cursor <= Kel_Plot::Nb_Max_Cursors) G = P->Cursors[static_cast<std::size_t>(C.No_Cursor)].On_Gate;
  }
  G = std::max<Integer>(G, 1);
  Acqui_IQ_First_Gate = G;
  const std::int64_t First = std::int64_t{G - 1} * (Skip_Gate + 1) + Indice_First_Gate;
  Services::Window.SetBtn_Max("Btn_Acqui_IQ_Nb_Gates",
                              Compute::Nb_Possible_Gates(Tir_Periode_us, static_cast<int>(std::min<std::int64_t>(First, INT32_MAX)),
                                                         Skip_Gate));
}

// ---- panels ----

void Playback_Panels() {
  Skip_Profiles_Cnt = 0;
  Show_Control("Img_Skip_Profiles_Flag", false);
  if (Batch_Process_In_Progress) return;
  if ((CompPro_Mode & 1) == 0) Engine_Services::Restart.Init_Pnl_Cinema(0);
  Show_Recorder_Panel(false);
  Write_Caption("Lbl_Buffer_Status", "File: " + Last_Used_FileName);
}

void Acquisition_Panels() {
  Skip_Profiles_Cnt = Skip_Profiles >> 1;
  Show_Control("Img_Skip_Profiles_Flag", (Skip_Profiles & 1) != 0 && (Skip_Profiles >> 1) != 0);
  Show_Control("Pnl_Cinema_Setup", false);
  Lay_Out_Recorder_Bar();
}

}  // namespace

void Lay_Out_Recorder_Bar() {
  if (TControl* R = Recorder_Panel()) {
    if (const TControl* B = Panels::Host_Control("Btn_Recorder_Pause")) R->SetHeight(B->Top() + B->Height() + 10);
    R->BringToFront();
  }
  for (const char* Name : {"Slide_Bar_Pnl_Recorder", "Lbl_Recorder_History_Unit", "Combo_Mpx_Show_Channel", "Combo_Show_Block"})
    Show_Control(Name, false);
  auto& Init_Pnl_Recorder = Engine_Services::Restart.Init_Pnl_Recorder;
  if ((Trigger_Mode & 2) != 0)
    Init_Pnl_Recorder("", "", "", "Waiting for Trigger .... ", "");
  else if (Measured_Data == 29)
    Init_Pnl_Recorder("", "", "", "Clear and restart", "Exit acquisition mode");
  else if (Pre_Recorded_Nb_Profiles == 0)
    Init_Pnl_Recorder("Pause", "Record", "", "Clear and restart", "");
  else
    Init_Pnl_Recorder("Pause", "", "", "Clear and restart", "");
}

namespace {

// ---- gain tables and front end ----

// What the set-up asks for next.
enum class TNext { Front_End, Store_Block, Again, Stop };

// Gain cells are the instrument's latch steps, cell c at byte c of Tgc_Values (Uti's
// accessors); the gates cover cells Idep_Tgc..Ifin_Tgc.
std::int64_t First_Gate_Cell() { return std::max<std::int64_t>(Idep_Tgc, 0); }

// The slope S(i) from Tgc_Start at the first gate cell to Tgc_End at cell Ifin_Tgc
// (the caller makes sure Ifin_Tgc lies after the first cell).
std::uint8_t Slope(std::int64_t Cell) {
  const std::int64_t First = First_Gate_Cell();
  const std::int64_t D = std::int64_t{Ifin_Tgc} - First;
  const std::int64_t V = (std::int64_t{Tgc_End} - Tgc_Start) * (Cell - First) + D * Tgc_Start;
  return static_cast<std::uint8_t>(V / D);
}

// For i = First..Last, cell i - Shift := S(i); when Ifin_Tgc is not after the first
// gate cell, cell Single := Tgc_Start instead. Cut to the table.
void Slope_Cells(std::int64_t First, std::int64_t Last, std::int64_t Shift, std::int64_t Single) {
  if (Ifin_Tgc <= First_Gate_Cell()) {
    Uti::Fill_Tgc_Cells(Single, Single, static_cast<std::uint8_t>(Tgc_Start));
    return;
  }
  First = std::max<std::int64_t>(First, Shift);
  Last = std::min<std::int64_t>(Last, std::int64_t{Nb_Max_Bytes_Tgc} - 1 + Shift);
  for (std::int64_t i = First; i <= Last; ++i) Uti::Set_Tgc_Value(static_cast<int>(i - Shift), Slope(i));
}

// Every cell := the current channel's custom code of that cell (cell c at byte c of
// the channel's row of Channels_Tgc).
void Cells_From_Channel() {
  const std::int64_t Row = (std::int64_t{Current_Channel} - 1) * Nb_Max_Bytes_Tgc;
  if (Row < 0) return;
  for (std::int64_t c = 0; Uti::Tgc_Cell_In_Table(c); ++c) {
    const std::int64_t At = Row + c;
    if (At >= static_cast<std::int64_t>(Channels_Tgc.size())) break;
    Uti::Set_Tgc_Value(static_cast<int>(c), Channels_Tgc[static_cast<std::size_t>(At)]);
  }
}

void Set_Byte(Integer& Word, int Byte_No, Integer Value) {
  const std::uint32_t Shift = 8u * static_cast<std::uint32_t>(Byte_No);
  std::uint32_t W = static_cast<std::uint32_t>(Word) & ~(0xFFu << Shift);
  W |= (static_cast<std::uint32_t>(Value) & 0xFFu) << Shift;
  Word = static_cast<Integer>(W);
}

// The end of a gain search on models 3000/3010: gain bits of the registers off.
void End_Search_3000() {
  Execute_Reg &= 0x0FF7;
  Analog::Program_Exec_Reg();
  Trigger_Mode &= ~(1 << 7);
}

// Result of an automatic gain search: -6 stops silently, a failure stops with the
// message, anything else goes on.
bool Gain_Search_Failed(int R) {
  if (R == -6) return true;
  if (R < 0) {
    Services::Info.Show_Info("No way to find a good TGC", "Check the probe connection", "", "", "Continue");
    return true;
  }
  return false;
}

void Tgc_Tables_5000() {
  const std::uint32_t W = (static_cast<std::uint32_t>(Tgc_Start) & 0xFFu) | ((static_cast<std::uint32_t>(Tgc_End) & 0xFFu) << 8) |
                          ((static_cast<std::uint32_t>(Tgc_Mode) & 0xFu) << 16) |
                          ((static_cast<std::uint32_t>(Nb_Tgc_Cells) & 0xFFFu) << 18);
  KEL5000_Tgc_Fct1 = static_cast<Integer>(W);
}

TNext Tgc_Tables_4000() {
  KEL4000_Mod_Fct1 &= ~0xC0;
  switch (Tgc_Mode) {
    case 0:
      Set_Byte(KEL4000_Tgc_values, 0, Tgc_Start);
      // Cells 0 .. Nb_Tgc_Cells - 1.
      Uti::Fill_Tgc_Cells(0, std::int64_t{Nb_Tgc_Cells} - 1, static_cast<std::uint8_t>(Tgc_Start));
      break;
    case 1:
      KEL4000_Mod_Fct1 |= 0x40;
      Set_Byte(KEL4000_Tgc_values, 0, Tgc_Start);
      Set_Byte(KEL4000_Tgc_values, 1, Tgc_End);
      // For i = 1 .. Nb_Tgc_Cells, cell i - 1 := S(i); a single cell is cell 0.
      Slope_Cells(1, Nb_Tgc_Cells, 1, 0);
      break;
    case 2: {
      US_Power_Level = 1;
      KEL4000_Mod_Fct1 |= 0xC0;
      const std::int64_t Row = (std::int64_t{Current_Channel} - 1) * Nb_Max_Bytes_Tgc;
      for (std::int64_t c = 0; c < Nb_Max_Bytes_Tgc; ++c)
        if (Row >= 0 && Row + c < static_cast<std::int64_t>(Channels_Tgc.size())) Channels_Tgc[static_cast<std::size_t>(Row + c)] = 255;
      Uti::Fill_Tgc_Cells(0, std::int64_t{Nb_Max_Bytes_Tgc} - 1, 255);
      if (Simul) break;
      Analog::Ini_Analog_KEL4000();
      if (Gain_Search_Failed(Engine_Services::Restart.Auto_Define_Tgc_1(50))) return TNext::Stop;
      return TNext::Store_Block;
    }
    case 3:
      KEL4000_Mod_Fct1 |= 0xC0;
      Cells_From_Channel();
      break;
    default:
      break;
  }
  return TNext::Front_End;
}

TNext Tgc_Tables_3000() {
  Uti::Fill_Tgc_Cells(0, std::int64_t{Nb_Max_Bytes_Tgc} - 1, 0);
  const std::int64_t First = First_Gate_Cell();
  switch (Tgc_Mode) {
    case 0:
      Uti::Fill_Tgc_Cells(First, Ifin_Tgc, static_cast<std::uint8_t>(Tgc_Start));
      break;
    case 1:
      Slope_Cells(First, Ifin_Tgc, 0, First);
      break;
    case 2:
      // The multi-dimensional search drives the instrument; simulating, the gains are
      // set as in the single-beam mode.
      if ((Mpx_Mode & 4) != 0 && !Simul) {
        Engine_Services::Restart.Auto_Define_Tgc_VIZ_MD(50);
        End_Search_3000();
        return TNext::Store_Block;
      }
      Tgc_Start = 255;
      Tgc_End = 255;
      US_Power_Level = 1;
      Slope_Cells(First, Ifin_Tgc, 0, First);
      if (!Simul) {
        Analog::Ini_Analog_KEL3000();
        Execute_Reg |= 0x418;
        Analog::Program_Exec_Reg();
        Trigger_Mode |= 1 << 7;
        const int R = Engine_Services::Restart.Auto_Define_Tgc_1(50);
        End_Search_3000();  // the search is over, whatever it found
        if (Gain_Search_Failed(R)) return TNext::Stop;
        return TNext::Store_Block;
      }
      break;
    case 3:
      Cells_From_Channel();
      break;
    default:
      break;
  }
  // The time before the first gate gets the first gate's gain: cells 0..First.
  if (Uti::Tgc_Cell_In_Table(First)) Uti::Fill_Tgc_Cells(0, First, Uti::Get_Tgc_Value(static_cast<int>(First)));
  return TNext::Front_End;
}

TNext Tgc_Tables() {
  if (Kel_Model == 5000) {
    Tgc_Tables_5000();
    return TNext::Front_End;
  }
  if (Kel_Model == 4000) return Tgc_Tables_4000();
  if (Model_3000()) return Tgc_Tables_3000();
  return TNext::Front_End;
}

void Analog_Front_End() {
  if (!Simul) {
    if (Kel_Model == 5000) {
      Analog::Ini_Analog_KEL5000();
    } else if (Kel_Model == 4000) {
      Analog::Ini_Analog_KEL4000();
    } else if (Model_3000()) {
      Analog::Ini_Analog_KEL3000();
      Execute_Reg |= 0x400;
      Execute_Reg &= 0x0FE7;
      Analog::Program_Exec_Reg();
    }
    return;
  }
  if (Model_3000()) {
    // Simulating: the pending reloads of the analog filter and gain are dropped.
    if (New_IspPAC_Filter) {
      New_IspPAC_Gain = true;
      New_IspPAC_Filter = false;
    }
    New_IspPAC_Gain = false;
  }
}

// ---- sound-speed set-up ----

// Acts on a search result. First search: 0 on models 4000/5000 starts again.
TNext Sound_Speed_Result(int R, bool First) {
  switch (R) {
    case -6:
      return TNext::Stop;
    case -4:
    case -3:
    case -1:
    case 1:
      Message("No correct echo profile available", First ? "Check the probe connection" : "Check how the probe connection");
      Engine_Services::Restart.Btn_Sound_Speed_ExitChange_State();
      return TNext::Stop;
    case 0:
      if (Model_3000()) {
        End_Search_3000();
      } else if (First) {
        Sound_Speed_Mode_Fct = 1;
        return TNext::Again;
      } else {
        Trigger_Mode &= ~(1 << 7);
      }
      return TNext::Front_End;
    case 2:
      Message("No optimum echo profile available", "Verification of the probe connection recommended");
      End_Search_3000();
      return TNext::Front_End;
    default:
      return TNext::Front_End;
  }
}

// Gates centred on the echo found by the first search.
void Centre_Gates_On_Echo() {
  Skip_Gate = 0;
  if (Freq_AD > 0) {
    const double Step = Sound_Speed * (Skip_Gate + 1.0) / Freq_AD;
    Resolution_mm = (Channel_Mod_Fct & 2) != 0 ? Step / 2.0 : Step;
  }
  double X = Sound_Speed_Depth_Echo_Max;
  if ((Channel_Mod_Fct & 4) != 0) X += (Length_Wall + Length_Couplant) / 10.0;
  Indice_First_Gate = Compute::Depth_mm_To_Indice_First_Gate(X - Nb_Gates * Resolution_mm / 2.0);
  const double Depth = Compute::No_Gate_To_Depth_mm(Nb_Gates, Skip_Gate);
  User_Depth = std::isfinite(Depth) ? static_cast<Integer>(std::clamp(std::nearbyint(Depth), -2147483648.0, 2147483647.0)) : 0;
  Parameter::Compute_Para();
}

TNext Sound_Speed_Set_Up() {
  if (Sound_Speed_User_Para) {
    Uti::Fill_Tgc_Cells(First_Gate_Cell(), Ifin_Tgc, static_cast<std::uint8_t>(Tgc_Start));
    Set_Byte(KEL4000_Tgc_values, 0, Tgc_Start);
    return TNext::Front_End;
  }
  if (Sound_Speed_Mode_Fct != 0) return TNext::Store_Block;
  auto& Search = Engine_Services::Restart.Define_Tgc_For_Sound_Speed_Measurement;
  TNext Next = Sound_Speed_Result(Search(), true);
  if (Next != TNext::Front_End) return Next;
  Centre_Gates_On_Echo();
  Next = Sound_Speed_Result(Search(), false);
  if (Next == TNext::Stop) return Next;
  Sound_Speed_Mode_Fct = 1;
  Refresh_Window_Keeping_Guard();
  return TNext::Store_Block;
}

// The gain tables (or the sound-speed set-up) and the analog front end (acquiring
// only).
TNext Gain_And_Front_End() {
  TNext Next = Measured_Data == 4 && !Simul ? Sound_Speed_Set_Up() : Tgc_Tables();
  if (Next == TNext::Front_End) {
    Analog_Front_End();
    Next = TNext::Store_Block;
  }
  return Next;
}

// ---- the first block (with the sound-speed statistics) ----

void Ready_First_Block() {
  if (!Simul) FTDI_USB::USB_Set_Times_Out(USB_Handle, 1000, 1000);
  if (Measured_Data == 4 && Computed_Sound_Speed_Stat != nullptr) {
    Computed_Sound_Speed_Stat->Initialize();
    Computed_Sound_Speed_Stat->SetLength(1000);
    Computed_Sound_Speed_Stat_Cnt = 0;
  }
  Integer K = 0;
  if ((Trigger_Mode & 2) != 0) {
    if (Kel_Model == 5000) IO_definition &= ~(1 << 15);
    if (Kel_Model == 4000) IO_definition &= (IO_definition & (1 << 17)) != 0 ? ~(1 << 8) : ~1;
    Trigger_Mode |= 1 << 3;
    Trigger_Mode &= ~((1 << 15) | (1 << 16) | (1 << 17));
    K = Pre_Trigger_Nb_Profiles != 0 ? Pre_Trigger_Nb_Profiles : Trigger_Nb_Profiles;
    Simul_Byte_Info |= 1 << 3;
  } else if (Measured_Data == 29) {
    K = Kel_Model == 5000 ? IQ_Records_5000() : 1;
  } else {
    K = Nb_Profiles_Max_In_Block;
  }
  Open_First_Block(K);
}

// The measured-data codes of the two- and three-receiver modes.
bool Multi_Dimensional_Code(Integer Code) { return (Code >= 40 && Code <= 43) || (Code >= 60 && Code <= 63); }

void Start_Dsp_Program() {
  const TRestart_Links& L = Engine_Services::Restart;
  const Integer M = Measured_Data;
  if ((M >= 0 && M <= 2) || M == 5 || M == 6 || M == 29 || M == 30 || M == 31 || (M >= 33 && M <= 39) || M == 50)
    L.Run_Sharc_Fkel();
  else if (M == 4)
    L.Run_Sharc_Sound_Speed();
  else if (M == 32)
    L.Run_Sharc_Gate_FFT();
  else if (Multi_Dimensional_Code(M))
    Kel_Model == 5000 ? L.Run_Sharc_Fkel() : L.Run_Sharc_Fkel_MD();
}

// ---- the emulation's clock ----

// The emulation stamps its profiles with Profile_Timer's time since the start.
std::uint64_t Profile_Timer_us() { return Profile_Timer != nullptr ? Profile_Timer->Delta_Time_us() : 0; }

// ---- a fresh start: memory position, histograms, counters ----

void Rewind_Acquisition() {
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  Ptr_Mem_Pro_Search_Arte = Mem_Pro_Search_Arte.empty() ? nullptr : Mem_Pro_Search_Arte.data();
  Nb_Profiles_In_Search_Arte = 0;
  No_Profile = 1;
  No_Profile_In_Block = 1;
  No_Block = 1;
}

void Clear_Histograms() {
  const int Gates = std::clamp<Integer>(Nb_Gates, 0, 1000);
  const int Classes = std::clamp<Integer>(Histo_Nb_Classes, 0, 256);
  for (int g = 1; g <= Gates; ++g) {
    for (int j = 1; j <= Classes; ++j) {
      Histo[g][j] = 0;
      Histo_Color[g][j] = Profil_Plot_Color_Ground;
    }
    Histo_max[g] = 0;
  }
}

void Counters_And_Recorder() {
  if (Control_Visible("Pnl_Artefact_Search") || Control_Visible("Pnl_Tgc") || Control_Visible("Pnl_Acqui_IQ") ||
      Measured_Data == 4 || Measured_Data == 6)
    Show_Recorder_Panel(false);
  Write_Caption("Lbl_Profile_No", "Profile : " + IntToStr(No_Profile));
  Write_Caption("Lbl_Block_No", "Block : " + IntToStr(No_Block));
}

// An early return leaves the acquisition paused on a sound block: block 1 and the
// pointers inside the reserved area (nil when none), nothing read until the next
// command. No DSP program runs, so the recorder bar offers only the restart (and,
// in raw IQ, the way out of that mode), never the buttons of a live acquisition.
void Stop_Early() {
  if (!Cine_Mode) {
    Open_First_Block(Nb_Profiles_Max_In_Block);
    Engine_Services::Restart.Init_Pnl_Recorder("", "", "", "Clear and restart",
                                               Measured_Data == 29 ? "Exit acquisition mode" : "");
  }
  Rewind_Acquisition();
  Pause = -1;
}

}  // namespace

int Set_Tgc_Tables() {
  switch (Tgc_Tables()) {
    case TNext::Front_End:
      return 0;
    case TNext::Store_Block:
      return 1;
    default:
      return -1;
  }
}

bool Parameters_From_Cfg_File = false;

// The receivers' codes are no single-beam measurement, and a start would take them
// for the mode.
void Velocity_Outside_Viz() {
  if ((Mpx_Mode & 4) == 0 && !Cine_Mode && (Mpx_Mode & Integer(0x80000000u)) == 0 &&
      Multi_Dimensional_Code(Measured_Data))
    Measured_Data = 0;
}

void Update_And_Restart() {
  if (Initialize_In_Progress) return;
  TRun_Guard Guard;
  // The recording memory starts again: no recording is held from here.
  Execute::Forget_Recording_Answers();
  Settings_Fallback::Forget();
  // Commands posted while the reconfiguration pumps messages stay pending.
  Clear_Command();
  Flt_First_Gate = 1;
  Flt_Last_Gate = Nb_Gates;
  Fix_Group_5000();
  Sim_Ch = Current_Channel;

  for (;;) {
    if ((Mpx_Mode & 4) != 0)
      Services::MD.Init_VIZ_MD_Mode();
    else
      Velocity_Outside_Viz();
    Parameter::Compute_Para();
    Write_Caption("Lbl_Max_Memory", Max_Memory_Caption());
    if (!Cine_Mode && !Reserve_Recording_Memory()) {
      if (Parameters_From_Cfg_File && Nbytes_By_Profile <= 0) {
        // The set came from the configuration file: the defaults, not a dead screen.
        Parameters_From_Cfg_File = false;
        Services::Info.Err_Log(0, "In Update_And_Restart: the parameters of the configuration file are incoherent"
                                  " (measured data " + IntToStr(Measured_Data) + "), the defaults are used");
        Parameter::Set_Default_Parameters_Fct();
        Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
        continue;
      }
      Stop_Early();
      return;
    }
    Clear_Time_Between_Profiles();
    Acqui_IQ_Gates();
    if (Cine_Mode) {
      Playback_Panels();
      break;
    }
    Acquisition_Panels();
    const TNext Next = Gain_And_Front_End();
    if (Next == TNext::Again) continue;
    if (Next == TNext::Stop) {
      Stop_Early();
      return;
    }
    // The derivation took the overall gain from the table as the previous set-up
    // left it; the table now holds this set-up's gains.
    Parameter::Compute_Over_All_Gain();
    break;
  }

  // The DSP tables read the blocks: the channel's block holds every derived value.
  // A replay's block stays as its file gave it, with what the operator changed in it.
  Parameter::Store_Current_Block();

  if (Simul) {
    Sharc_Simul::Sharc_Ini_Simulation();
    if (Profile_Timer != nullptr) {
      Sharc_Simul::Set_Time_Source(&Profile_Timer_us);
      Profile_Timer->Start();
    }
  }
  Compute::Compute_Calibration_Factor(Current_Channel);
  // The group copy sets up the group's acquiring channels for the instrument; a
  // replay acquires nothing, and its blocks stay those the profiles were measured with.
  if (Group_Mode_5000() && !Cine_Mode) Uti::KEL5000_Fixe_Para_For_Simultaneous();
  Engine_Services::Restart.Kel_Plot_Init();
  Engine_Services::Restart.Kel_Plot_Ini_Orva_Curves();
  Refresh_Window_Keeping_Guard();

  if (!Cine_Mode) {
    Ready_First_Block();
    if (!Simul) {
      Trigger_Mode &= ~(1 << 7);
      Start_Dsp_Program();
      Show_Control("Pnl_Info", false);
    }
  }

  Rewind_Acquisition();
  Pause = 0;
  Clear_Histograms();
  Counters_And_Recorder();
  // The set just started becomes the channel's fall-back after an instrument error
  // once it delivered a profile (a replayed file's parameters never do).
  if (!Cine_Mode) Run_Applic::Parameters_Started();
  // What the replay set up to show the channel; the operator's changes are told from it.
  if (Cine_Mode) Parameter::Replay_Set_Up(Current_Channel);
  Parameters_From_Cfg_File = false;
}

bool Recording_Held() {
  // The beam-field tool's measurements are its slices, kept in its own store (the
  // tool asks before they go); the profile memory then holds no recording.
  if (Cine_Mode || Measured_Data == 6 || Ptr_Mem_Pro_Base == nullptr) return false;
  if (Record_future || Pause != 0) return true;
  // A triggered sequence being acquired: the trigger has come (no longer waited for).
  if ((Trigger_Mode & 2) != 0 && (Trigger_Mode & 8) == 0) return true;
  // A running multiplexer keeps its sequences only up to the last one (recorded, or
  // stopping there); sequences that roll over are a live display.
  if ((Mpx_Mode & 2) != 0 && (Mpx_Mode & 1) == 0) return false;
  // Earlier blocks. (Not the block number under the pointer: outside a review that is
  // the place of the next record, which holds older memory, not this acquisition's.)
  return No_Block > 1;
}

void Lay_Out_Plots_Again() {
  if ((Mpx_Mode & (1 << 20)) != 0 && (Mpx_Mode & (1 << 21)) != 0 && (Mpx_Mode & 2) != 0) {
    Engine_Services::Restart.Kel_Plot_Init_Mpx_All_Display();
  } else {
    Engine_Services::Restart.Kel_Plot_Init();
    Engine_Services::Restart.Kel_Plot_Ini_Orva_Curves();
  }
  Services::Window.Update_Button_Value();
  // The plots' set-up of a replayed channel is no change of the operator's.
  if (Cine_Mode) Parameter::Replay_Set_Up(Current_Channel);
  // A paused recorder holds its profile on screen (Pause -1): the loop draws it once more.
  if (Pause == -1) Pause = No_Profile;
}

void Restart_After_Pause() {
  Clear_Command();
  const int On_Channel = Mpx_Recovery::Take_Restart_Channel();
  const bool Mpx_Running = (Mpx_Mode & 2) != 0;
  if (!Simul) {
    // A sequence going on after a recovery: the instrument's program starts with the
    // channel in use, which the multiplexer word's first-channel bits tell it.
    // The mode comes back however the start ends (a USB error escapes it).
    struct TKept_Mode {
      const Integer Mode = Mpx_Mode;
      ~TKept_Mode() { Mpx_Mode = Mode; }
    } Kept;
    if (On_Channel >= 1 && On_Channel <= 16 && Mpx_Running && !Uti::Mpx_Simultaneous())
      Mpx_Mode = (Mpx_Mode & ~Integer{0xF0000}) | ((On_Channel - 1) << 16);
    Start_Dsp_Program();
    FTDI_USB::USB_Purge_Input_Buffer(USB_Handle);
  }
  // A simultaneous run after a recovery: the instrument's cycle starts again with its
  // first channel, and the next record is that channel's, at its size.
  if (On_Channel >= 1 && Mpx_Running && Uti::Mpx_Simultaneous() && Current_Channel != On_Channel) {
    Current_Channel = On_Channel;
    Mpx_Orva_Update(4);
  }
  Clear_Time_Between_Profiles();
  Services::Window.Update_Button_Value();
  if (Measured_Data == 33) {
    Kel_Init_Graph::Ini_Plot_Line_Vt(1);
  } else if (Measured_Data == 36) {
    if (Profil_Plot[2] != nullptr) Profil_Plot[2]->Invalidate();
    Kel_Init_Graph::Ini_Plot_Line_Flow(1);
  }
  if ((Trigger_Mode & 2) != 0) {
    Trigger_Mode |= 1 << 3;
    Simul_Byte_Info |= 1 << 3;
  }
  // Back to the start of the current block (block 1 when that one is gone).
  if (No_Block < 1 || No_Block > Max_Blocks || Block_Info[static_cast<std::size_t>(No_Block)].Start_Address == nullptr)
    No_Block = 1;
  const TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
  Ptr_Mem_Pro = B.Start_Address != nullptr ? B.Start_Address : Ptr_Mem_Pro_Base;
  No_Profile = B.Start_Address != nullptr ? B.No_Start_Profile : 1;
  No_Profile_In_Block = 1;
  Block_Buffer_Profile_Full = false;
}

void Initialize_Sweep_Prf() {
  // Shortest period the gates allow, times the receivers sharing it.
  Integer F = Indice_First_Gate;
  Integer M = 1;
  if ((Mpx_Mode & 4) != 0) {
    const bool Three = (Mpx_Mode & 8) != 0;
    F = std::max(MD_Indice_First_Gate_Tr1, MD_Indice_First_Gate_Tr2);
    if (Three) F = std::max(F, MD_Indice_First_Gate_Tr3);
    M = Three ? 3 : 2;
  }
  const std::int64_t Prf_Min_Cst = 64 * M;
  std::int64_t Prf_Min = Prf_Min_Cst;
  if (Freq_AD > 0) {
    const double Gates_us = (static_cast<double>(Nb_Gates) * (Skip_Gate + 1.0) + F) * 1000.0 / Freq_AD;
    const double Us = std::nearbyint(Gates_us + Temps_Mort_Entre_Tir_us + Retard_analog_ns / 1000.0);
    if (std::isfinite(Us) && std::fabs(Us) < 1e9) Prf_Min = static_cast<std::int64_t>(Us) * M;
  }
  const std::int64_t P = Prf_Periode_us_Before_Search_Artefact;
  const std::int64_t Tp = (std::int64_t{Nprf} + 2 + Nstb) * P;
  const std::int64_t Swing = std::int64_t{Prf_Periode_us_Sweep_Range} * P;

  std::int64_t Start = P - Swing / 100;
  if (Start < Prf_Min_Cst) Start = Prf_Min_Cst;
  if (Start < Prf_Min) Start = Prf_Min;
  std::int64_t End = Swing / 50 + Start;
  End -= End % M;
  auto To_Int = [](std::int64_t V) { return static_cast<Integer>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX)); };
  Prf_Search_Arte_Start = To_Int(Start);
  Prf_Search_Arte_End = To_Int(End);

  const std::int64_t X = std::int64_t{Prf_Search_Arte_End} - Prf_Search_Arte_Start;
  Prf_Search_Arte_Inc = 0;
  if (X > 0 && Prf_Periode_us_Sweep_Time > 0) {
    const double Inc = static_cast<double>(Tp) * static_cast<double>(X) / (Prf_Periode_us_Sweep_Time * 1000.0);
    if (Inc > 0) Prf_Search_Arte_Inc = Inc;
  }
  Prf_Periode_us_Sweep = Prf_Search_Arte_Start;
  Post_Command(4);
}

}  // namespace Kel_Init
