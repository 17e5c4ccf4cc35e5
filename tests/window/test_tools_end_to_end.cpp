// The Tools menu's artefact search end to end on a virtual model 3000: the program
// ended while the PRF sweep runs starts again with the settings the search found
// (the period, the display), since only "Keep and exit" keeps a period.
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;
using Tools_End_To_End = Virtual_Run_Fixture;

TEST_F(Tools_End_To_End, EndingDuringThePrfSweepGivesBackWhatItChanged) {
  Model = 3000;
  Integer Prf_Before = 0, Data_Before = -1;
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Prf_Before = Prf_Periode_us;
        Data_Before = Measured_Data;
        EXPECT_NE(Data_Before, 1);  // the sweep shows the echo
        Mark = Restarts;
        Press("Btn_Artefact_Search");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Visible("Pnl_Artefact_Search"));
        EXPECT_EQ(Measured_Data, 1);
        Press("Btn_Artefact_Search_Start");
        EXPECT_TRUE(Prf_Periode_us_Sweep_Mode);
        return true;
      },
      // The program ends once the sweep has moved the period.
      [&] { return Prf_Periode_us != Prf_Before && Inside_Run_Acquisition; },
  };
  Run();
  ASSERT_NE(Prf_Before, 0);

  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        EXPECT_EQ(Prf_Periode_us, Prf_Before) << "the period the sweep reached came back";
        EXPECT_EQ(Measured_Data, Data_Before) << "the sweep's echo display came back";
        EXPECT_FALSE(Force_Prf);
        EXPECT_FALSE(Prf_Periode_us_Sweep_Mode);
        EXPECT_FALSE(Visible("Pnl_Artefact_Search"));
        return true;
      },
  };
  Run();
}

}  // namespace
