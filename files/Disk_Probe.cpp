// Disk_uti, the data-file side: layout, record checks, probes, block table and
// flow-rate reformat.
#include "files/Disk_Probe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Damaged_Profiles.h"
#include "files/Disk_Read_Io.h"
#include "state/Compute.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Put_U16;
using Profile_Record::Put_U32;

namespace Disk_uti {

TBdd_Layout Bdd_Layout(int V, int N) {
  TBdd_Layout L;
  L.Blocks_Ofs = Bdd_Header_Size;
  if (V < 2001) {
    // One block, 800 bytes not used, then the gain tables of ten channels.
    L.Blocks_In_File = 1;
    L.Tables_In_File = Bdd_Old_Channels;
    L.Tables_Ofs = Bdd_Header_Size + Bdd_Block_Bytes + 800;
  } else {
    L.Blocks_In_File = V < 7001 ? Bdd_Old_Channels : N;
    L.Tables_In_File = L.Blocks_In_File;
    L.Tables_Ofs = Bdd_Header_Size + std::int64_t{L.Blocks_In_File} * Bdd_Block_Bytes;
  }
  L.Records_Ofs = L.Tables_Ofs + std::int64_t{L.Tables_In_File} * Bdd_Tgc_Bytes;
  L.Has_Depth_Records = V >= 3001;
  return L;
}

int Model_Channels(int Model) {
  switch (Model) {
    case 2000:
    case 3010: return 10;
    case 3000: return 1;
    case 4000: return 4;
    case 5000: return 16;
    default: return 0;
  }
}

namespace {

// Length of the record at P when its frame is sound; Depth: every section of a depth type.
int Check_Record(const std::uint8_t* P, std::uint64_t Avail, bool Depth) {
  if (Avail < Bdd_Record_Min) return 0;
  const int L = Get_U16(P);
  if (L < Bdd_Record_Min || static_cast<std::uint64_t>(L) > Avail || Get_U16(P + L - 2) != L) return 0;
  const int End = L - 14;
  int Pos = 2;
  while (Pos < End) {
    const int N = Get_U16(P + Pos);
    if (N == 0 || Pos + 3 > End) return 0;
    if (Depth && !Is_Depth_Type(P[Pos + 2])) return 0;
    Pos += 3 + N;
  }
  return Pos == End && Get_U16(P + End) == 0 ? L : 0;
}

bool Has_Bdd_Extension(const String& Path) { return UpperCase(ExtractFileExt(Path)) == ".BDD"; }

// Whether a sound depth record starts at Ofs.
bool Depth_Record_At(TIn_File& F, std::int64_t Ofs) {
  std::uint8_t Len[2];
  if (!F.Read_At(Ofs, Len, 2)) return false;
  const int L = Get_U16(Len);
  if (L < Bdd_Record_Min) return false;
  std::vector<std::uint8_t> R(static_cast<std::size_t>(L));
  return F.Read_At(Ofs, R.data(), R.size()) && Depth_Record_Length(R.data(), R.size()) == L;
}

// First 7 bytes of the file at Path ("" when it cannot be read).
String Type_Text_Of(const String& Path) {
  TIn_File F(Path);
  char T[7];
  if (!F.Read_At(0, T, sizeof T)) return String();
  return String(T, sizeof T);
}

}  // namespace

int Sound_Record_Length(const std::uint8_t* P, std::uint64_t Avail) { return Check_Record(P, Avail, false); }

int Depth_Record_Length(const std::uint8_t* P, std::uint64_t Avail) { return Check_Record(P, Avail, true); }

int Is_A_Kel_Binary_File(const String& File_To_Read) {
  if (!Has_Bdd_Extension(File_To_Read)) return 0;
  TIn_File F(File_To_Read);
  TOrva_File_Header H;
  if (!F.Read_At(0, &H, sizeof H)) return 0;
  const String Type(H.Identificateur, 7);
  if (Type == "BINTARN") return 2000;
  int Sign = 0;
  if (Type == "BINORVA") Sign = 1;
  if (Type == "BIQORVA") Sign = -1;
  if (Sign == 0) return 0;
  const String Code(H.Pld_Signature.Pld_Version, 2);
  if (Code == "13") return Sign * 4000;
  if (Code == "14") return Sign * 5000;
  if (Code != "12") return 0;
  // One board under "12": the layout tells one channel from ten.
  const int V = Uti::ValVersion(String(H.Identificateur + 8, 6));
  if (V < 2001) return Sign * 3000;
  if (V < 7001) return Sign * 3010;
  if (Depth_Record_At(F, Bdd_Layout(V, 10).Records_Ofs)) return Sign * 3010;
  if (Depth_Record_At(F, Bdd_Layout(V, 1).Records_Ofs)) return Sign * 3000;
  return 0;
}

int Is_A_CDP_File(const String& Path) { return Type_Text_Of(Path) == "CDPFILE" ? 0 : -1; }

int Is_A_Kel_UFD_File(const String& Path) {
  const String T = Type_Text_Of(Path);
  if (T == "UFD_KEL") return 1;
  if (T == "UFDORVA") return 2;
  return -1;
}

int Cine_Block_Init() {
  if (Ptr_Mem_Pro_Base == nullptr || Ptr_Mem_Pro_Max < Ptr_Mem_Pro_Base ||
      Block_Info.size() < static_cast<std::size_t>(Max_Blocks) + 1)
    return -3;
  const std::uint64_t Area = static_cast<std::uint64_t>(Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1;
  // One walk gathers the entries; the table changes only once it is known to fit.
  struct TEntry {
    std::uint8_t* Start;
    std::uint8_t* End;
    Integer First, Count;
    int Number;  // the block number its records carry
  };
  std::vector<TEntry> Entries;
  Integer P = 0;
  for (std::uint64_t Ofs = 0; Ofs < Area;) {
    std::uint8_t* R = Ptr_Mem_Pro_Base + Ofs;
    const int L = Sound_Record_Length(R, Area - Ofs);
    if (L == 0 || P == INT32_MAX) break;
    const int B = Get_U16(R + L - 8);
    if (Entries.empty() || B != Entries.back().Number) {
      if (Entries.size() == static_cast<std::size_t>(Max_Blocks)) return -3;
      Entries.push_back(TEntry{R, nullptr, P + 1, 0, B});
    }
    ++P;
    ++Entries.back().Count;
    Entries.back().End = R + L - 1;
    Ofs += static_cast<std::uint64_t>(L);
  }
  if (Entries.empty()) return -3;

  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const TEntry& E = Entries[i];
    const int b = static_cast<int>(i) + 1;
    TBlock_Info& Info = Block_Info[static_cast<std::size_t>(b)];
    Info.Start_Address = E.Start;
    Info.No_Start_Profile = E.First;
    Info.End_Address = E.End;
    Info.Nb_Profiles = E.Count;
    Info.Available_Pre_Trig_Pro = 0;
    Info.Time_Origin = 0;
    Info.Block_Buffer_Full = true;
    // Records of a block entered under another number follow their entry.
    if (E.Number != b)
      for (std::uint8_t* R = E.Start; R < E.End; R += Get_U16(R)) Put_U16(R + Get_U16(R) - 8, static_cast<std::uint16_t>(b));
  }
  const int Last = static_cast<int>(Entries.size());
  if (Last < Max_Blocks) Block_Info[static_cast<std::size_t>(Last) + 1].Start_Address = nullptr;

  Block_Buffer_Profile_Full = true;
  Nb_Profiles_Max = P;
  Nb_Blocks_On_File = Last;
  No_Block = 1;
  No_Profile = 1;
  No_Profile_In_Block = 1;
  Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  Ptr_Mem_Pro_Search_Arte = Mem_Pro_Search_Arte.data();
  Nb_Profiles_In_Search_Arte = 0;
  Damaged_Profiles::File_Read();
  return 0;
}

int Reformat_For_Flow_Rate() {
  const String Path = Uti::Chosen_File_Path(Data_Read_Directory, ".bdd");
  TIn_File F(Path);
  TOrva_File_Header H;
  if (!F.Read_At(0, &H, sizeof H)) return -2;
  File_Size_In_Bytes = F.Size();
  File_Version_Text = String(H.Identificateur + 8, 6);
  Val_Version = Uti::ValVersion(File_Version_Text);
  if (Val_Version < 6000) return -2;

  // The records after the tables: depth records, then the profiles.
  const int N = std::max(Nb_Max_Channels, 1);
  const std::int64_t Start = Bdd_Layout(Val_Version, N).Records_Ofs;
  if (Start > F.Size()) return -2;
  // The records are read one at a time (at most 65535 bytes each): memory follows the
  // sound records found, never the file's size, and a damaged one stops the read.
  const std::int64_t Bytes = F.Size() - Start;
  std::vector<std::uint8_t> Rec(65536);
  // The record at Ofs (from Start) into Rec: its length, 0 when fewer bytes than it
  // announces remain (cut short) or the length is below the smallest record.
  auto Read_Record = [&](std::int64_t Ofs) -> int {
    const std::int64_t Avail = Bytes - Ofs;
    if (Avail < Bdd_Record_Min || !F.Read_At(Start + Ofs, Rec.data(), 2)) return 0;
    const int L = Get_U16(Rec.data());
    if (L < Bdd_Record_Min || L > Avail || !F.Read_At(Start + Ofs, Rec.data(), static_cast<std::uint64_t>(L))) return 0;
    return L;
  };
  std::int64_t Ofs = 0;
  for (std::uint8_t Head[5]; Ofs + 5 <= Bytes && F.Read_At(Start + Ofs, Head, 5) && Is_Depth_Type(Head[4]);) {
    const int L = Read_Record(Ofs);
    if (L == 0 || Depth_Record_Length(Rec.data(), static_cast<std::uint64_t>(L)) != L) return -3;
    Ofs += L;
  }
  const std::int64_t First = Ofs;

  // Every profile checked and its new length added up before the memory changes.
  std::int64_t Total = 0;
  std::int64_t End = First;
  int Previous_Block = 1, First_Channel = 0;
  while (End < Bytes) {
    const int L = Read_Record(End);
    if (L == 0) break;  // cut short: the last record is dropped
    if (Sound_Record_Length(Rec.data(), static_cast<std::uint64_t>(L)) != L || L > Tmp_Profile_Data_Size) return -3;
    const std::uint8_t* R = Rec.data();
    const int Channel = R[L - 3], Block = Get_U16(R + L - 8);
    if (Channel < 1 || Channel > N || Block < Previous_Block) return -3;
    Previous_Block = Block;
    if (First_Channel == 0) First_Channel = Channel;
    const int j = Get_U16(R + 2);
    if (j == 0 || j + 26 > Profile_Record::Max_Record_Length) return -3;
    Total += j + 26;
    End += L;
  }
  if (Total == 0) return -3;

  const std::size_t Slot_31 = static_cast<std::size_t>(First_Channel - 1) * Para_Block_Size + 31;
  if (Slot_31 < Channels_Para_Fct.size()) Channels_Para_Fct[Slot_31] = 36;
  Cursor_On_Gate[1] = 1;
  Cursor_On_Gate[2] = Nb_Gates;
  if (Uti::Allocate_memory(Total) != 0) return -3;
  Nb_Bytes_of_Data_In_File = static_cast<Integer>(std::min<std::int64_t>(Total, INT32_MAX));

  std::uint8_t* W = Ptr_Mem_Pro_Base;
  TOrva_Curves& Curve = Orva_Curves[1];
  for (Ofs = First; Ofs < End;) {
    // Read and checked above: the same bytes again.
    const int L = Read_Record(Ofs);
    if (L == 0) break;
    const std::uint8_t* R = Rec.data();
    const int j = Get_U16(R + 2), New_L = j + 26;
    Put_U16(W, static_cast<std::uint16_t>(New_L));
    std::memcpy(W + 2, R + 2, static_cast<std::size_t>(3 + j));
    const int Nb_Values = std::min(j, static_cast<int>(Curve.Y.size()) - 1);
    for (int g = 1; g <= Nb_Values; ++g)
      Curve.Y[static_cast<std::size_t>(g)] = Compute::Byte_To_Velocity(R[4 + g], Velocity_Offset, Coded_Value_To_Velocity);
    Compute::Compute_Flow_Rate(1);
    std::uint8_t* S = W + 5 + j;
    Put_U16(S, 4);
    S[2] = 18;
    Put_U32(S + 3, static_cast<std::uint32_t>(Flow_Rate_ml_min));
    std::memcpy(S + 7, R + L - 14, 12);
    Put_U16(S + 19, static_cast<std::uint16_t>(New_L));
    W += New_L;
    Ofs += L;
  }
  // Blocks and the replay position follow the new records.
  Cine_Block_Init();
  return 0;
}

}  // namespace Disk_uti
