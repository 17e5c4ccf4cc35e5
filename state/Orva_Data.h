// Orva_Data: the measurement state of the whole program.
//
// Every unit reads and writes these variables directly; everything runs on the
// user-interface thread. Arrays that the instrument code indexes from 1 are
// declared with one spare element (index 0 unused) so that the 1-based numbers
// apply directly. The big per-channel tables are std::vector, sized by the
// configuration and data-file code (see Parameter::Size_Channel_Tables).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/text/SysUtils.h"

using Integer = std::int32_t;
using Boolean = bool;
using Double = double;
using ColorRef = std::int32_t;  // colour $00BBGGRR (same as TColor)

namespace Kel_Plot {
class TKel_Plot;  // the profile plot (pack/Kel_Plot.h)
}  // namespace Kel_Plot
using Kel_Plot::TKel_Plot;
namespace Ny_previsu_plot {
class TPrevisu_Plot;  // the file panel's thumbnail (pack/Ny_previsu_plot.h)
}  // namespace Ny_previsu_plot
using Ny_previsu_plot::TPrevisu_Plot;
class TNy_Timer;
class TNy_StatValue;
class TLabel;
class TNy_Panel;
class TNy_Button;

// ---- exception classes (no fields) ----
struct EUSB_Driver_Error : std::exception {
  const char* what() const noexcept override { return "EUSB_Driver_Error"; }
};
struct EUSB_TimeOut_Error : std::exception {
  const char* what() const noexcept override { return "EUSB_TimeOut_Error"; }
};
struct ORVA_Memory_Error : std::exception {
  const char* what() const noexcept override { return "ORVA_Memory_Error"; }
};

// ---- records ----

// A short string field as stored in the configuration record: length byte,
// then up to N bytes of text (UTF-8 in this program).
template <std::size_t N>
using TShort_String = std::array<std::uint8_t, N + 1>;

// One user setting (596 bytes, the configuration file's layout).
struct TPara_Setting {
  TShort_String<128> Data_Read_Directory;
  TShort_String<128> Data_Write_Directory;
  Boolean Same_Read_Write_Dir;
  TShort_String<128> Last_Used_FileName;
  TShort_String<128> Trigger_Root_FileName;
  // The single-beam channel that "VIZ 1D" goes back to, for a setting kept in VIZ 2D
  // or 3D (0: none known). It lies in what were three bytes of padding, 0 in the files
  // of earlier versions, which read as none known; a byte outside the channels is
  // taken as none known as well.
  std::uint8_t Current_Channel_Before_VIZ_MD;
  std::uint8_t Spare[2];
  Integer Current_Channel;
  Integer IO_definition;
  Integer KEL4000_DA_values;
  Integer Mpx_Mode;
  Integer Mpx5000_Mode_1;
  Integer KEL5000_Mod_Fct1;
  Integer KEL5000_Mod_Fct2;
  Integer KEL5000_Group_Mode[4];
  Integer Mpx_Nb_sequences;
  Integer Trigger_Mode;
  Integer Pre_Trigger_Nb_Profiles;
  Integer Trigger_Wait_ms;
  Integer Nb_Profiles_Max_In_Block;
  Integer Record_Format;
  Boolean GetFile_Preview;
  Integer Cine_Waiting_Time;
};
static_assert(sizeof(TPara_Setting) == 596, "TPara_Setting layout");
static_assert(offsetof(TPara_Setting, Current_Channel_Before_VIZ_MD) == 517, "TPara_Setting layout");
static_assert(offsetof(TPara_Setting, Current_Channel) == 520, "TPara_Setting layout");
static_assert(offsetof(TPara_Setting, GetFile_Preview) == 588, "TPara_Setting layout");
static_assert(offsetof(TPara_Setting, Cine_Waiting_Time) == 592, "TPara_Setting layout");

// Display preferences saved with a saved-state stack entry.
struct TPara_Cfg_Saved {
  Integer ProFile_Previsu_Unit;
  Integer Display_Info_Byte;
};

// The configuration record (9228 bytes, the configuration file's layout).
struct TOrva_Cfg {
  Integer Orva_Version;
  Integer Current_Used_Setting;
  Integer Scr_Top, Scr_Left, Scr_Width, Scr_Height, Scr_Mode;
  Integer ProFile_Previsu_Unit;
  Integer Display_Info_Byte;
  Boolean Same_Default_Dir;
  std::uint8_t Reserved;
  TShort_String<255> Para_Setting_Comments[10];  // settings 1..10 at [0..9]
  TPara_Setting Para_Setting[10];                // settings 1..10 at [0..9]
  Integer Profil_Plot_Color_Ground;
  Integer Profil_Plot_Color_Axe;
  Integer Profil_Plot_Color_Text;
  Integer Color_Channel[16];
  TShort_String<128> Usf_Directory;
  TShort_String<128> Update_Src_Directory;
  TShort_String<128> Update_Dest_Directory;
  Integer Freq_Emi_Incr;
  Integer Usf_Xorg, Usf_Yorg, Usf_Width, Usf_Step;
  Integer Pnl_Recorder_Top, Pnl_Recorder_Left;
  Integer Pnl_Cinema_Setup_Top, Pnl_Cinema_Setup_Left;
  Integer Pnl_Cursors_Values_Top, Pnl_Cursors_Values_Left;
  Integer Pnl_Flow_Parameters_Top, Pnl_Flow_Parameters_Left;
  Integer Pnl_Histo_Parameters_Top, Pnl_Histo_Parameters_Left;
  Integer Pnl_Flt_PRF_Top, Pnl_Flt_PRF_Left;
  Integer Sharc_Simul_Flg[16];
  Integer Sharc_Simul_Fkel[16];
  Integer Sim_Ch;
  Integer KEL5000_Dbg_1;
};
static_assert(offsetof(TOrva_Cfg, Para_Setting_Comments) == 38, "TOrva_Cfg layout");
static_assert(offsetof(TOrva_Cfg, Para_Setting) == 2600, "TOrva_Cfg layout");
static_assert(offsetof(TOrva_Cfg, Profil_Plot_Color_Ground) == 8560, "TOrva_Cfg layout");
static_assert(offsetof(TOrva_Cfg, Usf_Directory) == 8636, "TOrva_Cfg layout");
static_assert(offsetof(TOrva_Cfg, Freq_Emi_Incr) == 9024, "TOrva_Cfg layout");
static_assert(sizeof(TOrva_Cfg) == 9228, "TOrva_Cfg layout");

// One block of the recording memory.
struct TBlock_Info {
  std::uint8_t* Start_Address = nullptr;
  Integer No_Start_Profile = 0;
  std::uint8_t* End_Address = nullptr;
  Integer Nb_Profiles = 0;
  Integer Available_Pre_Trig_Pro = 0;
  Double Time_Origin = 0.0;
  Boolean Block_Buffer_Full = false;
};

// One display curve.
// A display curve record's lay-out: everything but its values.
struct TOrva_Curve_Lay_Out {
  Integer Channel = 0;
  Integer Data_Type = 0;
  Integer Nb_Values = 0;
  String X_Legende, X_Unit, Y_Legende, Y_Unit;
  ColorRef Color = 0;
  TKel_Plot* Kel_Plot = nullptr;
  Integer No_Curve_Kel_Plot = 0;
  std::uint32_t Status = 0;
};
struct TOrva_Curves : TOrva_Curve_Lay_Out {
  std::array<Double, 2049> Y{};  // 1..2048
};

// One display cursor and its read-outs.
struct TOrva_Cursors {
  Boolean Visible = false;
  Integer Orva_Curve = -1;  // 1..20, -1 free
  Integer No_Cursor = 0;
  Double X_Value = 0, Y_Value = 0;
  Double Som = 0, Som_Sdev = 0, Mean = 0, Sdev = 0, Max = 0, Min = 0;
  TLabel* X_Lbl_Value = nullptr;
  TLabel* Y_Lbl_Value = nullptr;
  TLabel* Lbl_Mean = nullptr;
  TLabel* Lbl_Sdev = nullptr;
  TLabel* Lbl_Max = nullptr;
  TLabel* Lbl_Min = nullptr;
  Integer Mouse_Button = 0;
  TNy_Panel* Pnl_Values = nullptr;
};

// Moving-average filter instance.
struct TMA_Filter {
  Integer Nb_Points = 0;
  Integer Length = 0;
  Boolean Buffer_Full = false;
  std::vector<std::vector<Double>> Buffer;
  std::vector<Double> Sum;
  std::vector<Integer> Nb_Sum;
  Integer Index = 0;
  Integer Zero_Reject = 0;
};

// Time-median filter instance.
struct TMED_Filter {
  Integer Nb_Points = 0;
  Integer Length = 0;
  Integer Indice = 0;
  std::vector<std::vector<Double>> Buffer;
};

struct TFlg_Menu {
  Integer NoMenu = 0;
  std::array<String, 21> Btn_Name;  // 1..20
};

struct TOpenable_KEL_List {
  String ZKRB_Model;
  String ZKRB_SN;
  String Kel_Model_String;
  std::array<std::uint8_t, 4> Calib_Digits{};
};

// Instrument signature (20 bytes, no padding).
struct TPld_Signature_2032E {
  char Pld_Version[7];
  std::uint8_t SN_Low;
  std::uint8_t SN_High;
  std::uint8_t Other[11];
};
static_assert(sizeof(TPld_Signature_2032E) == 20, "signature layout");

// Header of a binary data file (548 bytes, no padding).
struct TOrva_File_Header {
  char Identificateur[16];
  char Comments[512];
  TPld_Signature_2032E Pld_Signature;
};
static_assert(sizeof(TOrva_File_Header) == 548, "data file header layout");

struct TSelected_Setting {
  Integer No = -1;
  TNy_Button* On_Button = nullptr;
};

namespace Orva_Data {

// ---- sizes ----
constexpr int Para_Block_Size = 256;          // Integers per channel block
constexpr int Nb_Settings = 10;               // user settings
constexpr int Nb_Saved_States = 10;           // saved-state stack depth
constexpr int Tmp_Profile_Data_Size = 30720;  // raw DSP result frame
constexpr int Code_Buffer_Size = 458752;
constexpr int Max_Blocks = 65536;
constexpr int Max_Gates = 1000;
constexpr int Max_Channel_Blocks = 16;       // saved-state entries hold this many blocks

// ---- instrument identity and link ----
extern Integer Kel_Model, Kel_Model_Connected, Kel_Model_Simul;
extern Integer Nb_Max_Channels;
extern Integer AD_Vmax;
extern Integer Nb_IQ_Acqui_Max;
extern TPld_Signature_2032E Pld_Hard_Signature, Pld_Signature;
extern TOrva_File_Header Orva_File_Header;
extern String Zkrb_Board_Version, KEL_Info, Kel_Info_SN, ZKRB_Info;
extern std::array<TOpenable_KEL_List, 6> Openable_KEL_List;  // 1..5
extern void* USB_Handle;
extern std::vector<std::uint8_t> USB_Bytes_Buffer;
extern Integer SX_Port_A, SX_Port_B;
extern Integer Execute_Reg, Status_Reg;
extern Integer FT2232H_AH_Saved;
extern Integer USB_Recovery_Flag;
extern Boolean Simul;
extern String Orva_Bin_File_Name;

// ---- model control words ----
extern Integer IO_definition;
extern std::vector<std::uint8_t> Ispac_All_Filters_Bin_Table;  // 3072 bytes
// The analog filter of models 3000/3010 and its gain are reloaded at the next
// analog set-up (both set at start-up).
extern Boolean New_IspPAC_Filter, New_IspPAC_Gain;
extern Integer Div_Freq_Demod, Div_Freq_AD;
extern Integer KEL4000_Mod_Fct1, KEL4000_Tgc_values, KEL4000_DA_values;
extern Double KEL4000_Calib_Factor;
extern Integer KEL5000_Mod_Fct1, KEL5000_Mod_Fct2;
extern std::array<Integer, 5> KEL5000_Group_Mode;  // 1..4
extern Integer KEL5000_Tgc_Fct1, KEL5000_Dbg_1, KEL5000_Error_Flg;

// ---- DSP programs, tables and raw results ----
extern std::vector<std::uint8_t> Code_Buffer;           // 458752 bytes
extern std::array<Integer, 20> Sharc_Ofs_Pgm;           // 0..19
extern std::vector<std::uint8_t> USB_Buffer_Locked_Pg;  // 4096 bytes
extern std::vector<std::uint8_t> Tmp_Profile_Data;      // 30720 bytes, 0-based
extern std::array<Integer, 2153> Para_Sharc_Table;      // 1..2152
extern std::array<Integer, 8593> Para_Sharc21489_Table; // 1..8592
extern Integer Max_Profile_In_FiFo;
extern Integer Sharc_Nbytes_To_Read;
extern Boolean Sharc_Nb_To_Read_Pair;
extern Integer SX_Timeout;
extern Integer ADSP_Compute_Time_us;
extern Boolean Clear_FiFo_Flg;
extern Integer Timing_Jitter_Flag;
extern Integer Nb_Available_Profiles;
extern std::uint8_t Sync_Status;

// ---- current-channel acquisition parameters (block slots) ----
extern Integer Freq_Emi;            // 0
extern Boolean Assisted_Mode;       // 1
extern Integer User_Depth;          // 2
extern Integer User_Velocity;       // 3
extern Integer Quality;             // 4
extern Integer Prf_Periode_us;      // 5
extern Integer Channel_Mod_Fct;     // 6
extern Integer US_Power_Level;      // 7
extern Integer Burst_Length;        // 8
extern Integer Indice_First_Gate;   // 9
extern Integer Skip_Gate;           // 10
extern Integer Nb_Gates_Mode;       // 12 (bit 0)
extern Integer Nb_Gates;            // 13
extern Integer Nprf;                // 14
extern Integer Scale_Angle;         // 15
extern Integer Coeff_IIR;           // 16
extern Integer Nstb;                // 17
extern Integer Sig_Min;             // 18
extern Integer Sound_Speed;         // 19
extern Integer Doppler_Angle;       // 20
extern Integer Module_Scale;        // 21
extern Integer Velocity_Offset;     // 22
extern Integer Tgc_Mode;            // 23
extern Integer Tgc_Start;           // 24
extern Integer Tgc_End;             // 25
extern Integer Small_Tgc_Gate;      // 26
extern Integer No_Flt_ispPAC;       // 27
extern std::uint8_t Gain_ispPAC;    // 28
extern Integer Freq_AD_Info;        // 29
extern Integer Measured_Data;       // 31
extern Integer Display_Mode;        // 32
extern Integer Nb_Profiles_Max_In_Block;  // 33
extern Integer Trigger_Mode;        // 34
extern Integer Pre_Trigger_Nb_Profiles;   // 35
extern Integer Filter_Selected;     // 36
extern Integer Moveaver_Used_Profiles;    // 37
extern Integer Zero_Rejected;       // 38
extern Integer Pre_Recorded_Nb_Profiles;  // 39
extern Double Freq_Latch_Tgc_kHz;   // 40 (derived)
extern Integer Tgc_Custom_Gate_From;  // 41
extern Integer Tgc_Custom_Gate_To;    // 42
extern Boolean Show_All_Blocks;     // 44
extern Boolean Show_All_Gates;      // 45
extern Integer Retard_analog_ns;    // 46
extern Integer Trigger_Wait_ms;     // 47
extern Integer Trigger_Nb_Profiles; // 48
extern Integer Trigger_Nb_Sequences;  // 49
extern Integer Trigger_Record_Counter_Start;  // 50
extern Integer Mpx_Nb_Profiles;     // 51
extern Integer Mpx_Mode;            // 52
extern Integer Mpx_Nb_Sequences;    // 53
extern Integer Mediane_Used_Profiles;  // 54
extern Integer Mode_Echo;           // 55
extern Integer Prf_Periode_us_Sweep_Range;  // 56
extern Integer Prf_Periode_us_Sweep_Time;   // 57
extern Integer FFT_Ctrl_1;          // 58
extern Integer Nb_Pro_DMA;          // 60 (derived)
extern Integer FT_Time_Scale;       // 61
extern Integer Sound_Speed_Dist;    // 62
extern Integer Tr_Data_Emi_Indice;  // 63
extern Integer Tr_Data_Rec_Indice;  // 64
extern Integer MD_Dist_EmiRec;      // 65
extern Integer MD_Doppler_Angle;    // 66
extern Integer MD_Vx_Scale, MD_Vy_Scale, MD_Vz_Scale;  // 67..69
extern Integer Tr1_Frequency_Offset, Tr2_Frequency_Offset, Tr3_Frequency_Offset;  // 70..72
extern Integer MD_Scale_Angle_Tr1, MD_Scale_Angle_Tr2, MD_Scale_Angle_Tr3;  // 73..75
extern Integer MD_Module_Scale_Tr1, MD_Module_Scale_Tr2, MD_Module_Scale_Tr3;  // 76..78
extern Integer MD_Depth_From;       // 79
extern Integer MD_Simul_Depth_To;   // 80
extern Integer MD_Manual_Resol_mm;  // 81
extern Integer MD_Quality;          // 82
extern Integer Current_Channel;     // 83
extern Integer Skip_Profiles;       // 84
extern Integer MD_V_Fac;            // 85
extern Integer MD_Liquid_Attenuation;  // 86
extern Integer Simul_IQ_Gate;       // 87
extern Integer Interog_Periode_ms;  // 88
extern Integer MD_Nb_Skipped_Vectors;  // 89
extern Integer Acqui_IQ_Nprf;       // 90
extern Integer Acqui_IQ_Nb_Gates;   // 91
extern Integer Acqui_IQ_First_Gate; // 92
extern Integer Over_All_Gain_dB;    // 93
extern std::array<Integer, 5> Cursor_On_Gate;  // 94..97 (1..4)
extern Integer MD_Simul_V_From, MD_Simul_V_To;  // 98, 99
extern Integer Xsrc, Ysrc, Zsrc;    // 100..102
extern Integer MD_Attenuation_Max_dB;  // 103
extern Integer Densite_Part;        // 104
extern Integer MD_Simul_VField;     // 105
extern Integer Simul_MD_Omega;      // 106
extern Integer MD_Dec_Tr1, MD_Dec_Tr2, MD_Dec_Tr3;  // 107..109
extern Integer Adapt_PRF_Step;      // 110
extern Integer Ctrl_Flow_Rate;      // 111
extern Integer Flow_Scale;          // 112
extern Integer Aliasing_Ctrl_1;     // 113
extern Integer Aliasing_Ctrl_2;     // 114
extern Integer Sound_Speed_wall;    // 115
extern Integer Length_Wall;         // 116
extern Integer Sound_Speed_Couplant;  // 117
extern Integer Length_Couplant;     // 118
// 119 Div_Freq_Demod, 120 Div_Freq_AD, 121 KEL4000_Mod_Fct1, 122 KEL4000_Tgc_values
extern Integer Histo_Nb_Classes;    // 123
extern Integer Mpx5000_Mode_1;      // 125
// 124 KEL5000_Mod_Fct1, 126 KEL5000_Tgc_Fct1, 127..130 KEL5000_Group_Mode
extern Integer Nb_Gates_Desired;    // 131

// Unpacked spectrum word.
extern Integer Nb_Tir_FFT, Window_Gate_FFT, FFT_Scale_Pmax;

// ---- derived acquisition values ----
extern Double Freq_AD;
extern Double Periode_AD_ns;
extern Integer Tir_Periode_us;
extern Integer Approx_TBP_us;
extern Double Temps_Mort_Entre_Tir_us;
extern Double Coupling_Time_us;
extern Integer Indice_First_Gate_Min;
extern Double Premier_Canal_mm, Premier_Canal_mm_Min;
extern Integer Resolution_ns;
extern Double Resolution_mm, Resolution_mm_Max;
extern Integer Velocity_Prf;
extern Integer Doppler_Frequency_Prf;
extern Double Cos_AngKel;
extern Integer Prf_Periode_us_Dealiazed;
extern Integer Idep_Tgc, Ifin_Tgc, Nb_Tgc_Cells;
extern Integer Tgc_Custom_Nb_Gates, Tgc_Custom_Cell_From, Tgc_Custom_Cell_To;
extern Integer Prf_Depth_us, Prf_Velocity_us;
extern Integer Indice_Last_Gate;
extern Double Xstb_dds;
extern Integer Freq_Emi_Incr;

// Per-model limits (installed at start-up).
extern Integer Prf_Periode_Max_us;
extern Integer Skip_Gate_Min, Skip_Gate_Max, Skip_Gate_Inc;
extern Integer Nb_Gates_max;

// ---- value conversion factors ----
extern Double Coded_Value_To_Velocity, Coded_Value_To_Frequency;
extern Double Coded_Value_To_Velocity_Dealiazed, Coded_Value_To_Frequency_Dealiazed;
extern Double Coded_Value_To_Frequency_For_Tr1, Coded_Value_To_Frequency_For_Tr2;
extern Double Coded_Value_To_Frequency_For_Tr3;
// Hz per code of the receivers' de-aliased values (dual-PRF de-aliasing).
extern Double Coded_Value_To_Frequency_Dealiazed_TR1, Coded_Value_To_Frequency_Dealiazed_TR2;
extern Double Coded_Value_To_Frequency_Dealiazed_TR3;
extern std::array<Integer, 4> Velocity_Record_Factor;  // 1..3

// ---- gain (TGC) tables ----
extern Integer Nb_Max_Bytes_Tgc;
extern std::vector<std::uint8_t> Channels_Tgc;      // channel ch at (ch-1) x Nb_Max_Bytes_Tgc
extern std::vector<std::uint8_t> Tgc_Values;        // cell c (0..Nb_Max_Bytes_Tgc-1) at byte c
extern std::vector<std::uint8_t> Tgc_Values_Saved;
extern std::vector<Double> Depths_Tgc, Depths_Tgc_Custom;
extern Integer Tgc_Cell;
// The gain set-up in force when the TGC definition began ("Define TGC"); the TGC
// panel's Cancel puts it back: the saved twins, every channel's row (the panel's
// force-all may write the other channel of a model-5000 pair) and the group words
// whose display bits it sets.
extern Boolean Assisted_Mode_Saved;
extern Integer Tgc_Start_Saved, Tgc_End_Saved, Tgc_Mode_Saved;
extern std::vector<std::uint8_t> Channels_Tgc_Saved;
extern std::array<Integer, 5> KEL5000_Group_Mode_Saved;  // 1..4

// ---- parameter block buffers ----
extern std::vector<Integer> Channels_Para_Fct;
extern std::vector<Integer> Buffer_Last_Parameters_OK;  // one block
extern std::vector<Integer> Settings_Channels_Para_Fct;
extern std::vector<std::uint8_t> Settings_Channels_Tgc;
extern std::vector<Integer> Para_Fct_Current_Setting_Saved;
extern std::vector<std::uint8_t> Para_Tgc_Current_Setting_Saved;

// ---- recording memory ----
extern std::vector<TBlock_Info> Block_Info;  // 1..65536 (index 0 unused)
extern std::uint8_t* Ptr_Mem_Pro_Base;
extern std::uint8_t* Ptr_Mem_Pro;
extern std::uint8_t* Ptr_Mem_Pro_Max;
extern std::uint8_t* Ptr_Mem_Pro_Cursor1;
extern std::uint8_t* Ptr_Mem_Pro_Cursor2;
extern Integer No_Profile_In_Block_Cursor1, No_Profile_In_Block_Cursor2;
extern Integer Nb_Profiles_Max;
extern Integer No_Block, No_Profile, No_Profile_In_Block;
extern Boolean Block_Buffer_Profile_Full;
extern Integer Nbytes_By_Profile;
extern Integer Last_Acquired_Block;
extern Boolean Profiles_Completed;
// Review range of the block shown: the places of the two review cursors.
extern Integer No_Profile_In_Block_Lim_Inf, No_Profile_In_Block_Lim_Sup;

// ---- commands, modes and loop state ----
extern Integer Execution_Code;
extern std::array<String, 101> Measured_Data_Txt;               // 0..100
extern std::array<Integer, 101> Measured_Data_Compatibility;    // 0..100
extern Integer Measured_Data_Saved;
extern Integer Pause;
extern Boolean Inside_Run_Acquisition;
extern Boolean Record_future;
extern Boolean Cine_Mode;
extern Integer Cine_Run_Mode;
extern Integer Cine_Waiting_Time;
extern TNy_Timer* Profile_Timer;
extern TNy_Timer* USB_Timer;
extern TNy_Timer* Waiting_Timer;
extern Integer CompPro_Mode;
extern std::uint8_t* Ptr_Mem_Pro_Restore;
extern Integer Skip_Profiles_Cnt;
extern Boolean Mpx_Change_Channel_Requested;
extern Integer Simul_Mpx_Cnt_Pro;
extern Integer Extract_Flt_Flag;
// Ranges of the data extraction (gates, running profile numbers, blocks, channels).
extern Integer Flt_First_Gate, Flt_Last_Gate, Flt_First_Profile, Flt_Last_Profile;
extern Integer Flt_First_Block, Flt_Last_Block, Flt_First_Channel, Flt_Last_Channel;
extern Boolean Force_Prf;
extern Boolean Prf_Periode_us_Sweep_Mode;
// PRF sweep of the artefact search: the period when the search started (us), the
// limits (us), the change per profile (us, signed) and the swept period.
extern Integer Prf_Periode_us_Before_Search_Artefact;
extern Integer Prf_Search_Arte_Start, Prf_Search_Arte_End;
extern Double Prf_Search_Arte_Inc, Prf_Periode_us_Sweep;
// Profiles kept during the artefact search: the store (empty: none), the next free
// place in it and the count held.
extern std::vector<std::uint8_t> Mem_Pro_Search_Arte;
extern std::uint8_t* Ptr_Mem_Pro_Search_Arte;
extern Integer Nb_Profiles_In_Search_Arte;
// A batch update of data files runs (the readers skip their progress and messages).
extern Boolean Batch_Process_In_Progress;
// Translation of model-2000 files.
extern Integer KEL2000_Flg, KEL2000_Block, KEL2000_Channel;

// ---- time between profiles ----
extern std::array<Double, 9> TBP_Tab;  // 1..8, ms
extern Integer TBP_i;
extern Double TBP_Som, TBP_Mean, TBP_Max, TBP_Min;
extern Boolean Allow_Display_TBP;
extern Double Old_Time_Stamp, Sharc_Time_Stamp;  // ms
extern Double A_Time_Stamp, Previous_Time_Stamp;  // ms, replay read-out

// ---- filters, de-aliasing, spectrum ----
extern std::array<TMA_Filter, 21> MA_Filter;    // 1..20
extern std::array<TMED_Filter, 21> MED_Filter;  // 1..20
extern Integer Cnt_MA_flt, Cnt_MED_flt;
extern std::array<Double, 513> FFT_Velocities;  // 1..512

// ---- trigger ----
extern String Trigger_Root_FileName;
extern Integer Trigger_Record_Counter;
// The trigger set-up in force when the trigger panel was opened (before the sync
// output of the trigger's input line was turned off); the panel's Cancel puts it back.
struct TTrigger_Setup {
  Integer Trigger_Mode = 0, Pre_Trigger_Nb_Profiles = 0, Trigger_Wait_ms = 0;
  Integer Trigger_Nb_Profiles = 0, Trigger_Nb_Sequences = 0, Trigger_Record_Counter_Start = 0;
  Integer Mpx_Mode = 0, IO_definition = 0, Record_Format = 0;
  String Data_Write_Directory, Trigger_Root_FileName;
  Boolean Saved = false;  // set by the opening, cleared when the panel puts it back
};
extern TTrigger_Setup Trigger_Setup_Saved;

// ---- multiplexer ----
extern Integer Mpx_First_Channel;
extern Integer Mpx_Nb_Used_Channels;
extern Integer Mpx_Simultaneous_Total_Gates;
extern Integer Current_Group;
extern Integer Current_Channel_Saved;
extern Integer Current_Channel_Before_VIZ_MD;

// ---- display ----
extern std::array<TOrva_Curves, 21> Orva_Curves;   // 1..20
extern std::array<Integer, 17> First_Orva_Curve;   // 1..16
extern std::array<Integer, 17> Nb_Curves_For_Channel;  // 1..16
extern std::array<TOrva_Cursors, 5> Orva_Cursors;  // 1..4
extern Integer Orva_Nb_Cursors;
extern Boolean Show_Cursors;
extern std::array<TKel_Plot*, 11> Profil_Plot;     // 1..10
extern TPrevisu_Plot* Kel_Previsu;
extern TKel_Plot* CompPro_Plot;
extern std::array<ColorRef, 21> Color_Channel;     // 1..20
extern std::array<TLabel*, 17> Lbl_Chan_No;        // 1..16
extern std::array<Double, 1001> Depths;            // 1..1000
extern Integer Nb_Graphiques;
extern ColorRef Profil_Plot_Color_Ground, Profil_Plot_Color_Axe, Profil_Plot_Color_Text;
extern Integer Profile_Previsu_Unit;
extern Integer No_Curve_Vector_Plot_Vx, No_Curve_Vector_Plot_Vy, No_Curve_Vector_Plot_Vz;
extern Integer History_Indice, Lg_Color_Plot;
// Time-space history (measured-data code 50): profiles across plot 2, their times
// in ms (1..1000) and the time span of the plot.
extern Integer History_Nb_Profiles;
extern std::array<Double, 1001> History_Time;
extern Double History_Time_Scale;
// Emission numbers 1, 2, 3 ... of a raw IQ record along the emissions (1..1000), and
// the full scale of the raw IQ display in A/D units.
extern std::array<Double, 1001> Emi_Number;
extern Integer IQ_Scale;
// Time trace: draw and erase buffers (1..4), their counts and time origin (ms).
extern std::array<std::uint8_t*, 5> Ptr_Draw_Base, Ptr_Erase_Base;
extern Integer Ft_Nb_Draw, Ft_Nb_Erase;
extern Double Xt_Ofs;
// Running positions in those buffers (1..4), and the size in bytes of each of the
// two buffers of a slot (0: none reserved); the trace writes only within that size.
extern std::array<std::uint8_t*, 5> Ptr_Draw, Ptr_Erase;
extern std::array<Integer, 5> Ft_Buffer_Bytes;
// Extremes of the multiplexed all-channel display (depth, velocity, frequency, amplitude).
extern Double X_Min_Extreme, X_Max_Extreme, X_Range_Extreme;
extern Double Yv_Min_Extreme, Yv_Range_Extreme;
extern Double Yf_Min_Extreme, Yf_Max_Extreme, Yf_Range_Extreme;
extern Double Ym_Range_Extreme;
extern std::array<TKel_Plot*, 4> Simul_MD_Plot;  // 1..3
extern TNy_Panel* Previous_Mouse_Panel;
extern Integer Display_Info_Byte;

// ---- statistics and flow ----
extern Double Flow_Rate;
extern Integer Flow_Rate_ml_min;
extern Double Cst_Debit_1, Cst_Debit_2;
extern Double Flow_Diameter;
extern Boolean Show_Cursors_Stat;
extern Integer Orva_Cursors_Stat_Cnt;
extern Double Mean1_V, Ecart1_V, Max1_V, Min1_V;
// Velocity histograms per gate (measured-data codes 37 to 39): counts of gate g
// (1..1000) and class j (1..256, class 1 the highest values) in Histo[g][j], each
// gate's largest count in Histo_max[g]; the classes run down from Histo_Vmax in
// steps of Histo_Cell_Size (set with the plots).
extern std::array<std::array<Integer, 257>, 1001> Histo;
extern std::array<Integer, 1001> Histo_max;
extern Double Histo_Vmax, Histo_Cell_Size;
// Pixel mapping of the histogram image on plot 2: cell size, class c at row
// Histo_K1 x c - Histo_K2, gate g at column Histo_K3 x g - Histo_K4; lowest value.
extern Double Histo_Dx, Histo_Dy, Histo_K1, Histo_K2, Histo_K3, Histo_K4, Histo_Vmin;
// Colour last painted for each histogram cell (same indices as Histo).
extern std::array<std::array<ColorRef, 257>, 1001> Histo_Color;
// Operator-window controls the statistics and the block opening write (set by the
// window when it builds its controls; nullptr: nothing is shown).
extern TLabel* Lbl_Cursor_Stat_Counter;
extern TNy_Panel* Pnl_Recorder;

// ---- sound-speed measurement ----
extern Integer Sound_Speed_Mode_Fct;
// The sound-speed measurement runs with the operator's own parameters (no gain search).
extern Boolean Sound_Speed_User_Para;
// Measures held by the last decoded sound-speed section.
extern Integer Sound_Speed_Nb_Measures;
extern Integer Computed_Sound_Speed;
extern Integer Computed_Sound_Speed_Stat_Cnt;
extern Integer Tgc_Cells_On_Sharc;
extern TNy_StatValue* Computed_Sound_Speed_Stat;
extern Integer Sound_Speed_Nb_Phases_Incr;
// Sound-speed program settings sent in its parameter table (turns, amplitude factor).
extern Integer Sound_Speed_Nb_Tours;
extern Integer Sound_Speed_Fact_Amplitude;
extern Double Sound_Speed_Depth_Echo_Max;

// ---- multi-dimensional velocimetry (the rest belongs to that subsystem) ----
extern std::array<Integer, 32> TR_Data;  // 0..31
extern Integer MD_Indice_First_Gate_Tr1, MD_Indice_First_Gate_Tr2, MD_Indice_First_Gate_Tr3;
extern Double MD_T_Vol_Min_ns, MD_T_Vol_Max_ns;
extern std::array<Double, 1001> MD_Depths;  // 1..1000
extern Double MD_Mod_Scale;  // full scale of the modulus curve, mm/s
extern std::array<Double, 1001> Vx, Vy, Vz;      // 1..1000
extern Integer Simulation_Runing, MD_Execution_Mode, Mpx_Mode_Saved;
// Geometry set-up of the multi-dimensional modes (MD_Compute.Init_VIZ_MD_Mode): the
// beams of the emitting and receiving probes, the receivers' positions, the gates'
// measuring volumes and reconstruction coefficients, and what the simulation tool
// takes from it (reference profiles, emission intervals, particle box).
extern Double TR_Emi_Atten_dB_mm, MD_Emit_Rayon_Tr, MD_Emit_Rayon_Foc, MD_Emit_Z_Foc, Tang_Emi_Far, Tang_Emi_Near;
extern Double TR_Rec_Atten_dB_mm, MD_Rec_Rayon_Tr, MD_Rec_Rayon_Foc, MD_Rec_Z_Foc, Tang_Rec_Far, Tang_Rec_Near;
extern Double De, Hc, Fact_Sigma2_6dB, MD_Attenuation_Max, Dist_To_Time;
extern Integer MD_Depth_To;  // 0.01 mm
extern Double MD_Temps_Vol_Start_ns_Tr1, MD_Temps_Vol_Start_ns_Tr2, MD_Temps_Vol_Start_ns_Tr3;
extern Integer Simul_Burst_Length;
extern Double Omega_Emi, Omega_Amp_Burst, Simul_Half_Width;
extern Double Cp1, Cp2;
extern Double MD_Simul_Vx_From, MD_Simul_Vy_From, MD_Simul_Vz_From, MD_Simul_Vx_To, MD_Simul_Vy_To, MD_Simul_Vz_To;
extern Double R1_Kx, R1_Ky, R1_Kz, R2_Kx, R2_Ky, R2_Kz, R3_Kx, R3_Ky, R3_Kz, R1_CC2, R2_CC2, R3_CC2;
extern Double MD_Fd_Max, Fd1_Ref_Max, Fd2_Ref_Max, Fd3_Ref_Max, Fd1_Ref_Min, Fd2_Ref_Min, Fd3_Ref_Min;
extern Double Vx_Ref_Max, Vy_Ref_Max, Vz_Ref_Max, Vx_Ref_Min, Vy_Ref_Min, Vz_Ref_Min, Vmod_Ref_Min, Vmod_Ref_Max;
extern Integer MD_Tir_Periode_Min_us, MD_PRF_Depth;
extern std::array<Double, 9> Dt_Prf;  // 1..8, s
extern Integer Dt_Prf_Indice_Max;
extern Double Zsf, Zst, Ysf, Yst, Xsf, Xst;
extern Integer Sim_Nb_Part;
extern Double Yemax, Zemax, Yemax_6dB, Zemax_6dB;
// Per gate, 1..1000.
extern std::array<Double, 1001> Zemax_Curve_6dB, Yemax_Curve_6dB_Neg, Yemax_Curve_6dB_Pos;
extern std::array<Double, 1001> MD_Fact_Vx_Fd1, MD_Fact_Vx_Fd2, MD_Fact_Vx_Fd3;
extern std::array<Double, 1001> MD_Fact_Vy_Fd1, MD_Fact_Vy_Fd2, MD_Fact_Vy_Fd3;
extern std::array<Double, 1001> MD_Fact_Vz_Fd1, MD_Fact_Vz_Fd2, MD_Fact_Vz_Fd3;
extern std::array<Double, 1001> MD_Deter;  // 1 / determinant; 0 marks a gate without a vector
extern std::array<Double, 1001> Fd1_Ref, Fd2_Ref, Fd3_Ref, Vx_Ref, Vy_Ref, Vz_Ref;
// Gates the last set-up computed coefficients for (the reconstruction reads no further).
extern Integer MD_Nb_Gates_Set_Up;
// The simulated field's velocity at the point last asked (simul_md.Simul_Get_Vp), mm/s.
extern Double Vx_P, Vy_P, Vz_P;
// Simulation tool: particle store, particle time, echo store and estimator output
// (multidim/simul_md). A particle record: current position, position at placement
// (mm) and velocity (mm/s, source field only), nine Doubles.
struct TSim_Particle {
  Double x, y, z, x0, y0, z0, Vx, Vy, Vz;
};
static_assert(sizeof(TSim_Particle) == 72, "particle record");
// The reserved particle block (nullptr between runs), the walking position in it,
// and the number of records the block holds (0 when none is reserved).
extern TSim_Particle* Ptr_SimPart_Base;
extern TSim_Particle* Ptr_SimPart;
extern Int64 SimPart_Block_Count;
// The particle count of the set-up before its cap (Sim_Nb_Part holds it when allowed).
extern Int64 Sim_Nb_Part_Total;
extern Double Tot_Time, Delta_Angle;
extern Integer Dt_Prf_Indice;
extern Double Dist_Part_Emi, Dist_Part_Rec;
// Echo samples of receivers 1..3: [emission 1..512][gate 1..1000].
using TSim_Echo_Store = std::array<std::array<Double, 1001>, 513>;
extern TSim_Echo_Store EchoR1_I, EchoR2_I, EchoR3_I, EchoR1_Q, EchoR2_Q, EchoR3_Q;
extern std::array<Integer, 1001> EchoR1_Nb_Part;  // 1..1000
extern std::array<Double, 1001> EchoR1, EchoR2, EchoR3;
extern Double Simul_Echo_Max;
extern std::array<std::int8_t, 1001> Fd1_code, Fd2_Code, Fd3_Code;
extern std::array<std::int8_t, 1001> Fd1_code_Dealiazed, Fd2_Code_Dealiazed, Fd3_Code_Dealiazed;
extern std::array<Double, 33> Simul_MD_Para_Saved;  // 1..32

// ---- beam-field tool ----
extern std::uint8_t* Ptr_Usf_Base;
extern std::uint8_t* Ptr_Usf_Slice;
extern String Usf_Directory;
extern Integer Usf_Xorg, Usf_Yorg, Usf_Width, Usf_Step;
extern Integer Usf_Mode;
extern Integer Usf_Slice_Nb_Couplets;  // point pairs of the current slice
extern Integer Usf_Nb_Coupes;          // slices in the store
extern std::array<Double, 10001> Usf_Xpos, Usf_Xpos_Inv;  // 1..10000
extern Double USF_Slice_Depth;
extern Boolean Usf_Saved_Done;

// ---- files and configuration ----
extern TOrva_Cfg Orva_Cfg;
extern String Orva_Cfg_File_Name;
extern String Orva_Dir;
extern std::array<TPara_Setting, 11> Para_Setting_Saved;  // 1..10
extern std::array<TPara_Cfg_Saved, 11> Para_Cfg_Saved;    // 1..10
extern Integer Save_Kel_State_Counter;
// Model and channel count each saved-state entry was pushed with (1..10).
extern std::array<Integer, 11> Saved_State_Kel_Model;
extern std::array<Integer, 11> Saved_State_Nb_Max_Channels;
extern String File_Name;
extern String Data_Read_Directory, Data_Write_Directory;
extern Boolean Same_Read_Write_Dir;
extern String Last_Used_FileName;
// The file the operator chose last (file panel, batch update), its full name as it is
// on disk: the readers open it rather than a twin whose name differs only in case.
extern String Chosen_File;
extern Boolean GetFile_Preview;
extern std::vector<std::uint8_t> ORva_File_Header;
extern Integer Nb_Blocks_On_File, Nb_Channels_On_File;
extern Integer Record_Format;
extern Boolean Same_Default_Dir;
extern String Update_Src_Directory, Update_Dest_Directory;
extern Integer Nb_Bytes_of_Data_In_File;
extern TSelected_Setting Selected_Setting;
// The data file read last: its model, modification time ("m, d, yyyy   h:nn:ss"),
// size, type text ("BINORVA"), version text ("7.02.1") and version number (7021), the
// measured-data code it was recorded with, and the origin line of a translated file.
extern Integer Kel_Model_In_File;
extern String File_Time_And_Date;
extern std::int64_t File_Size_In_Bytes;
extern String File_Type_Text, File_Version_Text;
extern Integer Val_Version;
extern Integer Cine_Measured_Data;
extern String Info_KEL2000_Version;
// The file panel's type filter (pairs of a description and a mask separated by '|'),
// set before the browser opens.
extern String Filters_Type;

// ---- window and panel state ----
extern TFlg_Menu Flg_Menu;
extern Integer Exit_Panel;
extern std::array<TNy_Panel*, 21> Current_Open_Panel;  // 1..20
extern Integer Current_Open_Panel_Indice;
extern Boolean Mouse_Is_Forced_In_A_Panel;
extern TNy_Panel* Panel_In_Which_Mouse_Is_Forced;
extern Boolean Show_Info_In_Progress;
extern Boolean Initialize_In_Progress;
extern Boolean Main_Initialize;

// ---- DSP emulation ----
extern std::uint8_t* Adr_Sharc_Mem;
extern Integer Sim_Ch;
extern std::array<Integer, 17> Sharc_Simul_Flg;   // 1..16
extern std::array<Integer, 17> Sharc_Simul_Fkel;  // 1..16
extern std::uint8_t Simul_Byte_Info;

// ---- command dispatcher ----
// The file panel opened by the get-file command reads files (false) rather than a
// setting from a file.
extern Boolean Read_Only_Settings;
// Analog filter and gain when the parameter panel was opened (its accept handlers
// compare them to ask for an analog reload).
extern Integer No_Flt_ispPAC_Saved;
extern std::uint8_t Gain_ispPAC_Saved;
// The record that is the time origin of the recording started by Record.
extern std::uint8_t* Ptr_Mem_Pro_Stamp_Origin;

// ---- multiplexer switching and replay stepping ----
// Step period of the replay in step mode (ms; > 0 forwards, < 0 backwards, 0 still)
// and the time stamp (ms) of the record shown before the last real-time step.
extern Integer Cine_Step_Speed_ms;
extern Double Cine_Previous_TBP;
// Bytes of one profile set of simultaneous multiplexing (one record per channel).
extern std::int64_t Mpx_Som_Nbytes_By_Profile;
// Emulation of simultaneous multiplexing: the gate count of each channel of the cycle.
struct TMpx_Simultaneous_Simul_Info {
  Integer Nb_Gates = 0;
};
extern std::array<TMpx_Simultaneous_Simul_Info, 17> Mpx_Simultaneous_Simul_Info;  // 1..16
// Emitting power of the channel shown before the last channel switch.
extern Integer Previous_US_Power_Level;
// Left end of the next label of the status bar's channel strip.
extern Integer Compo_Left;

// ---- acquisition parameter panels ----
// Length of the sampling volume (micrometres) shown by the operating parameters panel.
extern Integer Volume_Size_um;

}  // namespace Orva_Data
