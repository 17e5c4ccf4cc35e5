// The operator window.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "pack/Ny_Button.h"
#include "pack/vector_plot.h"
#include "platform/vcl/Forms.h"

class TFormBindings;

class TMain_Scr : public TForm {
 public:
  // Builds the window from its form description (forms/Main_Scr.form); throws
  // EFormLoadError when the description cannot be loaded.
  explicit TMain_Scr(TComponent* AOwner);
  ~TMain_Scr() override;
  String ClassName() const override { return "TMain_Scr"; }

  // Window creation: program directory, run-time controls (plots, cursor and legend
  // buttons, channel labels), the layout once, GoInitialize as the idle handler.
  void FormCreate(TObject* Sender);
  // Lays the window out again (status bar, menu bar, panels) and posts a
  // reconfiguration unless a command is already pending.
  void FormResize(TObject* Sender);
  // Closing the window (or the "Exit" button) only asks the run cycle to end the
  // program: refused until the cycle has shut the instrument down. A recording not
  // stored is asked about first (May_Close); "Cancel" leaves everything as it was.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Btn_ExitChange_State(TObject* Sender);
  // The program may end: no recording is held unstored, or the operator confirmed
  // its loss, or the session asked the program to end.
  bool May_Close();
  // Every key reaches the window first: the space bar takes a point of the beam-field
  // slice being measured; the key still goes on to the control with the focus.
  void FormKeyPress(TObject* Sender, char& Key);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // The user's manual of the instrument model, chosen at start-up.
  String Help_File;
  // First idle event of the program (installed by the window's creation): timers
  // and statistics, the instrument or simulation mode, then the engine's start-up;
  // a fatal start-up ends the program, a good one installs GoMesure.
  void GoInitialize(TObject* Sender, bool& Done);
  // The run cycle: reconfigure, then acquisition passes and command dispatch until
  // the dispatcher answers "close"; the exceptions of the instrument link end in a
  // USB recovery, an emergency save or an orderly close.
  void GoMesure(TObject* Sender, bool& Done);
  // Every service table and hook of the units below the window, filled once.
  void Install_Engine_Services();

  // Width of the window's left border and height of its title bar and top border,
  // taken at every resize (screen to client coordinates for the menus).
  int Main_Border = 0, Client_Top = 0;

  // Run-time controls.
  std::array<TVector_Plot*, 3> Vectors_Plot{};  // 1..2
  std::array<TNy_Button*, 21> Btn_Add_Cursor{};  // 1..20
  std::array<TNy_Button*, 5> Btn_Remove_Cursor{}, Btn_mbleft_Cursor{}, Btn_mbright_Cursor{};  // 1..4
  std::array<TNy_Button*, 11> Btn_CompPro_Legende{};  // 1..10

  // Instrument choice Pnl_USB_Devices: button k (its Tag) answers k.
  void Btn_KelChange_State(TObject* Sender);

  // Recorder bar: each button posts its recorder command (27 pause, 28 record, 29
  // store, 30 clear all, 31 remove block).
  void Btn_Recorder_PauseChange_State(TObject* Sender);
  void Btn_Recorder_RecordChange_State(TObject* Sender);
  void Btn_Recorder_StoreChange_State(TObject* Sender);
  void Btn_Recorder_ClearAllChange_State(TObject* Sender);
  void Btn_Recorder_RemoveBlockChange_State(TObject* Sender);

  // Cursor menu buttons (the sender's Tag: the curve for an add button, else the slot).
  void Btn_Add_Cursor_Change_State(TObject* Sender);
  void Btn_Remove_Cursor_Change_State(TObject* Sender);
  void Btn_mbleft_Cursor_Change_State(TObject* Sender);
  void Btn_mbright_Cursor_Change_State(TObject* Sender);
  void CompPro_Edit_Curve(TObject* Sender);

  // Handlers the plot set-up wires to the plots' scale events (Sender: the plot).
  void Module_Scale_Up(TObject* Sender);
  void Module_Scale_Down(TObject* Sender);
  void FFT_Scale_Up(TObject* Sender);
  void FFT_Scale_Down(TObject* Sender);
  void Velocity_Offset_Changed(TObject* Sender);
  void Velocity_Offset_Clear(TObject* Sender);
  void MD_Scale_Angle_Up(TObject* Sender);
  void MD_Scale_Angle_Down(TObject* Sender);
  void Move_First_Gate(TObject* Sender);
  void First_Gate_Origin(TObject* Sender);
  void MD_Vectors_Scale_Update(TObject* Sender);

  // The engine routines the start-up and the run cycle call (set with the window;
  // tests put scripted fakes in them). Execute_Function answers -1 close, 1 acquire
  // again, 2 reconfigure and acquire.
  struct TRun_Cycle {
    std::function<int()> Fixe_Simul_And_Ini_USB;
    std::function<int()> Initialize_General;
    std::function<void()> Update_And_Restart;
    std::function<void()> Run_Acquisition;
    std::function<int()> Execute_Function;
    std::function<void()> USB_Close_And_Reopen;
    std::function<void()> End_And_Close;
  };
  TRun_Cycle Cycle;
  // The engine's routines for the run cycle.
  static TRun_Cycle Engine_Run_Cycle();
  // The run cycle has ended and the engine was shut down (End_And_Close ran).
  bool Closed_Down() const { return Shut_Down; }
  // Message panel Pnl_Info: the buttons set Exit_Panel (1 accept, 2 cancel).
  void Btn_Pnl_Info_AcceptChange_State(TObject* Sender);
  void Btn_Pnl_Info_CancelChange_State(TObject* Sender);

  // Floating panels: the pointer leaving them refreshes the window, which brings a
  // panel dragged out of reach back inside.
  void Pnl_RecorderMouseLeave(TObject* Sender);
  void Pnl_Flt_PRFMouseLeave(TObject* Sender);
  // Display menu: grids vertical or horizontal, persistence, and the velocity vectors
  // of one component pair (a second click on the pair shown hides them); each closes
  // the menu once the pointer is off it and rebuilds the plots.
  void Btn_Vert_gridsChange_State(TObject* Sender);
  void Btn_Two_HgridsChangeState(TObject* Sender);
  void Btn_PersistenceChange_State(TObject* Sender);
  void Btn_Show_Vectors_Vy_VzChange_State(TObject* Sender);
  void Btn_Show_Vectors_Vx_VzChange_State(TObject* Sender);
  void Btn_Show_Vectors_Vx_VyChange_State(TObject* Sender);
  // Help menu: the about panel (modal; a reconfiguration once it is closed) and the
  // user's manual chosen at start-up.
  void Btn_Orva_InfoChange_State(TObject* Sender);
  void Btn_Orva_Info_CloseChange_State(TObject* Sender);
  void Btn_Open_user_ManualChange_State(TObject* Sender);
  // Status bar: a click on the time between profiles explains what to do when the
  // program cannot follow the acquisition rate.
  void Lbl_Time_bewteen_profileClick(TObject* Sender);
  void Btn_Acqui_Info_CloseChange_State(TObject* Sender);

  // Probe editor Pnl_DADOR_Probes "VIZ MD probes parameters" (orva_main_probes.cpp).
  // Shows the record Tr_Data_Indice; a factory probe or a free slot cannot be edited.
  void Main_Scr_Update_Affi_TR_Data();
  // Edit_DADOR_Probe_Ref: the reference (first 16 bytes) of the record, and its list item.
  void Edit_DADOR_Probe_RefChange(TObject* Sender);
  // The six value buttons; the sender's Tag names the field (1..6, record order).
  void Btn_DADOR_Probe_ValueNewValue(TObject* Sender);
  void Combo_DADOR_ProbesChange(TObject* Sender);
  void Btn_DADOR_Probes_AddChange_State(TObject* Sender);
  void Btn_DADOR_Probes_RemoveChange_State(TObject* Sender);
  void Btn_DADOR_Probes_DefaultChange_State(TObject* Sender);
  void Btn_DADOR_Probes_DoneChange_State(TObject* Sender);

 private:
  void Register_Probe_Editor(TFormBindings& B);
  // The menu buttons, the drop-down panels' leave events, the Display and Help menus,
  // the status bar's notice and the floating panels' leave events.
  void Register_Menu_Handlers(TFormBindings& B);
  // Registers, doing nothing, the handlers the form binds whose actions are still to come.
  // Combo_DADOR_Probes from the table, with the item of Tr_Data_Indice selected.
  void Fill_DADOR_Probes_List();
  // The simulation fall-back after a failed connection: a simulated model 5000.
  static void Simulate_Model_5000();
  // Shows a fatal message, ends the engine's work (storing nothing) and the program.
  void Fatal_End(const String& Title, const String& Msg1, const String& Msg2, const String& Button,
                 const String& Log_Text);
  // End_And_Close once, then the end of the program; false when the shut-down failed.
  bool Shut_Down_And_Quit();
  // Puts the window's entries of the service tables back to their defaults.
  void Uninstall_Window_Services();
  void Create_Run_Time_Controls();
  // The smallest client area at which the menu bar, the status bar and its "Exit" fit.
  TPoint Minimum_Client_Size();
  TPoint Min_Client;  // taken once, from the designed form, at the window's creation
  // The global references into this window's controls (plots, the curves drawn in
  // them, the display cursors and their read-outs, channel labels) let go, so that
  // nothing reaches the controls once the window is gone.
  void Forget_Window_Controls();
  // USB recovery of the run cycle; true when the link came back.
  bool Recover_Before_Acquisition();
  bool Recover_During_Acquisition();
  bool Guarded_During_Acquisition(const std::function<void()>& Step);
  int Dispatch();

  bool Shut_Down = false;
  // Places of the configuration's floating panels that the window does not have.
  std::array<int, 6> Cfg_Panel_Top{}, Cfg_Panel_Left{};
  // The operator asked to end the program (set by closing and by "Exit").
  bool Close_Requested = false;
  // The end asked for: the run cycle ends the program.
  void Close_Program_Now();
  // The window's close over a recording not stored: its question is asked once the
  // close event has been handled (a second close inside it would close the window).
  bool Close_Question_Posted = false;
  std::shared_ptr<int> Life = std::make_shared<int>(0);  // gone with the window
  // A resize while a recording is held: the plots are laid out again before the next
  // acquisition pass, without the reconfiguration that would clear the recording.
  bool Plots_Layout_Pending = false;
  // Reopens of the link since the last acquisition pass that ended normally, or
  // since the instrument last delivered profiles (Reads_Delivered, as it stood at the
  // last reopen during acquisition).
  int USB_Reopens_Without_Pass = 0;
  std::uint64_t Reads_At_Last_Reopen = 0;
  // Reopens before acquisition since the last pass that ended normally, however far
  // the reconfiguration got between them; the link's transfers (FTDI_USB::
  // Transfers_Done) as they stood at the last of them.
  int USB_Reopens_Between_Passes = 0;
  std::uint64_t Transfers_At_Last_Reopen = 0;
};

extern TMain_Scr* Main_Scr;

// The VIZ mode menu and the probe-geometry panels (orva_main_viz.cpp).
void Register_VIZ_Handlers(TMain_Scr* W, TFormBindings& B);
// The extraction panels (orva_main_extract.cpp).
namespace Extract_Panels {
void Register_Handlers(TFormBindings& B);
}
// The get-file panel's preview button and resize (orva_main_browse.cpp).
namespace Orva_Main_Browse {
void Register_Handlers(TFormBindings& B);
}

// A handler's command for the run cycle; a pending close (1) is never overwritten.
void Post_Command(int Code);
// The commands the handlers have posted so far: how many, and the last one. What gives
// the command code back as it found it (the control refresh) keeps one posted while it
// ran: a click handled in a pump inside it.
struct TPosted_Commands {
  unsigned long long Count = 0;
  int Last = 0;
};
TPosted_Commands Posted_Commands();
// The most common command: reconfigure and restart.
inline void Post_Reconfigure() { Post_Command(2); }

// The folder of the form descriptions: "forms" beside the program, or the source
// tree's when the program runs from a place without one (the tests).
String FormsDirectory();

// The do-nothing handler the controls whose actions are still to come are bound to.
