// The real operator window for the handler tests of its panels: no start-up, the
// refresh allowed, the pointer faked, and every message panel answered with Answer
// while its texts and button captions are kept in Messages.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "pack/Ny_Button.h"
#include "platform/vcl/Controls.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window_test_app.h"

struct TMessage {
  String Title, Msg1, Msg2, Left, Right;
  String Text() const { return Title + "|" + Msg1 + "|" + Msg2 + "|" + Left + "|" + Right; }
};

class Window_Panel_Test : public ::testing::Test, public TForm_Driver {
 public:
  void SetUp() override {
    using namespace Orva_Data;
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    // What the handlers log is kept here, not written beside the program.
    Services::Info.Err_Log = [this](int Code, const std::string& Text) {
      Log.push_back(Text);
      return Code;
    };
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Exit_Panel = 0;
    Application->SetPumpHook([this](long) {
      if (!Show_Info_In_Progress) return;
      Messages.push_back({Text("Lbl_Info_Title"), Text("Lbl_Info_Msg1"), Text("Lbl_Info_Msg2"),
                          Btn("Btn_Pnl_Info_Cancel")->Caption(), Btn("Btn_Pnl_Info_Accept")->Caption()});
      Exit_Panel = Answer;
    });
  }
  void TearDown() override {
    using namespace Orva_Data;
    Application->SetPumpHook(nullptr);
    delete Form;
    Services::Reset_All();
    UseFakePointer(false);
    Execution_Code = 0;
    Main_Initialize = true;
  }

  int Answer = 1;
  std::vector<TMessage> Messages;
  std::vector<String> Log;  // error-log lines, in order
};
