// The settings panel's handlers (see orva_main_settings.h). The command that opens
// the panel sets its title and buttons and reconfigures when it closes.
#include "window/orva_main_settings.h"

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Settings_Panel {

String First_Chars(const String& S, std::size_t N) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < S.size() && n < N; ++n) {
    ++i;
    while (i < S.size() && (static_cast<unsigned char>(S[i]) & 0xC0) == 0x80) ++i;
  }
  return S.substr(0, i);
}

namespace {

constexpr std::size_t Comment_Max = 255;

template <class T = TControl>
T* Get(const String& Name) {
  return Panels::Host_Control<T>(Name);
}
void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
String Comment(int No) {
  return Parameter::Load_Short_String(Orva_Cfg.Para_Setting_Comments[static_cast<std::size_t>(No - 1)].data(),
                                      Comment_Max);
}
String Short_Caption(int No) { return IntToStr(No - 1) + ": " + First_Chars(Comment(No), 12) + "..."; }
int Startup_Choice() {
  const auto* C = Get<TComboBox>("Combo_Settings_Startup");
  const int i = C ? C->ItemIndex() : -1;
  return i >= 0 && i <= 9 ? i + 1 : 0;  // 0: none chosen
}
// The start-up setting from the list; with nothing chosen the old one stays.
void Take_Startup_Choice() {
  if (const int S = Startup_Choice(); S >= 1) Orva_Cfg.Current_Used_Setting = S;
}

bool Writing_Memo = false;

}  // namespace

void Init_Affi_SaveRecall_Settings() {
  // Every button names its setting, none is on; the chosen one is on below.
  for (int k = 1; k <= 9; ++k)
    if (auto* B = Get<TNy_Button>("Btn_Save_Para_" + IntToStr(k))) {
      B->SetStatus(Btn_Off);
      B->SetCaption(Short_Caption(k + 1));
    }
  const int No = Selected_Setting.No;
  Selected_Setting.On_Button = No >= 2 && No <= 10 ? Get<TNy_Button>("Btn_Save_Para_" + IntToStr(No - 1)) : nullptr;
  if (Selected_Setting.On_Button) Selected_Setting.On_Button->SetStatus(Btn_On);
  // The description is the chosen setting's; with none chosen, none is shown (a text
  // left from an earlier choice would pass for a choice that "Do Recall" refuses).
  const String Shown = Selected_Setting.On_Button ? Comment(No) : String();
  if (auto* M = Get<TMemo>("Memo_Pnl_Save_Para")) {
    M->SetReadOnly(!Selected_Setting.On_Button);  // a description belongs to a setting
    if (M->Text() != Shown) {
      Writing_Memo = true;
      M->SetText(Shown);
      Writing_Memo = false;
    }
  }
  if (auto* C = Get<TComboBox>("Combo_Settings_Startup")) {
    std::vector<String> Items{"Last ORVA state"};
    for (int s = 2; s <= 10; ++s) Items.push_back(Short_Caption(s));
    C->SetItems(Items);
    C->SetItemIndex(Orva_Cfg.Current_Used_Setting - 1);
  }
}

namespace {

void Btn_Save_ParaChange_State(TObject* Sender, int k) {
  (void)Sender;
  Selected_Setting.No = k + 1;
  Init_Affi_SaveRecall_Settings();
}

void Memo_Pnl_Save_ParaChange(TObject* Sender) {
  if (Writing_Memo) return;
  auto* M = dynamic_cast<TMemo*>(Sender);
  if (!M) return;
  String T = M->Text();
  if (T.size() > Comment_Max) {
    T = First_Chars(T, Comment_Max);
    while (T.size() > Comment_Max) T = First_Chars(T, T.size() - 1);  // the field's bytes
    Writing_Memo = true;
    M->SetText(T);
    Writing_Memo = false;
  }
  if (Selected_Setting.No >= 2 && Selected_Setting.No <= 10)
    Parameter::Store_Short_String(Orva_Cfg.Para_Setting_Comments[static_cast<std::size_t>(Selected_Setting.No - 1)].data(),
                                  Comment_Max, T);
  Init_Affi_SaveRecall_Settings();
}

TNy_Panel* Mouse_Holder = nullptr;
void Combo_Settings_StartupDropDown(TObject*) {
  Mouse_Holder = Mouse_Is_Forced_In_A_Panel ? Panel_In_Which_Mouse_Is_Forced : nullptr;
  if (Mouse_Holder) Panels::Free_Mouse_From_Panel();
}
void Combo_Settings_StartupCloseUp(TObject*) {
  if (Mouse_Holder) Panels::Force_Mouse_In_Panel(Mouse_Holder);
  Mouse_Holder = nullptr;
}

void Btn_Pnl_Setting_Save_ExitChange_State(TObject* Sender) {
  Back_Off(Sender);
  Take_Startup_Choice();
  Exit_Panel = 1;
}

void Btn_Pnl_Settings_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  const auto* B = dynamic_cast<TNy_Button*>(Sender);
  const bool Save = B && B->Caption() == "Do save";
  const int No = Selected_Setting.No;
  if (No < 2 || No > 10) {
    Info::Show_Info("Warning", " Please select a setting number ....", "", "", "Continue");
    Exit_Panel = 0;
    return;
  }
  if (Save) {
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    Parameter::Write_Current_Para_Fct_On_Setting(No);
    Take_Startup_Choice();
  } else {
    Parameter::Read_Current_Para_Fct_From_Setting(No);
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  }
  Exit_Panel = 1;
}

// "Recall from file": the parameters of a data file become the current ones. The
// state pushed before the file panel is dropped once the file's parameters are taken,
// recalled when they are refused; a cancelled file panel recalls it itself.
void Btn_Pnl_Settings_From_FileChange_State(TObject* Sender) {
  Back_Off(Sender);
  Panels::Free_Mouse_From_Panel();
  if (auto* P = Get("Pnl_Settings_Save_Recall")) P->SetVisible(false);
  const Integer Depth = Save_Kel_State_Counter;
  const bool Live = !Cine_Mode;
  if (Live) Parameter::Save_Current_Kel_State();
  Read_Only_Settings = true;
  const Integer Kel_Model_Saved = Kel_Model;
  Services::File.Select_File_To_Read();
  if (Live && Save_Kel_State_Counter > Depth) {
    if (Kel_Model != Kel_Model_Saved) {
      const String Model = Kel_Model == 3000   ? "a KEL3000"
                           : Kel_Model == 3010 ? "a KEL3010"
                           : Kel_Model == 4000 ? "a KEL4000"
                           : Kel_Model == 5000 ? "a KEL5000"
                                               : "a KEL" + IntToStr(Kel_Model);
      Info::Show_Info("Settings can not be used", "The selected file comes from ", Model, "", "Continue");
      Kel_Model = Kel_Model_Saved;
      Parameter::Recall_Saved_Kel_State();
    } else {
      --Save_Kel_State_Counter;  // the file's parameters are kept
    }
  }
  Mpx_Mode &= ~((Integer{1} << 1) | (Integer{1} << 30));
  Exit_Panel = 1;
}

}  // namespace

void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const String& Name, std::function<void(TObject*)> Fn) { B.RegisterHandler(Name, TNotifyEvent(std::move(Fn))); };
  for (int k = 1; k <= 9; ++k)
    On("Btn_Save_Para_" + IntToStr(k) + "Change_State", [k](TObject* S) { Btn_Save_ParaChange_State(S, k); });
  On("Memo_Pnl_Save_ParaChange", Memo_Pnl_Save_ParaChange);
  On("Combo_Settings_StartupDropDown", Combo_Settings_StartupDropDown);
  On("Combo_Settings_StartupCloseUp", Combo_Settings_StartupCloseUp);
  On("Btn_Pnl_Setting_Save_ExitChange_State", Btn_Pnl_Setting_Save_ExitChange_State);
  On("Btn_Pnl_Settings_AcceptChange_State", Btn_Pnl_Settings_AcceptChange_State);
  On("Btn_Pnl_Settings_From_FileChange_State", Btn_Pnl_Settings_From_FileChange_State);
}

}  // namespace Settings_Panel
