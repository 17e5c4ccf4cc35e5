// The seeded walk over the operator's modes (tests/window/mode_walk.h): a few fixed
// seeds on every model in the suite, and the longer run the environment asks for.
//
// After every action, once the window has answered:
//  - the current channel is one the model has (channel 10 only in VIZ 2D/3D, whose
//    parameters it holds on the models 3000, 3010 and 4000);
//  - the channels the action did not touch keep their parameter blocks;
//  - the status bar, the side panel and the plots show one mode, the one in force;
//  - after Exit and a start nothing is refused, and the start is in the state Exit
//    stored: the channel acquired, its set, every other channel's block, the VIZ
//    mode where the model keeps it, the multiplexer stopped.
// After every store: each block in memory counts the records its span holds, time
// goes forward inside it, the file holds what memory held record for record, the file
// is offered by the file panel and replays as it was stored, the replay runs at a
// fast pace through to the file's last record (a replay reads the newest file not yet
// replayed through), and stored again from the replay it is the same file outside the
// words the store refreshes. A recording of
// the multiplexer's sequences the walk set up (each channel its own profile count and
// gates, a fault inside the sequences more often than not) holds, in the file, every
// sequence set up with every channel's run once, of its count, in turn from the start
// channel (a fault may end a block between two runs, never keep a run it cut beside
// the run measured again); or the operator was told that sequences are incomplete. A recording of the model 4000's simultaneous run the walk
// set up (a fault inside it more often than not) holds as many records as it was set
// to, in whole profile sets, each block taking every included channel in turn from the
// first; or the operator was told that it is incomplete. A recording of the model
// 5000's group ("Simultaneous inside a group") that fills its block holds the block's
// whole groups, each under one time stamp. Inside these recordings the instrument
// falters (a recovery, or 20 profiles of random bytes, time stamps too), and now and
// then fails once the recorder has paused by itself: after that recovery every
// channel keeps its parameter block and the same recording, made again, is checked
// as the first. Profiles of random bytes are refused and the operator told, or their
// number is said in the review and in the file's first comment line. In every file a
// block that goes on after a fault starts after the last record of the block before,
// and no record follows the one before by more than the platform time since the
// program started (or the longest emission period).
#include <cstdio>

#include "tests/window/mode_walk.h"
#include "tests/window/mode_walk_checks.h"
#include "tests/window/mode_walk_replay.h"
#include "tests/window/mode_walk_restart.h"
#include "tests/window/mode_walk_simultaneous.h"
#include "tests/window/mode_walk_steps.h"

namespace Mode_Walk_Test {

class Mode_Walk_Of_A_Model : public Mode_Walk, public ::testing::WithParamInterface<TWalk_Case> {};

TEST_P(Mode_Walk_Of_A_Model, EveryStepLeavesOneWholeMode) {
  const TWalk_Case C = GetParam();
  Walk(C.Model, C.Seed, C.Actions);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mode_Walk_Of_A_Model,
                         ::testing::Values(TWalk_Case{3000, 1, 40}, TWalk_Case{3010, 1, 40}, TWalk_Case{4000, 1, 40},
                                           TWalk_Case{5000, 1, 40}, TWalk_Case{3000, 2, 40}, TWalk_Case{3010, 2, 40},
                                           TWalk_Case{4000, 2, 40}, TWalk_Case{5000, 2, 40}, TWalk_Case{3000, 3, 40},
                                           TWalk_Case{3010, 3, 40}, TWalk_Case{4000, 3, 40}, TWalk_Case{5000, 3, 40},
                                           // ends on the replay of a VIZ 3D recording of three records
                                           TWalk_Case{3000, 112, 48},
                                           // multiplexers set up and run, one recorded at once
                                           // with a silent DSP inside and the link dropped once
                                           // its sequences paused (action 16)
                                           TWalk_Case{3010, 255, 40},
                                           // on the 4000, simultaneous recordings: the link
                                           // dropped once one paused (action 35), failing writes
                                           // inside one (action 39); on the 5000, sequences with
                                           // 20 profiles of random bytes inside (action 2) and
                                           // failing reads once they paused (action 39)
                                           TWalk_Case{4000, 410, 40}, TWalk_Case{5000, 300, 44},
                                           // on the 4000, sequences with the link dropped inside
                                           // and again once they paused (action 17), a
                                           // simultaneous recording with failing reads inside
                                           // (action 22)
                                           TWalk_Case{4000, 202, 40}),
                         [](const ::testing::TestParamInfo<TWalk_Case>& I) {
                           return "Model" + std::to_string(I.param.Model) + "Seed" + std::to_string(I.param.Seed);
                         });

// The longer run, asked for by ORVA_MODE_WALK="seeds,actions[,first seed]": every
// model (or ORVA_MODE_WALK_MODEL), every seed. Each fault is reported with its model,
// seed and action, and the walk that led there.
TEST_F(Mode_Walk, LongerRunAskedForByTheEnvironment) {
  const char* Asked = std::getenv("ORVA_MODE_WALK");
  if (!Asked) GTEST_SKIP() << "ORVA_MODE_WALK=\"seeds,actions[,first seed]\" runs it";
  int Seeds = 0, Actions = 0;
  unsigned First = 100;
  char Sep = 0;
  std::istringstream In(Asked);
  In >> Seeds >> Sep >> Actions;
  if (In >> Sep) In >> First;
  ASSERT_GT(Seeds, 0);
  ASSERT_GT(Actions, 0);
  const char* Only = std::getenv("ORVA_MODE_WALK_MODEL");
  std::vector<String> All_Faults;
  for (int M : {3000, 3010, 4000, 5000}) {
    if (Only && std::atoi(Only) != M) continue;
    for (unsigned S = First; S < First + static_cast<unsigned>(Seeds); ++S) {
      // Each seed its own walk from a fresh program directory.
      Walk(M, S, Actions);
      for (const String& F : Faults) All_Faults.push_back(F);
      std::printf("model %d seed %u: %d actions, %zu faults, %d recordings of sequences checked (%d whole), "
                  "%d simultaneous or group recordings checked (%d whole), %d with profiles of random bytes, "
                  "%d recoveries while paused\n",
                  M, S, Done, Faults.size(), Sequences_Checked, Sequences_Whole, Simultaneous_Checked,
                  Simultaneous_Whole, Damaged_Checked, Paused_Recoveries);
      if (std::getenv("ORVA_MODE_WALK_TRACE")) std::printf("%s", Trace.c_str());  // the walk, action by action
      std::fflush(stdout);
    }
  }
  std::printf("faults found: %zu\n", All_Faults.size());
  for (const String& F : All_Faults) std::printf("  %s\n", F.c_str());
}

}  // namespace Mode_Walk_Test
