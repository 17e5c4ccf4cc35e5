// A replay's parameter blocks are those its file gave. To show a channel the replay
// derives its variables (Compute_Para: a model's analog delay and clocks, in assisted
// mode the gates of the depth; the plots' set-up: the de-aliasing display), and the
// variables carry the run-wide words of the channel read first: none of that is
// written into a block. What the operator changes in the variables between two
// derivations (a sound speed, a filter, a display choice) is written, into the block
// of the channel it was changed for, when that block is stored.
#include "Parameter.h"
#include "Parameter_Replay.h"

#include <algorithm>
#include <vector>

using namespace Orva_Data;

namespace Parameter {

namespace {

struct TWatch {
  int Channel = 0;                 // the channel whose block the variables hold (0: not known)
  bool Derived = false;            // Variables holds them as last derived or set up
  std::vector<Integer> Variables;  // as a block
  std::vector<int> Changed;        // the slots the operator changed since, not stored yet
};
TWatch Watch;

std::vector<Integer> Variables_Now() {
  std::vector<Integer> V(Para_Block_Size, 0);
  Write_Para_Fct(V, 1);
  return V;
}

Integer* Block_Of(int Channel_No) {
  if (Channel_No < 1 || static_cast<std::size_t>(Channel_No) * Para_Block_Size > Channels_Para_Fct.size())
    return nullptr;
  return Channels_Para_Fct.data() + static_cast<std::size_t>(Channel_No - 1) * Para_Block_Size;
}

// The channel's parameters that differ from what the last derivation or set-up left
// were changed by the operator.
void Note_Changes(const std::vector<Integer>& Now) {
  if (!Watch.Derived || Watch.Channel != Current_Channel) return;
  for (int k = 0; k < Para_Block_Size; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    if (!Slot_Read_Back(k) || Now[i] == Watch.Variables[i]) continue;
    if (std::find(Watch.Changed.begin(), Watch.Changed.end(), k) == Watch.Changed.end()) Watch.Changed.push_back(k);
  }
}

}  // namespace

void Replay_Variables_Loaded(int Channel_No) {
  Watch.Channel = Channel_No;
  Watch.Derived = false;
  Watch.Changed.clear();
}

void Replay_Before_Derivation() {
  if (Cine_Mode) Note_Changes(Variables_Now());
}

void Replay_After_Derivation() {
  if (!Cine_Mode || Watch.Channel != Current_Channel) {
    Watch.Derived = false;
    return;
  }
  Watch.Variables = Variables_Now();
  Watch.Derived = true;
}

void Replay_Set_Up(int Channel_No) {
  if (Channel_No != Watch.Channel) Watch.Changed.clear();  // another channel's changes are not this one's
  Watch.Channel = Channel_No;
  Watch.Variables = Variables_Now();
  Watch.Derived = Channel_No == Current_Channel;
}

void Replay_Forget() { Watch = {}; }

void Store_Current_Block() {
  if (!Cine_Mode) {
    Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    return;
  }
  const std::vector<Integer> Now = Variables_Now();
  Note_Changes(Now);
  Integer* B = Block_Of(Current_Channel);
  if (B == nullptr || Watch.Channel != Current_Channel) return;
  for (int k : Watch.Changed) B[k] = Now[static_cast<std::size_t>(k)];
  Watch.Changed.clear();
}

bool Current_Block_Stored() {
  const Integer* B = Block_Of(Current_Channel);
  if (B == nullptr) return true;
  const std::vector<Integer> Now = Variables_Now();
  if (!Cine_Mode) return std::equal(Now.begin(), Now.end(), B);
  Note_Changes(Now);
  if (Watch.Channel != Current_Channel) return true;
  return std::all_of(Watch.Changed.begin(), Watch.Changed.end(),
                     [&](int k) { return B[k] == Now[static_cast<std::size_t>(k)]; });
}

}  // namespace Parameter
