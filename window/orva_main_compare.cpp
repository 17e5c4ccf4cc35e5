// The operator window's comparison panel (command strip, legend strip and legend
// editor), the comparison's selection on the file panel and the File menu's
// "Compare profiles".
#include "window/orva_main_compare.h"

#include "files/Compare.h"
#include "files/File_Browse.h"
#include "files/RW_Settings.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace Compare_Panel {

namespace {

template <class T>
T* Ctl(const char* Name) {
  return Panels::Host_Control<T>(Name);
}

void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}

void Show(const char* Name, bool V) {
  if (auto* C = Ctl<TControl>(Name)) C->SetVisible(V);
}

void Preview_Button_Enabled(bool V) {
  if (auto* B = Ctl<TNy_Button>("Btn_GetFile_preview")) B->SetDisabled(!V);
}

enum class TAdd_Mode { New, New_IQ, Add };

// "New comparison", "New IQ comparison" and "Add Curve": the file panel picks data
// files until one becomes a curve or the panel is left; a failed attempt, and leaving,
// put the curves back as they were.
void Add_Curves(TAdd_Mode Mode) {
  if (Mode == TAdd_Mode::Add && Compare::First_Free_Slot() == 0) {
    Services::Info.Show_Info("Error", "The comparison already holds ten curves", "Remove a curve first", "",
                             "Continue");
    Exit_Panel = 0;
    return;
  }
  GetFile_Preview = true;
  Preview_Button_Enabled(false);
  CompPro_Mode |= 2;
  if (Mode == TAdd_Mode::New) CompPro_Mode &= ~Integer{16};
  if (Mode == TAdd_Mode::New_IQ) CompPro_Mode |= 16;
  Read_Only_Settings = false;
  Compare::CompPro_Saved = Compare::CompPro;
  for (;;) {
    if (Mode == TAdd_Mode::Add) Read_Only_Settings = false;
    if (RW_Settings::Select_File_To_Read() != 1) break;
    if (Mode != TAdd_Mode::Add)
      for (int i = 1; i <= Compare::Nb_Slots; ++i) Compare::CompPro[static_cast<std::size_t>(i)].No_Curve = -1;
    if (Compare::Add_Curve() == 0) {
      if (Mode != TAdd_Mode::Add) {
        Show("Btn_CompPro_Add", true);
        Show("Btn_CompPro_Save", true);
      }
      Compare::Show_Comp_Curves();
      Preview_Button_Enabled(true);
      Exit_Panel = 0;
      return;
    }
    Compare::CompPro = Compare::CompPro_Saved;
    if (Execution_Code == 1) break;
  }
  Compare::CompPro = Compare::CompPro_Saved;
  Compare::Show_Comp_Curves();
  Preview_Button_Enabled(true);
  Exit_Panel = 0;
}

void Btn_CompPro_GetChange_State(TObject* Sender) {
  Back_Off(Sender);
  CompPro_Mode &= ~Integer{2};
  Read_Only_Settings = false;
  if (RW_Settings::Select_File_To_Read() == 1) {
    Show("Btn_CompPro_Add", true);
    Show("Btn_CompPro_Save", true);
    Compare::Show_Comp_Curves();
  }
  Exit_Panel = 0;
}

void Btn_CompPro_NewChange_State(TObject* Sender) {
  Back_Off(Sender);
  Add_Curves(TAdd_Mode::New);
}

void Btn_CompIQ_NewChange_State(TObject* Sender) {
  Back_Off(Sender);
  Add_Curves(TAdd_Mode::New_IQ);
}

void Btn_CompPro_AddChange_State(TObject* Sender) {
  Back_Off(Sender);
  Add_Curves(TAdd_Mode::Add);
}

void Btn_CompPro_SaveChange_State(TObject* Sender) {
  Back_Off(Sender);
  Compare::Store_Compare();
  Compare::Show_Comp_Curves();
  Exit_Panel = 0;
}

void Btn_CompPro_ExitChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}

void Btn_CompPro_Edit_RemoveChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 2;
}

void Btn_CompPro_Edit_AcceptChange_State(TObject* Sender) {
  Back_Off(Sender);
  Exit_Panel = 1;
}

// File menu: "Compare profiles" posts the comparison command.
void Btn_CompProChange_State(TObject* Sender) {
  Back_Off(Sender);
  Post_Command(11);
}

// The file panel's selection for a comparison curve and an IQ trace. Another channel
// chosen: its curves listed, and the preview's ranges become its own.
void Combo_CompPro_ChannelChange(TObject*) {
  Compare::Comp_Channel_Change();
  File_Browse::Comparison_Channel_Changed();
}

void IQ_Option(TObject* Sender, Integer Bit, bool Set, const char* On, const char* Off) {
  Back_Off(Sender);
  CompPro_Mode = Set ? (CompPro_Mode | Bit) : (CompPro_Mode & ~Bit);
  // The preview of the file described is drawn again for the new choice (it sets the
  // option buttons itself).
  if (const auto* Info = Ctl<TControl>("Pnl_GetFile_Info"); Info && Info->Visible()) {
    File_Browse::Update_Preview_Display();
    return;
  }
  if (auto* B = Ctl<TNy_Button>(On)) B->SetStatus(Btn_On);
  if (auto* B = Ctl<TNy_Button>(Off)) B->SetStatus(Btn_Off);
  Show("Btn_CompIQ_To_Gate", !(CompPro_Mode & 32));
  Show("Btn_CompIQ_To_Prf", (CompPro_Mode & 32) != 0);
}

void Btn_CompIQ_On_GatesChange_State(TObject* S) { IQ_Option(S, 32, false, "Btn_CompIQ_On_Gates", "Btn_CompIQ_On_Prf"); }
void Btn_CompIQ_On_PrfChange_State(TObject* S) { IQ_Option(S, 32, true, "Btn_CompIQ_On_Prf", "Btn_CompIQ_On_Gates"); }
void Btn_CompIQ_Get_IChange_State(TObject* S) { IQ_Option(S, 64, false, "Btn_CompIQ_Get_I", "Btn_CompIQ_Get_Q"); }
void Btn_CompIQ_Get_QChange_State(TObject* S) { IQ_Option(S, 64, true, "Btn_CompIQ_Get_Q", "Btn_CompIQ_Get_I"); }

}  // namespace

void Register_Handlers(TFormBindings& B) {
  auto On = [&B](const String& Name, void (*Handler)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Handler)); };
  On("Btn_CompPro_GetChange_State", &Btn_CompPro_GetChange_State);
  On("Btn_CompPro_NewChange_State", &Btn_CompPro_NewChange_State);
  On("Btn_CompIQ_NewChange_State", &Btn_CompIQ_NewChange_State);
  On("Btn_CompPro_AddChange_State", &Btn_CompPro_AddChange_State);
  On("Btn_CompPro_SaveChange_State", &Btn_CompPro_SaveChange_State);
  On("Btn_CompPro_ExitChange_State", &Btn_CompPro_ExitChange_State);
  On("Btn_CompPro_Edit_RemoveChange_State", &Btn_CompPro_Edit_RemoveChange_State);
  On("Btn_CompPro_Edit_AcceptChange_State", &Btn_CompPro_Edit_AcceptChange_State);
  On("Btn_CompProChange_State", &Btn_CompProChange_State);
  On("Combo_CompPro_ChannelChange", &Combo_CompPro_ChannelChange);
  On("Btn_CompIQ_On_GatesChange_State", &Btn_CompIQ_On_GatesChange_State);
  On("Btn_CompIQ_On_PrfChange_State", &Btn_CompIQ_On_PrfChange_State);
  On("Btn_CompIQ_Get_IChange_State", &Btn_CompIQ_Get_IChange_State);
  On("Btn_CompIQ_Get_QChange_State", &Btn_CompIQ_Get_QChange_State);
}

}  // namespace Compare_Panel

// A legend button: the legend editor opens for its curve; "Accept" keeps the edited
// legend (32 bytes at most), "Remove curve" frees the slot; the comparison is drawn
// again either way.
void TMain_Scr::CompPro_Edit_Curve(TObject* Sender) {
  auto* B = dynamic_cast<TNy_Button*>(Sender);
  if (B == nullptr) return;
  const int Slot = static_cast<int>(B->Tag());
  if (Slot < 1 || Slot > Compare::Nb_Slots) return;
  Compare::No_Curve_Edditing = Slot;
  B->SetStatus(Btn_On);
  if (auto* E = dynamic_cast<TEdit*>(FindComponent("Edit_CompPro_Legende"))) E->SetText(B->Caption());
  const int R = Panels::Open_Panel(dynamic_cast<TNy_Panel*>(FindComponent("Pnl_CompPro_Edit_Legende")));
  Compare::TCompPro& C = Compare::CompPro[static_cast<std::size_t>(Slot)];
  if (R == 1) {
    auto* E = dynamic_cast<TEdit*>(FindComponent("Edit_CompPro_Legende"));
    Compare::Set_Short_String(C.Legende, Compare::Legende_Room, E ? E->Text() : String());
  } else if (R == 2) {
    C.No_Curve = -1;
  }
  if (Orva_Data::Execution_Code == 1) return;
  Compare::Show_Comp_Curves();
  Orva_Data::Exit_Panel = 0;
}
