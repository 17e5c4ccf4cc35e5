// Uti: multiplexer channel selection. Which channels are included, where the
// cycle starts and how it steps live in Mpx_Mode and, on model 5000,
// Mpx5000_Mode_1 with the group words. Every channel answered lies within
// 1..Nb_Max_Channels.
#include <algorithm>

#include "Parameter.h"
#include "Services.h"
#include "Uti.h"

using namespace Orva_Data;

namespace Uti {

namespace {

// Never below 1, so Valid_Channel accepts channel 1 even when Nb_Max_Channels is zero or negative.
int Max_Channel() { return std::max(Nb_Max_Channels, 1); }
bool Valid_Channel(int Ch) { return Ch >= 1 && Ch <= Max_Channel(); }
// Channels go in fours: channels 1..4 are group 1 and 5..8 are group 2, so channel 7 gives (6 / 4)
// + 1 = 2.
int Group_Of(int Ch) { return (Ch - 1) / 4 + 1; }
std::uint32_t U(Integer V) { return static_cast<std::uint32_t>(V); }

// The channels the cycle runs through: First..Last, wrapping after Last.
void Cycle_Of(int Ch, int& First, int& Last) {
  First = 1;
  if (Kel_Model == 4000)
    Last = 4;
  else if (Kel_Model == 5000)
    Last = 16;
  else
    Last = 10;
  // On model 5000 in function mode 3, the cycle is only Ch's group: Ch 7 gives First 5 and Last 8.
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 3) {
    First = 4 * Group_Of(Ch) - 3;
    Last = First + 3;
  }
  // The cap applies last, so model 4000 with Nb_Max_Channels 2 cycles over 1..2.
  Last = std::min(Last, Max_Channel());
}

void Set_Included(int Ch, bool On) {
  if (Kel_Model == 5000) {
    // This bit layout must match Channel_Is_Included: on model 5000 it is bit Ch-1 of
    // Mpx5000_Mode_1, and otherwise bit Ch+3 of Mpx_Mode, so channel 1 is bit 4.
    const std::uint32_t Bit = 1u << (Ch - 1);
    Mpx5000_Mode_1 = static_cast<Integer>(On ? U(Mpx5000_Mode_1) | Bit : U(Mpx5000_Mode_1) & ~Bit);
  } else {
    const std::uint32_t Bit = 1u << (Ch + 3);
    Mpx_Mode = static_cast<Integer>(On ? U(Mpx_Mode) | Bit : U(Mpx_Mode) & ~Bit);
  }
}

void Set_Current_Channel(int Ch) {
  Current_Channel = Ch;
  // Current_Group follows the channel only on model 5000.
  if (Kel_Model == 5000) Current_Group = Group_Of(Ch);
}

// Slot k of channel Ch in Channels_Para_Fct (nullptr when the block is missing).
Integer* Slot(int Ch, int K) {
  // Each channel owns Para_Block_Size consecutive entries: channel 3, slot 33 is entry
  // 2*Para_Block_Size+33.
  const std::size_t I = static_cast<std::size_t>(Ch - 1) * Para_Block_Size + static_cast<std::size_t>(K);
  return Ch >= 1 && I < Channels_Para_Fct.size() ? &Channels_Para_Fct[I] : nullptr;
}

void Copy_Slot(int From, int To, int K) {
  Integer* S = Slot(From, K);
  Integer* D = Slot(To, K);
  if (S != nullptr && D != nullptr) *D = *S;
}

bool Group_Mode_5000() { return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1; }

}  // namespace

bool Channel_Is_Included(int No_Ch) {
  if (Kel_Model == 5000) return No_Ch >= 1 && No_Ch <= 16 && (U(Mpx5000_Mode_1) >> (No_Ch - 1) & 1u) != 0;
  return No_Ch >= 1 && No_Ch <= 10 && (U(Mpx_Mode) >> (No_Ch + 3) & 1u) != 0;
}

int Get_First_Mpx_Channel() {
  if (Mpx_Simultaneous()) {
    for (int Ch = 1; Ch <= std::min(Max_Channel(), 4); ++Ch)
      if (Channel_Is_Included(Ch)) return Ch;
    return 1;
  }
  // Outside simultaneous mode, the start channel is held zero-based in bits 16..19 of Mpx_Mode: a
  // stored 2 gives channel 3, and a channel past Max_Channel falls back to 1.
  const int Ch = static_cast<int>(U(Mpx_Mode) >> 16 & 15u) + 1;
  return Valid_Channel(Ch) ? Ch : 1;
}

int Get_Next_Mpx_Channel(int Current_Active_Channel) {
  const int Given = Valid_Channel(Current_Active_Channel) ? Current_Active_Channel : 1;
  if (Kel_Model == 5000) {
    const int Mode = KEL5000_Mod_Fct1 & 15;
    // On model 5000 only modes 2 and 3 step through channels; other modes keep the channel.
    if (Mode != 2 && Mode != 3) return Given;
  }
  int First, Last;
  Cycle_Of(Given, First, Last);
  if (Given < First || Given > Last) return Given;
  int Ch = Given;
  // This makes at most one lap, so Given is tried last. In cycle 1..4 with Given 4 and only
  // channel 2 included, 4 wraps to 1 (not included) and then 2 is returned.
  for (int Step = 0; Step < Last - First + 1; ++Step) {
    Ch = Ch >= Last ? First : Ch + 1;
    if (Channel_Is_Included(Ch)) return Ch;
  }
  return Given;
}

void Select_Mpx_Channel(int Grp, int Channel) {
  // The sign of Channel picks the action: positive includes the channel and negative excludes it.
  // Channel 0 fails validation and is logged.
  const int Ch = Channel < 0 ? -Channel : Channel;
  if (!Valid_Channel(Ch)) {
    Services::Info.Err_Log(0, "In Select_Mpx_Channel: channel " + std::to_string(Channel) + " refused");
    return;
  }
  Set_Current_Channel(Ch);
  if (Channel > 0) {
    Set_Included(Ch, true);
  } else if (Kel_Model != 5000) {
    Set_Included(Ch, false);
    Set_Current_Channel(Get_Next_Mpx_Channel(Ch));
  } else {
    // On model 5000, excluding is refused if it would leave group Grp with no included channel, or
    // all 16 channels when Grp is outside 1..4. When refused, the channel stays current.
    int From = 1, To = 16;
    if (Grp >= 1 && Grp <= 4) {
      From = 4 * Grp - 3;
      To = From + 3;
    }
    bool Other = false;
    for (int C = From; C <= To; ++C)
      if (C != Ch && Channel_Is_Included(C)) Other = true;
    if (Other) {
      Set_Included(Ch, false);
      Set_Current_Channel(Get_Next_Mpx_Channel(Ch));
    } else {
      Services::Info.Show_Info("Error ...", "At least one channel must be included", "", "", "Continue");
    }
  }
  // Loads the parameters of whichever channel ended up current.
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
}

void KEL5000_Fixe_Para_For_Simultaneous() {
  if (Current_Group < 1 || Current_Group > 4 || !Valid_Channel(Current_Channel) ||
      Group_Of(Current_Channel) != Current_Group)
    return;
  Integer& Mode = KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)];
  // N, the number of simultaneous channels, runs from 1 to 4.
  const int N = (Mode & 3) + 1;
  const int Cur = Current_Channel;
  const int First = 4 * Current_Group - 3;
  // Rounds down to a multiple of N: 10 profiles with N 3 gives 9.
  Nb_Profiles_Max_In_Block = Nb_Profiles_Max_In_Block / N * N;
  if (Integer* S = Slot(Cur, 33)) *S = Nb_Profiles_Max_In_Block;
  // The TGC settings go to both channels of the current channel's pair.
  const int Pair = First + ((Cur - First) / 2) * 2;
  for (int C = Pair; C <= Pair + 1; ++C)
    if (C != Cur)
      for (int K : {23, 24, 25, 126}) Copy_Slot(Cur, C, K);
  // The acquisition parameters go to the first N channels of the group.
  static const int Shared_Slots[] = {0, 5, 7, 8, 9, 10, 13, 14, 17, 34, 35, 39, 47, 48, 49, 50, 84, 113, 114, 131, 31, 126};
  for (int C = First; C < First + N; ++C) {
    if (C != Cur)
      for (int K : Shared_Slots) Copy_Slot(Cur, C, K);
    if (Integer* S = Slot(C, 33)) *S = Nb_Profiles_Max_In_Block;
  }
  // Bit 7 is cleared when fewer than four channels are used, and bit 6 when fewer than three.
  if (N < 4) Mode = static_cast<Integer>(U(Mode) & ~(1u << 7));
  if (N < 3) Mode = static_cast<Integer>(U(Mode) & ~(1u << 6));
}

void KEL5000_TGC_Force_Show_Channel() {
  if (!Group_Mode_5000() || Current_Group < 1 || Current_Group > 4 || !Valid_Channel(Current_Channel)) return;
  Integer& Mode = KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)];
  // Places 1 and 2 in the group set bits 4 and 5; places 3 and 4 set bits 6 and 7.
  const int Place = (Current_Channel - 1) % 4 + 1;
  Mode = static_cast<Integer>(U(Mode) | (Place <= 2 ? 0x30u : 0xC0u));
}

}  // namespace Uti
