// Cine: replay stepping.
#include "engine/Cine.h"

#include <algorithm>
#include <cstdint>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Window_Controls.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"

namespace Cine {

using namespace Orva_Data;

namespace {

using Byte = std::uint8_t;

int Group_Size() {
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4)
    return (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
  return 1;
}

// A record's channel that has a parameter block (a damaged or foreign record may
// carry any byte there).
bool Known_Channel(int Ch) { return Ch >= 1 && Ch <= Parameter::Nb_Channel_Blocks(); }

bool Block_Selected() { return Window_Controls::Button_On("Btn_Cinema_Block_Selected"); }
bool Channel_Selected() { return Window_Controls::Button_On("Btn_Cinema_Channel_Selected"); }

TBlock_Info* Current_Block() {
  if (No_Block < 1 || No_Block > 65536 || static_cast<std::size_t>(No_Block) >= Block_Info.size()) return nullptr;
  TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
  return B.Start_Address != nullptr && B.End_Address >= B.Start_Address ? &B : nullptr;
}

// Most steps one turn can take: the records the walked bytes can hold.
std::int64_t Turn_Limit(const Byte* From, const Byte* To) {
  if (From == nullptr || To == nullptr || To < From) return 1;
  return (To - From + 1) / Profile_Record::Min_Record_Length + 1;
}

// Where a walk began, to come back to it when no record of the channel exists.
struct TPlace {
  Byte* Ptr;
  Integer No_Block, No_Profile, No_Profile_In_Block;
};
TPlace Here() { return {Ptr_Mem_Pro, No_Block, No_Profile, No_Profile_In_Block}; }
void Back_To(const TPlace& P) {
  Ptr_Mem_Pro = P.Ptr;
  No_Block = P.No_Block;
  No_Profile = P.No_Profile;
  No_Profile_In_Block = P.No_Profile_In_Block;
}

// The end of one step inside the block: true when the walk stops here.
bool Stop_In_Block(int G, bool Only_Current_Channel) {
  if (G > 1) return true;
  const int Ch = Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro);
  if (Only_Current_Channel) return Ch == Current_Channel;
  if (Ch != Current_Channel && Known_Channel(Ch)) {
    Current_Channel = Ch;
    Kel_Init::Mpx_Orva_Update(3);
  }
  return true;
}

// Forward inside the block: false when the record here is not sound.
bool Forward_In_Block(TBlock_Info& B, int G) {
  const int L = Uti::Record_Length_In_Block(Ptr_Mem_Pro, No_Block);
  if (L == 0) return false;
  const std::int64_t Group = std::int64_t{G} * L;
  const bool Last = B.End_Address - Ptr_Mem_Pro < Group ||
                    Uti::Record_Length_In_Block(Ptr_Mem_Pro + Group, No_Block) == 0;
  if (Last) {
    Ptr_Mem_Pro = B.Start_Address;
    No_Profile_In_Block = 1;
    No_Profile = B.No_Start_Profile;
  } else {
    Ptr_Mem_Pro += Group;
    No_Profile += G;
    No_Profile_In_Block += G;
  }
  return true;
}

bool Backward_In_Block(TBlock_Info& B, int G) {
  if (Ptr_Mem_Pro == B.Start_Address) {
    const int L = Profile_Record::Get_U16(B.End_Address - 1);
    const std::int64_t Group = std::int64_t{G} * L;
    if (L <= 0 || B.End_Address - B.Start_Address + 1 < Group) return false;
    Byte* P = B.End_Address + 1 - Group;
    if (Uti::Record_Length_In_Block(P, No_Block) != L) return false;
    Ptr_Mem_Pro = P;
    const Integer N = B.Nb_Profiles > 0 ? B.Nb_Profiles : static_cast<Integer>((B.End_Address - B.Start_Address + 1) / L);
    No_Profile_In_Block = std::max<Integer>(N - (G - 1), 1);
    No_Profile = B.No_Start_Profile + No_Profile_In_Block - 1;
    return true;
  }
  const Byte* Before = Ptr_Mem_Pro;
  Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, G);
  return Ptr_Mem_Pro != Before;
}

template <class TStep>
void Walk_In_Block(TStep Step) {
  TBlock_Info* B = Current_Block();
  if (B == nullptr || Uti::Record_Length_In_Block(Ptr_Mem_Pro, No_Block) == 0) return;
  const int G = Group_Size();
  const bool Only_Current_Channel = Channel_Selected();
  const TPlace Start = Here();
  for (std::int64_t n = Turn_Limit(B->Start_Address, B->End_Address); n > 0; --n) {
    if (!Step(*B, G)) return;
    if (Stop_In_Block(G, Only_Current_Channel)) return;
    if (Ptr_Mem_Pro == Start.Ptr) return;  // one turn without a record of the channel
  }
  Back_To(Start);
}

// Across all blocks. Forward also keeps the time stamp of each record it passes. The
// block button shows where the walk ends (no message is pumped in between, so the
// blocks passed on the way would not show anyway).
template <class TStep>
void Walk_All_Blocks(TStep Step, bool Keep_Time) {
  if (Ptr_Mem_Pro_Base == nullptr || Ptr_Mem_Pro == nullptr) return;
  const int G = Group_Size();
  const bool Only_Current_Channel = Channel_Selected();
  const TPlace Start = Here();
  bool Found = false;
  for (std::int64_t n = Turn_Limit(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max); n > 0 && !Found; --n) {
    const Byte* Before = Ptr_Mem_Pro;
    Step(G);
    if (!Keep_Time) No_Block = std::max(Uti::Get_No_Block_In_Profile(Ptr_Mem_Pro), 1);
    if (Ptr_Mem_Pro == Before) break;  // nothing to walk to
    const int Ch = Uti::Get_No_Channel_In_Profile(Ptr_Mem_Pro);
    Found = G > 1 || Ch == Current_Channel;
    if (Found) break;
    if (Keep_Time) Cine_Previous_TBP = Uti::Read_Time_Stamp(Ptr_Mem_Pro);
    if (!Only_Current_Channel) {
      if (Known_Channel(Ch)) {
        Current_Channel = Ch;
        Kel_Init::Mpx_Orva_Update(3);
      }
      Found = true;
    } else if (Ptr_Mem_Pro == Start.Ptr) {
      Found = true;  // one turn without a record of the channel: back where it began
    }
  }
  if (!Found && Ptr_Mem_Pro != Start.Ptr) Back_To(Start);
  Engine_Services::Acq_Window.Show_Cinema_No_Block(No_Block);
}

}  // namespace

void Point_To_Next_Profile_In_CineMode() {
  if (Block_Selected())
    Walk_In_Block(Forward_In_Block);
  else
    Walk_All_Blocks([](int G) { Uti::Point_To_Next_Profile(Ptr_Mem_Pro, G); }, true);
}

void Point_To_Previous_Profile_In_CineMode() {
  if (Block_Selected())
    Walk_In_Block(Backward_In_Block);
  else
    Walk_All_Blocks([](int G) { Uti::Point_To_Previous_Profile(Ptr_Mem_Pro, G); }, false);
}

}  // namespace Cine
