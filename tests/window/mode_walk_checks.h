// The walk's checks after each action: the channel, the channels the action did not
// touch, one whole mode on screen; and after each store, what memory held, the file
// and the file read back, record for record.
#pragma once

#include "tests/window/mode_walk.h"
#include "tests/window/stored_again_file.h"

namespace Mode_Walk_Test {

inline void Mode_Walk::Check_After() {
  Check_Channel();
  Check_Untouched();
  Check_One_Mode();
}

inline void Mode_Walk::Check_Channel() {
  const bool Ten = Viz() && Model != 5000 && Current_Channel == 10;
  if (!Ten && (Current_Channel < 1 || Current_Channel > Channels()))
    Fault("the current channel " + std::to_string(Current_Channel) + " is not one of the model's " +
          std::to_string(Channels()) + (Viz() ? " (in VIZ mode)" : " (not in VIZ mode)"));
}

inline void Mode_Walk::Check_Untouched() {
  const std::vector<Integer> After = Blocks();
  for (int Ch = 1; Ch <= Channels(); ++Ch) {
    if (Touched.count(Ch) || Ch == Current_Channel) continue;
    const auto Source = Group_Copy_Source(Ch, After);
    const String D = Slots_Differing(Block_Of(Before, Ch), Block_Of(After, Ch), Source ? &*Source : nullptr);
    if (!D.empty()) Fault("channel " + std::to_string(Ch) + ", not touched, changed:" + D);
  }
}

// The status bar, the side panel and the plots show the mode in force.
inline void Mode_Walk::Check_One_Mode() {
  const bool V = Viz();
  String Strip = Text("Lbl_Channel");
  while (!Strip.empty() && Strip.back() == ' ') Strip.pop_back();
  if (V) {
    // Models 3000 and 3010 name the mode, model 4000 its channel 10; model 5000 shows
    // the channels of its acquisition mode: the current one in modes 0 and 2, the
    // group's in group mode, none in its VIZ modes.
    const Integer Mode_5000 = KEL5000_Mod_Fct1 & 15;
    const String Want = Kel_Model == 5000 ? "CH:" : Kel_Model == 4000 ? "2D/3D" : "VIZ 2D/3D";
    if (Strip != Want) Fault("in VIZ mode the status bar shows \"" + Strip + "\", not \"" + Want + "\"");
    const bool Label = Shown("Lbl_Chan_No1");
    if (Kel_Model == 5000 && (Mode_5000 == 0 || Mode_5000 == 2) &&
        (!Label || Text("Lbl_Chan_No1") != std::to_string(Current_Channel)))
      Fault("in VIZ mode, acquisition mode " + std::to_string(Mode_5000) + ", the status bar does not show channel " +
            std::to_string(Current_Channel));
    if (Kel_Model == 5000 && Mode_5000 == 1 && !Label)
      Fault("in VIZ mode, group mode, the status bar shows no channel");
    if ((Kel_Model != 5000 || Mode_5000 > 2) && Label)
      Fault("in VIZ mode the status bar shows channel " + Text("Lbl_Chan_No1"));
  } else if (Model == 4000 && Mpx_On() && (Mpx_Mode & (1 << 30)) != 0) {
    // The model 4000's simultaneous acquisition: label k names channel k for each
    // channel included, and only those.
    if (Strip != "CH:") Fault("out of VIZ mode the status bar shows \"" + Strip + "\"");
    for (int k = 1; k <= 4; ++k) {
      const String Label = "Lbl_Chan_No" + std::to_string(k);
      const bool Included = (Mpx_Mode & (1 << (3 + k))) != 0;
      if (Included != Shown(Label) || (Included && std::atoi(Text(Label).c_str()) != k))
        Fault("the simultaneous acquisition's status bar label " + std::to_string(k) + (Shown(Label) ? " shows \"" + Text(Label) + "\"" : String(" is hidden")) +
              " with channel " + std::to_string(k) + (Included ? " included" : " not included"));
    }
  } else {
    if (Strip != "CH:") Fault("out of VIZ mode the status bar shows \"" + Strip + "\"");
    const String First = Shown("Lbl_Chan_No1") ? Text("Lbl_Chan_No1") : String();
    const int Shown_Channel = First.empty() ? 0 : std::atoi(First.c_str());
    if (Shown_Channel < 1 || Shown_Channel > Channels())
      Fault("the status bar names channel \"" + First + "\" out of VIZ mode");
  }
  if (V && Shown("Pnl_Fast_Access_Para")) Fault("the single-beam side panel is shown in VIZ mode");
  if (!V && Shown("Pnl_MD_Fast_Access_Para")) Fault("the VIZ side panel is shown out of VIZ mode");
  int Rec_Plots = 0, Plots = 0;
  for (int i = 1; i <= 3; ++i) {
    TKel_Plot* P = Profil_Plot[static_cast<std::size_t>(i)];
    if (!P || !P->Visible()) continue;
    ++Plots;
    if (P->XY_Curves[P->Ref_Curve()].Legende_Y.rfind("REC", 0) == 0) ++Rec_Plots;
  }
  const int Receivers = V ? (Viz_3D_On() ? 3 : 2) : 0;
  if (Rec_Plots != Receivers)
    Fault(std::to_string(Rec_Plots) + " receiver plots shown of " + std::to_string(Plots) + ", the mode has " +
          std::to_string(Receivers));
}

// --- what memory, the file and the file read back hold ---------------------------

// The records in memory, block after block: a closed block's count of records from
// its start, the block being filled up to the recording position. Trouble says where
// a block's records do not hold together.
inline std::vector<Recording_Reader::Bytes> Mode_Walk::Memory_Records(String* Trouble) {
  std::vector<Recording_Reader::Bytes> R;
  for (std::size_t B = 1; B < Block_Info.size() && Block_Info[B].Start_Address; ++B) {
    const TBlock_Info& I = Block_Info[B];
    int N = 0;
    for (const std::uint8_t* P = I.Start_Address; P < I.End_Address && (I.Nb_Profiles > 0 ? N < I.Nb_Profiles : P < Ptr_Mem_Pro);) {
      const int L = Profile_Record::Get_U16(P);
      if (L < Profile_Record::Min_Record_Length || P + L - 1 > I.End_Address) break;
      R.emplace_back(P, P + L);
      ++N;
      P += L;
    }
    if (Trouble && I.Nb_Profiles > 0 && N != I.Nb_Profiles)
      *Trouble += " block " + std::to_string(B) + " counts " + std::to_string(I.Nb_Profiles) + " records, " +
                  std::to_string(N) + " hold together from its start;";
    // A closed block's records are its own: a count one too many reaches into the next.
    if (Trouble && I.Nb_Profiles > 0)
      for (int k = 0; k < N; ++k) {
        const Recording_Reader::Bytes& Rec = R[R.size() - static_cast<std::size_t>(N - k)];
        if (const int In = Profile_Record::Get_U16(Rec.data() + Rec.size() - 8); In != static_cast<int>(B)) {
          *Trouble += " block " + std::to_string(B) + " counts " + std::to_string(I.Nb_Profiles) + " records, its record " +
                      std::to_string(k + 1) + " is of block " + std::to_string(In) + ";";
          break;
        }
      }
  }
  return R;
}

namespace Walk_Records {

using Recording_Reader::Bytes;
using Recording_Reader::TRecord;

inline String Describe(const TRecord& R) {
  return "stamp " + std::to_string(R.Stamp) + " block " + std::to_string(R.Block) + " channel " +
         std::to_string(R.Channel) + " mark " + std::to_string(R.Mark) + " sections " + std::to_string(R.Sections.size());
}

// Where two records differ ("" when they do not).
inline String Difference(const TRecord& A, const TRecord& B) {
  if (A.Stamp != B.Stamp || A.Block != B.Block || A.Channel != B.Channel || A.Mark != B.Mark ||
      A.Sections.size() != B.Sections.size())
    return Describe(A) + ", then " + Describe(B);
  for (std::size_t k = 0; k < A.Sections.size(); ++k) {
    const auto& S = A.Sections[k];
    const auto& T = B.Sections[k];
    if (S.Type != T.Type || S.Data != T.Data) {
      std::size_t At = 0;
      while (At < std::min(S.Data.size(), T.Data.size()) && S.Data[At] == T.Data[At]) ++At;
      return "section " + std::to_string(k) + " (type " + std::to_string(S.Type) + ", then " + std::to_string(T.Type) +
             ", " + std::to_string(S.Data.size()) + " then " + std::to_string(T.Data.size()) + " bytes) differs from byte " +
             std::to_string(At);
    }
  }
  return "";
}

// A time stamp in tenths of a millisecond from the recording's start: the profiles
// recorded before it (pre-recording) have negative ones.
inline std::int32_t Signed(std::uint32_t Stamp) { return static_cast<std::int32_t>(Stamp); }

// Time stamps going back inside a block ("" when none).
inline String Stamps_Back(const std::vector<TRecord>& Records) {
  for (std::size_t i = 1; i < Records.size(); ++i)
    if (Records[i].Block == Records[i - 1].Block && Signed(Records[i].Stamp) < Signed(Records[i - 1].Stamp))
      return "record " + std::to_string(i + 1) + " of block " + std::to_string(Records[i].Block) + " has time stamp " +
             std::to_string(Signed(Records[i].Stamp)) + " after " + std::to_string(Signed(Records[i - 1].Stamp));
  return "";
}

inline std::vector<TRecord> Parsed(const std::vector<Bytes>& Raw) {
  std::vector<TRecord> R;
  for (const Bytes& B : Raw) {
    TRecord Rec;
    Recording_Reader::Read_Record(B.data(), B.size(), Rec);
    R.push_back(Rec);
  }
  return R;
}

// Where the records of B first differ from those of A ("" when they are equal).
inline String Records_Differing(const std::vector<TRecord>& A, const std::vector<TRecord>& B,
                                const String& In_A = "memory", const String& In_B = "the file") {
  if (A.size() != B.size())
    return std::to_string(A.size()) + " records in " + In_A + ", " + std::to_string(B.size()) + " in " + In_B;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (const String D = Difference(A[i], B[i]); !D.empty()) return "record " + std::to_string(i + 1) + ": " + D;
  return "";
}

}  // namespace Walk_Records

// The blocks in memory: each closed block's count is the records its span holds, and
// time goes forward inside a block.
inline void Mode_Walk::Check_Memory_Blocks(const String& When) {
  String Trouble;
  const auto Records = Walk_Records::Parsed(Memory_Records(&Trouble));
  if (!Trouble.empty()) Fault("memory " + When + ":" + Trouble);
  if (const String Back = Walk_Records::Stamps_Back(Records); !Back.empty()) Fault("memory " + When + ": " + Back);
}

// A multiplexed recording's review names the channel it shows, the one current (the
// status bar's), and its records are of the channels the multiplexer runs.
inline void Mode_Walk::Check_Review_Channel() {
  if (!Mpx_On()) return;
  if (auto* C = Get<TComboBox>("Combo_Mpx_Show_Channel"); C && Shown(C) && C->ItemIndex() >= 0) {
    const String Named = C->Items()->Strings(C->ItemIndex());
    if (std::atoi(Named.c_str()) != Current_Channel)
      Fault("the review's \"Show channel\" reads " + Named + " while channel " + std::to_string(Current_Channel) +
            " is current");
  }
  if (Model == 5000) return;  // its sequences run over groups
  for (const auto& R : Walk_Records::Parsed(Memory_Records()))
    if (R.Channel < 1 || R.Channel > 10 || (Mpx_Mode & (1 << (3 + R.Channel))) == 0) {
      Fault("a record of channel " + std::to_string(R.Channel) + " in a recording of the multiplexer (Mpx_Mode " +
            std::to_string(Mpx_Mode) + ")");
      return;
    }
}

// The file a store wrote: whole, its profile records those memory held, record for
// record, in time order inside each block.
inline void Mode_Walk::Check_Stored(const String& File, const std::vector<Recording_Reader::Bytes>& Memory) {
  const Recording_Reader::TData_File F = Recording_Reader::Read_Data_File(File, Model);
  if (!F.Whole) Fault(File + " does not hold together as records");
  if (const String D = Walk_Records::Records_Differing(Walk_Records::Parsed(Memory), F.Profiles); !D.empty())
    Fault(File + " is not what memory held: " + D);
  if (const String Back = Walk_Records::Stamps_Back(F.Profiles); !Back.empty()) Fault(File + ": " + Back);
  Check_Stamps(File, F.Profiles);
}

// The file replayed: memory holds its profile records, record for record.
inline void Mode_Walk::Check_Read_Back(const String& File) {
  const Recording_Reader::TData_File F = Recording_Reader::Read_Data_File(File, Model);
  if (const String D = Walk_Records::Records_Differing(Walk_Records::Parsed(Memory_Records()), F.Profiles); !D.empty())
    Fault(File + " read back is not the file: " + D);
}

// A file read and stored again: the second is the first outside the parameter words
// the store refreshes from the state in force (the block size, trigger and multiplexer
// words, the channel in use; on the model 5000 its mode and group words). Every record
// is the same, byte for byte.
inline void Mode_Walk::Check_Stored_Again(const String& First, const String& Second) {
  const auto A = File_Bytes(First);
  const auto B = File_Bytes(Second);
  if (B.empty()) {
    Fault("no file " + Second + " after the store");
    return;
  }
  if (const std::string D = Stored_Again_File::Difference(A, B, Model); !D.empty())
    Fault(Second + " stored again differs from " + First + " at " + D);
}

}  // namespace Mode_Walk_Test

namespace Mode_Walk_Test {

// The operator was told that the recording does not hold every sequence set up: a
// message since the sequences started naming sequences or channels left incomplete,
// or the runs damaged profiles refused were taken from.
// The one place that knows how the program says it.
inline bool Mode_Walk::Told_Incomplete() const {
  for (std::size_t i = std::min(Sequence_Messages_From, Messages.size()); i < Messages.size(); ++i) {
    String Said = Messages[i] + " " + (i < Second_Lines.size() ? Second_Lines[i] : String());
    std::transform(Said.begin(), Said.end(), Said.begin(), [](unsigned char c) { return std::tolower(c); });
    // The review of sequences names the runs that damaged profiles refused left short.
    if (Said.find("incomplete") != String::npos || Said.find("damaged profiles were refused") != String::npos)
      return true;
  }
  return false;
}

// A recording of the sequences the walk set up, as the file holds it: every sequence
// holds every channel set up, in turn from the start channel, each exactly once with
// the profile count set up for it, and there are as many sequences as set up. A fault
// may end a block between two runs (the sequence goes on in the next block), never
// inside one: a run it cut is not kept beside the run measured again. Found from the
// file's records and the walk's set-up alone, never from the program's own count of
// what it recorded. Where the recording falls short, the operator must have been told.
inline void Mode_Walk::Check_Sequences(const String& File, const TSequences& Set_Up) {
  struct TRun {
    int Channel, Count, Block;
  };
  std::vector<TRun> Runs;
  for (const auto& R : Recording_Reader::Read_Data_File(File, Model).Profiles)
    if (!Runs.empty() && Runs.back().Channel == R.Channel && Runs.back().Block == R.Block)
      ++Runs.back().Count;
    else
      Runs.push_back({R.Channel, 1, R.Block});
  const auto Run_Text = [](const TRun& R) {
    return "channel " + std::to_string(R.Channel) + " x " + std::to_string(R.Count) + " in block " + std::to_string(R.Block);
  };
  String Set_Up_Text, Held;
  for (int Ch : Set_Up.Order) Set_Up_Text += " " + std::to_string(Ch) + " x " + std::to_string(Set_Up.Count.at(Ch));
  Set_Up_Text = std::to_string(Set_Up.Sequences) + " sequences of" + Set_Up_Text;
  for (const TRun& R : Runs) Held += (Held.empty() ? "" : ", ") + std::to_string(R.Channel) + "x" + std::to_string(R.Count) + "/b" + std::to_string(R.Block);
  const std::size_t Per = Set_Up.Order.size();
  const std::size_t Expected = Per * static_cast<std::size_t>(Set_Up.Sequences);
  String Trouble;
  std::size_t At = 0;  // the run expected next: sequence At / Per + 1, its channel At % Per
  for (std::size_t r = 0; r < Runs.size() && Trouble.empty(); ++r) {
    const TRun& R = Runs[r];
    if (At >= Expected) {
      Trouble = "more than the sequences set up: " + Run_Text(R);
      break;
    }
    const int Ch = Set_Up.Order[At % Per];
    const int Count = Set_Up.Count.at(Ch);
    const String Sequence = "sequence " + std::to_string(At / Per + 1);
    if (R.Channel == Ch && R.Count == Count) {
      ++At;
      continue;
    }
    Trouble = Sequence + ": " + Run_Text(R) + " where channel " + std::to_string(Ch) + " x " + std::to_string(Count) +
              " was set up";
  }
  if (Trouble.empty() && At < Expected) {
    const int Ch = Set_Up.Order[At % Per];
    Trouble = "sequence " + std::to_string(At / Per + 1) + " of " + std::to_string(Set_Up.Sequences) +
              " lacks channel " + std::to_string(Ch) + " x " + std::to_string(Set_Up.Count.at(Ch)) +
              (At % Per == 0 ? String(" and every channel after it") : String(" and what follows"));
  }
  // A channel's run twice in a row across a block's end: with two channels or more
  // the next run after a run is always another channel's, in a sequence and from one
  // sequence to the next, so this is a run cut by a fault kept beside the run measured
  // again. Nothing the operator is told makes it right.
  if (Per > 1)
    for (std::size_t r = 0; r + 1 < Runs.size(); ++r)
      if (Runs[r].Channel == Runs[r + 1].Channel && Runs[r].Block != Runs[r + 1].Block) {
        Fault(File + " holds channel " + std::to_string(Runs[r].Channel) + "'s run twice: " + Run_Text(Runs[r]) +
              ", then " + Run_Text(Runs[r + 1]) + "; held: " + Held);
        return;
      }
  ++Sequences_Checked;
  if (Trouble.empty()) {
    ++Sequences_Whole;
    Trace += "     the sequences are whole: " + Held + "\n";
    return;
  }
  if (Told_Incomplete()) {
    Trace += "     the sequences are not whole (" + Trouble + "), the operator was told\n";
    return;
  }
  Fault(File + " does not hold the sequences set up (" + Set_Up_Text + "), nothing said: " + Trouble + "; held: " + Held);
}

}  // namespace Mode_Walk_Test

namespace Mode_Walk_Test {

// A recording's time across its blocks: a block that goes on after a fault starts
// after the last record of the block before (never at 0 again, never earlier; a block
// closed before "Record" has a time of its own), and no record follows the one before
// by more than the platform time since the program started, or the longest emission
// period it was set to where that is longer, give or take the instrument's own clock
// over the profiles a fault may have cut off (it stamps a profile a millisecond). A
// stamp of random bytes leaps by hours.
inline void Mode_Walk::Check_Stamps(const String& What, const std::vector<Recording_Reader::TRecord>& Records) {
  const Int64 Host = (MonotonicNanoseconds() - Run_Start_Ns) / 100'000;  // 0.1 ms
  const Int64 Most = std::max<Int64>(Host, Longest_Period_Us / 100) + 10 * 64;
  const auto Ms = [](Int64 Tenths) { return std::to_string(Tenths / 10) + "." + std::to_string(std::abs(Tenths % 10)) + " ms"; };
  for (std::size_t i = 1; i < Records.size(); ++i) {
    const auto& A = Records[i - 1];
    const auto& B = Records[i];
    const Int64 From = Walk_Records::Signed(A.Stamp), To = Walk_Records::Signed(B.Stamp);
    const String Where = What + ": record " + std::to_string(i + 1) + " (block " + std::to_string(B.Block) + ") at " +
                         Ms(To) + " after " + Ms(From) + " (block " + std::to_string(A.Block) + ")";
    if (B.Block != A.Block && A.Block >= Recording_First_Block && To <= From) {
      Fault(Where + ": block " + std::to_string(B.Block) + " starts back in time");
      return;
    }
    if (To - From > Most) {
      Fault(Where + ": a leap of more than " + Ms(Most) + " (the platform time since the program started, " + Ms(Host) +
            "; the longest emission period " + std::to_string(Longest_Period_Us) + " us)");
      return;
    }
  }
}

// A recording of the sequences, of the simultaneous run or of a group during which the
// instrument made profiles of random bytes: they were refused and the operator told
// (a message or a notice naming damaged profiles since the recording began), or their
// number is said in the review and in the first line of the file's comment.
inline void Mode_Walk::Check_Damaged_Told(const String& File) {
  // Only those the program read: a profile still in the FIFO when the recorder paused,
  // or dropped with it by a reset, never reached the recording.
  const D2xx::TResult_Trail& Trail = Bridge ? Bridge->A->Trail : Board->Trail;
  long Made = 0;
  for (long i = Random_At_Record; i < Random_At_Store && i < static_cast<long>(Random_Made->size()); ++i)
    if (Trail.Taken((*Random_Made)[static_cast<std::size_t>(i)])) ++Made;
  if (Made <= 0 || (!Stored_Set_Up && !Stored_Simultaneous)) return;
  ++Damaged_Checked;
  const auto Names_Damage = [](String Said) {
    std::transform(Said.begin(), Said.end(), Said.begin(), [](unsigned char c) { return std::tolower(c); });
    return Said.find("damaged") != String::npos;
  };
  for (std::size_t i = std::min(Sequence_Messages_From, Messages.size()); i < Messages.size(); ++i)
    if (Names_Damage(Messages[i] + " " + (i < Second_Lines.size() ? Second_Lines[i] : String()))) return;
  for (std::size_t i = std::min(Recording_Notices_From, Notices.size()); i < Notices.size(); ++i)
    if (Names_Damage(Notices[i])) return;
  // The comment: from byte 16 of the file, lines ended by CR LF.
  const auto Bytes = File_Bytes(File);
  String First_Line;
  for (std::size_t i = 16; i < std::min<std::size_t>(Bytes.size(), 526) && Bytes[i] != 0 && Bytes[i] != '\r' && Bytes[i] != '\n'; ++i)
    First_Line += static_cast<char>(Bytes[i]);
  if (Names_Damage(First_Line) && std::any_of(First_Line.begin(), First_Line.end(), [](unsigned char c) { return std::isdigit(c); }))
    return;
  Fault(File + ": " + std::to_string(Made) + " profiles of random bytes read during the recording, none refused and told, " +
        "nor counted in the review and the file's comment (its first line \"" + First_Line + "\")");
}

// After a recovery while the recorder was paused: every channel keeps the set-up its
// parameter block held at the pause, the slots the operator sets for the acquisition
// (emission frequency 0, emission period 5, power 7, burst 8, first gate 9, gate step
// 10, gates 13, emission count 14, the multiplexer's profile count 51).
inline void Mode_Walk::Check_Set_Ups_Kept() {
  if (!Paused_Blocks) return;
  static const std::size_t Set_Up_Slots[] = {0, 5, 7, 8, 9, 10, 13, 14, 51};
  const std::vector<Integer> Now = Blocks();
  String Changed;
  for (int Ch = 1; Ch <= Channels(); ++Ch) {
    const std::vector<Integer> Then = Block_Of(*Paused_Blocks, Ch), After = Block_Of(Now, Ch);
    String D;
    for (std::size_t k : Set_Up_Slots)
      if (k < std::min(Then.size(), After.size()) && Then[k] != After[k])
        D += " slot " + std::to_string(k) + ": " + std::to_string(Then[k]) + " -> " + std::to_string(After[k]);
    if (!D.empty()) Changed += " channel " + std::to_string(Ch) + ":" + D + ";";
  }
  Paused_Blocks.reset();
  if (!Changed.empty()) Fault("a recovery while the recorder was paused changed the channels' set-ups:" + Changed);
}

}  // namespace Mode_Walk_Test
