// The continuous replay of files whose time stamps jump and go back reaches the last
// record at its pace, end to end: the real window on the engine's simulation of a model
// 5000, a file read with File > "Get data file" and replayed in real time on a virtual
// clock. A file of an earlier version stored after a recovery (the blocks after it kept
// the instrument's counter: 38 s ahead though the whole run took a second), blocks of an
// instrument started again (before the recording's origin, their stamps below 0 wrapped
// round the 32-bit count), a gap inside a block; and a recording of one block whose
// first profiles were pre-recorded (before its origin), which the replay turns round.
#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>
#include <vector>

#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "tests/files/bdd_fixture.h"
#include "tests/window/end_to_end_fixture.h"

using namespace Orva_Data;

namespace {

constexpr int Gates = 100;
constexpr Int64 kMs = 1'000'000;

// A block of the file: its records' stamps (0.1 ms).
using TStamps = std::vector<std::int64_t>;
TStamps Every_Ms(std::int64_t From, int N) {
  TStamps S;
  for (int i = 0; i < N; ++i) S.push_back(From + 10 * i);
  return S;
}
TStamps Then(TStamps A, const TStamps& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Blocks 1 and 2 from 0 ms (2 the block of a fault), block 3 at 38,414 ms (the counter
// an earlier version kept after the recovery), block 4 100 ms before the origin (the
// instrument started again) with a gap of 15 s after its fifth record.
const std::vector<TStamps> Jumps = {Every_Ms(0, 10), Every_Ms(100, 10), Every_Ms(384140, 10),
                                    Then(Every_Ms(-1000, 5), Every_Ms(149000, 5))};

class Replay_Through : public End_To_End {
 protected:
  ScopedVirtualClock Clock{10'000 * kMs};
  Replay_Through() { Clock.SetStepPerRead(1000); }

  void Write_File(const char* Name, const std::vector<TStamps>& Blocks) {
    Bdd_Fixture::TFile_Spec S = Bdd_Fixture::Current_File(16, "14", 0);
    S.Depth = {Bdd_Fixture::Depth_Record(Gates, 1)};
    for (unsigned b = 1; b <= Blocks.size(); ++b)
      for (const std::int64_t T : Blocks[b - 1])
        S.Profiles.push_back(Bdd_Fixture::Velocity_Record(Gates, static_cast<std::uint32_t>(T), b, 1));
    const Bdd_Fixture::Bytes F = Bdd_Fixture::Build(S);
    QFile Out(Dir.filePath(Name));
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(reinterpret_cast<const char*>(F.data()), static_cast<qint64>(F.size()));
  }
  // Steps: the file read with File > "Get data file" and replayed.
  void Read(const char* Name) {
    Steps = {[this] {
               if (!Acquiring_Since(0)) return false;
               Data_Read_Directory = Dir.path().toStdString();
               Menu("Btn_Menu_File", "Btn_Get_File");
               return true;
             },
             [this, Name] {
               if (!Ctl("Pnl_GetFile")->Visible()) return false;
               Pick_File(Dir.path().toStdString(), Name);
               Mark = Restarts;
               Click("Btn_Pnl_GetFile_Accept");
               return true;
             }};
  }
  // Steps: "Measure", back to the instrument.
  void Measure() {
    Steps.insert(Steps.end(), {[this] {
                                 Mark = Restarts;
                                 Click("Btn_Cimena_Exit");
                                 return true;
                               },
                               [this] { return !Cine_Mode && Acquiring_Since(Mark); }});
  }
  bool Replaying() { return Cine_Mode && Acquiring_Since(Mark); }
  static const std::uint8_t* First_Record() { return Block_Info[1].Start_Address; }
  static const std::uint8_t* Record(int Block, int n) {
    const std::uint8_t* P = Block_Info[static_cast<std::size_t>(Block)].Start_Address;
    for (int i = 1; i < n; ++i) P += Profile_Record::Get_U16(P);
    return P;
  }
  int Mark = 0;
};

// One turn of the replay in real time over all blocks from the first record to the last:
// the blocks follow each other without a wait, whatever their stamps; the gap of 15 s
// inside block 4 holds the replay for the 10 s the pace allows at most; every other
// step is the 1 ms between the records. On the next turn, "User's defined" pressed while
// the gap holds the replay: it goes on at once, at the chosen pace, to the last record.
TEST_F(Replay_Through, ReachesItsLastRecordAtItsPace) {
  Write_File("jumps.bdd", Jumps);
  const int Records = 40;
  Int64 Turn_From = 0, Pressed_At = 0;
  Read("jumps.bdd");
  Steps.insert(
      Steps.end(),
      {// Replaying: all blocks, the chosen pace 2 ms, then real time again.
       [&] {
         if (!Replaying()) return false;
         EXPECT_EQ(Nb_Blocks_On_File, static_cast<Integer>(Jumps.size()));
         Press_To("Btn_Cinema_All_Blocks_Selected", true);
         Press("Btn_Cinema_UserTime");
         Type("Btn_Cinema_UserTime_Value", 2);
         Press("Btn_Cinema_RealTime");
         EXPECT_EQ(Cine_Run_Mode & 12, 12);
         EXPECT_EQ(Cine_Waiting_Time, 2);
         return true;
       },
       // A turn from its first record.
       [&] {
         if (Ptr_Mem_Pro != First_Record()) return false;
         Turn_From = Clock.Now();
         return true;
       },
       [&] {
         if (Ptr_Mem_Pro != Record(4, 10)) return false;
         const Int64 Took = Clock.Now() - Turn_From;
         EXPECT_GE(Took, 10'000 * kMs) << "the gap of 15 s inside block 4 holds the replay for 10 s";
         EXPECT_LT(Took, (10'000 + Records * 5) * kMs) << "a turn took " << Took / kMs << " ms";
         return true;
       },
       // The next turn, held by the gap: the operator chooses his pace.
       [&] { return Ptr_Mem_Pro == First_Record(); },
       [&] {
         if (Ptr_Mem_Pro != Record(4, 6) || Pause != 0) return false;
         Pressed_At = Clock.Now();
         Press("Btn_Cinema_UserTime");
         return true;
       },
       [&] {
         if (Ptr_Mem_Pro != Record(4, 10)) return false;
         const Int64 Took = Clock.Now() - Pressed_At;
         // The wait sees the change within a slice of it (50 ms), then 4 steps of 2 ms.
         EXPECT_LT(Took, 200 * kMs) << "after the change of pace the replay took " << Took / kMs << " ms";
         return true;
       }});
  Measure();
  Run();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// A recording of one block, its first 30 profiles pre-recorded (before its origin),
// 10 ms apart: the replay turns round from the last record to the first, a stamp that
// went back, at once; a whole turn takes the recording's 390 ms.
TEST_F(Replay_Through, TurnsRoundAPreRecordedBlockAtItsPace) {
  TStamps Block;
  for (int n = 1; n <= 40; ++n) Block.push_back(100 * (n - 31));  // profile 31 at the origin
  Write_File("pre.bdd", {Block});
  Int64 Turn_From = 0;
  Read("pre.bdd");
  Steps.insert(Steps.end(), {[&] {
                               if (!Replaying()) return false;
                               EXPECT_EQ(Cine_Run_Mode & 12, 12) << "the replay starts in real time";
                               return true;
                             },
                             [&] {
                               if (Ptr_Mem_Pro != Record(1, 2)) return false;
                               Turn_From = Clock.Now();
                               return true;
                             },
                             [&] { return Ptr_Mem_Pro == Record(1, 1); },
                             [&] {
                               if (Ptr_Mem_Pro != Record(1, 2)) return false;
                               const Int64 Took = Clock.Now() - Turn_From;
                               EXPECT_GE(Took, 390 * kMs);
                               EXPECT_LT(Took, 600 * kMs) << "a turn took " << Took / kMs << " ms";
                               return true;
                             }});
  Measure();
  Run();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

}  // namespace
