// Execute: the recorder state machine. Codes: 27 pause, 28 record, 29 store,
// 30 clear all, 31 remove block.
//
// Profiles go into the current block of the recording memory, whatever the state.
// Before Record is pressed (Record_future false) that block is a ring that keeps the
// newest profiles; after it, the block fills once and the recording stops when it
// would wrap. Pausing closes the block (the data-file
// unit's Enter_In_Pause); resuming goes back to it and opens the next one. The five
// captions of the recorder bar tell the operator (and the next command) what state
// the recorder is in. An error of the profile reader that the instrument cannot go on
// from pauses the recorder on what it holds, for the store or the clear only; the
// previous settings come when the recording goes (Settings_Fallback).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>

#include "engine/Damaged_Profiles.h"
#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Mpx_Recovery.h"
#include "engine/Settings_Fallback.h"
#include "engine/execute.h"
#include "engine/execute_internal.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "state/Uti_Area.h"

namespace Execute {

using namespace Orva_Data;
using namespace Detail;

namespace {

const String Waiting_For_Trigger = "Waiting for Trigger .... ";
const TRecorder_Bar No_Bar{};

bool Trigger_On() { return (Trigger_Mode & 2) != 0; }
bool Mpx_Running() { return (Mpx_Mode & 2) != 0; }
bool Raw_IQ() { return Measured_Data == 29; }

// The current block holds no whole record: the first read into it has not ended.
bool Nothing_Read_In_Block() { return !Profiles_Completed && !Block_Buffer_Profile_Full && No_Profile_In_Block == 1; }

// Blocks before the current one are held. Paused, the table ends after the last block,
// whichever one the review shows. Acquiring, the acquisition writes the current block,
// and the place of the next record holds older memory (a fresh block's bytes, or a
// ring's older turn), whose block number tells nothing; a block the first read has not
// ended in is given up when it closes, and the one before it is the current one again.
bool Earlier_Blocks() {
  if (Pause != 0) return Uti::Nb_Blocks() > 1;
  return (Nothing_Read_In_Block() ? No_Block - 1 : No_Block) > 1;
}

// Clear all erases every block held. Acquiring, the blocks before the current one are
// held whatever becomes of the current one (a block no read has ended in yet is given
// up at its close, not the blocks before it: a live display's ring kept by a recovery
// just before is one).
bool Blocks_Held_Beside_The_Current() { return Pause != 0 ? Earlier_Blocks() : No_Block > 1; }

// Opens the next block; its answer (4, or 2 when the memory is short) is the next
// command.
int New_Block() { return Post(Uti::Initialize_A_New_Block()); }

// Closes the current block and goes on acquiring in it.
void Close_Block() {
  Enter_In_Pause(No_Bar);
  Leave_Pause(No_Bar);
}

// The bar of a paused recorder holding the recording (also after a store that did
// not write it).
TRecorder_Bar Paused_Bar(int N) {
  const String Clear = N > 1 ? "Clear all" : "Clear and restart";
  const String Remove_Block = N > 1 ? "Remove current block" : "";
  // A recording the instrument could not go on with: stored or cleared, nothing more.
  if (Settings_Fallback::Waiting()) return {"", "", "Do store", Clear, Remove_Block};
  if (Record_future) return {"", "New acquisition", "Do store", Clear, Remove_Block};
  if (Mpx_Running()) return {"", "", "Do store", Clear, N > 1 ? "Remove current sequence" : ""};
  return {"Resume", "", "Do store", Clear, Remove_Block};
}

// Number N is taken when Root_N.bdd exists, or, with the text exports on, one of
// its companions Root_N.ADD, Root_N_Stat.ADD or Root_N_TBP.ADD.
bool Trigger_Name_Taken(const String& Root, Integer N) {
  const String Name = Trigger_File_Name(Root, N);
  if (Links.Write_File_Exists(Name)) return true;
  if ((Record_Format & 6) == 0) return false;
  const String Base = Name.substr(0, Name.size() - 4);
  for (const char* Suffix : {".ADD", "_Stat.ADD", "_TBP.ADD"})
    if (Links.Write_File_Exists(Base + Suffix)) return true;
  return false;
}

// The automatic recording of a finished trigger sequence: Root_N.bdd in the write
// directory, never over an existing file (the number moves on to the next free
// name). True when the recording was written.
bool Automatic_Save() {
  const String Root = Trigger_Root_FileName;
  if (!Trigger_Root_Name_Valid(Root)) {
    Services::Info.Err_Log(0, "In Recorder_Pause: automatic save refused, root name \"" + Root + "\"");
    Message("ERROR", "The data was not saved", "Incorrect file name");
    return false;
  }
  const std::int64_t Counter = Trigger_Record_Counter;
  std::int64_t N = Counter < 0 ? -Counter : Counter;
  constexpr std::int64_t Top = std::numeric_limits<Integer>::max();
  while (N < Top && Trigger_Name_Taken(Root, static_cast<Integer>(N))) ++N;
  if (N >= Top) {
    Services::Info.Err_Log(0, "In Recorder_Pause: no free name for the automatic save of " + Root);
    Message("ERROR", "The data was not saved", "No free file name");
    return false;
  }
  Last_Used_FileName = Trigger_File_Name(Root, static_cast<Integer>(N));
  if (Services::File.Record_Measure() != 0) {
    Services::Info.Err_Log(-1, "In Recorder_Pause: automatic save to " + Last_Used_FileName + " failed");
    return false;
  }
  if (Counter > 0) Trigger_Record_Counter = static_cast<Integer>(std::min<std::int64_t>(N + 1, Top));
  return true;
}

// A sequence ended with an automatic save: the file is written and Next follows;
// when it could not be written the recording stays in memory, paused for a store by
// hand.
int Save_Sequence_Then(Integer Next) {
  Close_Block();
  if (Automatic_Save()) return Post(Next);
  if (Closing()) return Close_Program;
  Enter_In_Pause({"", "", "Do store", "Clear and restart", ""});
  return Acquire_Again;
}

// The pause that follows a USB recovery is over: the recovery's message goes.
void End_Recovery() {
  USB_Recovery_Flag &= ~Integer{1};
  Panels::Free_Mouse_From_Panel();
  Window.Show_Control("Pnl_Info", false);
  Show_Info_In_Progress = false;
}

// A recording interrupted by a USB error goes on after the recovery in a new block of
// Rest's bytes (or in the current block opened again from its start, when Rest says
// so), recording: the block opened, the recovery's message gone, the operator told
// what will be missing of the rest (Of_The_Rest: what the rest is), and Going_On told.
// The new block's command follows: 4, the DSP program starting again there.
int Go_On_In_New_Block(const Mpx_Recovery::TRest& Rest, const String& Of_The_Rest, const std::function<void()>& Going_On) {
  const int R = Rest.In_Place ? Uti::Open_Block_Again(Rest.Block_Bytes) : Uti::Initialize_A_New_Block(Rest.Block_Bytes, true);
  if (Closing()) return Close_Program;
  End_Recovery();
  if (R != 4) return Post(R);
  if (!Rest.Incomplete.empty()) {
    Services::Info.Show_Info("Warning", "Not enough memory for the rest of " + Of_The_Rest, "Incomplete: " + Rest.Incomplete,
                             "", "Continue");
    if (Closing()) return Close_Program;
  }
  Going_On();
  Record_future = true;
  return Post(4);
}

// The review of a recording tells the profiles refused in it (damaged on the way),
// and the damaged ones it keeps, as the memory holds them; the error log keeps the
// whole lists. Close_Program when the window closes meanwhile, else 0.
int Tell_Refused_Profiles() {
  // A line the message panel shows whole.
  constexpr std::size_t Line_Bytes = 110;
  if (const String Refused = Damaged_Profiles::Refused_Note(); !Refused.empty()) {
    Services::Info.Err_Log(0, "In Recorder_Pause: damaged profiles refused: " + Refused);
    Services::Info.Show_Info("Warning", Damaged_Profiles::Refused_Title(),
                             "Refused: " + Damaged_Profiles::Refused_Note(Line_Bytes - 9), "", "Continue");
    if (Closing()) return Close_Program;
  }
  const String Kept = Damaged_Profiles::Kept_Note();
  if (Kept.empty()) return 0;
  Services::Info.Err_Log(0, "In Recorder_Pause: damaged profiles kept: " + Kept);
  Services::Info.Show_Info("Warning", "Damaged profiles were kept in the recording",
                           "Damaged: " + Damaged_Profiles::Kept_Note(Line_Bytes - 9), "", "Continue");
  return Closing() ? Close_Program : 0;
}

// The same, unless a lost link is being re-established (its review comes later).
bool Tell_Damaged_In_Review() { return (USB_Recovery_Flag & 1) != 0 || Tell_Refused_Profiles() == 0; }

// A recorded sequence interrupted by a USB error goes on in a new block with the
// channel it was on: the instrument starts again on that channel and measures its
// whole run again, in place of the run the fault cut, which leaves the block of the
// fault; the new block holds the rest of the sequence from that channel's run. It is
// no sequence of its own, unless it takes the place of the block of the fault: that
// block held no whole record and was given up (a failure while the instrument started
// again), or held nothing but the cut run and is opened again from its start.
int Sequence_Goes_On(int Block_Of_Fault) {
  const bool Given_Up = No_Block < Block_Of_Fault;
  Leave_Pause(No_Bar);
  const Mpx_Recovery::TRest Rest = Mpx_Recovery::Sequence_Interrupted(Given_Up);
  const bool In_Place = Given_Up || Rest.In_Place;
  return Go_On_In_New_Block(Rest, "the sequences", [In_Place] { Mpx_Recovery::Sequence_Goes_On(In_Place); });
}

// The review of a recorded multiplexer run that the memory could not hold whole says
// so (Title: what the run is). False when the program is closing.
bool Tell_Incomplete_In_Review(const String& Title) {
  if ((USB_Recovery_Flag & 1) != 0 || Mpx_Recovery::Incomplete_Note().empty()) return true;
  Services::Info.Show_Info("Warning", Title, Mpx_Recovery::Incomplete_Note(), "", "Continue");
  return !Closing();
}

// A simultaneous recording interrupted by a USB error goes on in a new block with the
// profile sets still to be recorded, whole, from the cycle's first channel, with which
// the instrument starts again; so does a recording of a model 5000 group (its sets are
// the group's channels, from the group's first), under Bar. Where no set fits any
// more, the recording ends there, paused on its review.
int Recording_Goes_On(const TRecorder_Bar& Bar = No_Bar) {
  Leave_Pause(Bar);
  const Mpx_Recovery::TRest Rest = Mpx_Recovery::Recording_Interrupted();
  if (Rest.Block_Bytes <= 0) {
    End_Recovery();
    Enter_In_Pause({"", "", "Do store", "Clear and restart", ""});
    return Tell_Incomplete_In_Review("The recording is incomplete") ? Acquire_Again : Close_Program;
  }
  if (!Mpx_Running()) return Go_On_In_New_Block(Rest, "the recording", [] {});
  return Go_On_In_New_Block(Rest, "the recording", Mpx_Recovery::Cycle_Starts_Again);
}

// Block 1 is the current block and holds no record yet: the first read into it has
// not ended (a later block in that state is given up when it is closed, and the
// block before it goes on).
bool Nothing_In_First_Block() {
  return No_Block == 1 && Nothing_Read_In_Block() && Ptr_Mem_Pro != nullptr &&
         Ptr_Mem_Pro == Block_Info[1].Start_Address;
}

// The current block is the live display's ring: nothing recorded in it, no trigger
// sequence, no multiplexer run.
bool Live_Ring() { return !Record_future && !Trigger_On() && !Mpx_Running(); }

// The block just closed by a pause is reviewed, or, after a USB recovery, the
// acquisition goes on in a new block: a recording goes on recording there; a live
// display's ring closed at the fault is kept as a block to store, and the new block
// starts as a ring, under a bar that offers the store. Block_Of_Fault: the current
// block when the pause came.
int After_Pause(int Block_Of_Fault) {
  if ((USB_Recovery_Flag & 1) == 0) return Acquire_Again;
  const bool Recording = Record_future;
  const bool Ring_Kept = Live_Ring();
  if (Mpx_Running() && !Uti::Mpx_Simultaneous() && !Trigger_On()) {
    // Recorded sequences are told by the multiplexer word's recording bit: each
    // sequence after the first opens its block as a new one, which leaves
    // Record_future cleared.
    if (Recording || (Mpx_Mode & 1) != 0) return Sequence_Goes_On(Block_Of_Fault);
    // Sequences acquired live (nothing recorded) start again from the first channel.
    End_Recovery();
    return Post(5);
  }
  if (Uti::Mpx_Simultaneous() && !Trigger_On() && Recording) return Recording_Goes_On();
  if (Kel_Init::Group_Mode_5000() && !Mpx_Running() && !Trigger_On() && Recording)
    return Recording_Goes_On({"Pause", "", "Do store", "Clear and restart", ""});
  const TRecorder_Bar Going_On{"Pause", "", "Do store", "Clear and restart", ""};
  Leave_Pause(Going_On);
  const int R = New_Block();
  if (Closing()) return Close_Program;
  Record_future = Recording;
  End_Recovery();
  // The pause left the bar as it was while the link was re-established.
  if (Ring_Kept && Execution_Code == 4) Init_Pnl_Recorder(Going_On);
  if (Uti::Mpx_Simultaneous() && Execution_Code == 4) Mpx_Recovery::Cycle_Starts_Again();
  return R;
}

// The raw-data block closed on what its last acquisition wrote there: the whole
// records from the block's start (one record of all emissions, or on model 5000 one
// record per emission and channel). Nothing acquired yet leaves it empty. Without
// this its profile count is set only when the stepping wraps the block, which on
// model 5000 takes as many acquisitions as emissions: a store before found nothing.
void Close_IQ_Block() {
  const int N = std::clamp<Integer>(No_Block, 1, Max_Blocks);
  TBlock_Info& B = Block_Info[static_cast<std::size_t>(N)];
  B.Available_Pre_Trig_Pro = 0;
  B.Time_Origin = 0.0;
  int Count = 0;
  std::uint8_t* End = nullptr;
  for (std::uint8_t* P = B.Start_Address; P != nullptr;) {
    const int L = Uti::Record_Length_In_Block(P, N);
    if (L == 0) break;
    ++Count;
    End = P + (L - 1);
    if (End >= B.End_Address) break;
    P = End + 1;
  }
  B.Nb_Profiles = Count;
  if (End != nullptr) B.End_Address = End;
}

// The profile reader's error says the instrument cannot go on with the set the
// recording is made with, and the previous settings wait for the recording to go
// (Settings_Fallback): the recording ends where the error stopped it, paused on its
// review for the store. The failed read stored nothing: the block closes on the whole
// records before it (stepping back, as after a full memory, would drop the newest of
// them); a live block opened by "New acquisition" after earlier ones closes as a pause
// closes it. The bar offers no way on with that set: the store, the clear and the
// removal of a block.
int Close_For_Store() {
  const String Remove_Block = Earlier_Blocks() ? "Remove current block" : "";
  const bool Recording = Record_future;
  Enter_In_Pause({"", "", "Do store", "Clear and restart", Remove_Block});
  if (!Recording) return Acquire_Again;
  if (!Tell_Damaged_In_Review()) return Close_Program;
  if (Kel_Init::Group_Mode_5000() && !Tell_Incomplete_In_Review("The recording is incomplete")) return Close_Program;
  return Acquire_Again;
}

// The recording goes with the clear: the previous settings an error of the reader
// called for come with the restart.
int Clear_And_Restart() {
  Settings_Fallback::Take_Previous_Settings();
  return Post(2);
}

}  // namespace

// ---- 27: pause / resume ----

int Recorder_Pause() {
  const int Block_Of_Fault = No_Block;
  if (Settings_Fallback::Take_Close_Request() && Pause == 0) return Close_For_Store();
  if ((USB_Recovery_Flag & 1) && Pause != 0) {
    // The link came back while the recorder was paused: it stays paused, holding
    // what it holds; resuming restarts the DSP program in a new block.
    End_Recovery();
    return Acquire_Again;
  }
  // Nothing resumes the set the instrument could not go on with.
  if (Settings_Fallback::Waiting() && Pause != 0) return Acquire_Again;
  if ((USB_Recovery_Flag & 1) && !Raw_IQ() && Nothing_In_First_Block() &&
      !(Mpx_Running() && !Uti::Mpx_Simultaneous() && !Trigger_On())) {
    // The link failed before the acquisition started afresh (after a store, a clear
    // or a start) had put one record into block 1: there is nothing to close, and a
    // block opened after it would leave block 1 empty before the recording. The DSP
    // program starts again at the start of block 1, as if the fault had not come.
    End_Recovery();
    if (Uti::Mpx_Simultaneous()) Mpx_Recovery::Cycle_Starts_Again();
    return Post(4);
  }
  if (Raw_IQ()) {
    Close_IQ_Block();
    if (No_Block >= 1 && No_Block < Max_Blocks)
      Block_Info[static_cast<std::size_t>(No_Block + 1)].Start_Address = nullptr;
    New_Block();
    if (Closing()) return Close_Program;
    if (USB_Recovery_Flag & 1) End_Recovery();
    return Chain;
  }
  if (Pause != 0) {
    if (Kel_Model == 4000 && Uti::Mpx_Simultaneous() && Trigger_On())
      Leave_Pause({"", "", "", Waiting_For_Trigger, ""});
    else
      Leave_Pause({"Pause", "", "Do store", "Clear and restart", ""});
    New_Block();
    return Closing() ? Close_Program : Chain;
  }
  const String Remove_Block = Earlier_Blocks() ? "Remove current block" : "";
  if (!Mpx_Running() && !Trigger_On()) {
    if (Record_future) {
      // The memory is full: the last record may be incomplete. A recording stopped by
      // a USB error is not full: the failed read stored nothing, and the block closes
      // on the whole records before it (stepping back would drop the newest of them).
      if ((USB_Recovery_Flag & 1) == 0) Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, 1);
      Block_Buffer_Profile_Full = false;
      Enter_In_Pause({"", "", "Do store", "Clear and restart", Remove_Block});
      if (!Tell_Damaged_In_Review()) return Close_Program;
      // A group's recording that the memory could not hold whole after a recovery.
      if (Kel_Init::Group_Mode_5000() && !Tell_Incomplete_In_Review("The recording is incomplete"))
        return Close_Program;
    } else {
      Enter_In_Pause({"Resume", "", "Do store", "Clear and restart", Remove_Block});
    }
    return After_Pause(Block_Of_Fault);
  }
  const bool Auto_Save = (Trigger_Mode & 32) != 0;
  if (!Mpx_Running()) {
    const bool Last = No_Block == Trigger_Nb_Sequences;
    if (Last && Auto_Save) return Save_Sequence_Then(2);
    if (Last) {
      Enter_In_Pause({"", "", "Do store", "Clear and restart", ""});
    } else if ((Trigger_Mode & 16) != 0) {
      Enter_In_Pause(No_Bar);
      Leave_Pause({"", "", "", Waiting_For_Trigger, ""});
      New_Block();
      return Closing() ? Close_Program : Chain;
    } else {
      Enter_In_Pause({"", "Next sequence", "", "Clear all and restart", ""});
    }
    return After_Pause(Block_Of_Fault);
  }
  // The multiplexer runs.
  if (Trigger_On() && Auto_Save) return Save_Sequence_Then(5);
  if (!Uti::Mpx_Simultaneous()) {
    Enter_In_Pause({"", "", "Do store", "Clear and restart", Mpx_Nb_Sequences > 1 ? "Remove current sequence" : ""});
    if (!Tell_Incomplete_In_Review("The recorded sequences are incomplete")) return Close_Program;
    // And the profiles refused in them, by sequence and channel.
    if (!Tell_Damaged_In_Review()) return Close_Program;
  } else if (Trigger_On() && No_Block < Mpx_Nb_Sequences) {
    Enter_In_Pause(No_Bar);
    Leave_Pause({"", "", "", Waiting_For_Trigger, ""});
    New_Block();
    if (Closing()) return Close_Program;
    Current_Channel = Uti::Get_First_Mpx_Channel();
    Links.Mpx_Orva_Update(4);
    return Chain;
  } else {
    Enter_In_Pause({"", "", "Do store", "Clear and restart", ""});
    if (!Trigger_On() && !Tell_Incomplete_In_Review("The recording is incomplete")) return Close_Program;
    if (!Tell_Damaged_In_Review()) return Close_Program;
  }
  return After_Pause(Block_Of_Fault);
}

// ---- 28: record / stop / new acquisition ----

int Recorder_Record() {
  const String Record_Caption = Window.Caption("Btn_Recorder_Record");
  if (Pause == 0 && Record_Caption == "Stop") {
    if (Trigger_On()) {
      if (No_Block == Trigger_Nb_Sequences)
        Enter_In_Pause({"", "", "Do store", "Clear all and restart", ""});
      else
        Enter_In_Pause({"", "Next sequence", "", "Clear all and restart", ""});
    } else {
      Enter_In_Pause(
          {"New acquisition", "", "Do store", "Clear and restart", Earlier_Blocks() ? "Remove current block" : ""});
      if (!Tell_Damaged_In_Review()) return Close_Program;
    }
    return Post(7);
  }
  if (Pause == 0 && Record_Caption == "Record") {
    Window.Set_Button_Status("Btn_Recorder_Record", 0);
    Record_future = true;
    if (Mpx_Running()) {
      Init_Pnl_Recorder({"", "", "", "Clear and restart", ""});
      // The recording starts with the multiplexer's first channel: the chosen start
      // of a sequence, or the lowest included channel, with which the instrument
      // begins every simultaneous cycle (the start of a sequence may not even be
      // included then).
      Current_Channel = Uti::Get_First_Mpx_Channel();
      Mpx_Mode |= 1;
      Links.Mpx_Orva_Update(2);
      // The restart ends this command; one posted while it pumped messages follows.
      if (Posted_Meanwhile(28)) return Acquire_Again;
    } else {
      Mpx_Recovery::Start(No_Block);
      Init_Pnl_Recorder({"", "Stop", "", "", ""});
      // Keep the profiles acquired before Record at the start of the recording; never
      // step back further than the ring holds. The position is the place of the next
      // record, or, when Record came between a read and the step after it, the newest
      // profile itself: then the kept profiles end with it and the recording follows
      // it (the next read would otherwise write over it).
      const Integer Held =
          Block_Buffer_Profile_Full ? Nb_Profiles_Max_In_Block - 1 : No_Profile_In_Block - 1;
      const bool Newest_At_Position = Profiles_Completed;
      const Integer Ring = Newest_At_Position && !Block_Buffer_Profile_Full ? Held + 1 : Held;
      const Integer Back = std::clamp<Integer>(Pre_Recorded_Nb_Profiles, 0, std::max<Integer>(Ring, 0));
      if (Newest_At_Position && Back > 0) {
        if (Back > 1) Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, Back - 1);
        Uti::Move_Profiles_Inside_Block(No_Block, Ptr_Mem_Pro, Back);
        Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
        Profiles_Completed = false;
      } else {
        if (Back > 0) Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, Back);
        Uti::Move_Profiles_Inside_Block(No_Block, Ptr_Mem_Pro, Back + 1);
      }
      Ptr_Mem_Pro_Stamp_Origin = Ptr_Mem_Pro;
      Block_Buffer_Profile_Full = false;
      // The records before the position are the ones kept: what the ring refused
      // before them goes.
      Damaged_Profiles::Recording_Starts(No_Profile_In_Block - 1);
    }
    return Post(7);
  }
  if (Pause != 0 && Record_Caption == "New acquisition") {
    Leave_Pause({"", "Record", "", "", ""});
    New_Block();
    if (Closing()) return Close_Program;
    Window.Set_Button_Status("Btn_Recorder_Record", 0);
    return Chain;
  }
  if (Pause != 0 && Trigger_On()) {
    Trigger_Mode |= 8;
    Leave_Pause({"", "", "", Waiting_For_Trigger, ""});
    New_Block();
    if (Closing()) return Close_Program;
    Window.Set_Button_Status("Btn_Recorder_Record", 0);
    Block_Buffer_Profile_Full = false;
    return Chain;
  }
  return Post(4);
}

// ---- 29: store ----

int Recorder_Store() {
  // The writer goes through the recorded channels; the one in use stays current.
  const Integer Channel_In_Use = Current_Channel;
  if (Raw_IQ()) {
    Close_IQ_Block();
  } else {
    if (Pause == 0) Enter_In_Pause(No_Bar);
    const int C = Services::File.Check_For_Remove_Profile();
    if (Closing()) return Close_Program;
    if (C == 2) {
      Pause = No_Profile;
      return Post(7);
    }
    Leave_Pause(No_Bar);
  }
  Window.Show_Control("Pnl_Recorder", false);
  const int R = Services::File.Store_Measure_Settings();
  if (Closing()) return Close_Program;
  if (R != 0) {
    // Not written (cancelled or failed): the recording stays, paused.
    if (!Raw_IQ()) Enter_In_Pause(Paused_Bar(No_Block));
    else Window.Show_Control("Pnl_Recorder", true);
    return Post(7);
  }
  const bool Mpx_Was_Running = Mpx_Running();
  // The multiplexer stops, simultaneous acquisition with it.
  Mpx_Mode &= ~Integer{0x40000002};
  // Its menu and the locked menus come back as "Disable multiplexer" leaves them;
  // the channel in use (the one shown in the review) stays current, with its set.
  if (Mpx_Was_Running) {
    Services::Window.Mpx_Menus_After_Stop();
    if (Current_Channel != Channel_In_Use) Load_Block_Of(Channel_In_Use);
  }
  // The recording written, the previous settings an error of the reader called for
  // come with the restart.
  Settings_Fallback::Take_Previous_Settings();
  return Post(2);
}

// ---- 30: clear all ----

int Recorder_Clear_All() {
  if (Mpx_Running()) {
    if (Window.Caption("Btn_Recorder_ClearAll") == Waiting_For_Trigger && Simul &&
        No_Profile >= Pre_Trigger_Nb_Profiles) {
      Simul_Byte_Info &= static_cast<std::uint8_t>(~8u);
      Mpx_Mode |= 1;
      Init_Pnl_Recorder({"", "", "", "Clear and restart", ""});
      return Post(7);
    }
    Current_Channel = ((Mpx_Mode >> 16) & 15) + 1;
    return Post(5);
  }
  if (Trigger_On() && (Trigger_Mode & 8) != 0) {
    if (Simul) {
      Simul_Byte_Info &= static_cast<std::uint8_t>(~8u);
      Init_Pnl_Recorder({"", "Stop", "", "", ""});
    }
    return Post(7);
  }
  if (Trigger_On() && Pause != 0) return Post(2);
  // No trigger (or a triggered sequence being acquired): earlier blocks are only
  // erased when the operator confirms.
  if (!Blocks_Held_Beside_The_Current()) return Clear_And_Restart();
  const int A = Confirm_Remove_All_Data();
  if (Closing()) return Close_Program;
  return A == 1 ? Clear_And_Restart() : Post(7);
}

// ---- 31: remove block (or leave raw IQ acquisition) ----

int Recorder_Remove_Block() {
  if (Raw_IQ()) {
    Parameter::Recall_Saved_Kel_State();
    Engine_Services::Window.Remove_All_Cursors();
    if (!Show_Cursors) Services::Window.Btn_Show_Cursors_On();
    return Post(2);
  }
  if ((Display_Info_Byte & 1) == 0) {
    const int A = Confirm("WARNING", "All data contained in the current block will be", "removed from memory");
    if (Closing()) return Close_Program;
    if (A != 1) return Post(7);
  }
  int N = No_Block;
  if (Pause != 0) {
    N = Uti::Remove_A_Block(No_Block);
    No_Block = N;
    Window.Fill_Block_Selector(N);
  }
  Init_Pnl_Recorder(Paused_Bar(N));
  Window.Size_Recorder_Slide_Bar();
  Uti::Point_To_First_Profile_In_Block(Ptr_Mem_Pro, No_Block);
  Services::File.Ini_Cursor_Sliding_Bar(No_Block, Current_Channel);
  Services::File.Update_Text_Cursor_Sliding_Bar();
  const int Ch = Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro);
  if (Ptr_Mem_Pro != nullptr && Ch > 0) Links.Show_Orva_Curve(Ptr_Mem_Pro, Ch);
  Pause = No_Profile;
  return Post(7);
}

}  // namespace Execute
