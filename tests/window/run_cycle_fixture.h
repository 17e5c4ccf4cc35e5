// The operator window with scripted engine routines in place of the engine's: the
// start-up and the run cycle driven by a test, every message panel answered by its
// button, the error log written in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <vector>

#include "window_test_app.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Info.h"
#include "state/Services.h"
#include "state/Orva_Data.h"
#include "window/orva_main.h"

namespace {

using namespace Orva_Data;

class RunCycle : public ::testing::Test {
 protected:
  TStart_Up_Kept Kept;  // the menu table the start-ups fill, back as found
  void SetUp() override {
    // Kept first: TearDown gives the table back even when an assertion ends this early.
    Saved_File_Services = Services::File;
    Window_Test_App();
    ASSERT_TRUE(Log_Dir.isValid());
    SetProgramDirectory(Log_Dir.path().toStdString());
    SetUserDataDirectory(Log_Dir.path().toStdString());
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);  // no start-up: the cycle is driven by the test
    // Every message panel is answered by its button at the first pump.
    Application->SetPumpHook([](long) { Exit_Panel = 1; });
    Execution_Code = 0;
    USB_Recovery_Flag = 0;
    Main_Initialize = false;
    // The cycle's last resort saves the recording through the file services: counted
    // here, never the real save of whatever memory an earlier test left.
    Services::File.Store_Data_After_Error = [this] { ++Last_Resort_Saves; };
    SetUp_Cycle();
  }
  // The scripted engine routines of the run cycle.
  void SetUp_Cycle() {
    auto& C = Form->Cycle;
    C.Update_And_Restart = [this] {
      ++Updates;
      if (On_Update) On_Update();
    };
    C.Run_Acquisition = [this] {
      ++Passes;
      if (On_Pass) On_Pass(Passes);
    };
    C.Execute_Function = [this] {
      Codes.push_back(Execution_Code);
      switch (Execution_Code) {
        case 1: return -1;
        case -1: ++Emergency_Saves; return -1;
        case 2: return 2;
        default: return 1;
      }
    };
    C.USB_Close_And_Reopen = [this] {
      ++Reopens;
      if (Reopen_Fails) throw EUSB_Driver_Error();
    };
    C.End_And_Close = [this] { ++Shut_Downs; };
  }
  // A new window in place of the one whose program has ended (start-up and shut-down
  // run once in a window's life).
  void New_Window() {
    delete Form;
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    SetUp_Cycle();
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Services::File = Saved_File_Services;
    delete Form;
    Execution_Code = 0;
    USB_Recovery_Flag = 0;
    SetProgramDirectory("");
    SetUserDataDirectory("");
  }
  void Run() {
    bool Done = true;
    Form->GoMesure(Form, Done);
  }
  String Last_Title() {
    auto* L = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Info_Title"));
    return L ? L->Caption() : String();
  }

  String Caption_Of(const char* Name) {
    auto* L = dynamic_cast<TLabel*>(Form->FindComponent(Name));
    return L ? L->Caption() : String();
  }
  // The error log's lines, each without its time of day: "Err code = <code>  <text>".
  std::vector<String> Log_Lines() {
    std::vector<String> Lines;
    std::ifstream In(Log_Dir.path().toStdString() + "/Error_Log.txt");
    for (String L; std::getline(In, L);) {
      if (!L.empty() && L.back() == '\r') L.pop_back();
      const auto At = L.find("Err code = ");
      Lines.push_back(At == String::npos ? L : L.substr(At));
    }
    return Lines;
  }

  QTemporaryDir Log_Dir;
  TMain_Scr* Form = nullptr;
  int Updates = 0, Passes = 0, Reopens = 0, Shut_Downs = 0, Emergency_Saves = 0, Last_Resort_Saves = 0;
  TFile_Services Saved_File_Services;
  bool Reopen_Fails = false;
  std::function<void()> On_Update;
  std::function<void(int)> On_Pass;
  std::vector<int> Codes;
};

}  // namespace
