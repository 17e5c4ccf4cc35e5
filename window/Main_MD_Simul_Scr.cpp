/*
 * Runs the multi-dimensional simulation window: the form is built from its description file, and
 * Register_Handlers binds each named button and value event to a handler. Those handlers write
 * Orva_Data globals, then call Set_Up (geometry set-up plus echo-store bounds) and Refresh. All
 * control lookups go through GWindow, which the constructor sets and the destructor clears.
 * Show_Particles and Run loop on Simulation_Runing: view, filter and clear buttons set it to 3 to
 * ask for another pass, and Stop sets it to 2 to end the loop. FormShow creates the plots and
 * posts the one-shot set-up to GoInitialize, which opens the parameter panel on the first pass.
 * Show_Over_Main_Window runs the modal loop and releases particles and plots when it returns.
 */
#include "window/Main_MD_Simul_Scr.h"

#include <algorithm>
#include <cmath>

#include "engine/Filters.h"
#include "multidim/MD_Compute.h"
#include "multidim/MD_Geometry.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Probe_Editor_View.h"
#include "window/Probe_Geometry_Handlers.h"
#include "window/Simul_MD_Affi.h"
#include "window/orva_main.h"

using namespace Orva_Data;

// The window's public pointer; the destructor clears it only while it still points at that window.
TMain_MD_Simul_Scr* Main_MD_Simul_Scr = nullptr;

namespace {

// Form name matched by the probe-list filler and passed to the probe editor, so that only this
// window's lists and editor are served here.
const String This_Form = "Main_MD_Simul_Scr";
// 1000 × π. A scale-angle input x is stored as x × 1000π, so 0.5 becomes 1571.
constexpr double Thousand_Pi = 3141.5926535897934;

// Set in the constructor before the handlers are registered, and cleared in the destructor. With
// no window, every helper below finds nothing and does nothing.
TMain_MD_Simul_Scr* GWindow = nullptr;

// Finds a component by name and casts it to T. The result is null when there is no window, no
// component of that name, or a component of another type, so every caller checks it.
template <class T = TControl>
T* Ctl(const String& Name) {
  return GWindow ? dynamic_cast<T*>(GWindow->FindComponent(Name)) : nullptr;
}
void Show(const String& Name, bool V) {
  if (auto* C = Ctl(Name)) C->SetVisible(V);
}
// Sets a command button's status back to off after it acts; a sender that is not a TNy_Button is
// left alone.
void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
// False for any sender that is not a TNy_Button.
bool Is_On(TObject* Sender) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  return B && B->Status() == Btn_On;
}
// Reads 0 when the sender is not a value button; Int_Value_Of below does the same.
double Value_Of(TObject* Sender) {
  auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->Value() : 0;
}
int Int_Value_Of(TObject* Sender) {
  auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->IntValue() : 0;
}
// Clamps to ±2e9 before the conversion so that it cannot overflow Integer. nearbyint follows the
// current rounding mode, which by default sends halves to even: 2.5 gives 2 and -63.5 gives -64.
Integer Rounded(double V) { return Integer(std::nearbyint(std::clamp(V, -2e9, 2e9))); }
// Returns the panel's answer; the callers below treat 2 as a cancelled panel.
int Open(const String& Panel) { return Panels::Open_Panel(Ctl<TNy_Panel>(Panel)); }
int Message(const String& Title, const String& Msg1, const String& Msg2, const String& Cancel, const String& Accept) {
  return Info::Show_Simul_MD_Info(Title, Msg1, Msg2, Cancel, Accept);
}
// Checked after every modal panel and every loop pass; when it is true, the handlers return
// without changing further state.
bool Closing() { return Execution_Code == 1; }
// Bit 22 of Mpx_Mode marks the one-dimensional mode: Mode_1D sets it, and Mode_2D and Mode_3D
// clear it.
bool Single() { return (Mpx_Mode & (1 << 22)) != 0; }

TProbe_Editor_View& Editor() { return Probe_Editor_Of(GWindow, This_Form); }

// The geometry set-up, then the bounds the echo store needs.
int Set_Up() {
  // Prf reads a result of -1 as a configuration the set-up rejects.
  const int R = Services::MD.Init_VIZ_MD_Mode();
  Simul_MD_Affi::Bound_Simul_Parameters();
  return R;
}
void Refresh() { Simul_MD_Affi::Update_Display_Simul_MD_Parameters(); }

// A cancelled panel: the snapshot back, and the set-up run again so that nothing
// derived from the cancelled input remains.
void Recall() {
  Simul_MD_Affi::Model.Recall_Current_Simul_MD_Para();
  Set_Up();
}

// The one-shot set-up once the handler that asks for it has returned. (It is posted
// rather than put on the idle event: the window opens from inside the measurement
// loop, itself the application's idle handler, which no other idle handler preempts.)
void Schedule_Set_Up() {
  if (GWindow) GWindow->Schedule_Set_Up();
}

// Back to the geometry view ("Stop").
void To_Geometry_View() {
  // Only particle mode (1) saved Mpx_Mode, in Show_Particles, so only that mode restores it.
  if (MD_Execution_Mode == 1) Mpx_Mode = Mpx_Mode_Saved;
  // 2 means stopped. The loops in Show_Particles and Run leave when the value is not 3, then turn
  // 2 into 0.
  Simulation_Runing = 2;
  Show("Pnl_Simul_Md_Cmd", true);
  Show("Btn_Simul_MD_Stop", false);
  Show("Btn_SimulMD_Exit", true);
  Show("Pnl_Simul_MD_Run_Selection", true);
  MD_Execution_Mode = 0;
  // Plots missing from their slot, before FormShow or after Ask_Exit, are skipped.
  for (int k = 1; k <= 3; ++k)
    if (TKel_Plot* P = Simul_MD_Plot[std::size_t(k)]) P->Resize();
  Set_Up();
  Simul_MD_Affi::Simul_MD_Fixe_Display();
  Simul_MD_Affi::Show_MD_Measuring_Volumes();
}

// ---- command buttons ----

void Parameters(TObject* Sender) {
  Back_Off(Sender);
  // The snapshot comes before the panel opens so that a cancel (answer 2) can bring it back
  // through Recall.
  Simul_MD_Affi::Model.Save_Current_Simul_MD_Para();
  Refresh();
  const int A = Open("Pnl_Simul_MD_Parameters");
  // When the program ends during the modal panel, Recall is skipped and nothing more is changed.
  if (Closing()) return;
  if (A == 2) Recall();
}

void Velocity_Field(TObject* Sender) {
  Back_Off(Sender);
  Simul_MD_Affi::Model.Save_Current_Simul_MD_Para();
  Refresh();
  // Exactly one of the two field images shows: the one-dimensional image in 1D, the other
  // otherwise.
  Show("Field_Image_1D", Single());
  Show("Field_Image_2D", !Single());
  const int A = Open("Pnl_Simul_MD_VField");
  if (Closing()) return;
  if (A == 2) Recall();
  // Scheduled on accept and on cancel alike, so the set-up also runs after the handler that asked
  // for it has returned.
  Schedule_Set_Up();
}

void Probes(TObject* Sender) {
  Back_Off(Sender);
  Simul_MD_Affi::Model.Save_Current_Simul_MD_Para();
  // Bits 4 and 8 of Mpx_Mode: 4 alone is 2D, and both (12) are 3D, as Mode_2D and Mode_3D set
  // them.
  const int A = Open((Mpx_Mode & 12) == 4 ? "Pnl_Simul_VIZ_2D_Probes" : "Pnl_Simul_VIZ_3D_Probes");
  if (Closing()) return;
  // Cancel runs the set-up through Recall, and accept runs it directly; both branches leave
  // derived values matching the panel's outcome.
  if (A == 2)
    Recall();
  else
    Set_Up();
  Schedule_Set_Up();
}

// "Show flowing particules": runs until "Stop"; "Reset" starts it again with new particles.
void Show_Particles(TObject* Sender) {
  Back_Off(Sender);
  const MD_Compute::TStill_Field_Run One_Run;  // a still field is told once in the run
  // To_Geometry_View puts this value back while the mode is still 1.
  Mpx_Mode_Saved = Mpx_Mode;
  MD_Execution_Mode = 1;
  Set_Up();
  Simul_MD_Affi::Simul_MD_Fixe_Display();
  // Each pass sets 1. "Reset" (the clear button) sets 3, so the loop starts over with new
  // particles; "Stop" sets 2 and ends it. A false result from the display means the run failed, so
  // the geometry view comes back.
  do {
    Simulation_Runing = 1;
    if (!Simul_MD_Affi::Show_Flowing_Particles()) {
      To_Geometry_View();
      Simulation_Runing = 0;
      return;
    }
  } while (Simulation_Runing == 3 && !Closing());
  if (Simulation_Runing == 2) Simulation_Runing = 0;  // stopped: the geometry view is idle
}

// "Run simulation": the profile views, one after the other as the view buttons ask.
void Run(TObject* Sender) {
  Back_Off(Sender);
  const MD_Compute::TStill_Field_Run One_Run;  // a still field is told once in the run
  MD_Execution_Mode = 2;
  // One pass per view. A view button sets the new mode and 3 while the current view runs, so its
  // display returns and the next pass draws the chosen view.
  for (;;) {
    Simulation_Runing = 1;
    Simul_MD_Affi::Simul_MD_Fixe_Display();
    bool Ran = true;
    switch (MD_Execution_Mode) {
      case 5:
        Ran = Simul_MD_Affi::Show_IQ();
        break;
      case 6:
        Ran = Simul_MD_Affi::Show_Nb_Part_In_Gates();
        break;
      default:
        Ran = Simul_MD_Affi::Show_MD_Profiles();
        break;
    }
    if (!Ran) {
      To_Geometry_View();
      Simulation_Runing = 0;
      return;
    }
    // 1 means the view returned without any button asking for more; 2 means Stop was pressed.
    if (Simulation_Runing != 3 || Closing()) {
      if (Simulation_Runing == 2) Simulation_Runing = 0;  // stopped: the geometry view is idle
      return;
    }
    // The set-up runs between passes so that the next view starts from parameters bounded afresh.
    Set_Up();
  }
}

// Read by the running loop in Run: the new view code, and 3 to ask for another pass.
void View_Button(TObject*, int View) {
  MD_Execution_Mode = View;
  Simulation_Runing = 3;
}

void Stop(TObject* Sender) {
  Back_Off(Sender);
  To_Geometry_View();
}

// "Exit" -> "Yes": the particles and plots released, the window's modal loop ended.
// False when the operator answers "No".
bool Ask_Exit() {
  // Message returns 1 for its accept button, which here is "Yes".
  if (Message("Exit the simuation software", "", "", "No", "Yes") != 1) return false;
  Simul_MD_Affi::Model.Release_Particles();
  for (int k = 1; k <= 3; ++k) {
    // The plots are deleted here, and FormShow creates them again on the next opening.
    delete Simul_MD_Plot[std::size_t(k)];
    Simul_MD_Plot[std::size_t(k)] = nullptr;
  }
  // mrOk is what FormCloseQuery accepts as a confirmed exit.
  if (GWindow) GWindow->SetModalResult(mrOk);
  return true;
}

void Exit(TObject* Sender) {
  Back_Off(Sender);
  Ask_Exit();
}

// ---- dimension switch ----

void Mode_1D(TObject*) {
  // In 1D the receiver is the emitter itself.
  Tr_Data_Rec_Indice = Tr_Data_Emi_Indice;
  // Bit 8 is cleared and bit 22 set, while bit 4 stays; a later 2D or 3D switch then takes the
  // short path that keeps the channel and sound speed.
  Mpx_Mode = (Mpx_Mode & ~Integer(8)) | (1 << 22);
  // The 2D codes (40 to 42) and 3D codes (60 to 62) are brought back to the one-dimensional ones:
  // the middle code of each trio becomes 1, and the others become 0.
  if (Measured_Data == 40 || Measured_Data == 42 || Measured_Data == 60 || Measured_Data == 62) Measured_Data = 0;
  if (Measured_Data == 41 || Measured_Data == 61) Measured_Data = 1;
  Set_Up();
}

// From the one-dimensional entry: the multi-dimensional parameters of channel 10
// (asked first when Ask); false when the operator cancels.
bool Take_Channel_10(bool Ask) {
  // The operator is asked only when asking is wanted and the channel is not already 10.
  if (Current_Channel != 10 && Ask) {
    if (Message("Warning", "The simulation will use the parameters from Channel 10", "", "Cancel", "Continue") != 1)
      return false;
  }
  // The parameters are read whenever the channel changes, and always when no question is asked,
  // even when the channel is already 10.
  if (Current_Channel != 10 || !Ask) {
    Current_Channel = 10;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  }
  return true;
}

void Mode_2D(TObject*) {
  // Bit 4 set means a multi-dimensional mode, which includes 1D. The switch then only changes
  // flags and moves the 3D codes down by 20, so 61 becomes 41.
  if ((Mpx_Mode & 4) != 0) {
    Mpx_Mode &= ~(Integer(1 << 22) | 8);
    if (Measured_Data >= 60 && Measured_Data <= 62) Measured_Data -= 20;
    Set_Up();
    return;
  }
  // On entry the channel depends on Kel_Model. Model 4000 asks before taking channel 10; model
  // 5000 takes the first channel of the current group, so group 3 gives (3-1)*4+1 = 9; any other
  // model takes channel 10 without asking.
  if (Kel_Model == 4000) {
    if (Current_Channel != 10 && !Take_Channel_10(true)) return;
  } else if (Kel_Model == 5000) {
    Current_Channel = (Current_Group - 1) * 4 + 1;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  } else {
    Take_Channel_10(false);
  }
  // Entry into 2D always resets the assisted mode, the sound speed, the mode flags, bit 3 of
  // Channel_Mod_Fct and the measured-data code.
  Assisted_Mode = false;
  Sound_Speed = 1500;
  Mpx_Mode = (Mpx_Mode | 4) & ~(Integer(1 << 22) | 8);
  Channel_Mod_Fct &= ~Integer(8);
  Measured_Data = 40;
  Set_Up();
}

void Mode_3D(TObject*) {
  if ((Mpx_Mode & 4) != 0) {
    // Switching from 2D moves the codes up by 20, so 41 becomes 61.
    Mpx_Mode = (Mpx_Mode & ~Integer(1 << 22)) | 8;
    if (Measured_Data >= 40 && Measured_Data <= 42) Measured_Data += 20;
    Set_Up();
    return;
  }
  // Entry into 3D always needs channel 10, and the operator is asked first when the channel is
  // different.
  if (Current_Channel != 10 && !Take_Channel_10(true)) return;
  Assisted_Mode = false;
  // Only 1450 to 1550 m/s is kept; any other value is replaced by 1500 after the warning.
  if (Sound_Speed < 1450 || Sound_Speed > 1550) {
    Message("Warning", "The sound speed value is out of range as the US field",
            " is only known for water. It will be set to 1500 m/s", "", "Continue");
    Sound_Speed = 1500;
  }
  Mpx_Mode = (Mpx_Mode & ~Integer(1 << 22)) | 12;
  Set_Up();
}

// The mode buttons act as a radio group: the refresh sets exactly one on.
void Mode(TObject* Sender, void (*Switch)(TObject*)) {
  Switch(Sender);
  Refresh();
}

// ---- parameter controls ----

void Prf(TObject* Sender) {
  // Old serves two rollbacks: when the value is below the multi-dimensional minimum, and when the
  // set-up rejects it.
  const Integer Old = Prf_Periode_us;
  Prf_Periode_us = Int_Value_Of(Sender);
  // n is 1 for model 5000 or in 1D, 3 in 3D, and 2 otherwise. With n = 3 and a maximum of 1000 µs,
  // the period is held to 192–3000. The max keeps the upper bound no lower than the lower one, so
  // the clamp is always valid.
  const int n = (Kel_Model == 5000 || Single()) ? 1 : ((Mpx_Mode & 12) == 12 ? 3 : 2);
  Prf_Periode_us = std::clamp<Integer>(Prf_Periode_us, 64 * n, std::max<Integer>(Prf_Periode_Max_us * n, 64 * n));
  if (!Single() && Prf_Periode_us < MD_Tir_Periode_Min_us * n) {
    Message("WARNING", "This value does not allow to reach the", "maximum simulation depth", "", "Continue");
    Prf_Periode_us = Old;
  }
  // After a rejected period the old one is set up again, so the derived values match the period
  // that stays.
  if (Set_Up() == -1) {
    Prf_Periode_us = Old;
    Set_Up();
  }
}

void Aliasing_Correction(TObject* Sender) {
  // On: bits 0–3 are cleared and the value is set to 2. Off: only bits 0–1 are cleared.
  if (Is_On(Sender))
    Aliasing_Ctrl_1 = (Aliasing_Ctrl_1 & ~Integer(15)) | 2;
  else
    Aliasing_Ctrl_1 &= ~Integer(3);
  // The test is true only with bit 1 set and bits 2–3 clear, as after turning the correction on.
  // An odd count is raised to the next even number, so 7 becomes 8 and 511 becomes 512.
  if ((Aliasing_Ctrl_1 & 14) == 2 && Nprf % 2 != 0) {
    Message("WARNING", "The number of emissions/profile will be increased by 1",
            "as it is an odd number(only even numbers are allowed", "", "Continue");
    Nprf = Nprf + 1;
    if (Nprf > 512) Nprf = 512;  // the echo store's last emission, an even number
  }
  Refresh();
}

// "Apply" of a geometry panel: emitter and receivers at one ultrasonic frequency,
// unless the emitter is the ideal probe.
void Apply_Geometry(TObject* Sender, bool Three) {
  Back_Off(Sender);
  // Gives -1 for a slot outside the probe table, so TR_Data is never read out of range. Two
  // invalid slots both give -1 and so compare equal.
  const auto Freq = [](Integer Slot) {
    return Slot >= 0 && Slot < MD_Compute::Nb_Probes ? MD_Compute::TR_Data[std::size_t(Slot)].Freq : -1;
  };
  // An ideal-probe emitter skips the frequency check.
  if (MD_Compute::Probe_Ref(Tr_Data_Emi_Indice) != MD_Compute::Ideal_Probe_Ref &&
      Freq(Tr_Data_Emi_Indice) != Freq(Tr_Data_Rec_Indice)) {
    Message("Error", Three ? "The emiter and the receivers" : "The emitter and the receivers",
            "must be operated at the same ultrasonic frequency!", "", "Continue");
    // 0 is neither the accept answer (1) nor the cancel answer (2) that the other panel handlers
    // give.
    Exit_Panel = 0;
    return;
  }
  Exit_Panel = 1;
}

void Define_Probes(TObject* Sender) {
  Back_Off(Sender);
  // The probe editor opens on the emitter.
  Tr_Data_Indice = Tr_Data_Emi_Indice;
  if (GWindow) GWindow->Main_MD_Simul_Scr_Update_Affi_TR_Data();
  Open("Pnl_DADOR_Probes");
  if (Closing()) return;
  // Probe parameters are set up again and the display refreshed after the probe panel closes,
  // unless the program is ending.
  MD_Compute::Ini_VIZ_MD_Probes_Parameters();
  Refresh();
}

void Set_Exit_Panel(TObject* Sender, int A) {
  Back_Off(Sender);
  Exit_Panel = A;
}

// The moving-average instances of the three receivers set up anew.
void Reset_Receiver_Filters() {
  // Instances 1 to 3, one per receiver, all made with the same arguments.
  for (int i = 1; i <= 3; ++i) Filters::MA_Filter_Initialize(i, 100, Moveaver_Used_Profiles, Zero_Rejected);
}
// Number 1 to 3 of the plot that sent the event; 0 for null or any other sender, which makes the
// callers ignore it.
int Plot_Number(TObject* Sender) {
  for (int k = 1; k <= 3; ++k)
    if (Sender != nullptr && Sender == Simul_MD_Plot[std::size_t(k)]) return k;
  return 0;
}
// Any k other than 1 or 2 selects the third receiver's offset.
Integer& Offset_Of(int k) { return k == 1 ? Tr1_Frequency_Offset : (k == 2 ? Tr2_Frequency_Offset : Tr3_Frequency_Offset); }

}  // namespace

// Classes are registered before LoadForm so that the description's types can be created. GWindow
// is set before Register_Handlers because Editor() and Ctl find the window through it.
TMain_MD_Simul_Scr::TMain_MD_Simul_Scr(TComponent* AOwner) : TForm(AOwner) {
  // The classes this window's description names.
  RegisterStandardClasses();
  Ny_Panel::Register_Classes();
  Ny_Button::Register_Classes();
  Ny_Value_Button::Register_Classes();
  TPublish<TMain_MD_Simul_Scr>("TMain_MD_Simul_Scr", "TForm");
  GWindow = this;
  TFormBindings B;
  Register_Handlers(B);
  LoadForm(this, FormsDirectory() + "/Main_MD_Simul_Scr.form", B);
  // The shared services now point at this form; the destructor puts no-op callbacks back.
  Info::Set_Simul_Host_Form(this);
  Simul_MD_Affi::Set_Form(this);
  Simul_MD_Affi::On_Velocity_Offset_Changed = [this](TObject* S) { Velocity_Offset_Changed(S); };
  Simul_MD_Affi::On_Velocity_Offset_Clear = [this](TObject* S) { Velocity_Offset_Clear(S); };
  Services::MD.Update_Display_Simul_MD_Parameters = [] { Simul_MD_Affi::Update_Display_Simul_MD_Parameters(); };
  Services::MD.Show_Simul_MD_Info = [](const String& T, const String& M1, const String& M2, const String& C,
                                       const String& A) { return Info::Show_Simul_MD_Info(T, M1, M2, C, A); };
  Services::MD.Show_Simul_Control = [this](const String& Name, bool V) {
    if (auto* C = dynamic_cast<TControl*>(FindComponent(Name))) C->SetVisible(V);
  };
  Services::MD.Set_Simul_Caption = [this](const String& Name, const String& Text) {
    if (auto* L = dynamic_cast<TLabel*>(FindComponent(Name))) L->SetCaption(Text);
  };
  Services::MD.Show_MD_Simul_Window = [this] { Show_Over_Main_Window(); };
  // This window's probe lists are filled by the probe database; other windows' lists,
  // and every list once this window is gone, go on to the filler installed before.
  MD_Compute::Probe_Lists.Set_Items = [this, Life = Alive, Next = MD_Compute::Probe_Lists.Set_Items](
                                          const String& Form, const String& Combo, const std::vector<String>& Items) {
    if (!*Life || Form != This_Form) return Next(Form, Combo, Items);
    if (auto* C = dynamic_cast<TComboBox*>(FindComponent(Combo))) C->SetItems(Items);
  };
  // Lists that the probe database filled before this window existed are copied into its combo
  // boxes now.
  for (const MD_Compute::TProbe_List_Id& L : MD_Compute::Probe_List_Ids())
    if (L.Form == This_Form)
      if (auto* C = dynamic_cast<TComboBox*>(FindComponent(L.Combo)))
        C->SetItems(MD_Compute::Probe_List_Items(L.Form, L.Combo));
}

// Alive is cleared first, so that a posted set-up and the chained probe-list filler both see that
// the window is gone.
TMain_MD_Simul_Scr::~TMain_MD_Simul_Scr() {
  *Alive = false;
  for (int k = 1; k <= 3; ++k) Simul_MD_Plot[std::size_t(k)] = nullptr;  // owned by the window
  if (Simul_MD_Affi::Form() == this) Simul_MD_Affi::Set_Form(nullptr);
  Info::Set_Simul_Host_Form(nullptr);
  Services::MD.Update_Display_Simul_MD_Parameters = [] {};
  Services::MD.Show_Simul_MD_Info = [](const String&, const String&, const String&, const String&, const String&) {
    // The no-op dialog answers 1, which the Message callers here read as accept or continue.
    return 1;
  };
  Services::MD.Show_Simul_Control = [](const String&, bool) {};
  Services::MD.Set_Simul_Caption = [](const String&, const String&) {};
  Services::MD.Show_MD_Simul_Window = [] {};
  // Cleared only when it points here, so a newer window's pointer stays.
  if (GWindow == this) GWindow = nullptr;
  if (Main_MD_Simul_Scr == this) Main_MD_Simul_Scr = nullptr;
}

void TMain_MD_Simul_Scr::Register_Handlers(TFormBindings& B) {
  // Wraps any std::function as a notify event bound under the given name.
  auto On = [&B](const String& Name, std::function<void(TObject*)> H) { B.RegisterHandler(Name, TNotifyEvent(H)); };
  B.RegisterHandler("FormShow", this, &TMain_MD_Simul_Scr::FormShow);
  B.RegisterHandler("FormResize", this, &TMain_MD_Simul_Scr::FormResize);
  B.RegisterHandler("FormCloseQuery", this, &TMain_MD_Simul_Scr::FormCloseQuery);
  B.RegisterHandler("FormKeyDown", std::function<void(TObject*, Word&, TShiftState)>(
                                       [this](TObject*, Word& Key, TShiftState) { Panels::Panel_Key(this, Key); }));
  On("Btn_Simul_MD_parametersChange_State", Parameters);
  On("Btn_Simul_MD_VFieldChange_State", Velocity_Field);
  On("Btn_Simul_Md_ProbesChange_State", Probes);
  On("Btn_Simul_MD_Show_ParticulesChange_State", Show_Particles);
  On("Btn_Simul_MD_RunChange_State", Run);
  // Views 2 to 5 split the plot area into two halves in FormResize; 6 and 7 leave the layout as it
  // is.
  const std::pair<const char*, int> Views[] = {{"Btn_Simul_MD_Show_Freq", 2},   {"Btn_Simul_MD_Show_Velocity", 3},
                                               {"Btn_Simul_MD_Show_Module", 4}, {"Btn_Simul_MD_Show_Echo", 7},
                                               {"Btn_Simul_MD_Show_IQ", 5},     {"Btn_Simul_MD_Show_Nb_Part", 6}};
  for (const auto& [Name, View] : Views)
    On(String(Name) + "Change_State", [View = View](TObject* S) { View_Button(S, View); });
  On("Btn_Simul_FilterChange_State", [](TObject* S) {
    // Setting 3 makes a running view loop draw again with the new filter choice; the clear button
    // below does the same.
    Filter_Selected = Is_On(S) ? 1 : 0;
    Simulation_Runing = 3;
  });
  On("Btn_Simul_MD_ClearChange_State", [](TObject* S) {
    Back_Off(S);
    if (TKel_Plot* P = Simul_MD_Plot[1]) P->Invalidate();
    Simulation_Runing = 3;
  });
  On("Btn_Simul_MD_StopChange_State", Stop);
  On("Btn_SimulMD_ExitChange_State", Exit);
  On("Btn_SimulMD_HelpChange_State", [](TObject* S) {
    Back_Off(S);
    // The path is resolved only when the main window exists and names a help file; in every other
    // case the error message shows.
    const String File = Main_Scr && !Main_Scr->Help_File.empty() ? ResolvePath(Main_Scr->Help_File) : String();
    if (File.empty() || !FileExists(File)) {
      Message("Error", "The user's manual can not be found", "", "", "Continue");
      return;
    }
    Main_Scr->Btn_Open_user_ManualChange_State(nullptr);
  });
  On("Btn_Simul_Mode_1DChange_State", [](TObject* S) { Mode(S, Mode_1D); });
  On("Btn_Simul_Mode_2DChange_State", [](TObject* S) { Mode(S, Mode_2D); });
  On("Btn_Simul_Mode_3DChange_State", [](TObject* S) { Mode(S, Mode_3D); });
  On("Btn_MD_Simul_VField_SourceChange_State", [](TObject*) {
    MD_Simul_VField = 0;
    Set_Up();
  });
  On("Btn_MD_Simul_VField_RotationChange_State", [](TObject*) {
    MD_Simul_VField = 1;
    Set_Up();
  });
  On("Btn_Simul_Aliasing_Auto_CorrectChange_State", Aliasing_Correction);
  On("Btn_Simul_MD_Para_AcceptChange_State", [](TObject* S) { Set_Exit_Panel(S, 1); });
  On("Btn_Simul_MD_Para_CancelChange_State", [](TObject* S) { Set_Exit_Panel(S, 2); });
  On("Btn_Simul_MD_VField_AcceptChange_State", [](TObject* S) { Set_Exit_Panel(S, 1); });
  On("Btn_Simul_MD_VField_CancelChange_State", [](TObject* S) { Set_Exit_Panel(S, 2); });
  On("Btn_Simul_2D_Probes_AcceptChange_State", [](TObject* S) { Apply_Geometry(S, false); });
  On("Btn_Simul_3D_Probes_AcceptChange_State", [](TObject* S) { Apply_Geometry(S, true); });
  On("Btn_Simul_2D_Probes_CancelChange_State", [](TObject* S) { Set_Exit_Panel(S, 2); });
  On("Btn_Simul_3D_Probes_CancelChange_State", [](TObject* S) { Set_Exit_Panel(S, 2); });
  On("Btn_VIZ2D_Define_ProbesChange_State", Define_Probes);
  On("Btn_Simul_VIZ3D_Define_ProbesChange_State", Define_Probes);
  On("Btn_Pnl_Info_AcceptChange_State", [](TObject* S) { Set_Exit_Panel(S, 1); });
  On("Btn_Pnl_Info_CancelChange_State", [](TObject* S) { Set_Exit_Panel(S, 2); });
  On("Combo_VIZ_1D_ProbeChange", [](TObject* S) {
    if (auto* C = dynamic_cast<TComboBox*>(S)) MD_Compute::Select_Probe_By_Ref(C->Text(), Tr_Data_Emi_Indice);
  });
  Register_Probe_Geometry_Handlers(B);
  Editor().Register(B);

  // Parameters: each value within its limits, then the set-up (unless noted).
  auto Param = [&On](const String& Name, std::function<void(TObject*)> Write, bool With_Set_Up = true) {
    On(Name + "NewValue", [Write, With_Set_Up](TObject* S) {
      Write(S);
      if (With_Set_Up) Set_Up();
    });
  };
  On("Btn_Simul_PrfNewValue", Prf);
  // 1 to 512, the emissions the echo store holds.
  Param("Btn_Simul_Nprf", [](TObject* S) { Nprf = std::clamp(Int_Value_Of(S), 1, 512); });
  // Stored as the input plus 100, and at least 101: an input of 5 gives 105, and 0 gives 101.
  Param("Btn_MD_Simul_Display_Scale_factor", [](TObject* S) { MD_V_Fac = std::max(Int_Value_Of(S) + 100, 101); });
  // Kept in thousandths, so 0.25 is stored as 250.
  Param("Btn_Liquid_att", [](TObject* S) { MD_Liquid_Attenuation = Rounded(1000 * Value_Of(S)); });
  // Stored with its sign flipped: 60 dB becomes -60.
  Param("Btn_Atten_Max_dB", [](TObject* S) { MD_Attenuation_Max_dB = -Int_Value_Of(S); });
  Param("Btn_Part_Density", [](TObject* S) { Densite_Part = Rounded(1000 * Value_Of(S)); });
  for (int k = 1; k <= 3; ++k)
    Param("Btn_MD_Scale_Angle_TR" + IntToStr(k), [k](TObject* S) {
      // Held to 316–3141, which corresponds to inputs of about 0.1 to 1.
      const Integer V = std::clamp<Integer>(Rounded(Thousand_Pi * Value_Of(S)), 316, 3141);
      (k == 1 ? MD_Scale_Angle_Tr1 : (k == 2 ? MD_Scale_Angle_Tr2 : MD_Scale_Angle_Tr3)) = V;
    }, false);
  Param("Btn_Simul_Alia_Delta_PRF", [](TObject* S) {
    // Bits 8–15 hold 100 minus the input, masked to a byte: 30 gives 70, and 120 gives 236.
    Aliasing_Ctrl_1 = (Aliasing_Ctrl_1 & ~Integer(0xFF00)) | (((100 - Int_Value_Of(S)) & 255) << 8);
    Simul_MD_Affi::Update_Display_Simul_MD_Parameters();
  }, false);
  Param("Btn_Simul_From", [](TObject* S) {
    // In hundreds. An input above "To" is put 100 below it: with To = 500, an input of 7 gives
    // 700, then 400.
    MD_Depth_From = 100 * Int_Value_Of(S);
    if (MD_Depth_From > MD_Simul_Depth_To) MD_Depth_From = MD_Simul_Depth_To - 100;
  });
  Param("Btn_Simul_To", [](TObject* S) {
    // A "To" below "From" is put 100 above it.
    MD_Simul_Depth_To = Rounded(100 * Value_Of(S));
    if (MD_Simul_Depth_To < MD_Depth_From) MD_Simul_Depth_To = MD_Depth_From + 100;
  });
  Param("Btn_Simul_V_From", [](TObject* S) { MD_Simul_V_From = Rounded(10 * Value_Of(S)); });
  Param("Btn_Simul_V_To", [](TObject* S) { MD_Simul_V_To = Rounded(10 * Value_Of(S)); });
  Param("Btn_Simul_Xsrc", [](TObject* S) { Xsrc = Int_Value_Of(S); });
  Param("Btn_Simul_Ysrc", [](TObject* S) { Ysrc = Int_Value_Of(S); });
  Param("Btn_Simul_Zsrc", [](TObject* S) { Zsrc = Int_Value_Of(S); });
  Param("Btn_Simul_Rotate", [](TObject* S) { Simul_MD_Omega = Rounded(1000 * Value_Of(S)); });
  Param("Btn_Simul_IQ_Gate", [](TObject* S) {
    Simul_IQ_Gate = std::clamp<Integer>(Int_Value_Of(S), 1, std::max<Integer>(Nb_Gates, 1));
    Simulation_Runing = 3;
  }, false);
}

void TMain_MD_Simul_Scr::FormShow(TObject*) {
  for (int k = 1; k <= 3; ++k) {
    // Three plots owned by the window, hidden until a view lays them out.
    auto* P = new TKel_Plot(this);
    P->SetParent(this);
    P->SetVisible(false);
    Kel_Plot::Set_Fixed_Scale_Style(*P, TColor(Profil_Plot_Color_Ground));
    // Any plot left from an earlier opening is deleted before its slot is reused.
    delete Simul_MD_Plot[std::size_t(k)];
    Simul_MD_Plot[std::size_t(k)] = P;
  }
  for (const char* Panel : {"Pnl_Simul_MD_Parameters", "Pnl_Simul_MD_VField", "Pnl_Simul_VIZ_2D_Probes",
                            "Pnl_Simul_VIZ_3D_Probes"})
    ::Show(Panel, false);
  ::Show("Btn_Simul_MD_Show_IQ", true);
  ::Show("Btn_Simul_MD_Show_Nb_Part", true);
  Simul_MD_Affi::Model.Seed_From_Clock();
  MD_Compute::Tell_Still_Field_Again();  // a still field is told again in each opening
  // The operator's parameters may exceed the echo store (Nprf above 512, an I and
  // Q gate beyond the gates).
  Simul_MD_Affi::Bound_Simul_Parameters();
  // The layout comes before the set-up, so the plots already have their size when it runs.
  FormResize(this);
  // Tells GoInitialize to open the parameter panel once.
  First_pass = true;
  Schedule_Set_Up();
}

void TMain_MD_Simul_Scr::Schedule_Set_Up() {
  // The flag keeps at most one call pending; without an Application nothing is posted.
  if (Set_Up_Scheduled || !Application) return;
  Set_Up_Scheduled = true;
  Application->PostCall([this, Life = Alive] {
    // The posted call does nothing when the window is gone, or when the flag was cleared after the
    // modal loop ended.
    if (!*Life || !Set_Up_Scheduled) return;
    bool Done = true;
    GoInitialize(this, Done);
  });
}

void TMain_MD_Simul_Scr::GoInitialize(TObject*, bool&) {
  Set_Up_Scheduled = false;  // it runs once
  if (Program_Ending || Closing()) return;
  if (First_pass) {
    // The panel's read-outs (the depth the period reaches, the particles counted)
    // come from the set-up: it runs before they are shown.
    Set_Up();
    ::Refresh();
    Open("Pnl_Simul_MD_Parameters");
    First_pass = false;
    if (Closing()) return;
  }
  Aliasing_Ctrl_2 = (Aliasing_Ctrl_2 & ~Integer(63)) | 16;
  Simulation_Runing = 0;
  MD_Execution_Mode = 0;
  // The idle geometry view's parameters are saved, so a later cancel has a snapshot to return to.
  Simul_MD_Affi::Model.Save_Current_Simul_MD_Para();
  Set_Up();
  Simul_MD_Affi::Simul_MD_Fixe_Display();
  Simul_MD_Affi::Show_MD_Measuring_Volumes();
}

// Missing controls are skipped. The info strip is 130 high, 10 above the bottom. Plots take the
// height left: with H = 800 they are 800 - 130 - 30 = 640 high.
void TMain_MD_Simul_Scr::FormResize(TObject*) {
  const int W = ClientWidth(), H = ClientHeight();
  auto* V_From = Ctl("Btn_Simul_V_From");
  if (auto* R = Ctl("Btn_Simul_Rotate"); R && V_From) R->SetTop(V_From->Top());
  if (auto* P = Ctl("Pnl_Simul_MD_Parameters")) P->SetLeft((W - P->Width()) / 2 - 10);
  if (auto* P = Ctl("Pnl_Simul_MD_VField")) {
    P->SetLeft((W - P->Width()) / 2 - 10);
    P->SetTop((H - P->Height()) / 2);
  }
  auto* Strip = Ctl("Pnl_Simul_MD_Info");
  // Without the strip nothing below is placed, the plots included.
  if (!Strip) return;
  Strip->SetTop(H - 140);
  Strip->SetLeft(10);
  Strip->SetWidth(W - 20);
  Strip->SetHeight(130);
  auto* Help = Ctl("Btn_SimulMD_Help");
  auto* Reset = Ctl("Btn_Simul_MD_Clear");
  auto* Stop_B = Ctl("Btn_Simul_MD_Stop");
  auto* Exit_B = Ctl("Btn_SimulMD_Exit");
  if (Help && Reset && Stop_B && Exit_B) {
    Help->SetLeft(Strip->Width() - Exit_B->Width() - 10);
    Help->SetTop(10);
    Reset->SetLeft(Help->Left() - Reset->Width() - 20);
    Reset->SetTop(Help->Top() + Help->Height() + 10);
    Stop_B->SetLeft(Help->Left());
    Stop_B->SetTop(Reset->Top());
    Exit_B->SetLeft(Help->Left());
    Exit_B->SetTop(Strip->Height() - Exit_B->Height() - 10);
  }
  auto* Run_Sel = Ctl("Pnl_Simul_MD_Run_Selection");
  if (auto* Cmd = Ctl("Pnl_Simul_Md_Cmd"); Run_Sel && Cmd) {
    Run_Sel->SetLeft(10);
    Run_Sel->SetTop(Cmd->Top());
  }
  if (auto* Filter = Ctl("Pnl_Simul_MD_filter"); Filter && Run_Sel) Filter->SetLeft(Run_Sel->Left() + Run_Sel->Width() + 10);
  if (auto* L = Ctl("Lbl_Simul_Prf_No")) {
    L->SetLeft(Strip->Width() - 120);
    L->SetTop(Strip->Height() - 30);
  }
  const int Plot_H = H - Strip->Height() - 30;
  TKel_Plot* P1 = Simul_MD_Plot[1];
  TKel_Plot* P2 = Simul_MD_Plot[2];
  if (!P1) return;
  // Geometry and particle modes (0, 1) use one full-width plot. Modes 2 to 5 use two halves, and
  // the second half is skipped when its plot is missing.
  if (MD_Execution_Mode <= 1) {
    P1->SetBounds(10, 10, W - 20, Plot_H);
    P1->Resize();
  } else if (MD_Execution_Mode <= 5) {
    P1->SetBounds(10, 10, (W - 20) / 2, Plot_H);
    P1->Resize();
    if (P2) {
      P2->SetBounds(W / 2 + 10, 10, (W - 20) / 2, Plot_H);
      P2->Resize();
    }
  }
}

void TMain_MD_Simul_Scr::FormCloseQuery(TObject*, bool& CanClose) {
  // Closing is allowed after a confirmed exit (mrOk), at program end, or when the program is
  // closing.
  CanClose = ModalResult() == mrOk || Program_Ending || Closing();
  if (CanClose) return;
  // A close request all the same (the frame has no close box, but a window manager
  // may still send one): answered as "Exit" is, never silently ignored. It reaches
  // here from the window's modal loop once no view runs (a running view ends at its
  // next pass); the geometry view, where "Exit" lives, comes back first.
  if (!Modal()) return;
  // A running view is stopped first, so that the exit question is asked from the geometry view.
  if (MD_Execution_Mode != 0) {
    To_Geometry_View();
    Simulation_Runing = 0;
  }
  // "No" keeps the window open; "Yes" releases everything and closes it.
  CanClose = Ask_Exit() || Program_Ending || Closing();
}

void TMain_MD_Simul_Scr::Velocity_Offset_Changed(TObject* Sender) {
  const int k = Plot_Number(Sender);
  if (k == 0) return;
  const auto& R = Simul_MD_Plot[std::size_t(k)]->XY_Curves[1];
  // Centres the shown velocity range on a ±127 scale: offset = -127 × (Vmin + Vmax) / Range. For
  // Vmin = -10 and Range = 40 that gives 20 × -127 / 40 = -63.5, rounded to -64. A zero range
  // keeps the old offset, and the filters are reset in both cases.
  if (R.Range_Y != 0) Offset_Of(k) = Rounded((2 * R.Vmin_Y + R.Range_Y) * (-127) / R.Range_Y);
  Reset_Receiver_Filters();
}

void TMain_MD_Simul_Scr::Velocity_Offset_Clear(TObject* Sender) {
  const int k = Plot_Number(Sender);
  if (k == 0) return;
  // The filters start again after the offset is cleared, as they do after a change.
  Offset_Of(k) = 0;
  Reset_Receiver_Filters();
}

void TMain_MD_Simul_Scr::Main_MD_Simul_Scr_Update_Affi_TR_Data() { Editor().Update_Affi(); }

void TMain_MD_Simul_Scr::Show_Over_Main_Window() {
  // Covers the main window's client area when the main window exists.
  if (Main_Scr) SetClientBounds(Main_Scr->ClientBounds());
  Program_Ending = false;
  SetModalResult(mrNone);
  ShowModal();
  // Clearing the flag makes a set-up still posted after the loop do nothing, and lets the next
  // opening schedule its own.
  Set_Up_Scheduled = false;
  // A window left while the program ends: no loop, no plot remains.
  Simulation_Runing = 0;
  Simul_MD_Affi::Model.Release_Particles();
  for (int k = 1; k <= 3; ++k) {
    // Plots already deleted by Ask_Exit are null here, and deleting null does nothing.
    delete Simul_MD_Plot[std::size_t(k)];
    Simul_MD_Plot[std::size_t(k)] = nullptr;
  }
}

void TMain_MD_Simul_Scr::Close_For_Program_End() {
  // Program_Ending lets FormCloseQuery pass; 2 stops any running loop; mrCancel ends the modal
  // loop when it runs.
  Program_Ending = true;
  Simulation_Runing = 2;
  if (Modal()) SetModalResult(mrCancel);
}
