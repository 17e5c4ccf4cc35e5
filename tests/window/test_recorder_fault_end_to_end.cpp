// A single-beam recording interrupted by USB errors the program recovers from, end to
// end on the virtual models 3000 and 3010: the block of the fault keeps every profile
// recorded before the error, the recording goes on in a new block, and the store
// writes every block. The virtual instrument stamps its n-th profile n ms after its
// start, so what each block must hold is known from the time stamps the instrument
// delivered into memory: consecutive milliseconds from the first record of the
// block to the newest one delivered before the error (or before Stop).
#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/Kel_Init.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Profile_Record.h"
#include "tests/files/recording_reader.h"
#include "tests/window/block_stamps.h"
#include "tests/window/recording_run_fixture.h"

namespace {

using namespace Orva_Data;
namespace RR = Recording_Reader;

struct TFault_Case {
  int Model;
  int Failing_Reads;  // one after the other, each recovered
};

class Recorder_Fault : public Recording_Run_Fixture, public ::testing::WithParamInterface<TFault_Case> {};

TEST_P(Recorder_Fault, EveryBlockKeepsWhatWasRecordedInIt) {
  const TFault_Case C = GetParam();
  Model = C.Model;
  constexpr int Before_Fault = 10, After_Fault = 12;
  int Mark = 0;
  std::vector<std::uint32_t> At_Fault, At_Stop;
  Integer Block_At_Stop = 0;
  std::map<int, int> Counted;  // memory's count of each block at the store
  // The first recovery's message, shown before the recorder closes the block: what
  // block 1 held when the read failed.
  On_Message = [&] {
    if (At_Fault.empty() && Get<TLabel>("Lbl_Info_Msg1")->Caption() == "The current block will be closed")
      At_Fault = Delivered_In_Block(1);
  };
  Steps = {
      Blocks_Of(200, Mark),
      [&] {
        if (!Acquiring_Since(Mark) || Caption("Btn_Recorder_Record") != "Record") return false;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Caption("Btn_Recorder_Record") != "Stop" || No_Profile_In_Block < Before_Fault) return false;
        Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, C.Failing_Reads);
        return true;
      },
      [&] {
        // Recovered, recording in a new block, which has taken a few profiles.
        if (std::count(Messages.begin(), Messages.end(), "The current block will be closed") < C.Failing_Reads ||
            Show_Info_In_Progress || Caption("Btn_Recorder_Record") != "Stop" || No_Block < 2 ||
            Delivered_In_Block(No_Block).size() < static_cast<std::size_t>(After_Fault))
          return false;
        At_Stop = Delivered_In_Block(No_Block);
        Block_At_Stop = No_Block;
        Press("Btn_Recorder_Record");
        return true;
      },
      [&] {
        if (Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
        for (int b = 1; b <= Uti::Nb_Blocks(); ++b) Counted[b] = Block_Info[static_cast<std::size_t>(b)].Nb_Profiles;
        Press("Btn_Recorder_Store");
        return true;
      },
      [&] {
        if (!Visible("Pnl_Store")) return false;
        Mark = Restarts;
        Store_With_Exports(Root.path().toStdString(), "fault");
        return true;
      },
      [&] { return !Visible("Pnl_Store") && Acquiring_Since(Mark) && Pause == 0; },
  };
  Run();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_EQ(Block_At_Stop, 2) << "each failing read that met a block of no whole record gives it up";
  ASSERT_GE(At_Fault.size(), static_cast<std::size_t>(Before_Fault));
  const RR::TData_File F = RR::Read_Data_File(Path("fault.BDD"), Model);
  ASSERT_TRUE(F.Whole);
  std::map<int, std::vector<std::uint32_t>> Stored;  // block -> stamps, file order
  for (const RR::TRecord& R : F.Profiles) Stored[R.Block].push_back(R.Stamp);
  ASSERT_EQ(Stored.size(), 2u) << "the file holds both blocks";
  // The stamps are stored from the recording's origin, the first record of block 1.
  const auto From_Origin = [&](std::vector<std::uint32_t> S) {
    for (std::uint32_t& s : S) s -= At_Fault.front();
    return S;
  };
  EXPECT_EQ(Stored[1], From_Origin(At_Fault)) << "the block of the fault keeps every profile recorded before it";
  // The new block holds what was recorded until Stop (its stamps taken from the
  // instrument started again).
  ASSERT_FALSE(Stored[2].empty());
  std::vector<std::uint32_t> Consecutive;
  for (std::size_t i = 0; i < At_Stop.size(); ++i) Consecutive.push_back(Stored[2].front() + 10 * static_cast<std::uint32_t>(i));
  EXPECT_EQ(Stored[2], Consecutive) << "the new block holds what was recorded until Stop";
  EXPECT_EQ(Counted[1], static_cast<int>(At_Fault.size()));
  EXPECT_EQ(Counted[2], static_cast<int>(At_Stop.size()));
  EXPECT_GT(Stored[2].front(), Stored[1].back());
}

INSTANTIATE_TEST_SUITE_P(Models, Recorder_Fault,
                         ::testing::Values(TFault_Case{3000, 1}, TFault_Case{3000, 2}, TFault_Case{3010, 1}, TFault_Case{3010, 2}),
                         [](const ::testing::TestParamInfo<TFault_Case>& I) {
                           return "Model" + std::to_string(I.param.Model) + "_FailingReads" +
                                  std::to_string(I.param.Failing_Reads);
                         });


// ---------------------------------------------------------------- the recorder bar after a recovery

class Recorder_Recovery : public Recording_Run_Fixture {
 protected:
  int Mark = 0;
  // A step: two reads fail one after the other once Ready holds; each is recovered.
  std::function<bool()> Two_Reads_Fail(std::function<bool()> Ready) {
    return [this, Ready] {
      if (!Ready()) return false;
      Bus().Fail("FT_Read", D2xx::FT_IO_ERROR, 2);
      return true;
    };
  }
  // Both recoveries are over: their messages answered, the acquisition going on.
  bool Recovered() const {
    return std::count(Messages.begin(), Messages.end(), "The current block will be closed") >= 2 &&
           !Show_Info_In_Progress && Inside_Run_Acquisition && Execution_Code == 0 && No_Profile_In_Block > 10;
  }
};

// A recording stopped, "New acquisition", recorded again, interrupted by two failing
// reads and going on in a new block, stopped: the bar offers the removal of the
// current block (blocks 1 and 2 are kept before it), which takes that block alone.
TEST_F(Recorder_Recovery, StopAfterARecoveryOffersTheRemovalOfTheCurrentBlock) {
  std::vector<Integer> Counts_Before;
  int Silent_From = 0;
  Steps = {
      Blocks_Of(200, Mark),
      // The live display's ring turns before Record: the memory after the recording
      // holds its older records (of block 1).
      Press_When(
          [this] {
            return Acquiring_Since(Mark) && Caption("Btn_Recorder_Record") == "Record" && Block_Buffer_Profile_Full;
          },
          "Btn_Recorder_Record"),
      Press_When([this] { return Caption("Btn_Recorder_Record") == "Stop" && No_Profile_In_Block >= 20; },
                 "Btn_Recorder_Record"),
      // Stopped: block 1 alone offers no removal; "New acquisition".
      Press_When(
          [this] {
            if (Pause == 0 || Caption("Btn_Recorder_Pause") != "New acquisition" || Execution_Code != 0) return false;
            EXPECT_FALSE(Visible("Btn_Recorder_RemoveBlock")) << "block 1 alone offers a removal";
            return true;
          },
          "Btn_Recorder_Pause"),
      Press_When(
          [this] {
            return Pause == 0 && No_Block == 2 && Caption("Btn_Recorder_Record") == "Record" && Execution_Code == 0;
          },
          "Btn_Recorder_Record"),
      Two_Reads_Fail([this] { return Caption("Btn_Recorder_Record") == "Stop" && No_Profile_In_Block >= 10; }),
      // Stop while the acquisition waits for the instrument's next profile (as it
      // mostly does): the place of the next record holds the ring's older records.
      [&] {
        if (!Recovered() || Caption("Btn_Recorder_Record") != "Stop" || No_Block < 3) return false;
        Board->Fall_Silent(600'000);
        Silent_From = Pumps;
        return true;
      },
      [&] {
        if (Pumps < Silent_From + 200) return false;
        Press("Btn_Recorder_Record");
        Board->Fall_Silent(0);
        return true;
      },
      [&] {
        if (Pause == 0 || Caption("Btn_Recorder_Pause") != "New acquisition" || Execution_Code != 0) return false;
        EXPECT_EQ(No_Block, 3);
        EXPECT_TRUE(Visible("Btn_Recorder_RemoveBlock")) << "no removal offered over blocks 1 and 2";
        EXPECT_EQ(Caption("Btn_Recorder_RemoveBlock"), "Remove current block");
        for (int B = 1; B <= Uti::Nb_Blocks(); ++B) Counts_Before.push_back(Block_Info[static_cast<std::size_t>(B)].Nb_Profiles);
        Press("Btn_Recorder_RemoveBlock");  // its question answered "Confirm"
        return true;
      },
      [&] {
        if (Uti::Nb_Blocks() != 2 || Execution_Code != 0 || !Inside_Run_Acquisition) return false;
        EXPECT_EQ(No_Block, 2);
        const std::vector<Integer> Kept(Counts_Before.begin(), Counts_Before.begin() + 2);
        EXPECT_EQ(std::vector<Integer>({Block_Info[1].Nb_Profiles, Block_Info[2].Nb_Profiles}), Kept)
            << "the removal took another block than the current one";
        return true;
      },
  };
  Run();
}

// The stamps (0.1 ms) of every whole record in block N's span, in memory order: what
// a live display's ring holds, the newest records before the oldest once it has turned.
std::vector<std::uint32_t> Ring_In_Memory_Order(int N) {
  const TBlock_Info& I = Block_Info[static_cast<std::size_t>(N)];
  std::vector<std::uint32_t> Stamps;
  for (const std::uint8_t* P = I.Start_Address;
       P != nullptr && P + Profile_Record::Min_Record_Length - 1 <= I.End_Address;) {
    const int L = Profile_Record::Get_U16(P);
    if (L < Profile_Record::Min_Record_Length || P + L - 1 > I.End_Address || Profile_Record::Get_U16(P + L - 2) != L)
      break;
    Stamps.push_back(RR::U32(P + L - 12));
    P += L;
  }
  return Stamps;
}

// The live display (nothing recorded), its ring turned, interrupted by two failing
// reads: the ring is closed as block 1 and the display goes on in block 2, under a bar
// that offers to store it. Exit asks before it goes; "Do store" writes it, block 1
// holding the ring's records in time order from its oldest.
TEST_F(Recorder_Recovery, ALiveDisplayRecoveredKeepsItsRingToStore) {
  constexpr int Ring = 200;
  std::vector<std::uint32_t> At_Fault;  // block 1's ring as the read failed, memory order
  On_Message = [&] {
    if (At_Fault.empty() && Get<TLabel>("Lbl_Info_Msg1")->Caption() == "The current block will be closed")
      At_Fault = Ring_In_Memory_Order(1);
  };
  Steps = {
      Blocks_Of(Ring, Mark),
      Two_Reads_Fail([this] {
        return Acquiring_Since(Mark) && Caption("Btn_Recorder_Record") == "Record" && Block_Buffer_Profile_Full &&
               No_Profile_In_Block > Ring / 4;
      }),
      [this] {
        if (!Recovered()) return false;
        EXPECT_EQ(Text("Lbl_Block_No"), "Block : 2");
        EXPECT_TRUE(Visible("Btn_Recorder_Pause"));
        EXPECT_EQ(Caption("Btn_Recorder_Pause"), "Pause");
        EXPECT_TRUE(Visible("Btn_Recorder_Store")) << "no \"Do store\" for the ring kept";
        EXPECT_EQ(Caption("Btn_Recorder_Store"), "Do store");
        EXPECT_EQ(Caption("Btn_Recorder_ClearAll"), "Clear and restart");
        EXPECT_FALSE(Visible("Btn_Recorder_RemoveBlock"));
        EXPECT_TRUE(Kel_Init::Recording_Held());
        // Exit, its question answered "Cancel": the program goes on.
        Messages.clear();
        Panel_Answer = 2;
        Press("Btn_Exit");
        Panel_Answer = 1;
        EXPECT_EQ(Messages, std::vector<String>{"This will remove all the data"});
        EXPECT_NE(Execution_Code, 1) << "Exit let the ring go unasked";
        Press("Btn_Recorder_Store");
        return true;
      },
  };
  for (auto& S : Store_Panel_Accepted("ring")) Steps.push_back(std::move(S));
  Run();
  ASSERT_EQ(Step, Steps.size());
  ASSERT_EQ(At_Fault.size(), static_cast<std::size_t>(Ring)) << "the ring had not turned whole";
  ASSERT_FALSE(std::is_sorted(At_Fault.begin(), At_Fault.end())) << "the ring had not turned";
  std::vector<std::uint32_t> Expected = At_Fault;
  std::sort(Expected.begin(), Expected.end());
  const std::uint32_t Oldest = Expected.front();
  for (std::uint32_t& S : Expected) S -= Oldest;
  const RR::TData_File F = RR::Read_Data_File(Root.path().toStdString() + "/ring.BDD", Model);
  ASSERT_TRUE(F.Whole);
  std::map<int, std::vector<std::uint32_t>> Stored;  // block -> stamps, file order
  for (const RR::TRecord& R : F.Profiles) Stored[R.Block].push_back(R.Stamp);
  EXPECT_EQ(Stored.size(), 2u) << "the file holds the ring and the display after it";
  EXPECT_EQ(Stored[1], Expected) << "block 1 is not the ring in time order";
}

}  // namespace
