// The histogram displays in the running program: Compute > "Profile + Histogram" and
// "Echo+ Histogram" in the engine's simulation; the counts grow and the histogram plot
// shows cells in the channel's colour, also after the plot was painted afresh (as the
// window system asks when the window is uncovered, or the program after a resize).
#include <gtest/gtest.h>

#include <algorithm>

#include "pack/Kel_Plot.h"
#include "state/Orva_Data.h"
#include "tests/window/end_to_end_fixture.h"

using namespace Orva_Data;

namespace {

class Histogram_End_To_End : public End_To_End, public ::testing::WithParamInterface<const char*> {
 protected:
  // Pixels of the histogram plot (plot 2) inside its axes in the channel's colour.
  int Channel_Cells() {
    TKel_Plot* P = Profil_Plot[2];
    if (P == nullptr || !P->Visible()) return 0;
    const TColor Col = static_cast<TColor>(Color_Channel[std::clamp<int>(Current_Channel, 1, 20)]);
    int N = 0;
    for (int x = P->Xorg() + 1; x < P->Xorg() + P->Lg_Axe_X(); ++x)
      for (int y = P->Yorg() - P->Lg_Axe_Y() + 1; y < P->Yorg(); ++y)
        if (P->Canvas()->Pixel(x, y) == Col) ++N;
    return N;
  }
  Integer Largest_Count() {
    Integer M = 0;
    for (int g = 1; g <= Nb_Gates && g < static_cast<int>(Histo_max.size()); ++g) M = std::max(M, Histo_max[g]);
    return M;
  }
  // The step that waits for Count more profiles (a generous ceiling of pump points),
  // then checks the plot.
  std::function<bool()> After_Profiles(int Count, const char* When) {
    return [this, Count, When] {
      if (No_Profile < From + Count && ++Waited < 20000) return false;
      EXPECT_GE(No_Profile, From + Count) << "the acquisition stopped";
      EXPECT_GT(Largest_Count(), 0) << "no profile was counted";
      EXPECT_GT(Channel_Cells(), 0) << "the histogram plot shows no cell of the channel's colour " << When;
      From = No_Profile;
      Waited = 0;
      return true;
    };
  }
  int From = 0, Waited = 0;
};

TEST_P(Histogram_End_To_End, CellsInTheChannelColourAfterSomeProfiles) {
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Menu("Btn_Menu_Compute", GetParam());
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Measured_Data != 37 && Measured_Data != 38)) return false;
        From = No_Profile;
        return true;
      },
      // Every profile adds one count to a cell of each gate: after a few profiles the
      // fullest cell of a gate is drawn in the channel's own colour.
      After_Profiles(10, "after ten profiles"),
      [&] {
        Profil_Plot[2]->Repaint();  // the plot drawn afresh: axes and grid only
        return true;
      },
      After_Profiles(3, "after the plot was painted afresh"),
  };
  Run();
}

INSTANTIATE_TEST_SUITE_P(Compute, Histogram_End_To_End,
                         ::testing::Values("Btn_Compute_Profile_Histo", "Btn_Compute_Echo_Histo"));

}  // namespace
