// The operator window a second time in one process: once the first window is gone,
// nothing global reaches its plots, curves, cursors or labels, and the second
// window's start-up and cursors work as the first one's did.
#include "pack/Kel_Plot.h"
#include "tests/window/virtual_run_fixture.h"
#include "window/Affi_Kel.h"

namespace {

using namespace Orva_Data;
using Window_Lifetime = Virtual_Run_Fixture;

TEST_F(Window_Lifetime, ASecondWindowStartsCleanAfterTheFirstIsGone) {
  // One acquisition with a display cursor the operator added.
  auto Add_A_Cursor = [&] {
    if (!Acquiring_Since(0)) return false;
    const int Before = Orva_Nb_Cursors;
    Press("Btn_Add_Cursor1");
    EXPECT_EQ(Orva_Nb_Cursors, Before + 1);
    return true;
  };
  Steps = {Add_A_Cursor};
  Run();
  ASSERT_GE(Orva_Nb_Cursors, 1);
  End_Window();
  for (TKel_Plot* P : Profil_Plot) EXPECT_EQ(P, nullptr);
  EXPECT_EQ(Kel_Previsu, nullptr);
  EXPECT_EQ(CompPro_Plot, nullptr);
  for (TLabel* L : Lbl_Chan_No) EXPECT_EQ(L, nullptr);
  for (const TOrva_Curves& C : Orva_Curves) EXPECT_EQ(C.Kel_Plot, nullptr);
  for (const TOrva_Cursors& C : Orva_Cursors) {
    EXPECT_EQ(C.Orva_Curve, -1);
    EXPECT_EQ(C.X_Lbl_Value, nullptr);
    EXPECT_EQ(C.Pnl_Values, nullptr);
  }
  EXPECT_EQ(Orva_Nb_Cursors, 0);
  // Between the windows nothing is there to draw on: a cursor is not added.
  Affi_Kel::Add_Cursor(1, 5);
  EXPECT_EQ(Orva_Nb_Cursors, 0);

  // The second window: its start-up binds the read-outs to its own labels, and the
  // first cursor added again takes the plot's first slot.
  Steps = {[&] {
    if (!Acquiring_Since(0)) return false;
    EXPECT_EQ(Orva_Cursors[1].X_Lbl_Value, Get("Lbl_Cursor1_Depth"));
    const int Before = Orva_Nb_Cursors;
    Press("Btn_Add_Cursor1");
    EXPECT_EQ(Orva_Nb_Cursors, Before + 1);
    const TOrva_Cursors& C = Orva_Cursors[static_cast<std::size_t>(Before + 1)];
    EXPECT_EQ(C.Orva_Curve, 1);
    EXPECT_EQ(C.No_Cursor, Before + 1);
    EXPECT_EQ(Orva_Curves[1].Kel_Plot, Profil_Plot[1]);
    return true;
  }};
  Run();
}

}  // namespace
