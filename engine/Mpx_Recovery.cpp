// Mpx_Recovery: a recorded multiplexer run that a recovered USB error interrupted.
#include "engine/Mpx_Recovery.h"

#include <algorithm>
#include <utility>

#include "engine/Damaged_Profiles.h"
#include "engine/Kel_Init.h"
#include "state/Services.h"
#include "state/Uti.h"
#include "state/Uti_Area.h"

namespace Mpx_Recovery {

using namespace Orva_Data;

namespace {

int Blocks_Of_Recoveries = 0;  // blocks opened by recoveries inside recorded sequences
int Restart_Channel = 0;       // the channel the next restart after a pause starts with
String Note;                   // what the memory could not hold
int Recording_Block = 1;       // the block the recording began in

// Channels of the run, in the cycle's order from its first channel (a model 5000
// group: its channels, from the group's first).
std::vector<int> Cycle() {
  std::vector<int> Channels;
  if (Kel_Init::Group_Mode_5000()) {
    const int First = (std::clamp<Integer>(Current_Group, 1, 4) - 1) * 4 + 1;
    for (int Ch = First; Ch < First + Kel_Init::Group_Channels(); ++Ch) Channels.push_back(Ch);
    return Channels;
  }
  const int First = Uti::Get_First_Mpx_Channel();
  int Ch = First;
  for (int n = 0; n < 16; ++n) {  // one turn of the cycle at most
    Channels.push_back(Ch);
    Ch = Uti::Get_Next_Mpx_Channel(Ch);
    if (Ch == First) break;
  }
  return Channels;
}

std::int64_t Channels_Used() {
  return std::max<Integer>(Kel_Init::Group_Mode_5000() ? Kel_Init::Group_Channels() : Mpx_Nb_Used_Channels, 1);
}

// Bytes of one profile set: the records of the group's channels (one size: the group
// shares its set-up), or of the simultaneous multiplexer's channels.
std::int64_t Set_Bytes() {
  if (Kel_Init::Group_Mode_5000()) return Channels_Used() * std::max<Integer>(Nbytes_By_Profile, 0);
  return Mpx_Som_Nbytes_By_Profile;
}

// Recorded sequences that stop after the last one, interrupted by a USB error in
// sequence Sequence: the records kept before the error take no room from the rest of
// the recording (the sequence goes on from the current channel's run, then the later
// sequences, each whole). The memory grows by what they took; where it cannot, the
// result tells what will be missing (empty when everything fits).
String Room_For_The_Rest(int Sequence) {
  if ((Mpx_Mode & 1) == 0) return "";
  const std::int64_t Needed = Kel_Init::Mpx_Recording_Bytes_From(Sequence, Current_Channel);
  const std::int64_t Left = Uti::Memory_Left_After_Block(No_Block);
  if (Needed <= Left) return "";
  if (Uti::Enlarge_memory(Uti::Memory_Size() + (Needed - Left)) == 0) return "";
  Services::Info.Err_Log(0, "In Recorder_Pause: " + IntToStr(Needed - Left) +
                                " more bytes for the recorded sequences cannot be reserved");
  return Kel_Init::Mpx_Incomplete_Sequences(Sequence, Current_Channel, Left);
}

// The run of the channel in use that ends the current block, cut by the fault, leaves
// the block: the block closes on the last record of another channel before it. True
// when the block holds a record then.
bool Drop_Cut_Run() {
  if (No_Block < 1 || No_Block > Max_Blocks || static_cast<std::size_t>(No_Block) >= Block_Info.size()) return false;
  TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
  if (B.Start_Address == nullptr) return false;
  const std::uint8_t* Before_Run = nullptr;
  int Kept = 0;
  std::uint8_t* P = B.Start_Address;
  for (int n = 0; n < B.Nb_Profiles; ++n) {
    const int L = Uti::Record_Length_In_Block(P, No_Block);
    if (L == 0) break;
    if (Uti::Get_No_Channel_In_Profile(P) != Current_Channel) {
      Before_Run = P;
      Kept = n + 1;
    }
    P += L;
  }
  if (Before_Run != nullptr && Uti::Close_Block_On_Records(No_Block, Before_Run) == 0) {
    Damaged_Profiles::Run_Cut(No_Block, Kept, Current_Channel);
    return true;
  }
  Damaged_Profiles::Run_Cut(No_Block, 0, Current_Channel);
  B.End_Address = B.Start_Address - 1;
  B.Nb_Profiles = 0;
  return false;
}

}  // namespace

void Start(int First_Block) {
  Recording_Block = std::clamp(First_Block, 1, Max_Blocks);
  Blocks_Of_Recoveries = 0;
  Restart_Channel = 0;
  Note.clear();
}

// ---- sequential multiplexer ----

int Recovery_Blocks() { return Blocks_Of_Recoveries; }

int Sequences_Begun() { return No_Block - Blocks_Of_Recoveries; }

TRest Sequence_Interrupted(bool Given_Up) {
  TRest R;
  // A block given up held nothing of the fault's run; the block before it ends a
  // sequence, or a run the fault did not cut.
  R.In_Place = !Given_Up && !Drop_Cut_Run();
  R.Block_Bytes = std::max<std::int64_t>(Kel_Init::Mpx_Sequence_Bytes_From(Current_Channel), 0);
  R.Incomplete = Room_For_The_Rest((Given_Up ? No_Block + 1 : No_Block) - Blocks_Of_Recoveries);
  Note = R.Incomplete;
  return R;
}

void Sequence_Goes_On(bool In_Place) {
  if (!In_Place) ++Blocks_Of_Recoveries;
  Restart_Channel = Current_Channel;
}

// ---- simultaneous multiplexer ----

std::int64_t Sets_Recorded() {
  const std::int64_t U = Channels_Used();
  std::int64_t Sets = 0;
  for (int B = Recording_Block; B <= No_Block && B <= Max_Blocks && static_cast<std::size_t>(B) < Block_Info.size(); ++B) {
    const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
    if (I.Start_Address == nullptr) break;
    Sets += std::max<Integer>(I.Nb_Profiles, 0) / U;
  }
  return Sets;
}

std::int64_t Sets_Set() { return std::max<Integer>(Nb_Profiles_Max_In_Block, 0) / Channels_Used(); }

TRest Recording_Interrupted() {
  TRest R;
  const std::int64_t K = Set_Bytes();
  const std::int64_t Recorded = Sets_Recorded();
  const std::int64_t To_Record = Sets_Set() - Recorded;
  if (K <= 0 || To_Record <= 0) return R;
  const std::int64_t Needed = To_Record * K;
  const std::int64_t Left = Uti::Memory_Left_After_Block(No_Block);
  if (Needed <= Left || Uti::Enlarge_memory(Uti::Memory_Size() + (Needed - Left)) == 0) {
    R.Block_Bytes = Needed;
    Note.clear();
    return R;
  }
  Services::Info.Err_Log(0, "In Recorder_Pause: " + IntToStr(Needed - Left) +
                                " more bytes for the recorded profile sets cannot be reserved");
  const std::int64_t Fit = Left / K;
  R.Block_Bytes = Fit * K;
  R.Incomplete = Incomplete_Sets(Cycle(), Recorded + Fit, Sets_Set());
  Note = R.Incomplete;
  return R;
}

void Cycle_Starts_Again() { Restart_Channel = Uti::Get_First_Mpx_Channel(); }

// ---- the restart ----

int Take_Restart_Channel() { return std::exchange(Restart_Channel, 0); }

// ---- what is missing ----

const String& Incomplete_Note() { return Note; }

void Set_Incomplete_Note(const String& Words) { Note = Words; }

String Incomplete_Sets(const std::vector<int>& Channels, std::int64_t Recorded, std::int64_t Set) {
  String S = Channels.size() > 1 ? "channels " : "channel ";
  for (std::size_t i = 0; i < Channels.size(); ++i) S += (i > 0 ? ", " : "") + IntToStr(Channels[i]);
  if (Recorded <= 0) return S + " none";
  return S + (Channels.size() > 1 ? " each " : " ") + IntToStr(Recorded) + " of " + IntToStr(Set) + " profiles";
}

}  // namespace Mpx_Recovery
