// run_applic_uti: stepping and actions after each profile.
#include "engine/Run_Applic_Uti_Step.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Cine.h"
#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Mpx_Recovery.h"
#include "engine/Window_Controls.h"
#include "pack/Ny_Timer.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"

namespace run_applic_uti {

using namespace Orva_Data;
using Window_Controls::Post_Command;

namespace {

using Byte = std::uint8_t;

const char* const Recorder_Buttons[5] = {"Btn_Recorder_Pause", "Btn_Recorder_Record", "Btn_Recorder_Store",
                                         "Btn_Recorder_ClearAll", "Btn_Recorder_RemoveBlock"};

// The recorder bar laid out again with the buttons' current captions.
void Recorder_Bar_Again() {
  String C[5];
  for (int i = 0; i < 5; ++i) C[i] = Window_Controls::Caption(Recorder_Buttons[i]);
  Engine_Services::Restart.Init_Pnl_Recorder(C[0], C[1], C[2], C[3], C[4]);
}

void Buffer_Status(const char* Text) { Window_Controls::Write_Caption("Lbl_Buffer_Status", Text); }

bool Trigger_On() { return (Trigger_Mode & 2) != 0; }

bool Group_Mode() {
  return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4;
}
int Group_Size() { return Group_Mode() ? (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1 : 1; }

TBlock_Info* Current_Block() {
  if (No_Block < 1 || No_Block > 65536 || static_cast<std::size_t>(No_Block) >= Block_Info.size()) return nullptr;
  TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
  return B.Start_Address != nullptr ? &B : nullptr;
}

// Waits Ms milliseconds pumping messages; false when a command ended the wait.
bool Wait_Ms(std::int64_t Ms) {
  static TNy_Timer Own_Timer;
  TNy_Timer* T = Waiting_Timer != nullptr ? Waiting_Timer : &Own_Timer;
  const std::int64_t Us = std::clamp<std::int64_t>(Ms, 0, std::numeric_limits<Cardinal>::max() / 1000) * 1000;
  return T->wait(static_cast<Cardinal>(Us), true, &Execution_Code) == 0;
}

// round(V) as an Integer, held within the Integer range (a value that is not a number
// gives 0).
Integer Round_Int(double V) {
  if (!std::isfinite(V)) return 0;
  const double R = std::nearbyint(V);
  return static_cast<Integer>(std::clamp(R, static_cast<double>(std::numeric_limits<Integer>::min()),
                                         static_cast<double>(std::numeric_limits<Integer>::max())));
}

// ---- 1. playback ----

// Time in ms from the stamp Previous to the stamp Next of the replay. Stamps are 32-bit
// counts of 0.1 ms: a record before the recording's origin (pre-recorded profiles, an
// instrument's clock started again) wrapped round below 0, so a difference of more than
// half the count's range is one that went back.
double Stamp_Difference(double Previous, double Next) {
  constexpr double Span = 4294967296.0 * 0.1;
  double D = Next - Previous;
  if (D >= Span / 2) D -= Span;
  if (D < -Span / 2) D += Span;
  return D;
}

// The continuous replay's wait of Ms milliseconds, pumping messages. It ends early when
// the operator changes the replay's pace (real time, the chosen time, step mode) or
// its place (a block chosen, rewind, the end): the replay goes on at once as now set.
// False when a command ended it.
bool Wait_Replay_Pace(std::int64_t Ms) {
  constexpr std::int64_t Slice_Ms = 50;
  const Integer Mode = Cine_Run_Mode, Chosen = Cine_Waiting_Time;
  const std::uint8_t* const At = Ptr_Mem_Pro;
  for (std::int64_t Left = Ms; Left > 0; Left -= Slice_Ms) {
    if (!Wait_Ms(std::min(Left, Slice_Ms))) return false;
    if (Cine_Run_Mode != Mode || Cine_Waiting_Time != Chosen || Ptr_Mem_Pro != At || Pause != 0 || !Cine_Mode) break;
  }
  return true;
}

int Playback_Step() {
  if ((Cine_Run_Mode & 1) != 0) {
    if (Cine_Step_Speed_ms > 0) {
      if (!Wait_Ms(Cine_Step_Speed_ms)) return -6;
      Cine::Point_To_Next_Profile_In_CineMode();
    } else if (Cine_Step_Speed_ms < 0) {
      if (!Wait_Ms(-std::int64_t{Cine_Step_Speed_ms})) return -6;
      Cine::Point_To_Previous_Profile_In_CineMode();
    }
  } else if ((Cine_Run_Mode & 12) == 12) {
    const Integer Block_Before = No_Block;
    Cine_Previous_TBP = Uti::Read_Time_Stamp(Ptr_Mem_Pro);
    Cine::Point_To_Next_Profile_In_CineMode();
    // Another block's first record starts the replay's time again, as the time read-out
    // beside the plots does: a block is an acquisition of its own, and the time between
    // two blocks (the link recovered, the instrument started again, or the counter a
    // file of an earlier version kept across them) is not waited.
    if (No_Block != Block_Before) Cine_Previous_TBP = Uti::Read_Time_Stamp(Ptr_Mem_Pro);
    const double Dt = Stamp_Difference(Cine_Previous_TBP, Uti::Read_Time_Stamp(Ptr_Mem_Pro));
    std::int64_t Ms = std::isfinite(Dt) ? static_cast<std::int64_t>(std::nearbyint(std::clamp(Dt, -1.0, 10001.0))) : 1;
    if (Ms < 0) Ms = 1;
    if (Ms > 10000) Ms = 10000;
    if (!Wait_Replay_Pace(Ms)) return -6;
  } else {
    Cine::Point_To_Next_Profile_In_CineMode();
    if (!Wait_Replay_Pace(Cine_Waiting_Time)) return -6;
  }
  Buffer_Status("Memory : Full ");
  return 0;
}

// ---- 2. PRF sweep of the artefact search ----

// 0 when the period did not change; -6 when it did (code 4 posted).
int Prf_Sweep_Step() {
  Prf_Periode_us_Sweep += Prf_Search_Arte_Inc;
  if (Round_Int(Prf_Periode_us_Sweep) > Prf_Search_Arte_End) {
    Prf_Search_Arte_Inc = -Prf_Search_Arte_Inc;
    Prf_Periode_us_Sweep = Prf_Search_Arte_End + Prf_Search_Arte_Inc;
  }
  if (Round_Int(Prf_Periode_us_Sweep) < Prf_Search_Arte_Start) {
    Prf_Search_Arte_Inc = -Prf_Search_Arte_Inc;
    Prf_Periode_us_Sweep = Prf_Search_Arte_Start + Prf_Search_Arte_Inc;
  }
  if (!std::isfinite(Prf_Periode_us_Sweep)) Prf_Periode_us_Sweep = Prf_Search_Arte_Start;
  const Integer P = Round_Int(Prf_Periode_us_Sweep);
  if (P == Prf_Periode_us) return 0;
  Prf_Periode_us = P;
  Window_Controls::Write_Caption("Lbl_Prf_Sweep_Value", IntToStr(P) + " us");
  Post_Command(4);
  return -6;
}

// ---- 3. plain acquisition ----

// The memory read-out after a step; recording stops at the block's first wrap (code
// 27).
int Check_Memory() {
  if (!Block_Buffer_Profile_Full) {
    Buffer_Status("Memory : Filling ");
    return 0;
  }
  int R = 0;
  if (Record_future) {
    Post_Command(27);
    R = -6;
  }
  Buffer_Status("Memory : Full ");
  return R;
}

int Step_And_Check_Memory() {
  Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  return Check_Memory();
}

int Plain_Step() {
  if (Trigger_On()) return Next_Profile_In_Trigger_Mode();
  if (!Record_future && Measured_Data != 29 && No_Profile_In_Block >= Pre_Recorded_Nb_Profiles) {
    auto* B = dynamic_cast<TNy_Button*>(Window_Controls::Find("Btn_Recorder_Record"));
    if (B != nullptr && B->Caption() != "Record") {
      B->SetCaption("Record");
      Recorder_Bar_Again();
    }
  }
  Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  if (Measured_Data == 29) {
    Window_Controls::Write_Caption("Btn_Recorder_Pause", "Acquire a new block");
    Window_Controls::Write_Caption("Btn_Recorder_Store", "Store");
    Recorder_Bar_Again();
  }
  return Check_Memory();
}

// ---- 4. multiplexer: the instrument asks for the next channel ----

void Switch_Channel(int Next) {
  Current_Channel = Next;
  Kel_Init::Mpx_Orva_Update(0);
}

// A block holds one sequence. The sequence just ended closes its block on the
// records it wrote: from the block's start to the record at the position, or, in
// memory gone round (older sequences' records after them), as far as the block's
// records are whole. The block's count is then always the records its span holds,
// however early the instrument asked for the first channel again.
void Close_Sequence_Block() {
  Uti::Close_Block_On_Records(No_Block, Block_Buffer_Profile_Full ? nullptr : Ptr_Mem_Pro);
}

// The next sequence in the next block, which exists once the memory has wrapped
// (block 1 after the last).
void Next_Existing_Block() {
  Close_Sequence_Block();
  int B = No_Block + 1;
  if (B > 65536 || static_cast<std::size_t>(B) >= Block_Info.size() || Block_Info[static_cast<std::size_t>(B)].Start_Address == nullptr) B = 1;
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
  if (I.Start_Address == nullptr) return;  // no block at all: the position stays
  No_Block = B;
  Ptr_Mem_Pro = I.Start_Address;
  No_Profile = I.No_Start_Profile;
  No_Profile_In_Block = 1;
}

// After a recovered USB error in recorded sequences (stopping after the last), the
// interrupted run was acquired again in the memory the sequences were given: the last
// sequence's block fills before its last run ends. The recording ends there, closed
// on its last whole record, as at the end of the last sequence. -6 (code 27 posted)
// when it ended.
int End_Of_Full_Sequence_Block() {
  if (Mpx_Recovery::Recovery_Blocks() <= 0 || (Mpx_Mode & 1) == 0 || Trigger_On() || Uti::Mpx_Simultaneous()) return 0;
  const TBlock_Info* B = Current_Block();
  if (B == nullptr || Ptr_Mem_Pro == nullptr) return 0;
  const bool Room = !Block_Buffer_Profile_Full && Ptr_Mem_Pro >= B->Start_Address &&
                    B->End_Address - Ptr_Mem_Pro >= std::int64_t{std::max<Integer>(Nbytes_By_Profile, 1)} - 1;
  if (Room) return 0;
  Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, 1);
  Block_Buffer_Profile_Full = false;
  Post_Command(27);
  return -6;
}

// The sequences start again in block 1 over the older ones (the memory is full).
void Roll_Over() {
  if (TBlock_Info* B = Current_Block(); B != nullptr && !Block_Buffer_Profile_Full)
    B->Nb_Profiles = No_Profile_In_Block;
  Close_Sequence_Block();
  if (No_Block >= 1 && No_Block < 65536 && static_cast<std::size_t>(No_Block) + 1 < Block_Info.size())
    Block_Info[static_cast<std::size_t>(No_Block) + 1].Start_Address = nullptr;
  No_Block = No_Profile = No_Profile_In_Block = 1;
  Block_Buffer_Profile_Full = true;
  Buffer_Status("Memory : Full ");
  Engine_Services::Restart.Init_Pnl_Recorder("Pause", "Record", "", "Clear and restart", "");
  Ptr_Mem_Pro = Block_Info[1].Start_Address != nullptr ? Block_Info[1].Start_Address : Ptr_Mem_Pro_Base;
}

// The last sequence is done: the recording pauses (code 27), or the sequences roll
// over. -6 when paused.
int Sequences_Done() {
  if ((Mpx_Mode & 1) != 0) {
    Post_Command(27);
    return -6;
  }
  Roll_Over();
  return 0;
}

// Bytes of the current block, opened for a whole sequence.
std::int64_t Sequence_Bytes() {
  const TBlock_Info* B = Current_Block();
  return B != nullptr ? (B->End_Address - B->Start_Address) + 1 : 0;
}

// The next sequence in a new block after the current one, of Sequence bytes (after a
// recovery, no more than the memory left).
void Open_Next_Sequence_Block(std::int64_t Sequence) {
  // No room for the next sequence: everything went to the store panel, which the
  // recorder bar left; the sequences go on, and the bar comes back with them.
  if (Uti::Initialize_A_New_Block(Sequence, Mpx_Recovery::Recovery_Blocks() > 0) == 2)
    Engine_Services::Restart.Init_Pnl_Recorder("Pause", "Record", "", "Clear and restart", "");
}

// Sequential multiplexer: one record on within the sequence's block. Before the
// memory has gone round, a block that is full while the instrument has not yet asked
// for the first channel again (profiles lost or damaged on the way) is not turned
// over onto the sequence's first records: it is kept as it stands, whole, and the
// profiles go on in the next block, or the sequences end there after the last one.
// -6 when the recording pauses.
int Step_In_Sequence() {
  const bool Was_Full = Block_Buffer_Profile_Full;
  Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  if (Was_Full || !Block_Buffer_Profile_Full || Trigger_On() || Uti::Mpx_Simultaneous()) return 0;
  if (Mpx_Recovery::Sequences_Begun() < Mpx_Nb_Sequences) {
    Open_Next_Sequence_Block(Sequence_Bytes());
    return 0;
  }
  return Sequences_Done();
}

int Sequential_Change() {
  const int Next = Uti::Get_Next_Mpx_Channel(Current_Channel);
  const int First = static_cast<int>((static_cast<std::uint32_t>(Mpx_Mode) >> 16) & 15u) + 1;
  if (Next != First) {
    if (Step_In_Sequence() != 0) return -6;
    Switch_Channel(Next);
    return End_Of_Full_Sequence_Block();
  }
  if (Mpx_Recovery::Sequences_Begun() < Mpx_Nb_Sequences) {
    if (Block_Buffer_Profile_Full) {
      Next_Existing_Block();
    } else {
      // After a recovery the current block holds part of a sequence: the next one has
      // a whole sequence's size (what memory is left, for the last).
      const std::int64_t Sequence = Mpx_Recovery::Recovery_Blocks() > 0 ? Kel_Init::Mpx_Sequence_Bytes_From(First) : Sequence_Bytes();
      Close_Sequence_Block();
      Open_Next_Sequence_Block(Sequence);
      if ((Trigger_Mode & 2) != 0 && (Trigger_Mode & (1 << 13)) != 0)
        Window_Controls::Write_Caption("Btn_Recorder_ClearAll", "Waiting for Trigger .... ");
    }
    Switch_Channel(Next);
    return 0;
  }
  // The last sequence is done.
  if (Sequences_Done() != 0) return -6;
  Switch_Channel(Next);
  return 0;
}

int Simultaneous_Change() {
  Current_Channel = Uti::Get_Next_Mpx_Channel(Current_Channel);
  Kel_Init::Mpx_Orva_Update(4);
  if (Trigger_On()) return Next_Profile_In_Trigger_Mode();
  return Step_And_Check_Memory();
}

// ---- 5. multiplexer: no change asked ----

int Mpx_Step() {
  if (!Trigger_On()) {
    if (Step_In_Sequence() != 0) return -6;
    return End_Of_Full_Sequence_Block();
  }
  if (No_Profile != Pre_Trigger_Nb_Profiles + 1) {
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  } else if ((Trigger_Mode & (1 << 3)) == 0) {
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    Engine_Services::Restart.Init_Pnl_Recorder("", "", "", "Clear and restart", "");
  } else if (Pre_Trigger_Nb_Profiles > 0) {
    // Still waiting with a full ring: the latest pre-trigger profiles (with a single
    // one, the latest) go to the block's start, and the next profile comes after them,
    // so that the latest one is kept.
    Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, Pre_Trigger_Nb_Profiles - 1);
    Uti::Move_Profiles_Inside_Block(No_Block, Ptr_Mem_Pro, Pre_Trigger_Nb_Profiles);
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  }
  return 0;
}

// ---- trigger ----

// Steps one record (one group) for channel Nch; the plain ring step when the channel
// walk refuses (the record's channel lies before the block's first).
void Step_For_Channel(int Nch) {
  if (Uti::Point_To_Next_Profile_In_Block_For_Channel(Ptr_Mem_Pro, 1, Nch) != 0)
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, Group_Size());
}

// The block's end after Records records of L bytes (the record length of the mode,
// Nbytes_By_Profile, as the record at hand carries it) from From, held within the
// recording area (whole records).
Byte* Block_End(Byte* From, std::int64_t Records, std::int64_t L) {
  const std::int64_t Room = Ptr_Mem_Pro_Max != nullptr && From != nullptr ? (Ptr_Mem_Pro_Max - From) + 1 : 0;
  const std::int64_t Fit = Room / L;
  const std::int64_t N = std::clamp<std::int64_t>(Records, std::min<std::int64_t>(Fit, 1), Fit);
  return N > 0 ? From + (N * L - 1) : From;
}

void Trigger_Edge(int Nch) {
  Engine_Services::Restart.Init_Pnl_Recorder("", "", "", "", "");
  Trigger_Mode &= ~(1 << 16);
  TBlock_Info* B = Current_Block();
  if (Pre_Trigger_Nb_Profiles == 0 || B == nullptr) {
    // The record here is the time origin; the next profile is written here.
    Ptr_Mem_Pro_Stamp_Origin = Ptr_Mem_Pro;
    return;
  }
  const int L = Uti::Record_Length_In_Block(Ptr_Mem_Pro, No_Block);
  if (L == 0) {
    Ptr_Mem_Pro_Stamp_Origin = Ptr_Mem_Pro;
    return;
  }
  if (!Block_Buffer_Profile_Full) {
    // The ring has not turned: the records from the block's start are the pre-trigger
    // profiles; the triggered record follows them, past the ring's end if need be.
    Ptr_Mem_Pro_Stamp_Origin = B->Start_Address;
    const Integer I = No_Profile_In_Block;
    const std::int64_t Step = std::int64_t{Group_Size()} * L;
    if (Ptr_Mem_Pro_Max - Ptr_Mem_Pro < Step) return;  // the area ends here
    Ptr_Mem_Pro += Step;
    B->End_Address = Block_End(Ptr_Mem_Pro, Trigger_Nb_Profiles, L);
    No_Profile = B->No_Start_Profile + I;
    No_Profile_In_Block = I + 1;
    Block_Buffer_Profile_Full = false;
    return;
  }
  // The ring has turned: the Pre_Trigger_Nb_Profiles latest records, the edge's last,
  // go to the block's start; the edge's record is the time origin.
  Step_For_Channel(Nch);
  if (Ptr_Mem_Pro != B->Start_Address)
    Uti::Move_Profiles_Inside_Block(No_Block, Ptr_Mem_Pro, Pre_Trigger_Nb_Profiles);
  else if (Pre_Trigger_Nb_Profiles > 1)
    Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, Pre_Trigger_Nb_Profiles - 1);
  Ptr_Mem_Pro_Stamp_Origin = Ptr_Mem_Pro;
  Ptr_Mem_Pro += Profile_Record::Get_U16(Ptr_Mem_Pro);
  B->End_Address = Block_End(B->Start_Address, std::int64_t{Pre_Trigger_Nb_Profiles} + Trigger_Nb_Profiles, L);
  No_Profile = B->No_Start_Profile + Pre_Trigger_Nb_Profiles;
  No_Profile_In_Block = Pre_Trigger_Nb_Profiles + 1;
  Block_Buffer_Profile_Full = false;
}

}  // namespace

int Sequence_In_Acquisition() { return Mpx_Recovery::Sequences_Begun(); }

int Next_Profile_In_Trigger_Mode() {
  if (Group_Mode()) Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, Group_Size() - 1);
  const int Nch = Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro);
  if ((Trigger_Mode & (1 << 3)) != 0) {
    Step_For_Channel(Nch);
    return 0;
  }
  if ((Trigger_Mode & (1 << 16)) != 0) {
    Trigger_Edge(Nch);
    return 0;
  }
  // The triggered record runs until the block turns round.
  const Byte* Before = Ptr_Mem_Pro;
  const bool Was_Full = Block_Buffer_Profile_Full;
  Step_For_Channel(Nch);
  if ((Block_Buffer_Profile_Full && !Was_Full) || Ptr_Mem_Pro <= Before) {
    Post_Command(27);
    return -6;
  }
  return 0;
}

int Next_profile_And_Action() {
  if (Cine_Mode) return Playback_Step();
  if (Prf_Periode_us_Sweep_Mode && Prf_Sweep_Step() != 0) return -6;
  if ((Mpx_Mode & 2) == 0) return Plain_Step();
  if (Mpx_Change_Channel_Requested) return Uti::Mpx_Simultaneous() ? Simultaneous_Change() : Sequential_Change();
  return Mpx_Step();
}

}  // namespace run_applic_uti
