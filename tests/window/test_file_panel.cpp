// The get-file panel of the real operator window: the browser laid out in its panel,
// a velocity-and-echo recording previewed (red velocity, green echo), the preview
// button and the panel's resize. With ORVA_PANEL_GALLERY set to a folder the panel
// with its preview is pictured there (Pnl_GetFile_Preview.png).
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "files/Disk_Read.h"
#include "files/File_Browse.h"
#include "files/disk_fixture.h"
#include "form_driver.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_previsu_plot.h"
#include "platform/vcl/FileCtrl.h"
#include "tests/files/own_block_values.h"
#include "state/Panels.h"
#include "window_test_app.h"

// The data-file reader's window services (orva_main_read.cpp).
void Install_Read_Window_Services(TMain_Scr* F);

namespace {

using namespace Disk_Test;

class File_Panel : public Disk_Writer, public TForm_Driver {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Main_Initialize = false;
    Disk::Install_Read_Services();
    File_Browse::Install_Services();
    Services::File.Create_GetFile_Browse();
    Flow_File();
    Data_Read_Directory = Dir;
    Last_Used_FileName = "flow";
    Filters_Type = "(*.BDD)|*.BDD|  (*.*)|*.*";
    GetFile_Preview = true;
    CompPro_Mode = 0;
    Exit_Panel = 0;
  }
  void TearDown() override {
    Services::File.Close_GetFile_Browse();
    delete Form;
    UseFakePointer(false);
    Disk_Writer::TearDown();
  }
  // "flow.bdd": 20 profiles of 64 gates, a parabolic velocity profile and an echo that
  // fades with depth, recorded in the velocity-and-echo mode.
  void Flow_File() {
    std::memcpy(Pld_Signature.Pld_Version, "120A01x", 7);
    Nb_Gates = 64;
    Measured_Data = 30;
    Freq_Emi = 4000;
    Prf_Periode_us = 200;
    Sound_Speed = 1480;
    Doppler_Angle = 0;
    Scale_Angle = 3141;
    User_Depth = 80;
    Aliasing_Ctrl_1 = 0x07081430;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    std::vector<Bytes> R;
    for (int p = 0; p < 20; ++p) {
      Bytes V(64), E(64);
      for (int g = 0; g < 64; ++g) {
        const double x = (g - 31.5) / 32.0;
        V[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(static_cast<int>(std::lround(100 * (1 - x * x))) & 255);
        E[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(220 - 3 * g);
      }
      R.push_back(Make_Record({{0, V}, {1, E}}, 100 * p, 1, 1));
    }
    Store({R});
    Data_Write_Directory = Dir;
    Last_Used_FileName = "flow";
    ASSERT_EQ(0, Disk::Record_Measure());
  }
  // The window of W x H client, the panel picking the data file of a comparison curve.
  void Choose_Comparison_Source_In(int W, int H) {
    Form->SetClientWidth(W);
    Form->SetClientHeight(H);
    CompPro_Mode = 3;
  }
  TNy_Panel* Pnl() { return Get<TNy_Panel>("Pnl_GetFile"); }
  // The panel laid out and shown, the browser opened on the file (the file command's way).
  bool Open_Panel() {
    Panels::Size_Panel_GetFile();
    Pnl()->SetVisible(true);
    Pnl()->BringToFront();
    return File_Browse::Open_GetFile_Browse(".bdd");
  }
  static TRect Bounds(const TControl* C) {
    return TRect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height());
  }
};

TEST_F(File_Panel, Preview_Of_A_Velocity_And_Echo_Recording) {
  ASSERT_TRUE(Open_Panel());
  EXPECT_EQ(Dir + "/flow.BDD", Get<TFileListBox>("Files_List")->FileName());
  EXPECT_TRUE(Get("Btn_Pnl_GetFile_Accept")->Visible());
  EXPECT_TRUE(Get("Pnl_GetFile_Info")->Visible());
  EXPECT_EQ("ORVA version = 7.02.1", Text("Lbl_Pnl_GetFile_version"));
  EXPECT_EQ("Nb profiles = 20", Text("Lbl_Pnl_GetFile_Nb_Prof"));
  // The depths the file's 64 gates cover (its depth record: the depths in force when it
  // was stored, 10.0 + 0.75 (i - 1) mm in tenths, Round(572.5) = 572), not the depth
  // asked for (80 mm).
  EXPECT_EQ("Depth range = 10.0 - 57.2 mm", Text("Lbl_Pnl_GetFile_Depth"));
  EXPECT_EQ("velocity and echo", Text("Lbl_Pnl_GetFile_Curves"));
  auto* Plot = Get<TPrevisu_Plot>("Kel_Previsu");
  ASSERT_EQ(Plot, Kel_Previsu);
  EXPECT_EQ(64, Plot->XY_Curves[1].Nb_Points);
  EXPECT_EQ(0x0000FF, Plot->XY_Curves[1].Color);
  EXPECT_EQ(64, Plot->XY_Curves[2].Nb_Points);
  EXPECT_EQ(0x00FF00, Plot->XY_Curves[2].Color);
  EXPECT_EQ(0, Plot->XY_Curves[3].Nb_Points);

  // The browser's shown controls lie inside their panel and apart.
  auto* Browse = Get<TNy_Panel>("Pnl_GetFile_Browse");
  std::vector<const TControl*> Shown;
  for (int i = 0; i < Browse->ControlCount(); ++i)
    if (Browse->Controls(i)->Visible()) Shown.push_back(Browse->Controls(i));
  EXPECT_GE(Shown.size(), 7u);  // three labels, three lists and the new-folder button
  for (std::size_t i = 0; i < Shown.size(); ++i) {
    const TRect A = Bounds(Shown[i]);
    EXPECT_TRUE(A.Left >= 0 && A.Top >= 0 && A.Right <= Browse->Width() && A.Bottom <= Browse->Height())
        << Shown[i]->Name();
    for (std::size_t j = i + 1; j < Shown.size(); ++j) {
      const TRect B = Bounds(Shown[j]);
      EXPECT_FALSE(A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom)
          << Shown[i]->Name() << " over " << Shown[j]->Name();
    }
  }

  if (const char* Gallery = std::getenv("ORVA_PANEL_GALLERY")) {
    Form->Show();
    Pnl()->BringToFront();
    Pnl()->Repaint();
    for (int k = 0; k < 3; ++k) Application->ProcessMessages();
    Pnl()->Widget()->grab().save(QDir(Gallery).filePath("Pnl_GetFile_Preview.png"));
  }
}

// The preview button lays the panel out without and with the information area; the
// panel's resize lays the browser out for the new size.
TEST_F(File_Panel, Preview_Button_And_Resize) {
  ASSERT_TRUE(Open_Panel());
  Press("Btn_GetFile_preview");  // off
  EXPECT_FALSE(GetFile_Preview);
  EXPECT_FALSE(Get("Pnl_GetFile_Info")->Visible());
  auto* Browse = Get("Pnl_GetFile_Browse");
  EXPECT_EQ(Pnl()->Width() - 20, Browse->Width());
  EXPECT_EQ(Browse->Width() / 2 - 20, Get("Files_List")->Width());
  EXPECT_EQ(Browse->Width() / 2 + 10, Get("Files_List")->Left());

  Kel_Previsu->Clean();
  Press("Btn_GetFile_preview");  // on again: the file previewed
  EXPECT_TRUE(GetFile_Preview);
  EXPECT_TRUE(Get("Pnl_GetFile_Info")->Visible());
  EXPECT_EQ(64, Kel_Previsu->XY_Curves[1].Nb_Points);

  // Why a file cannot be taken is written where no list covers it: in the information
  // area with the preview on, on the button row without.
  Write(Dir + "/notes.BDD", "not a recording");
  auto* Files = Get<TFileListBox>("Files_List");
  Files->Update();
  Files->SetFileName("notes.BDD");
  File_Browse::Files_List_Change(Files);
  auto* Why = Get<TLabel>("Lbl_Pnl_Get_File_No_Selection");
  EXPECT_EQ("The selected file is not a compatible KEL file", Why->Caption());
  EXPECT_FALSE(Get("Btn_Pnl_GetFile_Accept")->Visible());
  EXPECT_EQ(Get("Pnl_GetFile_Info")->Left() + 10, Why->Left());
  Press("Btn_GetFile_preview");  // off
  EXPECT_EQ(Get("Btn_GetFile_preview")->Left() + Get("Btn_GetFile_preview")->Width() + 10, Why->Left());
  EXPECT_LE(Why->Left() + Why->Width(), Get("Btn_Pnl_GetFile_Cancel")->Left());
  Press("Btn_GetFile_preview");  // on

  Pnl()->SetWidth(800);
  Pnl()->Resize_Panel();  // as the operator's drag of an edge reports it
  EXPECT_EQ(800 - Get("Pnl_GetFile_Info")->Width() - 30, Browse->Width());
  EXPECT_EQ(Browse->Width() / 2 + 10, Get("Files_List")->Left());
  EXPECT_EQ(Browse->Width() / 2 - 20, Get("Directory_List")->Width());
}

// Picking the data file of a new comparison curve: the whole file is read and the
// curve choice primed from it (blocks 1 to its block count, its channels).
TEST_F(File_Panel, Comparison_Curve_Choice_Primed_From_The_File) {
  Install_Read_Window_Services(Form);
  CompPro_Mode = 3;  // comparison, picking a data file
  Get<TNy_Value_Button>("Btn_CompPro_To_Block")->SetValue(7);
  ASSERT_TRUE(Open_Panel());
  EXPECT_TRUE(Get("Pnl_CompPro_SelCurve")->Visible());
  EXPECT_FALSE(Get("Pnl_CompPro_SelIQ")->Visible());
  EXPECT_EQ(1, Nb_Blocks_On_File);
  EXPECT_EQ(1, Get<TNy_Value_Button>("Btn_CompPro_To_Block")->Value());
  EXPECT_EQ(1, Get<TNy_Value_Button>("Btn_CompPro_FRom_Block")->Max());
  auto* Channels = Get<TComboBox>("Combo_CompPro_Channel");
  ASSERT_EQ(1, Channels->Items()->Count());
  EXPECT_EQ("1", Channels->Items()->Strings(0));
  EXPECT_EQ(0, Channels->ItemIndex());
  EXPECT_EQ("velocity and echo", Text("Lbl_Pnl_GetFile_Curves"));
  CompPro_Mode = 0;
}

// The comparison's "Get a source file" panel in the window of the smallest size
// (1335 x 730 client) and a large one: every control shown lies inside the panel
// (the information area down to the thumbnail of the first profile), the panel inside
// the window, and the caption "using channel" has room for its text.
TEST_F(File_Panel, Comparison_Source_Panel_Shows_Everything) {
  Install_Read_Window_Services(Form);
  for (const auto& [W, H] : {std::pair{1335, 730}, std::pair{1920, 1181}}) {
    SCOPED_TRACE(W);
    Choose_Comparison_Source_In(W, H);
    ASSERT_TRUE(Open_Panel());
    TNy_Panel* P = Pnl();
    EXPECT_TRUE(P->Left() >= 0 && P->Top() >= 0 && P->Left() + P->Width() <= Form->ClientWidth() &&
                P->Top() + P->Height() <= Form->ClientHeight())
        << P->Left() << "," << P->Top() << " " << P->Width() << "x" << P->Height();
    // The status bar along the window's bottom edge, as every resize places it.
    EXPECT_LE(P->Top() + P->Height(), Form->ClientHeight() - Get("Pnl_Status")->Height())
        << "the panel reaches into the status bar";
    // Every shown control, in panel coordinates, inside the panel.
    std::vector<std::pair<const TControl*, TRect>> Shown;
    std::function<void(const TWinControl*, int, int)> Walk = [&](const TWinControl* C, int X, int Y) {
      for (int i = 0; i < C->ControlCount(); ++i) {
        const TControl* K = C->Controls(i);
        if (!K->Visible()) continue;
        const TRect R(X + K->Left(), Y + K->Top(), X + K->Left() + K->Width(), Y + K->Top() + K->Height());
        Shown.push_back({K, R});
        if (const auto* WK = dynamic_cast<const TWinControl*>(K)) Walk(WK, R.Left, R.Top);
      }
    };
    Walk(P, 0, 0);
    for (const auto& [K, R] : Shown)
      EXPECT_TRUE(R.Left >= 0 && R.Top >= 0 && R.Right <= P->Width() && R.Bottom <= P->Height()) << K->Name();
    for (const char* Name : {"Pnl_GetFile_Profiles_Previsu", "Kel_Previsu", "Pnl_CompPro_SelCurve",
                             "Combo_CompPro_Channel", "Btn_Pnl_GetFile_Accept"})
      EXPECT_TRUE(Get(Name)->Visible()) << Name;
    auto* Using = Get<TLabel>("Lbl_Cap_Combo_CompPro_Channel");
    EXPECT_GE(Using->Width(), Using->Font()->TextWidth(Using->Caption()));
    EXPECT_LE(Using->Left() + Using->Width(), Get("Combo_CompPro_Channel")->Left());
    // The boxes under the mean's profile range name what they set: the first and last
    // block of the mean and the factor it is multiplied by.
    for (const auto& [Name, Caption] : {std::pair{"Btn_CompPro_FRom_Block", "From block"},
                                        std::pair{"Btn_CompPro_To_Block", "To block"},
                                        std::pair{"Btn_CompPro_Multiply", "Multiply by"}}) {
      auto* B = Get<TNy_Value_Button>(Name);
      EXPECT_EQ(Caption, B->Caption()) << Name;
      EXPECT_TRUE(B->Visible()) << Name;
    }
    P->SetVisible(false);
  }
  CompPro_Mode = 0;
}

// The comparison's "Get a source file" panel before any file is chosen, in the window
// of the smallest size and a large one: the curve choice holds its place above the
// browser (no empty band), unusable until a file is chosen, and the panel's frame
// stays clear of the window's edges.
TEST_F(File_Panel, Comparison_Source_Panel_Before_A_File_Is_Chosen) {
  Install_Read_Window_Services(Form);
  for (const auto& [W, H] : {std::pair{1335, 730}, std::pair{1920, 1181}}) {
    SCOPED_TRACE(W);
    Choose_Comparison_Source_In(W, H);
    Last_Used_FileName = "no such file";
    EXPECT_FALSE(Open_Panel());
    ASSERT_LT(Get<TFileListBox>("Files_List")->ItemIndex(), 0);
    EXPECT_EQ("No file selected", Text("Lbl_Pnl_Get_File_No_Selection"));
    EXPECT_FALSE(Get("Btn_Pnl_GetFile_Accept")->Visible());
    TNy_Panel* P = Pnl();
    EXPECT_TRUE(P->Left() > 0 && P->Top() > 0 && P->Left() + P->Width() < Form->ClientWidth() &&
                P->Top() + P->Height() < Form->ClientHeight())
        << P->Left() << "," << P->Top() << " " << P->Width() << "x" << P->Height();
    auto* Sel = Get("Pnl_CompPro_SelCurve");
    EXPECT_TRUE(Sel->Visible());
    EXPECT_FALSE(Sel->Enabled());
    auto* Browse = Get("Pnl_GetFile_Browse");
    EXPECT_EQ(Sel->Top() + Sel->Height() + 10, Browse->Top());
    if (const char* Gallery = std::getenv("ORVA_PANEL_GALLERY")) {
      Form->Show();
      P->BringToFront();
      P->Repaint();
      for (int k = 0; k < 3; ++k) Application->ProcessMessages();
      Form->Widget()->grab().save(QDir(Gallery).filePath(QString("Pnl_GetFile_Source_%1.png").arg(W)));
    }
    P->SetVisible(false);
  }
  // A file chosen: the same place, now usable.
  Last_Used_FileName = "no such file";
  Open_Panel();
  auto* Sel = Get("Pnl_CompPro_SelCurve");
  auto* Browse = Get("Pnl_GetFile_Browse");
  auto* Files = Get<TFileListBox>("Files_List");
  Files->SetFileName("flow.BDD");
  File_Browse::Files_List_Change(Files);
  EXPECT_TRUE(Sel->Visible());
  EXPECT_TRUE(Sel->Enabled());
  EXPECT_EQ(Sel->Top() + Sel->Height() + 10, Browse->Top());
  EXPECT_TRUE(Get("Btn_Pnl_GetFile_Accept")->Visible());
  CompPro_Mode = 0;
}

// The comparison's source panel on a model 5000 group file of channels 5 to 8, each
// at its own sound speed: the summary's depth and velocity ranges are those of the
// channel "using channel" names, the file's first channel when the file is chosen, the
// channel chosen as soon as "using channel" changes, and the first again when the file
// is chosen again (which chooses its first channel again). Both set beside a reader of
// the file: the depths of the channel's block for its gates, and the Nyquist velocity
// of its block's period, emission frequency, phase scale, sound speed and angle.
TEST_F(File_Panel, Comparison_Source_Ranges_Are_The_Chosen_Channels) {
  Install_Read_Window_Services(Form);
  Assisted_Group_File();
  const auto Blocks = Own_Block_Values::Blocks_Of_File(Dir + "/group.BDD", 5000);
  auto Ranges_Of = [&](int Ch) {
    const Own_Block_Values::TBlock& B = Blocks.at(static_cast<std::size_t>(Ch));
    // 128 codes of the channel's velocity scale.
    return std::pair{Own_Block_Values::Depth_Range_Text(B, 5000, Group_Gates), 128 * Own_Block_Values::Mm_s_Per_Code(B)};
  };
  ASSERT_NE(Ranges_Of(5), Ranges_Of(6)) << "the case is made: the channels' ranges differ";
  auto Expect_Ranges_Of = [&](int Ch) {
    SCOPED_TRACE("channel " + std::to_string(Ch));
    const auto [Depth, Velocity] = Ranges_Of(Ch);
    EXPECT_EQ(Depth, Text("Lbl_Pnl_GetFile_Depth"));
    const String V = Text("Lbl_Pnl_GetFile_Velocity");
    const String Head = "Velocity range = ", Tail = " mm/s";
    ASSERT_TRUE(V.rfind(Head, 0) == 0 && V.size() > Head.size() + Tail.size() &&
                V.compare(V.size() - Tail.size(), Tail.size(), Tail) == 0)
        << V;
    EXPECT_NEAR(std::stod(V.substr(Head.size(), V.size() - Head.size() - Tail.size())), Velocity, 0.05 + 1e-9) << V;
  };
  CompPro_Mode = 3;
  Last_Used_FileName = "group";
  ASSERT_TRUE(Open_Panel());
  auto* Channels = Get<TComboBox>("Combo_CompPro_Channel");
  ASSERT_EQ(4, Channels->Items()->Count());
  EXPECT_EQ("5", Channels->Items()->Strings(Channels->ItemIndex()));
  Expect_Ranges_Of(5);
  for (const int Ch : {6, 8, 7}) {
    Channels->SetItemIndex(Ch - 5);
    Channels->OnChange(Channels);
    Expect_Ranges_Of(Ch);
  }
  // The file chosen again: its first channel, and its ranges.
  auto* Files = Get<TFileListBox>("Files_List");
  Files->SetFileName("group.BDD");
  File_Browse::Files_List_Change(Files);
  EXPECT_EQ("5", Channels->Items()->Strings(Channels->ItemIndex()));
  Expect_Ranges_Of(5);
  CompPro_Mode = 0;
}

}  // namespace
