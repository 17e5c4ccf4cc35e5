// The parameter panels end to end: the real start-up in simulation and the real run
// cycle, the operator pressing, typing and choosing on the form's controls by name
// from inside the message pump of the acquisition.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window_test_app.h"

using namespace Orva_Data;

namespace {

class Param_End_To_End : public ::testing::Test, public TForm_Driver {
 protected:
  TStart_Up_Kept Kept;  // the menu table the start-ups fill, back as found
  void SetUp() override {
    Window_Test_App();
    ASSERT_TRUE(Dir.isValid());
    SetProgramDirectory(Dir.path().toStdString());
    SetUserDataDirectory(Dir.path().toStdString());
    UseFakePointer(true);
    SetCursorPos(1500, 800);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    auto Real = Form->Cycle.Update_And_Restart;
    Form->Cycle.Update_And_Restart = [this, Real] {
      Real();
      Restarts.push_back({Freq_Emi, Parameter::Read_Para_Slot(Current_Channel, 0),
                          Parameter::Read_Para_Slot(Current_Channel, 5), Current_Channel});
    };
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Application->SetOnIdle(nullptr);
    delete Form;
    UseFakePointer(false);
    SetProgramDirectory("");
    SetUserDataDirectory("");
    Execution_Code = 0;
  }
  // The operator's press: the button as it is, usable or not.
  void Press(const String& Name) { Get<TNy_Button>(Name)->MouseDown(mbLeft, 0, 2, 2); }
  // Typing into the value button's edit box, then Enter.
  void Type(const String& Name, const String& Text) {
    auto* B = Get<TNy_Value_Button>(Name);
    B->Num()->SetText(Text);
    Word K = VK_RETURN;
    B->Num_Key_Pressed(B->Num(), K, 0);
  }
  void Choose(const String& Name, int Item) {
    auto* C = Get<TComboBox>(Name);
    C->SetItemIndex(Item);
    C->OnChange(C);
  }
  void Hover(const String& Name) {
    TControl* C = Get(Name);
    const TPoint O = C->ClientOrigin();
    SetCursorPos(O.X + C->Width() / 2, O.Y + C->Height() / 2);
    C->MouseEnter();
  }
  bool Shown(const String& Name) { return Get(Name)->Visible(); }

  // Runs the program: start-up, then the run cycle with Steps performed one after the
  // other at the pump points of the acquisition (each step returns true when done);
  // the program is closed after the last one.
  void Run(std::vector<std::function<bool()>> Steps) {
    bool Busy = false;
    std::size_t Next = 0;
    long Pumps = 0;
    Application->SetPumpHook([&](long) {
      if (Busy || ++Pumps > 200000) {
        if (Pumps > 200000) Execution_Code = 1;
        return;
      }
      Busy = true;
      if (Next < Steps.size()) {
        if (Steps[Next]()) ++Next;
      } else {
        Execution_Code = 1;
      }
      Busy = false;
    });
    bool Done = true;
    Form->GoInitialize(Form, Done);
    ASSERT_FALSE(Form->Closed_Down()) << "the start-up failed";
    Form->GoMesure(Form, Done);
    EXPECT_EQ(Next, Steps.size()) << "steps left undone";
  }

  struct TRestart {
    Integer Freq, Slot0, Slot5, Channel;
  };
  QTemporaryDir Dir;
  std::vector<TRestart> Restarts;
};

}  // namespace

TEST_F(Param_End_To_End, OperatorSetsParametersThroughThePanels) {
  Integer Old_Freq = 0;
  std::size_t Before = 0;
  auto Acquiring = [&] { return !Restarts.empty() && Execution_Code == 0; };
  auto Open_Panel = [&] {
    if (!Acquiring()) return false;
    Hover("Btn_Menu_Parameters");
    EXPECT_TRUE(Shown("Pnl_Parameters"));
    Press("Btn_General_Parameters");
    return true;
  };
  auto In_Manual_Panel = [&] { return Shown("Pnl_Manual_Parameters"); };
  Run({
      // Manual entry with the fast panel shown; channel 2 set up for assisted entry.
      [&] {
        if (!Acquiring()) return false;
        Assisted_Mode = false;
        Display_Info_Byte |= 4;
        Channels_Para_Fct[256 + 1] = 1;
        Post_Command(2);
        return true;
      },
      // A frequency typed, then Cancel: the restart keeps the old parameters.
      Open_Panel,
      [&] {
        if (!In_Manual_Panel()) return false;
        Old_Freq = Freq_Emi;
        Before = Restarts.size();
        Type("Btn_Freq_Emi_1", IntToStr(Old_Freq == 2500 ? 3000 : 2500));
        Press("Btn_Pnl_Manual_Parameters_Cancel");
        return true;
      },
      [&] {
        if (Restarts.size() <= Before || Execution_Code != 0) return false;
        EXPECT_EQ(Restarts.back().Freq, Old_Freq);
        EXPECT_EQ(Restarts.back().Slot0, Old_Freq);
        return true;
      },
      // Accept: the frequency in slot 0 and on all three buttons.
      Open_Panel,
      [&] {
        if (!In_Manual_Panel()) return false;
        Before = Restarts.size();
        Type("Btn_Freq_Emi_1", "2500");
        Press("Btn_Pnl_Manual_Parameters_Accept");
        return true;
      },
      [&] {
        if (Restarts.size() <= Before || Execution_Code != 0) return false;
        EXPECT_EQ(Restarts.back().Slot0, 2500);
        for (const char* B : {"Btn_Freq_Emi_1", "Btn_Freq_Emi_2", "Btn_Freq_Emi_3"})
          EXPECT_EQ(Get<TNy_Value_Button>(B)->Value(), 2500) << B;
        return true;
      },
      // The fast panel: a typed PRF and Enter, exactly one restart.
      [&] {
        if (!Acquiring() || !Shown("Pnl_Fast_Access_Para")) return false;
        Before = Restarts.size();
        Type("Btn_Prf_2", "1700");
        return true;
      },
      [&] {
        if (Restarts.size() <= Before || Execution_Code != 0) return false;
        EXPECT_EQ(Restarts.size(), Before + 1);
        EXPECT_EQ(Restarts.back().Slot5, 1700);
        Before = Restarts.size();
        return true;
      },
      // A while later still one restart only.
      [&] {
        static int Wait = 0;
        if (++Wait < 50) return false;
        EXPECT_EQ(Restarts.size(), Before);
        return true;
      },
      // A channel of the other entry mode swaps the panels; Cancel returns.
      Open_Panel,
      [&] {
        if (!In_Manual_Panel()) return false;
        auto* Assisted = Get<TNy_Panel>("Pnl_Auto_Parameters");
        Choose("Combo_Channel_Manual_Para", 1);
        EXPECT_EQ(Current_Channel, 2);
        EXPECT_TRUE(Assisted->Visible());
        EXPECT_FALSE(Shown("Pnl_Manual_Parameters"));
        EXPECT_EQ(Current_Open_Panel[static_cast<std::size_t>(Current_Open_Panel_Indice)], Assisted);
        EXPECT_TRUE(Mouse_Is_Forced_In_A_Panel);
        EXPECT_EQ(Panel_In_Which_Mouse_Is_Forced, Assisted);
        Before = Restarts.size();
        Press("Btn_Pnl_Auto_Parameters_Cancel");
        return true;
      },
      [&] {
        if (Restarts.size() <= Before || Execution_Code != 0) return false;
        EXPECT_EQ(Current_Channel, 1);
        EXPECT_EQ(Restarts.back().Channel, 1);
        EXPECT_FALSE(Assisted_Mode);
        return true;
      },
  });
}
