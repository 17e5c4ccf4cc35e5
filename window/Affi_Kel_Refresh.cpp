// Affi_Kel: the control refresh. Update_Button_Value rewrites the operator window
// from the globals of Orva_Data, one family of controls after the other in a fixed
// order. Controls are reached by name on the host form; one the form does not hold
// is skipped, so the refresh also runs on a partial window (tests, a window still
// being built).
#include <algorithm>
#include <array>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Menu_Bar.h"
#include "state/Panels.h"
#include "state/Uti.h"
#include "window/Affi_Kel.h"
#include "window/Affi_Kel_Refresh_Params.h"
#include "window/Affi_Kel_Refresh_Tools.h"
#include "window/Affi_Kel_Refresh_Menus.h"
#include "window/Affi_Kel_Refresh_MD.h"
#include "window/Affi_Kel_Refresh_Mpx.h"
#include "window/Panel_Placement.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Affi_Kel {

namespace {

// ---- controls by name ----

bool Is_Visible(const String& Name) {
  const TControl* C = Panels::Host_Control(Name);
  return C != nullptr && C->Visible();
}

void Set_Visible(TControl* C, bool V) {
  if (C && C->Visible() != V) C->SetVisible(V);
}
void Set_Visible(const String& Name, bool V) { Set_Visible(Panels::Host_Control(Name), V); }

// A control the operator may use or not: the owner-drawn buttons grey themselves
// and ignore the mouse (a menu button then opens no menu); other controls follow
// Enabled.
void Set_Usable(TControl* C, bool Usable) {
  if (!C) return;
  if (auto* B = dynamic_cast<TNy_Button*>(C)) {
    if (B->Disabled() == Usable) B->SetDisabled(!Usable);
  } else if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) {
    if (V->Disabled() == Usable) V->SetDisabled(!Usable);
  } else if (C->Enabled() != Usable) {
    C->SetEnabled(Usable);
  }
}
void Set_Usable(const String& Name, bool Usable) { Set_Usable(Panels::Host_Control(Name), Usable); }

void Set_Top(TControl* C, int Top) {
  if (C && C->Top() != Top) C->SetTop(Top);
}
void Set_Height(TControl* C, int Height) {
  if (C && C->Height() != Height) C->SetHeight(Height);
}
int Bottom(const TControl* C) { return C ? C->Top() + C->Height() : 0; }

void Set_Caption(TLabel* L, const String& Text) {
  if (L && L->Caption() != Text) L->SetCaption(Text);
}
void Set_Caption(const String& Name, const String& Text) { Set_Caption(Panels::Host_Control<TLabel>(Name), Text); }

bool Bit(Integer Word, int No) { return ((static_cast<std::uint32_t>(Word) >> No) & 1U) != 0; }
bool Multi_Dimensional() { return Bit(Mpx_Mode, 2); }

constexpr const char* Software_Version = "7.02.1";

// ---- the families, in the order of the refresh ----

// 1. Floating panels the operator may have dragged out of reach.
void Keep_Floating_Panels_Inside() {
  for (const char* Name : {"Pnl_Recorder", "Pnl_Artefact_Search", "Pnl_Cinema_Setup", "Pnl_Cursors_Values", "Pnl_Tgc",
                           "Pnl_Flow_Parameters", "Pnl_Histo_Parameters", "Pnl_Flt_PRF"})
    if (auto* P = Panels::Host_Control<TNy_Panel>(Name)) Check_For_Panel_Visibility(P);
}

// 2. Plot colour buttons of the display options.
void Refresh_Plot_Colour_Buttons() { Menus::Refresh_Plot_Colour_Buttons(); }

// 3. About panel.
void Refresh_Info_Panel() {
  Set_Caption("Lbl_Software_Version", String("Software version : ") + Software_Version);
  Set_Caption("Lbl_Zkrb_Board_Version", "Zkrb board version : " + ZKRB_Info);
}

// 4. Signal simulation panel.
void Refresh_Signal_Simulation_Panel() { Tools_Refresh::Signal_Simulation_Panel(); }

// 5. Channel strip of the status bar: the channels the acquisition uses, each in its
// colour, after "CH:". Compo_Left ends where the multiplexer's update goes on.
TLabel* Channel_Label(int n) {
  if (n < 1 || n > 16) return nullptr;
  if (TLabel* L = Lbl_Chan_No[static_cast<std::size_t>(n)]) return L;
  return Panels::Host_Control<TLabel>("Lbl_Chan_No" + IntToStr(n));
}

// Shown[n]: label n is shown this refresh. Each label's visibility is set once, at the
// end of the strip, to its final value: hiding a label under the pointer and showing it
// again makes the window send the status bar a leave, whose handler refreshes again,
// without end.
using TStrip_Shown = std::array<bool, 17>;

void Show_Channel_Label(TStrip_Shown& Shown, int n, int Ch) {
  TLabel* L = Channel_Label(n);
  if (!L) return;
  Shown[static_cast<std::size_t>(n)] = true;
  if (L->Left() != Compo_Left) L->SetLeft(Compo_Left);
  Set_Caption(L, IntToStr(Ch));
  if (Ch >= 1 && Ch < static_cast<int>(Color_Channel.size())) {
    const TColor Color = static_cast<TColor>(Color_Channel[static_cast<std::size_t>(Ch)]);
    if (L->Color() != Color) L->SetColor(Color);
    if (const TColor Text = Ny_Readable_Caption_Color(Color); L->Font()->Color() != Text) L->Font()->SetColor(Text);
  }
  Compo_Left += L->Width() + 6;
}

void Refresh_Channel_Strip() {
  TStrip_Shown Shown{};
  auto* Lbl_Channel = Panels::Host_Control<TLabel>("Lbl_Channel");
  // The caption first: the label sizes itself to it, and the strip starts after "CH:",
  // not after a longer caption of the refresh before.
  Set_Caption(Lbl_Channel, "CH:");
  Compo_Left = (Lbl_Channel ? Lbl_Channel->Left() + Lbl_Channel->Width() : 0) + 2;
  // A caption in place of the channel numbers.
  auto Strip_Caption = [Lbl_Channel](const String& Text) {
    if (!Lbl_Channel) return;
    Set_Caption(Lbl_Channel, Text);
    Compo_Left += Lbl_Channel->Width() + 6;
  };
  // Model 5000 shows the channels of its acquisition mode; model 4000 names its
  // channel 10, which holds the 2D/3D parameters; the other models name their
  // multi-dimensional mode.
  if (Kel_Model == 5000) {
    switch (KEL5000_Mod_Fct1 & 15) {
      case 0:
      case 2:
        Show_Channel_Label(Shown, 1, Current_Channel);
        break;
      case 1: {  // group mode: the group's channels that are shown
        const int G = Current_Group;
        if (G < 1 || G > 4) break;
        const Integer W = KEL5000_Group_Mode[static_cast<std::size_t>(G)];
        for (int i = 1; i <= (W & 3) + 1; ++i)
          if (Bit(W, 3 + i)) Show_Channel_Label(Shown, i, (G - 1) * 4 + i);
        break;
      }
      default:
        break;
    }
  } else if (Kel_Model == 4000) {
    if (Uti::Mpx_Simultaneous()) {
      for (int i = 1; i <= 4; ++i)
        if (Bit(Mpx_Mode, 3 + i)) Show_Channel_Label(Shown, i, i);
    } else if (Current_Channel == 10) {
      Strip_Caption("2D/3D");
    } else {
      Show_Channel_Label(Shown, 1, Current_Channel);
    }
  } else if (Multi_Dimensional()) {
    Strip_Caption("VIZ 2D/3D");
  } else {
    Show_Channel_Label(Shown, 1, Current_Channel);
  }
  for (int n = 1; n <= 16; ++n) Set_Visible(Channel_Label(n), Shown[static_cast<std::size_t>(n)]);
}

// 6. File menu: live, the update and comparison tools at their places; in playback,
// the extraction and "Store as" stacked under "Get data file".
void Refresh_File_Menu() {
  auto* Menu = Panels::Host_Control("Pnl_File");
  auto* Get_File = Panels::Host_Control("Btn_Get_File");
  auto* Update_Files = Panels::Host_Control("Btn_Update_Files");
  auto* CompPro = Panels::Host_Control("Btn_CompPro");
  auto* Store_As = Panels::Host_Control("Btn_Store_As");
  auto* Extract_Data = Panels::Host_Control("Btn_Extract_From_File_Data");
  auto* Extract_TBP = Panels::Host_Control("Btn_Extract_From_File_TBP");
  constexpr int Gap = 20;
  if (!Cine_Mode) {
    Set_Visible(Update_Files, true);
    Set_Visible(CompPro, true);
    Set_Visible(Store_As, false);
    Set_Visible(Extract_Data, false);
    Set_Visible(Extract_TBP, false);
    if (CompPro) Set_Height(Menu, Bottom(CompPro) + Gap);
    return;
  }
  Set_Visible(Update_Files, false);
  Set_Visible(CompPro, false);
  const TControl* Above = Get_File;
  for (TControl* B : {Extract_Data, Extract_TBP, Store_As}) {
    if (!B) continue;
    Set_Visible(B, true);
    if (Above) Set_Top(B, Bottom(Above) + Gap);
    Above = B;
  }
  if (Store_As) Set_Height(Menu, Bottom(Store_As) + Gap);
}

// 7. Menu bar: locked while a tool that holds the window is open (artefact search,
// TGC, raw IQ) and in the sound-speed, beam-field and IQ modes.
void Refresh_Menu_Bar() {
  static constexpr const char* Main_Menus[] = {"Btn_Menu_File",    "Btn_Menu_Preferences", "Btn_Menu_Parameters",
                                               "Btn_Menu_Compute", "Btn_Menu_Cursors",     "Btn_Menu_Filters",
                                               "Btn_Menu_Mpx",     "Btn_Menu_VIZ_MD",      "Btn_Menu_Simul"};
  const bool Disable_Menu = Is_Visible("Pnl_Artefact_Search") || Is_Visible("Pnl_Tgc") ||
                            Is_Visible("Pnl_Acqui_IQ") || Measured_Data == 4 || Measured_Data == 6 ||
                            Measured_Data == 29;
  if (!Disable_Menu) {
    for (const char* Name : Main_Menus) Set_Usable(Name, true);
    Set_Usable("Btn_Menu_Tools", !Multi_Dimensional());
    Set_Visible("Btn_Menu_Display", true);
    Set_Usable("Btn_Menu_Display", true);
  } else {
    for (const char* Name : Main_Menus) Set_Usable(Name, false);
    Set_Usable("Btn_Menu_Display", false);
    Set_Usable("Btn_Menu_Tools", false);
  }
  // A sound-speed measurement with the operator's own parameters lets them be changed.
  if (Measured_Data == 4 && Sound_Speed_User_Para) Set_Usable("Btn_Menu_Parameters", true);
  if (Multi_Dimensional()) Set_Visible("Btn_Menu_Display", true);
  // Below the 5000 the multiplexer menu has no place in a VIZ mode; it comes back as soon
  // as the window leaves it, also when the probe panel that would enter it is cancelled.
  if (Kel_Model < 5000) Set_Visible("Btn_Menu_Mpx", !Multi_Dimensional());
  // The shown buttons close up where one was hidden, their menus with them.
  if (Panels::Place_Menu_Buttons()) Panels::Place_Drop_Down_Menus();
}

// 8. Gate-spectrum panel and angle-scale increment.
void Refresh_Gate_Spectrum_Panel() { Menus::Refresh_Gate_Spectrum_Panel(); }
// 9. V(t) and flow-rate panel, histogram panel.
void Refresh_Time_Trace_And_Histogram_Panels() { Menus::Refresh_Time_Trace_And_Histogram_Panels(); }
// 10. Assisted-mode switch.
void Refresh_Assisted_Mode_Switch() { Menus::Refresh_Assisted_Mode_Switch(); }
// 11. Display options panel.
void Refresh_Display_Options() { Menus::Refresh_Display_Options(); }
// 12. PRF floating panel.
void Refresh_Prf_Floating_Panel() { Params::Refresh_Prf_Floating_Panel(); }
// 13. Recording options panel.
void Refresh_Recording_Options() { Menus::Refresh_Recording_Options(); }
// 14. Parameters menu.
void Refresh_Parameters_Menu() { Menus::Refresh_Parameters_Menu(); }
// 15. Compute menus.
void Refresh_Compute_Menus() { Menus::Refresh_Compute_Menus(); }
// 16. Display menu (while its button is shown) and the recorder's review unit.
void Set_Status(TNy_Button* B, bool On) {
  if (B && B->Status() != (On ? Btn_On : Btn_Off)) B->SetStatus(On ? Btn_On : Btn_Off);
}
void Set_Caption_Color(TNy_Button* B, TColor C) {
  if (B && B->Caption_Color() != C) B->SetCaption_Color(C);
}
constexpr TColor Lime = 0x00FF00, White = 0xFFFFFF;

void Refresh_Display_Menu() {
  auto* Menu = Panels::Host_Control("Pnl_Display");
  if (Is_Visible("Btn_Menu_Display") && Menu) {
    auto* Vert = Panels::Host_Control<TNy_Button>("Btn_Vert_grids");
    auto* Horiz = Panels::Host_Control<TNy_Button>("Btn_Horiz_grids");
    auto* Persistence = Panels::Host_Control<TNy_Button>("Btn_Persistence");
    TNy_Button* Vectors[3] = {Panels::Host_Control<TNy_Button>("Btn_Show_Vectors_Vy_Vz"),
                              Panels::Host_Control<TNy_Button>("Btn_Show_Vectors_Vx_Vz"),
                              Panels::Host_Control<TNy_Button>("Btn_Show_Vectors_Vx_Vy")};
    constexpr int Gap = 10;
    Set_Status(Persistence, Bit(Display_Mode, 5));
    const bool Horizontal = Bit(Display_Mode, 1);
    Set_Caption_Color(Vert, Horizontal ? White : Lime);
    Set_Caption_Color(Horiz, Horizontal ? Lime : White);
    auto Show_Grids = [&](bool V) {
      for (TControl* C : {static_cast<TControl*>(Vert), static_cast<TControl*>(Horiz),
                          static_cast<TControl*>(Persistence)})
        Set_Visible(C, V);
    };
    // The vector buttons First..Last stacked from Top, the panel closed under the last.
    auto Stack_Vectors = [&](int First, int Last, int Top) {
      for (int i = First; i <= Last; ++i) {
        if (!Vectors[i]) continue;
        Set_Visible(Vectors[i], true);
        Set_Top(Vectors[i], Top);
        Top = Bottom(Vectors[i]) + Gap;
      }
      if (Vectors[Last]) Set_Height(Menu, Bottom(Vectors[Last]) + Gap);
    };
    const bool Shown = Bit(Display_Mode, 2);
    const int Top_Of_Grids = Vert ? Vert->Top() : Gap;
    const int Below_Persistence = Bottom(Persistence) + Gap;
    if (!Multi_Dimensional()) {
      if (Persistence) Set_Height(Menu, Below_Persistence);
      for (TNy_Button* V : Vectors) Set_Visible(V, false);
    } else {
      switch (Measured_Data) {
        case 40: case 41: case 43: case 60: case 61: case 63:
          Show_Grids(true);
          if (Persistence) Set_Height(Menu, Below_Persistence);
          for (TNy_Button* V : Vectors) Set_Visible(V, false);
          break;
        case 42:  // two components: the Vy-Vz pair only
          Set_Visible(Vectors[1], false);
          Set_Visible(Vectors[2], false);
          Show_Grids(!Shown);
          Stack_Vectors(0, 0, Shown ? Top_Of_Grids : Below_Persistence);
          break;
        case 62:  // three components
          Show_Grids(!Shown);
          Stack_Vectors(0, 2, Shown ? Top_Of_Grids : Below_Persistence);
          break;
        default:
          break;
      }
    }
    const Integer Pair = Display_Mode & 0x1C;
    for (int i = 0; i < 3; ++i) {
      const bool On = Pair == 4 + 8 * i;
      Set_Status(Vectors[i], On);
      Set_Caption_Color(Vectors[i], On ? Lime : White);
    }
  }
  const bool Profiles = Profile_Previsu_Unit == 0;
  Set_Status(Panels::Host_Control<TNy_Button>("Btn_Recorder_History_Unit_pro"), Profiles);
  Set_Status(Panels::Host_Control<TNy_Button>("Btn_Recorder_History_Unit_sec"), !Profiles);
}
// 17. Filters menu.
void Refresh_Filters_Menu() { Menus::Refresh_Filters_Menu(); }
// 18. Aliasing panel.
void Refresh_Aliasing_Panel() { Tools_Refresh::Aliasing_Panel(); }
// 19. Assisted parameters panel.
void Refresh_Assisted_Parameters_Panel() { Params::Refresh_Assisted_Parameters_Panel(); }
// 20. Locked-PRF and automatic-TGC warnings.
void Refresh_Locked_Prf_And_Auto_Tgc_Warnings() { Params::Refresh_Assisted_Warnings(); }
// 21. Trigger panel.
void Refresh_Trigger_Panel() { Tools_Refresh::Trigger_Panel(); }
// 22. Operating parameters panel.
void Refresh_Operating_Parameters_Panel() { Params::Refresh_Operating_Parameters_Panel(); }
// 23. TGC panel.
void Refresh_Tgc_Panel() { Tools_Refresh::Tgc_Panel(); }
// 24. ASCII options of the store panel.
void Refresh_Ascii_Options() { Tools_Refresh::Ascii_Options(); }
// 25. Artefact-search panel.
void Refresh_Artefact_Search_Panel() { Tools_Refresh::Artefact_Search_Panel(); }

// 26. Cursor menu.
void Refresh_Cursor_Menu() { Menus::Refresh_Cursor_Menu(); }

// 27. Tools menu.
void Refresh_Tools_Menu() { Menus::Refresh_Tools_Menu(); }
// 28. Sound-speed panel.
void Refresh_Sound_Speed_Panel() { Tools_Refresh::Sound_Speed_Panels(); }
// 29. Multiplexer and operating-mode panels (model 5000's or the others').
void Refresh_Mpx_Panels() {
  if (Kel_Model == 5000)
    Affi_Kel_Mpx::Update_Mpx5000_Button();
  else
    Affi_Kel_Mpx::Update_Mpx_Button();
}
// 30. VIZ mode buttons, probe panels, multi-dimensional parameters.
void Refresh_Multi_Dimensional_Panels() { Refresh_MD_Panels(); }
// 31. IQ acquisition and beam-field panels, extraction panel, sync-signal panel.
void Refresh_IQ_Beam_Field_Extraction_And_Sync_Panels() { Tools_Refresh::IQ_Beam_Field_Extraction_And_Sync_Panels(); }
// 32. Fast-access panels.
// The parameter panel first; the multi-dimensional one replaces it in a VIZ mode
// (neither is shown in assisted mode).
void Refresh_Fast_Access_Panels() {
  Params::Refresh_Fast_Access_Para();
  if (!Assisted_Mode) Refresh_MD_Fast_Access_Panel();
}

// 33. Help menu, 35 pixels per button; "Demo / tutorial" on the models below 4000.
void Refresh_Help_Menu() {
  constexpr int Pitch = 35;
  Set_Top(Panels::Host_Control("Btn_Orva_Info"), 10);
  Set_Top(Panels::Host_Control("Btn_Open_user_Manual"), 45);
  const bool Demo = Kel_Model < 4000;
  auto* Btn_Demo = Panels::Host_Control("Btn_DemoTutorial");
  Set_Visible(Btn_Demo, Demo);
  if (Demo) Set_Top(Btn_Demo, 70);
  Set_Height(Panels::Host_Control("Pnl_Help"), (Demo ? 3 : 2) * Pitch + 20);
}

// A refresh under way. Hiding and showing a panel under the pointer makes the window
// system tell the panels around it that the pointer entered or left them, at once,
// inside the refresh; a panel whose leave refreshes the window (the recorder bar, the
// PRF panel) would run the refresh again from there, which hides and shows the same
// panel again: a refresh calling itself until the stack runs out. The refresh under
// way sets every control from the state anyway: one asked inside it does nothing.
bool Refresh_Running = false;

// The refresh's hold on the reconfiguration guard and the command code: both are
// given back as found on every way out. A close asked meanwhile is never undone, nor
// a command a handler posted meanwhile (a click handled in a pump inside the refresh:
// the menu it closes handles the pending messages); what the refresh's own writes set
// off is.
class TRefresh_Frame {
 public:
  TRefresh_Frame()
      : Guard_Saved(Initialize_In_Progress), Execution_Code_Saved(Execution_Code), Posted_Saved(Posted_Commands()) {
    Initialize_In_Progress = true;
    Refresh_Running = true;
  }
  ~TRefresh_Frame() {
    const TPosted_Commands Posted = Posted_Commands();
    if (Execution_Code != 1) Execution_Code = Posted.Count != Posted_Saved.Count ? Posted.Last : Execution_Code_Saved;
    Initialize_In_Progress = Guard_Saved;
    Refresh_Running = false;
  }
  TRefresh_Frame(const TRefresh_Frame&) = delete;
  TRefresh_Frame& operator=(const TRefresh_Frame&) = delete;

 private:
  const Boolean Guard_Saved;
  const Integer Execution_Code_Saved;
  const TPosted_Commands Posted_Saved;
};

}  // namespace

void Update_Button_Value() {
  // The window keeps its form values until the start-up is over.
  if (Main_Initialize || Refresh_Running) return;
  TRefresh_Frame Frame;
  Keep_Floating_Panels_Inside();
  Refresh_Plot_Colour_Buttons();
  Refresh_Info_Panel();
  Refresh_Signal_Simulation_Panel();
  Refresh_Channel_Strip();
  Refresh_File_Menu();
  Refresh_Menu_Bar();
  Refresh_Gate_Spectrum_Panel();
  Refresh_Time_Trace_And_Histogram_Panels();
  Refresh_Assisted_Mode_Switch();
  Refresh_Display_Options();
  Refresh_Prf_Floating_Panel();
  Refresh_Recording_Options();
  Refresh_Parameters_Menu();
  Refresh_Compute_Menus();
  Refresh_Display_Menu();
  Refresh_Filters_Menu();
  Refresh_Aliasing_Panel();
  Refresh_Assisted_Parameters_Panel();
  Refresh_Locked_Prf_And_Auto_Tgc_Warnings();
  Refresh_Trigger_Panel();
  Refresh_Operating_Parameters_Panel();
  Refresh_Tgc_Panel();
  Refresh_Ascii_Options();
  Refresh_Artefact_Search_Panel();
  Refresh_Cursor_Menu();
  Refresh_Tools_Menu();
  Refresh_Sound_Speed_Panel();
  Refresh_Mpx_Panels();
  Refresh_Multi_Dimensional_Panels();
  Refresh_IQ_Beam_Field_Extraction_And_Sync_Panels();
  Refresh_Fast_Access_Panels();
  Refresh_Help_Menu();
  // A panel this refresh (or the command before it) opened leaves the commands free.
  Place_Panels_Just_Opened();
}

}  // namespace Affi_Kel
