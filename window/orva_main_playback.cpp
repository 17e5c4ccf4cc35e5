// The playback panel's handlers (see orva_main_playback.h). They only set the replay
// state; the acquisition loop replays. A single step decodes the records shown into
// the display curves itself.
#include "window/orva_main_playback.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/Cine.h"
#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Run_Applic.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "window/Affi_Kel_Cinema.h"
#include "window/orva_main.h"
#include "window/orva_main_settings.h"

using namespace Orva_Data;

namespace Playback_Panel {

int Step_Speed_ms(int P) {
  const int k = (2 * P - 1000) / 100;  // truncated toward zero
  if (k == 0) return 0;
  // k counts tenths of the slider's half-range away from the centre, for example P = 800 gives k =
  // 6 and Round(1000 / 64) = 16 ms, while P = 200 gives -16 ms. Any P from 451 to 549 gives k = 0,
  // which means stopped. The sign gives the direction.
  const int Ms = static_cast<int>(Round(1000.0 / static_cast<double>(1 << std::abs(k))));
  return k < 0 ? -Ms : Ms;
}

String Step_Speed_Text(int P) {
  const int k = (2 * P - 1000) / 100;
  const String Bar = "\u00A6";
  // The text uses the same k as the speed: one '-' per step below the centre before the bar, or
  // one '+' per step above after it. P = 800 gives the bar followed by six '+', and the centre
  // shows the bar alone.
  if (k < 0) return String(static_cast<std::size_t>(-k), '-') + Bar;
  return Bar + String(static_cast<std::size_t>(k), '+');
}

namespace {

template <class T = TControl>
T* Get(const String& Name) {
  // This looks up a named control of the host panel as type T. Every caller checks the result for
  // null, so a missing control is skipped.
  return Panels::Host_Control<T>(Name);
}
void Set_On(const String& Name, bool On) {
  if (auto* B = Get<TNy_Button>(Name)) B->SetStatus(On ? Btn_On : Btn_Off);
}
bool Is_On(const String& Name) {
  const auto* B = Get<TNy_Button>(Name);
  return B && B->Status() == Btn_On;
}
void Usable(const String& Name, bool U) {
  TControl* C = Get(Name);
  // Custom buttons and value buttons keep their own disabled state, and any other control is
  // switched with SetEnabled. A name that finds no control changes nothing.
  if (auto* B = dynamic_cast<TNy_Button*>(C))
    B->SetDisabled(!U);
  else if (auto* V = dynamic_cast<TNy_Value_Button*>(C))
    V->SetDisabled(!U);
  else if (C)
    C->SetEnabled(U);
}
void Back_Off(TObject* Sender) {
  // The button that was clicked is set back to off, so it acts as a momentary push.
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
// Bit 0 of Cine_Run_Mode marks step-by-step replay.
bool Step_Mode() { return (Cine_Run_Mode & 1) != 0; }
void Slider_Text(const String& T) {
  if (auto* S = Get<TNy_Sliding_Bar>("Sliding_Bar_Cinema_Step")) S->SetCursor1_Txt(T);
}
// The time of the profile shown, in seconds: its time stamp read from its own record
// (in milliseconds from the recording's origin, negative for pre-recorded profiles),
// not what the last pass left in TBP_Mean.
String Time_Text(int Decimals) {
  const double Ms = Ptr_Mem_Pro != nullptr ? Uti::Read_Time_From_Origin(Ptr_Mem_Pro) : 0.0;
  return FloatToStrF(Ms / 1000.0, ffFixed, 8, Decimals);
}

int Group_Size() {
  // Only a model 5000 whose function nibble is 1, with a group from 1 to 4, shows several records
  // per step: the low two bits of that group's mode plus one. For example, mode 2 gives 3 records;
  // every other case gives 1.
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4)
    return (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
  return 1;
}

TBlock_Info* Block(int No) {
  // Index 0 and any index past the table are refused. A block also needs a start address and an
  // end not before that start.
  if (No < 1 || static_cast<std::size_t>(No) >= Block_Info.size()) return nullptr;
  TBlock_Info& B = Block_Info[static_cast<std::size_t>(No)];
  return B.Start_Address != nullptr && B.End_Address >= B.Start_Address ? &B : nullptr;
}

void Show_Block_No() {
  // The value is written only when it differs from No_Block.
  if (auto* V = Get<TNy_Value_Button>("Btn_Cinema_No_Block"); V && V->Value() != No_Block) V->SetValue(No_Block);
}

// The replay position at the first record of block No (nothing when there is none).
bool Go_To_Block_Start(int No) {
  TBlock_Info* B = Block(No);
  if (!B) return false;
  No_Block = No;
  Ptr_Mem_Pro = B->Start_Address;
  // The profile counter restarts from the block's own first profile number, and the in-block count
  // restarts at 1.
  No_Profile = B->No_Start_Profile;
  No_Profile_In_Block = 1;
  return true;
}

// The n records from Ptr_Mem_Pro on into the display curves of channels
// Current_Channel.. (a record that is not sound ends the decoding).
void Decode_Shown_Records() {
  std::uint8_t* P = Ptr_Mem_Pro;
  // Records are walked from Ptr_Mem_Pro by their own lengths, and record j feeds curve
  // Current_Channel + j. For example, group size 3 on channel 5 fills channels 5, 6 and 7.
  const int N = Group_Size();
  for (int j = 0; j < N && P != nullptr; ++j) {
    const int L = Uti::Record_Length_In_Block(P, No_Block);
    if (L == 0) break;
    Run_Applic::Show_Orva_Curve(P, Current_Channel + j);
    P += L;
  }
}

void Show_Here() {
  // Pause takes the current profile number before the records are decoded.
  Pause = No_Profile;
  Decode_Shown_Records();
}

// ---- handlers ----

void Btn_Cimena_ExitChange_State(TObject* Sender) {
  Back_Off(Sender);
  Post_Command(6);
}

void Btn_Cinema_ModeChange_State(TObject*) {
  if (Step_Mode()) {
    // Leaving step mode clears bit 0 and sets Pause back to 0. Whichever way the bit moves, the
    // panel is rebuilt afterwards.
    Cine_Run_Mode &= ~Integer{1};
    Pause = 0;
  } else {
    // The replay may have moved on to the next record (its pace waits there): the
    // step shows the record the counters name.
    Cine_Run_Mode |= 1;
    Show_Here();
  }
  Affi_Kel::Init_Pnl_Cinema(1);
}

void Btn_Cinema_RealTimeChange_State(TObject*) {
  // Real time sets bits 2 and 3, while user time clears only bit 3, so bit 2 stays set once real
  // time has been chosen.
  Cine_Run_Mode |= 0xC;
  Set_On("Btn_Cinema_RealTime", true);
  Set_On("Btn_Cinema_UserTime", false);
  Affi_Kel::Init_Pnl_Cinema(1);
}

void Btn_Cinema_UserTimeChange_State(TObject*) {
  Cine_Run_Mode &= ~Integer{8};
  Set_On("Btn_Cinema_UserTime", true);
  Set_On("Btn_Cinema_RealTime", false);
  Affi_Kel::Init_Pnl_Cinema(1);
}

void Btn_Cinema_UserTime_ValueNewValue(TObject* Sender) {
  // The wait between replayed profiles is taken from the value button as an integer.
  if (auto* V = dynamic_cast<TNy_Value_Button*>(Sender)) Cine_Waiting_Time = V->IntValue();
}

void Btn_Cinema_All_Blocks_SelectedChange_State(TObject*) {
  Set_On("Btn_Cinema_All_Blocks_Selected", true);
  Set_On("Btn_Cinema_Block_Selected", false);
  // With all blocks replayed, the block number can no longer be edited.
  Usable("Btn_Cinema_No_Block", false);
}

void Btn_Cinema_No_BlockNewValue(TObject*) {
  const auto* V = Get<TNy_Value_Button>("Btn_Cinema_No_Block");
  if (!V || !Go_To_Block_Start(V->IntValue())) return;
  if (Step_Mode()) Show_Here();
}

void Btn_Cinema_Block_SelectedChange_State(TObject*) {
  Usable("Btn_Cinema_Block_Selected", true);
  Set_On("Btn_Cinema_Block_Selected", true);
  Set_On("Btn_Cinema_All_Blocks_Selected", false);
  Usable("Btn_Cinema_No_Block", true);
  // The block-number handler runs at once, so the replay jumps to the start of the block now
  // shown.
  Btn_Cinema_No_BlockNewValue(nullptr);
}

void Btn_Cinema_All_Channels_SelectedChange_State(TObject*) {
  Set_On("Btn_Cinema_All_Channels_Selected", true);
  Set_On("Btn_Cinema_Channel_Selected", false);
  Usable("Combo_Cine_Channel", false);
}

// The channel chosen in the combo: the replay goes to the first record of that
// channel from the start of the current block on. A channel the replayed range does
// not hold leaves the position (and the current channel) as they were.
void Choose_Channel(const TComboBox* C) {
  // An unselected combo, or text that is not a number of at least 1 (StrToIntDef gives 0), changes
  // nothing.
  if (!C || C->ItemIndex() < 0) return;
  const int Ch = StrToIntDef(C->Text(), 0);
  if (Ch < 1) return;
  TBlock_Info* B = Block(No_Block);
  if (!B) return;
  // The whole position is saved so that a channel missing from the block can be undone.
  const auto Ptr = Ptr_Mem_Pro;
  const Integer Blk = No_Block, Pro = No_Profile, In_Block = No_Profile_In_Block, Old_Channel = Current_Channel;
  Current_Channel = Ch;
  Go_To_Block_Start(No_Block);
  // When the block's first record is not of channel Ch, the position advances once, with
  // Current_Channel already set to the new channel.
  if (Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro) != Ch) Cine::Point_To_Next_Profile_In_CineMode();
  // Only with one record per step is a mismatch taken as the channel being absent. With groups,
  // the position is kept even if the record's channel differs.
  if (Group_Size() == 1 && Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro) != Ch) {
    Ptr_Mem_Pro = Ptr;
    No_Block = Blk;
    No_Profile = Pro;
    No_Profile_In_Block = In_Block;
    Current_Channel = Old_Channel;
    return;
  }
  // The multiplexer update runs only after the new position has been kept.
  Kel_Init::Mpx_Orva_Update(3);
  if (Step_Mode()) Show_Here();
}

void Combo_Cine_ChannelChange(TObject* Sender) {
  auto* C = dynamic_cast<TComboBox*>(Sender);
  Choose_Channel(C ? C : Get<TComboBox>("Combo_Cine_Channel"));
}

void Btn_Cinema_Channel_SelectedChange_State(TObject*) {
  Usable("Btn_Cinema_Channel_Selected", true);
  Set_On("Btn_Cinema_Channel_Selected", true);
  Set_On("Btn_Cinema_All_Channels_Selected", false);
  Usable("Combo_Cine_Channel", true);
  Choose_Channel(Get<TComboBox>("Combo_Cine_Channel"));
}

void Btn_KEL5000_Cine_ShowChange_State(TObject* Sender) {
  const auto* B = dynamic_cast<TControl*>(Sender);
  // The sender's Tag (1 to 4) selects the group whose first curve is toggled.
  if (!B || B->Tag() < 1 || B->Tag() > 4) return;
  const Integer Nc = First_Orva_Curve[static_cast<std::size_t>(B->Tag())];
  if (Nc < 1 || static_cast<std::size_t>(Nc) >= Orva_Curves.size()) return;
  TOrva_Curves& C = Orva_Curves[static_cast<std::size_t>(Nc)];
  // Bit 1 of the curve status switches its display, and turning it off also erases the curve
  // already drawn on its plot.
  C.Status ^= 2U;
  if ((C.Status & 2U) == 0 && C.Kel_Plot) C.Kel_Plot->Erase_Curve(C.No_Curve_Kel_Plot);
}

void Sliding_Bar_Cinema_StepCursor1_Movement(TObject* Sender) {
  const auto* S = dynamic_cast<TNy_Sliding_Bar*>(Sender);
  if (!S) return;
  const int P = S->Cursor1_Position();
  Cine_Step_Speed_ms = Step_Speed_ms(P);
  // A zero speed sets Pause to -1 and leaves the slider text unchanged. Any other speed sets Pause
  // to 0 and shows the arrow text.
  if (Cine_Step_Speed_ms == 0) {
    Pause = -1;
    return;
  }
  Pause = 0;
  Slider_Text(Step_Speed_Text(P));
}

void Sliding_Bar_Cinema_StepNew_Cursor1_Position(TObject* Sender) {
  // On release the cursor snaps back to 500, which is k = 0. The replay stops, and the label shows
  // the profile number or the time with one decimal.
  if (auto* S = dynamic_cast<TNy_Sliding_Bar*>(Sender)) S->SetCursor1_Position(500);
  Pause = -1;
  Cine_Step_Speed_ms = 0;
  Slider_Text(Is_On("Btn_Cinema_Step_Unit_Profile") ? IntToStr(No_Profile) : Time_Text(1));
}

void Btn_Cinema_Step_Unit_ProfileChange_State(TObject*) {
  Set_On("Btn_Cinema_Step_Unit_Profile", true);
  Set_On("Btn_Cinema_Step_Unit_Time", false);
  Slider_Text(IntToStr(No_Profile));
}

void Btn_Cinema_Step_Unit_TimeChange_State(TObject*) {
  Set_On("Btn_Cinema_Step_Unit_Time", true);
  Set_On("Btn_Cinema_Step_Unit_Profile", false);
  // The time is shown with two decimals here, against one after a slider release.
  Slider_Text(Time_Text(2));
}

void Single_Step(TObject* Sender, bool Forward) {
  Back_Off(Sender);
  // The speed is zeroed first, which is the same stopped state as the slider's centre, before
  // moving one profile and showing it.
  Cine_Step_Speed_ms = 0;
  if (Forward)
    Cine::Point_To_Next_Profile_In_CineMode();
  else
    Cine::Point_To_Previous_Profile_In_CineMode();
  Show_Block_No();
  Show_Here();
}

}  // namespace

// Rewind (To_End false) or to end of the block replayed, or with "All blocks" of the
// first or last block. To end points at the last group of n records; a block too
// short for it, or whose last record is not sound, leaves the position.
void Rewind_Or_To_End(bool To_End) {
  Cine_Step_Speed_ms = 0;
  int No = No_Block;
  // With all blocks, rewind goes to block 1 and to-end goes to the last block, or to block 1 when
  // there are no blocks.
  if (Is_On("Btn_Cinema_All_Blocks_Selected")) No = To_End ? std::max(Uti::Nb_Blocks(), 1) : 1;
  TBlock_Info* B = Block(No);
  if (!B) return;
  if (!To_End) {
    Go_To_Block_Start(No);
  } else {
    const int n = Group_Size();
    // End_Address is inclusive (Size adds 1), and the record length is the 16-bit value read at
    // End_Address - 1.
    const int L = Profile_Record::Get_U16(B->End_Address - 1);
    const std::int64_t Size = B->End_Address - B->Start_Address + 1;
    if (L < Profile_Record::Min_Record_Length || std::int64_t{n} * L > Size) return;
    // Example: Size 1000, L 100 and n 3 put P at Start + 700. With Nb_Profiles 0, Nb is 1000 / 100
    // = 10, so the in-block count becomes 10 - 3 + 1 = 8.
    std::uint8_t* P = B->End_Address + 1 - std::int64_t{n} * L;
    // The record found there must itself report length L in this block, or the position stays.
    if (Uti::Record_Length_In_Block(P, No) != L) return;
    // The fallback count divides the size by the last record's length.
    const Integer Nb = B->Nb_Profiles > 0 ? B->Nb_Profiles : static_cast<Integer>(Size / L);
    No_Block = No;
    Ptr_Mem_Pro = P;
    No_Profile_In_Block = std::max<Integer>(Nb - n + 1, 1);
    No_Profile = B->No_Start_Profile + No_Profile_In_Block - 1;
  }
  Show_Block_No();
  Show_Here();
}

namespace {
void Btn_Cinema_RewindChange_State(TObject* Sender) {
  Back_Off(Sender);
  Rewind_Or_To_End(false);
}
void Btn_Cinema_To_EndChange_State(TObject* Sender) {
  Back_Off(Sender);
  Rewind_Or_To_End(true);
}
}  // namespace

void Register_Handlers(TFormBindings& B) {
  // Each plain function, or lambda without captures, is wrapped as a TNotifyEvent under the event
  // name the form binds.
  auto On = [&B](const char* Name, void (*Fn)(TObject*)) { B.RegisterHandler(Name, TNotifyEvent(Fn)); };
  On("Btn_Cimena_ExitChange_State", Btn_Cimena_ExitChange_State);
  On("Btn_Cinema_ModeChange_State", Btn_Cinema_ModeChange_State);
  On("Btn_Cinema_RealTimeChange_State", Btn_Cinema_RealTimeChange_State);
  On("Btn_Cinema_UserTimeChange_State", Btn_Cinema_UserTimeChange_State);
  On("Btn_Cinema_UserTime_ValueNewValue", Btn_Cinema_UserTime_ValueNewValue);
  On("Btn_Cinema_All_Blocks_SelectedChange_State", Btn_Cinema_All_Blocks_SelectedChange_State);
  On("Btn_Cinema_Block_SelectedChange_State", Btn_Cinema_Block_SelectedChange_State);
  On("Btn_Cinema_No_BlockNewValue", Btn_Cinema_No_BlockNewValue);
  On("Btn_Cinema_All_Channels_SelectedChange_State", Btn_Cinema_All_Channels_SelectedChange_State);
  On("Btn_Cinema_Channel_SelectedChange_State", Btn_Cinema_Channel_SelectedChange_State);
  On("Combo_Cine_ChannelChange", Combo_Cine_ChannelChange);
  On("Btn_KEL5000_Cine_ShowChange_State", Btn_KEL5000_Cine_ShowChange_State);
  On("Sliding_Bar_Cinema_StepCursor1_Movement", Sliding_Bar_Cinema_StepCursor1_Movement);
  On("Sliding_Bar_Cinema_StepNew_Cursor1_Position", Sliding_Bar_Cinema_StepNew_Cursor1_Position);
  On("Btn_Cinema_Step_Unit_ProfileChange_State", Btn_Cinema_Step_Unit_ProfileChange_State);
  On("Btn_Cinema_Step_Unit_TimeChange_State", Btn_Cinema_Step_Unit_TimeChange_State);
  On("Btn_Cinema_Step_MinusChange_State", [](TObject* S) { Single_Step(S, false); });
  On("Btn_Cinema_Step_PlusChange_State", [](TObject* S) { Single_Step(S, true); });
  On("Btn_Cinema_RewindChange_State", Btn_Cinema_RewindChange_State);
  On("Btn_Cinema_To_EndChange_State", Btn_Cinema_To_EndChange_State);
}

void Install_Services() {
  // The cinema panel's functions are placed into the engine and window service tables.
  Engine_Services::Restart.Init_Pnl_Cinema = Affi_Kel::Init_Pnl_Cinema;
  Services::Window.Btn_Status_In_Cine_Mode = Affi_Kel::Btn_Status_In_Cine_Mode;
  Services::Window.Init_Affi_SaveRecall_Settings = Settings_Panel::Init_Affi_SaveRecall_Settings;
}

// Only Init_Pnl_Cinema is reset, to the value held by a default-constructed TRestart_Links. The
// two window services are left as installed.
void Uninstall_Services() { Engine_Services::Restart.Init_Pnl_Cinema = TRestart_Links{}.Init_Pnl_Cinema; }

}  // namespace Playback_Panel
