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
  // Leaves an open artefact search as its "Exit" does (the settings stored when it
  // opened come back, the sweep stops), without a restart.
  std::function<void()> Leave_Artefact_Search = [] {};
  // Affi_Kel.Btn_Status_In_Cine_Mode(Etat): disables (true, playback) or enables again
  // the acquisition controls.
  std::function<void(bool Etat)> Btn_Status_In_Cine_Mode = [](bool) {};
  // TMain_Scr.Btn_Mpx_OffChange_State: stops the multiplexer, back to its first
  // channel, posts code 2.
  std::function<void()> Btn_Mpx_OffChange_State = [] {};
  // The menus as "Disable multiplexer" leaves them (locked menus usable, the
  // multiplexer menu opening its panel, the stop panel hidden); nothing else.
  std::function<void()> Mpx_Menus_After_Stop = [] {};
  // Affi_Kel.Init_Affi_SaveRecall_Settings: captions of the settings panel's slots.
  std::function<void()> Init_Affi_SaveRecall_Settings = [] {};
  // Btn_Show_Cursors set on and its handler run (display cursors shown again).
  std::function<void()> Btn_Show_Cursors_On = [] {};
  // The step of the named value button.
  std::function<void(const std::string& Btn_Name, double Value)> SetBtn_Increment = [](const std::string&, double) {};
};

// Engine start-up (Kel_Init).
struct TEngine_Services {
  // Kel_Init.Instal_Options: value-button limits and menu bar for the state in force.
  std::function<void()> Instal_Options = [] {};
};

// Recording and data files.
struct TFile_Services {
  // RW_Settings.Store_Measure_Settings, the store panel: 0 the recording was written,
  // 2 the operator cancelled (or the program is closing), anything else: not written.
  std::function<int()> Store_Measure_Settings = [] { return 0; };
  // Disk_uti's configuration file (files/Disk_uti.h), installed by Disk_uti::Install_Services.
  std::function<int()> Read_Cfg_File = [] { return -1; };
  std::function<int()> Create_Default_Cfg_File = [] { return 1; };
  std::function<int()> Save_Cfg_File = [] { return 1; };
  // Disk_uti.Load_Or_Create_Cfg_File: reads the configuration file beside the program,
  // creating it with the defaults when it is missing or refused; 0 read, anything
  // else: it cannot be created.
  std::function<int()> Load_Or_Create_Cfg_File = [] { return 1; };
  // File_Browse.Create_GetFile_Browse: creates the file-selection components (drive,
  // directory, file and filter lists) inside the get-file panel, once at start-up.
  std::function<void()> Create_GetFile_Browse = [] {};
  // File_Browse.Close_GetFile_Browse: frees the file-selection components.
  std::function<void()> Close_GetFile_Browse = [] {};

  // Recorder pause and review (RW_Settings); the five captions are those of the
  // recorder bar (pause, record, store, clear all, remove block; empty: hidden).
  // Enter_In_Pause closes the current block and pauses (Pause := -1); Leave_Pause goes
  // back to the last acquired block and acquires (Pause := 0).
  std::function<void(const String&, const String&, const String&, const String&, const String&)> Enter_In_Pause =
      [](const String&, const String&, const String&, const String&, const String&) {};
  std::function<void(const String&, const String&, const String&, const String&, const String&)> Leave_Pause =
      [](const String&, const String&, const String&, const String&, const String&) {};
  // 1 remove the marked profiles, 2 cancel, 0 none marked.
  std::function<int()> Check_For_Remove_Profile = [] { return 0; };
  std::function<void(int No_Block, int Channel)> Ini_Cursor_Sliding_Bar = [](int, int) {};
  std::function<void()> Update_Text_Cursor_Sliding_Bar = [] {};
  // The file-selection panel for the current purpose; a data file read successfully
  // sets Cine_Mode.
  std::function<void()> Select_File_To_Read = [] {};
  std::function<void()> Select_Files_To_Update_And_Update = [] {};
  // Disk.Filter_Data_Profiles: 0 or 1 done, -1..-7 the limits are refused.
  std::function<int()> Filter_Data_Profiles = [] { return 0; };
  // Disk.Create_TBP_ASCI_File: 0 written, 1 not.
  std::function<int()> Create_TBP_ASCI_File = [] { return 1; };
  // Disk.Record_Measure: writes the recording under Last_Used_FileName in the write
  // directory; 0 written, -1 not (unlinked: nothing is written).
  std::function<int()> Record_Measure = [] { return -1; };
  // Disk_uti.Store_Data_After_Error: the emergency save after a lost link.
  std::function<void()> Store_Data_After_Error = [] {};
  // Compare.Compare_Main: the comparison tool; returns when it is left.
  std::function<void()> Compare_Main = [] {};
  // Disk.Read_UFD_File: reads the beam-field file Usf_Directory + Last_Used_FileName +
  // ".ufd" into a new slice store (Ptr_Usf_Base); 0 read, -1 no memory, -2 the file
  // cannot be opened or its header read (unlinked: nothing is read, -2).
  std::function<int()> Read_UFD_File = [] { return -2; };
  // Disk.Read_Measure(Read_Mode) (files/Disk_Read.h): the data file Data_Read_Directory +
  // Last_Used_FileName + ".bdd" read fully (0), its settings only (-1) or its first
  // profile (-2); 0 read, a negative code otherwise, nothing changed (unlinked: -2).
  std::function<int(int Read_Mode)> Read_Measure = [](int) { return -2; };
  // Disk_uti.Is_A_Kel_Binary_File(Path): the model of a data file, negative for IQ
  // data, 0 for none (unlinked: 0).
  std::function<int(const String& Path)> Is_A_Kel_Binary_File = [](const String&) { return 0; };
  // Disk_uti.Reformat_For_Flow_Rate: the replayed file read again with a flow-rate
  // section in every profile; 0, -2 or -3 (unlinked: -3, nothing changed).
  std::function<int()> Reformat_For_Flow_Rate = [] { return -3; };
  // Disk.Record_UFD_File (files/Disk_Ufd.h): writes the beam-field store to
  // Usf_Directory + Last_Used_FileName + ".UFD"; 0 written, -1 not (unlinked: -1).
  std::function<int()> Record_UFD_File = [] { return -1; };
  // Compare.Record_CDP_File: the comparison written under Data_Write_Directory +
  // Last_Used_FileName; 0 written, anything else not (unlinked: -1, the store panel
  // stays open).
  std::function<int()> Record_CDP_File = [] { return -1; };
  // Compare.Read_CDP_File: the comparison file Data_Read_Directory + Last_Used_FileName
  // + ".cdp"; 0 read (unlinked: -1, nothing read).
  std::function<int()> Read_CDP_File = [] { return -1; };
  std::function<int(const String& Path)> Preview_CDP_File = [](const String&) { return -1; };
};

// Multi-dimensional velocimetry.
struct TMD_Services {
  std::function<int()> Init_VIZ_MD_Mode = [] { return 0; };
  // MD_Compute.Ini_VIZ_MD_Probes_Parameters (multidim/MD_Compute.h), installed by MD_Compute::Install_Services.
  std::function<void()> Ini_VIZ_MD_Probes_Parameters = [] {};
  // MD_Compute.KEL5000_Exit_VIZ_MD: leaves multi-dimensional mode on model 5000.
  std::function<void()> KEL5000_Exit_VIZ_MD = [] {};
  // Main_MD_Simul_Scr placed over the operator window and shown modally; returns
  // when the operator closes it.
  std::function<void()> Show_MD_Simul_Window = [] {};
  // The simulation window's side of the geometry set-up (filled by that window):
  // Update_Display_Simul_MD_Parameters refreshes its read-outs; Show_Simul_MD_Info is
  // its message panel (answer 1 accept, 2 cancel); Show_Simul_Control shows or hides
  // one of its controls; Set_Simul_Caption writes a label's text.
  std::function<void()> Update_Display_Simul_MD_Parameters = [] {};
  std::function<int(const String& Title, const String& Msg1, const String& Msg2, const String& Txt_Btn_Cancel,
                    const String& Txt_Btn_Accept)>
      Show_Simul_MD_Info = [](const String&, const String&, const String&, const String&, const String&) { return 1; };
  std::function<void(const String& Control, bool Visible)> Show_Simul_Control = [](const String&, bool) {};
  std::function<void(const String& Control, const String& Caption)> Set_Simul_Caption = [](const String&,
                                                                                           const String&) {};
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
