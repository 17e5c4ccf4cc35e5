// Uti: the profile memory store. One area holds every recorded profile; the block
// table divides it into consecutive blocks, each a ring of records of one length.
//
// Every walk goes through Rec_Len, which accepts a record only when its leading
// and closing lengths agree, are at least the minimum, and the whole record lies
// inside the span being walked. A damaged or unwritten record therefore ends its
// block: a walk wraps or stops there and never runs outside the block or loops on
// a length of 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "Parameter.h"
#include "Profile_Record.h"
#include "Services.h"
#include "Uti.h"
#include "Uti_Area.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Get_U32;
using Profile_Record::Put_U16;
using Profile_Record::Put_U32;

namespace Uti {

namespace {

using Byte = std::uint8_t;
constexpr int Lmin = Profile_Record::Min_Record_Length;

bool Block_Exists(int B) {
  return B >= 1 && B <= Max_Blocks && static_cast<std::size_t>(B) < Block_Info.size() &&
         Block_Info[static_cast<std::size_t>(B)].Start_Address != nullptr;
}

TBlock_Info& Bl(int B) { return Block_Info[static_cast<std::size_t>(B)]; }

bool Contains(int B, const Byte* P) {
  return Block_Exists(B) && P != nullptr && P >= Bl(B).Start_Address && P <= Bl(B).End_Address;
}

// Bytes of block B (0 when its end lies before its start).
std::int64_t Block_Size(int B) {
  const TBlock_Info& I = Bl(B);
  return I.End_Address >= I.Start_Address ? static_cast<std::int64_t>(I.End_Address - I.Start_Address) + 1 : 0;
}

// Length of the sound record at P inside [S, E], 0 when there is none.
int Rec_Len(const Byte* P, const Byte* S, const Byte* E) {
  if (P == nullptr || S == nullptr || E == nullptr || P < S || P > E) return 0;
  const std::ptrdiff_t Room = E - P + 1;
  if (Room < Lmin) return 0;
  const int L = Get_U16(P);
  if (L < Lmin || L > Room || Get_U16(P + L - 2) != L) return 0;
  return L;
}

int Rec_Len_In_Block(const Byte* P, int B) { return Rec_Len(P, Bl(B).Start_Address, Bl(B).End_Address); }

// True when P starts a record whose trailer can be read: its leading length is at
// least the minimum and, inside the recording area, the record ends inside it.
bool Trailer_Readable(const Byte* P) {
  if (P == nullptr) return false;
  const int L = Get_U16(P);
  if (L < Lmin) return false;
  if (Ptr_Mem_Pro_Base != nullptr && P >= Ptr_Mem_Pro_Base && P <= Ptr_Mem_Pro_Max)
    return Ptr_Mem_Pro_Max - P + 1 >= L;
  return true;
}

int Channel_Of(const Byte* P) { return P[Get_U16(P) - 3]; }
std::uint32_t Stamp_Of(const Byte* P) { return Get_U32(P + Get_U16(P) - 12); }

// The block holding P: the hint, else the record's own block field, else a search
// of the table (the blocks are contiguous and in address order). 0 when none.
int Find_Block(const Byte* P, int Hint) {
  if (P == nullptr) return 0;
  if (Contains(Hint, P)) return Hint;
  if (Ptr_Mem_Pro_Base != nullptr && P >= Ptr_Mem_Pro_Base && P <= Ptr_Mem_Pro_Max && Trailer_Readable(P)) {
    const int B = Get_U16(P + Get_U16(P) - 8);
    if (Contains(B, P)) return B;
  }
  int Lo = 1, Hi = Nb_Blocks();
  while (Lo <= Hi) {
    const int Mid = (Lo + Hi) / 2;
    if (P < Bl(Mid).Start_Address)
      Hi = Mid - 1;
    else if (P > Bl(Mid).End_Address)
      Lo = Mid + 1;
    else
      return Mid;
  }
  return 0;
}

int Next_Block_Or_First(int B) { return (B < Max_Blocks && Block_Exists(B + 1)) ? B + 1 : 1; }

// The acquisition's cursor from the globals, and back.
TMem_Cursor Global_Cursor(Byte* Ptr) {
  return TMem_Cursor{Ptr, No_Block, No_Profile, No_Profile_In_Block, Block_Buffer_Profile_Full};
}
void Store_Global(const TMem_Cursor& C, Byte*& Ptr, bool With_Block) {
  Ptr = C.Ptr;
  if (With_Block) No_Block = C.No_Block;
  No_Profile = C.No_Profile;
  No_Profile_In_Block = C.No_Profile_In_Block;
  Block_Buffer_Profile_Full = C.Block_Buffer_Profile_Full;
}

// One step back inside block B from C.Ptr (wrapping from the start to the block's
// last record). False, with nothing changed, when the record before is not sound.
bool Step_Back_In_Block(TMem_Cursor& C, int B) {
  const TBlock_Info& I = Bl(B);
  Byte* P = C.Ptr;
  Integer Np = C.No_Profile, Npb = C.No_Profile_In_Block;
  if (P <= I.Start_Address) {
    P = I.End_Address + 1;
    Np = I.No_Start_Profile + I.Nb_Profiles;
    Npb = I.Nb_Profiles + 1;
  }
  if (P - I.Start_Address < 2) return false;
  const int Lb = Get_U16(P - 2);
  if (Lb < Lmin || P - I.Start_Address < Lb || Rec_Len_In_Block(P - Lb, B) != Lb) return false;
  C.Ptr = P - Lb;
  C.No_Profile = Np - 1;
  C.No_Profile_In_Block = Npb - 1;
  return true;
}

// Group of records the per-channel walk steps by.
int Channel_Group_Step() {
  if (Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4)
    return (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
  return 1;
}

std::int64_t Whole_Records(std::int64_t Space) {
  if (Nbytes_By_Profile <= 0 || Space <= 0) return 0;
  return Space / Nbytes_By_Profile * Nbytes_By_Profile;
}

// Offset of the byte after block B from the base (the base itself for no block).
std::int64_t Offset_After(int B) {
  if (!Block_Exists(B)) return 0;
  return static_cast<std::int64_t>(Bl(B).End_Address - Ptr_Mem_Pro_Base) + 1;
}
std::int64_t Area_Size() {
  return Ptr_Mem_Pro_Base ? static_cast<std::int64_t>(Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1 : 0;
}

// Opens block Nb right after block Nb - 1 (at the base for block 1) with Size bytes.
int Open_Block(int Nb, std::int64_t Size) {
  TBlock_Info& I = Bl(Nb);
  const std::int64_t From = Offset_After(Nb - 1);
  I.No_Start_Profile = Nb > 1 ? Bl(Nb - 1).No_Start_Profile + Bl(Nb - 1).Nb_Profiles : 1;
  I.Start_Address = Ptr_Mem_Pro_Base + From;
  I.End_Address = I.Start_Address + (Size - 1);
  No_Block = Nb;
  No_Profile = I.No_Start_Profile;
  Ptr_Mem_Pro = I.Start_Address;
  No_Profile_In_Block = 1;
  Block_Buffer_Profile_Full = false;
  Record_future = false;
  if (Nb < Max_Blocks) Bl(Nb + 1).Start_Address = nullptr;
  return 4;
}

bool Fits_After(int B, std::int64_t Size) { return Size > 0 && Offset_After(B) + Size <= Area_Size(); }

// No block can be opened: everything goes to the store panel, the recorder bar hidden
// meanwhile; 2, the command that follows.
int Store_Everything() {
  if (Pnl_Recorder != nullptr) Pnl_Recorder->SetVisible(false);
  Services::File.Store_Measure_Settings();
  return 2;
}

void Mark_Walk(Byte* Ptr_d, Byte* Ptr_f, int Channel, std::uint8_t Mark_Byte, bool Set) {
  if (Ptr_Mem_Pro_Base == nullptr || Ptr_d == nullptr || Ptr_f == nullptr || Ptr_f < Ptr_d) return;
  Byte* P = Ptr_d;
  while (P <= Ptr_f) {
    const int L = Rec_Len(P, Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max);
    if (L == 0) return;
    if (Channel < 0 || Channel_Of(P) == Channel) {
      Byte& M = P[L - 6];
      M = Set ? static_cast<Byte>(M | Mark_Byte) : static_cast<Byte>(M & Mark_Byte);
    }
    P += L;
  }
}

std::vector<Byte>& Scratch() {
  static std::vector<Byte> S;
  return S;
}

}  // namespace

// ---- table and checks ----

int Nb_Blocks() {
  int N = 0;
  while (N < Max_Blocks && Block_Exists(N + 1)) ++N;
  return N;
}

int Record_Length_In_Block(const std::uint8_t* P, int No_Bl) {
  return Block_Exists(No_Bl) ? Rec_Len_In_Block(P, No_Bl) : 0;
}

TMem_Cursor Block_Cursor(int N_Bl) {
  TMem_Cursor C;
  Point_To_First_Profile_In_Block(C, N_Bl);
  return C;
}

int Check_Block_Records(int No_Bl) {
  if (!Block_Exists(No_Bl)) return -1;
  const TBlock_Info& I = Bl(No_Bl);
  const int Max_Ch = Parameter::Nb_Channel_Blocks();
  Byte* P = I.Start_Address;
  const int Count = I.Nb_Profiles;
  if (Count < 0) return -1;
  for (int n = 0; Count == 0 ? P <= I.End_Address : n < Count; ++n) {
    const int L = Rec_Len_In_Block(P, No_Bl);
    if (L == 0) return -1;
    const int Ch = Channel_Of(P);
    if (Get_U16(P + L - 8) != No_Bl || Ch < 1 || Ch > Max_Ch) return -1;
    P += L;
  }
  return 0;
}

int Check_Memory_Records() {
  if (Ptr_Mem_Pro_Base == nullptr) return -1;
  const int N = Nb_Blocks();
  for (int B = 1; B <= N; ++B) {
    const TBlock_Info& I = Bl(B);
    if (I.Start_Address < Ptr_Mem_Pro_Base || I.End_Address > Ptr_Mem_Pro_Max || I.End_Address < I.Start_Address)
      return -1;
    if (B > 1 && I.Start_Address != Bl(B - 1).End_Address + 1) return -1;
    if (Check_Block_Records(B) != 0) return -1;
  }
  return 0;
}

// ---- reservation ----

int Allocate_memory(std::int64_t taille) {
  if (Ptr_Mem_Pro_Base != nullptr) {
    if (!VirtualFree(Ptr_Mem_Pro_Base, 0, MEM_RELEASE)) {
      Services::Info.Err_Log(0, "In Allocate_memory at line 94");
      return -1;
    }
    Ptr_Mem_Pro_Base = nullptr;
    Ptr_Mem_Pro_Max = nullptr;
    // Nothing may point into the released area: the block table is empty until
    // the caller lays out the new one.
    Bl(1).Start_Address = nullptr;
    Ptr_Mem_Pro = nullptr;
  }
  void* A = nullptr;
  if (taille > 0 && static_cast<std::uint64_t>(taille) <= std::numeric_limits<std::size_t>::max())
    A = VirtualAlloc(nullptr, static_cast<std::size_t>(taille), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (A == nullptr) {
    Services::Info.Err_Log(0, "In Allocate_memory at line 103");
    Ptr_Mem_Pro_Base = nullptr;
    Ptr_Mem_Pro_Max = nullptr;
    return -2;
  }
  Ptr_Mem_Pro_Base = static_cast<Byte*>(A);
  Ptr_Mem_Pro_Max = Ptr_Mem_Pro_Base + (taille - 1);
  return 0;
}

int Enlarge_memory(std::int64_t taille) {
  const std::int64_t Old = Area_Size();
  if (Ptr_Mem_Pro_Base == nullptr || taille <= Old) return 0;
  void* A = nullptr;
  if (static_cast<std::uint64_t>(taille) <= std::numeric_limits<std::size_t>::max())
    A = VirtualAlloc(nullptr, static_cast<std::size_t>(taille), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (A == nullptr) {
    Services::Info.Err_Log(0, "In Enlarge_memory: " + IntToStr(taille) + " bytes cannot be reserved");
    return -2;
  }
  Byte* const New_Base = static_cast<Byte*>(A);
  Byte* const Old_Base = Ptr_Mem_Pro_Base;
  std::memcpy(New_Base, Old_Base, static_cast<std::size_t>(Old));
  // Every place kept in the old area (up to the byte after its last) moves with it.
  const auto Lo = reinterpret_cast<std::uintptr_t>(Old_Base);
  const auto Hi = Lo + static_cast<std::uintptr_t>(Old);
  const auto Move = [&](Byte*& P) {
    const auto At = reinterpret_cast<std::uintptr_t>(P);
    if (P != nullptr && At >= Lo && At <= Hi) P = New_Base + (At - Lo);
  };
  for (TBlock_Info& B : Block_Info) {
    // An empty block ends on the byte before its start, before the area for block 1.
    const bool Empty = B.Start_Address != nullptr && B.End_Address == B.Start_Address - 1;
    Move(B.Start_Address);
    if (Empty)
      B.End_Address = B.Start_Address - 1;
    else
      Move(B.End_Address);
  }
  for (Byte** P : {&Ptr_Mem_Pro, &Ptr_Mem_Pro_Cursor1, &Ptr_Mem_Pro_Cursor2, &Ptr_Mem_Pro_Restore,
                   &Ptr_Mem_Pro_Search_Arte, &Ptr_Mem_Pro_Stamp_Origin})
    Move(*P);
  Ptr_Mem_Pro_Base = New_Base;
  Ptr_Mem_Pro_Max = New_Base + (taille - 1);
  if (!VirtualFree(Old_Base, 0, MEM_RELEASE)) Services::Info.Err_Log(0, "In Enlarge_memory: the old area was not released");
  return 0;
}

std::int64_t Memory_Left_After_Block(int No_Bl) {
  if (Ptr_Mem_Pro_Base == nullptr || !Block_Exists(No_Bl)) return 0;
  return std::max<std::int64_t>(Area_Size() - Offset_After(No_Bl), 0);
}

std::int64_t Memory_Size() { return Area_Size(); }

std::int64_t Profile_Memory_Room() {
  // Areas are reserved in whole pages: the margin covers the rounding of the new one,
  // and the area in use counts for its bytes only (its rounding is not known here).
  constexpr std::uint64_t Rounding = std::uint64_t{1} << 16;
  const std::uint64_t In_Use =
      Ptr_Mem_Pro_Base != nullptr ? static_cast<std::uint64_t>(Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1 : 0;
  const std::uint64_t Budget = VirtualAllocBudget(), Reserved = VirtualAllocReserved();
  const std::uint64_t Others = Reserved > In_Use ? Reserved - In_Use : 0;
  if (Budget <= Others + Rounding) return 0;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(Budget - Others - Rounding, INT64_MAX));
}

// ---- walkers on a cursor ----

void Point_To_First_Profile_In_Block(TMem_Cursor& C, int N_Bl) {
  if (!Block_Exists(N_Bl)) return;
  C.Ptr = Bl(N_Bl).Start_Address;
  C.No_Block = N_Bl;
  C.No_Profile = Bl(N_Bl).No_Start_Profile;
  C.No_Profile_In_Block = 1;
}

int Point_To_First_Profile_In_Block_For_Channel(TMem_Cursor& C, int No_Bl, int Channel) {
  if (!Block_Exists(No_Bl)) return -1;
  Point_To_First_Profile_In_Block(C, No_Bl);
  Byte* P = C.Ptr;
  for (int n = 0;; ++n) {
    const int L = Rec_Len_In_Block(P, No_Bl);
    if (L == 0) return -1;
    if (Channel_Of(P) == Channel) {
      C.Ptr = P;
      C.No_Profile += n;
      C.No_Profile_In_Block += n;
      return 0;
    }
    P += L;
  }
}

void Point_To_Next_Profile_In_Block(TMem_Cursor& C, int Increment) {
  if (Increment < 1) return;
  const int B = Find_Block(C.Ptr, C.No_Block);
  if (B == 0) return;
  C.No_Block = B;
  TBlock_Info& I = Bl(B);
  for (int i = 0; i < Increment; ++i) {
    const int L = Rec_Len(C.Ptr, I.Start_Address, I.End_Address);
    if (L != 0 && I.End_Address - C.Ptr >= L) {
      C.Ptr += L;
      ++C.No_Profile;
      ++C.No_Profile_In_Block;
      continue;
    }
    // Past the block's end (or at a record that is not sound): back to the start.
    if (!C.Block_Buffer_Profile_Full) I.Nb_Profiles = C.No_Profile_In_Block - (L != 0 ? 0 : 1);
    C.Ptr = I.Start_Address;
    C.No_Profile = I.No_Start_Profile;
    C.No_Profile_In_Block = 1;
    C.Block_Buffer_Profile_Full = true;
    if (Rec_Len(C.Ptr, I.Start_Address, I.End_Address) == 0) return;  // nothing to walk
  }
}

int Point_To_Next_Profile_In_Block_For_Channel(TMem_Cursor& C, int Increment, int Channel) {
  if (Increment < 1) return 0;
  const int B = Find_Block(C.Ptr, C.No_Block);
  if (B == 0) return -1;
  TBlock_Info& I = Bl(B);
  const int L = Rec_Len(C.Ptr, I.Start_Address, I.End_Address);
  if (L == 0) return -1;
  const std::int64_t K = Channel_Group_Step();
  const std::int64_t Size = Block_Size(B);
  const TMem_Cursor Saved = C;
  for (int i = 0; i < Increment; ++i) {
    const std::int64_t Ofs = static_cast<std::int64_t>(C.Ptr - I.Start_Address) + K * L;
    if (Ofs + L <= Size) {
      C.Ptr = I.Start_Address + Ofs;
      C.No_Profile += static_cast<Integer>(K);
      C.No_Profile_In_Block += static_cast<Integer>(K);
      continue;
    }
    if (!C.Block_Buffer_Profile_Full)
      I.Nb_Profiles = static_cast<Integer>(std::min<std::int64_t>(C.No_Profile_In_Block + K - 1, Size / L));
    const int L0 = Rec_Len(I.Start_Address, I.Start_Address, I.End_Address);
    const std::int64_t D = L0 != 0 ? static_cast<std::int64_t>(Channel) - Channel_Of(I.Start_Address) : -1;
    if (D < 0 || (D + 1) * L > Size) {
      C = Saved;
      return -1;
    }
    C.Ptr = I.Start_Address + D * L;
    C.No_Profile = I.No_Start_Profile + static_cast<Integer>(D);
    C.No_Profile_In_Block = static_cast<Integer>(D) + 1;
    C.Block_Buffer_Profile_Full = true;
  }
  return 0;
}

void Point_To_Previous_Profile_In_Block(TMem_Cursor& C, int Increment) {
  const int B = Find_Block(C.Ptr, C.No_Block);
  if (B == 0) return;
  for (int i = 0; i < Increment; ++i)
    if (!Step_Back_In_Block(C, B)) return;
}

void Point_To_Next_Profile(TMem_Cursor& C, int Increment) {
  if (Increment < 1) return;
  int B = Find_Block(C.Ptr, C.No_Block);
  if (B == 0) return;
  C.No_Block = B;
  for (int i = 0; i < Increment; ++i) {
    const int L = Rec_Len_In_Block(C.Ptr, B);
    if (L != 0 && Bl(B).End_Address - C.Ptr >= L) {
      C.Ptr += L;
      ++C.No_Profile;
      ++C.No_Profile_In_Block;
      continue;
    }
    // On to the next block holding a record (after the last, block 1).
    const int N = Nb_Blocks();
    int Nb = B;
    bool Found = false;
    for (int Tries = 0; Tries < N && !Found; ++Tries) {
      Nb = Next_Block_Or_First(Nb);
      Found = Rec_Len_In_Block(Bl(Nb).Start_Address, Nb) != 0;
    }
    if (!Found) return;
    B = Nb;
    C.No_Block = B;
    C.Ptr = Bl(B).Start_Address;
    C.No_Profile = B == 1 ? 1 : Bl(B).No_Start_Profile;
    C.No_Profile_In_Block = 1;
  }
}

void Point_To_Previous_Profile(TMem_Cursor& C, int Increment) {
  int B = Find_Block(C.Ptr, C.No_Block);
  if (B == 0) return;
  for (int i = 0; i < Increment; ++i) {
    if (C.Ptr > Bl(B).Start_Address) {
      if (!Step_Back_In_Block(C, B)) return;
      continue;
    }
    // From a block's start to the last record of the block before (from block 1,
    // of the last block), passing blocks whose last record is not sound.
    const int N = Nb_Blocks();
    TMem_Cursor T = C;
    int Pb = B;
    bool Found = false;
    for (int Tries = 0; Tries < N && !Found; ++Tries) {
      Pb = Pb > 1 ? Pb - 1 : N;
      T.Ptr = Bl(Pb).Start_Address;
      Found = Step_Back_In_Block(T, Pb);
    }
    if (!Found) return;
    B = Pb;
    C = T;
    C.No_Block = B;
  }
}

// ---- walkers on the acquisition's cursor ----

void Point_To_First_Profile_In_Block(std::uint8_t*& Ptr, int N_Bl) {
  TMem_Cursor C = Global_Cursor(Ptr);
  Point_To_First_Profile_In_Block(C, N_Bl);
  Store_Global(C, Ptr, false);
}

int Point_To_First_Profile_In_Block_For_Channel(std::uint8_t*& Ptr, int No_Bl, int Channel) {
  TMem_Cursor C = Global_Cursor(Ptr);
  const int R = Point_To_First_Profile_In_Block_For_Channel(C, No_Bl, Channel);
  Store_Global(C, Ptr, false);
  return R;
}

void Point_To_Next_Profile_In_Block(std::uint8_t*& Ptr, int Increment) {
  TMem_Cursor C = Global_Cursor(Ptr);
  Point_To_Next_Profile_In_Block(C, Increment);
  Store_Global(C, Ptr, true);
}

int Point_To_Next_Profile_In_Block_For_Channel(std::uint8_t*& Ptr, int Increment, int Channel) {
  TMem_Cursor C = Global_Cursor(Ptr);
  const int R = Point_To_Next_Profile_In_Block_For_Channel(C, Increment, Channel);
  Store_Global(C, Ptr, false);
  return R;
}

void Point_To_Previous_Profile_In_Block(std::uint8_t*& Ptr, int Increment) {
  TMem_Cursor C = Global_Cursor(Ptr);
  Point_To_Previous_Profile_In_Block(C, Increment);
  Store_Global(C, Ptr, false);
}

void Point_To_Next_Profile(std::uint8_t*& Ptr, int Increment) {
  TMem_Cursor C = Global_Cursor(Ptr);
  Point_To_Next_Profile(C, Increment);
  Store_Global(C, Ptr, true);
}

void Point_To_Previous_Profile(std::uint8_t*& Ptr, int Increment) {
  TMem_Cursor C = Global_Cursor(Ptr);
  Point_To_Previous_Profile(C, Increment);
  Store_Global(C, Ptr, true);
}

// ---- blocks ----

int Initialize_A_New_Block(std::int64_t Mpx_Size, bool Held_To_Memory_Left) {
  const int Cur = No_Block;
  const bool Mpx_Running = (Mpx_Mode & 2) != 0;
  const bool Trigger_On = (Trigger_Mode & 2) != 0;
  int Answer = 0;  // 1 store everything, 2 erase the last block
  if (Ptr_Mem_Pro_Base == nullptr || !Block_Exists(Cur)) {
    Services::Info.Err_Log(0, "In Initialize_A_New_Block: no current block");
    Answer = 1;
  } else if (Cur >= Max_Blocks) {
    Answer = Services::Info.Show_Info("Warning", "No more blocks available", "Erase the last block or store all blocks?",
                                      "Erase last block", "Store all blocks");
    // A full table never grows: any answer but erase stores.
    if (Answer != 2) Answer = 1;
  }
  if (Answer == 0) {
    std::int64_t Size = 0;
    bool Plain_Block = true;
    if (Mpx_Running) {
      Plain_Block = false;
      Size = Mpx_Size > 0 ? Mpx_Size : Block_Size(Cur);
      if (Trigger_On && Cur == 1 && Pre_Trigger_Nb_Profiles > 0)
        Size -= static_cast<std::int64_t>(Pre_Trigger_Nb_Profiles) * Get_U16(Bl(1).Start_Address);
      if (Held_To_Memory_Left) Size = std::min(Size, Area_Size() - Offset_After(Cur));
      if (Fits_After(Cur, Size)) return Open_Block(Cur + 1, Size);
      Services::Info.Show_Info("Warning", "No more memory space available", "All data will be recorded", "", "Continue");
      Answer = 1;
    } else if (Trigger_On) {
      Size = (static_cast<std::int64_t>(Trigger_Nb_Profiles) + Pre_Trigger_Nb_Profiles) * Nbytes_By_Profile;
      if (Fits_After(Cur, Size)) {
        Trigger_Mode |= 8;
        return Open_Block(Cur + 1, Size);
      }
      Answer = Services::Info.Show_Info("Sorry", "No more space available", "Erase all blocks or store all blocks?",
                                        "Erase all", "Store all");
      Plain_Block = Answer != 1 && Answer != 2;
    }
    if (Plain_Block) {
      Size = Mpx_Size > 0 ? Mpx_Size : static_cast<std::int64_t>(Nb_Profiles_Max_In_Block) * Nbytes_By_Profile;
      if (Held_To_Memory_Left) Size = std::min(Size, Area_Size() - Offset_After(Cur));
      if (Fits_After(Cur, Size)) return Open_Block(Cur + 1, Size);
      Services::Info.Show_Info("Warning", "The added block may be shorter due to a lack", "of memeory", "", "Continue");
      Size = Whole_Records(Area_Size() - Offset_After(Cur));
      if (Size > 0) return Open_Block(Cur + 1, Size);
      Answer = 1;  // not one record fits: the memory is full
    }
  }
  if (Answer == 2) {
    // The last block again in its own place (block 1 at the base).
    const int Prev = Cur - 1;
    std::int64_t Size;
    if (Mpx_Running) {
      Size = Block_Size(Prev >= 1 ? Prev : Cur);
      if (Offset_After(Prev) + Size > Area_Size()) Size = 0;
    } else {
      Size = Whole_Records(Area_Size() - Offset_After(Prev));
      if (Trigger_On) Trigger_Mode |= 8;
    }
    if (Size > 0) return Open_Block(Cur, Size);
    Answer = 1;
  }
  return Store_Everything();
}

int Open_Block_Again(std::int64_t Size) {
  const int Cur = No_Block;
  if (Ptr_Mem_Pro_Base == nullptr || !Block_Exists(Cur)) {
    Services::Info.Err_Log(0, "In Open_Block_Again: no current block");
    return Store_Everything();
  }
  Size = std::min(Size, Area_Size() - Offset_After(Cur - 1));
  if (Size > 0) return Open_Block(Cur, Size);
  Services::Info.Show_Info("Warning", "No more memory space available", "All data will be recorded", "", "Continue");
  return Store_Everything();
}

int Close_Block_On_Records(int No_Bl, const std::uint8_t* Last) {
  if (!Block_Exists(No_Bl)) return -1;
  TBlock_Info& I = Bl(No_Bl);
  Byte* P = I.Start_Address;
  Byte* End = nullptr;
  int Count = 0;
  for (;;) {
    const int L = Rec_Len_In_Block(P, No_Bl);
    if (L == 0) break;
    ++Count;
    End = P + L - 1;
    if (P == Last || End == I.End_Address) break;
    P += L;
  }
  if (End == nullptr || (Last != nullptr && P != Last)) return -1;
  I.End_Address = End;
  I.Nb_Profiles = Count;
  return 0;
}

int Remove_A_Block(int No_Bl) {
  const int N = Nb_Blocks();
  if (No_Bl < 1 || No_Bl > N) return N;
  Last_Acquired_Block -= 1;
  if (No_Bl < N) {
    for (int i = No_Bl; i < N; ++i) {
      Byte* Dst = Bl(i).Start_Address;  // where block i's data now starts
      TBlock_Info& Src = Bl(i + 1);
      // The sound records of block i+1 and their bytes.
      Byte* P = Src.Start_Address;
      int Count = 0;
      while (Count < Src.Nb_Profiles) {
        const int L = Rec_Len_In_Block(P, i + 1);
        if (L == 0) break;
        P += L;
        ++Count;
      }
      const std::size_t Bytes = static_cast<std::size_t>(P - Src.Start_Address);
      if (Bytes > 0) std::memmove(Dst, Src.Start_Address, Bytes);
      for (Byte* R = Dst; R < Dst + Bytes; R += Get_U16(R)) Put_U16(R + Get_U16(R) - 8, static_cast<std::uint16_t>(i));
      TBlock_Info& E = Bl(i);
      E.Start_Address = Dst;
      E.End_Address = Dst + Bytes - 1;
      E.Nb_Profiles = Count;
      E.Available_Pre_Trig_Pro = Src.Available_Pre_Trig_Pro;
      E.Time_Origin = Src.Time_Origin;
      Src.Start_Address = Dst + Bytes;
      Src.No_Start_Profile = E.No_Start_Profile + E.Nb_Profiles;
    }
  }
  Bl(N).Start_Address = nullptr;
  return N - 1;
}

void Move_Profiles_Inside_Block(int No_Bl, std::uint8_t*& Ptr_pro, int Nb_Pro_To_Move) {
  if (!Block_Exists(No_Bl) || Nb_Pro_To_Move < 1) return;
  const TBlock_Info& I = Bl(No_Bl);
  if (Ptr_pro == nullptr || Ptr_pro <= I.Start_Address || Ptr_pro > I.End_Address) return;
  const std::int64_t Size = Block_Size(No_Bl);
  std::vector<Byte>& T = Scratch();
  try {
    if (static_cast<std::int64_t>(T.size()) < Size) T.resize(static_cast<std::size_t>(Size));
  } catch (...) {
    Services::Info.Err_Log(0, "In Move_Profiles_Inside_Block at line 521");
    return;
  }
  if (Rec_Len_In_Block(Ptr_pro, No_Bl) == 0 || Get_No_Block_In_Profile(Ptr_pro) != No_Bl) return;
  // Gather the records in ring order first, then write them to the block's start:
  // a true rotation, whatever part of the ring the copy overwrites.
  Byte* P = Ptr_pro;
  std::int64_t Total = 0, Last = 0;
  int Count = 0;
  while (Count < Nb_Pro_To_Move) {
    // The ring ends at a record that is not sound or belongs to another block
    // (bytes left over from an earlier recording).
    int L = Rec_Len_In_Block(P, No_Bl);
    if (L != 0 && Get_U16(P + L - 8) != No_Bl) L = 0;
    if (L == 0) {
      if (P == I.Start_Address) break;
      P = I.Start_Address;
      continue;
    }
    if (Total + L > Size) break;
    std::memcpy(T.data() + Total, P, static_cast<std::size_t>(L));
    Last = Total;
    Total += L;
    ++Count;
    P = I.End_Address - P >= L ? P + L : I.Start_Address;
  }
  if (Count == 0) return;
  std::memcpy(I.Start_Address, T.data(), static_cast<std::size_t>(Total));
  No_Profile = I.No_Start_Profile - 1 + Count;
  No_Profile_In_Block = Count;
  Ptr_pro = I.Start_Address + Last;
}

int Point_A_Profile_In_Block_For_Channel(int No_Bl, int Channel, int Cursor_Position, std::uint8_t*& Ptr_Cursor,
                                         int& Npro_Cursor) {
  if (Point_To_First_Profile_In_Block_For_Channel(Ptr_Mem_Pro, No_Bl, Channel) != 0) return -1;
  const double Pos = std::clamp(Cursor_Position, 0, 1000) / 1000.0;
  const TBlock_Info& I = Bl(No_Bl);
  const int Nb = std::max(I.Nb_Profiles, 1);
  if ((Mpx_Mode & 2) == 0) {
    const Int64 N = Round(Pos * (static_cast<double>(No_Profile_In_Block_Lim_Sup) - No_Profile_In_Block_Lim_Inf)) +
                    No_Profile_In_Block_Lim_Inf;
    const int Sim = std::max(Nb_Simultaneous_Channels_In_Block(No_Bl), 1);
    const Int64 Steps = std::clamp<Int64>((N - 1) / Sim, 0, Nb);
    Point_To_Next_Profile_In_Block_For_Channel(Ptr_Mem_Pro, static_cast<int>(Steps), Channel);
    Ptr_Cursor = Ptr_Mem_Pro;
    Npro_Cursor = No_Profile_In_Block;
    return 0;
  }
  if (Mpx_Simultaneous()) {
    Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, static_cast<int>(Round((Nb - 1) * Pos)));
    for (int i = 0; i < Nb && Get_No_Channel_In_Profile(Ptr_Mem_Pro) != Mpx_First_Channel; ++i)
      Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, 1);
    for (int i = 0; i < Nb && Get_No_Channel_In_Profile(Ptr_Mem_Pro) != Channel; ++i)
      Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    Ptr_Cursor = Ptr_Mem_Pro;
    Npro_Cursor = No_Profile_In_Block;
    return 0;
  }
  // Sequential multiplexer: Channel's records are one run from place N1.
  const int N1 = No_Profile_In_Block;
  TMem_Cursor C = Global_Cursor(Ptr_Mem_Pro);
  C.Block_Buffer_Profile_Full = true;
  int N2 = 0;
  for (int i = 0; i < Nb; ++i) {
    Point_To_Next_Profile_In_Block(C, 1);
    if (C.No_Profile_In_Block == N1) break;  // back at the start of the run
    if (Get_No_Channel_In_Profile(C.Ptr) != Channel) {
      N2 = C.No_Profile_In_Block;
      break;
    }
  }
  int Target;
  if (N2 == 0) {
    Target = 1;  // every record of the block is Channel's
  } else {
    const int R = N2 > N1 ? N2 - N1 : Nb - N1 + 1;
    Target = static_cast<int>(Round((R - 1) * Pos)) + N1;
  }
  Point_To_First_Profile_In_Block(Ptr_Mem_Pro, No_Bl);
  Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, Target - 1);
  Ptr_Cursor = Ptr_Mem_Pro;
  Npro_Cursor = Target;
  return 0;
}

int Nb_Simultaneous_Channels_In_Block(int No_Bl) {
  if (!Block_Exists(No_Bl)) return 0;
  Byte* P = Bl(No_Bl).Start_Address;
  int L = Rec_Len_In_Block(P, No_Bl);
  if (L == 0) return 0;
  const std::uint32_t First = Stamp_Of(P);
  int N = 0;
  while (L != 0 && Stamp_Of(P) == First) {
    ++N;
    if (Bl(No_Bl).End_Address - P < L) break;
    P += L;
    L = Rec_Len_In_Block(P, No_Bl);
  }
  return N;
}

// ---- time stamps and marks ----

double Read_Time_Stamp(const std::uint8_t* Ptr) {
  if (!Trailer_Readable(Ptr)) return 0.0;
  return Stamp_Of(Ptr) * 0.1;
}

double Read_Time_From_Origin(const std::uint8_t* Ptr) {
  if (!Trailer_Readable(Ptr)) return 0.0;
  return Profile_Record::Time_From_Origin_Ms(Stamp_Of(Ptr));
}

std::uint8_t* Point_Oldest_Time_Stamp_In_Block(int Bl_Start, int Bl_End) {
  if (!Block_Exists(Bl_Start) || !Block_Exists(Bl_End) || Bl_End < Bl_Start) return nullptr;
  Byte* P = Bl(Bl_Start).Start_Address;
  Byte* const Lim = Bl(Bl_End).End_Address;
  Byte* Best = nullptr;
  std::uint32_t Min_Stamp = 0;
  while (P < Lim) {
    const int L = Rec_Len(P, Bl(Bl_Start).Start_Address, Lim);
    if (L == 0) break;
    if (Best == nullptr || Stamp_Of(P) < Min_Stamp) {
      Best = P;
      Min_Stamp = Stamp_Of(P);
    }
    P += L;
  }
  return Best;
}

void Fixe_Origin_Time_Stamp_In_Block(int No_Bl, double Origin, std::uint8_t* Ptr_First_Profile) {
  if (!Block_Exists(No_Bl)) return;
  TBlock_Info& I = Bl(No_Bl);
  const double Shift = std::isfinite(Origin) ? std::clamp(10.0 * Origin, -4.0e18, 4.0e18) : 0.0;
  const std::uint32_t D = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Round(Shift)));
  Byte* P = I.Start_Address;
  for (int n = 0; n < I.Nb_Profiles; ++n) {
    const int L = Rec_Len_In_Block(P, No_Bl);
    if (L == 0) break;
    Put_U32(P + L - 12, Get_U32(P + L - 12) - D);
    P += L;
  }
  I.Time_Origin = 0.0;
  Move_Profiles_Inside_Block(No_Bl, Ptr_First_Profile, I.Nb_Profiles);
}

void Set_Mark_Profiles_Bits(std::uint8_t* Ptr_d, std::uint8_t* Ptr_f, int Channel, std::uint8_t Mark_Byte) {
  Mark_Walk(Ptr_d, Ptr_f, Channel, Mark_Byte, true);
}

void Clr_Mark_Profiles_Bits(std::uint8_t* Ptr_d, std::uint8_t* Ptr_f, int Channel, std::uint8_t Mark_Byte) {
  Mark_Walk(Ptr_d, Ptr_f, Channel, Mark_Byte, false);
}

int Get_No_Block_In_Profile(const std::uint8_t* Ptr) {
  return Trailer_Readable(Ptr) ? Get_U16(Ptr + Get_U16(Ptr) - 8) : 0;
}
int Get_Mark_Byte_In_Profile(const std::uint8_t* Ptr) { return Trailer_Readable(Ptr) ? Ptr[Get_U16(Ptr) - 6] : 0; }
int Get_No_Channel_In_Profile(const std::uint8_t* Ptr) { return Trailer_Readable(Ptr) ? Channel_Of(Ptr) : 0; }

// ---- channel chooser of the review panel ----

void Ini_Combox_Channel(int Block, TComboBox* A_Combo_Box) {
  if (A_Combo_Box == nullptr) return;
  constexpr int Max_Channels_In_Chooser = 16;
  std::vector<String> Items;
  if (Block_Exists(Block)) {
    std::array<bool, Max_Channels_In_Chooser + 1> Seen{};
    const TBlock_Info& I = Bl(Block);
    const Byte* P = I.Start_Address;
    while (P < I.End_Address && static_cast<int>(Items.size()) < Max_Channels_In_Chooser) {
      const int L = Rec_Len_In_Block(P, Block);
      if (L == 0) break;
      const int Ch = Channel_Of(P);
      if (Ch >= 1 && Ch <= Max_Channels_In_Chooser && !Seen[static_cast<std::size_t>(Ch)]) {
        Seen[static_cast<std::size_t>(Ch)] = true;
        Items.push_back(IntToStr(Ch));
      }
      P += L;
    }
  }
  A_Combo_Box->SetItems(Items);
}

// ---- record length and DSP transfer size ----

namespace {

bool Is(int V, std::initializer_list<int> L) { return std::find(L.begin(), L.end(), V) != L.end(); }

// Bytes of one profile as the DSP delivers it, before the model's additions.
std::int64_t Dsp_Profile_Bytes(int Md, std::int64_t N, bool Dual) {
  const std::int64_t F = Dual ? 2 : 1;
  if (Is(Md, {0, 1, 2, 5, 33, 34, 35, 36, 37, 38, 39, 50})) return N * F;
  if (Md == 4) return Sound_Speed_Mode_Fct == 3 ? 1000 : N;
  if (Md == 6) return N;
  if (Md == 29) {
    if (Kel_Model == 5000 && (static_cast<std::uint32_t>(KEL5000_Dbg_1) & 0x80000000u)) return 4LL * Acqui_IQ_Nprf;
    return 4LL * Acqui_IQ_Nb_Gates * Acqui_IQ_Nprf;
  }
  if (Md == 30 || Md == 31) return 2 * N * F;
  if (Md == 32) return N + Nb_Tir_FFT;
  if (Md >= 40 && Md <= 43) return 2 * N * F;
  if (Md >= 60 && Md <= 63) return 3 * N * F;
  return N;  // a code without a transfer of its own: one byte per gate
}

std::int64_t Kel4000_Profile_Bytes(int Md, std::int64_t N, bool Dual) {
  if (Md == 29)
    return ((static_cast<std::uint32_t>(KEL4000_Mod_Fct1) & ((1u << 27) | (1u << 28))) ? 4 * N : 4LL * Nprf * N) + 20;
  return Dsp_Profile_Bytes(Md, N, Dual) + 5;
}

}  // namespace

int Fixe_Nb_Bytes_By_Profile() {
  const int Md = Measured_Data;
  const std::int64_t N = Nb_Gates > 0 ? Nb_Gates : 0;
  const int A = Aliasing_Ctrl_1 & 13;
  const bool Dual = A == 1;
  const std::uint32_t Mod4000 = static_cast<std::uint32_t>(KEL4000_Mod_Fct1);
  const std::uint32_t Dbg5000 = static_cast<std::uint32_t>(KEL5000_Dbg_1);
  std::int64_t L = 0;
  if (Is(Md, {0, 1, 2, 4, 5, 6, 28, 33, 34, 35, 37, 38, 39, 50}))
    L = N + 19;
  else if (Md == 29) {
    if (Kel_Model == 4000)
      L = ((Mod4000 & ((1u << 27) | (1u << 28))) ? 4 * N : 4 * N * Nprf) + 19;
    else if (Kel_Model == 5000)
      L = 4LL * ((Dbg5000 & 0x80000000u) ? Acqui_IQ_Nprf : Acqui_IQ_Nb_Gates) + 19;
    else
      L = 4 * N * Nprf + 19;
  } else if (Is(Md, {30, 31, 40, 41}))
    L = 2 * N + 22;
  else if (Md == 32)
    L = N + Nb_Tir_FFT + 22;
  else if (Md == 36)
    L = N + 26;
  else if (Md == 42 || Md == 43)
    L = 6 * N + 28;
  else if (Md == 60 || Md == 61)
    L = 3 * N + 25;
  else if (Md == 62 || Md == 63)
    L = 9 * N + 34;
  // Sections added by the de-aliasing.
  const std::int64_t S1 = N + 3, S2 = 2 * N + 3;
  if (L > 0 && A == 1) {
    if (Is(Md, {0, 5, 33, 36, 37, 50})) L += S1 + S2;
    else if (Is(Md, {1, 2, 38, 39})) L += S1;
    else if (Md == 30 || Md == 31) L += 2 * S1 + S2;
    else if (Md == 40) L += 2 * S1 + 2 * S2;
    else if (Is(Md, {41, 42, 43})) L += 2 * S1;
    else if (Md == 60) L += 3 * S1 + 3 * S2;
    else if (Is(Md, {61, 62, 63})) L += 3 * S1;
  } else if (L > 0 && A == 5) {
    if (Is(Md, {0, 30, 31, 33, 36, 37, 50})) L += S2;
    else if (Md == 40) L += 2 * S2;
    else if (Md == 60) L += 3 * S2;
  }
  // The record's length field is 16 bits: a longer record has no layout.
  if (L < 0 || L > Profile_Record::Max_Record_Length) L = 0;

  std::int64_t Dsp = Dsp_Profile_Bytes(Md, N, Dual);
  if (Kel_Model == 5000) {
    // A group sends the data of each of its channels, then one time stamp and
    // status byte (raw IQ: 20 bytes) for them all.
    if ((KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4)
      Dsp *= (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1;
    Dsp += Md == 29 ? 20 : 5;
    Sharc_Nb_To_Read_Pair = true;
  } else if (Kel_Model == 4000) {
    if (Mpx_Simultaneous()) {
      // Every included channel with its own gate count.
      Dsp = 0;
      int Ch = Current_Channel;
      for (int i = 0; i < std::max(Nb_Max_Channels, 1); ++i) {
        const std::int64_t G = std::max<Integer>(Parameter::Read_Para_Slot(Ch, 13), 0);
        Dsp += Kel4000_Profile_Bytes(Md, G, Dual);
        Ch = Get_Next_Mpx_Channel(Ch);
        if (Ch == Current_Channel) break;
      }
    } else {
      Dsp = Kel4000_Profile_Bytes(Md, N, Dual);
    }
    Sharc_Nb_To_Read_Pair = true;
  } else {
    Sharc_Nb_To_Read_Pair = Dsp % 2 == 0;
    Dsp += Dsp % 2 + 6;
  }
  Sharc_Nbytes_To_Read = static_cast<Integer>(std::clamp<std::int64_t>(Dsp, 0, std::numeric_limits<Integer>::max()));
  return static_cast<int>(L);
}

}  // namespace Uti
