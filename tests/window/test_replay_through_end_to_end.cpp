// The continuous replay of a file whose time stamps jump and go back reaches its last
// record at its pace, end to end: the real window on the engine's simulation of a model
// 5000, a file read with File > "Get data file", replayed over "All blocks" in real
// time on a virtual clock. The file is what earlier versions stored after a recovery
// (the blocks after it kept the instrument's counter: 38 s ahead though the whole run
// took a second) and what an instrument started again gives (a block before the
// recording's origin, its stamps below 0 wrapped round the 32-bit count).
#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>

#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Profile_Record.h"
#include "tests/files/bdd_fixture.h"
#include "tests/window/end_to_end_fixture.h"

using namespace Orva_Data;

namespace {

constexpr int Gates = 100;
constexpr int Per_Block = 10;
constexpr Int64 kMs = 1'000'000;

// Stamps (0.1 ms) of the first record of blocks 1 to 4; each block's records 1 ms apart.
constexpr std::int64_t Block_Start[] = {0, 100, 384140, -1000};

class Replay_Through : public End_To_End {
 protected:
  ScopedVirtualClock Clock{10'000 * kMs};
  Replay_Through() { Clock.SetStepPerRead(1000); }

  void Write_File() {
    Bdd_Fixture::TFile_Spec S = Bdd_Fixture::Current_File(16, "14", 0);
    S.Depth = {Bdd_Fixture::Depth_Record(Gates, 1)};
    for (unsigned b = 1; b <= std::size(Block_Start); ++b)
      for (int i = 0; i < Per_Block; ++i)
        S.Profiles.push_back(Bdd_Fixture::Velocity_Record(
            Gates, static_cast<std::uint32_t>(Block_Start[b - 1] + 10 * i), b, 1));
    const Bdd_Fixture::Bytes F = Bdd_Fixture::Build(S);
    QFile Out(Dir.filePath("jumps.bdd"));
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(reinterpret_cast<const char*>(F.data()), static_cast<qint64>(F.size()));
  }
  static const std::uint8_t* First_Record() { return Block_Info[1].Start_Address; }
  static const std::uint8_t* First_Of_Block(int B) { return Block_Info[static_cast<std::size_t>(B)].Start_Address; }
  static const std::uint8_t* Last_Record() {
    const TBlock_Info& B = Block_Info[std::size(Block_Start)];
    return B.End_Address + 1 - Profile_Record::Get_U16(B.End_Address - 1);
  }
};

// One turn of the replay in real time from the first record to the last: the jump of
// 38 s holds it for the 10 s the pace allows at most, the block before the origin is a
// stamp that went back (1 ms), and every other step is the 1 ms between the records.
// On the next turn, "User's defined" pressed while the jump holds the replay: it goes
// on at once, at the chosen pace, to the last record.
TEST_F(Replay_Through, ReachesItsLastRecordAtItsPace) {
  Write_File();
  int Mark = 0;
  Int64 Turn_From = 0, Pressed_At = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Data_Read_Directory = Dir.path().toStdString();
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [&] {
        if (!Ctl("Pnl_GetFile")->Visible()) return false;
        Pick_File(Dir.path().toStdString(), "jumps.bdd");
        Mark = Restarts;
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      // Replaying: all blocks, the chosen pace 2 ms, then real time again.
      [&] {
        if (!(Cine_Mode && Acquiring_Since(Mark))) return false;
        EXPECT_EQ(Nb_Blocks_On_File, static_cast<Integer>(std::size(Block_Start)));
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
        if (Ptr_Mem_Pro != Last_Record()) return false;
        const Int64 Took = Clock.Now() - Turn_From;
        constexpr int Steps_Taken = static_cast<int>(std::size(Block_Start)) * Per_Block - 2;  // to the last but one's wait
        EXPECT_GE(Took, 10'000 * kMs) << "the jump of 38 s holds the replay for 10 s";
        EXPECT_LT(Took, (10'000 + Steps_Taken * 5) * kMs) << "a turn took " << Took / kMs << " ms";
        return true;
      },
      // The next turn, held by the jump: the operator chooses his pace.
      [&] {
        if (Ptr_Mem_Pro != First_Record()) return false;
        return true;
      },
      [&] {
        if (Ptr_Mem_Pro != First_Of_Block(3) || Pause != 0) return false;
        Pressed_At = Clock.Now();
        Press("Btn_Cinema_UserTime");
        return true;
      },
      [&] {
        if (Ptr_Mem_Pro != Last_Record()) return false;
        const Int64 Took = Clock.Now() - Pressed_At;
        EXPECT_LT(Took, 2 * Per_Block * 7 * kMs) << "after the change of pace the replay took " << Took / kMs << " ms";
        Mark = Restarts;
        Click("Btn_Cimena_Exit");
        return true;
      },
      [&] { return !Cine_Mode && Acquiring_Since(Mark); },
  };
  Run();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

}  // namespace
