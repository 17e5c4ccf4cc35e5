// The multiplexer and the artefact search end to end: the program starts on a
// virtual model 3010, acquires, and the operator's actions are scripted at the
// pump points of the acquisition: channels 1 and 3 included, "Enable multiplexer",
// the stop panel from the menu, the stored profiles alternating between the two
// channels, "Disable multiplexer", then Tools > "Search artefacts" over the running
// acquisition.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "../engine/test_kel_init_fixture.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Value_Button.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window_test_app.h"

namespace {

using namespace Orva_Data;

class Mpx_End_To_End : public ::testing::Test, public TForm_Driver {
 protected:
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    ASSERT_TRUE(Root.isValid());
    Prog = Root.path().toStdString() + "/prog";
    ForceDirectories(Prog);
    SetProgramDirectory(Prog);
    SetUserDataDirectory(Root.path().toStdString() + "/user");
    const auto B = Kel_Init_Test::Bundle(true);
    std::ofstream F(Prog + "/ORVA21262_7021.BIN", std::ios::binary);
    F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    delete Form;
    Form = nullptr;
    Panels::Set_Host_Form(nullptr);
    USB_Handle = nullptr;
    UseFakePointer(false);
    SetProgramDirectory("");
    SetUserDataDirectory("");
    Execution_Code = 0;
  }
  bool Acquiring_Since(int Mark) { return Restarts > Mark && Inside_Run_Acquisition && No_Profile > 3; }
  bool Visible(const String& Name) { return Get(Name)->Visible(); }
  // The channels of the records stored in block 1 so far, in order.
  std::vector<int> Stored_Channels() {
    std::vector<int> Ch;
    const std::uint8_t* P = Block_Info[1].Start_Address;
    while (P && P < Ptr_Mem_Pro) {
      const std::uint16_t L = Profile_Record::Get_U16(P);
      if (L < 16) break;
      Ch.push_back(Uti::Get_No_Channel_In_Profile(P));
      P += L;
    }
    return Ch;
  }

  void Run() {
    ScopedVirtualClock Clock;
    Clock.SetStepPerRead(1000);
    auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();
    D2xx::TScoped_Backend Installed{Bus};
    auto Board = std::make_shared<D2xx::TVirtual_Board>("12ABA-07", "KEL3010");
    const String Version = "12ABA1C";
    std::copy(Version.begin(), Version.end(), Board->Signature.begin());
    Board->Signature[7] = 7;
    // The instrument's DSP raises status bit 1 on the last profile of a channel's run.
    Board->Producer = [](const D2xx::TDsp_Setup& S, int No) {
      D2xx::TBytes P = D2xx::Pattern_Profile(S, No);
      if (!P.empty() && No % 5 == 4) P.back() = 2;
      return P;
    };
    Bus->Plug(Board);
    Execution_Code = 0;
    USB_Recovery_Flag = 0;
    USB_Handle = nullptr;
    Kel_Model = Kel_Model_Connected = Kel_Model_Simul = 0;
    Simul = false;
    Cine_Mode = false;
    Exit_Panel = 0;
    Main_Initialize = true;
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    auto Real_Update = Form->Cycle.Update_And_Restart;
    Form->Cycle.Update_And_Restart = [this, Real_Update] {
      ++Restarts;
      Real_Update();
    };
    int Pumps = 0;
    Restarts = 0;
    Application->SetPumpHook([&](long) {
      if (++Pumps > 300000) Execution_Code = 1;
      if (Show_Info_In_Progress && Exit_Panel == 0) {
        Messages.push_back(Text("Lbl_Info_Msg1"));
        Exit_Panel = 1;
      }
      if (!Main_Initialize) Board->Produce(1);
      // A step's handlers may pump messages themselves: no step runs inside another.
      if (In_Step || Step >= Steps.size() || Show_Info_In_Progress) return;
      In_Step = true;
      const bool Done = Steps[Step]();
      In_Step = false;
      if (Done && ++Step == Steps.size()) Execution_Code = 1;
    });
    bool Done = true;
    Form->GoInitialize(Form, Done);
    Application->SetOnIdle(nullptr);
    ASSERT_EQ(Kel_Model, 3010);
    Form->GoMesure(Form, Done);
    String Seen;
    for (const String& M : Messages) Seen += M + "; ";
    std::ifstream Log(Prog + "/Error_Log.txt");
    for (String Line; std::getline(Log, Line);) Seen += "[log] " + Line + "; ";
    EXPECT_EQ(Step, Steps.size()) << "the script stopped at step " << Step << ", pumps " << Pumps << ", messages: " << Seen
                                  << " Mpx_Mode " << Mpx_Mode << " stored " << Stored_Channels().size();
  }

  QTemporaryDir Root;
  String Prog;
  std::vector<std::function<bool()>> Steps;
  std::size_t Step = 0;
  int Restarts = 0;
  bool In_Step = false;
  std::vector<String> Messages;
};

TEST_F(Mpx_End_To_End, MultiplexerOnTwoChannelsThenArtefactSearch) {
  int Mark = 0;
  Integer Before = 0, Reached = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        // The operator's set-up: no assisted mode on the channels to be multiplexed,
        // five profiles per channel, the sequence starting with channel 1.
        Assisted_Mode = false;
        for (int Ch : {1, 3}) Parameter::Write_Para_Slot(Ch, 1, 0);
        Mpx_Mode &= ~Integer(15 << 16);
        Mpx_Nb_Sequences = 100;
        Mark = Restarts;
        Post_Command(2);
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        Panels::Enter_Menu(10);
        EXPECT_EQ(Btn("Btn_Menu_Mpx")->Caption(), "Mpx Mode");
        EXPECT_TRUE(Visible("Pnl_Mpx"));
        Type("Btn_Mpx_Nb_Profiles", 5);
        if (!Uti::Channel_Is_Included(3)) Press("Btn_Mpx_Channel_Use3");
        EXPECT_EQ(Current_Channel, 3);
        Type("Btn_Mpx_Nb_Profiles", 5);
        EXPECT_EQ(Execution_Code, 2);
        Mark = Restarts;
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Uti::Channel_Is_Included(1));
        EXPECT_TRUE(Uti::Channel_Is_Included(3));
        Messages.clear();
        Press("Btn_Mpx_Run");
        EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0]);
        EXPECT_EQ(Execution_Code, 5);
        Mark = Restarts;
        return true;
      },
      [&] {
        if ((Mpx_Mode & 2) == 0 || !Inside_Run_Acquisition || Stored_Channels().size() < 24) return false;
        EXPECT_FALSE(Visible("Pnl_Mpx"));
        EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), "Pnl_Mpx_Off");
        Panels::Leave_Current_Menu();
        Get("Pnl_Mpx_Off")->SetVisible(false);
        Panels::Enter_Menu(10);
        EXPECT_TRUE(Visible("Pnl_Mpx_Off"));
        EXPECT_TRUE(Btn("Btn_Menu_Tools")->Disabled());
        // Runs of five records of one channel, then five of the other.
        const std::vector<int> Ch = Stored_Channels();
        int Runs = 0;
        for (std::size_t i = 0; i < Ch.size(); ++i) {
          EXPECT_TRUE(Ch[i] == 1 || Ch[i] == 3) << i;
          if (i > 0 && Ch[i] != Ch[i - 1]) ++Runs;
        }
        EXPECT_GE(Runs, 3);
        Mark = Restarts;
        Press("Btn_Mpx_Off");
        EXPECT_EQ(Execution_Code, 2);
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 2) != 0) return false;
        EXPECT_EQ(Current_Channel, 1);
        EXPECT_FALSE(Visible("Pnl_Mpx_Off"));
        EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), "Pnl_Mpx");
        EXPECT_FALSE(Btn("Btn_Menu_Tools")->Disabled());
        Panels::Leave_Current_Menu();
        // Tools > "Search artefacts".
        Panels::Enter_Menu(8);
        EXPECT_TRUE(Visible("Btn_Artefact_Search"));
        Mark = Restarts;
        Press("Btn_Artefact_Search");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Visible("Pnl_Artefact_Search"));
        EXPECT_EQ(Measured_Data, 1);
        Before = Prf_Periode_us;
        Press("Btn_Artefact_Search_Start");
        EXPECT_TRUE(Prf_Periode_us_Sweep_Mode);
        return true;
      },
      [&] {
        // The acquisition moves the period step by step.
        if (Prf_Periode_us == Before || !Inside_Run_Acquisition) return false;
        EXPECT_TRUE(Visible("Lbl_Prf_Sweep_Value"));
        EXPECT_EQ(Text("Lbl_Prf_Sweep_Value"), IntToStr(Prf_Periode_us) + " us");
        Reached = Prf_Periode_us;
        Mark = Restarts;
        Press("Btn_Artefact_Search_Keep");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_FALSE(Visible("Pnl_Artefact_Search"));
        EXPECT_FALSE(Prf_Periode_us_Sweep_Mode);
        EXPECT_TRUE(Force_Prf);
        EXPECT_EQ(Prf_Periode_us, Reached);
        EXPECT_EQ(Measured_Data, 0);  // the display of before the search
        return true;
      },
  };
  Run();
}

}  // namespace
