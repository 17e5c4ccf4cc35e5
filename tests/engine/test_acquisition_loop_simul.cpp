// The measurement loop in simulation mode: the DSP emulation produces the profiles,
// the profile reading stores them as records in the recording memory and decodes
// them into the display curves, the loop draws and steps.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Run_Applic.h"
#include "loop_simul_setup.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"
#include "test_graph_support.h"

using namespace Orva_Data;

namespace {

class Loop_Simul_Test : public Graph_Test {
 protected:
  static constexpr int Gates = 40;
  static constexpr int Records = 50;

  void SetUp() override {
    Graph_Test::SetUp();
    ASSERT_TRUE(Set_Up_Simulated_Acquisition(Gates, Records, Plot(1)));
  }

  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Tear_Down_Simulated_Acquisition();
    Graph_Test::TearDown();
  }
};

TEST_F(Loop_Simul_Test, PassesStoreRecordsAndFillTheCurves) {
  constexpr int Passes = 5;
  Application->SetPumpHook([](long Point) {
    if (Point >= Passes) Execution_Code = 7;
  });
  Run_Applic::Run_Acquisition();
  ASSERT_EQ(Execution_Code, 7);
  // Four steps past the first four records; the fifth is the one shown.
  EXPECT_EQ(No_Profile_In_Block, Passes);
  EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base + (Passes - 1) * Nbytes_By_Profile);
  double Last_Stamp = -1;
  for (int i = 0; i < Passes; ++i) {
    SCOPED_TRACE(i);
    const std::uint8_t* R = Ptr_Mem_Pro_Base + i * Nbytes_By_Profile;
    Profile_Record::TParsed_Record P;
    ASSERT_EQ(0, Profile_Record::Parse_Record(R, Nbytes_By_Profile, P));
    EXPECT_EQ(P.Length, Nbytes_By_Profile);
    EXPECT_EQ(P.Trailer.Channel, 1);
    EXPECT_EQ(P.Trailer.No_Block, 1);
    EXPECT_FALSE(P.Sections.empty());
    const double Stamp = Uti::Read_Time_Stamp(R);
    EXPECT_GE(Stamp, Last_Stamp);
    Last_Stamp = Stamp;
  }
  // The emulated Doppler shift leaves a velocity profile in the curve store.
  const auto V = Kel_Init_Graph::Orva_Curve_Values(1);
  EXPECT_EQ(static_cast<int>(V.size()), Gates);
  EXPECT_TRUE(std::any_of(V.begin(), V.end(), [](double v) { return v != 0; }));
}

// The read-outs follow every profile but the labels take their text at the screen's
// pace: after a burst of passes the profile counter's label shows the last text the
// loop wrote.
TEST_F(Loop_Simul_Test, ProfileReadOutShowsTheLastProfileAfterABurst) {
  TForm Form;
  auto* L = new TLabel(&Form);
  L->SetName("Lbl_Profile_No");
  Run_Applic::Link_Window_Read_Outs(&Form);
  constexpr int Passes = 30;
  Application->SetPumpHook([](long Point) {
    if (Point >= Passes) Execution_Code = 7;
  });
  const int First = No_Profile;
  Run_Applic::Run_Acquisition();
  ASSERT_EQ(Execution_Code, 7);
  const String Last = L->Caption();
  EXPECT_EQ(Last.rfind("Profile : ", 0), 0u);
  EXPECT_NE(Last, "Profile : " + std::to_string(First));
  auto* W = static_cast<QLabel*>(L->Widget());
  QElapsedTimer T;
  T.start();
  // The paced text comes within a pacing interval; a busy machine is given a minute.
  while (W->text().toStdString() != Last && T.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(W->text().toStdString(), Last);
}

}  // namespace
