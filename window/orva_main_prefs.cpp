// The Preferences menu's handlers (see orva_main_prefs.h). Directories keep the case
// the operator typed or chose: on this system the case names another folder.
#include "window/orva_main_prefs.h"

#include "engine/Kel_Init.h"
#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"
#include "window/orva_main_trigger_tgc.h"

using namespace Orva_Data;

namespace Preferences_Panels {

// Default chooser: the browse control is found by the button's name, and a missing control returns
// false. The control opens on Dir with its file list hidden. Dir is overwritten only when the
// operator confirms, so on cancel or failure the caller's value stays as given.
std::function<bool(const String& Browse_Button, String& Dir)> Choose_Directory = [](const String& Name, String& Dir) {
  auto* B = Panels::Host_Control<TNy_Browse>(Name);
  if (!B) return false;
  B->SetSelected_Directory(Dir);
  B->SetShow_Files_List(false);
  B->Open_Fiche_Browse();
  if (B->Canceled()) return false;
  Dir = B->Selected_Directory();
  return true;
};

// The dialog is static, so one dialog is built on first use and shared by every call. It opens on
// Color, and Color changes only when Execute reports a choice.
std::function<bool(TColor& Color)> Choose_Colour = [](TColor& Color) {
  static TColorDialog Dialog;
  Dialog.SetColor(Color);
  if (!Dialog.Execute()) return false;
  Color = Dialog.Color();
  return true;
};

namespace {

template <class T = TControl>
T* Get(const String& Name) {
  return Panels::Host_Control<T>(Name);
}
// Push buttons here act as momentary: the handler sets them off again. Senders that are not
// buttons are ignored.
void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
// A sender that is not a TNy_Button reads as off.
bool Is_On(TObject* Sender) {
  const auto* B = dynamic_cast<TNy_Button*>(Sender);
  return B && B->Status() == Btn_On;
}
// A sender that is not a value button yields 0, which the handlers below then store as their
// value.
int Int_Value(TObject* Sender) {
  const auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->IntValue() : 0;
}
void Refresh() { Affi_Kel::Update_Button_Value(); }
// Sets or clears bit n alone: W=5 (101), n=1, V=true gives 7; W=5, n=0, V=false gives 4.
void Set_Bit(Integer& W, int n, bool V) { W = V ? (W | (Integer{1} << n)) : (W & ~(Integer{1} << n)); }
String Edit_Text(const String& Name) {
  const auto* E = Get<TEdit>(Name);
  return E ? E->Text() : String();
}
void Set_Edit(const String& Name, const String& Text) {
  if (auto* E = Get<TEdit>(Name)) E->SetText(Text);
}
void Show(const String& Name, bool V) {
  if (auto* C = Get(Name)) C->SetVisible(V);
}
void Show_Write_Directory(bool V) {
  for (const char* N : {"Edit_Write_Dir", "Lbl_Write_Dir_Title", "Btn_Browse_Write_Dir"}) Show(N, V);
}
// Callers here treat a result of 1 as the Accept (fifth) button, for example "Yes".
int Message(const String& Title, const String& Msg1, const String& Msg2, const String& Cancel, const String& Accept) {
  return Info::Show_Info(Title, Msg1, Msg2, Cancel, Accept);
}
// A directory the configuration file cannot hold whole is refused (a shortened path
// would name another folder).
bool Fits(const String& Dir) {
  // The length is the String's size, compared against the limit the trigger/TGC panels use for
  // directories.
  if (Dir.size() <= Trigger_Tgc_Panels::Max_Directory_Bytes) return true;
  Message("Warning", "The directory name is too long", "(128 characters at most)", "", "Continue");
  return false;
}

// ---- assisted mode ----

void Btn_Assisted_ModeChange_State(TObject* Sender) {
  // Bit 2 of Mpx_Mode is the same test that MD_Mode makes in the services file. On refusal the
  // button goes back off and neither the mode nor the menu changes.
  if ((Mpx_Mode & 4) != 0) {
    Message("Sorry", "The assisted is not available in VIZ 2D/3D mode", "", "", "Continue");
    Back_Off(Sender);
    return;
  }
  if (Measured_Data == 32) {
    Message("Sorry", "The assisted is not available if gate spectrum", "is selected", "", "Continue");
    Back_Off(Sender);
    return;
  }
  // Toggles the mode. When switching on with Tgc_Mode not 2, the operator may set it to 2.
  // Assisted mode turns on whatever the answer.
  if (Assisted_Mode) {
    Assisted_Mode = false;
  } else {
    if (Tgc_Mode != 2 &&
        Message("Warning", "The TGC is not in auto mode", "Do you want to return to auto mode?", "No", "Yes") == 1)
      Tgc_Mode = 2;
    Assisted_Mode = true;
  }
  // Leave the menu, refresh the displayed values, then post a reconfiguration so the engine picks
  // up the new mode.
  Panels::Leave_Current_Menu();
  Refresh();
  Post_Reconfigure();
}

// ---- record options ----

void Btn_Record_OptionsChange_State(TObject* Sender) {
  // Fills the panel from the globals. When read and write are the same, the write boxes are
  // hidden, Edit_Write_Dir_2 mirrors the read box, and the write global is overwritten with the
  // read one.
  Back_Off(Sender);
  Set_Edit("Edit_Read_Dir", Data_Read_Directory);
  if (Same_Read_Write_Dir) {
    Show_Write_Directory(false);
    Set_Edit("Edit_Write_Dir_2", Edit_Text("Edit_Read_Dir"));
    Data_Write_Directory = Data_Read_Directory;
    if (auto* B = Get<TNy_Button>("Btn_Same_Read_Write_Dir")) B->SetStatus(Btn_On);
  } else {
    Show_Write_Directory(true);
    Set_Edit("Edit_Write_Dir", Data_Write_Directory);
    if (auto* B = Get<TNy_Button>("Btn_Same_Read_Write_Dir")) B->SetStatus(Btn_Off);
  }
  Set_Edit("Edit_Usf_Dir", Usf_Directory);
  if (auto* P = Get<TNy_Panel>("Pnl_Record_Options")) Panels::Open_Panel(P);
  Post_Reconfigure();
}

// If the mouse is forced into a panel, it is released for the chooser and forced back afterwards,
// whatever the outcome. Global and its box change only when a directory was chosen and Fits
// accepts it.
void Browse(TObject* Sender, String& Global, const char* Edit) {
  Back_Off(Sender);
  TNy_Panel* Holder = Mouse_Is_Forced_In_A_Panel ? Panel_In_Which_Mouse_Is_Forced : nullptr;
  if (Holder) Panels::Free_Mouse_From_Panel();
  String Dir = Global;
  const auto* C = dynamic_cast<TComponent*>(Sender);
  // The sender's own name selects which browse control the chooser opens.
  if (Choose_Directory(C ? C->Name() : String(), Dir) && Fits(Dir)) {
    Global = Dir;
    Set_Edit(Edit, Dir);
    // The second write box mirrors the first, so both show the new write directory.
    if (String(Edit) == "Edit_Write_Dir") Set_Edit("Edit_Write_Dir_2", Dir);
  }
  if (Holder) Panels::Force_Mouse_In_Panel(Holder);
  Refresh();
}

// Unchecking shows the write boxes, seeded with the read box's text so the operator starts from
// the read directory.
void Btn_Same_Read_Write_DirChange_State(TObject* Sender) {
  Same_Read_Write_Dir = Is_On(Sender);
  Show_Write_Directory(!Same_Read_Write_Dir);
  if (!Same_Read_Write_Dir) Set_Edit("Edit_Write_Dir", Edit_Text("Edit_Read_Dir"));
}

void Btn_Same_Default_DirChange_State(TObject* Sender) { Same_Default_Dir = Is_On(Sender); }

// One directory of the record options, typed in the box Edit, In_Force the one in use.
// Taken: it exists or has just been created. Kept: the operator declined to create
// it, so the directory in use stays and the box shows it again (when the box already
// held it, nothing more is asked: the panel may close on it). Stop: refused.
enum class TDir_Check { Taken, Kept, Stop };
// Length is checked first, so an over-long path is never created. Shown records that a message
// needed the operator's attention.
TDir_Check Check_Directory(const String& Dir, const String& In_Force, const char* Edit, const String& What,
                           bool& Shown) {
  if (!Fits(Dir)) {
    Shown = true;
    return TDir_Check::Stop;
  }
  if (DirectoryExists(Dir)) return TDir_Check::Taken;
  if (Message("Warning", "The selected " + What + " directory does not exists", "Do you want to create it?", "No",
              "Yes") != 1) {
    if (Dir != In_Force) Shown = true;
    Set_Edit(Edit, In_Force);
    return TDir_Check::Kept;
  }
  Shown = true;
  // ForceDirectories creates the missing levels of the path as well.
  if (!ForceDirectories(Dir)) {
    Message("Error", "Unable to create the new directory", "", "", "Continue");
    return TDir_Check::Stop;
  }
  Message("The selected directory has been created", "", "", "", "Continue");
  return TDir_Check::Taken;
}

// One directory box of the panel into its global; false to stop.
bool Take_Directory(const char* Edit, String& Global, const String& What, bool& Shown) {
  const String Typed = Edit_Text(Edit);
  // Every enumerator returns inside the switch; the return after it is reached only for a value
  // outside the enum.
  switch (Check_Directory(Typed, Global, Edit, What, Shown)) {
    case TDir_Check::Taken: Global = Typed; return true;
    case TDir_Check::Kept: return true;
    case TDir_Check::Stop: return false;
  }
  return false;
}

// "Done": true when the panel may close, that is when every directory exists (or the
// one in use was kept) and no message was needed; a message leaves it open, and
// "Done" again closes it.
bool Record_Options_Done() {
  bool Shown = false;
  // Directories are taken in order: read, write, probes. The first Stop aborts, but directories
  // taken before it are already stored in their globals.
  if (!Take_Directory("Edit_Read_Dir", Data_Read_Directory, "read", Shown)) return false;
  if (!Same_Read_Write_Dir) {
    if (!Take_Directory("Edit_Write_Dir", Data_Write_Directory, "write", Shown)) return false;
  } else {
    // With one shared directory, the write box is ignored and the write global follows the read
    // one just taken.
    Data_Write_Directory = Data_Read_Directory;
  }
  if (!Take_Directory("Edit_Usf_Dir", Usf_Directory, "Ultrasonic probes data", Shown)) return false;
  // Copies both directories and the shared flag into every parameter setting, each directory
  // written with a size of 128.
  if (Same_Default_Dir) {
    for (TPara_Setting& S : Orva_Cfg.Para_Setting) {
      Parameter::Store_Short_String(S.Data_Read_Directory.data(), 128, Data_Read_Directory);
      Parameter::Store_Short_String(S.Data_Write_Directory.data(), 128, Data_Write_Directory);
      S.Same_Read_Write_Dir = Same_Read_Write_Dir;
    }
  }
  return !Shown;
}

void Btn_Pnl_Options_Rec_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  // 1 lets the panel close; 0 keeps it open so the operator can see or correct the message.
  Exit_Panel = Record_Options_Done() ? 1 : 0;
}

// ---- value buttons ----

void Btn_Record_Pref_PreRecordNewValue(TObject* Sender) {
  // Negative entries are stored as 0.
  Pre_Recorded_Nb_Profiles = std::max(Int_Value(Sender), 0);
  Refresh();
}

// A model 5000 group's block holds whole sets of its channels: a count that is not a
// multiple of them is raised to the next multiple, and the operator told.
void Btn_Memory_SizeNewValue(TObject* Sender) {
  // G is (group mode & 3) + 1, that is 1 to 4. With V=10 and G=4, 10 % 4 = 2, so V becomes 12 and
  // the operator is told. Other models, functions or groups take V as typed.
  int V = Int_Value(Sender);
  bool Raised = false;
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4) {
    const int G = (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
    Raised = V % G != 0;
    if (Raised) V += G - V % G;
  }
  Nb_Profiles_Max_In_Block = V;
  Refresh();
  if (Raised) Kel_Init::Tell_Recorded_Profiles_Updated(V);
}

void Btn_Skip_ProfilesNewValue(TObject* Sender) {
  const int N = Int_Value(Sender);
  // A count N > 0 is stored as 2N+1 (N=3 gives 7); 0 or less gives 0.
  Skip_Profiles = N > 0 ? 2 * N + 1 : 0;
  Refresh();
}

void Btn_KEL4000_Interog_PeriodeNewValue(TObject* Sender) {
  Interog_Periode_ms = Int_Value(Sender);
  Refresh();
}
void Btn_Adapt_PRF_StepNewValue(TObject* Sender) { Adapt_PRF_Step = Int_Value(Sender); }
void Btn_Freq_Emi_IncrNewValue(TObject* Sender) { Freq_Emi_Incr = Int_Value(Sender); }

// ---- two-state options ----

void Btn_Never_Warn_RemoveChange_State(TObject* Sender) { Set_Bit(Display_Info_Byte, 0, Is_On(Sender)); }
// Bits 0, 1 and 2 of Display_Info_Byte hold the three options. Only bits 1 and 2 change what is
// shown, so only they refresh.
void Btn_Show_Flt_PRF_PnlChange_State(TObject* Sender) {
  Set_Bit(Display_Info_Byte, 1, Is_On(Sender));
  Refresh();
}
void Btn_Show_Fast_Access_Para_PnlChange_State(TObject* Sender) {
  Set_Bit(Display_Info_Byte, 2, Is_On(Sender));
  Refresh();
}

// ---- options panel and colours ----

int Chosen_Channel() {
  // Converts the 0-based combo index to a channel 1..16. A missing combo, or an index of -1 or
  // above 15, falls back to channel 1; for example, index 15 gives channel 16.
  const auto* C = Get<TComboBox>("Combo_CurveColor");
  const int k = C ? C->ItemIndex() + 1 : 1;
  return k >= 1 && k <= 16 ? k : 1;
}
// The button face takes the channel's colour, and its caption colour is derived from that same
// colour.
void Draw_Curve_Colour_Button() {
  if (auto* B = Get<TNy_Button>("Btn_CurveColor")) {
    const auto C = static_cast<TColor>(Color_Channel[static_cast<std::size_t>(Chosen_Channel())]);
    B->SetColor_Button_Off(C);
    B->SetCaption_Color(Ny_Readable_Caption_Color(C));
  }
}

// The options panel always opens on channel 1 of the curve-colour list.
void Btn_OptionsChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (auto* C = Get<TComboBox>("Combo_CurveColor")) C->SetItemIndex(0);
  Draw_Curve_Colour_Button();
  if (auto* P = Get<TNy_Panel>("Pnl_Options_Preferences")) Panels::Open_Panel(P);
  Post_Reconfigure();
}

// No check is needed here: the options panel always closes.
void Btn_Pnl_Options_Pref_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}

// Follows the same mouse release and re-force pattern as Browse. Target goes through TColor, so
// globals of another colour type can be edited too. Target is unchanged on cancel.
template <class TColour>
void Pick_Colour(TObject* Sender, TColour& Target) {
  Back_Off(Sender);
  TNy_Panel* Holder = Mouse_Is_Forced_In_A_Panel ? Panel_In_Which_Mouse_Is_Forced : nullptr;
  if (Holder) Panels::Free_Mouse_From_Panel();
  TColor C = static_cast<TColor>(Target);
  if (Choose_Colour(C)) Target = static_cast<TColour>(C);
  if (Holder) Panels::Force_Mouse_In_Panel(Holder);
  Refresh();
}

// Redraws the button so its face shows the colour just chosen.
void Btn_CurveColorChange_State(TObject* Sender) {
  Pick_Colour(Sender, Color_Channel[static_cast<std::size_t>(Chosen_Channel())]);
  Draw_Curve_Colour_Button();
}
void Combo_CurveColorChange(TObject*) { Draw_Curve_Colour_Button(); }

}  // namespace

// Captureless lambdas convert to the plain function pointer On takes. The names must match the
// form's bindings exactly, including the "CLick" spelling.
void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const char* Name, void (*Fn)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Fn)); };
  On("Btn_Assisted_ModeChange_State", Btn_Assisted_ModeChange_State);
  On("Btn_Record_OptionsChange_State", Btn_Record_OptionsChange_State);
  On("Btn_OptionsChange_State", Btn_OptionsChange_State);
  On("Btn_Browse_Read_DirCLick", [](TObject* S) { Browse(S, Data_Read_Directory, "Edit_Read_Dir"); });
  On("Btn_Browse_Write_DirCLick", [](TObject* S) { Browse(S, Data_Write_Directory, "Edit_Write_Dir"); });
  On("Btn_Browse_Usf_DirCLick", [](TObject* S) { Browse(S, Usf_Directory, "Edit_Usf_Dir"); });
  On("Btn_Record_Pref_PreRecordNewValue", Btn_Record_Pref_PreRecordNewValue);
  On("Btn_Memory_SizeNewValue", Btn_Memory_SizeNewValue);
  On("Btn_Skip_ProfilesNewValue", Btn_Skip_ProfilesNewValue);
  On("Btn_KEL4000_Interog_PeriodeNewValue", Btn_KEL4000_Interog_PeriodeNewValue);
  On("Btn_Never_Warn_RemoveChange_State", Btn_Never_Warn_RemoveChange_State);
  On("Btn_Show_Flt_PRF_PnlChange_State", Btn_Show_Flt_PRF_PnlChange_State);
  On("Btn_Show_Fast_Access_Para_PnlChange_State", Btn_Show_Fast_Access_Para_PnlChange_State);
  On("Btn_Adapt_PRF_StepNewValue", Btn_Adapt_PRF_StepNewValue);
  On("Btn_Freq_Emi_IncrNewValue", Btn_Freq_Emi_IncrNewValue);
  On("Btn_Same_Default_DirChange_State", Btn_Same_Default_DirChange_State);
  On("Btn_Same_Read_Write_DirChange_State", Btn_Same_Read_Write_DirChange_State);
  On("Btn_BackgroundColorChange_State", [](TObject* S) { Pick_Colour(S, Profil_Plot_Color_Ground); });
  On("Btn_AxeColorChange_State", [](TObject* S) { Pick_Colour(S, Profil_Plot_Color_Axe); });
  On("Btn_TextColorChange_State", [](TObject* S) { Pick_Colour(S, Profil_Plot_Color_Text); });
  On("Btn_CurveColorChange_State", Btn_CurveColorChange_State);
  On("Combo_CurveColorChange", Combo_CurveColorChange);
  On("Btn_Pnl_Options_Pref_AcceptChange_State", Btn_Pnl_Options_Pref_AcceptChange_State);
  On("Btn_Pnl_Options_Rec_AcceptChange_State", Btn_Pnl_Options_Rec_AcceptChange_State);
}

}  // namespace Preferences_Panels
