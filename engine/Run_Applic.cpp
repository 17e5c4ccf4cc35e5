// Run_Applic: profile reading and record building.
#include "Run_Applic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "Damaged_Profiles.h"
#include "Engine_Services.h"
#include "Filters.h"
#include "Kel_Init.h"
#include "Run_Applic_Uti_Step.h"
#include "Stamp_Clock.h"
#include "execute.h"
#include "instrument/Auto_Tgc.h"
#include "instrument/Sharc.h"
#include "instrument/Sharc_Simul.h"
#include "pack/Ny_Timer.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "run_applic_uti.h"
#include "state/Info.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;
using Profile_Record::Get_U16;
using Profile_Record::Get_U32;
using Profile_Record::Put_U16;
using Profile_Record::Put_U32;
using run_applic_uti::TRecord_Layout;

TRun_Applic_Links::TRun_Applic_Links() {
  Read_Result_ADSP21262 = Sharc::Read_Result_ADSP21262;
  Read_Result_ADSP21488 = Sharc::Read_Result_ADSP21488;
  Read_Result_ADSP21489 = Sharc::Read_Result_ADSP21489;
  Mpx_Orva_Update = Kel_Init::Mpx_Orva_Update;
  Next_Profile_In_Trigger_Mode = run_applic_uti::Next_Profile_In_Trigger_Mode;
  Program_Starts = Sharc::Program_Starts;
  Process_Messages = [] {
    if (Application) Application->ProcessMessages();
  };
}

namespace Run_Applic {

TRun_Applic_Links Links;

void Reset_Links() { Links = TRun_Applic_Links{}; }

void Install_Services() {
  Engine_Services::Acq_Links.Get_Data_Profile = Get_Data_Profile;
  Execute::Links.Show_Orva_Curve = Show_Orva_Curve;
  Auto_Tgc::Links.Get_Data_Profile = Get_Data_Profile;
}

namespace {

using Byte = std::uint8_t;

constexpr int Max_Group = 4;
constexpr int Tail_Record = Profile_Record::Tail_Bytes;  // end mark + trailer

// ---- model and mode ----

bool Group_Mode() {
  return Kel_Model == 5000 && (KEL5000_Mod_Fct1 & 15) == 1 && Current_Group >= 1 && Current_Group <= 4;
}
int Group_Size() { return (KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3) + 1; }
int Group_Channel(int i) { return (Current_Group - 1) * 4 + i; }  // i from 1

bool Model_2148x() { return Kel_Model == 4000 || Kel_Model == 5000; }
// Model 5000 with decoding switched off (KEL5000_Mod_Fct1 bit 31).
bool Decoding_Off() { return Kel_Model == 5000 && (static_cast<std::uint32_t>(KEL5000_Mod_Fct1) & 0x80000000u); }
bool Trigger_Enabled() { return (Trigger_Mode & 2) != 0; }

// Frame bytes after a profile's data: time stamp and status byte (and, on models
// 3000/3010, the pad byte and the unused byte).
int Pad_Bytes() { return Sharc_Nb_To_Read_Pair ? 0 : 1; }
int Frame_Tail_Bytes() { return Model_2148x() ? 5 : Pad_Bytes() + 6; }
int Stamp_Offset() { return Model_2148x() ? 0 : Pad_Bytes(); }
int Status_Offset() { return Model_2148x() ? 4 : Pad_Bytes() + 5; }

// ---- failures, logged once until a read succeeds again ----

bool Frame_Logged = false;
bool Memory_Logged = false;

void Log_Once(bool& Logged, const std::string& Text) {
  if (Logged) return;
  Logged = true;
  Services::Info.Err_Log(0, Text);
}

// ---- positions in the recording memory ----

const TBlock_Info* Current_Block() {
  if (No_Block < 1 || No_Block > Max_Blocks || static_cast<std::size_t>(No_Block) >= Block_Info.size()) return nullptr;
  const TBlock_Info& B = Block_Info[static_cast<std::size_t>(No_Block)];
  return B.Start_Address != nullptr && B.End_Address >= B.Start_Address ? &B : nullptr;
}

// True when a record of L bytes fits whole at P inside the recording memory and
// inside the current block (a translated file's profile, which is built outside
// any block, only inside the memory).
bool Fits(const Byte* P, int L) {
  if (P == nullptr || Ptr_Mem_Pro_Base == nullptr || L < Profile_Record::Min_Record_Length) return false;
  if (P < Ptr_Mem_Pro_Base || P > Ptr_Mem_Pro_Max || Ptr_Mem_Pro_Max - P + 1 < L) return false;
  const TBlock_Info* B = Current_Block();
  if (B != nullptr && P >= B->Start_Address && P <= B->End_Address) return B->End_Address - P + 1 >= L;
  return (KEL2000_Flg & 1) != 0;
}

// Where the in-block walker goes from a record of L bytes at P: the next record, or
// the block's start when it would pass the block's end (Wrapped).
Byte* Next_In_Block(Byte* P, int L, bool& Wrapped) {
  const TBlock_Info* B = Current_Block();
  Wrapped = B == nullptr || B->End_Address - P < L;
  return Wrapped ? (B ? B->Start_Address : nullptr) : P + L;
}

// ---- record building ----

// Sound-speed measures: the frame's u16 count m and m u16 values, kept as far as
// the record's section holds them (the count written is the count kept).
void Copy_Sound_Speed(Byte* Dst, int Room, const Byte* Src, int Src_Bytes) {
  std::memset(Dst, 0, static_cast<std::size_t>(Room));
  if (Room < 2 || Src_Bytes < 2) return;
  const int M = std::min({static_cast<int>(Get_U16(Src)), (Room - 2) / 2, (Src_Bytes - 2) / 2});
  Put_U16(Dst, static_cast<std::uint16_t>(M));
  std::memcpy(Dst + 2, Src + 2, static_cast<std::size_t>(2 * M));
}

struct TTrailer {
  std::uint32_t Time_Stamp;
  std::uint16_t Block;
  std::uint8_t Sync;
  std::uint8_t Channel;
};

// One record at W (the caller has checked that it fits): the instrument sections
// of one channel from the frame at Src, the reserved calibrated sections, the end
// mark and the trailer.
void Write_Record(Byte* W, const TRecord_Layout& Lay, const Byte* Src, const TTrailer& T) {
  Byte* P = W;
  Put_U16(P, static_cast<std::uint16_t>(Lay.Length));
  P += Profile_Record::Header_Bytes;
  const Byte* S = Src;
  for (int i = 0; i < Lay.Nb_Sections; ++i) {
    const run_applic_uti::TLayout_Section& Sec = Lay.Sections[static_cast<std::size_t>(i)];
    if (Sec.Calibrated) continue;
    Put_U16(P, static_cast<std::uint16_t>(Sec.Record_Bytes));
    P[2] = Sec.Data_Type;
    P += Profile_Record::Section_Header_Bytes;
    if (Sec.Data_Type == 5) {
      Copy_Sound_Speed(P, Sec.Record_Bytes, S, Sec.Frame_Bytes);
    } else {
      const int n = std::min(Sec.Record_Bytes, Sec.Frame_Bytes);
      std::memcpy(P, S, static_cast<std::size_t>(n));
      std::memset(P + n, 0, static_cast<std::size_t>(Sec.Record_Bytes - n));
    }
    P += Sec.Record_Bytes;
    S += Sec.Frame_Bytes;
  }
  Byte* const Tail = W + Lay.Length - Tail_Record;
  run_applic_uti::Reserve_Place_For_Calibrated_Values(P, Tail);
  Put_U16(Tail, 0);
  Put_U32(Tail + 2, T.Time_Stamp);
  Put_U16(Tail + 6, T.Block);
  Tail[8] = 0;  // mark
  Tail[9] = T.Sync;
  Tail[10] = 0;
  Tail[11] = T.Channel;
  Put_U16(Tail + 12, static_cast<std::uint16_t>(Lay.Length));
}

// Model 5000, codes 34 and 35: the gain codes the instrument used, after the
// first section's data, go to the gain table (and with Tgc_Mode 2 to the current
// channel's row).
void Take_Gain_Codes(const TRecord_Layout& Lay, const Byte* Channel_Data) {
  if (Lay.Gain_Bytes <= 0) return;
  const Byte* G = Channel_Data + Lay.Frame_Data_Bytes - Lay.Gain_Bytes;
  const std::size_t n = std::min(static_cast<std::size_t>(Lay.Gain_Bytes), Tgc_Values.size());
  std::memcpy(Tgc_Values.data(), G, n);
  if (Tgc_Mode == 2 && Current_Channel >= 1 && Nb_Max_Bytes_Tgc > 0) {
    const std::size_t Row = static_cast<std::size_t>(Current_Channel - 1) * static_cast<std::size_t>(Nb_Max_Bytes_Tgc);
    if (Row < Channels_Tgc.size())
      std::memcpy(Channels_Tgc.data() + Row, G, std::min({n, Channels_Tgc.size() - Row,
                                                           static_cast<std::size_t>(Nb_Max_Bytes_Tgc)}));
  }
}

// ---- profile status byte ----

void Apply_Status(std::uint8_t St) {
  if (Model_2148x()) {
    Timing_Jitter_Flag &= ~1;
    if (St & 16) Timing_Jitter_Flag |= 1;
  }
  if ((St & 2) && (Mpx_Mode & 2)) Mpx_Change_Channel_Requested = true;
  if (Trigger_Enabled()) {
    Trigger_Mode = (Trigger_Mode & ~1) | (St & 1);
    if ((Trigger_Mode & 8) != (St & 8)) Trigger_Mode |= 1 << 16;
    Trigger_Mode = (Trigger_Mode & ~8) | (St & 8);
  }
  Sync_Status = static_cast<std::uint8_t>((St & 1) | ((St & 4) ? 2 : 0) | (Kel_Model == 5000 && (St & 32) ? 4 : 0));
}

// ---- sequential multiplexer: the run of the channel in use ----
//
// The instrument measures Mpx_Nb_Profiles profiles of the channel in use and asks
// for the next channel (status bit 1) with the last of them; it counts them again
// from the next channel's first, and from the first profile of every program it
// starts. A profile whose status asks for the next channel before the channel has
// given its count cannot belong to the running sequence: its bytes were damaged on
// the way. Stepping on with it would end the channel's run, and every run after it,
// early, against the instrument's own turn; the sequences would end before the
// instrument has measured them. Such a profile is refused: not recorded, counted,
// the operator told once (the error log, and a notice that needs no answer), and
// the sequence goes on with the next profile. Damaged_Profiles holds what is refused.

struct TSequence_Run {
  std::uint64_t Program = 0;  // Links.Program_Starts() when the count began
  int Delivered = 0;          // profiles of the channel's run so far, refused ones too
  int Sequence = 0;           // the sequence of the last profile
};
TSequence_Run Run;

// Sequential multiplexing that steps by the instrument's runs alone (no trigger, no
// group, no two- or three-receiver mode, not a translated file).
bool Sequence_Runs() {
  return (Mpx_Mode & 6) == 2 && (KEL2000_Flg & 1) == 0 && !Trigger_Enabled() && !Group_Mode() &&
         !Uti::Mpx_Simultaneous() && Mpx_Nb_Profiles > 0;
}

// True when the profile with status St is refused. Every profile of a sequence
// counts in the channel's run; the one that asks in turn for the next channel ends
// the run. A count that may have missed the start of the instrument's run (a start
// this reader did not see) only ever runs ahead of the instrument's, so a request in
// turn is never refused.
bool Refuse_Out_Of_Turn(std::uint8_t St) {
  if (!Sequence_Runs()) {
    Run.Delivered = 0;
    return false;
  }
  if (const std::uint64_t P = Links.Program_Starts(); P != Run.Program) {
    Run.Program = P;
    Run.Delivered = 0;
  }
  Run.Sequence = run_applic_uti::Sequence_In_Acquisition();
  ++Run.Delivered;
  if ((St & 2) == 0) return false;
  if (Run.Delivered >= Mpx_Nb_Profiles) {
    Run.Delivered = 0;
    return false;
  }
  Damaged_Profiles::Refused_Out_Of_Turn(Ptr_Mem_Pro, Run.Sequence, Current_Channel, Run.Delivered, Mpx_Nb_Profiles, St);
  return true;
}

// ---- time between profiles ----

// The record at Ptr_Mem_Pro (and its group, Pos[0..Nb-1]) enters the statistics.
void TBP_Statistics(Byte* const* Pos, int Nb, int L) {
  const bool Simultaneous = Uti::Mpx_Simultaneous();
  const int Nu = std::max<Integer>(Mpx_Nb_Used_Channels, 1);
  bool Enter = Block_Buffer_Profile_Full || No_Profile_In_Block > (Simultaneous ? 3 * Nu + 1 : 3);
  if (Simultaneous && No_Profile_In_Block % Nu != 0) Enter = false;
  if (!Enter) return;
  Sharc_Time_Stamp = Uti::Read_Time_Stamp(Ptr_Mem_Pro);
  if (Old_Time_Stamp == 0) {
    Old_Time_Stamp = Sharc_Time_Stamp;
    return;
  }
  Double D = Sharc_Time_Stamp - Old_Time_Stamp;
  if (D < 0) {
    // The instrument's counter went back: the profile is taken one expected period
    // after the previous one, in the ring as in its record.
    Sharc_Time_Stamp = Old_Time_Stamp + std::max<Integer>(Approx_TBP_us, 0) / 1000.0;
    const Double Tenths = std::clamp(std::nearbyint(Sharc_Time_Stamp * 10), 0.0,
                                     static_cast<Double>(std::numeric_limits<std::uint32_t>::max()));
    for (int j = 0; j < Nb; ++j) Put_U32(Pos[j] + L - 12, static_cast<std::uint32_t>(Tenths));
    D = Sharc_Time_Stamp - Old_Time_Stamp;
  }
  if (TBP_i < 1 || TBP_i > 8) TBP_i = 1;
  Double& Entry = TBP_Tab[static_cast<std::size_t>(TBP_i)];
  if (!Allow_Display_TBP) {
    Entry = D;
    if (TBP_i == 1) {
      TBP_Max = TBP_Min = TBP_Som = D;
    } else {
      TBP_Som += D;
      if (D > TBP_Max) TBP_Max = D;
      if (D < TBP_Min) TBP_Min = D;
    }
    Old_Time_Stamp = Sharc_Time_Stamp;
    if (++TBP_i == 9) {
      Allow_Display_TBP = true;
      TBP_i = 1;
    }
    return;
  }
  TBP_Som -= Entry;
  Entry = D;
  if (D > TBP_Max) TBP_Max = D;
  if (D < TBP_Min) TBP_Min = D;
  TBP_Som += D;
  Old_Time_Stamp = Sharc_Time_Stamp;
  TBP_Mean = TBP_Som / 8;
  if (++TBP_i > 8) TBP_i = 1;
}

// ---- decoding and stepping ----

// Acquisition: the record just stored is decoded and its calibrated sections
// written; nothing is decoded while model 5000's decoding is switched off.
void Decode(Byte* P, int Ch, bool With_Filter) {
  if (Decoding_Off()) return;
  Fill_Orva_Curve(P, Ch);
  if (With_Filter) Filters::Apply_Filter(Ch);
}

// Playback: a stored record shown again fills the curves only; the record stays as
// it was recorded.
void Show_Stored(const Byte* P, int Ch) {
  Show_Orva_Curve(P, Ch);
  Filters::Apply_Filter(Ch);
}

// The Nb records of a model 5000 group from Ptr_Mem_Pro, each decoded for its
// channel and filtered; Ptr_Mem_Pro steps from record to record and, with
// Past_Last, once more past the last one.
void Decode_Group(int Nb, bool Past_Last) {
  for (int i = 1; i <= Nb; ++i) {
    Decode(Ptr_Mem_Pro, Group_Channel(i), true);
    if (i < Nb || Past_Last) Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
  }
}

void Next_Simultaneous_Channel() {
  if (!Uti::Mpx_Simultaneous()) return;
  Current_Channel = Uti::Get_Next_Mpx_Channel(Current_Channel);
  Links.Mpx_Orva_Update(4);
}

// The end of a read: the last record stored is decoded where it lies.
int Finish_Read(int Stored, bool Group, int Nb_In_Group) {
  if (Group)
    Decode_Group(Nb_In_Group, false);
  else
    Decode(Ptr_Mem_Pro, Current_Channel, true);
  Profiles_Completed = true;
  return Stored;
}

// A profile of the read could not be stored (the frame does not hold it, or no
// record fits at the position): the read ends with the profiles stored so far,
// Ptr_Mem_Pro back on the last of them.
int End_Early(int Stored) {
  if (Stored == 0) return 0;
  Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, 1);
  if (!Decoding_Off()) Filters::Apply_Filter(Current_Channel);
  Profiles_Completed = true;
  return Stored;
}

// ---- the reads ----

int Store_Profiles() {
  const Byte* const Frame = Tmp_Profile_Data.data();
  const long long Frame_Size = static_cast<long long>(Tmp_Profile_Data.size());
  const bool Translating = (KEL2000_Flg & 1) != 0;
  long long Src = 0;
  int Stored = 0;
  for (int n = 1; n <= Nb_Available_Profiles; ++n) {
    const TRecord_Layout& Lay = run_applic_uti::Current_Record_Layout();
    const int L = Lay.Length;
    const bool Group = Group_Mode();
    const int G = Group ? Group_Size() : 1;
    const long long Data = Lay.Frame_Data_Bytes;
    const long long Need = G * Data + Frame_Tail_Bytes();
    if (L == 0 || Src + Need > Frame_Size) {
      Log_Once(Frame_Logged, L == 0 ? "In Get_Data_Profile: measured-data code " + std::to_string(Measured_Data) +
                                          " has no record layout"
                                    : "In Get_Data_Profile: profile " + std::to_string(n) + " of " +
                                          std::to_string(Nb_Available_Profiles) + " is not whole in the result buffer");
      return End_Early(Stored);
    }
    // A profile out of its channel's turn in a sequence is not recorded.
    if (!Translating && Refuse_Out_Of_Turn(Frame[Src + G * Data + Status_Offset()])) {
      Src += Need;
      if (n == Nb_Available_Profiles) return End_Early(Stored);
      continue;
    }
    // Where the records of this profile go: one, or one per channel of the group,
    // as the in-block walker steps. While recording a group never runs over the
    // block's end onto its first records.
    std::array<Byte*, Max_Group> Pos{};
    Pos[0] = Ptr_Mem_Pro;
    if (!Fits(Pos[0], L)) {
      Log_Once(Memory_Logged, "In Get_Data_Profile: no room for a profile record at the recording position");
      return End_Early(Stored);
    }
    int K = 1;
    for (; K < G; ++K) {
      bool Wrapped;
      Byte* Q = Next_In_Block(Pos[static_cast<std::size_t>(K - 1)], L, Wrapped);
      if ((Wrapped && Record_future) || !Fits(Q, L)) break;
      Pos[static_cast<std::size_t>(K)] = Q;
    }

    // Time stamp and status byte, shared by the records of a group.
    const Byte* Tail = Frame + Src + G * Data;
    // The instrument's stamp, on the recording's time; a translated file's and the
    // emulation's stamps are kept as they come.
    const std::uint32_t DSP_Stamp = Get_U32(Tail + Stamp_Offset());
    Stamp_Clock::TStamp Clocked{DSP_Stamp};
    // The later channels of a simultaneous set share the set's stamp.
    const bool In_Set = Uti::Mpx_Simultaneous() && Current_Channel != Uti::Get_First_Mpx_Channel();
    if (!Translating && !Simul) Clocked = Stamp_Clock::Take(DSP_Stamp, Pos[0], In_Set);
    if (Clocked.Damaged && Group) {
      // The records of an emission go together: the group is refused.
      Damaged_Profiles::Refused_Group(Pos[0], Group_Channel(1), G, DSP_Stamp);
      Src += Need;
      if (n == Nb_Available_Profiles) return End_Early(Stored);
      continue;
    }
    const std::uint32_t Stamp = Clocked.Stamp;
    Apply_Status(Tail[Status_Offset()]);
    TTrailer T{Stamp, static_cast<std::uint16_t>(Translating ? KEL2000_Block : No_Block), Sync_Status, 0};
    for (int j = 0; j < K; ++j) {
      const Byte* Channel_Data = Frame + Src + j * Data;
      if (Translating)
        T.Channel = static_cast<std::uint8_t>((Mpx_Mode & 4) ? Current_Channel : KEL2000_Channel);
      else
        T.Channel = static_cast<std::uint8_t>(Group ? Group_Channel(j + 1) : Current_Channel);
      Write_Record(Pos[static_cast<std::size_t>(j)], Lay, Channel_Data, T);
      if (j == 0 || T.Channel == Current_Channel) Take_Gain_Codes(Lay, Channel_Data);
    }
    if (!Translating) Damaged_Profiles::Written(Pos[0], K);
    // Kept with the time of the profiles before it, and marked.
    if (Clocked.Damaged) Damaged_Profiles::Kept(Pos[0], DSP_Stamp);
    Src += Need;
    ++Stored;
    TBP_Statistics(Pos.data(), K, L);

    // Is this the last profile stored by this read?
    const bool Whole_Read = n == Nb_Available_Profiles;
    bool Last = Whole_Read || K < G;
    if (!Last && Src + Need > Frame_Size) {
      Log_Once(Frame_Logged, "In Get_Data_Profile: the result buffer holds " + std::to_string(n) + " of the " +
                                 std::to_string(Nb_Available_Profiles) + " profiles announced");
      Last = true;
    }
    if (!Last && Record_future && !Trigger_Enabled()) {
      // Recording: the block's ring must not turn within a read; the stepping
      // after the read finds the block full and the recorder closes it.
      bool Wrapped;
      Next_In_Block(Pos[static_cast<std::size_t>(K - 1)], L, Wrapped);
      Last = Wrapped;
    }
    if (Last) {
      if (Whole_Read) Frame_Logged = Memory_Logged = false;
      return Finish_Read(Stored, Group, K);
    }

    if (Trigger_Enabled()) {
      if (Group) {
        Decode_Group(K, false);  // the trigger stepping starts from the group's last record
      } else {
        Decode(Ptr_Mem_Pro, Current_Channel, false);
        Next_Simultaneous_Channel();
      }
      if (Links.Next_Profile_In_Trigger_Mode() == -6) return -6;
    } else if (Group) {
      Decode_Group(K, true);
    } else {
      Decode(Ptr_Mem_Pro, Current_Channel, false);
      if (Kel_Model != 5000) Next_Simultaneous_Channel();
      Uti::Point_To_Next_Profile_In_Block(Ptr_Mem_Pro, 1);
    }
  }
  return Stored;
}

// Raw IQ of models other than 5000: one record of the samples of all emissions;
// its time field holds the emission period.
int Store_IQ() {
  const TRecord_Layout& Lay = run_applic_uti::Current_Record_Layout();
  const long long Need = static_cast<long long>(Lay.Frame_Data_Bytes) + Pad_Bytes() + 4 + 1;
  if (Lay.Length == 0 || Need > static_cast<long long>(Tmp_Profile_Data.size())) {
    Log_Once(Frame_Logged, "In Get_Data_Profile: the IQ samples are not whole in the result buffer");
    return 0;
  }
  if (!Fits(Ptr_Mem_Pro, Lay.Length)) {
    Log_Once(Memory_Logged, "In Get_Data_Profile: no room for a profile record at the recording position");
    return 0;
  }
  const std::uint8_t St = Tmp_Profile_Data[static_cast<std::size_t>(Need - 1)];
  Sync_Status = static_cast<std::uint8_t>((St & 1) | ((St & 4) ? 2 : 0));
  const TTrailer T{static_cast<std::uint32_t>(Prf_Periode_us), static_cast<std::uint16_t>(No_Block), Sync_Status,
                   static_cast<std::uint8_t>(Current_Channel)};
  Write_Record(Ptr_Mem_Pro, Lay, Tmp_Profile_Data.data(), T);
  Frame_Logged = Memory_Logged = false;
  return Nb_Available_Profiles;
}

// Raw IQ of model 5000: one record per channel of the group and per emission, the
// emission's time (0.1 ms from the channel's first emission) in its trailer.
int Store_IQ_5000() {
  if (Decoding_Off()) return Nb_Available_Profiles;
  const TRecord_Layout& Lay = run_applic_uti::Current_Record_Layout();
  const int L = Lay.Length;
  const long long S = Lay.Frame_Data_Bytes;
  const int G = Group_Mode() ? Group_Size() : 1;
  const int Per_Channel = (static_cast<std::uint32_t>(KEL5000_Dbg_1) & 0x80000000u) ? 1 : std::max(Acqui_IQ_Nprf, 0);
  const long long Frame_Size = static_cast<long long>(Tmp_Profile_Data.size());
  std::array<Byte*, Max_Group> First{};
  // An acquisition fills the block from its start, whatever record the stepping after
  // the previous one moved to: the block holds one acquisition, whole.
  if (const TBlock_Info* B = Current_Block()) Ptr_Mem_Pro = B->Start_Address;
  Byte* P = Ptr_Mem_Pro;
  long long Src = 0;
  bool Whole = L != 0;
  for (int j = 0; j < G && Whole; ++j) {
    std::int64_t Elapsed_us = 0;
    for (int e = 0; e < Per_Channel; ++e) {
      if (Src + S > Frame_Size || !Fits(P, L)) {
        Whole = false;
        break;
      }
      if (e == 0) First[static_cast<std::size_t>(j)] = P;
      const TTrailer T{static_cast<std::uint32_t>(Elapsed_us / 100), static_cast<std::uint16_t>(No_Block), 0,
                       static_cast<std::uint8_t>(Current_Channel + j)};
      Write_Record(P, Lay, Tmp_Profile_Data.data() + Src, T);
      Elapsed_us += Prf_Periode_us;
      P += L;
      Src += S;
    }
  }
  if (!Whole) Log_Once(Frame_Logged, "In Get_Data_Profile: the IQ records do not all fit (result buffer or block)");
  for (int j = 0; j < G; ++j)
    if (First[static_cast<std::size_t>(j)] != nullptr) Fill_Orva_Curve(First[static_cast<std::size_t>(j)], Current_Channel + j);
  Profiles_Completed = true;
  return Nb_Available_Profiles;
}

// Playback: the record shown (on model 5000 in group mode, the group from it) is
// decoded; nothing is read and the position does not move.
void Playback() {
  if (Group_Mode()) {
    Uti::TMem_Cursor C{Ptr_Mem_Pro, No_Block, No_Profile, No_Profile_In_Block, true};
    const int G = Group_Size();
    for (int i = 1; i <= G; ++i) {
      Show_Stored(C.Ptr, Group_Channel(i));
      if (i < G) Uti::Point_To_Next_Profile_In_Block(C, 1);
    }
  } else {
    Show_Stored(Ptr_Mem_Pro, Current_Channel);
  }
  Nb_Available_Profiles = 1;
  Allow_Display_TBP = true;
  Profiles_Completed = true;
  // The shown record's time in milliseconds (negative before the recording's origin).
  TBP_Mean = Uti::Read_Time_From_Origin(Ptr_Mem_Pro);
}

// Microseconds on the monotonic clock (the virtual one when a test installs it).
Int64 Clock_Now_Us() { return MonotonicNanoseconds() / 1000; }

// Time the next simulated profile is due; 0: the pace starts again at the next one.
Int64 Simulated_Profile_Due_Us = 0;

// The simulated pace: one profile every Approx_TBP_us, by deadline. Profile k is
// due at the first one's time plus k periods, so the time a pass spends deciding,
// storing and drawing does not add to the period. A profile more than a whole
// period late (the first one, a pause, a modal panel, a slower set-up) starts the
// count again: it comes one period from now, as the first one does. The wait pumps
// nothing while it is short; a longer one pumps once every
// TNy_Timer::Poll_Interval_Us, so that the operator's commands, a close and a
// termination request are seen within that time even at the slowest legal setting
// (512 emissions of 100 ms: 52.8 s). Non-zero when a command is pending.
int Wait_Next_Simulated_Profile() {
  if (Waiting_Timer == nullptr || Approx_TBP_us <= 0) return 0;
  const Int64 Period = Approx_TBP_us;
  constexpr Int64 Slice = TNy_Timer::Poll_Interval_Us;
  Int64& Due = Simulated_Profile_Due_Us;
  const Int64 Start = Clock_Now_Us();
  if (Due == 0 || Start - Due > Period || Due - Start > Period) Due = Start + Period;
  for (Int64 Left = Due - Start; Left > 0; Left = Due - Clock_Now_Us()) {
    const Int64 Before = Clock_Now_Us();
    if (Waiting_Timer->wait(static_cast<Cardinal>(std::min(Left, Slice)), false, &Execution_Code) != 0) {
      // A termination request of the session becomes the window's close here.
      if (Execution_Code == 0) Links.Process_Messages();
      return 1;
    }
    // A rest shorter than the timer can wait (a millisecond on the tick count) is not waited.
    if (Clock_Now_Us() == Before) break;
    if (Due - Clock_Now_Us() > 0) {
      Links.Process_Messages();
      if (Execution_Code != 0) return 1;
    }
  }
  Due += Period;
  return 0;
}

}  // namespace

void Restart_Simulated_Pace() { Simulated_Profile_Due_Us = 0; }

void Restart_Sequences() {
  // The notice of the sequences before goes with them.
  Damaged_Profiles::Sequences_Start();
  Run.Delivered = 0;
  Run.Sequence = 0;
}

int Get_Data_Profile() {
  if ((KEL2000_Flg & 1) == 0) {
    if (Cine_Mode) {
      Playback();
      return 1;
    }
    Profiles_Completed = false;
    if (static_cast<std::uint32_t>(Mpx_Mode) & 0x80000000u) {
      // The simulation tool is open: it fills no frame, and the result buffer holds
      // only a stale one, so no profile is taken.
      Nb_Available_Profiles = 0;
    } else if (Simul) {
      if (Trigger_Enabled() && Pre_Trigger_Nb_Profiles == 0) {
        do {
          Links.Process_Messages();
          if (Execution_Code != 0) return -6;
        } while (Simul_Byte_Info & 8);
      }
      if (Wait_Next_Simulated_Profile() != 0) return -6;
      Sharc_Simul::Create_Simul_Profil();
    } else {
      Clear_FiFo_Flg = true;
      if (Kel_Model == 4000)
        Nb_Available_Profiles = Links.Read_Result_ADSP21488();
      else if (Kel_Model == 5000)
        Nb_Available_Profiles = Links.Read_Result_ADSP21489();
      else
        Nb_Available_Profiles = Links.Read_Result_ADSP21262(Sharc_Nbytes_To_Read, SX_Timeout, Clear_FiFo_Flg);
      if (Sharc::Take_Result_Wait_Timed_Out() && Nb_Available_Profiles == -203) return No_Result_In_Time;
    }
  }
  if (Nb_Available_Profiles < 1) return Nb_Available_Profiles;
  if (Tmp_Profile_Data.empty()) return 0;
  if (Measured_Data == 29) return Kel_Model == 5000 ? Store_IQ_5000() : Store_IQ();
  return Store_Profiles();
}

}  // namespace Run_Applic
