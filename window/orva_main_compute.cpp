// The Compute menu (what is acquired and shown), its parameter panels, the Filters
// menu with the time-filter and de-aliasing panels, and the switches of the Cursors
// menu. Handlers change the globals and post a reconfiguration; inside a modal panel
// they answer through Exit_Panel.
#include "window/orva_main_compute.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Orva_Main_Compute {

namespace {

using Word32 = std::uint32_t;

// Null when the sender is not a TNy_Button, so Pressed_On answers false and Back_Off does nothing
// for any other kind of control.
TNy_Button* As_Button(TObject* Sender) { return dynamic_cast<TNy_Button*>(Sender); }
bool Pressed_On(TObject* Sender) {
  const TNy_Button* B = As_Button(Sender);
  return B && B->Status() == Btn_On;
}
// A one-shot button goes back to off as its handler starts.
void Back_Off(TObject* Sender) {
  if (TNy_Button* B = As_Button(Sender)) B->SetStatus(Btn_Off);
}
// A sender that is not a value button reads as 0.0; Int_Value_Of rounds to the nearest integer
// under the current rounding mode (default: 2.5 gives 2, 3.5 gives 4).
double Value_Of(TObject* Sender) {
  const auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->Value() : 0.0;
}
int Int_Value_Of(TObject* Sender) { return static_cast<int>(std::nearbyint(Value_Of(Sender))); }

// Bits First..First+Width-1 of Word := Value (cut to the field).
void Set_Field(Integer& Word, int First, int Width, Word32 Value) {
  // The mask is Width ones moved up to First: Width 4 at First 0 gives 0xF, Width 8 at First 8
  // gives 0xFF00; Width 32 or more takes the whole word without an oversized shift. Value bits
  // beyond the field are dropped: Set_Field(W, 0, 12, 4096) writes 0.
  const Word32 Mask = ((Width >= 32 ? 0u : (1u << Width)) - 1u) << First;
  // Working on the unsigned copy lets bit 31 be written and shifted without signed overflow; every
  // bit outside the mask keeps its old value.
  Word = static_cast<Integer>((static_cast<Word32>(Word) & ~Mask) | ((Value << First) & Mask));
}
void Set_Bit(Integer& Word, int No, bool On) { Set_Field(Word, No, 1, On ? 1u : 0u); }
// Bits are numbered from 0, the least significant.
bool Bit(Integer Word, int No) { return ((static_cast<Word32>(Word) >> No) & 1u) != 0; }

// Every message here has the single button "Continue"; the callers in this file ignore its answer.
int Message(const String& Title, const String& Line1, const String& Line2) {
  return Services::Info.Show_Info(Title, Line1, Line2, "", "Continue");
}

// Slots are read and written in the parameter block of Current_Channel; this file uses slot 36 for
// the selected filter, 37 and 54 for the filter lengths and 38 for the zero rejection.
void Store_Slot(int Slot, Integer Value) { Parameter::Write_Para_Slot(Current_Channel, Slot, Value); }
Integer Slot_Value(int Slot) { return Parameter::Read_Para_Slot(Current_Channel, Slot); }
void Store_Current_Block() { Parameter::Store_Current_Block(); }
// Reads Current_Channel's block back into Channels_Para_Fct, so that the globals follow the slots
// that were just written.
void Reload_Current_Block() { Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel); }

TNy_Panel* Panel(const String& Name) { return Panels::Host_Control<TNy_Panel>(Name); }

// The menu hidden at once, whatever the pointer does.
void Hide_Compute_Menu() {
  Flg_Menu.NoMenu = 0;
  if (TControl* P = Panels::Host_Control("Pnl_Compute")) P->SetVisible(false);
}

// ---- Compute menu ----

struct TMode_Button {
  // Name is the button's name without the "Change_State" suffix, which Register_Handlers appends;
  // Mode goes into Measured_Data; Remove_Cursors says whether the cursors are cleared first.
  const char* Name;
  Integer Mode;
  bool Remove_Cursors;
};
// The plain choices of the single-beam menu (gate spectrum, V(t), flow rate and the
// profile histogram have handlers of their own).
constexpr std::array<TMode_Button, 8> Plain_Modes = {{{"Btn_Compute_Profile", 0, true},
                                                      {"Btn_Compute_Echo", 1, true},
                                                      {"Btn_Compute_Energy", 2, true},
                                                      {"Btn_Compute_Profile_And_Echo", 30, true},
                                                      {"Btn_Compute_Profile_And_Energy", 31, true},
                                                      {"Btn_Compute_Echo_Histo", 38, true},
                                                      {"Btn_Compute_Energy_Histo", 39, true},
                                                      {"Btn_Compute_Profile_And_Time_Space", 50, false}}};

// Cursors are removed before the mode changes and the menu is left before the reconfiguration is
// posted; the change itself happens in the run cycle, not here.
void Choose_Mode(TObject* Sender, Integer Mode, bool Remove_Cursors) {
  Back_Off(Sender);
  if (Remove_Cursors) Affi_Kel::Remove_All_Cursors();
  Measured_Data = Mode;
  Panels::Leave_Current_Menu();
  Post_Reconfigure();
}

// The VIZ 2D/3D menu: the code of the receiver count (bits 2..3 of Mpx_Mode 01: 2D).
constexpr std::array<std::pair<const char*, Integer>, 4> MD_Modes = {{{"Btn_Compute_Md_Freq", 40},
                                                                     {"Btn_Compute_Md_Echo", 41},
                                                                     {"Btn_Compute_Md_Velocity_Comp", 42},
                                                                     {"Btn_Compute_Md_Velocity_Mod", 43}}};

// With bits 2..3 of Mpx_Mode at 1 the code is taken as is; any other value adds 20.
// Btn_Compute_Md_Echo gives 41 with two receivers and 61 otherwise.
void Choose_MD_Mode(TObject* Sender, Integer Mode_2D) {
  const bool Two_Receivers = ((static_cast<Word32>(Mpx_Mode) >> 2) & 3u) == 1u;
  Choose_Mode(Sender, Two_Receivers ? Mode_2D : Mode_2D + 20, true);
}

void Btn_Compute_Profile_HistoChange_State(TObject* Sender) {
  // On a model 5000 with any of the low four bits of KEL5000_Mod_Fct1 set the histogram is refused
  // and Measured_Data stays as it was.
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) != 0) {
    Back_Off(Sender);
    Message("Sorry", "This display is only available", "in single channel mode");
    Panels::Leave_Current_Menu();
    Post_Reconfigure();  // the current mode goes on
    return;
  }
  Choose_Mode(Sender, 37, true);
}

void Btn_Compute_Profile_And_Gate_FFTChange_State(TObject* Sender) {
  Back_Off(Sender);
  // Assisted mode and the aliasing auto correction are both switched off, each with its own
  // warning, before the spectrum settings below are written.
  if (Assisted_Mode) {
    Message("Warning", "Assisted mode will be disabled", "and some parameters may change");
    Assisted_Mode = false;
  }
  if (Bit(Aliasing_Ctrl_1, 0)) {
    Message("Warning", "The auto correction of the aliasing", "will be disabled");
    Set_Bit(Aliasing_Ctrl_1, 0, false);
  }
  Nprf = Nb_Tir_FFT;  // one spectrum per profile
  Scale_Angle = 3141;  // the full Nyquist range
  Velocity_Prf = static_cast<Integer>(std::nearbyint(Coded_Value_To_Velocity * 12800));
  Measured_Data = 32;
  Affi_Kel::Remove_All_Cursors();
  // The read-outs of the spectrum's gate are needed.
  if (auto* B = Panels::Host_Control<TNy_Button>("Btn_Show_Cursors"); B && B->Status() != Btn_On) {
    B->SetStatus(Btn_On);
    Show_Cursors = true;
  }
  // A cursor gate beyond the gate count is moved to the middle (Nb_Gates 100 gives gate 50); a
  // cursor is added there only when none is left.
  if (Cursor_On_Gate[1] > Nb_Gates) Cursor_On_Gate[1] = Nb_Gates / 2;
  if (Orva_Nb_Cursors == 0) Affi_Kel::Add_Cursor(1, Cursor_On_Gate[1]);
  Panels::Close_Current_Menu();  // closed, wherever the pointer is
  Post_Reconfigure();
}

void Btn_Compute_Profile_And_VtChange_State(TObject* Sender) {
  Back_Off(Sender);
  Measured_Data = 33;  // the trace set-up places the cursors
  Hide_Compute_Menu();
  Post_Reconfigure();
}

void Btn_Compute_Profile_And_FlowChange_State(TObject* Sender) {
  Back_Off(Sender);
  // A zero Doppler angle refuses the mode: nothing changes, no command is posted and the menu
  // stays open.
  if (Doppler_Angle == 0) {
    Message("Warning", "The Doppler angle is not defined correctly", "Please set a value different from 0");
    return;
  }
  // Kept so that a failed rebuild of the replay can put the previous mode back; the command stays
  // 2 (reconfigure) unless playback has to end, which posts 6.
  const Integer Previous_Mode = Measured_Data;
  Measured_Data = 36;
  Integer Command = 2;
  if (Cine_Mode) {
    // The replayed profiles are rebuilt with their flow rates first.
    switch (Services::File.Reformat_For_Flow_Rate()) {
      case 0: break;
      case -3:
        // The store may have been released for the rebuilt copy: nothing is left to
        // replay, so playback ends.
        Message("Error", "Not enough memory to show the flow rate", "The playback is stopped");
        Measured_Data = Previous_Mode;
        Command = 6;
        break;
      default:
        Message("Error", "The flow rate can not be shown", "for a file of this version");
        Measured_Data = Previous_Mode;
        break;
    }
  }
  Hide_Compute_Menu();
  Post_Command(Command);
}

// ---- parameter panels of the modes ----

void Combo_Nbp_FFTChange(TObject* Sender) {
  // Item 0..3 gives 64, 128, 256 or 512 shots. Any other index, including -1 or a sender that is
  // not a combo box, keeps Nb_Tir_FFT, but bits 0..11 are still rewritten from it and a
  // reconfiguration is posted.
  const auto* C = dynamic_cast<TComboBox*>(Sender);
  const int I = C ? C->ItemIndex() : -1;
  if (I >= 0 && I <= 3) Nb_Tir_FFT = 64 << I;
  Set_Field(FFT_Ctrl_1, 0, 12, static_cast<Word32>(Nb_Tir_FFT));
  Post_Reconfigure();
}

void Btn_FFT_WindowChange_State(TObject* Sender) {
  // Bit 12 of FFT_Ctrl_1 and Window_Gate_FFT are kept in step from the same button state.
  const bool On = Pressed_On(Sender);
  Set_Bit(FFT_Ctrl_1, 12, On);
  Window_Gate_FFT = On ? 1 : 0;
  Post_Reconfigure();
}

void Btn_Histo_Nb_ClassesNewValue(TObject* Sender) {
  Histo_Nb_Classes = Int_Value_Of(Sender);
  Post_Reconfigure();
}

void Btn_Ft_Time_ScaleNewValue(TObject* Sender) {
  // The value is scaled by 1000 and rounded: 0.25 is stored as 250.
  FT_Time_Scale = static_cast<Integer>(std::nearbyint(Value_Of(Sender) * 1000));
  Post_Reconfigure();
}

void Btn_Flow_ScaleNewValue(TObject* Sender) {
  Flow_Scale = Int_Value_Of(Sender);
  Post_Reconfigure();
}

// Writes the unit code into bits 0..3 of Ctrl_Flow_Rate: 0 for the ml/min button, 1 for l/min and
// 2 for dl/s.
void Flow_Unit(Word32 Unit) {
  Set_Field(Ctrl_Flow_Rate, 0, 4, Unit);
  Post_Reconfigure();
}

void Btn_Flow_Rate_MirrorChange_State(TObject* Sender) {
  Set_Bit(Ctrl_Flow_Rate, 4, Pressed_On(Sender));
  Post_Reconfigure();
}

// ---- Filters menu and the filter parameters panel ----

void Choose_Filter(TObject* Sender, Integer Filter) {
  // Releasing either filter button stores 0, whichever filter was selected before; slot 36 is
  // written at once.
  Filter_Selected = Pressed_On(Sender) ? Filter : 0;
  Store_Slot(36, Filter_Selected);
  Post_Reconfigure();
}

// The filter panel writes the lengths and the zero rejection into the block at once;
// Cancel puts back what the block held when the panel was opened.
struct TFilter_Panel_Entry {
  // The snapshot of slots 37, 38 and 54 taken as the panel opens.
  Integer Moveaver = 0, Zero_Rejected = 0, Mediane = 0;
};
TFilter_Panel_Entry Filter_Entry;

void Btn_Filters_SettingsChange_State(TObject* Sender) {
  // The block is stored first so that the slots read back the current values; the modal panel then
  // runs, and a reconfiguration is posted whichever way it was left.
  Back_Off(Sender);
  Store_Current_Block();
  Filter_Entry = {Slot_Value(37), Slot_Value(38), Slot_Value(54)};
  Panels::Open_Panel(Panel("Pnl_Filters_Define"));
  Post_Reconfigure();
}

void Btn_Filter_Used_ProfilesNewValue(TObject* Sender) {
  // The value goes to the length of the selected filter only; with no filter selected it is
  // dropped, yet both length slots are still written again.
  const Integer N = Int_Value_Of(Sender);
  if (Filter_Selected == 1) Moveaver_Used_Profiles = N;
  if (Filter_Selected == 2) Mediane_Used_Profiles = N;
  Store_Slot(37, Moveaver_Used_Profiles);
  Store_Slot(54, Mediane_Used_Profiles);
  Affi_Kel::Update_Button_Value();
}

void Btn_MoveAver_Zero_RejectChange_State(TObject* Sender) {
  // Written into its slot at once, without a reconfiguration; Cancel on the panel undoes it.
  Zero_Rejected = Pressed_On(Sender) ? 1 : 0;
  Store_Slot(38, Zero_Rejected);
}

void Btn_Filters_Define_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}

void Btn_Filters_Define_CancelChange_State(TObject* Sender) {
  Back_Off(Sender);
  // The snapshot is written back and the block reloaded, so that both the slots and the globals
  // return to what they were when the panel opened.
  Store_Slot(37, Filter_Entry.Moveaver);
  Store_Slot(38, Filter_Entry.Zero_Rejected);
  Store_Slot(54, Filter_Entry.Mediane);
  Reload_Current_Block();
  Exit_Panel = 2;
}

// ---- de-aliasing panel ----

// Bits 1..3 of Aliasing_Ctrl_1 = 001: the correction switched on with the dual-PRF method.
bool Dual_Prf_On() { return ((static_cast<Word32>(Aliasing_Ctrl_1) >> 1) & 7u) == 1u; }

// The two PRFs alternate within a profile: the emission count must be even.
void Make_Nprf_Even() {
  // An odd count is raised by one: 63 emissions become 64.
  if (Nprf % 2 == 0) return;
  Message("WARNING", "The number of emissions/profile will be increased by 1",
          "as it is an odd number(only even numbers are allowed");
  ++Nprf;
}

// Bits 3..5 of Aliasing_Ctrl_2 keep what the operator accepted of bits 0..2; bit 4
// belongs to the decoder and is left as it is.
void Keep_Accepted_Display() {
  // Bit 3 takes bit 0 and bit 5 takes bit 2; bit 1 has no copy here.
  Set_Bit(Aliasing_Ctrl_2, 3, Bit(Aliasing_Ctrl_2, 0));
  Set_Bit(Aliasing_Ctrl_2, 5, Bit(Aliasing_Ctrl_2, 2));
}

void Alia_Changed() { Affi_Kel::Update_Button_Value(); }

void Btn_Alia_DefineChange_State(TObject* Sender) {
  Back_Off(Sender);
  // In assisted mode the panel is never opened and the block is not stored.
  if (Assisted_Mode) {
    Message("WARNING", "The auto correction is not available in", "assisted mode");
    return;
  }
  Store_Current_Block();
  Panels::Open_Panel(Panel("Pnl_Aliasing_Define"));
  Post_Reconfigure();
}

void Btn_Aliasing_Auto_CorrectChange_State(TObject* Sender) {
  // Switching on sets bit 1 only; switching off clears both bit 0 and bit 1. The even-count check
  // runs in both cases whenever the method field reads dual PRF.
  if (Pressed_On(Sender)) {
    Set_Bit(Aliasing_Ctrl_1, 1, true);
  } else {
    Set_Bit(Aliasing_Ctrl_1, 0, false);
    Set_Bit(Aliasing_Ctrl_1, 1, false);
  }
  if (Dual_Prf_On()) Make_Nprf_Even();
  Affi_Kel::Update_Button_Value();
  // Pending messages are handled first so that the panel is laid out again before the pointer is
  // confined to it.
  if (Application) Application->ProcessMessages();
  // The panel's layout changed: the pointer is confined to it again.
  if (TNy_Panel* P = Panel("Pnl_Aliasing_Define"); P && P->Visible()) {
    Panels::Take_Mouse(P);
    Exit_Panel = 0;
  }
}

bool Scales_At_Full_Range() {
  // Without bit 2 of Mpx_Mode only Scale_Angle counts; with it Tr1 and Tr2 must be at the full
  // range, and Tr3 only when bit 3 is set as well.
  if (!Bit(Mpx_Mode, 2)) return Scale_Angle == 3141;
  return MD_Scale_Angle_Tr1 == 3141 && MD_Scale_Angle_Tr2 == 3141 && (!Bit(Mpx_Mode, 3) || MD_Scale_Angle_Tr3 == 3141);
}

void Btn_Aliasing_Define_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  // With the correction off the panel is accepted as it stands, with no checks.
  if (!Bit(Aliasing_Ctrl_1, 1)) {
    Exit_Panel = 1;
    return;
  }
  switch ((static_cast<Word32>(Aliasing_Ctrl_1) >> 2) & 3u) {
    // On a reduced scale the correction is switched off and the panel answers 2, as Cancel does.
    case 0:  // dual PRF: only over the full Nyquist range
      if (!Scales_At_Full_Range()) {
        Message("WARNING", "The velocity scale factor must", "be set to 1. Please change it");
        Set_Bit(Aliasing_Ctrl_1, 0, false);
        Set_Bit(Aliasing_Ctrl_1, 1, false);
        Exit_Panel = 2;
        return;
      }
      Make_Nprf_Even();
      Keep_Accepted_Display();
      Exit_Panel = 1;
      return;
    // While the corrected profile is hidden Exit_Panel is left alone, so the panel stays open for
    // the operator to change the display.
    case 1:  // jump: works on the corrected profile, which must be shown
      if (!Bit(Aliasing_Ctrl_2, 1)) {
        Message("WARNING", "The corrected profile must be visible", "");
        return;
      }
      Keep_Accepted_Display();
      // Bit 5 is cleared after the copy, so for this method the accepted reference display always
      // ends up off.
      Set_Bit(Aliasing_Ctrl_2, 5, false);
      Exit_Panel = 1;
      return;
    // Methods 2 and 3 are accepted without any check.
    default:
      Exit_Panel = 1;
      return;
  }
}

void Btn_Aliasing_Define_CancelChange_State(TObject* Sender) {
  Back_Off(Sender);
  // Reloads the block that Btn_Alia_DefineChange_State stored when it opened the panel, which
  // drops every change made inside it.
  Reload_Current_Block();
  Exit_Panel = 2;
}

// ---- Cursors menu switches ----

void Btn_Show_CursorsChange_State(TObject* Sender) {
  // Modes 32, 33 and 36 set up their own cursors: the button is forced back on and Show_Cursors is
  // left unchanged.
  if (Measured_Data == 32 || Measured_Data == 33 || Measured_Data == 36) {
    if (TNy_Button* B = As_Button(Sender)) B->SetStatus(Btn_On);  // these modes need their cursors
    return;
  }
  Show_Cursors = Pressed_On(Sender);
  Affi_Kel::Update_Button_Value();
}

void Btn_Show_Cursors_StatChange_State(TObject* Sender) {
  // Switching the statistics on restarts them with Update_Cursors_Stat(true), the same call the
  // reset button makes.
  Show_Cursors_Stat = Pressed_On(Sender);
  if (Show_Cursors_Stat) Compute::Update_Cursors_Stat(true);
  Affi_Kel::Update_Button_Value();
}

void Btn_Cursor_Stat_ResetChange_State(TObject* Sender) {
  Back_Off(Sender);
  Compute::Update_Cursors_Stat(true);
}

}  // namespace

void Register_Handlers(TFormBindings& B) {
  // On binds a handler by its full name; On_Change appends the suffix, so "Btn_Compute_Echo" binds
  // "Btn_Compute_EchoChange_State".
  auto On = [&B](const String& Name, void (*Handler)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Handler)); };
  auto On_Change = [&B](const String& Name, TNotifyEvent Handler) { B.RegisterHandler(Name + "Change_State", Handler); };
  // Compute menus.
  for (const TMode_Button& M : Plain_Modes) {
    // Copied into locals so that each lambda holds its own mode and cursor flag by value.
    const Integer Mode = M.Mode;
    const bool Remove = M.Remove_Cursors;
    On_Change(M.Name, [Mode, Remove](TObject* S) { Choose_Mode(S, Mode, Remove); });
  }
  for (const auto& [Name, Mode] : MD_Modes) {
    // The 2D code is captured; the choice between it and code + 20 is made when the button is
    // clicked, from Mpx_Mode as it stands then.
    const Integer Code = Mode;
    On_Change(Name, [Code](TObject* S) { Choose_MD_Mode(S, Code); });
  }
  On("Btn_Compute_Profile_HistoChange_State", Btn_Compute_Profile_HistoChange_State);
  On("Btn_Compute_Profile_And_Gate_FFTChange_State", Btn_Compute_Profile_And_Gate_FFTChange_State);
  On("Btn_Compute_Profile_And_VtChange_State", Btn_Compute_Profile_And_VtChange_State);
  On("Btn_Compute_Profile_And_FlowChange_State", Btn_Compute_Profile_And_FlowChange_State);
  // Their parameter panels.
  On("Combo_Nbp_FFTChange", Combo_Nbp_FFTChange);
  On("Btn_FFT_WindowChange_State", Btn_FFT_WindowChange_State);
  On("Btn_Histo_Nb_ClassesNewValue", Btn_Histo_Nb_ClassesNewValue);
  On("Btn_Ft_Time_ScaleNewValue", Btn_Ft_Time_ScaleNewValue);
  On("Btn_Flow_ScaleNewValue", Btn_Flow_ScaleNewValue);
  On_Change("Btn_Flow_Unit_ml_min", [](TObject*) { Flow_Unit(0); });
  On_Change("Btn_Flow_Unit_l_min", [](TObject*) { Flow_Unit(1); });
  On_Change("Btn_Flow_Unit_dl_s", [](TObject*) { Flow_Unit(2); });
  On("Btn_Flow_Rate_MirrorChange_State", Btn_Flow_Rate_MirrorChange_State);
  // Filters menu and panels.
  On_Change("Btn_MoveAver", [](TObject* S) { Choose_Filter(S, 1); });
  On_Change("Btn_Mediane", [](TObject* S) { Choose_Filter(S, 2); });
  On("Btn_Filters_SettingsChange_State", Btn_Filters_SettingsChange_State);
  On("Btn_Filter_Used_ProfilesNewValue", Btn_Filter_Used_ProfilesNewValue);
  On("Btn_MoveAver_Zero_RejectChange_State", Btn_MoveAver_Zero_RejectChange_State);
  On("Btn_Filters_Define_AcceptChange_State", Btn_Filters_Define_AcceptChange_State);
  On("Btn_Filters_Define_CancelChange_State", Btn_Filters_Define_CancelChange_State);
  On("Btn_Alia_DefineChange_State", Btn_Alia_DefineChange_State);
  On("Btn_Aliasing_Auto_CorrectChange_State", Btn_Aliasing_Auto_CorrectChange_State);
  On("Btn_Aliasing_Define_AcceptChange_State", Btn_Aliasing_Define_AcceptChange_State);
  On("Btn_Aliasing_Define_CancelChange_State", Btn_Aliasing_Define_CancelChange_State);
  // The de-aliasing controls: each writes its field and refreshes the panel.
  auto Alia = [&](const String& Name, std::function<void(TObject*)> Apply) {
    B.RegisterHandler(Name, TNotifyEvent([Apply](TObject* S) {
                        Apply(S);
                        Alia_Changed();
                      }));
  };
  Alia("Btn_Alia_Method_PrfChange_State", [](TObject*) { Set_Field(Aliasing_Ctrl_1, 2, 2, 0); });
  Alia("Btn_Alia_Method_JumpChange_State", [](TObject*) { Set_Field(Aliasing_Ctrl_1, 2, 2, 1); });
  // The value chosen goes into bits 8..15 of Aliasing_Ctrl_1: Btn_Alia_x3 writes 30.
  constexpr std::array<Word32, 4> Ratios = {15, 20, 30, 40};  // PRF ratio x 10
  for (int i = 0; i < 4; ++i) {
    const Word32 R = Ratios[static_cast<std::size_t>(i)];
    Alia("Btn_Alia_x" + IntToStr(i + 1) + "Change_State", [R](TObject*) { Set_Field(Aliasing_Ctrl_1, 8, 8, R); });
  }
  // Flips bit 4 on each click, without reading the button's state.
  Alia("Btn_Alia_Refer_FilterChange_State", [](TObject*) { Aliasing_Ctrl_1 ^= Integer(1) << 4; });
  // Bit 5 picks the reference filter: 0 for moving average, 1 for median.
  Alia("Btn_Alia_MA_FilteringChange_State", [](TObject*) { Set_Bit(Aliasing_Ctrl_1, 5, false); });
  Alia("Btn_Alia_Med_FilteringChange_State", [](TObject*) { Set_Bit(Aliasing_Ctrl_1, 5, true); });
  // Bits 16..23 hold lengths 0..255; larger values are cut to the field.
  Alia("Btn_Alia_Refer_Filter_LengthNewValue",
       [](TObject* S) { Set_Field(Aliasing_Ctrl_1, 16, 8, static_cast<Word32>(Int_Value_Of(S))); });
  Alia("Btn_Alia_Multi_Jump_FilterChange_State", [](TObject*) { Aliasing_Ctrl_1 ^= Integer(1) << 24; });
  // Bits 25..29 hold 0..31; 32 would be stored as 0.
  Alia("Btn_alia_Jump_Filter_LengthNewValue",
       [](TObject* S) { Set_Field(Aliasing_Ctrl_1, 25, 5, static_cast<Word32>(Int_Value_Of(S))); });
  // Bits 0, 1 and 2 of Aliasing_Ctrl_2 are flipped on each click; Keep_Accepted_Display copies
  // bits 0 and 2 into bits 3 and 5 on Accept.
  Alia("Btn_Alia_Show_UncorrectedChange_State", [](TObject*) { Aliasing_Ctrl_2 ^= 1; });
  Alia("Btn_Alia_Show_CorrectedChange_State", [](TObject*) { Aliasing_Ctrl_2 ^= 2; });
  Alia("Btn_Alia_Show_ReferenceChange_State", [](TObject*) { Aliasing_Ctrl_2 ^= 4; });
  Alia("Btn_alia_Hyster_JumpNewValue",
       [](TObject* S) { Set_Field(Aliasing_Ctrl_2, 16, 8, static_cast<Word32>(Int_Value_Of(S))); });
  // The reference gate goes into bits 6..15 (0..1023).
  Alia("Btn_alia_Refer_GateNewValue",
       [](TObject* S) { Set_Field(Aliasing_Ctrl_2, 6, 10, static_cast<Word32>(Int_Value_Of(S))); });
  // Bits 24..27 hold 0..15.
  Alia("Btn_alia_Jump_ScaleNewValue",
       [](TObject* S) { Set_Field(Aliasing_Ctrl_2, 24, 4, static_cast<Word32>(Int_Value_Of(S))); });
  // Cursors menu.
  On("Btn_Show_CursorsChange_State", Btn_Show_CursorsChange_State);
  On("Btn_Show_Cursors_StatChange_State", Btn_Show_Cursors_StatChange_State);
  On("Btn_Cursor_Stat_ResetChange_State", Btn_Cursor_Stat_ResetChange_State);
}

}  // namespace Orva_Main_Compute
