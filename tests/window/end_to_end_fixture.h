// The operator window end to end: the real window, the real engine in simulation
// mode and its run cycle; the operator's actions are scripted at the message-pump
// points of the acquisition, one step after the other.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <vector>

#include "window_test_app.h"
#include "engine/Kel_Init.h"
#include "files/File_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"

namespace {

using namespace Orva_Data;

class End_To_End : public ::testing::Test, public TForm_Driver {
 protected:
  TStart_Up_Kept Kept;  // the menu table the start-ups fill, back as found
  void SetUp() override {
    Window_Test_App();
    // A program that ended in an earlier test asked Qt to quit, and a modal dialog
    // would then close at once: one turn of Qt's loop takes the request away.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    UseFakePointer(true);
    ASSERT_TRUE(Dir.isValid());
    SetProgramDirectory(Dir.path().toStdString());
    SetUserDataDirectory(Dir.path().toStdString());
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    Execution_Code = 0;
    // No instrument: the engine's simulation of a model 5000.
    Form->Cycle.Fixe_Simul_And_Ini_USB = [] { return Kel_Init::Usb_Simulation; };
    auto Real_Update = Form->Cycle.Update_And_Restart;
    Form->Cycle.Update_And_Restart = [this, Real_Update] {
      ++Restarts;
      Real_Update();
    };
    // Message panels answered; each pump point runs the script's current step.
    Application->SetPumpHook([this](long Point) {
      if (Show_Info_In_Progress) {
        if (On_Message && Exit_Panel == 0) On_Message();
        Messages.push_back(Text("Lbl_Info_Msg1"));
        if (Exit_Panel == 0) Exit_Panel = 1;  // unless On_Message answered
      }
      // A step whose state never comes fails with the state seen, not hangs: once
      // the acquisition has gone on for Max_Profiles_A_Step profiles without it, or
      // Max_Points_A_Step pump points have gone by without a profile.
      if (No_Profile != Last_No_Profile) {
        Last_No_Profile = No_Profile;
        ++Profile_Changes;
        Step_Point = Point;
      }
      if (Step < Steps.size() && !Stuck &&
          (Profile_Changes - Step_Profiles > Max_Profiles_A_Step || Point - Step_Point > Max_Points_A_Step)) {
        Stuck = true;
        ADD_FAILURE() << "step " << Step << " not done after " << Profile_Changes - Step_Profiles << " profiles ("
                      << Point - Step_Point << " pump points since the last); " << State_Seen();
        Execution_Code = 1;
      }
      // A step runs whole before the next is looked at, even when what it presses
      // pumps messages itself (a message, a panel's own wait).
      if (In_Step || Step >= Steps.size()) return;
      In_Step = true;
      const bool Done = Steps[Step]();
      In_Step = false;
      if (Done) {
        ++Step;
        Step_Profiles = Profile_Changes;
        Step_Point = Point;
        if (Step == Steps.size()) Execution_Code = 1;
      }
    });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    // No panel of the window just freed stays open or holds the pointer for the
    // next test (a program ended inside a tool leaves its panel on the stack).
    Current_Open_Panel.fill(nullptr);
    Current_Open_Panel_Indice = 0;
    Mouse_Is_Forced_In_A_Panel = false;
    Panel_In_Which_Mouse_Is_Forced = nullptr;
    Flg_Menu.NoMenu = 0;
    UseFakePointer(false);
    SetProgramDirectory("");
    SetUserDataDirectory("");
    Execution_Code = 0;
  }
  void Run() {
    bool Done = true;
    Form->GoInitialize(Form, Done);
    ASSERT_FALSE(Main_Initialize);
    Form->GoMesure(Form, Done);
    EXPECT_EQ(Step, Steps.size()) << "the script stopped at step " << Step;
  }
  TControl* Ctl(const String& Name) { return dynamic_cast<TControl*>(Form->FindComponent(Name)); }
  void Press(const String& Name) {
    TNy_Button* B = Btn(Name);
    ASSERT_NE(B, nullptr) << Name;
    ASSERT_FALSE(B->Disabled()) << Name;
    B->MouseDown(mbLeft, 0, 2, 2);
  }
  void Press_To(const String& Name, bool On) {
    if ((Btn(Name)->Status() == Btn_On) != On) Press(Name);
  }
  void Type(const String& Name, double V) {
    auto* B = dynamic_cast<TNy_Value_Button*>(Ctl(Name));
    ASSERT_NE(B, nullptr) << Name;
    B->Num()->SetText(FloatToStr(V));
    Word Key = VK_RETURN;
    B->Num_Key_Pressed(B->Num(), Key, {});
  }
  // A click that opens a modal panel whose own wait runs the next steps: the script
  // moves on first.
  bool Click_Into_Modal(const String& Name) {
    ++Step;
    In_Step = false;
    Click(Name);
    return false;
  }
  bool Inside(const String& Panel, const String& Name) {
    for (TControl* C = Ctl(Name); C != nullptr; C = C->Parent())
      if (C->Name() == Panel) return true;
    return false;
  }
  // The acquisition runs again: a restart since Mark and profiles coming in.
  bool Acquiring_Since(int Mark) { return Restarts > Mark && Inside_Run_Acquisition && No_Profile > 3; }
  // What a step that never completes saw last.
  String State_Seen() const {
    String S = "restarts " + std::to_string(Restarts) + ", profile " + std::to_string(No_Profile) + " of block " +
               std::to_string(No_Block) + ", pause " + std::to_string(Pause) + ", acquiring " +
               std::to_string(Inside_Run_Acquisition ? 1 : 0) + ", message panel " +
               std::to_string(Show_Info_In_Progress ? 1 : 0) + ", panels open " +
               std::to_string(Current_Open_Panel_Indice);
    for (int i = 1; i <= Current_Open_Panel_Indice && i <= 20; ++i)
      if (Current_Open_Panel[static_cast<std::size_t>(i)]) S += " " + Current_Open_Panel[static_cast<std::size_t>(i)]->Name();
    TPoint At;
    TRect Clip;
    GetCursorPos(&At);
    GetClipCursor(&Clip);
    S += ", pointer at " + std::to_string(At.X) + "," + std::to_string(At.Y) + " held in " + std::to_string(Clip.Left) +
         "," + std::to_string(Clip.Top) + ".." + std::to_string(Clip.Right) + "," + std::to_string(Clip.Bottom);
    S += ", messages:";
    for (const String& M : Messages) S += " \"" + M + "\"";
    return S;
  }

  QTemporaryDir Dir;
  std::vector<std::function<bool()>> Steps;
  std::size_t Step = 0;
  bool In_Step = false;
  int Restarts = 0;
  std::vector<String> Messages;  // the first line of each message shown
  std::function<void()> On_Message;  // what a step sees of (or answers in) the window while a message shows
  // The bounds of a step: far more profiles than any step waits for (a block of 100
  // at most), and far more pump points than come between two profiles (about 2000 at
  // the simulation's pace on an idle machine, fewer on a busy one) or than a file's
  // reading and a replay take.
  static constexpr long Max_Profiles_A_Step = 1000;
  static constexpr long Max_Points_A_Step = 400000;
  long Profile_Changes = 0, Step_Profiles = 0, Step_Point = 0;
  Integer Last_No_Profile = -1;
  bool Stuck = false;
};

}  // namespace
