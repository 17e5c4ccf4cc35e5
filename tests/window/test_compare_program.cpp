// A comparison from end to end on the real operator window, with the real data-file
// writer and reader: two recordings stored, their velocity means compared, the
// comparison saved through the store panel, the window made again ("restart") and
// the comparison got back with the same curves, legends and comment. With
// ORVA_PANEL_GALLERY set, the comparison panel is pictured there.
#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <deque>

#include "files/Compare.h"
#include "files/Disk_Read.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_previsu_plot.h"
#include "state/Compute.h"
#include "state/Profile_Record.h"
#include "tests/files/disk_fixture.h"
#include "tests/files/own_block_values.h"
#include "tests/files/recording_reader.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window_test_app.h"

using namespace Disk_Test;

namespace {

class Compare_Program : public Disk_Writer, public TForm_Driver {
 protected:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    Make_Window();
    Disk_Writer::SetUp();
    Link_Memo();
    Profile_Record::Fill_Measured_Data_Tables();
    Disk::Read_Window = {};
    Disk::Install_Read_Services();
    Compare::Install_Services();
    Compare::Reset_Links();
    for (auto& C : Compare::CompPro) C = Compare::Free_Record();
    Application->SetPumpHook([this](long) { Operator(); });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Disk::Read_Window = {};
    CompPro_Mode = 0;
    delete Form;
    Form = nullptr;
    UseFakePointer(false);
    Disk_Writer::TearDown();
  }
  void Make_Window() {
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
  }
  // The comment memo of the window linked to the writer and the reader.
  void Link_Memo() {
    Disk::Links.Comment_Lines = [this] {
      auto* M = Get<TMemo>("Memo_Comments");
      std::vector<String> L;
      for (int i = 0; M && i < M->Lines()->Count(); ++i) L.push_back(M->Lines()->Strings(i));
      return L;
    };
    Disk::Read_Window.Set_Comments = [this](const String& T) { Get<TMemo>("Memo_Comments")->SetText(T); };
  }
  bool Visible(const char* Name) {
    auto* C = dynamic_cast<TControl*>(Form->FindComponent(Name));
    return C && C->Visible();
  }
  // The operator: picks the next file on the file panel; on the store panel types the
  // directory and the name and stores.
  void Operator() {
    if (Exit_Panel != 0 || Form == nullptr) return;
    if (Visible("Pnl_GetFile") && !Choices.empty()) {
      Data_Read_Directory = Dir;
      Last_Used_FileName = Choices.front();
      Choices.pop_front();
      if (!Means.empty()) {
        Choose_Mean(Means.front());
        Means.pop_front();
      }
      Exit_Panel = 1;
    } else if (Visible("Pnl_Store")) {
      if (Stores++ > 0) {  // stored once: a panel still open is left
        Exit_Panel = 2;
        return;
      }
      Get<TEdit>("Edit_Write_Dir_2")->SetText(Dir);
      Get<TEdit>("Edit_Filename_Save")->SetText("both_runs");
      Press("Btn_Pnl_Store_Accept");
    }
  }
  // A recording of 6 velocity profiles of 50 gates, gate g of profile i coded
  // Seed x 7 + 7 i + g, stored as Name.
  void Record(const String& Name, int Seed) {
    Use_Model(3000, 1);
    Current_Channel = 1;
    Measured_Data = 0;
    Nb_Gates = 50;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    std::vector<Bytes> B;
    for (int i = 0; i < 6; ++i) B.push_back(Make_Record({{0, Velocity(50, Seed + i)}}, 100 * i, 1, 1));
    Store({B});
    Last_Used_FileName = Name;
    Record_Format = 1;
    ASSERT_EQ(Disk::Record_Measure(), 0);
  }

  // A velocity mean of a group file: "using channel" Channel, blocks 1 and 2, profiles
  // From to To of each.
  struct TMean {
    int Channel, From, To;
  };
  // The curve choice of the file panel set to M (the channels of the group file).
  void Choose_Mean(const TMean& M) {
    auto* Ch = Get<TComboBox>("Combo_CompPro_Channel");
    Ch->SetItems({"5", "6", "7", "8"});
    Ch->SetItemIndex(M.Channel - 5);
    auto* Curve = Get<TComboBox>("Combo_CompPro_Curve");
    Curve->SetItems({Measured_Data_Txt[0]});
    Curve->SetItemIndex(0);
    for (const auto& [Name, Max, Value] : {std::tuple{"Btn_CompPro_FRom_Block", 2, 1}, std::tuple{"Btn_CompPro_To_Block", 2, 2},
                                           std::tuple{"Btn_CompPro_From_Profile", 40, M.From},
                                           std::tuple{"Btn_CompPro_To_Profile", 40, M.To}}) {
      Val(Name)->SetMax(Max);
      Val(Name)->SetValue(Value);
    }
  }

  std::deque<String> Choices;
  std::deque<TMean> Means;
  int Stores = 0;
};

TEST_F(Compare_Program, TwoRecordingsComparedSavedAndGotBack) {
  Record("run_a", 1);
  Record("run_b", 5);
  // Compare the two velocity means.
  CompPro_Mode = 1;
  Choices = {"run_a"};
  Press("Btn_CompPro_New");
  Choices = {"run_b"};
  Press("Btn_CompPro_Add");
  ASSERT_TRUE(Compare::Used(Compare::CompPro[1]));
  ASSERT_TRUE(Compare::Used(Compare::CompPro[2]));
  EXPECT_EQ(Messages, std::vector<String>{});
  // Gate 1 of run_a: the mean of the codes 7 + 7 i (i = 0..5) is 24.5, as a velocity.
  auto Mean = [](int First_Code) {
    double S = 0;
    for (int i = 0; i < 6; ++i)
      S += Compute::Byte_To_Velocity(static_cast<std::uint8_t>(First_Code + 7 * i), Velocity_Offset,
                                     Coded_Value_To_Velocity);
    return S / 6;
  };
  ASSERT_NE(Coded_Value_To_Velocity, 0);
  EXPECT_NEAR(Compare::CompPro[1].Y[0], Mean(7), 1e-9);
  EXPECT_NEAR(Compare::CompPro[2].Y[0], Mean(35), 1e-9);
  EXPECT_EQ(Compare::CompPro[1].Nb_Points, 50);

  // Save it with a comment.
  Get<TMemo>("Memo_Comments")->SetText("two runs\r\ncompared");
  Press("Btn_CompPro_Save");
  EXPECT_EQ(Stores, 1);
  EXPECT_EQ(Messages, std::vector<String>{});
  ASSERT_TRUE(FileExists(Path("both_runs.cdp")));
  const auto Saved = Compare::CompPro;
  // The file panel's preview draws the file's two curves and leaves the comparison.
  ASSERT_NE(Kel_Previsu, nullptr);
  EXPECT_EQ(Compare::Preview_CDP_File(Path("both_runs.cdp")), 0);
  EXPECT_EQ(0, std::memcmp(&Saved, &Compare::CompPro, sizeof Saved));
  EXPECT_TRUE(Kel_Previsu->XY_Curves[1].Nb_Points > 0);
  EXPECT_TRUE(Kel_Previsu->XY_Curves[2].Nb_Points > 0);
  EXPECT_EQ(File_Version_Text, "1.00.1");
  EXPECT_EQ(Text("Lbl_Pnl_GetFile_Comments"), "two runs\r\ncompared\r\n");

  // Restart: a new window, the comparison forgotten.
  Application->SetPumpHook(nullptr);
  delete Form;
  Form = nullptr;
  for (auto& C : Compare::CompPro) C = Compare::Free_Record();
  Compare::Compare_Compatibility = 0;
  Make_Window();
  Link_Memo();
  Application->SetPumpHook([this](long) { Operator(); });
  EXPECT_EQ(Get<TMemo>("Memo_Comments")->Text().find("two runs"), String::npos);

  // "Get a comparison".
  CompPro_Mode = 1;
  Choices = {"both_runs"};
  Press("Btn_CompPro_Get");
  for (int k = 1; k <= 10; ++k)
    EXPECT_EQ(0, std::memcmp(&Compare::CompPro[k], &Saved[k], sizeof(Compare::TCompPro))) << "slot " << k;
  EXPECT_EQ(Btn("Btn_CompPro_Legende1")->Caption(), "run_a");
  EXPECT_EQ(Btn("Btn_CompPro_Legende2")->Caption(), "run_b");
  EXPECT_TRUE(Get("Btn_CompPro_Legende2")->Visible());
  EXPECT_FALSE(Get("Btn_CompPro_Legende3")->Visible());
  auto* M = Get<TMemo>("Memo_Comments");
  ASSERT_EQ(M->Lines()->Count(), 2);
  EXPECT_EQ(M->Lines()->Strings(0), "two runs");
  EXPECT_EQ(M->Lines()->Strings(1), "compared");
  EXPECT_TRUE(CompPro_Plot->XY_Curves[1].Plotted);
  EXPECT_TRUE(CompPro_Plot->XY_Curves[2].Plotted);
  EXPECT_EQ(CompPro_Plot->XY_Curves[1].Legende_Y, "Velocity [mm/s]");

  if (const char* Gallery = std::getenv("ORVA_PANEL_GALLERY")) {
    // The configuration's colours: dark ground, white axes and text, curve colours.
    Profil_Plot_Color_Ground = 0x202020;
    Profil_Plot_Color_Axe = Profil_Plot_Color_Text = 0xFFFFFF;
    Color_Channel[1] = 0x00FFFF;
    Color_Channel[2] = 0xFF00FF;
    Form->SetBounds(0, 0, 1280, 800);
    Form->Show();
    Get("Pnl_CompPro")->SetVisible(true);
    Form->FormResize(Form);
    Compare::Show_Comp_Curves();
    for (int k = 0; k < 3; ++k) Application->ProcessMessages();
    Get("Pnl_CompPro")->Widget()->grab().save(QDir(Gallery).filePath("Pnl_CompPro_two_runs.png"));
  }
}

// A model 5000 group file whose channels' blocks hold the assisted mode with depth
// and velocity entries of their own beside the set-up the group imposed, compared live
// on a model 5000 and on a model 3010: "New comparison" of channel 6, profiles 3 to
// 20, and "Add Curve" of channel 7, profiles 3 to 30. Each curve is its channel's mean
// as the file recorded it, set beside a reader of the file: the coded velocities
// converted with the channel's own block, one point per gate its block and its records
// hold, at the depths its block gives.
class Compare_Group_File : public Compare_Program, public ::testing::WithParamInterface<int> {};

TEST_P(Compare_Group_File, CurvesTakeTheirChannelsRecordedBlocks) {
  Assisted_Group_File();
  const String Rec = Path("group.BDD");
  const auto F = Recording_Reader::Read_Data_File(Rec, 5000);
  ASSERT_TRUE(F.Whole);
  const auto Blocks = Own_Block_Values::Blocks_Of_File(Rec, 5000);
  // The case is made: the assisted mode on in each block, with entries of its own,
  // under the group's period.
  constexpr int Slot_Assisted = 1, Slot_Velocity = 3, Slot_Period = 5, Slot_Gates = 13;
  for (int c : {6, 7}) ASSERT_EQ(Blocks[static_cast<std::size_t>(c)][Slot_Assisted], 1) << c;
  ASSERT_NE(Blocks[6][Slot_Velocity], Blocks[7][Slot_Velocity]);
  ASSERT_EQ(Blocks[6][Slot_Period], Blocks[7][Slot_Period]);

  // Live: channel 1 of the instrument, outside any group.
  const int Model = GetParam();
  Use_Model(Model, Model == 5000 ? 16 : 10);
  KEL5000_Mod_Fct1 = 0;
  Current_Channel = 1;
  CompPro_Mode = 1;
  const TMean Wanted[] = {{6, 3, 20}, {7, 3, 30}};
  Choices = {"group"};
  Means = {Wanted[0]};
  Press("Btn_CompPro_New");
  Choices = {"group"};
  Means = {Wanted[1]};
  Press("Btn_CompPro_Add");
  EXPECT_EQ(Messages, std::vector<String>{});
  for (int Slot : {1, 2}) {
    const TMean& M = Wanted[Slot - 1];
    const Compare::TCompPro& C = Compare::CompPro[static_cast<std::size_t>(Slot)];
    const Own_Block_Values::TBlock& B = Blocks[static_cast<std::size_t>(M.Channel)];
    SCOPED_TRACE("channel " + std::to_string(M.Channel));
    ASSERT_TRUE(Compare::Used(C));
    EXPECT_EQ(C.No_Channel, M.Channel);
    const std::vector<double> Want =
        Recording_Reader::Expected_Mean(F, M.Channel, 1, 1, 2, M.From, M.To, Own_Block_Values::Converter(Blocks));
    ASSERT_EQ(Want.size(), static_cast<std::size_t>(Group_Gates));
    EXPECT_EQ(C.Nb_Points, B[Slot_Gates]) << "the gates of the channel's block";
    EXPECT_EQ(static_cast<std::size_t>(C.Nb_Points), Want.size()) << "the gates of the channel's records";
    int Reported = 0;
    for (std::size_t k = 0; k < std::min(Want.size(), static_cast<std::size_t>(std::max(C.Nb_Points, 0))); ++k) {
      if (std::fabs(C.Y[k] - Want[k]) > 1e-9 * std::max(1.0, std::fabs(Want[k])) && Reported++ < 3)
        ADD_FAILURE() << "gate " << k + 1 << ": " << C.Y[k] << " where the channel's block gives " << Want[k];
      const double Depth = Own_Block_Values::Gate_Depth_mm(B, 5000, static_cast<int>(k) + 1);
      if (std::fabs(C.X[k] - Depth) > 1e-6 && Reported++ < 6)
        ADD_FAILURE() << "gate " << k + 1 << " at " << C.X[k] << " mm where the channel's block gives " << Depth;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Live, Compare_Group_File, ::testing::Values(5000, 3010),
                         [](const auto& I) { return "Model" + std::to_string(I.param); });

}  // namespace
