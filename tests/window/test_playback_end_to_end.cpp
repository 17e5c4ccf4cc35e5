// Playback, the display preferences and the user settings end to end: the real
// operator window, the engine's simulation of a model 5000 and its run cycle, the
// operator's clicks sent to the widgets as the system sends them. A data file is
// read with File > "Get data file" and replayed with the acquisition controls locked; "Measure" brings the live state
// back. A background colour picked in the colour dialog reaches the plots and the
// configuration file. The settings panel left by "Exit" or by a file of another
// model restarts the acquisition with the saved-state stack as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "tests/files/bdd_fixture.h"
#include "tests/window/end_to_end_fixture.h"

using namespace Orva_Data;

namespace {

constexpr int Nb_Records = 40;
constexpr int Gates = 100;

// Profile n (1..40) of the file: every gate holds the velocity code 2n.
int Code_Of(int n) { return 2 * n; }
// Its time from the trigger, 0.1 ms a unit, 10 ms apart: profiles 1..30 were recorded
// before the trigger (pre-recorded profiles, negative times), 31 is at it.
std::int32_t Stamp_Of(int n) { return 100 * (n - 31); }
// The status bar's time read-out of the replay for profile n: its time in ms with one
// decimal (-290.0 ms for profile 2).
String Time_Read_Out(int n) {
  char T[40];
  std::snprintf(T, sizeof T, "Time stamp = %.1f ms", Stamp_Of(n) / 10.0);
  return T;
}

class Playback_End_To_End : public End_To_End {
 protected:
  // A recording of the model 5000 on channel 1: one block of 40 velocity profiles
  // 10 ms apart (30 of them pre-recorded), written byte by byte in the current format.
  void Write_Data_File() {
    Bdd_Fixture::TFile_Spec S = Bdd_Fixture::Current_File(16, "14", 0);
    Write_File("run.bdd", S);
  }
  void Write_File(const char* Name, Bdd_Fixture::TFile_Spec S) {
    S.Depth = {Bdd_Fixture::Depth_Record(Gates, 1)};
    for (int n = 1; n <= Nb_Records; ++n)
      S.Profiles.push_back(Bdd_Fixture::Record(
          {{0, Bdd_Fixture::Bytes(Gates, static_cast<std::uint8_t>(Code_Of(n)))}},
          static_cast<std::uint32_t>(Stamp_Of(n)), 1, 1));
    const Bdd_Fixture::Bytes F = Bdd_Fixture::Build(S);
    QFile Out(Dir.filePath(Name));
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(reinterpret_cast<const char*>(F.data()), static_cast<qint64>(F.size()));
  }

  bool Usable(TComponent* C) {
    if (auto* B = dynamic_cast<TNy_Button*>(C)) return !B->Disabled() && B->Enabled();
    if (auto* V = dynamic_cast<TNy_Value_Button*>(C)) return !V->Disabled() && V->Enabled();
    auto* Ctrl = dynamic_cast<TControl*>(C);
    return Ctrl != nullptr && Ctrl->Enabled();
  }
  std::map<String, bool> Usable_Controls() {
    std::map<String, bool> M;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
      TComponent* C = Form->Components(i);
      if (dynamic_cast<TControl*>(C) != nullptr && !C->Name().empty()) M[C->Name()] = Usable(C);
    }
    return M;
  }
  // What a click on a button or a value button could change.
  struct TSnapshot {
    std::map<String, int> Status;
    std::map<String, double> Value;
    std::vector<Integer> Blocks;
    Boolean Assisted = false;
    bool operator==(const TSnapshot&) const = default;
  };
  TSnapshot Snapshot(const std::vector<String>& Names) {
    TSnapshot S;
    for (const String& N : Names) {
      if (auto* B = dynamic_cast<TNy_Button*>(Ctl(N))) S.Status[N] = B->Status();
      if (auto* V = dynamic_cast<TNy_Value_Button*>(Ctl(N))) S.Value[N] = V->Value();
      if (auto* C = dynamic_cast<TComboBox*>(Ctl(N))) S.Status[N] = C->ItemIndex();
    }
    S.Blocks = Channels_Para_Fct;
    S.Assisted = Assisted_Mode;
    return S;
  }
  const TOrva_Curves& Velocity_Curve() {
    return Orva_Curves[static_cast<std::size_t>(First_Orva_Curve[static_cast<std::size_t>(Current_Channel)])];
  }
};

// File > "Get data file" (code 12): the file is chosen in the file panel and replayed; every
// control the playback locks ignores the operator's clicks; in step mode the arrow
// shows the next profile (its curve and its counter); "Measure" (code 6) brings the
// live state back with every control usable and the saved-state stack as it was.
TEST_F(Playback_End_To_End, ReadReplayStepAndBackToMeasure) {
  Write_Data_File();
  int Mark = 0, Depth = -1, Shown = 0;
  std::map<String, bool> Live;
  std::vector<String> Locked;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Live = Usable_Controls();
        Depth = Save_Kel_State_Counter;
        Data_Read_Directory = Dir.path().toStdString();
        Menu("Btn_Menu_File", "Btn_Get_File");
        EXPECT_EQ(Execution_Code, 12);
        return true;
      },
      // The file panel: the file chosen in the list, then "Accept".
      [&] {
        if (!Ctl("Pnl_GetFile")->Visible()) return false;
        Pick_File(Dir.path().toStdString(), "run.bdd");
        EXPECT_TRUE(Btn("Btn_Pnl_GetFile_Accept")->Visible());
        Mark = Restarts;
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      // Replaying: the locked controls ignore clicks.
      [&] {
        if (!(Cine_Mode && Acquiring_Since(Mark))) return false;
        EXPECT_EQ(Text("Lbl_Cine_FileName"), "Playing : run");
        EXPECT_EQ(Save_Kel_State_Counter, Depth + 1);
        EXPECT_EQ(Nb_Profiles_Max, Nb_Records);
        // The playback panel's own controls are set up for the file: the others were locked.
        for (const auto& [Name, Now] : Usable_Controls())
          if (Live[Name] && !Now && !Inside("Pnl_Cinema_Setup", Name))
            Locked.push_back(Name);
        for (const char* N : {"Btn_Assisted_Mode", "Btn_Memory_Size", "Btn_Compute_Profile_And_Vt", "Combo_Tgc_Mode",
                              "Btn_Nprf", "Btn_VIZ_2D", "Btn_Pnl_Settings_From_File", "Sliding_Calage"})
          EXPECT_NE(std::find(Locked.begin(), Locked.end(), N), Locked.end()) << N << " is not locked";
        const TSnapshot Before = Snapshot(Locked);
        for (const String& N : Locked) {
          Click(N);
          EXPECT_EQ(Execution_Code, 0) << N;
          Execution_Code = 0;
        }
        EXPECT_EQ(Execution_Code, 0) << "a locked control posted a command";
        EXPECT_TRUE(Snapshot(Locked) == Before) << "a locked control changed";
        EXPECT_TRUE(Cine_Mode);
        // Step mode: the replay stops on the profile shown.
        Click("Btn_Cinema_Mode");
        EXPECT_EQ(Cine_Run_Mode & 1, 1);
        return true;
      },
      [&] {
        // Stopped on the profile shown (Pause -1 once it is drawn).
        if (Pause != -1 || No_Profile >= Nb_Records) return false;
        Shown = No_Profile;
        EXPECT_EQ(Text("Lbl_Profile_No"), "Profile : " + IntToStr(Shown));
        EXPECT_LT(Shown, 30) << "the replay stopped past the pre-recorded profiles";
        EXPECT_EQ(Text("Lbl_Time_bewteen_profile"), Time_Read_Out(Shown));
        EXPECT_NEAR(Velocity_Curve().Y[1], Code_Of(Shown) * Coded_Value_To_Velocity, 1e-9);
        Click("Btn_Cinema_Step_Plus");
        return true;
      },
      // The next profile's curve and counters once the loop has shown it.
      [&] {
        if (Pause != -1 || Text("Lbl_Profile_No") != "Profile : " + IntToStr(Shown + 1)) return false;
        EXPECT_EQ(No_Profile, Shown + 1);
        EXPECT_EQ(No_Profile_In_Block, Shown + 1);
        EXPECT_EQ(Text("Lbl_Time_bewteen_profile"), Time_Read_Out(Shown + 1));
        const TOrva_Curves& V = Velocity_Curve();
        EXPECT_EQ(V.Nb_Values, Gates);
        for (int g : {1, Gates / 2, Gates})
          EXPECT_NEAR(V.Y[static_cast<std::size_t>(g)], Code_Of(Shown + 1) * Coded_Value_To_Velocity, 1e-9) << g;
        EXPECT_TRUE(Cine_Mode);
        // "Measure".
        Mark = Restarts;
        Click("Btn_Cimena_Exit");
        return true;
      },
      [&] {
        if (Cine_Mode || !Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Save_Kel_State_Counter, Depth);
        EXPECT_EQ(Kel_Model, 5000);
        const std::map<String, bool> Now = Usable_Controls();
        for (const String& N : Locked) EXPECT_TRUE(Now.at(N)) << N << " stays locked";
        for (const char* N : {"Btn_Compute_Profile_And_Vt", "Btn_Compute_Profile_And_Flow", "Btn_Compute_Profile_Histo",
                              "Btn_Compute_Echo", "Btn_Compute_Energy_Histo"})
          EXPECT_TRUE(Now.at(N)) << N;
        return true;
      },
  };
  Run();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// The step slider's "Time[s]" read-out through a replay: a file whose profiles lie
// 1900.1 ms apart, the third at the recording's origin (the first two pre-recorded,
// at negative times), read with File > "Get data file". The read-out is the time of
// the profile shown, in seconds: 2 decimals from the "Time[s]" button, 1 on the
// slider's release. T(n) = (n - 3) x 1900.1 ms: profile 5 at 3800.2 ms reads "3.80".
TEST_F(Playback_End_To_End, TimeReadOutFollowsTheProfileShown) {
  auto T_Ms = [](int n) { return (n - 3) * 1900.1; };
  auto Seconds = [&](int n, int Decimals) { return FloatToStrF(T_Ms(n) / 1000.0, ffFixed, 8, Decimals); };
  {
    Bdd_Fixture::TFile_Spec S = Bdd_Fixture::Current_File(16, "14", 0);
    S.Depth = {Bdd_Fixture::Depth_Record(Gates, 1)};
    for (int n = 1; n <= Nb_Records; ++n)
      S.Profiles.push_back(Bdd_Fixture::Record({{0, Bdd_Fixture::Bytes(Gates, static_cast<std::uint8_t>(Code_Of(n)))}},
                                               static_cast<std::uint32_t>((n - 3) * 19001), 1, 1));
    const Bdd_Fixture::Bytes F = Bdd_Fixture::Build(S);
    QFile Out(Dir.filePath("timed.bdd"));
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(reinterpret_cast<const char*>(F.data()), static_cast<qint64>(F.size()));
  }
  auto Slider = [&] { return Get<TNy_Sliding_Bar>("Sliding_Bar_Cinema_Step"); };
  int Mark = 0, Shown = 0, Waited = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Data_Read_Directory = Dir.path().toStdString();
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [&] {
        if (!Ctl("Pnl_GetFile")->Visible()) return false;
        Pick_File(Dir.path().toStdString(), "timed.bdd");
        Mark = Restarts;
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      // Replaying: step mode, back to the first (pre-recorded) profile.
      [&] {
        if (!(Cine_Mode && Acquiring_Since(Mark))) return false;
        Click("Btn_Cinema_Mode");
        Click("Btn_Cinema_Rewind");
        return true;
      },
      [&] {
        if (Pause != -1 || No_Profile != 1) return false;
        Click("Btn_Cinema_Step_Unit_Time");
        EXPECT_EQ(Slider()->Cursor1_Txt(), Seconds(1, 2)) << "the first profile, before the origin";
        // Four steps on: profile 5.
        for (int i = 0; i < 4; ++i) Click("Btn_Cinema_Step_Plus");
        return true;
      },
      [&] {
        if (Pause != -1 || No_Profile != 5) return false;
        EXPECT_EQ(Slider()->Cursor1_Txt(), "3.80");
        // The "Time[s]" button again, at once: the profile shown, not an earlier one.
        Click("Btn_Cinema_Step_Unit_Profile");
        Click("Btn_Cinema_Step_Unit_Time");
        EXPECT_EQ(Slider()->Cursor1_Txt(), "3.80");
        // The slider dragged forward: the replay runs on.
        Slider()->SetCursor1_Position(900);
        Slider()->On_Cursor1_Movement(Slider());
        Shown = No_Profile;
        return true;
      },
      // A few profiles on, the slider released: the time of the profile it stopped on.
      [&] {
        if (No_Profile < Shown + 3 && ++Waited < 20000) return false;
        EXPECT_GE(No_Profile, Shown + 3) << "the dragged slider did not move the replay";
        Slider()->OnNew_Cursor1_Position(Slider());
        Shown = No_Profile;
        EXPECT_EQ(Slider()->Cursor1_Txt(), Seconds(Shown, 1)) << "released on profile " << Shown;
        return true;
      },
      [&] {
        if (Pause != -1) return false;
        EXPECT_EQ(No_Profile, Shown);
        EXPECT_EQ(Text("Lbl_Profile_No"), "Profile : " + IntToStr(Shown));
        EXPECT_EQ(Slider()->Cursor1_Txt(), Seconds(Shown, 1)) << "paused on profile " << Shown;
        return true;
      },
  };
  Run();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// A live VIZ 2D of the model 5000 (a group's two receivers) comes back whole after a
// data file's replay: "Measure" gives the two-receiver side panel and keeps the Tools
// menu locked, as before the file was read.
TEST_F(Playback_End_To_End, MeasureAfterAReplayGivesTheLiveVizModeBackWhole) {
  Write_Data_File();
  int Mark = 0;
  auto Viz_Live = [&](const char* When) {
    EXPECT_EQ(Mpx_Mode & 0xC, 4) << When;
    EXPECT_TRUE(Ctl("Pnl_MD_Fast_Access_Para")->Visible()) << When;
    EXPECT_FALSE(Ctl("Pnl_Fast_Access_Para")->Visible()) << When;
    EXPECT_FALSE(Usable(Ctl("Btn_Menu_Tools"))) << When;
  };
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Execution_Code = 24;  // "VIZ 2D" of the operating-mode panel
        return true;
      },
      [&] {
        if (!Ctl("Pnl_VIZ_2D_Probes")->Visible()) return false;
        Click("Btn_VIZ_2D_Apply");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
        Viz_Live("live");
        Data_Read_Directory = Dir.path().toStdString();
        Menu("Btn_Menu_File", "Btn_Get_File");
        return true;
      },
      [&] {
        if (!Ctl("Pnl_GetFile")->Visible()) return false;
        Pick_File(Dir.path().toStdString(), "run.bdd");
        Mark = Restarts;
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [&] {
        if (!(Cine_Mode && Acquiring_Since(Mark))) return false;
        Mark = Restarts;
        Click("Btn_Cimena_Exit");  // "Measure"
        return true;
      },
      [&] {
        if (Cine_Mode || !Acquiring_Since(Mark)) return false;
        Viz_Live("after Measure");
        return true;
      },
  };
  Run();
}

// Preferences > "Options" > "Background color": the colour picked in the dialog,
// red-orange RGB(255, 64, 0), is $000040FF; after the restart the plots are drawn on
// it (red and blue in their places), and after Exit the configuration file holds it
// as the u32 at offset 8560.
TEST_F(Playback_End_To_End, BackgroundColourPickedReachesThePlotsAndTheConfigurationFile) {
  constexpr QRgb Picked = qRgb(255, 64, 0);
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Open_Menu("Btn_Menu_Preferences");
        return Click_Into_Modal("Btn_Options");
      },
      // Inside the Options panel.
      [&] {
        if (!Ctl("Pnl_Options_Preferences")->Visible()) return false;
        QTimer::singleShot(0, [] {
          auto* D = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
          ASSERT_NE(D, nullptr) << "no colour dialog";
          D->setCurrentColor(QColor(Picked));
          D->accept();
        });
        Click("Btn_BackgroundColor");
        EXPECT_EQ(Profil_Plot_Color_Ground, 0x000040FFu);
        Click("Btn_Pnl_Options_Pref_Accept");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        TKel_Plot* P = Profil_Plot[1];
        EXPECT_TRUE(P != nullptr && P->Visible());
        EXPECT_EQ(P->Color_Ground(), TColor(0x000040FF));
        // What the screen shows of the plot once Qt has run what is posted (the
        // scripted pump stands in for Qt's loop): its widget drawn as Qt draws it.
        QCoreApplication::processEvents();
        const QImage I = P->Widget()->grab().toImage();
        EXPECT_FALSE(I.isNull());
        long Ground = 0;
        for (int y = 0; y < I.height(); ++y)
          for (int x = 0; x < I.width(); ++x) Ground += (I.pixel(x, y) & 0xFFFFFF) == (Picked & 0xFFFFFF);
        EXPECT_GT(Ground, static_cast<long>(I.width()) * I.height() / 2) << "the plot is not drawn on the colour";
        return true;
      },
  };
  Run();
  QFile Cfg(Dir.filePath(QString::fromStdString(Orva_Cfg_File_Name)));
  ASSERT_TRUE(Cfg.open(QIODevice::ReadOnly)) << Orva_Cfg_File_Name;
  const QByteArray B = Cfg.readAll();
  ASSERT_GE(B.size(), 8564);
  const auto* U = reinterpret_cast<const std::uint8_t*>(B.constData()) + 8560;
  EXPECT_EQ(U[0] | (U[1] << 8) | (U[2] << 16) | (std::uint32_t{U[3]} << 24), 0x000040FFu);
}

// Parameters > save settings (code 18) left with "Exit", then recall settings (code
// 19) from a file of a model 4000: each time the acquisition restarts, with the
// parameters and the saved-state stack as they were.
TEST_F(Playback_End_To_End, SettingsPanelLeftByExitOrByAFileOfAnotherModel) {
  Write_File("other.bdd", Bdd_Fixture::Current_File(4, "13"));
  int Mark = 0, Depth = -1;
  std::vector<Integer> Blocks;
  auto Back_To_Live = [&] {
    EXPECT_EQ(Save_Kel_State_Counter, Depth);
    EXPECT_EQ(Kel_Model, 5000);
    EXPECT_TRUE(Channels_Para_Fct == Blocks);
  };
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Depth = Save_Kel_State_Counter;
        Blocks = Channels_Para_Fct;
        Mark = Restarts;
        Execution_Code = 18;
        return true;
      },
      [&] {
        if (!Ctl("Pnl_Settings_Save_Recall")->Visible()) return false;
        Click("Btn_Pnl_Setting_Save_Exit");
        return true;
      },
      [&] {
        if (Ctl("Pnl_Settings_Save_Recall")->Visible() || !Acquiring_Since(Mark)) return false;
        Back_To_Live();
        Mark = Restarts;
        Data_Read_Directory = Dir.path().toStdString();
        Execution_Code = 19;
        return true;
      },
      [&] {
        if (!Ctl("Pnl_Settings_Save_Recall")->Visible()) return false;
        return Click_Into_Modal("Btn_Pnl_Settings_From_File");
      },
      [&] {
        if (!Ctl("Pnl_GetFile")->Visible()) return false;
        Pick_File(Dir.path().toStdString(), "other.bdd");
        EXPECT_TRUE(Btn("Btn_Pnl_GetFile_Accept")->Visible());
        Click("Btn_Pnl_GetFile_Accept");
        return true;
      },
      [&] {
        if (Ctl("Pnl_GetFile")->Visible() || Ctl("Pnl_Settings_Save_Recall")->Visible() || !Acquiring_Since(Mark))
          return false;
        EXPECT_EQ(Messages, std::vector<String>{"BDD file coming from a different type of instrument"});
        Back_To_Live();
        return true;
      },
  };
  Run();
}

}  // namespace
