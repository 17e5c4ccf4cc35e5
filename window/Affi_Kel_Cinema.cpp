// Affi_Kel: playback panel layout and control locking (see Affi_Kel_Cinema.h).
#include "window/Affi_Kel_Cinema.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"

using namespace Orva_Data;

namespace Affi_Kel {

namespace {

// Background colours for the three burst-length combos at the end of Btn_Status_In_Cine_Mode: grey
// while playback locks them, white once they are usable again.
constexpr TColor Combo_Locked = 0xBFBFBF, Combo_Usable = 0xFFFFFF;

// Typed lookup of a control by name on the host form. Every helper below skips a null control, so
// a name the form lacks changes nothing.
template <class T = TControl>
T* Get(const String& Name) {
  return Panels::Host_Control<T>(Name);
}
// Shifts through an unsigned copy so that a negative word gives no sign-extended bits. For
// example, W = 9 (binary 1001) with n = 3 gives true, and with n = 1 gives false.
bool Bit(Integer W, int n) { return ((static_cast<std::uint32_t>(W) >> n) & 1U) != 0; }
// Writes Visible only when it differs, so a control already in the right state gets no write.
void Show(TControl* C, bool V) {
  if (C && C->Visible() != V) C->SetVisible(V);
}
void Show(const String& Name, bool V) { Show(Get(Name), V); }
// Shows the control and raises it above its siblings, so a panel laid out over another one is not
// hidden by it.
void Front(TControl* C) {
  if (!C) return;
  Show(C, true);
  C->BringToFront();
}
void Set_On(const String& Name, bool On) {
  if (auto* B = Get<TNy_Button>(Name); B && B->Status() != (On ? Btn_On : Btn_Off)) B->SetStatus(On ? Btn_On : Btn_Off);
}
void Left_At(TControl* C, int L) {
  if (C && C->Left() != L) C->SetLeft(L);
}
void Width_At(TControl* C, int W) {
  if (C && C->Width() != W) C->SetWidth(W);
}
// A missing control counts as right edge 0, so the chain of positions built from it restarts at
// the gap.
int Right_Of(const TControl* C) { return C ? C->Left() + C->Width() : 0; }

// The playback panel, laid out wider than the room right of its place (its default
// place is the middle of the designed window), moves left so that none of its
// controls is cut off by the window's edge; one wider than the window starts at 0.
void Keep_Inside_Window(TControl* Setup) {
  TForm* F = Panels::Host_Form();
  if (!Setup || !F) return;
  // Example: client width 1000 and panel width 700 give Room 300, so a panel at 450 moves to 300.
  // A panel 1200 wide gives a negative difference, which is clamped to 0, so the panel starts at
  // 0.
  const int Room = std::max(0, F->ClientWidth() - Setup->Width());
  if (Setup->Left() > Room) Setup->SetLeft(Room);
}

// Locked: a pack button or value button disabled, any other control not enabled.
void Lock(const String& Name, bool Etat) {
  TControl* C = Get(Name);
  if (!C) return;
  if (auto* B = dynamic_cast<TNy_Button*>(C)) {
    if (B->Disabled() != Etat) B->SetDisabled(Etat);
  } else if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) {
    if (V->Disabled() != Etat) V->SetDisabled(Etat);
  } else if (C->Enabled() == Etat) {
    C->SetEnabled(!Etat);
  }
}
void Lock(std::initializer_list<const char*> Names, bool Etat) {
  for (const char* N : Names) Lock(N, Etat);
}

// Group mode is model 5000 with 1 in the low four bits of KEL5000_Mod_Fct1, the same test the
// status bar's channel strip uses.
bool Group_Mode() { return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1; }

void Cinema_Selectors() {
  Front(Get("Pnl_Cinema_Blocks"));
  if (auto* N = Get<TNy_Value_Button>("Btn_Cinema_No_Block")) {
    // With zero blocks on file the maximum is still 1, so the forced value 1 stays in range. The
    // selector is then disabled, so only the all/one buttons choose.
    N->SetMax(std::max<Integer>(Nb_Blocks_On_File, 1));
    if (N->Value() != 1) N->SetValue(1);
    if (!N->Disabled()) N->SetDisabled(true);
  }
  // The all-blocks button exists only for a file with more than one block; otherwise the
  // single-block button is the one switched on. Channels follow the same rule below.
  const bool Blocks = Nb_Blocks_On_File > 1;
  Show("Btn_Cinema_All_Blocks_Selected", Blocks);
  Set_On("Btn_Cinema_All_Blocks_Selected", Blocks);
  Set_On("Btn_Cinema_Block_Selected", !Blocks);

  Front(Get("Pnl_Cinema_Channels"));
  if (auto* C = Get<TComboBox>("Combo_Cine_Channel")) {
    if (C->Enabled()) C->SetEnabled(false);
    // Index 0 is set only when the list has items, since an empty list has no item 0.
    if (C->Items()->Count() > 0 && C->ItemIndex() != 0) C->SetItemIndex(0);
  }
  const bool Channels = Nb_Channels_On_File > 1;
  Show("Btn_Cinema_All_Channels_Selected", Channels);
  Set_On("Btn_Cinema_All_Channels_Selected", Channels);
  Set_On("Btn_Cinema_Channel_Selected", !Channels);
  Width_At(Get("Pnl_Cinema_Setup"), Right_Of(Get("Pnl_Cinema_Channels_Show")) + 20);
}

// The run or step part; the x just right of it (plus the gap).
int Cinema_Mode_Part() {
  auto* Mode = Get<TNy_Button>("Btn_Cinema_Mode");
  if (Bit(Cine_Run_Mode, 0)) {
    Show("Pnl_Cinema_Run_Setup", false);
    auto* Step = Get("Pnl_Cinema_Step_Setup");
    Front(Step);
    if (Mode) {
      Mode->SetStatus(Btn_Off);
      Mode->SetCaption("Run");
    }
    Set_On("Btn_Cinema_Step_Unit_Time", false);
    Set_On("Btn_Cinema_Step_Unit_Profile", true);
    if (auto* S = Get<TNy_Sliding_Bar>("Sliding_Bar_Cinema_Step")) {
      // The step slider's cursor goes to position 500 and is labelled with the current No_Profile.
      S->SetCursor1_Position(500);
      S->SetCursor1_Txt(IntToStr(No_Profile));
    }
    return Right_Of(Step) + 10;
  }
  Show("Pnl_Cinema_Step_Setup", false);
  auto* Run = Get("Pnl_Cinema_Run_Setup");
  Front(Run);
  if (Mode) {
    Mode->SetCaption("Step");
    Mode->SetStatus(Btn_On);
  }
  // Bit 3 chooses real time; the user waiting-time value is disabled then, but still shows
  // Cine_Waiting_Time.
  const bool Real_Time = Bit(Cine_Run_Mode, 3);
  Set_On("Btn_Cinema_RealTime", Real_Time);
  Set_On("Btn_Cinema_UserTime", !Real_Time);
  if (auto* V = Get<TNy_Value_Button>("Btn_Cinema_UserTime_Value")) {
    V->SetDisabled(Real_Time);
    V->SetValue(Cine_Waiting_Time);
  }
  return Right_Of(Run) + 10;
}

// Puts the channels-show panel in place of the channel panel, right of the blocks panel, and
// widens Setup to cover it. Only Ini_Mode 0 with a group from 1 to 4 rewrites the four buttons.
void Cinema_Group_Show_Buttons(int Ini_Mode) {
  auto* Blocks = Get("Pnl_Cinema_Blocks");
  auto* Show_Pnl = Get("Pnl_Cinema_Channels_Show");
  Show("Pnl_Cinema_Channels", false);
  Front(Show_Pnl);
  Left_At(Show_Pnl, Right_Of(Blocks) + 10);
  Width_At(Get("Pnl_Cinema_Setup"), Right_Of(Show_Pnl) + 20);
  if (Ini_Mode != 0 || Current_Group < 1 || Current_Group > 4) return;
  const Integer W = KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)];
  for (int i = 1; i <= 4; ++i) {
    auto* B = Get<TNy_Button>("Btn_KEL5000_Cine_Show_" + IntToStr(i));
    if (!B) continue;
    // Buttons carry the group's absolute channel numbers. Group 2, button 3 gives (2-1)*4+3 = 7.
    B->SetCaption(IntToStr((Current_Group - 1) * 4 + i));
    // The low two bits of the group word set the channel count minus one. A value of 1 (two
    // channels) hides buttons 3 and 4; a value of 2 (three channels) hides button 4 only. Bits 4
    // to 7 give each button's on/off state.
    const bool Hidden = (i >= 3 && (W & 3) == 1) || (i == 4 && (W & 3) == 2);
    Show(B, !Hidden);
    B->SetStatus(Bit(W, 3 + i) ? Btn_On : Btn_Off);
  }
}

}  // namespace

// Lays out left to right, with 10 pixels between parts. Example: a step part ending at 300 puts
// Blocks at 310; Blocks 200 wide puts Channels at 520; Channels 150 wide makes Setup 680 wide.
void Init_Pnl_Cinema(int Ini_Mode) {
  auto* Setup = Get("Pnl_Cinema_Setup");
  Show("Pnl_Cinema_Channels_Show", false);
  Front(Setup);
  if (Ini_Mode <= 0) Cinema_Selectors();
  int P = Cinema_Mode_Part();
  auto* Blocks = Get("Pnl_Cinema_Blocks");
  Left_At(Blocks, P);
  P = Right_Of(Blocks) + 10;
  auto* Channels = Get("Pnl_Cinema_Channels");
  Left_At(Channels, P);
  P = Right_Of(Channels) + 10;
  Width_At(Setup, P);
  // Comes after the width at 231, so in group mode the width that reaches the show panel stands.
  // Keep_Inside_Window runs last because it needs the final width.
  if (Group_Mode()) Cinema_Group_Show_Buttons(Ini_Mode);
  Keep_Inside_Window(Setup);
}

void Btn_Status_In_Cine_Mode(bool Etat) {
  // Preferences, parameters, tools.
  Lock({"Btn_Assisted_Mode", "Btn_Force_Default_Para", "Btn_Save_Para", "Btn_Recall_Para", "Btn_Record_Pref_PreRecord",
        "Btn_Memory_Size", "Btn_Tgc_Define", "Btn_Artefact_Search", "Btn_Acquire_IQ"},
       Etat);
  // Compute menu: the plain display of the recorded data stays usable in playback;
  // the derived displays come back only with the live state.
  Lock({"Btn_Compute_Profile", "Btn_Compute_Echo", "Btn_Compute_Profile_And_Echo", "Btn_Compute_Energy",
        "Btn_Compute_Profile_And_Energy", "Btn_Compute_Profile_Histo", "Btn_Compute_Profile_And_Vt",
        "Btn_Compute_Profile_And_Time_Space", "Btn_Compute_Profile_And_Flow", "Btn_Compute_Echo_Histo",
        "Btn_Compute_Energy_Histo", "Btn_Compute_Profile_And_Gate_FFT"},
       Etat);
  // After the whole compute menu is locked, the button matching Measured_Data is unlocked again:
  // 0, 33, 36 and 37 give Profile, 1 gives Echo, 2 gives Energy. Any other code leaves all of them
  // locked.
  if (Etat) {
    switch (Measured_Data) {
      case 0:
      case 33:
      case 36:
      case 37: Lock("Btn_Compute_Profile", false); break;
      case 1: Lock("Btn_Compute_Echo", false); break;
      case 2: Lock("Btn_Compute_Energy", false); break;
      default: break;
    }
  }
  // Trigger and TGC panels.
  Lock({"Btn_Trigger_PreTrig", "Btn_Pnl_Trigger_Accept", "Btn_External_Trigger_Enabled", "Btn_Trigger_BNC_High",
        "Btn_Trigger_BNC_Low", "Btn_Trigger_Keep_All_Profiles", "Btn_Trigger_Auto_Record", "Btn_Trigger_Wait",
        "Btn_Trigger_Nb_Profiles", "Btn_Trigger_Nb_Sequences", "Btn_Tgc_Start", "Btn_Tgc_End", "Combo_Tgc_Mode",
        "Btn_Tgc_Display_Profile_Tgc", "Btn_Tgc_Display_Echo_Tgc", "Btn_Tgc_Auto_Recompute", "Btn_Pnl_Tgc_Accept"},
       Etat);
  // Assisted and operating parameters.
  Lock({"Btn_Depth", "Bar_Range_Time_Quality", "Btn_User_Velocity", "Btn_Freq_Emi_2", "Btn_Premier_Canal_mm_2",
        "Btn_Nprf", "Btn_Prf", "Btn_Scale_Angle", "Btn_Freq_Emi_1", "Combo_Sensitivity", "Btn_Resolution_mm_2",
        "Combo_Burst_Length_1", "Combo_Emitting_Power_1", "Btn_Bust_Length_1", "Btn_Nb_Gates",
        "Btn_Premier_Canal_mm_1", "Btn_Tgc_Opt_Off", "Combo_Channel_Manual_Para"},
       Etat);
  // Btn_Tgc_Define is both locked (in the first list) and hidden in playback; unlocking shows it
  // again.
  Show("Btn_Tgc_Define", !Etat);
  // Settings, FFT, multiplexer, VIZ mode.
  Lock("Btn_Pnl_Settings_From_File", Etat);
  // Written on both paths and without a compare: setting number 1 is item 0.
  if (auto* C = Get<TComboBox>("Combo_Settings_Startup")) C->SetItemIndex(Orva_Cfg.Current_Used_Setting - 1);
  Lock({"Combo_Nbp_FFT", "Btn_FFT_Window", "Btn_Mpx_Run", "Pnl_Mpx_Used_Channels", "Btn_Mpx_Nb_Sequences",
        "Combo_Mpx_First_Channel", "Pnl_Mpx_Define", "Pnl_Mpx_Select_Channels", "Btn_VIZ_1D", "Btn_VIZ_2D",
        "Btn_VIZ_3D"},
       Etat);
  // Multi-dimensional controls: the compute button that does not match the recording.
  switch (Measured_Data) {
    case 40:
    case 42:
    case 43:
    case 60:
    case 62:
    // Only the compute button for the other kind of multi-dimensional data is locked; for any code
    // outside these lists the buttons are left as they are.
    case 63: Lock("Btn_Compute_Md_Echo", Etat); break;
    case 41:
    case 61: Lock({"Btn_Compute_Md_Freq", "Btn_Compute_Md_Velocity_Comp"}, Etat); break;
    default: break;
  }
  Lock({"Btn_MD_Nb_Gates", "Btn_MD_Premier_Canal_mm", "Btn_MD_Prf", "Btn_MD_Manual_Resol_mm", "Btn_MD_Scale_Angle_Tr1",
        "Btn_MD_Scale_Angle_Tr2", "Btn_MD_Scale_Angle_Tr3", "Combo_MD_Burst_Length", "Combo_MD_Emitting_Power",
        "Btn_MD_Nprf", "Combo_MD_Sensitivity", "Btn_MD_Tgc", "Combo_MD_Spatial_Filter"},
       Etat);
  Lock({"Btn_VIZ_2D_Angle", "Btn_VIZ_2D_Dist", "Btn_VIZ_2D_Dec_Tr1", "Btn_VIZ_2D_Dec_Tr2", "Combo_VIZ_2D_Tr_Emi",
        "Combo_VIZ_2D_Tr_Rec", "Btn_VIZ_2D_Apply", "Btn_VIZ_3D_Angle", "Btn_VIZ_3D_Dist", "Btn_VIZ_3D_Dec_Tr1",
        "Btn_VIZ_3D_Dec_Tr2", "Btn_VIZ_3D_Dec_Tr3", "Combo_VIZ_3D_Tr_Emi", "Combo_VIZ_3D_Tr_Rec", "Btn_VIZ_3D_Apply"},
       Etat);
  // De-aliasing.
  const Integer A = Aliasing_Ctrl_1;
  if (Bit(A, 0)) {
    // Mask 0xD ignores bit 1. For example, A = 5 or 7 (bits 0 and 2, not 3) gives the first
    // branch, while A = 9 gives the second, where the multiplier and auto-correct buttons follow
    // Etat and the PRF-method button is unlocked.
    if ((A & 0xD) == 5) {
      Lock("Btn_Alia_Method_Prf", Etat);
    } else {
      Lock({"Btn_Alia_x1", "Btn_Alia_x2", "Btn_Alia_x3", "Btn_Alia_x4"}, Etat);
      Lock("Btn_Alia_Method_Prf", false);
      Lock("Btn_Aliasing_Auto_Correct", Etat);
    }
  } else {
    Lock("Btn_Alia_Method_Prf", Etat);
    // Runs for either Etat: bits 2 and 3 are cleared, then bit 4's neighbour, bit 2, is set unless
    // Measured_Data is 29. Example: A = 0xE gives 0x2 with code 29, and 0x6 otherwise.
    Aliasing_Ctrl_1 = (A & ~Integer{0xC}) | (Measured_Data == 29 ? 0 : 4);
  }
  // Fast-access panels.
  Lock("Btn_Show_Fast_Access_Para_Pnl", Etat);
  // Both fast-access panels are hidden in playback and shown again by unlocking, whatever the
  // mode.
  Show("Pnl_Fast_Access_Para", !Etat);
  Show("Pnl_MD_Fast_Access_Para", !Etat);
  Lock({"Btn_Freq_Emi_3", "Btn_Prf_2", "Btn_Nb_Gates_3", "Btn_Resolution_mm_3", "Btn_Scale_Angle_2", "Btn_Nprf_2",
        "Combo_Sensitivity_2", "Btn_Dynamic_Extender", "Sliding_Calage", "Btn_Calage_Dynam_Moins",
        "Btn_Calage_Dynam_Plus", "Btn_Tgc_Dynamic_Extender", "Combo_Burst_Length_2"},
       Etat);
  // Colours the burst-length combos in addition to locking them; a name the form lacks is skipped.
  for (const char* N : {"Combo_Burst_Length_1", "Combo_MD_Burst_Length", "Combo_Burst_Length_2"})
    if (auto* C = Get(N)) C->SetColor(Etat ? Combo_Locked : Combo_Usable);
}

}  // namespace Affi_Kel
