// Damaged_Profiles: profiles damaged on the way from the instrument.
#include "engine/Damaged_Profiles.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "state/Info.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Damaged_Profiles {

using namespace Orva_Data;
using Byte = std::uint8_t;

namespace {

// ---- what is refused, by block ----

struct TRefusal {
  // A run of refused profiles, kept in its block after After written records. It covers Count
  // emissions, each of Channels channels from First. A sequence refusal has one channel; a group's
  // refusal has Sequence 0 and Channels set to the group's size.
  int Block = 0;
  std::int64_t After = 0;  // records written in the block before it
  int Sequence = 0;        // its sequence, 0 outside sequences (a group's block)
  int First = 0, Channels = 1;
  int Count = 0;
};

// Written counts the records reported through Written() since the block last began. Place_After
// uses it with Turned to tell which refusals the ring still reaches.
struct TBlock {
  std::int64_t Written = 0;  // records written since the block began
  bool Turned = false;       // its ring has turned: the oldest records are gone
  std::vector<TRefusal> Refused;
};

// Keyed by block number; Block_At creates entries on demand through operator[].
std::map<int, TBlock> Blocks;

// The block of the recording position At, begun again there when At is its start and
// its ring has not turned: what it held is gone.
TBlock* Block_At(const Byte* At) {
  // A No_Block outside 1..Max_Blocks, or beyond Block_Info, gives nullptr, so writes and refusals
  // there are not tracked. At the block's start, a full buffer marks the ring turned and keeps the
  // refusals. Otherwise a block that already has records begins again, empty. A first write at the
  // start of an empty block changes nothing.
  if (No_Block < 1 || No_Block > Max_Blocks || static_cast<std::size_t>(No_Block) >= Block_Info.size()) return nullptr;
  TBlock& B = Blocks[No_Block];
  if (At != nullptr && At == Block_Info[static_cast<std::size_t>(No_Block)].Start_Address) {
    if (Block_Buffer_Profile_Full)
      B.Turned = true;
    else if (B.Written > 0)
      B = TBlock{};
  }
  return &B;
}

// After is taken from Written before this profile's records are counted. A refusal at the same
// place, sequence and channels as the previous one is merged into it. For example, two out-of-turn
// profiles of channel 3 in sequence 2, with no record written between them, become one entry with
// Count 2.
void Add_Refusal(const Byte* At, const TRefusal& R) {
  TBlock* B = Block_At(At);
  if (!B) return;
  TRefusal N = R;
  N.Block = No_Block;
  N.After = B->Written;
  if (!B->Refused.empty()) {
    TRefusal& Last = B->Refused.back();
    if (Last.After == N.After && Last.Sequence == N.Sequence && Last.First == N.First && Last.Channels == N.Channels) {
      Last.Count += N.Count;
      return;
    }
  }
  B->Refused.push_back(N);
}

// ---- the notices ----

String Out_Of_Turn_Line(int Refused) {
  // Builds the notice's line from its count, so 1 gives "1 profile out of turn, the sequence goes
  // on".
  return IntToStr(Refused) + (Refused == 1 ? " profile" : " profiles") + " out of turn, the sequence goes on";
}
Info::TCounted_Notice Out_Of_Turn_Notice("Damaged profiles refused",
                                         "A profile that cannot belong to the sequence is not recorded",
                                         Out_Of_Turn_Line);

String Leapt_Line(int Refused) {
  return IntToStr(Refused) + (Refused == 1 ? " profile" : " profiles") + " with a time stamp out of the recording's time";
}
Info::TCounted_Notice Leapt_Notice("Damaged profiles refused",
                                   "A profile whose time stamp leaps out of the recording's time is not recorded",
                                   Leapt_Line);

// The kept ones since the notices last ended (the error log's total).
int Kept_Since = 0;

String Leap_Text(std::uint32_t Raw) {
  return "time stamp " + std::to_string(Raw) + " (0.1 ms) leaps out of the recording's time";
}

// The first refusal and the first kept profile were each logged in detail when they happened. A
// total is logged only when more than one was involved, and then the counts start again.
void End_Notices() {
  if (Out_Of_Turn_Notice.Count() > 1)
    Services::Info.Err_Log(0, "In Get_Data_Profile: " + std::to_string(Out_Of_Turn_Notice.Count()) +
                                  " profiles out of turn were refused in the sequences");
  if (Leapt_Notice.Count() + Kept_Since > 1)
    Services::Info.Err_Log(0, "In Get_Data_Profile: " + std::to_string(Leapt_Notice.Count()) + " refused and " +
                                  std::to_string(Kept_Since) + " kept of the profiles whose time stamps leapt");
  Out_Of_Turn_Notice.End();
  Leapt_Notice.End();
  Kept_Since = 0;
}

// ---- the blocks held ----

bool Block_Held(int N) {
  // A block counts as held only when its number is in range and it has a start address.
  return N >= 1 && N <= Max_Blocks && static_cast<std::size_t>(N) < Block_Info.size() &&
         Block_Info[static_cast<std::size_t>(N)].Start_Address != nullptr;
}

// A record counts as stored unless it carries the removal mark, whatever its other mark bits.
bool Stored(const Byte* P) { return (Profile_Record::Get_Mark_Byte(P) & Profile_Record::Mark_Removed) == 0; }

// The record of block N that comes after the refusal R: its place among the block's
// records (from 1, in memory order), or 0 when the block no longer holds the records
// around it (a ring turned past it). A refusal after the block's last record belongs
// with the last one.
int Place_After(const TBlock& B, const TRefusal& R, int Held) {
  // Places count every record in memory order, removed or not. For example, with Written 100, Held
  // 60 and a turned ring, Oldest is 40. A refusal with After 30 gives 0 and is dropped; After 55
  // gives place 16; After 100 gives 61, clamped to 60. Without a turn, After 5 gives place 6.
  if (Held <= 0) return 0;
  const std::int64_t Oldest = B.Turned ? std::max<std::int64_t>(B.Written - Held, 0) : 0;
  if (R.After < Oldest) return 0;
  return static_cast<int>(std::min<std::int64_t>(R.After - Oldest + 1, Held));
}

// The refusals of the blocks held whose neighbouring record is stored.
std::vector<TRefusal> Refusals_Held() {
  // Blocks numbered above Nb_Blocks, without refusals, or not held are skipped.
  std::vector<TRefusal> Held;
  const int Nb = Uti::Nb_Blocks();
  for (const auto& [N, B] : Blocks) {
    if (N > Nb || B.Refused.empty() || !Block_Held(N)) continue;
    std::vector<bool> Kept_Record;  // by place, from 1
    // Slot 0 is a placeholder so that places from Place_After index the vector directly.
    Kept_Record.push_back(false);
    Uti::For_Each_Record_In_Block(N, [&](Byte* P) {
      Kept_Record.push_back(Stored(P));
      return true;
    });
    const int Records = static_cast<int>(Kept_Record.size()) - 1;
    for (const TRefusal& R : B.Refused) {
      const int At = Place_After(B, R, Records);
      // A refusal is kept only while the record after it will be stored, so a removed neighbour
      // takes the refusal with it.
      if (At > 0 && Kept_Record[static_cast<std::size_t>(At)]) Held.push_back(R);
    }
  }
  return Held;
}

String Profiles(int N) { return IntToStr(N) + (N == 1 ? " profile" : " profiles"); }

// ---- the file's note lines ----

const char* const Note_Heads[] = {"Incomplete: ", "Refused: ", "Damaged: "};

// rfind with position 0 only matches at the start, so this is a prefix test against each head.
bool Is_Note_Line(const String& Line) {
  for (const char* H : Note_Heads)
    if (Line.rfind(H, 0) == 0) return true;
  return false;
}

// File_Notes holds the note lines at the head of the last file comment shown; File_Marks says
// whether that file's records carry the damaged mark.
std::vector<String> File_Notes;
bool File_Marks = false;

}  // namespace

// ---- the profile reader ----

void Written(const std::uint8_t* At, int Records) {
  // Block_At runs first, so a write at the block's start may restart or turn the block before its
  // records are counted; negative counts add nothing.
  if (TBlock* B = Block_At(At)) B->Written += std::max(Records, 0);
}

void Kept(std::uint8_t* Record, std::uint32_t Raw) {
  if (Record == nullptr) return;
  // Only the damaged bit is added; the other mark bits, including the removal mark, stay as they
  // were.
  Profile_Record::Set_Mark_Byte(Record,
                                static_cast<std::uint8_t>(Profile_Record::Get_Mark_Byte(Record) | Profile_Record::Mark_Damaged));
  if (Kept_Since++ == 0)
    Services::Info.Err_Log(0, "In Get_Data_Profile: channel " + std::to_string(Profile_Record::Get_Channel(Record)) +
                                  ", " + Leap_Text(Raw) + ": damaged, kept with the time of the profile before");
}

void Refused_Out_Of_Turn(const std::uint8_t* At, int Sequence, int Channel, int Delivered, int Count,
                         std::uint8_t Status) {
  // One refused profile of one channel, placed after the records written so far in the current
  // block.
  Add_Refusal(At, {0, 0, Sequence, Channel, 1, 1});
  // Told once; the notice keeps the count while it is on screen.
  if (Out_Of_Turn_Notice.Count() == 0)
    Services::Info.Err_Log(0, "In Get_Data_Profile: channel " + std::to_string(Channel) + ", profile " +
                                  std::to_string(Delivered) + " of " + std::to_string(Count) +
                                  " asks for the next channel (status " + std::to_string(Status) +
                                  "): damaged, refused; the sequence goes on");
  Out_Of_Turn_Notice.Add();
}

void Refused_Group(const std::uint8_t* At, int First, int Nb, std::uint32_t Raw) {
  // One refused emission covering Nb channels; an Nb below 1 is counted as one channel.
  Add_Refusal(At, {0, 0, 0, First, std::max(Nb, 1), 1});
  if (Leapt_Notice.Count() == 0)
    Services::Info.Err_Log(0, "In Get_Data_Profile: channel " + std::to_string(First) + ", " + Leap_Text(Raw) +
                                  ": damaged, refused");
  Leapt_Notice.Add();
}

int Refused_Told() { return Out_Of_Turn_Notice.Count() + Leapt_Notice.Count(); }

// ---- the recorder ----

void Recording_Starts(int Kept_Records) {
  // Dropped records are the oldest ones. For example, with Written 100 and Kept_Records 30,
  // Dropped is 70: a refusal with After 80 moves to After 10, and one with After 50 goes. The kept
  // records now run from the block's start, so the ring has not turned.
  End_Notices();
  // A block never tracked has nothing to shift.
  auto It = Blocks.find(No_Block);
  if (It == Blocks.end()) return;
  TBlock& B = It->second;
  const std::int64_t Kept = std::clamp<std::int64_t>(Kept_Records, 0, B.Written);
  const std::int64_t Dropped = B.Written - Kept;
  std::vector<TRefusal> Still;
  for (TRefusal R : B.Refused)
    if (R.After >= Dropped) {
      R.After -= Dropped;
      Still.push_back(R);
    }
  B.Refused = std::move(Still);
  B.Written = Kept;
  B.Turned = false;
}

void Run_Cut(int Block, int Records, int Channel) {
  auto It = Blocks.find(Block);
  if (It == Blocks.end()) return;
  TBlock& B = It->second;
  std::vector<TRefusal> Still;
  for (const TRefusal& R : B.Refused)
    if (R.After < Records || (R.After == Records && R.First != Channel)) Still.push_back(R);
  B.Refused = std::move(Still);
  // Written can only be lowered here, never raised.
  B.Written = std::min<std::int64_t>(B.Written, std::max(Records, 0));
}

void Sequences_Start() { End_Notices(); }

// ---- what is told ----

namespace {

// The stored damaged records, block by block: their places among the block's stored
// records (from 1).
std::vector<std::pair<int, std::vector<int>>> Damaged_Places() {
  std::vector<std::pair<int, std::vector<int>>> Places;
  const int Nb = Uti::Nb_Blocks();
  for (int N = 1; N <= Nb; ++N) {
    // Places count only stored records, matching the file's numbering, unlike Refusals_Held, which
    // counts every record.
    int Place = 0;
    std::vector<int> Here;
    Uti::For_Each_Record_In_Block(N, [&](Byte* P) {
      if (!Stored(P)) return true;
      ++Place;
      if (Profile_Record::Get_Mark_Byte(P) & Profile_Record::Mark_Damaged) Here.push_back(Place);
      return true;
    });
    if (!Here.empty()) Places.emplace_back(N, std::move(Here));
  }
  return Places;
}

// "block 1 records 23-42, 50; block 3 record 7".
String Places_Text(const std::vector<std::pair<int, std::vector<int>>>& Places) {
  String Text;
  for (const auto& [N, Here] : Places) {
    String Runs;
    for (std::size_t i = 0; i < Here.size();) {
      std::size_t j = i;
      while (j + 1 < Here.size() && Here[j + 1] == Here[j] + 1) ++j;
      // Places that follow one another make one run. For example, {23, 24, ..., 42, 50} gives
      // "23-42, 50".
      Runs += (Runs.empty() ? "" : ", ") + IntToStr(Here[i]) + (j > i ? "-" + IntToStr(Here[j]) : String());
      i = j + 1;
    }
    // "record" is singular only when the block has a single damaged place.
    Text += (Text.empty() ? "" : "; ") + String("block ") + IntToStr(N) + (Here.size() == 1 ? " record " : " records ") +
            Runs;
  }
  return Text;
}

}  // namespace

int Kept_Records() {
  int N = 0;
  for (const auto& [Block, Here] : Damaged_Places()) N += static_cast<int>(Here.size());
  return N;
}

String Kept_Note(std::size_t Max_Bytes) {
  const auto Places = Damaged_Places();
  int N = 0;
  for (const auto& [Block, Here] : Places) N += static_cast<int>(Here.size());
  if (N == 0) return "";
  const String Head = Profiles(N) + " kept";
  const String Tail = ", the time stamps set from the profiles before";
  const String Where = Places_Text(Places);
  const String Whole = Head + " (" + Where + ")" + Tail;
  if (Whole.size() <= Max_Bytes) return Whole;
  // The list of records cut on a character boundary, or left out.
  const std::size_t Frame = Head.size() + 2 + 4 + 1 + Tail.size();  // " (" " ..." ")"
  // Frame is Head, " (", " ..." (4 bytes), ")" and Tail. The cut list needs at least 12 bytes of
  // room; otherwise the list goes, then the tail, then the head. With Max_Bytes 20 and Head "20
  // profiles kept" (16 bytes), Head+Tail (62 bytes) does not fit, so only the head is returned.
  if (Max_Bytes >= Frame + 12) {
    const std::size_t Room = Max_Bytes - Frame;
    return Head + " (" + Where.substr(0, Uti::Utf8_Cut_Length(Where, Room)) + " ...)" + Tail;
  }
  if ((Head + Tail).size() <= Max_Bytes) return Head + Tail;
  return Head.size() <= Max_Bytes ? Head : String();
}

int Refused_Held() {
  int N = 0;
  // A group refusal counts once for each channel: 3 emissions of channels 5 to 8 give 12.
  for (const TRefusal& R : Refusals_Held()) N += R.Count * R.Channels;
  return N;
}

String Refused_Title() {
  // One refusal inside a sequence is enough for the title to speak of sequences.
  for (const TRefusal& R : Refusals_Held())
    if (R.Sequence > 0) return "Damaged profiles were refused in the sequences";
  return "Damaged profiles were refused in the recording";
}

String Refused_Note(std::size_t Max_Bytes) {
  // One part a sequence ("sequence 1: channel 1 6 profiles, channel 3 1 profile"),
  // or a group's block ("block 2: channels 5 to 8 3 profiles each").
  struct TPart {
    bool Sequence = true;
    int Number = 0, Profiles = 0;
    std::map<std::pair<int, int>, int> By_Channels;  // (first, channels): profiles each
  };
  std::vector<TPart> Parts;
  std::vector<TRefusal> Held = Refusals_Held();
  // Sequence refusals come first, ordered by sequence number, then group refusals ordered by block
  // number. The stable sort keeps memory order within each number, so each number forms a single
  // part.
  std::stable_sort(Held.begin(), Held.end(), [](const TRefusal& A, const TRefusal& B) {
    const bool Sa = A.Sequence > 0, Sb = B.Sequence > 0;
    if (Sa != Sb) return Sa;
    return (Sa ? A.Sequence : A.Block) < (Sb ? B.Sequence : B.Block);
  });
  for (const TRefusal& R : Held) {
    const bool In_Sequence = R.Sequence > 0;
    const int Number = In_Sequence ? R.Sequence : R.Block;
    if (Parts.empty() || Parts.back().Sequence != In_Sequence || Parts.back().Number != Number)
      Parts.push_back({In_Sequence, Number, 0, {}});
    // The map key orders a part's entries by first channel; Counts of the same channels add up to
    // the "each" figure.
    Parts.back().By_Channels[{R.First, R.Channels}] += R.Count;
    // Profiles totals every channel, feeding the summed tail.
    Parts.back().Profiles += R.Count * R.Channels;
  }
  const auto Text_Of = [](const TPart& P) {
    String T = String(P.Sequence ? "sequence " : "block ") + IntToStr(P.Number) + ": ";
    bool First = true;
    for (const auto& [Which, N] : P.By_Channels) {
      T += First ? "" : ", ";
      First = false;
      const auto& [Ch, Nb] = Which;
      // Two channels read "5 and 6", more read "5 to 8".
      if (Nb == 1)
        T += "channel " + IntToStr(Ch) + " " + Profiles(N);
      else
        T += "channels " + IntToStr(Ch) + (Nb == 2 ? " and " : " to ") + IntToStr(Ch + Nb - 1) + " " + Profiles(N) +
             " each";
    }
    return T;
  };
  String Text;
  for (const TPart& P : Parts) Text += (Text.empty() ? "" : "; ") + Text_Of(P);
  if (Text.size() <= Max_Bytes) return Text;
  // Too long: the first parts whole, the others summed; as many kept as fit.
  std::vector<int> Later(Parts.size() + 1, 0);  // profiles from part i on
  // Suffix sums: parts of 6, 1 and 9 profiles give Later {16, 10, 9, 0}.
  for (std::size_t i = Parts.size(); i-- > 0;) Later[i] = Later[i + 1] + Parts[i].Profiles;
  const auto Summed = [&](std::size_t From) {
    const int N = Later[From], A = Parts[From].Number, B = Parts.back().Number;
    // "sequence" is used only when both ends of the summed range are sequences; ranges show only
    // the first and last number.
    const bool Seq = Parts[From].Sequence && Parts.back().Sequence;
    const String One = Seq ? "sequence " : "block ", Many = Seq ? "sequences " : "blocks ";
    return Profiles(N) + " in " + (A == B ? One + IntToStr(A) : Many + IntToStr(A) + " to " + IntToStr(B));
  };
  String Kept;
  std::size_t i = 0;
  for (; i + 1 < Parts.size(); ++i) {
    const String More = Kept + Text_Of(Parts[i]) + "; ";
    // A part is kept whole only if, with "and " (4 bytes) and the summary of everything after it,
    // the text still fits. The last part is always summed.
    if (More.size() + 4 + Summed(i + 1).size() > Max_Bytes) break;
    Kept = More;
  }
  // When no part fits whole, every part is summed, with no "and ".
  const String Cut = i > 0 ? Kept + "and " + Summed(i) : Summed(0);
  return Cut.size() <= Max_Bytes ? Cut : String();
}

// ---- files ----

void File_Read() {
  // Profiles refused before the file was written are unknown here, so every refusal is forgotten.
  Blocks.clear();
  File_Marks = false;
  const int Nb = Uti::Nb_Blocks();
  for (int N = 1; N <= Nb && !File_Marks; ++N)
    Uti::For_Each_Record_In_Block(N, [](Byte* P) {
      File_Marks = (Profile_Record::Get_Mark_Byte(P) & Profile_Record::Mark_Damaged) != 0;
      // The scan stops at the first damaged record: the callback's false ends the block, and the
      // loop condition skips later blocks.
      return !File_Marks;
    });
}

bool File_Marks_Damage() { return File_Marks; }

void File_Comment_Shown(const String& Comment) {
  File_Notes.clear();
  std::size_t Pos = 0;
  while (Pos < Comment.size()) {
    std::size_t End = Comment.find('\n', Pos);
    if (End == String::npos) End = Comment.size();
    String Line = Comment.substr(Pos, End - Pos);
    // A trailing carriage return is dropped so that CRLF comments still match the note heads.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    // The first line that is not a note, an empty one included, ends the note lines.
    if (!Is_Note_Line(Line)) break;
    File_Notes.push_back(Line);
    Pos = End + 1;
  }
}

std::vector<String> Operator_Lines(const std::vector<String>& Box_Lines) {
  std::size_t Skip = 0;
  while (Skip < Box_Lines.size() && Skip < File_Notes.size() && Box_Lines[Skip] == File_Notes[Skip]) ++Skip;
  return {Box_Lines.begin() + static_cast<std::ptrdiff_t>(Skip), Box_Lines.end()};
}

String File_Damaged_Line() {
  for (const String& L : File_Notes)
    if (L.rfind("Damaged: ", 0) == 0) return L;
  return "";
}

void Reset() {
  // Unlike End_Notices, nothing is written to the error log.
  Out_Of_Turn_Notice.End();
  Leapt_Notice.End();
  Kept_Since = 0;
  Blocks.clear();
  File_Notes.clear();
  File_Marks = false;
}

}  // namespace Damaged_Profiles
