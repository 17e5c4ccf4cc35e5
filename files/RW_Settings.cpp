// RW_Settings: recorder pause and review (closing the block being acquired, the
// review cursors and the marks they leave, the warning before marked records are
// dropped).
#include "files/RW_Settings.h"

#include <algorithm>
#include <cstdio>

#include "engine/Engine_Services.h"
#include "engine/execute.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Sliding_Bar.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Loss_Question.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace RW_Settings {

using namespace Orva_Data;
using Byte = std::uint8_t;
using Profile_Record::Get_U16;

Byte* Ptr_Lim_Inf = nullptr;
Byte* Ptr_Lim_Sup = nullptr;
double Time_Stamp_Origin = 0.0;

namespace {

constexpr int Max_Blocks = 65536;
using Profile_Record::Mark_Removed;
// Clearing the removal keeps the record's other marks (damaged on the way).
constexpr Byte Keep_Mask = static_cast<Byte>(~Profile_Record::Mark_Removed);

TBlock_Info& Bl(int B) { return Block_Info[static_cast<std::size_t>(B)]; }
bool Has_Block(int B) {
  return B >= 1 && static_cast<std::size_t>(B) < Block_Info.size() && Bl(B).Start_Address != nullptr;
}

bool Mpx_Running() { return (Mpx_Mode & 2) != 0; }
bool Trigger_On() { return (Trigger_Mode & 2) != 0; }
bool Group_Mode_5000() { return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1; }

// Length of a sound record at P lying inside [Lo, Hi] (both length words agree), else 0.
int Sound_Length(const Byte* P, const Byte* Lo, const Byte* Hi) {
  if (P == nullptr || P < Lo || Hi - P + 1 < Profile_Record::Min_Record_Length) return 0;
  const int L = Get_U16(P);
  if (L < Profile_Record::Min_Record_Length || Hi - P + 1 < L) return 0;
  return Get_U16(P + L - 2) == L ? L : 0;
}

// The record before P (through its closing length word), nullptr before Lo.
Byte* Previous_Record(Byte* P, const Byte* Lo) {
  if (P == nullptr || P - Lo < Profile_Record::Min_Record_Length) return nullptr;
  const int L = Get_U16(P - 2);
  if (L < Profile_Record::Min_Record_Length || P - Lo < L) return nullptr;
  return P - L;
}

double Stamp_Ms(const Byte* P) { return Uti::Read_Time_Stamp(P); }
int Channel_Of(const Byte* P) { return Uti::Get_No_Channel_In_Profile(P); }

template <class T>
T* Ctl(const char* Name) {
  return Panels::Host_Control<T>(Name);
}

// Last byte of the area block B may fill: up to the next block's start, or the
// area's end.
Byte* Reserved_End(int B) {
  Byte* E = Ptr_Mem_Pro_Max;
  if (B + 1 <= Max_Blocks && static_cast<std::size_t>(B + 1) < Block_Info.size() && Bl(B + 1).Start_Address &&
      Bl(B + 1).Start_Address > Bl(B).Start_Address)
    E = Bl(B + 1).Start_Address - 1;
  if (Bl(B).End_Address != nullptr && Bl(B).End_Address > Bl(B).Start_Address && Bl(B).End_Address < E)
    E = Bl(B).End_Address;
  return E;
}

// Rebases every block 1..No_Block on the time of Origin (multiplexer time base).
void Mpx_Time_Base(Byte* Origin) {
  Time_Stamp_Origin = Stamp_Ms(Origin);
  for (int B = 1; B <= No_Block && Has_Block(B); ++B) {
    Bl(B).Time_Origin = Time_Stamp_Origin;
    Bl(B).Available_Pre_Trig_Pro = 0;
    Uti::Fixe_Origin_Time_Stamp_In_Block(B, Time_Stamp_Origin, Bl(B).Start_Address);
  }
  if (Trigger_On() && Has_Block(1)) Bl(1).Available_Pre_Trig_Pro = Pre_Trigger_Nb_Profiles;
}

void End_Table_After_Current() {
  if (No_Block < Max_Blocks && static_cast<std::size_t>(No_Block + 1) < Block_Info.size())
    Bl(No_Block + 1).Start_Address = nullptr;
}

// In simultaneous multiplexing the last group must hold every used channel: a group
// left open by the pause is dropped from the block.
void Drop_Open_Group(Byte*& Last, int& Count) {
  if (!Uti::Mpx_Simultaneous() || Last == nullptr) return;
  const int Members = Uti::Nb_Simultaneous_Channels_In_Block(No_Block);
  if (Members <= 1) return;
  const Byte* Lo = Bl(No_Block).Start_Address;
  const double S = Stamp_Ms(Last);
  int In_Group = 1;
  Byte* First = Last;
  for (Byte* P = Previous_Record(Last, Lo); P && Stamp_Ms(P) == S; P = Previous_Record(P, Lo)) {
    ++In_Group;
    First = P;
  }
  if (In_Group >= Members || In_Group >= Count) return;
  Byte* Before = Previous_Record(First, Lo);
  if (Before == nullptr) return;
  Last = Before;
  Count -= In_Group;
}

// Closes the ring that has not wrapped: its last complete record, count and origin.
void Close_Unwrapped_Block() {
  Byte* Last = nullptr;
  int Count = 0;
  const Byte* Lo = Bl(No_Block).Start_Address;
  const Byte* Hi = Reserved_End(No_Block);
  bool Given_Up = false;
  if (Profiles_Completed) {
    Last = Ptr_Mem_Pro;
    Count = No_Profile_In_Block;
  } else if (No_Profile_In_Block == 1 && No_Block > 1) {
    --No_Block;  // the block had only its interrupted first record: given up
    Given_Up = true;
  } else {
    // The read was interrupted before it stored its record: the block ends before the
    // recording position. What lies there and after it is what the ring held before
    // (older profiles of a ring that had turned, moved away when Record kept the
    // pre-recorded ones): whole records, but not recorded now.
    const Byte* Stop_At = Ptr_Mem_Pro != nullptr && Ptr_Mem_Pro >= Lo && Ptr_Mem_Pro <= Hi ? Ptr_Mem_Pro : Hi + 1;
    for (Byte* P = Bl(No_Block).Start_Address; P < Stop_At;) {
      const int L = Sound_Length(P, Lo, Hi);
      if (L == 0 || P + L > Stop_At) break;
      Last = P;
      ++Count;
      P += L;
    }
  }
  if (!Given_Up) {
    Drop_Open_Group(Last, Count);
    TBlock_Info& I = Bl(No_Block);
    if (Last != nullptr && Count > 0) {
      I.End_Address = Last + Get_U16(Last) - 1;
      I.Nb_Profiles = Count;
    } else if (!Profiles_Completed) {
      I.End_Address = I.Start_Address - 1;  // nothing complete
      I.Nb_Profiles = 0;
    }
  }
  End_Table_After_Current();
  if (Mpx_Running()) {
    Mpx_Time_Base(Bl(1).Start_Address);
    return;
  }
  TBlock_Info& I = Bl(No_Block);
  if (Record_future) {
    I.Available_Pre_Trig_Pro = Pre_Recorded_Nb_Profiles;
  } else if (Trigger_On()) {
    I.Available_Pre_Trig_Pro = Pre_Trigger_Nb_Profiles;
  } else {
    I.Available_Pre_Trig_Pro = 0;
    Ptr_Mem_Pro_Stamp_Origin = I.Start_Address;
  }
  if (Ptr_Mem_Pro_Stamp_Origin == nullptr) Ptr_Mem_Pro_Stamp_Origin = I.Start_Address;
  Time_Stamp_Origin = Stamp_Ms(Ptr_Mem_Pro_Stamp_Origin);
  I.Time_Origin = Time_Stamp_Origin;
  Uti::Fixe_Origin_Time_Stamp_In_Block(No_Block, Time_Stamp_Origin, I.Start_Address);
  Block_Buffer_Profile_Full = true;
}

// Closes a ring that has wrapped: the oldest record comes first.
void Close_Wrapped_Block() {
  if (Mpx_Running() && !Uti::Mpx_Simultaneous()) {
    // The sequence being acquired lies over an older one: the block keeps its whole
    // records, the latest first.
    Uti::Close_Block_On_Records(No_Block, nullptr);
    Byte* Oldest = Uti::Point_Oldest_Time_Stamp_In_Block(1, std::max<int>(1, Mpx_Nb_Sequences));
    Mpx_Time_Base(Oldest ? Oldest : Bl(1).Start_Address);
    return;
  }
  TBlock_Info& I = Bl(No_Block);
  if (Trigger_On()) {
    I.Available_Pre_Trig_Pro = Pre_Trigger_Nb_Profiles;
    if (Ptr_Mem_Pro_Stamp_Origin == nullptr) Ptr_Mem_Pro_Stamp_Origin = I.Start_Address;
    Time_Stamp_Origin = Stamp_Ms(Ptr_Mem_Pro_Stamp_Origin);
    Uti::Fixe_Origin_Time_Stamp_In_Block(No_Block, Time_Stamp_Origin, I.Start_Address);
  } else if (Record_future && !Mpx_Running() && Ptr_Mem_Pro_Stamp_Origin != nullptr) {
    // A recording closed full (Stop as its last record filled the block): it keeps the
    // recording's origin and pre-recorded profiles, as when the full memory pauses it.
    // A block that goes on with a recording after a recovery keeps its time that way:
    // the origin lies in the block where the recording began, already put on it.
    I.Available_Pre_Trig_Pro = Pre_Recorded_Nb_Profiles;
    Byte* Oldest = Uti::Point_Oldest_Time_Stamp_In_Block(No_Block, No_Block);
    Time_Stamp_Origin = Stamp_Ms(Ptr_Mem_Pro_Stamp_Origin);
    Uti::Fixe_Origin_Time_Stamp_In_Block(No_Block, Time_Stamp_Origin, Oldest ? Oldest : I.Start_Address);
  } else {
    I.Available_Pre_Trig_Pro = 0;
    Byte* Oldest = Uti::Point_Oldest_Time_Stamp_In_Block(No_Block, No_Block);
    if (Oldest == nullptr) Oldest = I.Start_Address;
    // A simultaneous recording that a recovery carried on into this block keeps the
    // time of the blocks before it: the origin stays the recording's first record.
    // A live display's ring takes its own oldest record.
    const bool Goes_On = Mpx_Running() && Uti::Mpx_Simultaneous() && No_Block > 1 && Has_Block(1);
    Time_Stamp_Origin = Stamp_Ms(Goes_On ? Bl(1).Start_Address : Oldest);
    Uti::Fixe_Origin_Time_Stamp_In_Block(No_Block, Time_Stamp_Origin, Oldest);
  }
  I.Time_Origin = Time_Stamp_Origin;
  End_Table_After_Current();
}

// The pre-trigger records of the first channel start the review outside the kept range.
void Mark_Pre_Trigger() {
  if (!Trigger_On() && !(Record_future && !Mpx_Running())) return;
  if (Pre_Trigger_Nb_Profiles <= 0 || !Has_Block(1)) return;
  int Channel = Current_Channel;
  if (Mpx_Running())
    Channel = Uti::Mpx_Simultaneous() ? Mpx_First_Channel : ((static_cast<std::uint32_t>(Mpx_Mode) >> 16) & 15) + 1;
  Byte* P = Bl(1).Start_Address;
  Byte* Last = nullptr;
  for (int n = 0; n < Pre_Trigger_Nb_Profiles && n < Bl(1).Nb_Profiles; ++n) {
    const int L = Uti::Record_Length_In_Block(P, 1);
    if (L == 0) break;
    Last = P;
    P += L;
  }
  if (Last) Uti::Set_Mark_Profiles_Bits(Bl(1).Start_Address, Last, Channel, Mark_Removed);
}

void Set_Label_Visible(const char* Name, bool V) {
  if (auto* C = Ctl<TControl>(Name)) C->SetVisible(V);
}

void Fill_Blocks(TComboBox* Combo, int N) {
  if (!Combo) return;
  std::vector<String> Items;
  for (int B = 1; B <= N; ++B) Items.push_back(IntToStr(B));
  Combo->SetItems(Items);
}

void Open_Review(const String& T1, const String& T2, const String& T3, const String& T4, const String& T5) {
  Engine_Services::Restart.Init_Pnl_Recorder(T1, T2, T3, T4, T5);
  auto* Combo_Block = Ctl<TComboBox>("Combo_Show_Block");
  auto* Combo_Channel = Ctl<TComboBox>("Combo_Mpx_Show_Channel");
  Set_Label_Visible("Combo_Show_Block", true);
  Set_Label_Visible("Lbl_Cap_Combo_Show_Block", true);
  if (Combo_Block) Combo_Block->SetItems({});
  if (!Mpx_Running() || Uti::Mpx_Simultaneous()) {
    Fill_Blocks(Combo_Block, No_Block);
    Set_Label_Visible("Lbl_Recorder_Channel", false);
    Set_Label_Visible("Combo_Mpx_Show_Channel", false);
    if (Mpx_Running()) No_Block = 1;
  } else {
    Fill_Blocks(Combo_Block, Uti::Nb_Blocks());
    const int First = static_cast<int>((static_cast<std::uint32_t>(Mpx_Mode) >> 16) & 15) + 1;
    if (Combo_Channel) {
      std::vector<String> Items;
      int Selected = -1;
      for (int c = 1; c <= Nb_Max_Channels; ++c) {
        const bool In = Kel_Model == 5000 ? ((Mpx5000_Mode_1 >> (c - 1)) & 1) != 0 : ((Mpx_Mode >> (c + 3)) & 1) != 0;
        if (!In) continue;
        if (c == First) Selected = static_cast<int>(Items.size());
        Items.push_back(IntToStr(c));
      }
      Combo_Channel->SetItems(Items);
      Combo_Channel->SetItemIndex(Selected);
    }
    Set_Label_Visible("Lbl_Recorder_Channel", true);
    Set_Label_Visible("Combo_Mpx_Show_Channel", true);
    No_Block = 1;
    Ptr_Mem_Pro = Bl(1).Start_Address;
    const int Ch = Channel_Of(Ptr_Mem_Pro);
    if (Ch > 0) Current_Channel = Ch;
    Execute::Links.Mpx_Orva_Update(3);
  }
  if (Combo_Block) Combo_Block->SetItemIndex(No_Block - 1);
  auto* Pnl = Ctl<TNy_Panel>("Pnl_Recorder");
  if (Pnl && Combo_Block) Pnl->SetHeight(Combo_Block->Top() + Combo_Block->Height() + 10);
  Set_Label_Visible("Lbl_Recorder_History_Unit", true);
  if (auto* Bar = Ctl<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder")) {
    Bar->SetVisible(true);
    Bar->SetColor_Bar_Two_Colors(true);
    Bar->SetColor_Bar(0x0000FF);
    Bar->SetColor_Bar_Between_Cursors(0x008000);
    Bar->SetCursor1_Visible(true);
    Bar->SetCursor2_Visible(true);
  }
  // The bar holds its choosers and the review bar its length, as after a removed block.
  Execute::Window.Size_Recorder_Slide_Bar();
  if (!Has_Block(No_Block)) return;
  Ptr_Mem_Pro = Bl(No_Block).Start_Address;
  No_Profile = 1;
  No_Profile_In_Block = 1;
  Ini_Cursor_Sliding_Bar(No_Block, Current_Channel);
  Update_Text_Cursor_Sliding_Bar();
  Execute::Links.Show_Orva_Curve(Ptr_Mem_Pro, Current_Channel);
  Pause = No_Profile;
}

String Fixed(double V, int Decimals, const char* Unit) {
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.*f%s", Decimals, V, Unit);
  return Buf;
}

}  // namespace

void Enter_In_Pause(const String& T1, const String& T2, const String& T3, const String& T4, const String& T5) {
  if (Group_Mode_5000()) {
    Current_Channel = ((Current_Channel - 1) & ~3) + 1;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  }
  if (!Cine_Mode && Has_Block(No_Block)) {
    if (!Block_Buffer_Profile_Full)
      Close_Unwrapped_Block();
    else
      Close_Wrapped_Block();
    Last_Acquired_Block = No_Block;
    Mark_Pre_Trigger();
  }
  // A lost link being re-established, or the program closing: the block is kept
  // closed, the window is left alone.
  if ((USB_Recovery_Flag & 1) || Execution_Code == 1) return;
  Open_Review(T1, T2, T3, T4, T5);
}

void Leave_Pause(const String& T1, const String& T2, const String& T3, const String& T4, const String& T5) {
  auto* Bar = Ctl<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
  if (USB_Recovery_Flag & 1) {
    if (Bar) {
      Bar->SetCursor1_Position(0);
      Bar->SetCursor2_Position(1000);
    }
    return;
  }
  No_Block = Last_Acquired_Block > 0 ? Last_Acquired_Block : No_Block;
  Engine_Services::Restart.Init_Pnl_Recorder(T1, T2, T3, T4, T5);
  if (Bar) Bar->SetVisible(false);
  Set_Label_Visible("Lbl_Recorder_History_Unit", false);
  auto* Pnl = Ctl<TNy_Panel>("Pnl_Recorder");
  auto* Btn = Ctl<TControl>("Btn_Recorder_Pause");
  if (Pnl && Btn) {
    Pnl->SetHeight(Btn->Top() + Btn->Height() + 10);
    Pnl->Repaint();
  }
  Pause = 0;
}

void Ini_Cursor_Sliding_Bar(int Block, int Channel) {
  if (!Has_Block(Block)) return;
  const TBlock_Info& I = Bl(Block);
  Byte* const Lo = I.Start_Address;
  Byte* const Hi = I.End_Address;
  int Idx = 1;
  Byte* P = Lo;
  if (Uti::Point_To_First_Profile_In_Block_For_Channel(Ptr_Mem_Pro, Block, Channel) == 0) {
    P = Ptr_Mem_Pro;
    Idx = No_Profile_In_Block;
  }
  Byte* const First_Of_Channel = P;
  const int First_Idx = Idx;
  Ptr_Lim_Sup = Hi;
  bool Found = false;
  double Last_Stamp = 0;
  Byte* Before = nullptr;
  int Before_Idx = Idx;
  int Idx1 = Idx;
  while (P != nullptr && P <= Hi) {
    const int L = Uti::Record_Length_In_Block(P, Block);
    if (L == 0) break;
    const bool Mine = Channel_Of(P) == Channel;
    if (Mine) {
      const bool Marked = (Uti::Get_Mark_Byte_In_Profile(P) & Mark_Removed) != 0;
      if (Marked && Found) break;
      if (!Marked) {
        if (!Found) {
          Found = true;
          Ptr_Mem_Pro_Cursor1 = Ptr_Lim_Inf = P;
          Idx1 = Idx;
        }
        Last_Stamp = Stamp_Ms(P);
      }
    } else if (Found && Stamp_Ms(P) != Last_Stamp) {
      break;
    }
    Before = P;
    Before_Idx = Idx;
    P += L;
    ++Idx;
  }
  if (!Found) {
    // Nothing unmarked of that channel: both cursors on its first record in the block
    // (the block's first record when it holds none).
    Ptr_Mem_Pro_Cursor1 = Ptr_Lim_Inf = Ptr_Mem_Pro_Cursor2 = Ptr_Lim_Sup = First_Of_Channel;
    No_Profile_In_Block_Cursor1 = No_Profile_In_Block_Cursor2 = First_Idx;
  } else {
    Byte* C2 = Before;
    int Idx2 = Before_Idx;
    // Back to the first record of the last time-stamp group.
    const double S = Stamp_Ms(C2);
    Byte* Q = C2;
    int Qi = Idx2;
    for (;;) {
      if (Q <= Ptr_Lim_Inf) break;
      Byte* Prev = Previous_Record(Q, Ptr_Lim_Inf);
      if (Prev == nullptr) break;
      if (Stamp_Ms(Prev) != S) {
        C2 = Q;
        Idx2 = Qi;
        break;
      }
      Q = Prev;
      --Qi;
    }
    Ptr_Mem_Pro_Cursor2 = Ptr_Lim_Sup = C2;
    No_Profile_In_Block_Cursor1 = Idx1;
    No_Profile_In_Block_Cursor2 = Idx2;
  }
  No_Profile_In_Block_Lim_Inf = No_Profile_In_Block_Cursor1;
  No_Profile_In_Block_Lim_Sup = No_Profile_In_Block_Cursor2;
  if (auto* Bar = Ctl<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder")) {
    Bar->SetCursor1_Position(0);
    Bar->SetCursor2_Position(1000);
  }
  Ptr_Mem_Pro = Ptr_Mem_Pro_Cursor2;
  No_Profile_In_Block = No_Profile_In_Block_Cursor2;
  No_Profile = I.No_Start_Profile + No_Profile_In_Block - 1;
}

void Update_Text_Cursor_Sliding_Bar() {
  if (!Has_Block(No_Block)) return;
  const int Start = Bl(No_Block).No_Start_Profile;
  double V1, V2, D;
  int Dec;
  const char* Unit;
  if (Profile_Previsu_Unit == 1) {
    // The block is closed: times count from its origin, negative before it.
    V1 = Uti::Read_Time_From_Origin(Ptr_Mem_Pro_Cursor1) / 1000.0;
    V2 = Uti::Read_Time_From_Origin(Ptr_Mem_Pro_Cursor2) / 1000.0;
    D = V2 - V1;
    Dec = 1;
    Unit = "s";
  } else {
    // The numbers of the records under the cursors (cursor 2 on the first record of
    // the last profile set it keeps, the record shown and named on the status bar)
    // and the count from one to the other, both included.
    V1 = Start + No_Profile_In_Block_Cursor1 - 1;
    V2 = Start + No_Profile_In_Block_Cursor2 - 1;
    D = V2 - V1 + 1;
    Dec = 0;
    Unit = "";
  }
  auto* Bar = Ctl<TNy_Sliding_Bar>("Slide_Bar_Pnl_Recorder");
  if (!Bar) return;
  Bar->SetCursor1_Txt(Fixed(V1, Dec, Unit));
  Bar->SetCursor2_Txt(Fixed(V2, Dec, Unit));
  Bar->SetDelta_Cursor_Txt(Fixed(D, Dec, Unit));
  Bar->SetCursor1_Value(V1);
  Bar->SetCursor2_Value(V2);
}

void Update_Marking_Profiles(Byte* Ptr_bc1, Byte* Ptr_bc2) {
  if (Ptr_bc1 == nullptr || Ptr_bc2 == nullptr || Ptr_Lim_Inf == nullptr || Ptr_Lim_Sup == nullptr) return;
  int Channel = Current_Channel;
  int Group = 1;
  if (Group_Mode_5000()) {
    Channel = -1;
    const int G = std::clamp<int>(Current_Group, 1, 4);
    Group = (KEL5000_Group_Mode[static_cast<std::size_t>(G)] & 3) + 1;
  }
  if (Ptr_Lim_Inf < Ptr_bc1) Uti::Set_Mark_Profiles_Bits(Ptr_Lim_Inf, Ptr_bc1 - 1, Channel, Mark_Removed);
  const int L2 = Get_U16(Ptr_bc2);
  if (Ptr_Lim_Sup > Ptr_bc2) {
    const int Ls = Get_U16(Ptr_Lim_Sup);
    Uti::Set_Mark_Profiles_Bits(Ptr_bc2 + Group * L2, Ptr_Lim_Sup + (Group - 1) * Ls, Channel, Mark_Removed);
  }
  Uti::Clr_Mark_Profiles_Bits(Ptr_bc1, Ptr_bc2 + (Group - 1) * L2, Channel, Keep_Mask);
}

int Check_For_Remove_Profile() {
  if (Display_Info_Byte & 1) return 0;
  for (int B = 1; B <= Max_Blocks && Has_Block(B); ++B) {
    const TBlock_Info& I = Bl(B);
    Byte* P = I.Start_Address;
    for (int n = 0; n < I.Nb_Profiles; ++n) {
      const int L = Uti::Record_Length_In_Block(P, B);
      if (L == 0) break;
      if (Uti::Get_Mark_Byte_In_Profile(P) & Mark_Removed) {
        const int R = Services::Ask_Before_Loss("WARNING", "All profiles marked in red will be removed", "", "Cancel",
                                               "Yes: remove");
        Exit_Panel = 0;
        return R == 1 ? 1 : 2;
      }
      P += L;
    }
  }
  return 0;
}

void Install_Services() {
  auto& F = Services::File;
  F.Enter_In_Pause = Enter_In_Pause;
  F.Leave_Pause = Leave_Pause;
  F.Check_For_Remove_Profile = Check_For_Remove_Profile;
  F.Ini_Cursor_Sliding_Bar = Ini_Cursor_Sliding_Bar;
  F.Update_Text_Cursor_Sliding_Bar = Update_Text_Cursor_Sliding_Bar;
  F.Store_Measure_Settings = Store_Measure_Settings;
  F.Select_Files_To_Update_And_Update = Select_Files_To_Update_And_Update;
  F.Select_File_To_Read = [] { Select_File_To_Read(); };
}

}  // namespace RW_Settings
