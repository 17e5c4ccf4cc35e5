// The beam-field and sound-speed panels (see orva_main_usf.h). The handlers write the
// globals, call the beam-field tool (engine/Us_Field.h) and ask for a reconfiguration;
// the tool itself shows and hides its panels and keeps the slice list.
#include "window/orva_main_usf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/Us_Field.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Loss_Question.h"
#include "state/Services.h"
#include "window/Affi_Kel.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Usf_Panels {

namespace {

bool Sound_Speed_Left = false;

void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
void Button_Off(const char* Name) {
  if (auto* B = Panels::Host_Control<TNy_Button>(Name)) B->SetStatus(Btn_Off);
}
double Value_Of(TObject* Sender) {
  const auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  return V ? V->Value() : 0.0;
}
void Hide(const char* Name) { Us_Field::Window.Hide_Panel(Name); }
void Hide_Control(const char* Name) {
  if (TControl* C = Panels::Host_Control<TControl>(Name)) C->SetVisible(false);
}
void Refresh() { Affi_Kel::Update_Button_Value(); }

TListBox* Slice_List() { return Panels::Host_Control<TListBox>("List_Usf_Slices"); }
// The depth written in the selected line of the slice list; false when none is
// selected or the line holds no number.
bool Selected_Depth(int& Z) {
  TListBox* L = Slice_List();
  if (!L || L->ItemIndex() < 0 || L->ItemIndex() >= L->Count()) return false;
  return TryStrToInt(Trim(L->Items()->Strings(L->ItemIndex())), Z);
}

// ---- beam-field panel ----

// Slice depth, width and step: a new slice set-up at the new value.
void New_Set_Up() {
  Hide("Pnl_Usf_Main");
  Us_Field::Usf_Ini_Measure();
  Refresh();
  Post_Reconfigure();
}
void Btn_Usf_Slice_DepthNewValue(TObject* Sender) {
  const auto* V = dynamic_cast<TNy_Value_Button*>(Sender);
  USF_Slice_Depth = V ? V->IntValue() : 0;
  New_Set_Up();
}
void Btn_Usf_WidthNewValue(TObject* Sender) {
  Usf_Width = static_cast<Integer>(Round(10 * Value_Of(Sender)));
  New_Set_Up();
}
void Btn_Usf_StepNewValue(TObject* Sender) {
  Usf_Step = static_cast<Integer>(Round(100 * Value_Of(Sender)));
  New_Set_Up();
}
void Btn_Usf_XorgNewValue(TObject* Sender) {
  Usf_Xorg = static_cast<Integer>(Round(10 * Value_Of(Sender)));
  Refresh();
}
void Btn_Usf_YorgNewValue(TObject* Sender) {
  Usf_Yorg = static_cast<Integer>(Round(10 * Value_Of(Sender)));
  Refresh();
}

void Btn_Usf_Add_SliceChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (Us_Field::Usf_Add_Slice() != -1) Post_Reconfigure();
}

// With no slice stored there is nothing to show: the display stays as it is (the
// tool's slice view needs a stored slice).
void Btn_Usf_Show_SlicesChange_State(TObject* Sender) {
  Back_Off(Sender);
  TListBox* L = Slice_List();
  if (L && L->Count() > 0) {
    if (L->ItemIndex() < 0) L->SetItemIndex(0);
    if (int Z = 0; Selected_Depth(Z)) Us_Field::Usf_Select_Slice(Z);
    Usf_Mode = 2;
  }
  Post_Reconfigure();
}

void List_Usf_SlicesClick(TObject*) {
  int Z = 0;
  if (!Selected_Depth(Z)) return;
  Us_Field::Usf_Select_Slice(Z);
  Refresh();
  Post_Reconfigure();
}

void Btn_Usf_Remove_SliceChange_State(TObject* Sender) {
  Back_Off(Sender);
  int Z = 0;
  if (!Selected_Depth(Z)) return;
  Us_Field::Usf_Remove_Slice_if_Exist(Z);
  TListBox* L = Slice_List();
  if (L) L->SetItemIndex(L->Count() - 1);
  if (int Last = 0; Selected_Depth(Last))
    Us_Field::Usf_Select_Slice(Last);
  else
    Usf_Mode = 0;
  Post_Reconfigure();
}

void Show_Mode(TObject* Sender, Integer Mode) {
  Back_Off(Sender);
  Usf_Mode = Mode;
  Post_Reconfigure();
}

// What a cancelled file choice must find again: the store's slices, the saved mark
// and channel 1's block.
struct TTool_State {
  std::vector<std::int32_t> Store;
  bool Saved;
  std::vector<Integer> Block;
  Integer Mode;

  static TTool_State Take() {
    TTool_State S{{}, Usf_Saved_Done, {}, Usf_Mode};
    if (const int Used = Us_Field::Usf_Store_Used_Words(); Used >= 0) {
      S.Store.resize(static_cast<std::size_t>(Used) + 1);
      std::memcpy(S.Store.data(), Ptr_Usf_Base, S.Store.size() * 4);
    }
    if (Channels_Para_Fct.size() >= Para_Block_Size)
      S.Block.assign(Channels_Para_Fct.begin(), Channels_Para_Fct.begin() + Para_Block_Size);
    return S;
  }
  void Put_Back() const {
    if (!Block.empty() && !std::equal(Block.begin(), Block.end(), Channels_Para_Fct.begin())) {
      std::copy(Block.begin(), Block.end(), Channels_Para_Fct.begin());
      Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
    }
    Usf_Saved_Done = Saved;
    if (Store.empty() || TTool_State::Take().Store == Store) return;
    if (Ptr_Usf_Base == nullptr && Us_Field::Usf_Init() != 0) return;
    std::memcpy(Ptr_Usf_Base, Store.data(), Store.size() * 4);
    Ptr_Usf_Slice = Ptr_Usf_Base + 4 * (Store.size() - 1);
    Us_Field::Usf_Ini_Visualisation();
    Usf_Mode = Store.size() > 1 ? Mode : 0;
    Usf_Saved_Done = Saved;
  }
};

void Btn_Usf_RecallChange_State(TObject* Sender) {
  Back_Off(Sender);
  // Unsaved slices: the question of leaving the tool comes first.
  if (!Usf_Saved_Done && Us_Field::Usf_Store_Used_Words() > 0 &&
      Services::Ask_Before_Loss("WARNING", "The current data has not been saved", "Would you like to exit anyway?",
                               "No", "Yes") != 1)
    return;
  const TTool_State Before = TTool_State::Take();
  Hide("Pnl_Usf_Main");
  Hide_Control("Btn_Pnl_GetFile_Accept");
  Read_Only_Settings = false;
  Button_Off("Btn_GetFile_preview");
  GetFile_Preview = false;
  Exit_Panel = 0;
  // Whether the file panel read a file: the panel's own answer is gone once it has
  // closed (the panels under it take Exit_Panel back).
  auto& File = Services::File;
  const auto Reader = File.Read_UFD_File;
  int Read = 1;
  File.Read_UFD_File = [&Read, Reader] { return Read = Reader(); };
  File.Select_File_To_Read();
  File.Read_UFD_File = Reader;
  if (Read == 0) return;  // the file's slices listed under its name
  // Cancelled, or the file could not be read: the tool as it was, its panel back, a
  // restart.
  Before.Put_Back();
  // The file choice's cancel has started the tool again, its panel shown: shown once.
  const TControl* Main = Panels::Host_Control<TControl>("Pnl_Usf_Main");
  if (!Main || !Main->Visible()) Us_Field::Window.Show_Panel("Pnl_Usf_Main");
  Post_Reconfigure();
}

void Btn_Usf_SaveChange_State(TObject* Sender) {
  Back_Off(Sender);
  Hide("Pnl_Usf_Main");
  Hide_Control("Btn_Pnl_GetFile_Accept");
  Read_Only_Settings = false;
  // Only a complete write marks the slices saved.
  if (Services::File.Store_Measure_Settings() == 0) Usf_Saved_Done = true;
  Post_Reconfigure();
}

void Btn_Usf_ExitChange_State(TObject* Sender) {
  Back_Off(Sender);
  if (Us_Field::Usf_Exit() != 0) return;
  Parameter::Recall_Saved_Kel_State();
  Post_Reconfigure();
}

void Lbl_Usf_AddDblClick(TObject*) {
  if (Measured_Data == 6 && Usf_Mode == 1) Us_Field::Usf_Add_Point();
}

void Btn_Usf_Measure_CancelChange_State(TObject* Sender) {
  Back_Off(Sender);
  Us_Field::Usf_Remove_Slice_if_Exist(-static_cast<int>(USF_Slice_Depth));
  Hide("Pnl_Usf_Reduced");
  Us_Field::Usf_Ini_Measure();
  Post_Reconfigure();
}

// ---- sound-speed panel ----

void Sound_Speed_View(Integer Mode) {
  Sound_Speed_Mode_Fct = Mode;
  Post_Reconfigure();
}

void Leave_Sound_Speed(bool Keep) {
  Button_Off("Btn_Sound_Speed_Exit");
  // Without a measure the speed in force stays (the gate spacing divides by it).
  if (Keep && Computed_Sound_Speed > 0) Sound_Speed = Computed_Sound_Speed;
  Hide_Control("Pnl_Sound_Speed_2");  // shown by the refresh, never stacked
  Sound_Speed_Left = true;
  Post_Reconfigure();
}

}  // namespace

bool Sound_Speed_Panel_Left() { return Sound_Speed_Left; }
void Sound_Speed_Replay_Ended() { Sound_Speed_Left = false; }

void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const char* Name, void (*Fn)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Fn)); };
  auto Do = [&B](const char* Name, std::function<void(TObject*)> Fn) {
    B.RegisterHandler(Name, TNotifyEvent(std::move(Fn)));
  };
  On("Btn_Usf_Slice_DepthNewValue", Btn_Usf_Slice_DepthNewValue);
  On("Btn_Usf_WidthNewValue", Btn_Usf_WidthNewValue);
  On("Btn_Usf_StepNewValue", Btn_Usf_StepNewValue);
  On("Btn_Usf_XorgNewValue", Btn_Usf_XorgNewValue);
  On("Btn_Usf_YorgNewValue", Btn_Usf_YorgNewValue);
  On("List_Usf_SlicesClick", List_Usf_SlicesClick);
  On("Btn_Usf_Add_SliceChange_State", Btn_Usf_Add_SliceChange_State);
  On("Btn_Usf_Remove_SliceChange_State", Btn_Usf_Remove_SliceChange_State);
  On("Btn_Usf_Show_SlicesChange_State", Btn_Usf_Show_SlicesChange_State);
  Do("Btn_Usf_Show_DivChange_State", [](TObject* S) { Show_Mode(S, 3); });
  Do("Btn_Usf_Show_atteChange_State", [](TObject* S) { Show_Mode(S, 4); });
  On("Btn_Usf_SaveChange_State", Btn_Usf_SaveChange_State);
  On("Btn_Usf_RecallChange_State", Btn_Usf_RecallChange_State);
  // The general parameters button's own action: the parameter panel (command 16).
  Do("Btn_Usf_ParametersChange_State", [](TObject* S) {
    Back_Off(S);
    Post_Command(16);
  });
  On("Btn_Usf_ExitChange_State", Btn_Usf_ExitChange_State);
  On("Lbl_Usf_AddDblClick", Lbl_Usf_AddDblClick);
  On("Btn_Usf_Measure_CancelChange_State", Btn_Usf_Measure_CancelChange_State);
  Do("Btn_Sound_Speed_Show_EchoChange_State", [](TObject*) { Sound_Speed_View(1); });
  Do("Btn_Sound_Speed_Show_PhaseChange_State", [](TObject*) { Sound_Speed_View(2); });
  Do("Btn_Sound_Speed_Show_MeasuresChange_State", [](TObject*) { Sound_Speed_View(3); });
  Do("Btn_Sound_Speed_KeepChange_State", [](TObject*) { Leave_Sound_Speed(true); });
  Do("Btn_Sound_Speed_ExitChange_State", [](TObject*) { Leave_Sound_Speed(false); });
}

}  // namespace Usf_Panels
