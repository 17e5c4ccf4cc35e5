// Profiles damaged on the way while a multiplexer sequence is recorded, end to end
// on the virtual instruments: every byte of a few profiles random, their status
// bytes too. A status that asks for the next channel before the channel has given
// its count cannot belong to the sequence: the profile is refused, the operator told
// once, and the sequences go on to the end the operator set. The recording holds
// every sequence, each channel's run the profiles the instrument delivered for it
// but the refused ones.
#include <algorithm>
#include <map>

#include "engine/Damaged_Profiles.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "tests/window/delivered_profiles.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;
using namespace Delivered_Profiles;

const String Refused_Title = "Damaged profiles refused";

struct Damage_Case {
  int Model;
  std::map<int, int> Counts;  // included channel: profiles a run (the first is the first)
  int Sequences;
  int From, Count;  // the damaged profiles, counted from the press on Record
  unsigned Seed;
  int Comment_Bytes = 0;  // of the operator's comment when the recording is stored
};

// The refused profiles in the operator's words, one part a sequence: "sequence 1:
// channel 1 2 profiles, channel 3 1 profile".
struct TRefused_Part {
  int Sequence = 0, Profiles = 0;
  String Text;
};
std::vector<TRefused_Part> Refused_Parts(const std::map<std::pair<int, int>, int>& By_Run) {
  std::vector<TRefused_Part> Parts;
  for (const auto& [Where, N] : By_Run) {
    if (Parts.empty() || Parts.back().Sequence != Where.first)
      Parts.push_back({Where.first, 0, "sequence " + std::to_string(Where.first) + ": "});
    else
      Parts.back().Text += ", ";
    Parts.back().Profiles += N;
    Parts.back().Text += "channel " + std::to_string(Where.second) + " " + std::to_string(N) +
                         (N == 1 ? " profile" : " profiles");
  }
  return Parts;
}

// Told (without its "Refused: ") tells By_Run in at most Max bytes: whole, or when
// that is too long its first sequences whole and the later ones summed
// ("...; and 9 profiles in sequences 2 to 3"), or all summed.
void Expect_Refused_Told(const String& Told, const std::map<std::pair<int, int>, int>& By_Run, std::size_t Max) {
  const std::vector<TRefused_Part> Parts = Refused_Parts(By_Run);
  ASSERT_FALSE(Parts.empty());
  String Whole;
  for (const TRefused_Part& P : Parts) Whole += (Whole.empty() ? "" : "; ") + P.Text;
  if (Whole.size() <= Max) {
    EXPECT_EQ(Told, Whole);
    return;
  }
  EXPECT_LE(Told.size(), Max) << Told;
  std::vector<String> Accepted;
  for (std::size_t Kept = 0; Kept < Parts.size(); ++Kept) {
    String Cut;
    int Rest = 0;
    for (std::size_t i = 0; i < Parts.size(); ++i) {
      if (i < Kept)
        Cut += Parts[i].Text + "; ";
      else
        Rest += Parts[i].Profiles;
    }
    const int A = Parts[Kept].Sequence, B = Parts.back().Sequence;
    Cut += (Kept > 0 ? "and " : "") + std::to_string(Rest) + (Rest == 1 ? " profile" : " profiles") + " in " +
           (A == B ? "sequence " + std::to_string(A) : "sequences " + std::to_string(A) + " to " + std::to_string(B));
    Accepted.push_back(Cut);
  }
  EXPECT_NE(std::find(Accepted.begin(), Accepted.end(), Told), Accepted.end())
      << Told << " tells none of the cuts of " << Whole;
}

// The damaged profiles a recording keeps, in the operator's words, named by block and
// record (Damaged[b][i]: record i + 1 of block b + 1 is damaged): "3 profiles kept
// (block 1 records 4-5; block 2 record 7), the time stamps set from the profiles before".
String Kept_Words(const std::vector<std::vector<bool>>& Damaged) {
  int N = 0;
  String Places;
  for (std::size_t b = 0; b < Damaged.size(); ++b) {
    std::vector<int> Here;
    for (std::size_t i = 0; i < Damaged[b].size(); ++i)
      if (Damaged[b][i]) Here.push_back(static_cast<int>(i) + 1);
    if (Here.empty()) continue;
    N += static_cast<int>(Here.size());
    String Runs;
    for (std::size_t i = 0; i < Here.size();) {
      std::size_t j = i;
      while (j + 1 < Here.size() && Here[j + 1] == Here[j] + 1) ++j;
      Runs += (Runs.empty() ? "" : ", ") + std::to_string(Here[i]) + (j > i ? "-" + std::to_string(Here[j]) : "");
      i = j + 1;
    }
    Places += (Places.empty() ? "" : "; ") + ("block " + std::to_string(b + 1)) +
              (Here.size() == 1 ? " record " : " records ") + Runs;
  }
  if (N == 0) return "";
  return std::to_string(N) + (N == 1 ? " profile" : " profiles") + " kept (" + Places +
         "), the time stamps set from the profiles before";
}
// Of a multiplexer recording as E expects it (each sequence a block).
String Kept_Words(const TExpected& E) {
  std::vector<std::vector<bool>> Damaged;
  for (const auto& S : E.Sequences) {
    Damaged.emplace_back();
    for (const auto& R : S) Damaged.back().push_back(R.Damaged);
  }
  return Kept_Words(Damaged);
}

// Told tells Whole in at most Max bytes: whole, or its list of records cut (" ...").
void Expect_Kept_Told(const String& Told, const String& Whole, std::size_t Max) {
  if (Whole.size() <= Max) {
    EXPECT_EQ(Whole, Told);
    return;
  }
  EXPECT_LE(Told.size(), Max) << Told;
  const std::size_t Open = Whole.find(" (");
  const String Tail = ", the time stamps set from the profiles before";
  EXPECT_EQ(Whole.substr(0, Open + 2), Told.substr(0, Open + 2)) << Told;
  const std::size_t Cut = Told.size() - Tail.size() - 5;
  EXPECT_EQ(" ...)" + Tail, Told.substr(Cut)) << Told;
  EXPECT_EQ(Whole.substr(0, Cut), Told.substr(0, Cut)) << Told;
}

void PrintTo(const Damage_Case& C, std::ostream* Os) {
  *Os << "model " << C.Model << ",";
  for (const auto& [Ch, N] : C.Counts) *Os << " channel " << Ch << " x" << N;
  *Os << ", " << C.Sequences << " sequences, profiles " << C.From << " to " << C.From + C.Count - 1
      << " damaged (seed " << C.Seed << ")";
}

// The virtual instruments with a producer that damages some of their profiles.
class Damage_Fixture : public Virtual_Run_Fixture {
 protected:
  void Install_Producer(std::shared_ptr<TDelivered_Log> Log, int From, int Count, unsigned Seed) {
    if (Bridge) {
      auto* A = Bridge->A.get();  // the producer lives in the chip: no owning capture
      A->Producer = Logging_Producer(A->Producer, Log, [A] { return A->Boot().Count; }, From, Count, Seed);
    } else {
      auto* B = Board.get();  // the producer lives in the board: no owning capture
      B->Producer = Logging_Producer(B->Producer, Log, [B] { return B->Boot().Count; }, From, Count, Seed);
    }
  }
  // From now on, the notices of refused profiles are counted into Notices.
  void Count_Refused_Notices() {
    Real_Show_Info = Services::Info.Show_Info;
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string& B1, const std::string& B2) {
      if (T == Refused_Title) ++Notices;
      return Real_Show_Info(T, M1, M2, B1, B2);
    };
  }
  void TearDown() override {
    if (Real_Show_Info) Services::Info.Show_Info = Real_Show_Info;
    Virtual_Run_Fixture::TearDown();
  }
  // The second line of the review's message that tells the refused profiles ("" none).
  String Refused_Line() const {
    const auto L = std::find_if(Second_Lines.begin(), Second_Lines.end(),
                                [](const String& Line) { return Line.rfind("Refused: ", 0) == 0; });
    return L == Second_Lines.end() ? String() : *L;
  }
  // Steps: the store panel accepted as Name in the test's folder, the acquisition going
  // on after it.
  std::vector<std::function<bool()>> Stored_As(const String& Name) {
    return {[this, Name] {
              if (!Visible("Pnl_Store")) return false;
              Mark = Restarts;
              Store_As(Root.path().toStdString(), Name);
              return true;
            },
            [this] { return !Visible("Pnl_Store") && Acquiring_Since(Mark); }};
  }
  int Mark = 0;
  int Notices = 0;
  decltype(Services::Info.Show_Info) Real_Show_Info;
};

class Damaged_Status : public Damage_Fixture, public ::testing::WithParamInterface<Damage_Case> {
 protected:
  // Steps: the channels included with their counts, out of the assisted mode,
  // Sequences sequences stopping after the last, starting with the first channel;
  // then "Enable multiplexer".
  void Set_Up_Sequence(const std::map<int, int>& Counts, Integer Sequences) {
    Steps = {
        [this, Counts, Sequences] {
          if (!Acquiring_Since(0)) return false;
          Assisted_Mode = false;
          for (const auto& [Ch, N] : Counts) {
            Parameter::Write_Para_Slot(Ch, 1, 0);
            Parameter::Write_Para_Slot(Ch, 51, N);
          }
          Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
          Mpx_Mode &= ~Integer(15 << 16);
          Mpx_Mode &= ~Integer(0x3FF << 4);
          for (const auto& C : Counts) Mpx_Mode |= Integer(1) << (3 + C.first);
          Mpx_Mode |= Integer(Counts.begin()->first - 1) << 16;
          Mpx_Nb_Sequences = Sequences;
          Mpx_Mode |= 1;
          Mark = Restarts;
          Post_Command(2);
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          Messages.clear();
          Press("Btn_Mpx_Run");
          EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0]);
          Mark = Restarts;
          return true;
        },
    };
  }
  // Model 5000, as its operator does it: channel 1 out of the assisted mode,
  // operating mode "Sequential", the other channels of Counts included, the sequence
  // from channel 1 with channel 1's count (every channel of the sequence takes it),
  // Sequences sequences; "Enable multiplexer".
  void Set_Up_Sequence_5000(const std::map<int, int>& Counts, Integer Sequences) {
    Steps = {
        [this] {
          if (!Acquiring_Since(0)) return false;
          Mark = Restarts;
          if (Assisted_Mode) Press("Btn_Assisted_Mode");
          return true;
        },
        [this] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          Mark = Restarts;
          Press("Btn_Mode_Sequential");
          return true;
        },
        [this, Counts] {
          if (!Acquiring_Since(Mark)) return false;
          EXPECT_EQ(KEL5000_Mod_Fct1 & 15, 2);
          Panels::Enter_Menu(10);
          for (const auto& C : Counts)
            if (C.first != 1) Press("Btn_Mpx5000_Include_Ch" + std::to_string(C.first));
          Mark = Restarts;
          return true;
        },
        [this, Counts, Sequences] {
          if (!Acquiring_Since(Mark)) return false;
          Panels::Enter_Menu(10);
          auto* First = Get<TComboBox>("Combo_Mpx5000_First_Channel");
          const int I = First->Items()->IndexOf("1");
          EXPECT_GE(I, 0);
          First->SetItemIndex(I);
          if (First->OnChange) First->OnChange(First);
          Type("Btn_Mpx5000_Nb_Profiles", Counts.at(1));
          Type("Btn_Mpx5000_Nb_Sequences", Sequences);
          Messages.clear();
          Mark = Restarts;
          Press("Btn_Mpx5000_Run");
          EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0]);
          return true;
        },
    };
  }
};

// Record; some profiles later a run of damaged ones. The recorder pauses after the
// last sequence; the memory holds every sequence as the instrument delivered it,
// the refused profiles left out; the operator was told once (the notice, one line
// in the error log) and the count of refused profiles is the one worked out here.
// The review, and once stored the first line of the file's comment, tell how many
// were refused of which sequence and channel; the operator's comment stays whole.
TEST_P(Damaged_Status, ProfilesOutOfTurnAreRefusedAndTheSequencesEndWhole) {
  const Damage_Case& C = GetParam();
  Model = C.Model;
  if (Model != 3010) Fresh_Program_Directory("prog_" + std::to_string(Model));
  auto Log = std::make_shared<TDelivered_Log>();
  int Refused_Seen = -1;
  String Kept_Line;
  std::vector<TDelivered> Delivered;
  TExpected E;
  if (Model == 5000)
    Set_Up_Sequence_5000(C.Counts, C.Sequences);
  else
    Set_Up_Sequence(C.Counts, C.Sequences);
  Steps.insert(Steps.end(), {
      [&, this] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Btn("Btn_Recorder_Record")->Caption() != "Record")
          return false;
        Count_Refused_Notices();
        Install_Producer(Log, C.From, C.Count, C.Seed);
        Press("Btn_Recorder_Record");
        return true;
      },
      [&, this] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store") || !Inside_Run_Acquisition) return false;
        Delivered = Log->Last_Program();
        E = Expected_Recording(Delivered, C.Counts, C.Counts.begin()->first, C.Sequences);
        Expect_Memory_Holds(E);
        Expect_Stamps_Keep_The_Instruments_Time(E, C.Model == 3010 ? 6 : 5);
        Refused_Seen = Damaged_Profiles::Refused_Held();
        EXPECT_EQ(E.Refused, Refused_Seen) << "refused profiles";
        EXPECT_GT(E.Refused, 0) << "the damage asked for no channel out of turn: choose another seed";
        // The review told them, by sequence and channel, on a line of its message.
        const String Told = Refused_Line();
        EXPECT_NE(Told, "") << "the review told no refused profile";
        if (!Told.empty()) Expect_Refused_Told(Told.substr(9), E.Refused_In, 110 - 9);
        // And which damaged profiles it keeps.
        if (E.Kept_Damaged > 0) Kept_Line = "Damaged: " + Kept_Words(E);
        const auto Kept_Told = std::find_if(Second_Lines.begin(), Second_Lines.end(),
                                            [](const String& L) { return L.rfind("Damaged: ", 0) == 0; });
        EXPECT_EQ(E.Kept_Damaged > 0, Kept_Told != Second_Lines.end()) << "the review tells the damaged profiles kept";
        if (E.Kept_Damaged > 0 && Kept_Told != Second_Lines.end())
          Expect_Kept_Told(Kept_Told->substr(9), Kept_Words(E), 110 - 9);
        Get<TMemo>("Memo_Comments")->SetText(String(static_cast<std::size_t>(C.Comment_Bytes), 'c'));
        Press("Btn_Recorder_Store");
        return true;
      },
  });
  for (auto& S : Stored_As("refused")) Steps.push_back(S);
  Run();
  ASSERT_EQ(Step, Steps.size());
  EXPECT_EQ(Refused_Seen > 0 ? 1 : 0, Notices) << "notices of refused profiles";
  const String Error_Lines = Error_Log();
  std::size_t Told = 0;
  for (std::size_t At = Error_Lines.find("damaged, refused"); At != String::npos;
       At = Error_Lines.find("damaged, refused", At + 1))
    ++Told;
  EXPECT_EQ(Refused_Seen > 0 ? 1u : 0u, Told) << Error_Lines;
  // The stored file's comment: its first line tells them, in the room the operator's
  // comment leaves; the operator's comment follows whole.
  const std::vector<std::uint8_t> F = File_Bytes(ResolvePath(Root.path().toStdString() + "/refused.bdd"));
  ASSERT_GE(F.size(), 548u);
  String Field(F.begin() + 16, F.begin() + 526);
  Field.resize(Field.find_last_not_of('\0') + 1);
  const String Operator = C.Comment_Bytes > 0 ? String(static_cast<std::size_t>(C.Comment_Bytes), 'c') + "\r\n" : "";
  ASSERT_GE(Field.size(), Operator.size());
  EXPECT_EQ(Field.substr(Field.size() - Operator.size()), Operator) << "the operator's comment, whole, at the end";
  const std::size_t End = Field.find("\r\n");
  ASSERT_NE(End, String::npos) << Field;
  const String First = Field.substr(0, End);
  ASSERT_EQ(First.rfind("Refused: ", 0), 0u) << Field;
  Expect_Refused_Told(First.substr(9), E.Refused_In, 510 - Operator.size() - 2 - 9);
  // Then, in the room left, which damaged profiles the recording keeps.
  const String Notes = Field.substr(0, Field.size() - Operator.size());
  const String Rest = Notes.substr(First.size() + 2);
  if (Kept_Line.empty()) {
    EXPECT_EQ("", Rest) << "the lines before the operator's comment";
  } else if (!Rest.empty()) {
    ASSERT_EQ(Rest.rfind("Damaged: ", 0), 0u) << Rest;
    ASSERT_EQ(Rest.substr(Rest.size() - 2), "\r\n");
    Expect_Kept_Told(Rest.substr(9, Rest.size() - 11), Kept_Line.substr(9), 510 - Operator.size() - (First.size() + 2) - 11);
  }
  // The error log keeps the whole list.
  EXPECT_NE(Error_Lines.find("damaged profiles refused: "), String::npos) << Error_Lines;
}

// Two failing reads while a sequence is recorded, then damaged profiles once the
// recording goes on after the recovery: each damaged profile the program read is told
// once, refused or kept, none twice.
class Damaged_After_Recovery : public Damaged_Status {};

TEST_F(Damaged_After_Recovery, EachDamagedProfileIsToldOnce) {
  auto Log = std::make_shared<TDelivered_Log>();
  int Refused = -1, Kept = -1;
  std::size_t Messages_At_Fault = 0;
  Set_Up_Sequence({{1, 25}, {2, 25}}, 3);
  Steps.insert(Steps.end(), {
      Press_When(
          [this] {
            return (Mpx_Mode & 2) != 0 && Inside_Run_Acquisition && Btn("Btn_Recorder_Record")->Caption() == "Record";
          },
          "Btn_Recorder_Record"),
      [&, this] {
        if (Current_Channel != 2 || No_Profile_In_Block < 30) return false;
        Messages_At_Fault = Messages.size();
        Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
        return true;
      },
      [&, this] {
        if (std::count(Messages.begin() + static_cast<std::ptrdiff_t>(Messages_At_Fault), Messages.end(),
                       "The current block will be closed") < 2 ||
            Show_Info_In_Progress || !Inside_Run_Acquisition)
          return false;
        Install_Producer(Log, 3, 20, 6u);
        return true;
      },
      [&, this] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store") || !Inside_Run_Acquisition) return false;
        Refused = Damaged_Profiles::Refused_Held();
        Kept = Damaged_Profiles::Kept_Records();
        return true;
      },
  });
  Run();
  ASSERT_EQ(Step, Steps.size());
  int Damaged_Made = 0;
  for (const TDelivered& D : Log->All) Damaged_Made += D.Damaged ? 1 : 0;
  ASSERT_EQ(20, Damaged_Made);
  EXPECT_EQ(20, Refused + Kept) << Refused << " refused, " << Kept << " kept";
}

INSTANTIATE_TEST_SUITE_P(
    Models, Damaged_Status,
    ::testing::Values(Damage_Case{3010, {{1, 25}, {2, 25}}, 3, 40, 14, 1u},
                      Damage_Case{3010, {{1, 6}, {3, 4}}, 3, 8, 14, 2u, 460},
                      Damage_Case{4000, {{1, 6}, {2, 4}}, 3, 8, 14, 3u},
                      Damage_Case{5000, {{1, 5}, {5, 5}, {6, 5}}, 3, 8, 14, 4u}),
    [](const ::testing::TestParamInfo<Damage_Case>& I) {
      return "Model" + std::to_string(I.param.Model) + "_" + std::to_string(I.index);
    });

}  // namespace

namespace {

using namespace Orva_Data;
using namespace Delivered_Profiles;

// Model 5000, "Simultaneous inside a group" on channels 1 and 2, recorded; 20 profiles
// in a row damaged on the way (each a group: both channels' data, one time stamp and
// status byte, all random) a little after Record. Their time stamps leap out of the
// recording's time: each group is refused (neither record kept), told once (a notice,
// one line in the error log), and the review and the stored file's first comment line
// tell them by block and the group's channels, in the words of a group recording. The
// recording holds whole pairs of channels 1 and 2 under one stamp each, and its time is
// the instrument's: 1 ms from pair to pair (the virtual instrument's spacing), 21 ms
// across the 20 refused.
class Damaged_Group : public Damage_Fixture {};

TEST_F(Damaged_Group, AGroupWithADamagedStampIsRefusedAndTold) {
  Model = 5000;
  Fresh_Program_Directory("prog_5000_damaged_group");
  TRecording_Settings_Kept Settings_Kept;
  constexpr int Damaged = 20;
  auto Log = std::make_shared<TDelivered_Log>();
  int Refused_Seen = -1;
  std::vector<std::vector<std::uint8_t>> Records;
  String Told;
  Steps = {
      Press_In_Menu(10, "Btn_Mode_Simul_In_Group", Mark),
      [&, this] {
        if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 1 || Caption("Btn_Recorder_Record") != "Record")
          return false;
        EXPECT_EQ(KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] & 3, 1) << "a group of two channels";
        Count_Refused_Notices();
        Install_Producer(Log, 10, Damaged, 5u);
        Press("Btn_Recorder_Record");
        return true;
      },
      [&, this] {
        if (Pause == 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store")) return false;
        const TBlock_Info& B = Block_Info[1];
        const std::uint8_t* P = B.Start_Address;
        for (int i = 0; P != nullptr && i < B.Nb_Profiles && P <= B.End_Address; ++i) {
          const int L = Profile_Record::Get_U16(P);
          if (L < Profile_Record::Min_Record_Length) break;
          Records.emplace_back(P, P + L);
          P += L;
        }
        Refused_Seen = Damaged_Profiles::Refused_Told();
        Told = Refused_Line();
        Press("Btn_Recorder_Store");
        return true;
      },
  };
  for (auto& S : Stored_As("group")) Steps.push_back(S);
  Run();
  ASSERT_EQ(Step, Steps.size());
  // Every damaged group was made while recording (the block holds far more).
  ASSERT_GE(Log->All.size(), static_cast<std::size_t>(10 + Damaged));
  const String Words = "block 1: channels 1 and 2 " + std::to_string(Damaged) + " profiles each";
  EXPECT_EQ(Damaged, Refused_Seen);
  EXPECT_EQ(1, Notices) << "the notice of refused profiles";
  EXPECT_NE(std::find(Messages.begin(), Messages.end(), "Damaged profiles were refused in the recording"),
            Messages.end());
  EXPECT_EQ("Refused: " + Words, Told);
  const String Error_Lines = Error_Log();
  std::size_t Lines = 0;
  for (std::size_t At = Error_Lines.find("damaged, refused"); At != String::npos;
       At = Error_Lines.find("damaged, refused", At + 1))
    ++Lines;
  EXPECT_EQ(1u, Lines) << Error_Lines;
  // Whole pairs, each under one stamp; 1 ms from pair to pair but once 21 ms.
  ASSERT_GE(Records.size(), 20u);
  EXPECT_EQ(Records.size() % 2, 0u);
  std::map<std::int64_t, int> Steps_Seen;
  for (std::size_t i = 0; i < Records.size(); ++i) {
    EXPECT_EQ(Records[i][Records[i].size() - 3], static_cast<int>(i % 2) + 1) << "record " << i + 1;
    const std::uint32_t S = Profile_Record::Get_Time_Stamp(Records[i].data());
    const std::uint32_t Before = i > 0 ? Profile_Record::Get_Time_Stamp(Records[i - 1].data()) : 0;
    if (i % 2 == 1)
      EXPECT_EQ(Before, S) << "record " << i + 1;
    else if (i > 0)
      ++Steps_Seen[static_cast<std::int32_t>(S - Before)];
  }
  const std::map<std::int64_t, int> Expected_Steps{{10, static_cast<int>(Records.size() / 2) - 2},
                                                   {10 * (Damaged + 1), 1}};
  EXPECT_EQ(Expected_Steps, Steps_Seen) << "steps between pairs, 0.1 ms: count";
  // The file's comment tells them on its first line.
  const std::vector<std::uint8_t> F = File_Bytes(ResolvePath(Root.path().toStdString() + "/group.bdd"));
  ASSERT_GE(F.size(), 548u);
  const String Field(F.begin() + 16, F.begin() + 526);
  EXPECT_EQ(Field.substr(0, Field.find("\r\n")), "Refused: " + Words);
}

// The same group recording interrupted by two failing reads, the first sets of every
// program started after them damaged: the first profile of a program is judged as
// every other, so those groups are refused and told (both channels each), none kept.
TEST_F(Damaged_Group, DamagedFirstSetsAfterARecoveryAreRefused) {
  Model = 5000;
  Fresh_Program_Directory("prog_5000_damaged_first_sets");
  TRecording_Settings_Kept Settings_Kept;
  constexpr int Damaged = 3;
  // Sets damaged in the program that recorded to the end (the last one).
  auto Made = std::make_shared<std::map<int, int>>();
  int Refused = -1, Kept = -1;
  Steps = {
      Press_In_Menu(10, "Btn_Mode_Simul_In_Group", Mark),
      [&, this] {
        if (!Acquiring_Since(Mark) || (KEL5000_Mod_Fct1 & 15) != 1 || Caption("Btn_Recorder_Record") != "Record")
          return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&, this] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 20) return false;
        auto* A = Bridge->A.get();  // the producer lives in the chip: no owning capture
        const int Boot_At_Fault = A->Boot().Count;
        auto Noise = std::make_shared<std::mt19937>(5u);
        A->Producer = [A, Real = A->Producer, Boot_At_Fault, Made, Noise](const D2xx::TDsp_Setup& S, int No) {
          D2xx::TBytes P = Real(S, No);
          const int Boot = A->Boot().Count;
          if (Boot > Boot_At_Fault && (*Made)[Boot] < Damaged) {
            ++(*Made)[Boot];
            for (auto& B : P) B = static_cast<std::uint8_t>((*Noise)() & 0xFF);
          }
          return P;
        };
        Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
        return true;
      },
      [&, this] {
        if (Pause == 0 || Show_Info_In_Progress || !Visible("Btn_Recorder_Store")) return false;
        Refused = Damaged_Profiles::Refused_Held();
        Kept = Damaged_Profiles::Kept_Records();
        return true;
      },
  };
  Run();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_FALSE(Made->empty()) << "no program started after the failing reads";
  EXPECT_EQ(0, Kept) << "a damaged group kept";
  int Made_In_All = 0;
  for (const auto& [Boot, N] : *Made) Made_In_All += N;
  EXPECT_GE(Refused, 2 * Damaged) << "the first sets of the program that recorded on, both channels each";
  EXPECT_LE(Refused, 2 * Made_In_All) << "good groups refused";
  EXPECT_EQ(0, Refused % 2) << "whole groups";
}

}  // namespace

namespace {

using namespace Orva_Data;
using namespace Delivered_Profiles;

// Model 3010, one channel: what the recording says of its damaged profiles (kept, their
// time stamps mended) follows the records the memory holds when it is stored, whatever
// came between: a new acquisition after them, a recovery, a live display's ring turning
// over. The records are recognised here by their bytes, those of the profiles the
// instrument damaged.
class Damage_Note : public Damage_Fixture {
 protected:
  TRecording_Settings_Kept Settings_Kept;
  std::shared_ptr<TDelivered_Log> Log = std::make_shared<TDelivered_Log>();
  std::vector<std::vector<bool>> Held;  // by block and record: one the instrument damaged
  int Damaged_Held = 0;

  // The records of the blocks in memory whose bytes are those of a damaged profile.
  void See_Memory() {
    Held.clear();
    Damaged_Held = 0;
    for (int b = 1; b <= Uti::Nb_Blocks(); ++b) {
      Held.emplace_back();
      const TBlock_Info& B = Block_Info[static_cast<std::size_t>(b)];
      const std::uint8_t* P = B.Start_Address;
      for (int i = 0; P != nullptr && i < B.Nb_Profiles && P + Profile_Record::Min_Record_Length - 1 <= B.End_Address;
           ++i) {
        const int L = Profile_Record::Get_U16(P);
        if (L < Profile_Record::Min_Record_Length) break;
        bool Damaged = false;
        for (const TDelivered& D : Log->All) {
          if (!D.Damaged || D.Bytes.size() < 22) continue;
          const std::size_t N = std::min<std::size_t>(Profile_Record::Get_U16(P + 2), D.Bytes.size() - 6);
          if (N >= 16 && std::equal(P + 5, P + 5 + N, D.Bytes.begin())) Damaged = true;
        }
        Held.back().push_back(Damaged);
        Damaged_Held += Damaged ? 1 : 0;
        P += L;
      }
    }
  }
  // Steps: once stopped or paused with "Do store", the memory seen, the operator's
  // comment typed, stored as Name.
  void Store_With_Comment(const String& Name) {
    Steps.push_back([this] {
      if (Pause == 0 || !Visible("Btn_Recorder_Store") || Show_Info_In_Progress) return false;
      See_Memory();
      Get<TMemo>("Memo_Comments")->SetText("operator line");
      Press("Btn_Recorder_Store");
      return true;
    });
    for (auto& S : Stored_As(Name)) Steps.push_back(S);
  }
  // The file's comment: the note on the damaged records held, then the operator's line.
  void Expect_Note_Of_Held(const String& Name) {
    const std::vector<std::uint8_t> F = File_Bytes(ResolvePath(Root.path().toStdString() + "/" + Name + ".bdd"));
    ASSERT_GE(F.size(), 548u);
    String Field(F.begin() + 16, F.begin() + 526);
    Field.resize(Field.find_last_not_of('\0') + 1);
    const String Words = Kept_Words(Held);
    EXPECT_EQ((Words.empty() ? String() : "Damaged: " + Words + "\r\n") + "operator line\r\n", Field);
  }
  // A step: Record, with Count profiles damaged From profiles after it.
  std::function<bool()> Record_With_Damage(int From, int Count) {
    return [this, From, Count] {
      if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
      Install_Producer(Log, From, Count, 9u);
      Press("Btn_Recorder_Record");
      return true;
    };
  }
};

// Record, 20 damaged, Stop, "New acquisition", Record, Stop, Do store: block 1's
// damaged records are still held and stored, and named.
TEST_F(Damage_Note, KeptAfterANewAcquisitionAndNamed) {
  Steps = {
      Blocks_Of(100, Mark),
      Record_With_Damage(5, 20),
      Press_When([this] { return Caption("Btn_Recorder_Record") == "Stop" && No_Profile_In_Block >= 40; },
                 "Btn_Recorder_Record"),
      Press_When([this] { return Pause != 0 && Caption("Btn_Recorder_Pause") == "New acquisition"; },
                 "Btn_Recorder_Pause"),
      Press_When([this] { return Pause == 0 && No_Block == 2 && Caption("Btn_Recorder_Record") == "Record"; },
                 "Btn_Recorder_Record"),
      Press_When([this] { return Caption("Btn_Recorder_Record") == "Stop" && No_Profile_In_Block >= 10; },
                 "Btn_Recorder_Record"),
  };
  Store_With_Comment("kept");
  Run();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_EQ(2u, Held.size());
  EXPECT_EQ(20, Damaged_Held) << "the damaged profiles recorded in block 1";
  EXPECT_EQ(std::vector<bool>(Held[1].size(), false), Held[1]);
  Expect_Note_Of_Held("kept");
}

// Damaged profiles, then two failing reads while recording: the note counts the
// damaged records the recording holds, in the block they are in, none twice.
TEST_F(Damage_Note, ARecoveryAfterDamageTellsTheRecordsHeld) {
  Steps = {
      Blocks_Of(200, Mark),
      Record_With_Damage(5, 20),
      [this] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < 40) return false;
        Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
        return true;
      },
      Press_When(
          [this] {
            return std::count(Messages.begin(), Messages.end(), "The current block will be closed") >= 2 &&
                   !Show_Info_In_Progress && Inside_Run_Acquisition && No_Block >= 2 && No_Profile_In_Block > 10 &&
                   Caption("Btn_Recorder_Record") == "Stop";
          },
          "Btn_Recorder_Record"),
  };
  Store_With_Comment("recovered");
  Run();
  ASSERT_EQ(Step, Steps.size());
  EXPECT_EQ(20, Damaged_Held) << "the damaged profiles recorded before the failing reads";
  Expect_Note_Of_Held("recovered");
}

// A live display damaged, then paused after Extra more profiles, Do store: the ring of
// 100 records holds some of the damaged ones (named) or, turned over past them, none
// (nothing told).
class Damage_Note_Ring : public Damage_Note, public ::testing::WithParamInterface<int> {};

TEST_P(Damage_Note_Ring, ALiveDisplayTellsTheDamageItsRingStillHolds) {
  const int Extra = GetParam();
  Steps = {
      Blocks_Of(100, Mark),
      [this] {
        if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
        Install_Producer(Log, 5, 20, 9u);
        return true;
      },
      Press_When([this, Extra] { return Log->All.size() >= static_cast<std::size_t>(25 + Extra); },
                 "Btn_Recorder_Pause"),
  };
  Store_With_Comment("live");
  Run();
  ASSERT_EQ(Step, Steps.size());
  if (Extra > 150)
    EXPECT_EQ(0, Damaged_Held) << "the ring turned past the damaged profiles";
  else
    EXPECT_EQ(20, Damaged_Held) << "the ring holds the damaged profiles";
  Expect_Note_Of_Held("live");
}

INSTANTIATE_TEST_SUITE_P(Turns, Damage_Note_Ring, ::testing::Values(30, 400));

}  // namespace
