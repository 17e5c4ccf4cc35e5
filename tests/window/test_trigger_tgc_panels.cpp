// The trigger, TGC, signal-simulation and sync-signal panels on the real operator
// window: each handler driven the way the operator drives it (a press on a two-state
// button, a value typed into a value button, a combo choice, leaving the edit box),
// with the globals, the block, the messages and the command it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "window_test_app.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Controls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "engine/execute.h"
#include "instrument/Analog.h"
#include "instrument/FTDI_USB.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/win/Windows.h"
#include "window/Affi_Kel.h"
#include "tests/window/form_driver.h"
#include "window/orva_main.h"
#include "window/orva_main_trigger_tgc.h"

using namespace Orva_Data;

namespace {

// Each test builds a fresh TMain_Scr and drives its controls through the TForm_Driver helpers
// (Press, Press_To, Type, Get, Text, Btn, Val). The globals set in SetUp are the baseline that the
// Cancel tests expect back: Trigger_Mode 4, 10 recorded profiles, Mpx_Mode 0x10010 and
// IO_definition 0x303.
class Panels_Test : public ::testing::Test, public TForm_Driver {
 public:
  void SetUp() override {
    // The test application must exist before the form is created. The idle handler is cleared so
    // that nothing runs between the steps a test drives.
    Window_Test_App();
    UseFakePointer(true);
    Form = new TMain_Scr(nullptr);
    Application->SetOnIdle(nullptr);
    // Cleared for the duration of the test; TearDown sets it back to true.
    Main_Initialize = false;
    Initialize_In_Progress = false;
    Execution_Code = 0;
    Exit_Panel = 0;
    // Sizes the channel tables before any test writes Channels_Tgc or the parameter blocks.
    Model(3010);
    Trigger_Mode = 4;
    Pre_Trigger_Nb_Profiles = 0;
    Trigger_Nb_Profiles = 10;
    Trigger_Nb_Sequences = 1;
    Trigger_Wait_ms = 0;
    Nb_Profiles_Max = 100000;
    Mpx_Mode = 0x10010;
    IO_definition = 0x303;
    Record_Format = 1;
    Aliasing_Ctrl_1 = 0;
    Measured_Data = 0;
    Tgc_Mode = 0;
    KEL4000_Mod_Fct1 = 0;
    KEL5000_Mod_Fct1 = 0;
    Freq_Emi = 4000;
    Cos_AngKel = 1.0;
    Sound_Speed = 1480;
    Sim_Ch = 1;
    // Channels 1 to 16 start from the same simulation words. The simulation test checks that
    // channel 1 still holds 0x03E80215 after a handler writes channel 2.
    for (std::size_t c = 1; c <= 16; ++c) {
      Sharc_Simul_Flg[c] = 0x1014;
      Sharc_Simul_Fkel[c] = 0x03E80215;
    }
    // Every message panel is answered with Answer, its lines kept.
    Application->SetPumpHook([this](long) {
      if (!Show_Info_In_Progress) return;
      Messages.push_back(Text("Lbl_Info_Msg1"));
      Exit_Panel = Answer;
    });
  }
  void TearDown() override {
    // The hook captures this and reads the form's labels, so it is removed before the form is
    // deleted.
    Application->SetPumpHook(nullptr);
    delete Form;
    UseFakePointer(false);
    Execution_Code = 0;
    Main_Initialize = true;
  }
  // The channel count depends on the model: 3000 has 1, 4000 has 4, 5000 has 16 and any other
  // model has 10. The tables are resized only after these counts are set, and the current channel
  // and group go back to 1. A test that calls Model partway through therefore starts from fresh
  // tables.
  void Model(int M) {
    Kel_Model = M;
    Nb_Max_Channels = M == 3000 ? 1 : M == 4000 ? 4 : M == 5000 ? 16 : 10;
    Nb_Max_Bytes_Tgc = 2048;
    Parameter::Size_Channel_Tables();
    Current_Channel = 1;
    Current_Group = 1;
  }
  // Sets the index and then calls the combo's OnChange itself, as an operator's choice would, so
  // the panel's handler runs.
  void Choose(const String& Combo, int Index) {
    auto* C = Get<TComboBox>(Combo);
    C->SetItemIndex(Index);
    C->OnChange(C);
  }
  // Byte i of channel Ch's gain row. Rows are Nb_Max_Bytes_Tgc bytes long, so channel 2, byte 0 is
  // index 2048.
  std::uint8_t Row(int Ch, int i) { return Channels_Tgc[static_cast<std::size_t>((Ch - 1) * Nb_Max_Bytes_Tgc + i)]; }

  // The button the message hook answers with. 1 is the default; the sync cases set 2 to answer
  // "No".
  int Answer = 1;
  // The first line of each message panel shown, in the order the panels appeared.
  std::vector<String> Messages;
};

// ---------------------------------------------------------------- trigger panel

TEST_F(Panels_Test, EnablingTheTriggerSetsItsBitsAndRoundsToWholeChannelSets) {
  struct TCase {
    const char* What;
    // Used goes to Mpx_Nb_Used_Channels, Group_Mode to KEL5000_Group_Mode[1] and Mod5000 to
    // KEL5000_Mod_Fct1. Io, Trig and Pre are the starting values and the Want_ fields the values
    // expected after the trigger is enabled.
    int Model, Mpx, Used, Group_Mode, Mod5000, Io, Trig, Pre;
    int Want_Io, Want_Trig, Want_Pre;
  } Cases[] = {
      // 4000, 4 simultaneous channels: 10 -> 8, 3 -> 0; line 1 carries the trigger.
      {"4000 simultaneous", 4000, 0x400000F2, 4, 0, 0, 0x303, 10, 3, 0x302, 8, 0},
      {"4000 trigger on line 2", 4000, 0x400000F2, 4, 0, 0, 0x20303, 10, 3, 0x20203, 8, 0},
      // Never fewer recorded profiles than channels: 3 with 4 channels gives 4.
      {"4000 fewer than the channels", 4000, 0x400000F2, 4, 0, 0, 0x303, 3, 5, 0x302, 4, 4},
      {"4000 one channel", 4000, 0x10010, 1, 0, 0, 0x303, 10, 3, 0x302, 10, 3},
      // 5000 group of 3 channels: multiples of 3, line 3 no longer an output.
      {"5000 group", 5000, 0x10010, 1, 0x12, 1, 0x8303, 10, 4, 0x303, 9, 3},
      {"3010", 3010, 0x10010, 1, 0, 0, 0x303, 10, 3, 0x303, 10, 3},
  };
  for (const TCase& C : Cases) {
    Model(C.Model);
    Mpx_Mode = C.Mpx;
    Mpx_Nb_Used_Channels = C.Used;
    KEL5000_Group_Mode[1] = C.Group_Mode;
    KEL5000_Mod_Fct1 = C.Mod5000;
    IO_definition = C.Io;
    Trigger_Nb_Profiles = C.Trig;
    Pre_Trigger_Nb_Profiles = C.Pre;
    // Each case starts with the trigger off, so the press always turns it on. It must give mode 2
    // and set bit 0 of Mpx_Mode, and pressing it off must give mode 0 again.
    Trigger_Mode = 0;
    Press_To("Btn_External_Trigger_Enabled", true);
    EXPECT_EQ(Trigger_Mode, 2) << C.What;
    EXPECT_EQ(Mpx_Mode & 1, 1) << C.What;
    EXPECT_EQ(IO_definition, C.Want_Io) << C.What;
    EXPECT_EQ(Trigger_Nb_Profiles, C.Want_Trig) << C.What;
    EXPECT_EQ(Pre_Trigger_Nb_Profiles, C.Want_Pre) << C.What;
    Press_To("Btn_External_Trigger_Enabled", false);
    EXPECT_EQ(Trigger_Mode, 0) << C.What;
  }
}

TEST_F(Panels_Test, TriggerCountsAreBoundedByTheMemory) {
  // Room for the pre-trigger: 100000 div 2 - 10 = 49990.
  Trigger_Nb_Sequences = 2;
  // Each of the 2 sequences has 100000 div 2 = 50000 profiles. With 10 recorded profiles, 49990
  // are left for the pre-trigger, so 49991 is refused with a message and the count stays 0.
  Type("Btn_Trigger_PreTrig", 49991);
  EXPECT_EQ(Pre_Trigger_Nb_Profiles, 0);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "You must increase the memory size");
  Type("Btn_Trigger_PreTrig", 49990);
  EXPECT_EQ(Pre_Trigger_Nb_Profiles, 49990);
  EXPECT_EQ(Messages.size(), 1u);
  // Recorded profiles: at most 100000 div 2 - 49990 = 10, silently.
  Type("Btn_Trigger_Nb_Profiles", 500);
  // Recorded profiles are clamped silently, without a second message, to 50000 - 49990 = 10.
  EXPECT_EQ(Trigger_Nb_Profiles, 10);
  // Simultaneous multiplexer trigger: the whole memory.
  Pre_Trigger_Nb_Profiles = 0;
  // Bit 14 is the simultaneous multiplexer trigger. The test expects 9000 to pass unclamped, since
  // that mode gets the whole memory.
  Trigger_Mode = 1 << 14;
  Type("Btn_Trigger_Nb_Profiles", 9000);
  EXPECT_EQ(Trigger_Nb_Profiles, 9000);
  // Sequences: 100000 div (30 + 20) = 2000 at most; the entry's own limit is 1000.
  Trigger_Nb_Profiles = 20;
  Pre_Trigger_Nb_Profiles = 30;
  Nb_Profiles_Max = 100;
  // 30 + 20 = 50 profiles per sequence, and a memory of 100 holds 2 of them, so 5 is cut to 2.
  Type("Btn_Trigger_Nb_Sequences", 5);
  EXPECT_EQ(Trigger_Nb_Sequences, 2);
  // Counts beyond the memory and counts of 0 never give 0 sequences nor a division by 0.
  Nb_Profiles_Max = 10;
  // 10 div 50 is 0, but the handler must still keep at least one sequence.
  Type("Btn_Trigger_Nb_Sequences", 5);
  EXPECT_EQ(Trigger_Nb_Sequences, 1);
  Trigger_Nb_Profiles = 0;
  Pre_Trigger_Nb_Profiles = 0;
  // With both counts at 0 no bound applies, and 5 must be taken without a division by zero.
  Type("Btn_Trigger_Nb_Sequences", 5);
  EXPECT_EQ(Trigger_Nb_Sequences, 5);
  Trigger_Nb_Sequences = 0;  // as a block of an old file may hold it
  Type("Btn_Trigger_PreTrig", 3);
  EXPECT_EQ(Pre_Trigger_Nb_Profiles, 3);
  // A negative wait is no wait.
  Val("Btn_Trigger_Wait")->SetMin(-100);
  Type("Btn_Trigger_Wait", -5);
  EXPECT_EQ(Trigger_Wait_ms, 0);
  Type("Btn_Trigger_Wait", 250);
  EXPECT_EQ(Trigger_Wait_ms, 250);
  // None of the trigger count handlers posts a command.
  EXPECT_EQ(Execution_Code, 0);
}

TEST_F(Panels_Test, TriggerModeButtonsWriteTheirBits) {
  struct TCase {
    const char* Button;
    bool On;
    int Start, Want;
  } Cases[] = {
      {"Btn_Trigger_BNC_Low", true, 0x2, 0x6},         {"Btn_Trigger_BNC_High", true, 0x6, 0x2},
      {"Btn_Trigger_Keep_All_Profiles", true, 0, 0x10}, {"Btn_Trigger_Keep_All_Profiles", false, 0x12, 0x2},
      {"Btn_Trigger_Auto_Record", true, 0, 0x20},       {"Btn_Trigger_Auto_Record", false, 0x22, 0x2},
      {"Btn_Trig_between_Profile", true, 0x3000, 0x0800}, {"Btn_Trig_between_Channel", true, 0x2800, 0x1000},
      {"Btn_Trig_between_Sequence", true, 0x0800, 0x2000}, {"Btn_Trig_Only_First", true, 0x3802, 0x2},
      {"Btn_Trig_mpx_simultaneous", true, 0x8000, 0x4000}, {"Btn_Trig_mpx_sequential", true, 0x4000, 0x8000},
      {"Btn_Trig_mpx_off", true, 0xC002, 0x2},
  };
  // The table shows each button's bit group. BNC_Low sets 0x4 and BNC_High clears it. Keep_All is
  // 0x10 and Auto_Record 0x20. The "between" buttons keep exactly one of 0x0800, 0x1000 and
  // 0x2000, and Only_First clears all three. Simultaneous (0x4000) and sequential (0x8000) exclude
  // each other, and off clears both. The unrelated bit 0x2 survives every press.
  Model(4000);
  for (const TCase& C : Cases) {
    Trigger_Mode = C.Start;
    Press_To(C.Button, C.On);
    EXPECT_EQ(Trigger_Mode, C.Want) << C.Button;
  }
  // The ASCII options, also on the preferences' buttons.
  Record_Format = 1;
  // From format 1, "All" and "Statistic" give 7; turning "All" off gives 5. The preferences' twin
  // buttons must follow the same state.
  Press_To("Btn_Trig_Ascii_Record_All", true);
  Press_To("Btn_Trig_Ascii_Record_Statistic", true);
  EXPECT_EQ(Record_Format, 7);
  EXPECT_EQ(Btn("Btn_Ascii_Record_Statistic")->Status(), Btn_On);
  Press_To("Btn_Trig_Ascii_Record_All", false);
  EXPECT_EQ(Record_Format, 5);
  EXPECT_EQ(Btn("Btn_Ascii_Record_All")->Status(), Btn_Off);
  EXPECT_EQ(Execution_Code, 0);
}

TEST_F(Panels_Test, RootNameAndWriteDirectoryAreCheckedBeforeTheyAreTaken) {
  auto* E = Get<TEdit>("Edit_Trigger_Root_File_Name");
  Trigger_Root_FileName = "Run";
  const std::pair<const char*, const char*> Cases[] = {
      {"Tank_A.bdd", "Tank_A"}, {"Tank.B.txt", "Tank.B"}, {"..\\Up", "Tank.B"}, {"sub/x", "Tank.B"}, {"a..b", "Tank.B"}};
  // Only the last extension is dropped, so "Tank.B.txt" gives "Tank.B". Names containing "..", a
  // backslash or a slash are refused with a message, which accounts for the 3 messages, and the
  // name in force stays.
  for (const auto& [Typed, Want] : Cases) {
    E->SetText(Typed);
    E->OnExit(E);
    EXPECT_EQ(Trigger_Root_FileName, Want) << Typed;
  }
  EXPECT_EQ(Messages.size(), 3u);
  EXPECT_EQ(E->Text(), "Tank.B");  // the refused name is replaced by the one in force
  // Browse: the case chosen is kept; a directory too long for the configuration
  // file is refused with a message instead of being cut.
  String Chosen;
  // Choose_Write_Directory is a replaceable function object. The real chooser is kept here and put
  // back at the end so later tests use it.
  const auto Chooser = Trigger_Tgc_Panels::Choose_Write_Directory;
  Trigger_Tgc_Panels::Choose_Write_Directory = [&Chosen](String& Dir) {
    Dir = Chosen;
    return true;
  };
  Data_Write_Directory = "/data";
  Chosen = "/home/Op/Measures";
  Btn("Btn_Browse_Trig")->OnClick(Btn("Btn_Browse_Trig"));
  EXPECT_EQ(Data_Write_Directory, "/home/Op/Measures");
  EXPECT_EQ(Text("Lbl_Trigger_Root_Dir"), "/home/Op/Measures");
  // A leading "/" plus Max_Directory_Bytes characters is one byte over the limit, so it is refused
  // with a message. Exactly Max_Directory_Bytes is accepted.
  Chosen = "/" + String(Trigger_Tgc_Panels::Max_Directory_Bytes, 'x');
  Btn("Btn_Browse_Trig")->OnClick(Btn("Btn_Browse_Trig"));
  EXPECT_EQ(Data_Write_Directory, "/home/Op/Measures");
  EXPECT_EQ(Messages.back(), "The directory name is too long");
  Chosen = String(Trigger_Tgc_Panels::Max_Directory_Bytes, 'y');
  Btn("Btn_Browse_Trig")->OnClick(Btn("Btn_Browse_Trig"));
  EXPECT_EQ(Data_Write_Directory, Chosen);
  // A chooser that returns false (the dialog dismissed) leaves the directory unchanged.
  Trigger_Tgc_Panels::Choose_Write_Directory = [](String&) { return false; };
  Btn("Btn_Browse_Trig")->OnClick(Btn("Btn_Browse_Trig"));
  EXPECT_EQ(Data_Write_Directory, Chosen);
  Trigger_Tgc_Panels::Choose_Write_Directory = Chooser;
}

TEST_F(Panels_Test, TriggerCancelPutsBackWhatThePanelAndItsOpeningChanged) {
  Model(4000);
  // Stores channel 1's block before the setup is saved, so the saved state holds the baseline.
  Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
  Trigger_Root_FileName = "Run";
  Data_Write_Directory = "/data";
  Parameter::Save_Trigger_Setup();  // the engine's command 21, then the line-1 output off
  // Reproduces the line-1 output being turned off after the save (0x303 to 0x302). Cancel must
  // still give 0x303 back.
  IO_definition &= ~1;
  Press_To("Btn_External_Trigger_Enabled", true);
  Press_To("Btn_Trigger_Auto_Record", true);
  Type("Btn_Trigger_PreTrig", 7);
  Type("Btn_Trigger_Nb_Profiles", 77);
  Type("Btn_Trigger_Nb_Sequences", 3);
  Type("Btn_Trigger_Wait", 40);
  Type("Btn_Trigger_Extension_Counter", 9);
  Press_To("Btn_Trig_Ascii_Record_All", true);
  Get<TEdit>("Edit_Trigger_Root_File_Name")->SetText("Other");
  Press("Btn_Pnl_Trigger_Cancel");
  // Cancel ends the panel with 2 and Accept with 1. Every field the panel touched, including the
  // name typed but never left, must come back.
  EXPECT_EQ(Exit_Panel, 2);
  EXPECT_EQ(Trigger_Mode, 4);
  EXPECT_EQ(Pre_Trigger_Nb_Profiles, 0);
  EXPECT_EQ(Trigger_Nb_Profiles, 10);
  EXPECT_EQ(Trigger_Nb_Sequences, 1);
  EXPECT_EQ(Trigger_Wait_ms, 0);
  EXPECT_EQ(Mpx_Mode, 0x10010);
  EXPECT_EQ(IO_definition, 0x303);
  EXPECT_EQ(Record_Format, 1);
  EXPECT_EQ(Trigger_Root_FileName, "Run");
  EXPECT_EQ(Data_Write_Directory, "/data");
  // Accept takes the typed name without extension and arms the counter.
  Exit_Panel = 0;
  // Accept must arm Trigger_Record_Counter from Trigger_Record_Counter_Start, take "Tank" from
  // "Tank.bdd" and copy the trigger memo into Memo_Comments.
  Trigger_Record_Counter_Start = 5;
  Get<TEdit>("Edit_Trigger_Root_File_Name")->SetText("Tank.bdd");
  Get<TMemo>("Trig_Memo_Comments")->SetText("pump at 30 %");
  Press("Btn_Pnl_Trigger_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Trigger_Root_FileName, "Tank");
  EXPECT_EQ(Trigger_Record_Counter, 5);
  EXPECT_EQ(Get<TMemo>("Memo_Comments")->Text(), "pump at 30 %");
}

// ---------------------------------------------------------------- TGC panel

TEST_F(Panels_Test, TgcGainsAreStoredAsCodes) {
  // code = Round((dB + 40) x 127.5 / 40), halves to even.
  const std::pair<int, int> Cases[] = {{-40, 0}, {-20, 64}, {0, 128}, {1, 131}, {40, 255}};
  // Worked values: 1 dB gives 41 x 127.5 / 40 = 130.69, which rounds to 131. -20 dB gives 63.75,
  // which rounds to 64. 0 dB gives 127.5, a half that goes to the even 128. Every gain entry must
  // post command 2.
  for (auto [dB, Code] : Cases) {
    Tgc_Mode = 1;
    Type("Btn_Tgc_Start", dB);
    EXPECT_EQ(Tgc_Start, Code) << dB;
    Type("Btn_Tgc_End", dB);
    EXPECT_EQ(Tgc_End, Code) << dB;
    EXPECT_EQ(Execution_Code, 2);
    Execution_Code = 0;
  }
}

TEST_F(Panels_Test, CustomCellsAreWrittenInsideTheirRowOnly) {
  struct TCase {
    int Model, Mod5000, From, To;
    int First_Index, Last_Index;  // of the row, -1: none
  } Cases[] = {
      // Models 3000/3010 hold cell c in byte c, models 4000 and 5000 in byte c - 1.
      {3010, 0, 10, 20, 10, 20},
      {4000, 0, 10, 20, 9, 19},
      {5000, 2 << 10, 10, 20, 7, 17},         // shifted by 2 cells
      {5000, 3 << 10, 1, 5, 0, 1},            // below the row's start: cut
      {3010, 0, 2040, 2100, 2040, 2047},      // beyond its end: cut
      {3010, 0, -5, 0, 0, 0},                 // cell 0 only
      {4000, 0, -5, 0, -1, -1},               // none
  };
  for (const auto& C : Cases) {
    Model(C.Model);
    KEL5000_Mod_Fct1 = C.Mod5000;
    // Channel 2 is current so its row starts at byte 2048. Filling every byte with 7 makes any
    // write outside the expected range visible.
    Current_Channel = 2;
    std::fill(Channels_Tgc.begin(), Channels_Tgc.end(), std::uint8_t{7});
    Tgc_Mode = 3;
    Tgc_Custom_Cell_From = C.From;
    Tgc_Custom_Cell_To = C.To;
    // 40 dB is code 255, so the cells of the range must hold 255.
    Type("Btn_Tgc_Start", 40);
    EXPECT_EQ(Tgc_Cell, 255);
    for (std::size_t i = 0; i < Channels_Tgc.size(); ++i) {
      // The index is relative to channel 2's row. Channel 1's bytes come out negative and channel
      // 3's above 2047, so both fall outside any expected range. Worked case: with a shift of 2 on
      // model 5000, cells 10 to 20 land in bytes 10 - 1 - 2 = 7 to 17. The -1 rows mean that no
      // byte may change.
      const long Ch_Index = static_cast<long>(i) - Nb_Max_Bytes_Tgc;
      const bool Inside = Ch_Index >= C.First_Index && Ch_Index <= C.Last_Index && C.First_Index >= 0;
      ASSERT_EQ(Channels_Tgc[i], Inside ? 255 : 7) << C.Model << " " << C.From << " byte " << i;
    }
  }
}

TEST_F(Panels_Test, TgcModesAreRefusedOnlyUnderTheDualPrfCorrection) {
  struct TCase {
    int Aliasing, Chosen, Want;
    bool Message;
  } Cases[] = {
      {0x1, 3, 0, true},  {0x1, 2, 0, true},  {0x3, 3, 0, true}, {0x1, 1, 1, false},
      {0x5, 3, 3, false}, {0x9, 2, 2, false}, {0x0, 3, 3, false}, {0x2, 2, 2, false},
  };
  // Modes 2 and 3 are refused only when aliasing bit 0 is set and bits 2 and 3 are both clear. 0x3
  // is still refused, while 0x5 and 0x9 allow them. A refused choice falls back to 0 with a
  // message, and command 2 is posted either way.
  for (const auto& C : Cases) {
    Tgc_Mode = 0;
    Messages.clear();
    Aliasing_Ctrl_1 = C.Aliasing;
    Choose("Combo_Tgc_Mode", C.Chosen);
    EXPECT_EQ(Tgc_Mode, C.Want) << C.Aliasing << " " << C.Chosen;
    EXPECT_EQ(Messages.size(), C.Message ? 1u : 0u) << C.Aliasing << " " << C.Chosen;
    if (C.Message) { EXPECT_EQ(Messages[0], "The selected TGC mode is not available"); }
    EXPECT_EQ(Execution_Code, 2);
    Execution_Code = 0;
  }
}

TEST_F(Panels_Test, TgcCancelUndoesEveryKindOfChange) {
  const std::vector<std::pair<const char*, std::function<void(Panels_Test&)>>> Changes = {
      {"start", [](Panels_Test& T) { T.Type("Btn_Tgc_Start", -20); }},
      {"end", [](Panels_Test& T) { T.Type("Btn_Tgc_End", 30); }},
      {"mode", [](Panels_Test& T) { T.Choose("Combo_Tgc_Mode", 3); }},
      {"custom cells",
       [](Panels_Test& T) {
         Tgc_Mode = 3;
         T.Type("Btn_Tgc_Start", 40);
       }},
      {"force all", [](Panels_Test& T) { T.Type("Btn_Tgc_Force_All", 40); }},
      {"display", [](Panels_Test& T) { T.Press("Btn_Tgc_Display_Profile_Tgc"); }},
  };
  // Each change starts from a fresh setup, because Model(5000) resizes the tables. Group word 0x21
  // must survive the force-all change.
  for (const auto& [What, Change] : Changes) {
    // Model 5000 in group mode, channel 2 current: force-all writes channels 1 and 2.
    Model(5000);
    KEL5000_Mod_Fct1 = 1;
    KEL5000_Group_Mode[1] = 0x21;
    Current_Channel = 2;
    // The value i % 251 gives every channel's row different bytes, so a row restored from the
    // wrong channel fails the comparison.
    for (std::size_t i = 0; i < Channels_Tgc.size(); ++i) Channels_Tgc[i] = static_cast<std::uint8_t>(i % 251);
    const std::vector<std::uint8_t> Rows = Channels_Tgc;
    Assisted_Mode = false;
    Tgc_Start = 10;
    Tgc_End = 200;
    Tgc_Mode = 1;
    Measured_Data = 0;
    Tgc_Custom_Cell_From = 5;
    Tgc_Custom_Cell_To = 50;
    Press("Btn_Tgc_Define");
    EXPECT_EQ(Measured_Data, 35) << What;
    EXPECT_TRUE(Get("Pnl_Tgc")->Visible()) << What;
    Change(*this);
    Execution_Code = 0;
    Press("Btn_Pnl_Tgc_Cancel");
    EXPECT_EQ(Channels_Tgc, Rows) << What;
    // After Cancel the working row must equal channel 2's row, the current channel's.
    for (int i = 0; i < Nb_Max_Bytes_Tgc; ++i) ASSERT_EQ(Tgc_Values[static_cast<std::size_t>(i)], Row(2, i)) << What;
    EXPECT_EQ(KEL5000_Group_Mode[1], 0x21) << What;
    EXPECT_EQ(Tgc_Start, 10) << What;
    EXPECT_EQ(Tgc_End, 200) << What;
    EXPECT_EQ(Tgc_Mode, 1) << What;
    EXPECT_EQ(Measured_Data, 0) << What;
    EXPECT_FALSE(Get("Pnl_Tgc")->Visible()) << What;
    EXPECT_EQ(Execution_Code, 2) << What;
  }
  // Accept keeps the gains and brings the measured-data mode back.
  Press("Btn_Tgc_Define");
  // -20 dB is code 64. Accept keeps it and brings back the measured-data mode of before the
  // definition.
  Type("Btn_Tgc_Start", -20);
  Press("Btn_Pnl_Tgc_Accept");
  EXPECT_EQ(Tgc_Start, 64);
  EXPECT_EQ(Measured_Data, 0);
  EXPECT_FALSE(Get("Pnl_Tgc")->Visible());
  // A Cancel without a definition begun (the shut-down in a gain display of a
  // setting) loses no gain.
  const std::vector<std::uint8_t> Rows = Channels_Tgc;
  // Cancel_Tgc_Definition is called directly with the gain display (35) set but no definition
  // opened. The rows and the gain must stay, and the mode must leave 35.
  Measured_Data = 35;
  Trigger_Tgc_Panels::Cancel_Tgc_Definition();
  EXPECT_EQ(Channels_Tgc, Rows);
  EXPECT_EQ(Tgc_Start, 64);
  EXPECT_EQ(Measured_Data, 0);
}

// Model 4000, trigger on line 1: command 21 turns line 1's sync output off before
// the panel opens; the panel's Cancel brings it back with everything else.
TEST_F(Panels_Test, TriggerCancelAfterCommand21OnModel4000) {
  Model(4000);
  IO_definition = 0x303;
  Application->SetPumpHook([this](long) {
    if (Exit_Panel != 0 || !Get("Pnl_Trigger")->Visible()) return;
    EXPECT_EQ(IO_definition, 0x302);
    Press_To("Btn_External_Trigger_Enabled", true);
    Type("Btn_Trigger_Nb_Profiles", 33);
    Press("Btn_Pnl_Trigger_Cancel");
  });
  Execution_Code = 21;
  // The dispatcher runs command 21 and must return 2. After the panel's Cancel, IO_definition and
  // the trigger settings must be back at the baseline.
  EXPECT_EQ(Execute::Execute_Function(), 2);
  EXPECT_EQ(IO_definition, 0x303);
  EXPECT_EQ(Trigger_Mode, 4);
  EXPECT_EQ(Trigger_Nb_Profiles, 10);
  EXPECT_EQ(Mpx_Mode, 0x10010);
}

TEST_F(Panels_Test, ForceAllWritesTheShownPairOfAModel5000Group) {
  struct TCase {
    int Group_Word, Channel, Want_Word;
    std::vector<int> Rows;
  } Cases[] = {{0x13, 2, 0x33, {1, 2}}, {0x83, 4, 0xC3, {3, 4}}, {0x03, 3, 0x03, {3}}};
  // Force-all at 0 dB writes code 128 to the rows listed and leaves the others at 0. The expected
  // group word gains 0x20 for the pair of channels 1 and 2 and 0x40 for the pair of channels 3 and
  // 4. Word 0x03 keeps its value and writes only channel 3. The first and last bytes of channels 1
  // to 5 are checked.
  for (const auto& C : Cases) {
    Model(5000);
    KEL5000_Mod_Fct1 = 1;
    KEL5000_Group_Mode[1] = C.Group_Word;
    Current_Channel = C.Channel;
    std::fill(Channels_Tgc.begin(), Channels_Tgc.end(), std::uint8_t{0});
    Type("Btn_Tgc_Force_All", 0);
    EXPECT_EQ(KEL5000_Group_Mode[1], C.Want_Word);
    for (int Ch = 1; Ch <= 5; ++Ch) {
      const bool Written = std::find(C.Rows.begin(), C.Rows.end(), Ch) != C.Rows.end();
      EXPECT_EQ(Row(Ch, 0), Written ? 128 : 0) << C.Group_Word << " channel " << Ch;
      EXPECT_EQ(Row(Ch, 2047), Written ? 128 : 0) << C.Group_Word << " channel " << Ch;
    }
  }
}

// ---------------------------------------------------------------- simulation panel

TEST_F(Panels_Test, SimulationHandlersWriteTheEchoWords) {
  struct TCase {
    const char* What;
    int Model;
    std::function<void(Panels_Test&)> Act;
    std::uint32_t Flg, Fkel;
  } Cases[] = {
      {"flat again", 3010, [](Panels_Test& T) { T.Press("Btn_Simul_Flat_Pro"); }, 0x1014, 0x03E80215},
      {"parabolic", 3010, [](Panels_Test& T) { T.Press("Btn_Simul_Parabolic_Pro"); }, 0x101014, 0x03E80215},
      {"pulsating", 3010, [](Panels_Test& T) { T.Press_To("Btn_Simul_Pulse_Pro", true); }, 0x41014, 0x03E80215},
      {"SNR -20", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_IQ_Noise", -20); }, 0x1000, 0x03E80215},
      {"SNR 100", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_IQ_Noise", 100); }, 0x1078, 0x03E80215},
      {"amplitude 2047", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_IQ_Amp", 2047); }, 0x3F14, 0x03E80215},
      {"amplitude 2046", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_IQ_Amp", 2046); }, 0x3F14, 0x03E80215},
      {"amplitude 2015", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_IQ_Amp", 2015); }, 0x3E14, 0x03E80215},
      {"amplitude 31", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_IQ_Amp", 31); }, 0x0014, 0x03E80215},
      {"amplitude 8192 on 5000", 5000, [](Panels_Test& T) { T.Type("Btn_Simul_IQ_Amp", 8192); }, 0xFF14, 0x03E80215},
      // 100 mm/s at 4000 kHz, angle 0, 1480 m/s: Round(540.54) = 541 Hz.
      {"velocity 100", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_Fkel", 100); }, 0x1014, 0x03E8021D},
      {"velocity beyond 65535 Hz", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_Fkel", 65535); }, 0x1014, 0x03E8FFFF},
      {"period -1", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_Pulse_Periode", -1); }, 0x1014, 0xFFFF0215},
      {"period 65535", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_Pulse_Periode", 65535); }, 0x1014, 0xFFFF0215},
      {"period 0 refused", 3010, [](Panels_Test& T) { T.Type("Btn_Simul_Pulse_Periode", 0); }, 0x1014, 0x03E80215},
  };
  for (const auto& C : Cases) {
    Model(C.Model);
    // The amplitude cases use the converter's full scale for the model.
    AD_Vmax = C.Model == 5000 ? 8192 : 2048;
    // Only channel 2's words are the target; channel 1 must keep its baseline.
    Sim_Ch = 2;
    Sharc_Simul_Flg[2] = 0x1014;
    Sharc_Simul_Fkel[2] = 0x03E80215;
    // The cases show the word layout. In Fkel the upper 16 bits hold the pulse period and the
    // lower 16 bits the frequency: 100 mm/s gives 2 x 0.1 x 4 MHz / 1480 = 540.54, which rounds to
    // 541 (0x21D). Frequency and period are both held at 0xFFFF, and a period of 0 is refused. In
    // Flg, -20 and 100 dB give 0x00 and 0x78 in the low byte. Amplitudes 2047 and 2046 give 0x3F
    // in the second byte, 2015 gives 0x3E and 31 gives 0.
    C.Act(*this);
    EXPECT_EQ(static_cast<std::uint32_t>(Sharc_Simul_Flg[2]), C.Flg) << C.What;
    EXPECT_EQ(static_cast<std::uint32_t>(Sharc_Simul_Fkel[2]), C.Fkel) << C.What;
    EXPECT_EQ(Sharc_Simul_Fkel[1], 0x03E80215) << C.What;
    Execution_Code = 0;
  }
  // A beam looking against the flow: the frequency is held at 0, the period kept.
  Cos_AngKel = -0.5;
  Type("Btn_Simul_Fkel", 100);
  EXPECT_EQ(static_cast<std::uint32_t>(Sharc_Simul_Fkel[2]), 0x03E80000u);
}

TEST_F(Panels_Test, SimulationChannelChoiceAndCopyToAllChannels) {
  Model(4000);
  Current_Channel = 1;
  Sim_Ch = 1;
  Sound_Speed = 1480;
  // Channel 3's block is stored at 1480 m/s, the speed the switch must load back.
  Parameter::Write_Para_Fct(Channels_Para_Fct, 3);
  const Integer Channel_3_Speed = Channels_Para_Fct[2 * 256 + 19];
  Sound_Speed = 1500;
  // Switching the simulated channel also switches the current channel. Channel 1's block is stored
  // first, at 1500 m/s in entry 19 of its 256-entry block, and channel 3's speed is loaded after.
  Press("Btn_Simul_Ch3");
  EXPECT_EQ(Sim_Ch, 3);
  EXPECT_EQ(Current_Channel, 3);
  EXPECT_EQ(Channels_Para_Fct[19], 1500);  // channel 1's block stored first
  EXPECT_EQ(Sound_Speed, Channel_3_Speed);
  EXPECT_EQ(Execution_Code, 2);
  for (std::size_t c = 1; c <= 16; ++c) Sharc_Simul_Flg[c] = Sharc_Simul_Fkel[c] = 0;
  Sharc_Simul_Flg[3] = 0x151014;
  Sharc_Simul_Fkel[3] = 0x1234;
  // The words of Sim_Ch (channel 3) are copied to channels 1 to 4, the model's channel count, and
  // channels 5 to 16 keep 0.
  Press("Btn_Simul_All_Channels");
  for (std::size_t c = 1; c <= 16; ++c) {
    EXPECT_EQ(Sharc_Simul_Flg[c], c <= 4 ? 0x151014 : 0) << c;
    EXPECT_EQ(Sharc_Simul_Fkel[c], c <= 4 ? 0x1234 : 0) << c;
  }
}

// ---------------------------------------------------------------- sync panel

TEST_F(Panels_Test, SyncHandlersWriteTheLinesBitByBit) {
  struct TCase {
    const char* What;
    std::function<void(Panels_Test&)> Act;
    int Io, Trig, Answer;
    int Want_Io, Want_Trig;
    const char* Question;  // nullptr: none asked
  } Cases[] = {
      {"line 1 trigger, No", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1", true); }, 0x303, 2, 2, 0x303, 2,
       "The Sync 1 BNC is used as a Trigger input"},
      {"line 1 trigger, Yes", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1", true); }, 0x303, 2, 1, 0x302, 0,
       "The Sync 1 BNC is used as a Trigger input"},
      {"line 1 input pressed off", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1", false); }, 0x302, 0, 1, 0x303,
       0, nullptr},
      {"line 2 carries the trigger", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1", true); }, 0x20303, 2, 1,
       0x20302, 2, nullptr},
      {"line 2 question", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync2", true); }, 0x20303, 2, 1, 0x20203, 0,
       "The Sync 2 BNC is used as a Trigger input"},
      {"line 1 output keeps its pulse", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1", false); }, 0x308, 0, 1,
       0x309, 0, nullptr},
      {"line 1 gates", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1_Pulse_gates", true); }, 0x3F3, 0, 1, 0x305,
       0, nullptr},
      {"line 1 profile", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1_Pulse_Pro", true); }, 0x303, 0, 1, 0x309,
       0, nullptr},
      {"line 1 already on", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync1_Pulse_PRF", false); }, 0x303, 0, 1,
       0x303, 0, nullptr},
      // Line 2's byte is written whole: bit 15 cleared, line 3 mirrors the trigger input.
      {"line 2 emission clears line 3", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync2_Pulse_PRF", true); },
       0x8903, 0, 1, 0x0303, 0, nullptr},
      {"line 2 gates", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync2_Pulse_gates", true); }, 0x303, 0, 1, 0x503,
       0, nullptr},
      {"line 2 profile", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync2_Pulse_Pro", true); }, 0xF303, 0, 1,
       0x0903, 0, nullptr},
      {"line 2 already on", [](Panels_Test& T) { T.Press_To("Btn_KEL4000_Sync2_Pulse_Pro", false); }, 0x8903, 0, 1,
       0x8903, 0, nullptr},
      {"line 3 output", [](Panels_Test& T) { T.Press_To("Btn_KEL5000_Sync3_Out", true); }, 0x303, 0, 1, 0x8303, 0,
       nullptr},
      {"line 3 mirror", [](Panels_Test& T) { T.Press_To("Btn_KEL5000_Sync3_In", true); }, 0x8303, 0, 1, 0x303, 0,
       nullptr},
  };
  Model(5000);
  for (const auto& C : Cases) {
    IO_definition = C.Io;
    Trigger_Mode = C.Trig;
    Answer = C.Answer;
    Messages.clear();
    C.Act(*this);
    EXPECT_EQ(IO_definition, C.Want_Io) << C.What;
    EXPECT_EQ(Trigger_Mode, C.Want_Trig) << C.What;
    if (C.Question) {
      ASSERT_EQ(Messages.size(), 1u) << C.What;
      EXPECT_EQ(Messages[0], C.Question) << C.What;
    } else {
      EXPECT_TRUE(Messages.empty()) << C.What;
    }
    // No sync handler posts a command; the change waits for the panel to close.
    EXPECT_EQ(Execution_Code, 0) << C.What;
  }
  // "No" leaves the button as it was shown.
  IO_definition = 0x303;
  Trigger_Mode = 2;
  Answer = 2;
  // Shows the state first, so the refused press can be checked against the button as it was
  // displayed.
  Affi_Kel::Update_Button_Value();
  Press("Btn_KEL4000_Sync1");
  EXPECT_EQ(Btn("Btn_KEL4000_Sync1")->Status(), Btn_Off);
  // Close ends the panel with 1.
  Press("Btn_Pnl_Sync_Close");
  EXPECT_EQ(Exit_Panel, 1);
}

// Model 5000 with the virtual instrument: the Parameters menu's command 40 opens the
// sync panel; the operator makes line 3 an output, picks a line-1 pulse and closes;
// the dispatcher asks for the restart, whose front-end set-up sends the output
// enables of IO_definition bits 0, 8 and 15 on the high-byte lines (4 | 8 | $10,
// with the medium power's 2).
TEST_F(Panels_Test, SyncChoiceReachesTheInstrumentAtTheRestart) {
  // The virtual clock advances 1000 per read so that the driver's waits end. The virtual D2xx bus
  // stays installed for the test's scope, with a model 5000 bridge plugged in.
  ScopedVirtualClock Clock;
  Clock.SetStepPerRead(1000);
  auto Bus = std::make_shared<D2xx::TVirtual_D2xx>();
  D2xx::TScoped_Backend Installed{Bus};
  D2xx::TVirtual_Bridge Br("14ABCD1175678Y", "KEL5000");
  Br.Plug_Into(*Bus);
  USB_Handle = nullptr;
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  Model(5000);
  // Simul is cleared so that the front-end set-up goes to the bridge; it is set back at the end
  // for the other tests.
  Simul = false;
  US_Power_Level = 1;
  IO_definition = 0x0302;  // line 1 an input, line 2 pulsing, line 3 a trigger mirror
  Trigger_Mode = 0;
  Application->SetPumpHook([this](long) {
    if (Exit_Panel != 0 || !Get("Pnl_Sync_Definition")->Visible()) return;
    Press("Btn_KEL5000_Sync3_Out");
    Press_To("Btn_KEL4000_Sync1", false);
    Press_To("Btn_KEL4000_Sync1_Pulse_gates", true);
    Press("Btn_Pnl_Sync_Close");
  });
  Execution_Code = 40;
  EXPECT_EQ(Execute::Execute_Function(), 2);
  EXPECT_EQ(IO_definition, 0x8305);
  Analog::Ini_Analog_KEL5000();  // the restart's front end
  EXPECT_EQ(Br.A->High_Value(), 0x02 | 0x04 | 0x08 | 0x10);
  // The handle is closed and cleared so the next test connects afresh.
  FT_Close(USB_Handle);
  USB_Handle = nullptr;
  Simul = true;
}

}  // namespace
