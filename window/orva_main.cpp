// The operator window.
#include "window/orva_main.h"
#include "window/orva_main_params.h"
#include "window/orva_main_update.h"
#include "window/orva_main_playback.h"
#include "window/orva_main_prefs.h"
#include "window/orva_main_settings.h"


#include "engine/Kel_Init.h"
#include "engine/Run_Applic_Loop.h"
#include "engine/execute.h"
#include "engine/Us_Field.h"
#include "files/Disk_uti.h"
#include "instrument/FTDI_USB.h"
#include "multidim/MD_Compute.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_MathCompo.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Timer.h"
#include "pack/Ny_Value_Button.h"
#include "pack/Ny_previsu_plot.h"
#include "pack/vector_plot.h"
#include "platform/vcl/FormLoader.h"
#include "platform/win/Paths.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/orva_main_trigger_tgc.h"
#include "window/orva_main_usf.h"
#include "window/orva_main_compute.h"
#include "window/orva_main_files.h"
#include "window/orva_main_compare.h"
#include "window/orva_main_mpx.h"

TMain_Scr* Main_Scr = nullptr;

String FormsDirectory() {
  const String Beside = ProgramDirectory() + "/forms";
  if (DirectoryExists(Beside)) return Beside;
  return ORVA_SOURCE_FORMS_DIR;
}

namespace {
// Every class the form descriptions may name: the layer's own and the component pack's.
void RegisterFormClasses() {
  RegisterStandardClasses();
  Ny_Panel::Register_Classes();
  Ny_Button::Register_Classes();
  Ny_Value_Button::Register_Classes();
  Ny_Sliding_Bar::Register_Classes();
  Ny_Browse::Register_Classes();
  Kel_Plot::Register_Classes();
  vector_plot::Register_Classes();
  Ny_previsu_plot::Register_Classes();
  TPublish<TMain_Scr>("TMain_Scr", "TForm");
}
}  // namespace

TMain_Scr::TMain_Scr(TComponent* AOwner) : TForm(AOwner), Cycle(Engine_Run_Cycle()) {
  RegisterFormClasses();
  TFormBindings B;
  B.RegisterHandler("FormCreate", this, &TMain_Scr::FormCreate);
  B.RegisterHandler("FormResize", this, &TMain_Scr::FormResize);
  B.RegisterHandler("FormCloseQuery", this, &TMain_Scr::FormCloseQuery);
  B.RegisterHandler("FormClose", this, &TMain_Scr::FormClose);
  B.RegisterHandler("Btn_ExitChange_State", this, &TMain_Scr::Btn_ExitChange_State);
  B.RegisterHandler("FormKeyPress", this, &TMain_Scr::FormKeyPress);
  B.RegisterHandler("FormKeyDown", this, &TMain_Scr::FormKeyDown);
  B.RegisterHandler("Btn_Recorder_PauseChange_State", this, &TMain_Scr::Btn_Recorder_PauseChange_State);
  B.RegisterHandler("Btn_Recorder_RecordChange_State", this, &TMain_Scr::Btn_Recorder_RecordChange_State);
  B.RegisterHandler("Btn_Recorder_StoreChange_State", this, &TMain_Scr::Btn_Recorder_StoreChange_State);
  B.RegisterHandler("Btn_Recorder_ClearAllChange_State", this, &TMain_Scr::Btn_Recorder_ClearAllChange_State);
  B.RegisterHandler("Btn_Recorder_RemoveBlockChange_State", this,
                    &TMain_Scr::Btn_Recorder_RemoveBlockChange_State);
  for (int k = 1; k <= 5; ++k)
    B.RegisterHandler("Btn_Kel" + IntToStr(k) + "Change_State", this, &TMain_Scr::Btn_KelChange_State);
  B.RegisterHandler("Btn_Pnl_Info_AcceptChange_State", this, &TMain_Scr::Btn_Pnl_Info_AcceptChange_State);
  B.RegisterHandler("Btn_Pnl_Info_CancelChange_State", this, &TMain_Scr::Btn_Pnl_Info_CancelChange_State);
  Register_Probe_Editor(B);
  Register_Menu_Handlers(B);
  Orva_Main_Params::Register_Handlers(B);
  Trigger_Tgc_Panels::Register_Handlers(this, B);
  Orva_Main_Compute::Register_Handlers(B);
  Register_VIZ_Handlers(this, B);
  Extract_Panels::Register_Handlers(B);
  Update_Files_Panel::Register_Handlers(B);
  Playback_Panel::Register_Handlers(B);
  Preferences_Panels::Register_Handlers(B);
  Settings_Panel::Register_Handlers(B);
  Usf_Panels::Register_Handlers(B);
  Orva_Main_Files::Register_Handlers(B);
  Compare_Panel::Register_Handlers(B);
  Mpx_Panels::Register_Handlers(B);
  Tools_Panels::Register_Handlers(B);
  // The buttons' pictures come with the form descriptions.
  Ny_Set_Image_Folder(FormsDirectory() + "/images");
  Orva_Main_Browse::Register_Handlers(B);
  LoadForm(this, FormsDirectory() + "/Main_Scr.form", B);
  Mpx_Panels::Bind_Controls(this);
  // The message panel, the modal panels and the menus live on this window; the
  // units below the window reach the message panel and the error log through
  // their service table.
  Info::Set_Host_Form(this);
  Info::Install_Services();
}

TMain_Scr::~TMain_Scr() {
  // The idle handlers of this window go with it.
  if (Application) Application->SetOnIdle(nullptr);
  Uninstall_Window_Services();
  Forget_Window_Controls();
  if (Panels::Host_Form() == this) Info::Set_Host_Form(nullptr);
  MD_Compute::Probe_Lists = TProbe_List_Services{};  // the lists of this window go with it
}

void TMain_Scr::Simulate_Model_5000() {
  Kel_Init::Set_Simulation_Mode();
  Orva_Data::Kel_Model_Simul = Orva_Data::Kel_Model = 5000;
}

void TMain_Scr::Fatal_End(const String& Title, const String& Msg1, const String& Msg2, const String& Button,
                          const String& Log_Text) {
  Show();
  Info::Show_Info(Title, Msg1, Msg2, "", Button);
  // A start-up that failed leaves the configuration file as it found it: without a
  // name the shut-down writes none.
  Orva_Data::Orva_Cfg_File_Name.clear();
  if (!Shut_Down_And_Quit() && !Log_Text.empty()) Info::Err_Log(-10, Log_Text);
}

void TMain_Scr::GoInitialize(TObject* Sender, bool& Done) {
  using namespace Orva_Data;
  Application->SetOnIdle(nullptr);
  // A start-up run again (tests) frees what the earlier one made.
  delete USB_Timer;
  delete Profile_Timer;
  delete Waiting_Timer;
  delete Computed_Sound_Speed_Stat;
  USB_Timer = new TNy_Timer(nullptr);
  Profile_Timer = new TNy_Timer(nullptr);
  Waiting_Timer = new TNy_Timer(nullptr);
  Computed_Sound_Speed_Stat = new TNy_StatValue(nullptr);
  // Every unit below the window reaches what it needs through its service tables.
  Install_Engine_Services();
  Services::File.Create_GetFile_Browse();

  Hide();
  try {
    switch (Cycle.Fixe_Simul_And_Ini_USB()) {
      case Kel_Init::Usb_Simulation:
      case Kel_Init::Usb_Other: Simulate_Model_5000(); break;
      case Kel_Init::Usb_Bad_Software:
        Show();
        Info::Show_Info("Fatal error", "Incompatible software on ZKRB board", "Orva will continue in simulation mode", "",
                        "Continue");
        // The window stays: the fall-back is at once, and hiding it here only to show
        // it again in the same pass could leave it unmapped under a window manager.
        Simulate_Model_5000();
        break;
      default: break;
    }
  } catch (const EUSB_Driver_Error&) {
    Show();
    Info::Show_Info("Fatal error", "The USB port can't be initialized", "Orva will continue in simulation mode", "",
                    "Continue");
    Simulate_Model_5000();
  } catch (const EUSB_TimeOut_Error&) {
    Show();
    Info::Show_Info("Fatal error", "The USB port can't be initialized", "Orva will continue in simulation mode", "",
                    "Continue");
    Simulate_Model_5000();
  } catch (const EConvertError&) {  // a model number that is no number: no usable instrument
    Show();
    Info::Show_Info("Fatal error", "The USB port can't be initialized", "Orva will continue in simulation mode", "",
                    "Continue");
    Simulate_Model_5000();
  } catch (...) {
    Show();
    Info::Show_Info("Fatal error", "ORVA can not be executed...", "Orva will be closed", "", "Continue");
    Shut_Down = true;  // nothing of the engine was started
    Application->Terminate();
    return;
  }
  Show();
  // Menus and the user's manual of the model.
  if (auto* B = dynamic_cast<TControl*>(FindComponent("Btn_Menu_Simul"))) B->SetVisible(Simul);
  const bool Model_5000 = Kel_Model == 5000;
  Kel_Init::Model_Menu_Buttons();
  Help_File = Orva_Dir + (Kel_Model == 3000 || Kel_Model == 3010 ? "orva_3000.chm"
                          : Kel_Model == 4000                    ? "orva_4000.chm"
                          : Model_5000                           ? "orva_5000.chm"
                                                                 : "");

  int r = 0;
  try {
    r = Cycle.Initialize_General();
  } catch (...) {
    Info::Err_Log(-10, "in TMain_Scr.GoInitialize at line 1657");
    Fatal_End("Fatal error", "ORVA can not be executed...", "Orva will be closed", "Continue", "");
    return;
  }
  switch (r) {
    case Kel_Init::Init_Ok:
      // The accepted parameters are the last good set; the run cycle starts on the
      // next idle event.
      Run_Applic::Keep_Last_Parameters_OK();
      Application->SetOnIdle([this](TObject* S, bool& D) { GoMesure(S, D); });
      break;
    case Kel_Init::Init_Bad_Bundle:
      Fatal_End("Fatal error", "Can not find a necessary file", "", "Exit", "In TMain_Scr.GoInitialize at line 1559");
      break;
    case Kel_Init::Init_No_Cfg_File:
      Fatal_End("Fatal error", "The configuration file can not be created", "", "Exit",
                "In TMain_Scr.GoInitialize at line 1549");
      break;
    default:
      Fatal_End("Fatal error", "The hardware is not compatible with this version", "", "Exit",
                "In TMain_Scr.GoInitialize at line 1569");
      break;
  }
}

void TMain_Scr::FormKeyPress(TObject* Sender, char& Key) {
  if (Key == ' ' && Orva_Data::Measured_Data == 6 && Orva_Data::Usf_Mode == 1) Us_Field::Usf_Add_Point();
}

// Escape and Enter in a panel waiting for its answer: its cancel and default buttons.
void TMain_Scr::FormKeyDown(TObject*, Word& Key, TShiftState) { Panels::Panel_Key(this, Key); }

// One-shot buttons: back to off, then the answer for the waiting message panel.
void TMain_Scr::Btn_Pnl_Info_AcceptChange_State(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
  Orva_Data::Exit_Panel = 1;
}

namespace {
TPosted_Commands Posted;
}  // namespace

TPosted_Commands Posted_Commands() { return Posted; }

void Post_Command(int Code) {
  if (Orva_Data::Execution_Code == 1) return;
  // A restart after a value changed: asked before a recording not stored goes.
  if (Code == 2 || Code == 5) Execute::Restart_Asked_By_Operator();
  Orva_Data::Execution_Code = Code;
  ++Posted.Count;
  Posted.Last = Code;
}

namespace {
// A one-shot button goes back to off and posts its command.
void Post_Button_Command(TObject* Sender, Integer Code) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
  Post_Command(Code);
}
}  // namespace

void TMain_Scr::Btn_Recorder_PauseChange_State(TObject* Sender) { Post_Button_Command(Sender, 27); }
void TMain_Scr::Btn_Recorder_RecordChange_State(TObject* Sender) { Post_Button_Command(Sender, 28); }
void TMain_Scr::Btn_Recorder_StoreChange_State(TObject* Sender) { Post_Button_Command(Sender, 29); }
void TMain_Scr::Btn_Recorder_ClearAllChange_State(TObject* Sender) { Post_Button_Command(Sender, 30); }
void TMain_Scr::Btn_Recorder_RemoveBlockChange_State(TObject* Sender) { Post_Button_Command(Sender, 31); }

void TMain_Scr::Btn_KelChange_State(TObject* Sender) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  if (!B) return;
  B->SetStatus(Btn_Off);
  Orva_Data::Exit_Panel = static_cast<Integer>(B->Tag());
}
void TMain_Scr::Btn_Pnl_Info_CancelChange_State(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
  Orva_Data::Exit_Panel = 2;
}
