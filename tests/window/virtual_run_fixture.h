// The operator window run end to end on a virtual model 3010 (or, with Model set
// before Run, a model 3000 board, or a model 4000 or 5000 behind its USB bridge): a temporary program
// directory with a test bundle, the virtual instrument on the virtual bus, the window's
// start-up and its measurement loop, and the operator's actions scripted as steps
// tried at the pump points of the acquisition (a step returns false to be tried
// again at the next one). Message panels are answered with the button Panel_Answer
// (1, the right-hand one, unless a step says otherwise) and their first lines kept;
// the DSP delivers one profile at every pump point.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "../instrument/bundle_maker.h"
#include "files/Disk_uti.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Profile_Record.h"
#include "state/Uti.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window_test_app.h"

// A virtual board of models 3000/3010 with the PLD version "12ABA1C", serial 7.
inline std::shared_ptr<D2xx::TVirtual_Board> Virtual_Board(const std::string& Serial, const std::string& Description) {
  auto Board = std::make_shared<D2xx::TVirtual_Board>(Serial, Description);
  const String Version = "12ABA1C";
  std::copy(Version.begin(), Version.end(), Board->Signature.begin());
  Board->Signature[7] = 7;
  return Board;
}

// The globals a program start finds: no link, no model, not simulating, not yet
// initialized, no channel known from before a VIZ mode.
inline void Reset_Start_Globals() {
  using namespace Orva_Data;
  Execution_Code = 0;
  USB_Recovery_Flag = 0;
  USB_Handle = nullptr;
  Kel_Model = Kel_Model_Connected = Kel_Model_Simul = 0;
  Simul = false;
  Cine_Mode = false;
  Exit_Panel = 0;
  Current_Channel_Before_VIZ_MD = 0;
  Main_Initialize = true;
}

// The recording settings a test changes (pre-recording, block size, file formats,
// write directory, last file name), back as found when it ends.
struct TRecording_Settings_Kept {
  Integer Pre = Orva_Data::Pre_Recorded_Nb_Profiles, Max = Orva_Data::Nb_Profiles_Max_In_Block,
          Format = Orva_Data::Record_Format;
  String Write_Dir = Orva_Data::Data_Write_Directory, Name = Orva_Data::Last_Used_FileName;
  ~TRecording_Settings_Kept() {
    Orva_Data::Pre_Recorded_Nb_Profiles = Pre;
    Orva_Data::Nb_Profiles_Max_In_Block = Max;
    Orva_Data::Record_Format = Format;
    Orva_Data::Data_Write_Directory = Write_Dir;
    Orva_Data::Last_Used_FileName = Name;
  }
};

class Virtual_Run_Fixture : public ::testing::Test, public TForm_Driver {
 protected:
  TStart_Up_Kept Kept;  // the menu table the start-ups fill, back as found
  void SetUp() override {
    Window_Test_App();
    UseFakePointer(true);
    ASSERT_TRUE(Root.isValid());
    Fresh_Program_Directory("prog");
    SetUserDataDirectory(Root.path().toStdString() + "/user");
    Board = Virtual_Board("12ABA-07", "KEL3010");
  }
  // A new program directory (no configuration yet) holding the test bundle of the
  // 3000/3010 family.
  void Fresh_Program_Directory(const String& Name) {
    Prog = Root.path().toStdString() + "/" + Name;
    ForceDirectories(Prog);
    SetProgramDirectory(Prog);
    const auto B = Bundle_Maker::Make_Family_Bundle(3010);
    std::ofstream F(Prog + "/" + Bundle_Maker::File_Name(3010), std::ios::binary);
    F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  }
  void TearDown() override {
    End_Window();
    Orva_Data::USB_Handle = nullptr;
    Orva_Data::Kel_Model_Connected = 0;  // the virtual instrument goes with the test
    UseFakePointer(false);
    SetProgramDirectory("");
    SetUserDataDirectory("");
    Orva_Data::Execution_Code = 0;
  }

  // The window closed and gone, as at the end of the program.
  void End_Window() {
    Application->SetPumpHook(nullptr);
    delete Form;
    Form = nullptr;
    Panels::Set_Host_Form(nullptr);
  }
  // The window has answered what was typed at pump Typed_At: a pump point later (a
  // posted call has run), no command waits for the dispatcher, a restart asked for
  // has run, and the acquisition goes on.
  bool Answered_Since(int Typed_At) const {
    return Pumps > Typed_At && Orva_Data::Execution_Code == 0 && !Restart_Due && Orva_Data::Inside_Run_Acquisition;
  }
  // Acquiring, with a few profiles, after more restarts than Mark.
  bool Acquiring_Since(int Mark) const {
    return Restarts > Mark && Orva_Data::Inside_Run_Acquisition && Orva_Data::No_Profile > 3;
  }
  bool Visible(const String& Name) { return Get(Name)->Visible(); }
  // The operator's choice of Item in a combo box, its change handler run.
  void Choose(const String& Combo, const String& Item) {
    auto* C = Get<TComboBox>(Combo);
    ASSERT_NE(C, nullptr);
    const int I = C->Items()->IndexOf(Item);
    ASSERT_GE(I, 0) << Combo << " lists no " << Item;
    C->SetItemIndex(I);
    if (C->OnChange) C->OnChange(C);
  }
  // A step: once acquiring after more restarts than Mark, "Enable multiplexer" pressed
  // on the multiplexer panel, which starts it without a word.
  std::function<bool()> Multiplexer_Enabled(int& Mark) {
    return [this, &Mark] {
      if (!Acquiring_Since(Mark)) return false;
      Panels::Enter_Menu(10);
      Messages.clear();
      Press("Btn_Mpx_Run");
      EXPECT_TRUE(Messages.empty()) << Messages[0];
      EXPECT_EQ(Orva_Data::Execution_Code, 5);
      return true;
    };
  }
  // A step: once acquiring after more restarts than Mark, menu Menu opened and Name
  // pressed; Mark moves on.
  std::function<bool()> Press_In_Menu(int Menu, const String& Name, int& Mark) {
    return [this, Menu, Name, &Mark] {
      if (!Acquiring_Since(Mark)) return false;
      Panels::Enter_Menu(Menu);
      Mark = Restarts;
      Press(Name);
      return true;
    };
  }
  // A step: once Ready holds, Button pressed.
  std::function<bool()> Press_When(std::function<bool()> Ready, const String& Button) {
    return [this, Ready, Button] {
      if (!Ready()) return false;
      Press(Button);
      return true;
    };
  }
  // A step: once acquiring, blocks of Profiles profiles without pre-recording; the
  // acquisition starts again (after more restarts than Mark, which moves on).
  std::function<bool()> Blocks_Of(Integer Profiles, int& Mark) {
    return [this, Profiles, &Mark] {
      if (!Acquiring_Since(0)) return false;
      Orva_Data::Pre_Recorded_Nb_Profiles = 0;
      Orva_Data::Nb_Profiles_Max_In_Block = Profiles;
      Mark = Restarts;
      Post_Command(2);
      return true;
    };
  }
  // The virtual bus of the run (its driver calls can be made to fail).
  static D2xx::TVirtual_D2xx& Bus() { return dynamic_cast<D2xx::TVirtual_D2xx&>(D2xx::Backend()); }
  // The program's error log as it stands.
  String Error_Log() const {
    std::ifstream In(Prog + "/Error_Log.txt");
    String All;
    for (String Line; std::getline(In, Line);) All += Line + "\n";
    return All;
  }
  // A file's bytes as they stand (none when it cannot be read).
  static std::vector<std::uint8_t> File_Bytes(const String& Path) {
    std::vector<std::uint8_t> B;
    Disk_uti::Read_Whole_File(Path, B, std::size_t{1} << 30);
    return B;
  }
  // The records stored in block 1 so far, in order.
  static std::vector<const std::uint8_t*> Stored_Records() {
    std::vector<const std::uint8_t*> R;
    const std::uint8_t* P = Orva_Data::Block_Info[1].Start_Address;
    while (P && P < Orva_Data::Ptr_Mem_Pro) {
      const std::uint16_t L = Profile_Record::Get_U16(P);
      if (L < 16) break;
      R.push_back(P);
      P += L;
    }
    return R;
  }
  static std::vector<int> Stored_Channels() {
    std::vector<int> Ch;
    for (const std::uint8_t* P : Stored_Records()) Ch.push_back(Uti::Get_No_Channel_In_Profile(P));
    return Ch;
  }

  // Steps: once the multiplexer runs and Ready holds, "Record" until the recorder
  // pauses after the last sequence, then the store panel accepted with the value and
  // statistics exports, as Base in the test's folder; done when acquiring again.
  void Record_Sequences_Then_Store_With_Exports(const String& Base, std::function<bool()> Ready) {
    Steps.insert(Steps.end(), {
        [this, Ready] {
          if ((Orva_Data::Mpx_Mode & 2) == 0 || !Orva_Data::Inside_Run_Acquisition || !Ready()) return false;
          Press("Btn_Recorder_Record");
          return true;
        },
        [this] {
          if (Orva_Data::Pause == 0 || !Visible("Btn_Recorder_Store")) return false;
          Press("Btn_Recorder_Store");
          return true;
        },
    });
    for (auto& S : Store_Panel_Accepted(Base, true)) Steps.push_back(std::move(S));
  }
  // Steps: the store panel, once it shows, accepted as Base in the test's folder (with
  // the value and statistics exports when Exports); done when acquiring again.
  std::vector<std::function<bool()>> Store_Panel_Accepted(const String& Base, bool Exports = false) {
    return {[this, Base, Exports] {
              if (!Visible("Pnl_Store")) return false;
              Store_Mark = Restarts;
              if (Exports)
                Store_With_Exports(Root.path().toStdString(), Base);
              else
                Store_As(Root.path().toStdString(), Base);
              return true;
            },
            [this] { return !Visible("Pnl_Store") && Acquiring_Since(Store_Mark) && Orva_Data::Pause == 0; }};
  }

  // Starts the window on the virtual model 3010 and runs the measurement loop until
  // the last step is done (or a pump budget is spent).
  void Run() {
    using namespace Orva_Data;
    End_Window();
    Step = 0;
    ScopedVirtualClock Clock;
    Clock.SetStepPerRead(1000);
    auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();
    D2xx::TScoped_Backend Installed{Bus};
    if (Model == 3000 || Model == 3010) {
      const String Description = Model == 3000 ? "KEL3000" : "KEL3010";
      if (Board->Description() != Description) Board = Virtual_Board("12ABA-07", Description);
      Bus->Plug(Board);
    } else {
      const auto B = Bundle_Maker::Make_Family_Bundle(Model);
      std::ofstream F(Prog + "/" + Bundle_Maker::File_Name(Model), std::ios::binary);
      F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
      Bridge = std::make_shared<D2xx::TVirtual_Bridge>(Model == 4000 ? "13ABCD0421234X" : "14ABCD1175678Y",
                                                        Model == 4000 ? "KEL4000" : "KEL5000");
      Bridge->Plug_Into(*Bus);
    }
    Reset_Start_Globals();
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    auto Real_Update = Form->Cycle.Update_And_Restart;
    Form->Cycle.Update_And_Restart = [this, Real_Update] {
      ++Restarts;
      Real_Update();
      Restart_Due = false;
    };
    // A command that asks for a restart (the dispatcher answers 2) is due until the
    // restart has run to its end.
    auto Real_Execute = Form->Cycle.Execute_Function;
    Form->Cycle.Execute_Function = [this, Real_Execute] {
      const int r = Real_Execute();
      if (r == 2) Restart_Due = true;
      return r;
    };
    // What a test does as each acquisition pass begins (before its first read).
    auto Real_Acquire = Form->Cycle.Run_Acquisition;
    Form->Cycle.Run_Acquisition = [this, Real_Acquire] {
      if (Before_Pass) Before_Pass();
      Real_Acquire();
    };
    // The hook stays until the window goes (TearDown), also when an assertion below
    // ends this call early: it reaches members only.
    Pumps = 0;
    Restarts = 0;
    Restart_Due = false;
    Application->SetPumpHook([this](long) {
      if (++Pumps > Pump_Budget) Execution_Code = 1;
      if (Show_Info_In_Progress && Exit_Panel == 0) {
        if (On_Message) On_Message();
        // The simulation window shows its warnings on its own message panel.
        TForm* Host = Form;
        if (Message_Form_Beside)
          if (auto* P = dynamic_cast<TControl*>(Message_Form_Beside->FindComponent("Pnl_Info")); P && P->Visible())
            Host = Message_Form_Beside;
        const auto Line = [Host](const char* Name) {
          auto* L = dynamic_cast<TLabel*>(Host->FindComponent(Name));
          return L ? L->Caption() : String();
        };
        Messages.push_back(Line("Lbl_Info_Msg1"));
        Second_Lines.push_back(Line("Lbl_Info_Msg2"));
        if (Exit_Panel == 0) Exit_Panel = Panel_Answer;  // unless On_Message answered
      }
      if (!Main_Initialize) {
        if (Bridge)
          Bridge->A->Produce(1);
        else
          Board->Produce(1);
      }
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
    ASSERT_EQ(Kel_Model, Model);
    Form->GoMesure(Form, Done);
    String Seen;
    for (const String& M : Messages) Seen += M + "; ";
    std::ifstream Log(Prog + "/Error_Log.txt");
    for (String Line; std::getline(Log, Line);) Seen += "[log] " + Line + "; ";
    EXPECT_EQ(Step, Steps.size()) << "the script stopped at step " << Step << ", pumps " << Pumps
                                  << ", messages: " << Seen << " Mpx_Mode " << Mpx_Mode << " stored "
                                  << Stored_Records().size();
  }

  QTemporaryDir Root;
  String Prog;
  std::shared_ptr<D2xx::TVirtual_Board> Board;
  int Model = 3010;  // 3010 on Board; 4000 or 5000 on Bridge
  std::shared_ptr<D2xx::TVirtual_Bridge> Bridge;
  std::vector<std::function<bool()>> Steps;
  std::size_t Step = 0;
  int Restarts = 0;
  bool Restart_Due = false;
  int Pumps = 0;
  int Pump_Budget = 300000;  // a run ends after this many pump points, done or not
  bool In_Step = false;
  std::vector<String> Messages;
  std::vector<String> Second_Lines;  // of the same messages
  TForm* Message_Form_Beside = nullptr;  // a window beside the operator's with its own message panel
  std::function<void()> On_Message;  // what a step sees of (or answers in) the window while a message shows
  std::function<void()> Before_Pass;  // run as each acquisition pass begins
  int Panel_Answer = 1;
  int Store_Mark = 0;
};
