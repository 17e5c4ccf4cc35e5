// The emergency save end to end: the program starts on a virtual model 3000,
// acquires, the instrument stops answering, the link cannot be reopened, and the
// program ends after writing what was recorded to "Orva_data_After_error.BDD". A
// second such run keeps the first save as "Orva_data_After_error_2.BDD".
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "../engine/test_kel_init_fixture.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/win/Paths.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "window/orva_main.h"
#include "tests/window/virtual_run_fixture.h"
#include "window_test_app.h"

namespace {

using namespace Orva_Data;
using Bytes = std::vector<std::uint8_t>;

Bytes Read(const String& Path) {
  std::ifstream In(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

struct TRun_Result {
  int Pumps = 0;
  int Produced = 0;
  bool Gave_Up = false;
  std::vector<String> Titles;  // of the messages shown
};

// What goes wrong with the instrument after the profiles it delivered first.
using TFault = std::function<void(D2xx::TVirtual_D2xx&, D2xx::TVirtual_Board&)>;
void Silence(D2xx::TVirtual_D2xx&, D2xx::TVirtual_Board& Board) { Board.Faults.No_Answer = true; }

// One life of the program: start-up on a fresh virtual board, acquisition into a
// ring of Ring profiles, the fault (by default the board falls silent) after
// Before_Fault profiles.
TRun_Result Run_Program(const String& Prog, const String& Data, int Ring, int Before_Fault,
                        const TFault& Fault = Silence) {
  TRun_Result R;
  ScopedVirtualClock Clock;
  Clock.SetStepPerRead(1000);
  auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  D2xx::TScoped_Backend Installed{Bus};
  auto Board = Virtual_Board("12ABA107", "KEL3000");
  Bus->Plug(Board);
  {
    const Bytes B = Kel_Init_Test::Bundle(true);
    std::ofstream F(Prog + "/ORVA21262_7021.BIN", std::ios::binary);
    F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  }
  Reset_Start_Globals();
  auto* Form = new TMain_Scr(nullptr);
  // However this life ends (an error escaping the cycle included), the window goes and
  // with it the pump hook, which holds this frame's locals: no later test pumps into them.
  struct TEnd {
    TMain_Scr* Form;
    ~TEnd() {
      Application->SetPumpHook(nullptr);
      delete Form;
      Panels::Set_Host_Form(nullptr);
      USB_Handle = nullptr;
    }
  } End{Form};
  Application->SetOnIdle(nullptr);
  bool Faulty = false;
  // Every message is answered by its button; the board delivers one profile per pump
  // point until it falls silent. A run that never ends is closed.
  Application->SetPumpHook([&](long) {
    ++R.Pumps;
    if (Show_Info_In_Progress && Exit_Panel == 0) {
      if (auto* T = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Info_Title"))) R.Titles.push_back(T->Caption());
      Exit_Panel = 1;
    }
    if (!Faulty && !Main_Initialize) {
      Board->Produce(1);
      if (Inside_Run_Acquisition && Pause == 0 && ++R.Produced >= Before_Fault) {
        Faulty = true;
        Fault(*Bus, *Board);
        Clock.SetStepPerRead(10'000'000);  // the instrument's time-outs pass quickly
      }
    }
    if (R.Pumps > 200000 && Execution_Code != 1) {
      R.Gave_Up = true;
      Execution_Code = 1;
    }
  });
  bool Done = true;
  Form->GoInitialize(Form, Done);
  Application->SetOnIdle(nullptr);
  Data_Write_Directory = Data;
  Nb_Profiles_Max_In_Block = Ring;
  Record_Format = 7;
  Form->GoMesure(Form, Done);
  return R;
}

TEST(Emergency_Save, Lost_Instrument_Saves_The_Recording_And_A_Second_Loss_Keeps_The_First) {
  TStart_Up_Kept Kept;  // the menu table the start-up fills, back as found
  Window_Test_App();
  QTemporaryDir Root;
  ASSERT_TRUE(Root.isValid());
  const String Prog = Root.path().toStdString() + "/prog";
  const String User = Root.path().toStdString() + "/user";
  const String Data = Root.path().toStdString() + "/data";
  ForceDirectories(Prog);
  ForceDirectories(Data);
  SetProgramDirectory(Prog);
  SetUserDataDirectory(User);

  const TRun_Result First = Run_Program(Prog, Data, 10, 40);
  EXPECT_FALSE(First.Gave_Up);
  EXPECT_EQ(1, Record_Format);
  const String Save = Data + "/Orva_data_After_error.BDD";
  const Bytes F = Read(Save);
  ASSERT_GT(F.size(), 548u + 3072u);
  EXPECT_EQ("BINORVAV7.02.1\r\n", String(F.begin(), F.begin() + 16));
  EXPECT_EQ("12", String(F.begin() + 528, F.begin() + 530));
  // After the depth record: the ring's ten profiles, each a sound record of block 1.
  std::size_t P = 548 + 3072;
  P += static_cast<std::size_t>(F[P] | F[P + 1] << 8);
  int Profiles = 0;
  while (P + 16 <= F.size()) {
    const std::size_t L = static_cast<std::size_t>(F[P] | F[P + 1] << 8);
    ASSERT_GE(L, 16u);
    ASSERT_LE(P + L, F.size());
    EXPECT_EQ(L, static_cast<std::size_t>(F[P + L - 2] | F[P + L - 1] << 8));
    EXPECT_EQ(1, F[P + L - 8]);  // block 1
    EXPECT_EQ(1, F[P + L - 3]);  // channel 1
    P += L;
    ++Profiles;
  }
  EXPECT_EQ(F.size(), P);
  EXPECT_EQ(10, Profiles);
  // Binary only: no text export.
  EXPECT_FALSE(FileExists(Data + "/Orva_data_After_error.ADD"));

  const TRun_Result Second = Run_Program(Prog, Data, 10, 25);
  EXPECT_FALSE(Second.Gave_Up);
  EXPECT_EQ(F, Read(Data + "/Orva_data_After_error_2.BDD"));
  EXPECT_TRUE(FileExists(Save));
  SetProgramDirectory("");
  SetUserDataDirectory("");
}

// The instrument lost while the recorder restarts it after a recovered USB error: the
// operator is told, the recording is saved to the emergency file, the program ends.
TEST(Emergency_Save, LossWhileTheRecorderRestartsAfterARecoveryIsToldAndSaved) {
  TStart_Up_Kept Kept;  // the menu table and the end of the runs, back as found
  Window_Test_App();
  struct TCase {
    const char* What;
    TFault Fault;
    String Title;  // of the message that announces the save
  };
  const TCase Cases[] = {
      {"every read fails from now on",
       [](D2xx::TVirtual_D2xx& Bus, D2xx::TVirtual_Board&) { Bus.Fail("FT_Read", D2xx::FT_IO_ERROR, -1); },
       "Lost of USB connection"},
      {"one read fails, then the board is silent",
       [](D2xx::TVirtual_D2xx& Bus, D2xx::TVirtual_Board& Board) {
         Bus.Fail("FT_Read", D2xx::FT_IO_ERROR, 1);
         Board.Faults.No_Answer = true;
       },
       "USB Fatal time out error..."},
  };
  for (const TCase& C : Cases) {
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    const String Prog = Root.path().toStdString() + "/prog";
    const String Data = Root.path().toStdString() + "/data";
    ForceDirectories(Prog);
    ForceDirectories(Data);
    SetProgramDirectory(Prog);
    SetUserDataDirectory(Root.path().toStdString() + "/user");
    const TRun_Result R = Run_Program(Prog, Data, 10, 30, C.Fault);
    EXPECT_FALSE(R.Gave_Up) << C.What;
    String Titles;
    for (const String& T : R.Titles) Titles += T + "; ";
    EXPECT_NE(std::find(R.Titles.begin(), R.Titles.end(), C.Title), R.Titles.end()) << C.What << ": " << Titles;
    // The ten profiles of the ring are in the file.
    EXPECT_GT(Read(Data + "/Orva_data_After_error.BDD").size(), 548u + 3072u + 10u * 16u) << C.What;
    std::ifstream Log(Prog + "/Error_Log.txt");
    String All;
    for (String Line; std::getline(Log, Line);) All += Line + "\n";
    EXPECT_EQ(All.find("unexpected error"), String::npos) << C.What << "\n" << All;
    SetProgramDirectory("");
    SetUserDataDirectory("");
  }
}

}  // namespace
