// Auto_Tgc: automatic gain searches (see Auto_Tgc.h).
#include "Auto_Tgc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "instrument/Analog.h"
#include "instrument/FTDI_USB.h"
#include "instrument/Sharc.h"
#include "instrument/Sharc_Simul.h"
#include "pack/Ny_Timer.h"
#include "state/Compute.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Auto_Tgc {

using namespace Orva_Data;

TLinks::TLinks()
    : Run_Sharc_Sound_Speed([] { Sharc::Run_Sharc_Sound_Speed(); }),
      Run_Sharc_Fkel([] { Sharc::Run_Sharc_Fkel(); }),
      Run_Sharc_Fkel_MD([] { Sharc::Run_Sharc_Fkel_MD(); }),
      Read_Result_ADSP21262([](int Bytes_Pro_Transfert, int SX_Timer_ms, bool& Clear_FiFo) {
        return Sharc::Read_Result_ADSP21262(Bytes_Pro_Transfert, SX_Timer_ms, Clear_FiFo);
      }),
      Read_Result_ADSP21488([] { return Sharc::Read_Result_ADSP21488(); }),
      Ini_Analog_KEL3000([] { Analog::Ini_Analog_KEL3000(); }),
      Ini_Analog_KEL4000([] { Analog::Ini_Analog_KEL4000(); }),
      Fill_RAM_TGC([](int Channel_No) { Analog::Fill_RAM_TGC(Channel_No); }),
      Program_Exec_Reg([] { Analog::Program_Exec_Reg(); }),
      USB_Purge_Input_Buffer([] { FTDI_USB::USB_Purge_Input_Buffer(USB_Handle); }),
      Settle([](unsigned Time_us) { FTDI_USB::Link_Waiting_Timer().wait(Time_us, false, nullptr); }) {}

TLinks Links;

namespace {

constexpr int Max_Search_Passes = 10;  // bisection passes and cell corrections
constexpr int Max_Curve_Gates = 2048;  // Orva_Curves[].Y[1..2048]

int Log(const std::string& Text) { return Services::Info.Err_Log(0, Text); }

int Refuse(const char* Routine, const std::string& Why) {
  Log(std::string("In ") + Routine + ": " + Why);
  return Refused;
}

bool Model_3000() { return Kel_Model == 3000 || Kel_Model == 3010; }

// Rounded to the nearest integer, halves to even.
int Rounded(double X) { return static_cast<int>(std::nearbyint(X)); }

// ---- gain cells ----

// Cells are the instrument's latch steps, cell c at byte c of Tgc_Values (Uti's
// accessors); the gates cover cells Idep_Tgc..Ifin_Tgc.
std::int64_t First_Gate_Cell() { return std::max<std::int64_t>(Idep_Tgc, 0); }

std::uint8_t Cell(std::int64_t C) { return Uti::Tgc_Cell_In_Table(C) ? Uti::Get_Tgc_Value(static_cast<int>(C)) : 0; }

// Cells From..To := Code held within 0..255, cut to the table.
void Set_Cells(std::int64_t From, std::int64_t To, int Code) {
  Uti::Fill_Tgc_Cells(From, To, static_cast<std::uint8_t>(std::clamp(Code, 0, 255)));
}

// The channel's row of Channels_Tgc := every cell (cell c at byte c of the row).
void Cells_To_Channel_Row() {
  const std::int64_t Row = (std::int64_t{Current_Channel} - 1) * Nb_Max_Bytes_Tgc;
  if (Row < 0) return;
  for (std::int64_t C = 0; Uti::Tgc_Cell_In_Table(C); ++C) {
    const std::int64_t At = Row + C;
    if (At >= static_cast<std::int64_t>(Channels_Tgc.size())) break;
    Channels_Tgc[static_cast<std::size_t>(At)] = Cell(C);
  }
}

// The time before the first gate gets the first gate's gain: cells 0..Idep_Tgc.
void Cells_Before_The_Gates() {
  const std::int64_t First = First_Gate_Cell();
  if (Uti::Tgc_Cell_In_Table(First)) Set_Cells(0, First, Cell(First));
}

void Set_Low_Byte(Integer& Word, int Code) {
  Word = static_cast<Integer>((static_cast<std::uint32_t>(Word) & ~0xFFu) | (static_cast<std::uint32_t>(Code) & 0xFFu));
}

// Power bits of Execute_Reg for US_Power_Level (a level out of 0..2 counts as high).
void Set_Power_Bits() {
  const Integer Bits = US_Power_Level == 0 ? 0x180 : US_Power_Level == 1 ? 0x100 : 0;
  Execute_Reg = (Execute_Reg & 0x0E7F) | Bits;
}

bool Para_Block_Exists(int Channel_No) {
  return Channel_No >= 1 &&
         std::int64_t{Channel_No} * Orva_Data::Para_Block_Size <= static_cast<std::int64_t>(Channels_Para_Fct.size());
}

bool Gates_Fit(int Receivers) {
  return Nb_Gates >= 1 && Nb_Gates <= Max_Curve_Gates &&
         std::int64_t{Receivers} * Nb_Gates <= static_cast<std::int64_t>(Tmp_Profile_Data.size());
}

// ---- instrument or emulation ----

void Front_End(const std::function<void()>& Call) {
  if (!Simul && Call) Call();
}

void Settle() {
  if (!Simul && Links.Settle) Links.Settle(Settling_Time_us);
}

void Program_Exec_Reg() { Front_End(Links.Program_Exec_Reg); }

void Fill_RAM_TGC(int Channel_No) {
  if (!Simul && Links.Fill_RAM_TGC) Links.Fill_RAM_TGC(Channel_No);
}

void Start_Program(const std::function<void()>& Run) {
  if (Simul)
    Sharc_Simul::Sharc_Ini_Simulation();
  else if (Run)
    Run();
}

int Emulated_Read() {
  Sharc_Simul::Create_Simul_Profil();
  return Nb_Available_Profiles;
}

int Read_21262(int Bytes_Per_Profile) {
  Clear_FiFo_Flg = true;
  if (Simul) return Emulated_Read();
  if (!Links.Read_Result_ADSP21262) return No_Reader;
  return Links.Read_Result_ADSP21262(Bytes_Per_Profile, SX_Timeout, Clear_FiFo_Flg);
}

int Read_21488() {
  Clear_FiFo_Flg = true;
  if (Simul) return Emulated_Read();
  return Links.Read_Result_ADSP21488 ? Links.Read_Result_ADSP21488() : No_Reader;
}

int Get_Data_Profile() {
  if (Links.Get_Data_Profile) return Links.Get_Data_Profile();
  return Simul ? Emulated_Read() : No_Reader;
}

// True when the frame of the last read (Profiles of Bytes_Per_Profile bytes, or the
// emulated frame) holds Need bytes; otherwise logged.
bool Frame_Holds(int Profiles, int Bytes_Per_Profile, std::int64_t Need, const char* Routine) {
  std::int64_t Got = Simul ? Sharc_Simul::Last_Frame_Length()
                           : std::int64_t{Profiles} * std::max(Bytes_Per_Profile, 0);
  Got = std::min<std::int64_t>(Got, static_cast<std::int64_t>(Tmp_Profile_Data.size()));
  if (Got >= Need) return true;
  Log(std::string("In ") + Routine + ": result frame of " + std::to_string(Got) + " bytes, " + std::to_string(Need) +
      " expected");
  return false;
}

// ---- sound speed ----

constexpr const char* Sound_Routine = "Define_Tgc_For_Sound_Speed_Measurement";

// Depth of the middle of the echo: from the first gate above 100 to the first later
// gate below 100; kept when the echo does not close within the gates.
void Echo_Depth(const std::uint8_t* F) {
  int J = 0;
  for (int G = 1; G <= Nb_Gates; ++G) {
    if (J == 0) {
      if (F[G - 1] > 100) J = G;
    } else if (F[G - 1] < 100) {
      Sound_Speed_Depth_Echo_Max = Compute::No_Gate_To_Depth_mm(J + (G - J) / 2, Skip_Gate);
      return;
    }
  }
}

// Models 3000/3010: bisection of the common gain between a low limit and 255.
int Sound_Speed_3000() {
  if (!Gates_Fit(1)) return Refuse(Sound_Routine, "no room for " + std::to_string(Nb_Gates) + " gates");
  US_Power_Level = 0;
  Tgc_Start = 255;
  Set_Cells(0, Ifin_Tgc, 255);  // the time before the gates too
  Front_End(Links.Ini_Analog_KEL3000);
  Execute_Reg |= 0x418;
  Program_Exec_Reg();
  Trigger_Mode |= 0x80;
  int Tgc_Low_Limite = 0;
  int Search_Cnt = Max_Search_Passes;
  Start_Program(Links.Run_Sharc_Sound_Speed);
  Front_End(Links.USB_Purge_Input_Buffer);
  for (;;) {  // Search_Cnt bounds the passes
    const int R = Read_21262(Sharc_Nbytes_To_Read);
    Nb_Available_Profiles = R;
    if (R <= 0) {
      Log("In Define_Tgc_For_Sound_Speed_Measurement at line 73");
      return R < 0 ? R : 1;  // no profile: no echo found
    }
    if (!Frame_Holds(R, Sharc_Nbytes_To_Read, Nb_Gates, Sound_Routine)) return Refused;
    const std::uint8_t* F = Tmp_Profile_Data.data();
    int Echo_Max = 0;
    bool Too_Strong = false;
    for (int G = 1; G <= Nb_Gates && !Too_Strong; ++G) {
      Echo_Max = std::max<int>(Echo_Max, F[G - 1]);
      Too_Strong = F[G - 1] >= 200;
    }
    if (Too_Strong) {
      Tgc_Start = Tgc_Low_Limite + (Tgc_Start - Tgc_Low_Limite) / 2;
      if (Tgc_Start == Tgc_Low_Limite) return 2;
    } else if (Echo_Max < 100) {
      if (Tgc_Start == 255) return 1;
      const int Previous = Tgc_Start;
      Tgc_Start = Tgc_Start + (Tgc_Start - Tgc_Low_Limite) / 2;
      Tgc_Low_Limite = Previous;
      if (Tgc_Start == Tgc_Low_Limite) return 2;
    } else {
      Echo_Depth(F);
      return 0;
    }
    if (--Search_Cnt == 0) return 1;
    Set_Cells(0, Ifin_Tgc, Tgc_Start);
    Fill_RAM_TGC(Current_Channel);
    Settle();
    Program_Exec_Reg();
  }
}

// Recording memory back to one empty block.
void Empty_Recording() {
  Block_Info[2].Start_Address = nullptr;
  Block_Info[1].Start_Address = Ptr_Mem_Pro_Base;
  Block_Info[1].No_Start_Profile = 1;
  Block_Buffer_Profile_Full = false;
  Record_future = false;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  No_Profile = 1;
  No_Profile_In_Block = 1;
  No_Block = 1;
}

// Models 4000/5000: the sound-speed program searches; the host reads its answer.
int Sound_Speed_4000() {
  if (!Para_Block_Exists(Current_Channel))
    return Refuse(Sound_Routine, "no parameter block for channel " + std::to_string(Current_Channel));
  if (Block_Info.size() < 3) return Refuse(Sound_Routine, "no block table");
  US_Power_Level = 0;
  Tgc_Start = 255;
  Set_Cells(First_Gate_Cell(), Ifin_Tgc, 255);
  Set_Low_Byte(KEL4000_Tgc_values, 255);
  Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
  Front_End(Links.Ini_Analog_KEL4000);
  Start_Program(Links.Run_Sharc_Sound_Speed);
  Empty_Recording();
  const int R = Get_Data_Profile();
  if (R < 0) return R;
  if (R == 0) {
    Log("In Define_Tgc_For_Sound_Speed_Measurement: no answer of the sound-speed program");
    return 1;
  }
  if (!Frame_Holds(R, Sharc_Nbytes_To_Read, 4, Sound_Routine)) return Refused;
  const std::uint8_t* F = Tmp_Profile_Data.data();
  if (F[0] == 0) return 1;
  if (F[0] == 1) return -6;
  Tgc_Start = F[1];
  Set_Low_Byte(KEL4000_Tgc_values, F[1]);
  Indice_First_Gate = F[2] | (F[3] << 8);
  Skip_Gate = 0;
  Nb_Gates = 100;
  Show_Cursors = true;
  if (Links.Remove_All_Cursors) Links.Remove_All_Cursors();
  if (Links.Add_Cursor) Links.Add_Cursor(1, Nb_Gates / 2);
  return 0;
}

// ---- per-cell gains ----

constexpr const char* Cells_Routine = "Auto_Define_Tgc_1";

// The four values the model 4000 table takes from the channel's block.
void Store_Search_Slots() {
  if (!Para_Block_Exists(Current_Channel)) return;
  Integer* B = Channels_Para_Fct.data() + (std::int64_t{Current_Channel} - 1) * Orva_Data::Para_Block_Size;
  B[31] = Measured_Data;
  B[14] = Nprf;
  B[60] = Nb_Pro_DMA;
  B[21] = Module_Scale;
}

// V := Saved, unless V no longer holds Set, the value the search gave it.
void Put_Back(Integer& V, Integer Saved, Integer Set) {
  if (V == Set) V = Saved;
}

// Mean echo of gates Jd..Jf of display curve 1.
double Mean_Echo(int Jd, int Jf) {
  Jd = std::clamp(Jd, 1, Nb_Gates);
  Jf = std::clamp(Jf, Jd, Nb_Gates);
  double Sum = 0;
  for (int J = Jd; J <= Jf; ++J) Sum += Orva_Curves[1].Y[static_cast<std::size_t>(J)];
  return Sum / (Jf - Jd + 1);
}

// One correction of cells Idep_Tgc..Ifin_Tgc towards the target echo.
void Correct_Cells(double Target_Log) {
  const std::int64_t Last = std::min<std::int64_t>(Ifin_Tgc, Nb_Max_Bytes_Tgc);
  for (std::int64_t C64 = First_Gate_Cell(); C64 <= Last && Uti::Tgc_Cell_In_Table(C64); ++C64) {
    const int C = static_cast<int>(C64);
    const int Jd = Uti::Tgc_Cell_To_Tgc_Gate(C);
    int Jf = Uti::Tgc_Cell_To_Tgc_Gate(C + 1);
    if (Jd >= Nb_Gates) {  // past the gates: the cell before (cell 0 has none)
      if (C >= 1) Set_Cells(C, C, Cell(C - 1));
      continue;
    }
    if (Jf >= Nb_Gates) Jf = Jd;
    const double M = Mean_Echo(Jd, Jf);
    if (M > 0)
      Set_Cells(C, C, Cell(C) + Rounded((Target_Log - std::log10(M)) * 255 / 4));
    else
      Set_Cells(C, C, 255);
  }
}

// ---- multi-dimensional ----

constexpr const char* MD_Routine = "Auto_Define_Tgc_VIZ_MD";

}  // namespace

int Define_Tgc_For_Sound_Speed_Measurement() {
  if (Model_3000()) return Sound_Speed_3000();
  if (Kel_Model == 4000 || Kel_Model == 5000) return Sound_Speed_4000();
  return Refuse(Sound_Routine, "no sound-speed search on model " + std::to_string(Kel_Model));
}

int Auto_Define_Tgc_1(int Optimum_Echo_Value) {
  const bool M3000 = Model_3000();
  if (!M3000 && Kel_Model != 4000)
    return Refuse(Cells_Routine, "no gain search on model " + std::to_string(Kel_Model));
  if (Optimum_Echo_Value < 1) return Refuse(Cells_Routine, "target echo " + std::to_string(Optimum_Echo_Value));
  if (!Gates_Fit(1)) return Refuse(Cells_Routine, "no room for " + std::to_string(Nb_Gates) + " gates");
  if (!M3000 && !Para_Block_Exists(Current_Channel))
    return Refuse(Cells_Routine, "no parameter block for channel " + std::to_string(Current_Channel));

  const int Nr = (Nb_Gates + 1) / 2 * 2 + 6;  // gates, pad, time stamp, spare, status
  int Auto_TGC_Computed_cnt = Max_Search_Passes;
  // The search measures with values of its own, in the variables and (model 4000) in
  // the channel's block; the operator's come back however it ends, also when a USB
  // error escapes a read: the reconfiguration after the recovery would otherwise write
  // the search's values into the channel's block as the operator's.
  struct TOperator_Values {
    const bool M3000;
    const Integer Trigger_Mode_Saved = Trigger_Mode, Measured_Data_Kept = Measured_Data, Nprf_Saved = Nprf,
                  Module_Scale_Saved = Module_Scale, Nb_Pro_DMA_Saved = Nb_Pro_DMA;
    Integer Trigger_Mode_Search = 0, Module_Scale_Search = 0;
    ~TOperator_Values() {
      // The operator's handlers run while a read waits (a command they post ends the
      // search with -6): a value one of them wrote since is the operator's and stays
      // ("Execute" of the raw-data panel sets the raw IQ code and its emissions).
      Put_Back(Trigger_Mode, Trigger_Mode_Saved, Trigger_Mode_Search);
      Put_Back(Measured_Data, Measured_Data_Kept, 35);
      Put_Back(Nb_Pro_DMA, Nb_Pro_DMA_Saved, 1);
      Put_Back(Nprf, Nprf_Saved, 16);
      Put_Back(Module_Scale, Module_Scale_Saved, Module_Scale_Search);
      if (!M3000) Store_Search_Slots();
      // The channel's row holds the cells as the search leaves them, also when a USB
      // error ends it: the two tables stay in step.
      Cells_To_Channel_Row();
    }
  } Operator_Values{M3000};
  Trigger_Mode &= ~2;
  Nb_Pro_DMA = 1;
  Measured_Data = 35;
  Nprf = 16;
  Module_Scale = AD_Vmax;
  No_Profile = 1;
  Operator_Values.Trigger_Mode_Search = Trigger_Mode;
  Operator_Values.Module_Scale_Search = Module_Scale;
  if (!M3000) Store_Search_Slots();
  const double Target_Log = std::log10(static_cast<float>(Optimum_Echo_Value));

  int Result = 0;
  bool Start = true;
  // Bounded: a power step lowers US_Power_Level (at most twice), every other pass
  // uses up one of the corrections.
  for (;;) {
    if (Start) Start_Program(Links.Run_Sharc_Fkel);
    Start = false;
    const int R = M3000 ? Read_21262(Nr) : Read_21488();
    Nb_Available_Profiles = R;
    if (R <= 0) {
      Log("In Auto_Define_Tgc_1 at line 244");
      Result = R;
      break;
    }
    if (!Frame_Holds(R, M3000 ? Nr : Sharc_Nbytes_To_Read, Nb_Gates, Cells_Routine)) {
      Result = Refused;
      break;
    }
    const std::uint8_t* F = Tmp_Profile_Data.data();
    int Nb_Gates_Saturated = 0;
    for (int G = 1; G <= Nb_Gates; ++G) {
      Orva_Curves[1].Y[static_cast<std::size_t>(G)] = F[G - 1];
      if (F[G - 1] == 255) ++Nb_Gates_Saturated;
    }
    if (Nb_Gates_Saturated == 0 || Auto_TGC_Computed_cnt == 0) break;

    int Deep_Strong = 0;
    for (int G = std::max(Nb_Gates / 2, 1); G <= Nb_Gates; ++G)
      if (F[G - 1] >= 250) ++Deep_Strong;
    if (Deep_Strong > Nb_Gates * 10 / 100 && US_Power_Level > 0) {
      US_Power_Level = std::min<Integer>(US_Power_Level, 2) - 1;
      if (M3000) {
        Set_Power_Bits();
        Program_Exec_Reg();
        Settle();
        Program_Exec_Reg();
      } else {
        Front_End(Links.Ini_Analog_KEL4000);
        Start = true;
      }
      continue;
    }

    Correct_Cells(Target_Log);
    Set_Cells(std::int64_t{Ifin_Tgc} + 1, std::int64_t{Ifin_Tgc} + 1, 0);  // the cell after the gates
    --Auto_TGC_Computed_cnt;
    if (M3000) {
      Cells_Before_The_Gates();
      Fill_RAM_TGC(Current_Channel);
      Settle();
      Program_Exec_Reg();
    } else {
      Cells_To_Channel_Row();  // the restarted program takes the cells from there
      Start = true;
    }
  }

  return Result;
}

int Auto_Define_Tgc_VIZ_MD(int Optimum_Echo_Value) {
  if (!Model_3000()) return Refuse(MD_Routine, "no multi-dimensional search on model " + std::to_string(Kel_Model));
  const int Receivers = (Mpx_Mode & 12) == 12 ? 3 : 2;
  if (!Gates_Fit(Receivers)) return Refuse(MD_Routine, "no room for " + std::to_string(Nb_Gates) + " gates");
  const int Nr = (Receivers * Nb_Gates + 1) / 2 * 2 + 6;

  Measured_Data_Saved = Measured_Data;
  // The search's measuring values go however it ends (a USB error may escape a read).
  struct TOperator_Values {
    const Integer Nprf_Saved = Nprf, Scale_Tr1 = MD_Module_Scale_Tr1, Scale_Tr2 = MD_Module_Scale_Tr2,
                  Scale_Tr3 = MD_Module_Scale_Tr3;
    ~TOperator_Values() {
      Measured_Data = Measured_Data_Saved;
      Nprf = Nprf_Saved;
      MD_Module_Scale_Tr1 = Scale_Tr1;
      MD_Module_Scale_Tr2 = Scale_Tr2;
      MD_Module_Scale_Tr3 = Scale_Tr3;
    }
  } Operator_Values;
  MD_Module_Scale_Tr1 = MD_Module_Scale_Tr2 = MD_Module_Scale_Tr3 = AD_Vmax;
  Measured_Data = 1;
  Nprf = 16;
  Tgc_Start = 255;
  US_Power_Level = 2;
  Channel_Mod_Fct &= ~2;
  Front_End(Links.Ini_Analog_KEL3000);
  Execute_Reg |= 0x418;
  Trigger_Mode |= 0x80;
  Program_Exec_Reg();

  int Result = 0;
  // Bounded: every pass that does not end the search lowers the power or the gain.
  for (;;) {
    Set_Power_Bits();
    Program_Exec_Reg();
    Set_Cells(0, std::int64_t{Nb_Max_Bytes_Tgc} - 1, Tgc_Start);
    Fill_RAM_TGC(1);
    Settle();
    Program_Exec_Reg();
    Start_Program(Links.Run_Sharc_Fkel_MD);
    Front_End(Links.USB_Purge_Input_Buffer);
    const int R = Read_21262(Nr);
    Nb_Available_Profiles = R;
    if (R <= 0) {
      Log("In Auto_Define_Tgc_VIZ_MD at line 445");
      Result = R;
      break;
    }
    if (!Frame_Holds(R, Nr, std::int64_t{Receivers} * Nb_Gates, MD_Routine)) {
      Result = Refused;
      break;
    }
    bool Saturated = false;
    for (int K = 1; K <= Receivers && !Saturated; ++K) {
      const std::uint8_t* F = Tmp_Profile_Data.data() + static_cast<std::size_t>(K - 1) * Nb_Gates;
      int Count = 0;
      for (int G = 1; G <= Nb_Gates; ++G) {
        Orva_Curves[static_cast<std::size_t>(K)].Y[static_cast<std::size_t>(G)] = 8.0 * F[G - 1];
        if (F[G - 1] == 255) ++Count;  // the top of the echo scale, 2040 on the curve
      }
      Saturated = Count > 2 * Nb_Gates / 100;
    }
    if (!Saturated) break;
    if (US_Power_Level > 0) {
      --US_Power_Level;
    } else {
      const int Step = Rounded(Tgc_Start * 2 / 100.0);
      if (Step == 0) {
        Result = 1;  // lowest power and gain: nothing left to lower
        break;
      }
      Tgc_Start -= Step;
    }
  }

  return Result;
}

}  // namespace Auto_Tgc
