// The operator window end to end: the real window, the real engine in simulation
// mode and its run cycle; the operator's actions are scripted at the message-pump
// points of the acquisition, one step after the other.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "window_test_app.h"
#include "engine/Kel_Init.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "window/orva_main.h"

namespace {

using namespace Orva_Data;

class End_To_End : public ::testing::Test {
 protected:
  void SetUp() override {
    Window_Test_App();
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
      if (Show_Info_In_Progress) Exit_Panel = 1;
      if (Point > 400000) Execution_Code = 1;  // a script that never ends fails, not hangs
      // A step runs whole before the next is looked at, even when what it presses
      // pumps messages itself (a message, a panel's own wait).
      if (In_Step || Step >= Steps.size()) return;
      In_Step = true;
      const bool Done = Steps[Step]();
      In_Step = false;
      if (Done) {
        ++Step;
        if (Step == Steps.size()) Execution_Code = 1;
      }
    });
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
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
  TNy_Button* Btn(const String& Name) { return dynamic_cast<TNy_Button*>(Ctl(Name)); }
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
  // The acquisition runs again: a restart since Mark and profiles coming in.
  bool Acquiring_Since(int Mark) { return Restarts > Mark && Inside_Run_Acquisition && No_Profile > 3; }

  QTemporaryDir Dir;
  TMain_Scr* Form = nullptr;
  std::vector<std::function<bool()>> Steps;
  std::size_t Step = 0;
  bool In_Step = false;
  int Restarts = 0;
};

}  // namespace
