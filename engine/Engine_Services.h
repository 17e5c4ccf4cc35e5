// Engine_Services: the calls the engine's plot set-up makes into the operator window
// (plot area, vector plots, display cursors, the handlers wired to the plots' scale
// events) and into the beam-field tool, and the calls of the reconfiguration before
// every run into the DSP program starts, the gain searches, the plot set-up and the
// playback and recorder panels, linked in at start-up.
//
// Each member does something harmless until the unit that provides it fills it in at
// start-up; tests put fakes in them.
#pragma once

#include <array>
#include <functional>

#include "pack/Kel_Plot.h"
#include "pack/vector_plot.h"
#include "platform/text/SysUtils.h"

// The free area of the operator window in which the plots are laid out.
struct TPlot_Area {
  int Menu_Bottom = 0;           // Pnl_Menu.Top + Pnl_Menu.Height
  int Status_Top = 0;            // Pnl_Status.Top
  int Client_Width = 0;          // client width of the operator window
  int Fast_Access_Width = 0;     // Pnl_Fast_Access_Para.Width
  int MD_Fast_Access_Width = 0;  // Pnl_MD_Fast_Access_Para.Width
};

struct TPlot_Window_Services {
  std::function<TPlot_Area()> Plot_Area = [] { return TPlot_Area{}; };
  // Vectors_Plot[1..2] of the operator window (nullptr: none).
  std::function<TVector_Plot*(int No)> Vectors_Plot = [](int) -> TVector_Plot* { return nullptr; };
  // Background colour of the operator window (Main_Scr.Color), set with the plots'.
  std::function<void(TColor Color)> Set_Window_Color = [](TColor) {};

  // Affi_Kel's display cursors.
  std::function<void()> Remove_All_Cursors = [] {};
  std::function<void(int Nc, int Ng)> Add_Cursor = [](int, int) {};
  // Removes the cursors whose display curve is no longer in use and displayed.
  std::function<void()> Remove_Cursors_Off_Shown_Curves = [] {};

  // Handlers of the plots' scale events (Sender: the plot).
  TNotifyEvent Module_Scale_Up = [](TObject*) {};
  TNotifyEvent Module_Scale_Down = [](TObject*) {};
  TNotifyEvent FFT_Scale_Up = [](TObject*) {};
  TNotifyEvent FFT_Scale_Down = [](TObject*) {};
  TNotifyEvent Velocity_Offset_Changed = [](TObject*) {};
  TNotifyEvent Velocity_Offset_Clear = [](TObject*) {};
  TNotifyEvent MD_Scale_Angle_Up = [](TObject*) {};
  TNotifyEvent MD_Scale_Angle_Down = [](TObject*) {};
  TNotifyEvent Move_First_Gate = [](TObject*) {};
  TNotifyEvent First_Gate_Origin = [](TObject*) {};
  // A vector plot's depth axis was dragged shorter (Sender: the vector plot).
  TNotifyEvent MD_Vectors_Scale_Update = [](TObject*) {};
};

// Beam-field tool (Us_Field), linked at start-up.
struct TPlot_Engine_Links {
  // Us_Field.Usf_Compute_Div / Usf_Compute_Attenuation: fill the divergence or
  // attenuation curves and set plot 1's scales.
  std::function<void()> Usf_Compute_Div = [] {};
  std::function<void()> Usf_Compute_Attenuation = [] {};
};

// Reconfiguration before every run (Kel_Init.Update_And_Restart, Restart_After_Pause):
// the DSP program starts, the automatic gain searches, the plot set-up by
// measured-data mode and the operator window's playback and recorder panels.
struct TRestart_Links {
  // Sharc program starts: Doppler, multi-dimensional, sound speed, gate spectrum.
  // Each replaces the program running on the DSP.
  std::function<void()> Run_Sharc_Fkel = [] {};
  std::function<void()> Run_Sharc_Fkel_MD = [] {};
  std::function<void()> Run_Sharc_Sound_Speed = [] {};
  std::function<void()> Run_Sharc_Gate_FFT = [] {};

  // Auto_Tgc searches (0: done; -6: aborted by a new command; below 0: failed).
  // Defaults: done, nothing changed.
  std::function<int()> Define_Tgc_For_Sound_Speed_Measurement = [] { return 0; };
  std::function<int(int Optimum_Echo_Value)> Auto_Define_Tgc_1 = [](int) { return 0; };
  std::function<int(int Optimum_Echo_Value)> Auto_Define_Tgc_VIZ_MD = [](int) { return 0; };

  // Kel_Init_Graph's plot set-up for the measured-data code: plot layout, then the
  // display curves and their plot curves.
  std::function<void()> Kel_Plot_Init = [] {};
  std::function<void()> Kel_Plot_Ini_Orva_Curves = [] {};
  // Kel_Init_Graph.Kel_Plot_Init_Mpx_All_Display: one plot set for every channel of the
  // multiplexer, built when the multiplexer starts.
  std::function<void()> Kel_Plot_Init_Mpx_All_Display = [] {};

  // Affi_Kel.Init_Pnl_Cinema(Ini_Mode): lays out the playback panel (0: the block and
  // channel selectors rebuilt from the file in memory first).
  std::function<void(int Ini_Mode)> Init_Pnl_Cinema = [](int) {};
  // Affi_Kel.Init_Pnl_Recorder: the recorder bar from its five captions (pause, record,
  // store, clear all, remove block; empty: the button is hidden).
  std::function<void(const String& Txt_Btn1, const String& Txt_Btn2, const String& Txt_Btn3,
                     const String& Txt_Btn4, const String& Txt_Btn5)>
      Init_Pnl_Recorder = [](const String&, const String&, const String&, const String&, const String&) {};
  // TMain_Scr.Btn_Sound_Speed_ExitChange_State: leaves the sound-speed result panel
  // and posts code 2.
  std::function<void()> Btn_Sound_Speed_ExitChange_State = [] {};
};

// The texts of the operator window that the acquisition loop writes.
enum class TAcq_Text {
  Profile_No,                 // Lbl_Profile_No
  Block_No,                   // Lbl_Block_No
  Time_Between_Profile,       // Lbl_Time_bewteen_profile
  Time_Between_Profile_Stat,  // Lbl_Time_bewteen_profile_Stat
  Sound_Speed_Value,          // Lbl_Sound_Speed_Value
  Sound_Speed_Value_Mean,     // Lbl_Sound_Speed_Value_Mean
  Sound_Speed_Value_Std,      // Lbl_Sound_Speed_Value_Std
  Sound_Speed_Cnt,            // Lbl_Sound_Speed_Cnt
  Sound_Speed_Keep,           // caption of Btn_Sound_Speed_Keep
  Flow_Rate,                  // Lbl_Flow_Rate
  FFT_Gate_Depth,             // Lbl_FFT_Gate_Depth
  Cinema_Step_Cursor,         // text of cursor 1 of Sliding_Bar_Cinema_Step
};

// Operator-window services of the acquisition loop (Affi_Kel and the read-out
// controls), filled by the window at start-up.
struct TAcquisition_Window_Services {
  std::function<void(TAcq_Text Which, const String& Text)> Set_Text = [](TAcq_Text, const String&) {};
  // Font colour of Lbl_Time_bewteen_profile.
  std::function<void(TColor Color)> Set_Time_Between_Profile_Color = [](TColor) {};
  // Left position of Lbl_Sound_Speed_Value.
  std::function<void(int Left)> Set_Sound_Speed_Value_Left = [](int) {};
  // Affi_Kel.Update_Affi_Cursors (always 0 today; -1 in flow mode asks for code 4).
  std::function<int()> Update_Affi_Cursors = [] { return 0; };
  // Text of the X read-out label of display cursor 1.
  std::function<String()> Cursor1_X_Label_Text = [] { return String(); };
  // Affi_Kel.Plot_Ft_Line(Graph, Nl, Cursor_Gate): next point of the live time trace.
  std::function<void(int Graph, int Nl, int Cursor_Gate)> Plot_Ft_Line = [](int, int, int) {};
  // Pnl_Acqui_IQ is shown.
  std::function<bool()> Pnl_Acqui_IQ_Visible = [] { return false; };
  // Btn_Acqui_IQ_Nb_Gates shows Value (written without event).
  std::function<void(int Value)> Show_Acqui_IQ_Nb_Gates = [](int) {};
  // Btn_Cinema_No_Block shows Value (written without event).
  std::function<void(int Value)> Show_Cinema_No_Block = [](int) {};
  // Btn_Cinema_Step_Unit_Time is on (replay bar in seconds, else in profiles).
  std::function<bool()> Cinema_Step_Unit_Time = [] { return false; };
};

// Engine routines the acquisition loop runs that other units provide, linked in at
// start-up.
struct TAcquisition_Engine_Links {
  // Run_Applic.Get_Data_Profile: reads and stores the next profiles (count, or the
  // reader's negative code). Unlinked: nothing is read (0).
  std::function<int()> Get_Data_Profile = [] { return 0; };
  // Steps the recording position after a profile (0 go on, -6 leave). Unlinked
  // (empty): run_applic_uti.Next_profile_And_Action.
  std::function<int()> Next_profile_And_Action;
  // Result readers of the sound-speed measured view: ADSP-21262 of models 3000/3010
  // (bytes, time-out, Clear_FiFo_Flg), ADSP-21488 of model 4000. Unlinked (empty): the
  // instrument's own readers, Sharc.Read_Result_ADSP21262 and Read_Result_ADSP21488.
  std::function<int(int Nbytes, int Timeout, bool& Clear_FiFo)> Read_Result_ADSP21262;
  std::function<int()> Read_Result_ADSP21488;
  // Beam-field tool (Us_Field) during its measurement (Measured_Data 6):
  // mode 1, the largest echo of curve 1 becomes the amplitude of the point about to be
  // taken (the tool scales it to microvolts);
  std::function<void(double Max_Value)> Usf_Point_Amplitude = [](double) {};
  // mode 2, a slice of more than 2 points: draw its normalised amplitude as curve 1,
  // then Usf_Compute_Width_6dB and Usf_Show_Width_6dB;
  std::function<void()> Usf_Draw_Slice = [] {};
  // modes 3 and 4, more than 2 slices: the divergence (with its half-angle text) or the
  // attenuation over the slices.
  std::function<void(int Usf_Mode)> Usf_Draw_Slices = [](int) {};
};

namespace Engine_Services {
extern TPlot_Window_Services Window;
extern TPlot_Engine_Links Links;
extern TAcquisition_Window_Services Acq_Window;
extern TAcquisition_Engine_Links Acq_Links;
extern TRestart_Links Restart;
// Puts every table back to their harmless defaults (tests).
void Reset_All();
}  // namespace Engine_Services
