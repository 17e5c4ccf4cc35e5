// Disk_Extract: the in-place cut of the recording in the profile memory.
//
// One pass moves the kept records towards the store's start. A kept record never
// grows (each section keeps at most its bytes, the trailer is the same size), so
// the write position never passes the read position. Every limit is checked before
// anything is written: a refused or empty cut leaves store, block table and
// parameter blocks as they were.
#include "files/Disk_Extract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Filters.h"
#include "files/Disk_Read.h"
#include "platform/text/SysUtils.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Get_U32;
using Profile_Record::Put_U16;

namespace Disk {

namespace {

// Parameter-block slots written by the cut.
constexpr int Slot_Indice_First_Gate = 9;
constexpr int Slot_Skip_Gate = 10;
constexpr int Slot_Nb_Gates = 13;
constexpr int Slot_MD_Depth_From = 79;

constexpr Integer Mpx_Running = 2;
constexpr Integer Mpx_MD = 4;
constexpr Integer Mpx_Channel_Bits = 0x3FF0;
constexpr int Mpx_First_Channel_Shift = 16;
constexpr Integer Mpx_First_Channel_Mask = 0xF0000;

// The new gate slots of one channel, written only when the cut is made.
struct TChannel_Cut {
  int Channel;
  Integer Indice_First_Gate;
  Integer Skip_Gate;
  Integer Nb_Gates;
};

// The record at S lies wholly inside the store and is at least a minimum record.
bool Record_Sound(const std::uint8_t* S) {
  if (S == nullptr || Ptr_Mem_Pro_Max == nullptr || S < Ptr_Mem_Pro_Base || S > Ptr_Mem_Pro_Max) return false;
  if (Ptr_Mem_Pro_Max - S + 1 < Profile_Record::Min_Record_Length) return false;
  const int L = Get_U16(S);
  return L >= Profile_Record::Min_Record_Length && Ptr_Mem_Pro_Max - S + 1 >= L;
}

// Checks a channel's gate count against the range and works out its new slots.
// A negative code of the gate limits when refused.
int Channel_Cut(int Channel, TChannel_Cut& Out) {
  const Integer Ng = Parameter::Read_Para_Slot(Channel, Slot_Nb_Gates);
  const int R = Filters::Define_Limits_Extract_Gates_Filter(Channel, Ng);
  if (R < 0) return R;
  Out.Channel = Channel;
  Out.Nb_Gates = Flt_Last_Gate - Flt_First_Gate + 1;
  Out.Skip_Gate = Parameter::Read_Para_Slot(Channel, Slot_Skip_Gate);
  Out.Indice_First_Gate = Parameter::Held_In_Para_Range(
      Slot_Indice_First_Gate, static_cast<long long>(Parameter::Read_Para_Slot(Channel, Slot_Indice_First_Gate)) +
                                  static_cast<long long>(Flt_First_Gate - 1) * (Out.Skip_Gate + 1LL));
  return 0;
}

// Copies the record at S to D with its sections cut to the gate range (none when
// Gates is false) and block number No_Block; returns the bytes written.
int Copy_Record(std::uint8_t* D, const std::uint8_t* S, bool Gates, int First_Gate, int Last_Gate,
                std::uint16_t No_Block) {
  const int L = Get_U16(S);
  const std::uint8_t* const Sections_End = S + L - Profile_Record::Tail_Bytes;
  const std::uint8_t* In = S + Profile_Record::Header_Bytes;
  std::uint8_t* Out = D + Profile_Record::Header_Bytes;
  while (Sections_End - In >= Profile_Record::Section_Header_Bytes) {
    const int N = Get_U16(In);
    if (N == 0) break;
    const std::uint8_t Type = In[2];
    const std::uint8_t* Data = In + Profile_Record::Section_Header_Bytes;
    // A section running past the end mark keeps only the bytes before it.
    const int Avail = static_cast<int>(std::min<std::ptrdiff_t>(N, Sections_End - Data));
    TSection_Cut C = Gates ? Section_Cut(Type, Avail, First_Gate, Last_Gate) : TSection_Cut{0, Avail};
    Put_U16(Out, static_cast<std::uint16_t>(C.Keep));
    Out[2] = Type;
    std::memmove(Out + Profile_Record::Section_Header_Bytes, Data + C.Skip, static_cast<std::size_t>(C.Keep));
    Out += Profile_Record::Section_Header_Bytes + C.Keep;
    if (Avail < N) break;
    In = Data + N;
  }
  Put_U16(Out, 0);
  Out += 2;
  // Time stamp, block, mark, synchronisation, 0, channel: the 10 bytes before the
  // closing length.
  std::memmove(Out, S + L - 12, 10);
  Put_U16(Out + 4, No_Block);
  Out += 10;
  const int W = static_cast<int>(Out - D) + 2;
  Put_U16(Out, static_cast<std::uint16_t>(W));
  Put_U16(D, static_cast<std::uint16_t>(W));
  return W;
}

bool Block_Walkable(int B) {
  if (B < 1 || B >= static_cast<int>(Block_Info.size())) return false;
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(B)];
  return I.Start_Address != nullptr && Record_Sound(I.Start_Address);
}

}  // namespace

TSection_Cut Section_Cut(int Type, int Nb_Bytes, int First_Gate, int Last_Gate) {
  int Width;
  switch (Type) {
    case 3:   // spectrum: Nb_Tir_FFT points, not gates
    case 5:   // sound-speed measures: a count, then the values
    case 18:  // flow rate: one value
    case 29:  // IQ: every emission of every gate
      return {0, std::max(Nb_Bytes, 0)};
    case 16:
    case 17:
    case 19:
    case 24:
    case 25:
    case 30:
      Width = 2;
      break;
    default:
      Width = 1;
  }
  const long long Skip = static_cast<long long>(Width) * (First_Gate - 1);
  const long long Want = static_cast<long long>(Width) * (Last_Gate - First_Gate + 1);
  if (Nb_Bytes <= 0 || Skip >= Nb_Bytes || Want <= 0) return {0, 0};
  return {static_cast<int>(Skip), static_cast<int>(std::min<long long>(Want, Nb_Bytes - Skip))};
}

int Filter_Data_Profiles() {
  // Start of the walk: the first block in range must hold a record.
  if (!Block_Walkable(Flt_First_Block) || Flt_Last_Block < Flt_First_Block) return 1;
  const TBlock_Info& First_In = Block_Info[static_cast<std::size_t>(Flt_First_Block)];
  std::uint8_t* S = First_In.Start_Address;
  Integer P = First_In.No_Start_Profile;
  if (Flt_First_Profile < P) return -1;
  if (Flt_Last_Profile < P) return -2;

  const bool Mpx = (Mpx_Mode & Mpx_Running) != 0;
  const bool Gates = (Extract_Flt_Flag & 1) != 0;
  Integer M = Mpx_Mode & ~Mpx_Channel_Bits;
  std::vector<TChannel_Cut> Cuts;
  Integer Depth_From = 0, Depth_To = 0;

  // Gate limits of every kept channel, checked before anything is written.
  if (Mpx) {
    const std::uint8_t* R = S;
    const std::uint8_t* const End = std::min(First_In.End_Address, Ptr_Mem_Pro_Max);
    int Last_Seen = 0;
    while (R != nullptr && R <= End && Record_Sound(R)) {
      const int C = Profile_Record::Get_Channel(R);
      Last_Seen = C;
      const bool Done = std::any_of(Cuts.begin(), Cuts.end(), [C](const TChannel_Cut& X) { return X.Channel == C; });
      if (C >= Flt_First_Channel && C <= Flt_Last_Channel && !Done) {
        TChannel_Cut X{};
        const int E = Channel_Cut(C, X);
        if (E < 0) return E;
        Cuts.push_back(X);
        if (C >= 1 && C <= 10) M |= Integer{16} << (C - 1);
      }
      R += Get_U16(R);
    }
    if (Cuts.empty()) return Last_Seen < Flt_First_Channel ? -5 : -6;
  } else {
    TChannel_Cut X{};
    const int E = Channel_Cut(Profile_Record::Get_Channel(S), X);
    if (E < 0) return E;
    if ((Mpx_Mode & Mpx_MD) != 0) {
      if (Flt_First_Gate < 1 || Flt_Last_Gate >= static_cast<int>(MD_Depths.size())) return -7;
      Depth_From = static_cast<Integer>(Round(100.0 * MD_Depths[static_cast<std::size_t>(Flt_First_Gate)]));
      Depth_To = static_cast<Integer>(Round(100.0 * MD_Depths[static_cast<std::size_t>(Flt_Last_Gate)]));
      if (Depth_From == Depth_To) return -7;
    }
    Cuts.push_back(X);
  }
  const int First_Gate = Flt_First_Gate, Last_Gate = Flt_Last_Gate;

  // The main pass. The working table holds as many output blocks as Block_Info.
  const int Max_Out = static_cast<int>(Block_Info.size()) - 2;
  if (Max_Out < 1) return 1;
  std::vector<TBlock_Info> Out(static_cast<std::size_t>(Max_Out) + 2);
  std::uint8_t* D = Ptr_Mem_Pro_Base;
  Integer Kept_Total = 0, Kept_In_Block = 0;
  int K = 1;
  std::uint32_t Lowest_Stamp = 0xFFFFFFFFu;
  int Lowest_Channel = 0;
  int B = Flt_First_Block;
  for (;;) {
    const int L = Get_U16(S);
    const int C = Profile_Record::Get_Channel(S);
    if (P >= Flt_First_Profile && C >= Flt_First_Channel && C <= Flt_Last_Channel) {
      ++Kept_Total;
      ++Kept_In_Block;
      TBlock_Info& E = Out[static_cast<std::size_t>(K)];
      const std::uint32_t Stamp = Profile_Record::Get_Time_Stamp(S);
      if (E.Start_Address == nullptr) {
        E.Start_Address = D;
        E.No_Start_Profile = Kept_Total;
        E.Time_Origin = Stamp * 0.1;
        Kept_In_Block = 1;
      }
      if (Mpx && K == 1 && Stamp < Lowest_Stamp) {
        Lowest_Stamp = Stamp;
        Lowest_Channel = C;
      }
      D += Copy_Record(D, S, Gates, First_Gate, Last_Gate, static_cast<std::uint16_t>(K));
    }
    S += L;
    ++P;
    if (P > Flt_Last_Profile || !Record_Sound(S)) break;
    const int Bn = Profile_Record::Get_No_Block(S);
    if (Bn == B) continue;
    B = Bn;
    if (Bn > Flt_Last_Block) break;
    if (Out[static_cast<std::size_t>(K)].Start_Address == nullptr) continue;
    if (K == Max_Out) break;
    Out[static_cast<std::size_t>(K)].End_Address = D - 1;
    Out[static_cast<std::size_t>(K)].Nb_Profiles = Kept_In_Block;
    ++K;
  }
  if (Out[1].Start_Address == nullptr) return 1;
  if (Out[static_cast<std::size_t>(K)].Start_Address == nullptr) --K;  // a last block opened without a record
  Out[static_cast<std::size_t>(K)].End_Address = D - 1;
  Out[static_cast<std::size_t>(K)].Nb_Profiles = Kept_In_Block;

  // The new block table.
  Ptr_Mem_Pro_Max = D - 1;
  for (int k = 1; k <= K; ++k) {
    // Block_Buffer_Full is left as it was.
    TBlock_Info& I = Block_Info[static_cast<std::size_t>(k)];
    const bool Full = I.Block_Buffer_Full;
    I = Out[static_cast<std::size_t>(k)];
    I.Block_Buffer_Full = Full;
  }
  Block_Info[static_cast<std::size_t>(K) + 1].Start_Address = nullptr;
  Nb_Blocks_On_File = K;
  Nb_Profiles_Max = Kept_Total;
  Services::Window.SetBtn_Max("Btn_Cinema_No_Block", Nb_Blocks_On_File);

  // The kept channels' gate slots.
  Nb_Channels_On_File = Mpx ? static_cast<Integer>(Cuts.size()) : 0;
  for (const TChannel_Cut& X : Cuts) {
    Parameter::Write_Para_Slot(X.Channel, Slot_Nb_Gates, X.Nb_Gates);
    Parameter::Write_Para_Slot(X.Channel, Slot_Indice_First_Gate, X.Indice_First_Gate);
    Nb_Gates = X.Nb_Gates;
    Skip_Gate = X.Skip_Gate;
    Indice_First_Gate = X.Indice_First_Gate;
  }
  if ((Mpx_Mode & Mpx_MD) != 0 && !Mpx) {
    MD_Depth_From = Depth_From;
    MD_Depth_To = Depth_To;
    Parameter::Write_Para_Slot(Cuts.front().Channel, Slot_MD_Depth_From, Depth_From);
  }

  if (Mpx) {
    Mpx_Nb_Sequences = Nb_Blocks_On_File;
    if (Cuts.size() > 1) {
      const int First = static_cast<int>((M & Mpx_First_Channel_Mask) >> Mpx_First_Channel_Shift) + 1;
      const bool Kept = std::any_of(Cuts.begin(), Cuts.end(), [First](const TChannel_Cut& X) { return X.Channel == First; });
      if (!Kept && Lowest_Channel >= 1)
        M = (M & ~Mpx_First_Channel_Mask) | (static_cast<Integer>(Lowest_Channel - 1) << Mpx_First_Channel_Shift);
    } else {
      M &= ~Mpx_Running;
    }
    Mpx_Mode = M;
    std::vector<int> Channels;
    for (int c = 1; c <= std::min<int>(Nb_Max_Channels, 10); ++c)
      if ((Mpx_Mode & (Integer{16} << (c - 1))) != 0) Channels.push_back(c);
    Read_Window.Set_Cine_Channels(Channels);
    for (const TChannel_Cut& X : Cuts) {
      Parameter::Write_Para_Mpx_Mode(X.Channel);
      Parameter::Write_Para_Mpx_Nb_sequences(X.Channel);
    }
  }

  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  Current_Channel = Profile_Record::Get_Channel(Ptr_Mem_Pro_Base);
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  return 0;
}

void Install_Extract_Services() { Services::File.Filter_Data_Profiles = Filter_Data_Profiles; }

}  // namespace Disk
