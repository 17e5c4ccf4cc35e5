// Services: the calls the state subsystem makes into higher units (operator
// window, engine start-up, data files, multi-dimensional set-up, message panel).
//
// Each table is filled at start-up by the unit that provides the service; until
// then every member does something harmless (nothing, or the neutral answer).
// Tests put fakes in them.
#pragma once

#include <functional>
#include <string>

#include "Orva_Data.h"

// Operator window (value-button limits, the quality slider and plot cursors).
struct TWindow_Services {
  // SetBtn_Max / SetBtn_Min of the named value button.
  std::function<void(const std::string& Btn_Name, double Value)> SetBtn_Max = [](const std::string&, double) {};
  std::function<void(const std::string& Btn_Name, double Value)> SetBtn_Min = [](const std::string&, double) {};
  // SetCursor1_Color of the slider Bar_Range_Time_Quality.
  std::function<void(ColorRef Color)> Set_Quality_Cursor1_Color = [](ColorRef) {};
  // Lowers the gate of plot cursor No_Cursor of the plot that shows display curve
  // Orva_Curve to Nb_Gates when it lies above; true when it was lowered.
  std::function<bool(int Orva_Curve, int No_Cursor, int Nb_Gates)> Clamp_Plot_Cursor_Gate =
      [](int, int, int) { return false; };
  // Affi_Kel.Update_Button_Value.
  std::function<void()> Update_Button_Value = [] {};
  // TMain_Scr.FormResize: lays the operator window out again (status bar, menu bar,
  // panels).
  std::function<void()> FormResize = [] {};
  // TMain_Scr.Btn_Pnl_Tgc_CancelChange_State: leaves the gain panel, restoring what
  // it changed (measured-data code, gain bytes, TGC mode).
  std::function<void()> Btn_Pnl_Tgc_CancelChange_State = [] {};
};

// Engine start-up (Kel_Init).
struct TEngine_Services {
  // Kel_Init.Instal_Options: value-button limits and menu bar for the state in force.
  std::function<void()> Instal_Options = [] {};
};

// Recording and data files.
struct TFile_Services {
  std::function<int()> Store_Measure_Settings = [] { return 0; };
  // Disk_uti's configuration file (files/Disk_uti.h), installed by Disk_uti::Install_Services.
  std::function<int()> Read_Cfg_File = [] { return -1; };
  std::function<int()> Create_Default_Cfg_File = [] { return 1; };
  std::function<int()> Save_Cfg_File = [] { return 1; };
  // Disk_uti.Load_Or_Create_Cfg_File: reads the configuration file beside the program,
  // creating it with the defaults when it is missing or refused; 0 read, anything
  // else: it cannot be created.
  std::function<int()> Load_Or_Create_Cfg_File = [] { return 1; };
  // File_Browse.Close_GetFile_Browse: frees the file-selection components.
  std::function<void()> Close_GetFile_Browse = [] {};
};

// Multi-dimensional velocimetry.
struct TMD_Services {
  std::function<int()> Init_VIZ_MD_Mode = [] { return 0; };
  // MD_Compute.Ini_VIZ_MD_Probes_Parameters (multidim/MD_Compute.h), installed by MD_Compute::Install_Services.
  std::function<void()> Ini_VIZ_MD_Probes_Parameters = [] {};
};

// Message panel and error log.
struct TInfo_Services {
  // Info.Show_Info(Title, Msg1, Msg2, Txt_Btn_Cancel, Txt_Btn_Accept): button pressed
  // (1 accept, 2 cancel).
  std::function<int(const std::string& Title, const std::string& Msg1, const std::string& Msg2,
                    const std::string& Txt_Btn_Cancel, const std::string& Txt_Btn_Accept)>
      Show_Info = [](const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&) { return 1; };
  // Info.Err_Log(code, text): returns the code.
  std::function<int(int Err_Code, const std::string& Txt_Info)> Err_Log = [](int c, const std::string&) {
    return c;
  };
};

namespace Services {
extern TWindow_Services Window;
extern TEngine_Services Engine;
extern TFile_Services File;
extern TMD_Services MD;
extern TInfo_Services Info;
// Puts every table back to its harmless defaults (tests).
void Reset_All();
}  // namespace Services
