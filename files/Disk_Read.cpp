// Disk, the reading side: Read_Measure.
#include "files/Disk_Read.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "engine/Damaged_Profiles.h"
#include "files/Disk_Kel2000.h"
#include "files/Disk_Migrate.h"
#include "files/Disk_Probe.h"
#include "files/Disk_Read_Io.h"
#include "platform/win/Windows.h"
#include "state/Compute.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;
using namespace Disk_uti;
using Profile_Record::Get_U16;
using Profile_Record::Get_U32;

namespace Disk {

TRead_Window_Services Read_Window;

void Show_File_Comment(const String& Text) {
  Damaged_Profiles::File_Comment_Shown(Text);
  Read_Window.Set_Comments(Text);
}
std::function<int(int Read_Mode, String& Translated_Path)> Create_KEL2000_Tmp_Translate_File = [](int, String&) {
  return -2;
};

String Format_File_Time(std::int64_t Seconds) {
  const std::time_t T = static_cast<std::time_t>(Seconds);
  std::tm Tm{};
  if (localtime_r(&T, &Tm) == nullptr) return String();
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%d, %d, %04d   %d:%02d:%02d", Tm.tm_mon + 1, Tm.tm_mday, Tm.tm_year + 1900,
                Tm.tm_hour, Tm.tm_min, Tm.tm_sec);
  return Buf;
}

namespace {

// An area of the profile memory's kind (VirtualAlloc), released unless handed over.
class TArea {
 public:
  TArea() = default;
  TArea(const TArea&) = delete;
  TArea& operator=(const TArea&) = delete;
  ~TArea() {
    if (P != nullptr) VirtualFree(P, 0, MEM_RELEASE);
  }
  bool Reserve(std::uint64_t N) {
    if (N == 0 || N > static_cast<std::uint64_t>(PTRDIFF_MAX)) return false;
    P = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, static_cast<std::size_t>(N), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    Size = P != nullptr ? N : 0;
    return P != nullptr;
  }
  std::uint8_t* Data() const { return P; }
  std::uint64_t Capacity() const { return Size; }
  // The area becomes the profile memory (the old one is released) holding Used bytes.
  void Hand_Over(std::uint64_t Used) {
    if (Ptr_Mem_Pro_Base != nullptr && !VirtualFree(Ptr_Mem_Pro_Base, 0, MEM_RELEASE))
      Services::Info.Err_Log(0, "In Read_Measure: the profile memory could not be released");
    Ptr_Mem_Pro_Base = P;
    Ptr_Mem_Pro_Max = P + (Used - 1);
    Ptr_Mem_Pro = P;
    P = nullptr;
  }

 private:
  std::uint8_t* P = nullptr;
  std::uint64_t Size = 0;
};

// Everything the file gives, gathered and checked before any global changes.
struct TStaged {
  int Read_Mode = 0;
  int Model = 0, N = 0;
  int Result = 0;  // 0 or -22 (translated)
  TOrva_File_Header H{};
  String Type_Text, Version_Text;
  int V = 0;
  std::int64_t File_Size = 0;
  String File_Time;
  int Mem_Blocks = 0;  // channel blocks the tables hold in memory for the model
  std::vector<Integer> Blocks;
  std::vector<std::uint8_t> Tgc;
  TMigrated_Globals G;
  std::int64_t Data_Ofs = 0;
  std::int64_t Data_Bytes = 0;
  TArea Area;
  std::uint64_t Used = 0;      // bytes of sound records in the area
  std::vector<int> Channels;   // in order of first appearance
  std::vector<TDepth_Range> Depth_Ranges;
};

// The depths of the first depth section (type 25) of a sound depth record R of L
// bytes: its first and last value (tenths of mm, signed 16-bit) and the record's
// channel. False when the record has no such section.
bool Depth_Range_Of(const std::uint8_t* R, std::size_t L, TDepth_Range& Out) {
  if (L < 5) return false;
  for (std::size_t P = 2; P + 3 <= L - 2;) {
    const std::size_t N = Get_U16(R + P);
    if (N == 0 || P + 3 + N > L) return false;
    if (R[P + 2] == 25 && N >= 2) {
      auto Depth = [&](std::size_t At) { return static_cast<std::int16_t>(Get_U16(R + At)) / 10.0; };
      Out = {R[L - 3], Depth(P + 3), Depth(P + 3 + (N / 2 - 1) * 2)};
      return true;
    }
    P += 3 + N;
  }
  return false;
}

const Integer* Block_Of(const TStaged& S, int Ch) {
  return S.Blocks.data() + static_cast<std::size_t>(Ch - 1) * Para_Block_Size;
}

// What a file holds that this program would not (a damaged file, or one written by
// something else) is not taken into the live state, from which the configuration is
// stored: a value beyond its range is held at the nearest it takes, a mode word the
// program would not write keeps the word in force. (A block whose values would make
// the replay divide by zero has already refused the file.)
void Hold_Block_In_Range(Integer* Block) {
  Parameter::Hold_In_Range(Block);
  using enum Parameter::TWord;
  const struct {
    int Slot;
    Parameter::TWord Word;
    Integer Live;
  } Words[] = {{34, Trigger_Mode_Word, Trigger_Mode},
               {52, Mpx_Mode_Word, Mpx_Mode},
               {124, KEL5000_Mod_Fct1_Word, KEL5000_Mod_Fct1},
               {125, Mpx5000_Mode_1_Word, Mpx5000_Mode_1},
               {127, Group_Mode_Word, KEL5000_Group_Mode[1]},
               {128, Group_Mode_Word, KEL5000_Group_Mode[2]},
               {129, Group_Mode_Word, KEL5000_Group_Mode[3]},
               {130, Group_Mode_Word, KEL5000_Group_Mode[4]}};
  for (const auto& W : Words)
    if (!Parameter::Word_Valid(W.Word, Block[W.Slot])) Block[W.Slot] = W.Live;
}

// Whether the parameters of channel Ch can be used: nothing they feed divides by zero.
bool Channel_Para_Usable(const TStaged& S, int Ch) {
  if (Ch < 1 || Ch > S.Mem_Blocks) return false;
  return Compute::Calibration_Block_Valid(Block_Of(S, Ch));
}

// Channel 10 of a two- or three-receiver recording (channel 1's block says so) on a
// model whose file holds fewer channels: the channel that holds that mode's set.
bool Viz_Channel(const TStaged& S, int C) { return C == 10 && (S.Blocks[52] & 4) != 0 && S.Mem_Blocks >= 10; }

// The channel Current_Channel will be once the recording words are taken from the
// file (slot 83 of channel 1, brought into range as Parameter::Valid_Channel does with
// the file's model).
int Staged_Current_Channel(const TStaged& S) {
  const Integer C = S.Blocks[83];
  if (C >= 1 && C <= S.N) return C;
  if (Viz_Channel(S, C)) return 10;
  return C < 1 ? 1 : S.N;
}

// The code of records that are cut short or damaged. A full or settings read answers
// -3 (the file holds fewer bytes than its records announce); the preview answers -2
// (a file that cannot be read), so that its panel does not put a damaged file down to
// a lack of memory: there -3 means only that the memory could not be reserved.
int Damaged(const TStaged& S) { return S.Read_Mode == -2 ? -2 : -3; }

// Header, parameter blocks, gain tables and depth records; the migration of the blocks.
int Load_Settings(TIn_File& F, TStaged& S) {
  S.V = Uti::ValVersion(S.Version_Text);
  if (S.V <= 0) return -8;
  const TBdd_Layout L = Bdd_Layout(S.V, S.N);
  if (F.Size() < L.Records_Ofs) return -2;
  S.Mem_Blocks = std::max(S.N, S.Model == 5000 ? 16 : 10);
  S.Blocks.assign(static_cast<std::size_t>(S.Mem_Blocks) * Para_Block_Size, 0);
  S.Tgc.assign(static_cast<std::size_t>(S.Mem_Blocks) * Bdd_Tgc_Bytes, 0);

  const int Nb_Blocks = std::min(L.Blocks_In_File, S.N);
  std::vector<std::uint8_t> Raw(static_cast<std::size_t>(Nb_Blocks) * Bdd_Block_Bytes);
  if (!F.Read_At(L.Blocks_Ofs, Raw.data(), Raw.size())) return -2;
  for (std::size_t i = 0; i < Raw.size() / 4; ++i) S.Blocks[i] = static_cast<Integer>(Get_U32(&Raw[4 * i]));
  const int Nb_Tables = std::min(L.Tables_In_File, S.N);
  if (!F.Read_At(L.Tables_Ofs, S.Tgc.data(), static_cast<std::uint64_t>(Nb_Tables) * Bdd_Tgc_Bytes)) return -2;

  Migrate_Blocks(S.V, S.Blocks.data(), Nb_Blocks, S.G);
  // Channels the file does not hold take channel 1's block and gain table.
  for (int Ch = Nb_Blocks + 1; Ch <= S.Mem_Blocks; ++Ch)
    std::copy_n(S.Blocks.begin(), Para_Block_Size, S.Blocks.begin() + (Ch - 1) * Para_Block_Size);
  for (int Ch = Nb_Tables + 1; Ch <= S.Mem_Blocks; ++Ch)
    std::copy_n(S.Tgc.begin(), Bdd_Tgc_Bytes, S.Tgc.begin() + (Ch - 1) * Bdd_Tgc_Bytes);

  std::int64_t Ofs = L.Records_Ofs;
  if (L.Has_Depth_Records) {
    std::vector<std::uint8_t> R;
    for (std::uint8_t Head[5]; F.Read_At(Ofs, Head, sizeof Head) && Is_Depth_Type(Head[4]);) {
      const int Len = Get_U16(Head);
      if (Len < Bdd_Record_Min) return Damaged(S);
      R.resize(static_cast<std::size_t>(Len));
      if (!F.Read_At(Ofs, R.data(), R.size()) || Depth_Record_Length(R.data(), R.size()) != Len) return Damaged(S);
      if (TDepth_Range D; Depth_Range_Of(R.data(), R.size(), D)) S.Depth_Ranges.push_back(D);
      Ofs += Len;
    }
  }
  S.Data_Ofs = Ofs;
  S.Data_Bytes = F.Size() - Ofs;
  return 0;
}

// The profile records (mode 0: all of them, -2: the first) into a new area.
int Load_Profiles(TIn_File& F, TStaged& S) {
  const bool Preview = S.Read_Mode == -2;
  std::vector<std::uint8_t> Converted;
  std::uint64_t Source_Bytes = static_cast<std::uint64_t>(S.Data_Bytes);
  if (S.G.Convert_Records) {
    // Records of the first versions, converted in memory a chunk at a time: memory
    // follows the records converted, and a damaged record stops the read at once,
    // whatever the file's size.
    constexpr std::uint64_t Chunk = 1 << 20;
    constexpr int V1_Record_Min = 15;  // u16 length, one value, the 12-byte tail
    std::vector<std::uint8_t> Pending;
    try {
      for (std::uint64_t Have = 0; Have < Source_Bytes;) {
        const std::uint64_t N = std::min(Chunk, Source_Bytes - Have);
        const std::size_t Old = Pending.size();
        Pending.resize(Old + static_cast<std::size_t>(N));
        if (!F.Read_At(S.Data_Ofs + static_cast<std::int64_t>(Have), Pending.data() + Old, N)) return Damaged(S);
        Have += N;
        std::size_t Whole = 0;  // the complete records at the front
        while (Pending.size() - Whole >= 2) {
          const int L = Get_U16(&Pending[Whole]);
          if (static_cast<std::size_t>(L) > Pending.size() - Whole) break;
          if (L < V1_Record_Min) return Damaged(S);
          Whole += static_cast<std::size_t>(L);
        }
        if (Read_And_Reformat_Data_V1(Pending.data(), Whole, S.G.Record_Code, Converted) != 0) return Damaged(S);
        Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(Whole));
      }
    } catch (const std::bad_alloc&) {
      return -3;
    }
    Source_Bytes = Converted.size();  // a record cut short at the end is dropped
  }
  auto Read_Source = [&](std::uint64_t Ofs, std::uint8_t* Dst, std::uint64_t N) {
    if (!S.G.Convert_Records) return F.Read_At(S.Data_Ofs + static_cast<std::int64_t>(Ofs), Dst, N);
    if (Ofs > Converted.size() || N > Converted.size() - Ofs) return false;
    std::memcpy(Dst, Converted.data() + Ofs, static_cast<std::size_t>(N));
    return true;
  };
  // The preview needs room for its one record only, however long the file.
  const std::uint64_t Reserve = Preview ? std::min<std::uint64_t>(Source_Bytes, Profile_Record::Max_Record_Length)
                                        : Source_Bytes;
  if (Source_Bytes < Bdd_Record_Min) return Damaged(S);
  if (!S.Area.Reserve(Reserve)) return -3;
  std::uint8_t* A = S.Area.Data();

  // The records are checked as the data comes in, a chunk at a time, while it is
  // still in the cache. Limit: bytes read so far; Final: nothing more will come.
  std::array<bool, 256> Listed{};
  int Previous_Block = 1;
  std::uint64_t Ofs = 0;
  bool Stop = false;
  auto Check = [&](std::uint64_t Limit, bool Final) {
    while (!Stop && Ofs < Limit) {
      std::uint8_t* R = A + Ofs;
      const std::uint64_t Avail = Limit - Ofs;
      if (Avail < Bdd_Record_Min || Get_U16(R) > Avail) {
        Stop = Final;  // cut short: the last record is dropped
        return 0;
      }
      const int L = Sound_Record_Length(R, Avail);
      if (L == 0) return Damaged(S);
      int Ch = R[L - 3];
      if (Ch == 0 && S.V < 2001) R[L - 3] = static_cast<std::uint8_t>(Ch = 1);
      if ((Ch < 1 || Ch > S.N) && !Viz_Channel(S, Ch)) return -5;
      const int Block = Get_U16(R + L - 8);
      if (Block < Previous_Block) return Damaged(S);
      Previous_Block = Block;
      if (!Listed[static_cast<std::size_t>(Ch)]) {
        Listed[static_cast<std::size_t>(Ch)] = true;
        S.Channels.push_back(Ch);
      }
      Ofs += static_cast<std::uint64_t>(L);
      Stop = Preview;
    }
    return 0;
  };
  if (Preview) {
    if (!Read_Source(0, A, 2)) return Damaged(S);
    const std::uint64_t Size = std::min<std::uint64_t>(Get_U16(A), Source_Bytes);
    if (!Read_Source(2, A + 2, Size - std::min<std::uint64_t>(Size, 2))) return Damaged(S);
    if (const int R = Check(Size, true); R != 0) return R;
  } else {
    constexpr std::uint64_t Chunk = 1 << 18;
    for (std::uint64_t Have = 0; Have < Source_Bytes;) {
      const std::uint64_t N = std::min(Chunk, Source_Bytes - Have);
      if (!Read_Source(Have, A + Have, N)) return -3;
      Have += N;
      if (const int R = Check(Have, Have == Source_Bytes); R != 0) return R;
    }
  }
  if (Ofs == 0) return Damaged(S);  // not one whole record
  S.Used = Ofs;
  for (int Ch : S.Channels)
    if (!Channel_Para_Usable(S, Ch)) return -5;
  return 0;
}

std::vector<TDepth_Range> Depth_Ranges_Read;
Integer Channel_In_Use_Read = 0;

void Commit(TStaged& S) {
  Depth_Ranges_Read = S.Depth_Ranges;
  Kel_Model_In_File = S.Model;
  Kel_Model = S.Model;
  Nb_Max_Channels = S.N;
  if (S.Model == 4000 || S.Model == 5000) Freq_Latch_Tgc_kHz = 25000.0 / 17.0;
  Parameter::Size_Channel_Tables();
  for (int Ch = 1; Ch <= S.Mem_Blocks; ++Ch) Hold_Block_In_Range(S.Blocks.data() + std::size_t(Ch - 1) * Para_Block_Size);
  // The A/D divider of model 4000 is the instrument's, set at start-up on a 4000 only.
  // On another instrument the file in force brings its own: a 4000 file the one its
  // blocks record, which its first gate and its clock are derived with, a file of
  // another model none; a divider an earlier file brought goes with that file (the
  // saved state gives the live one back).
  const Integer Live_Model = Kel_Model_Connected != 0 ? Kel_Model_Connected : Kel_Model_Simul;
  if (Live_Model != 4000) {
    Div_Freq_AD = 0;
    if (S.Model == 4000)
      for (int Ch = 1; Ch <= S.Mem_Blocks; ++Ch)
        if (const Integer D = Block_Of(S, Ch)[120]; D > 0) {
          Div_Freq_AD = D;
          break;
        }
  }
  std::copy_n(S.Blocks.begin(), std::min(S.Blocks.size(), Channels_Para_Fct.size()), Channels_Para_Fct.begin());
  Parameter::Replay_Forget();
  const std::size_t T = static_cast<std::size_t>(std::max(Nb_Max_Bytes_Tgc, 0));
  for (std::size_t Ch = 0; Ch < static_cast<std::size_t>(S.Mem_Blocks) && (Ch + 1) * T <= Channels_Tgc.size(); ++Ch) {
    std::uint8_t* Dst = Channels_Tgc.data() + Ch * T;
    std::fill(Dst, Dst + T, 0);
    std::copy_n(S.Tgc.begin() + static_cast<std::ptrdiff_t>(Ch * Bdd_Tgc_Bytes), std::min<std::size_t>(T, Bdd_Tgc_Bytes), Dst);
  }

  File_Time_And_Date = S.File_Time;
  File_Size_In_Bytes = S.File_Size;
  Orva_File_Header = S.H;
  File_Type_Text = S.Type_Text;
  File_Version_Text = S.Version_Text;
  Val_Version = S.V;
  Show_File_Comment(Uti::ByteArray_To_String(reinterpret_cast<const std::uint8_t*>(&S.H), sizeof S.H, 16, 512));
  Nb_Bytes_of_Data_In_File = static_cast<Integer>(std::min<std::int64_t>(
      S.Read_Mode == 0 ? static_cast<std::int64_t>(S.Used) : S.Data_Bytes, INT32_MAX));
  Apply_Migrated_Globals(S.G);

  // The recording words, from channel 1.
  No_Flt_ispPAC = Parameter::Read_Para_No_Flt_ispPAC(1);
  Gain_ispPAC = static_cast<std::uint8_t>(Parameter::Read_Para_Gain_ispPAC(1));
  Nb_Profiles_Max_In_Block = Parameter::Read_Para_Nb_Profiles_Max_In_Block(1);
  Trigger_Mode = Parameter::Read_Para_Trigger_Mode(1);
  Pre_Trigger_Nb_Profiles = Parameter::Read_Para_Pre_Trigger_Nb_Profiles(1);
  Trigger_Wait_ms = Parameter::Read_Para_Trigger_Wait_ms(1);
  Mpx_Mode = Parameter::Read_Para_Mpx_Mode(1);
  Mpx_Nb_Sequences = Parameter::Read_Para_Mpx_Nb_sequences(1);
  Current_Channel = Staged_Current_Channel(S);
  KEL5000_Mod_Fct1 = Parameter::Read_Para_KEL5000_Mod_Fct1(1);
  Mpx5000_Mode_1 = Parameter::Read_Para_Mpx5000_Mode_1(1);
  KEL5000_Group_Mode[1] = Parameter::Read_Para_KEL5000_Group_Mode_1(1);
  KEL5000_Group_Mode[2] = Parameter::Read_Para_KEL5000_Group_Mode_2(1);
  KEL5000_Group_Mode[3] = Parameter::Read_Para_KEL5000_Group_Mode_3(1);
  KEL5000_Group_Mode[4] = Parameter::Read_Para_KEL5000_Group_Mode_4(1);
  MD_Execution_Mode = -1;

  if (S.Read_Mode == -1) {
    Pld_Signature = S.H.Pld_Signature;
    Services::Engine.Instal_Options();
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
    return;
  }
  if (S.Read_Mode == -2) {
    S.Area.Hand_Over(S.Used);
    Current_Channel = S.Channels.front();
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
    return;
  }
  Pld_Signature = S.H.Pld_Signature;
  Channel_In_Use_Read = S.Blocks[83];
  Services::Engine.Instal_Options();
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Cine_Measured_Data = Measured_Data;
  S.Area.Hand_Over(S.Used);
  Cine_Block_Init();
  Read_Window.Set_Cine_Channels(S.Channels);
  Nb_Channels_On_File = static_cast<Integer>(S.Channels.size());
  Current_Channel = S.Channels.front();
  Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
  Compute::Compute_Calibration_Factor(Current_Channel);

  // The divider is set at start-up on model 4000 only: a file replayed on another
  // model brings its own.
  const double Clock = File_AD_Clock(static_cast<std::uint32_t>(Freq_AD_Info),
                                     Div_Freq_AD != 0 ? Div_Freq_AD : Block_Of(S, Current_Channel)[120]);
  if (Clock > 0) Freq_AD = Clock;
  if (Freq_AD > 0) Periode_AD_ns = 1000000.0 / Freq_AD;
  Display_Info_Byte &= ~4;
}

int Read_File(int Read_Mode) {
  const String Path = Uti::Chosen_File_Path(Data_Read_Directory, ".bdd");
  const int Model = Is_A_Kel_Binary_File(Path);
  if (Model == 0) return -2;
  if (Model < 0) return -9;
  if (Read_Mode == -1 && Model != Kel_Model) return -10;

  auto S = std::make_unique<TStaged>();
  S->Read_Mode = Read_Mode;
  S->Model = Model;
  S->N = Model_Channels(Model);
  // The translated file of an earlier program's file is removed once read, whatever
  // the outcome (after the file is closed: F is declared after this guard).
  String Translated;
  struct TRemove {
    String& P;
    ~TRemove() {
      if (!P.empty()) DeleteFile(P);
    }
  } Remove_Translated{Translated};
  auto F = std::make_unique<TIn_File>(Path);
  String Read_Path = Path;
  if (!F->Is_Open() || !F->Read_At(0, &S->H, sizeof S->H)) return -2;
  S->Type_Text = String(S->H.Identificateur, 7);
  S->Version_Text = String(S->H.Identificateur + 8, 6);
  if (S->Type_Text == "BINTARN") {
    if (!Batch_Process_In_Progress) Read_Window.Show_Wait("Translating ...");
    Info_KEL2000_Version = "Converted data from KEL2000, version: " + S->Version_Text + "\r\n";
    F->Close();
    const int R = Create_KEL2000_Tmp_Translate_File(Read_Mode, Translated);
    if (R != 0 && R != -22) return R;
    S->Result = R;
    Read_Path = Translated;
    F = std::make_unique<TIn_File>(Translated);
    if (!F->Is_Open() || !F->Read_At(0, &S->H, sizeof S->H)) return -2;
    S->Type_Text = String(S->H.Identificateur, 7);
    S->Version_Text = String(S->H.Identificateur + 8, 6);
  }
  if (S->Type_Text != "BINORVA" && S->Type_Text != "BIQORVA") return -8;
  if (!Batch_Process_In_Progress) Read_Window.Show_Wait("Reading ...");
  S->File_Size = F->Size();
  if (Int64 Modified = 0; FileModificationTime(Read_Path, Modified)) S->File_Time = Format_File_Time(Modified);

  if (const int R = Load_Settings(*F, *S); R != 0) return R;
  if (Read_Mode == -1) {
    if (!Channel_Para_Usable(*S, Staged_Current_Channel(*S))) return -5;
  } else if (const int R = Load_Profiles(*F, *S); R != 0) {
    return R;
  }
  F->Close();
  Commit(*S);
  return S->Result;
}

}  // namespace

double File_AD_Clock(std::uint32_t Info, Integer Div) {
  switch (Info & 0xFFu) {
    case 0:
    case 1:
    case 2: return ((Info >> (8 * ((Info & 0xFFu) + 1))) & 0xFFu) * 1000.0;
    case 3: return Div > 0 ? 400000.0 / (2.0 * Div) : 0.0;
    case 4: return 6250;
    default: return 0;
  }
}

const std::vector<TDepth_Range>& Recorded_Depth_Ranges() { return Depth_Ranges_Read; }

Integer Recorded_Channel_In_Use() { return Channel_In_Use_Read; }

int Read_Measure(int Read_Mode) {
  if (Read_Mode != -1 && Read_Mode != -2) Read_Mode = 0;
  int Result;
  try {
    Result = Read_File(Read_Mode);
  } catch (const std::bad_alloc&) {
    Result = -3;
  }
  Read_Window.Hide_Wait();
  if (Result == 0 || Result == -22) Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
  return Result;
}

void Install_Read_Services() {
  Services::File.Read_Measure = Read_Measure;
  Services::File.Is_A_Kel_Binary_File = Disk_uti::Is_A_Kel_Binary_File;
  Services::File.Reformat_For_Flow_Rate = Disk_uti::Reformat_For_Flow_Rate;
  Disk_Kel2000::Install();
}

}  // namespace Disk
