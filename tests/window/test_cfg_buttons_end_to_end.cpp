// Whatever the operator types, the program stores and takes back unchanged: on each
// virtual model, every value button of the window gets its minimum, then its maximum,
// then its value back, and then random values of random buttons pile up; after each,
// once the window has answered (the handlers, their derivations, a restart), the live
// settings are stored as the end of the program stores them, read back, and stored
// again. No read may reset a value (the "Configuration file error" message) and the
// second file must be the first, byte for byte.
#include <fstream>
#include <random>

#include "files/Disk_uti.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;

class Cfg_Buttons_Of_A_Model : public Virtual_Run_Fixture, public ::testing::WithParamInterface<int> {};

TEST_P(Cfg_Buttons_Of_A_Model, EveryValueTypedIsStoredAndTakenBackUnchanged) {
  Model = GetParam();
  Fresh_Program_Directory("prog");
  struct TCase {
    String Name;
    double Value;
  };
  std::vector<TCase> Cases;
  std::size_t Next = 0;
  int Typed_At = 0;
  bool Typed = false;
  std::vector<String> Faults;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        std::vector<TNy_Value_Button*> All;
        for (int i = 0; i < Form->ComponentCount(); ++i)
          if (auto* B = dynamic_cast<TNy_Value_Button*>(Form->Components(i))) All.push_back(B);
        for (TNy_Value_Button* B : All) {
          Cases.push_back({B->Name(), B->Min()});
          Cases.push_back({B->Name(), B->Max()});
          Cases.push_back({B->Name(), B->Value()});
        }
        // Combinations: either end or anywhere between, of any button.
        std::mt19937 Rng(53 + static_cast<unsigned>(GetParam()));
        for (int k = 0; k < 150; ++k) {
          const TNy_Value_Button* B = All[std::uniform_int_distribution<std::size_t>(0, All.size() - 1)(Rng)];
          const int Where = std::uniform_int_distribution<int>(0, 3)(Rng);
          Cases.push_back({B->Name(), Where == 0   ? B->Min()
                                      : Where == 1 ? B->Max()
                                                   : std::uniform_real_distribution<double>(B->Min(), B->Max())(Rng)});
        }
        return true;
      },
      [&] {
        if (Next == Cases.size()) return true;
        const TCase& C = Cases[Next];
        if (!Typed) {
          Typed_At = Pumps;
          Type(C.Name, C.Value);
          Typed = true;
          return false;
        }
        // The window has answered: a restart it asked for has run (the run's pump
        // budget is the ceiling of this wait).
        if (!Answered_Since(Typed_At)) return false;
        const String What = C.Name + " = " + FloatToStr(C.Value);
        const std::size_t Seen = Messages.size();
        Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
        Parameter::Write_Current_Para_Fct_On_Setting(1);
        if (Disk_uti::Save_Cfg_File() != 0) Faults.push_back(What + ": not stored");
        const std::vector<std::uint8_t> First = File_Bytes(File_Name);
        if (Disk_uti::Read_Cfg_File() != 0) Faults.push_back(What + ": not read");
        for (std::size_t k = Seen; k < Messages.size(); ++k) Faults.push_back(What + ": " + Messages[k]);
        Disk_uti::Save_Cfg_File();
        if (File_Bytes(File_Name) != First) Faults.push_back(What + ": stored otherwise after the read");
        Typed = false;
        ++Next;
        return false;
      }};
  Run();
  EXPECT_EQ(Next, Cases.size());
  std::ifstream Log(Prog + "/Error_Log.txt");
  for (String Line; std::getline(Log, Line);)
    if (Line.find("Read_Cfg_File") != String::npos) Faults.push_back("[log] " + Line);
  String All;
  for (const String& F : Faults) All += F + "\n";
  EXPECT_TRUE(Faults.empty()) << All;
}

// A program ended out of assisted mode starts again out of it, where the derivation
// sets no limits of the velocity scale: every value button at its minimum and at its
// maximum is still a value the next start takes back without a word (the velocity
// scale offered the description's -100 mm/s, stored -10000 and refused).
TEST_P(Cfg_Buttons_Of_A_Model, EveryValueAtEitherEndOutOfAssistedModeIsTakenBack) {
  Model = GetParam();
  Fresh_Program_Directory("prog_manual");
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        if (Assisted_Mode) Press("Btn_Assisted_Mode");
        else Execution_Code = 2;
        return true;
      },
      [&] { return Acquiring_Since(Mark) && !Assisted_Mode; },
  };
  Run();
  ASSERT_EQ(Step, Steps.size());
  End_Window();
  Messages.clear();
  std::vector<std::pair<String, double>> Cases;
  std::size_t Next = 0;
  int Typed_At = 0;
  bool Typed = false;
  std::vector<String> Faults;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        EXPECT_FALSE(Assisted_Mode);
        // Every button that sets a slot is one of the window's, inside its slot's range
        // (velocity scale: 0.01 mm/s to 1,000,000 mm/s, the slot's 1 to 10^8 in 1/100).
        int Count = 0;
        const Parameter::TPara_Button* Buttons = Parameter::Para_Buttons(Count);
        EXPECT_GT(Count, 20);
        for (int i = 0; i < Count; ++i) {
          auto* B = dynamic_cast<TNy_Value_Button*>(Form->FindComponent(Buttons[i].Button));
          if (B == nullptr) {
            ADD_FAILURE() << Buttons[i].Button << " is no value button of the window";
            continue;
          }
          const Parameter::TPara_Slot_Range& R = *Parameter::Para_Slot_Range(Buttons[i].Slot);
          EXPECT_GE(Round(B->Min() * Buttons[i].Scale), R.Min) << B->Name();
          EXPECT_LE(Round(B->Max() * Buttons[i].Scale), R.Max) << B->Name();
        }
        const auto* Velocity = dynamic_cast<TNy_Value_Button*>(Form->FindComponent("Btn_User_Velocity"));
        EXPECT_GE(Velocity->Min(), 0.01);
        for (int i = 0; i < Form->ComponentCount(); ++i)
          if (auto* B = dynamic_cast<TNy_Value_Button*>(Form->Components(i))) {
            Cases.push_back({B->Name(), B->Min()});
            Cases.push_back({B->Name(), B->Max()});
          }
        return true;
      },
      [&] {
        if (Next == Cases.size()) return true;
        if (!Typed) {
          Typed_At = Pumps;
          Type(Cases[Next].first, Cases[Next].second);
          Typed = true;
          return false;
        }
        if (!Answered_Since(Typed_At)) return false;
        const String What = Cases[Next].first + " = " + FloatToStr(Cases[Next].second);
        const std::size_t Seen = Messages.size();
        Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
        Parameter::Write_Current_Para_Fct_On_Setting(1);
        if (Disk_uti::Save_Cfg_File() != 0) Faults.push_back(What + ": not stored");
        if (Disk_uti::Read_Cfg_File() != 0) Faults.push_back(What + ": not read");
        for (std::size_t k = Seen; k < Messages.size(); ++k) Faults.push_back(What + ": " + Messages[k]);
        Typed = false;
        ++Next;
        return false;
      }};
  Run();
  EXPECT_GT(Cases.size(), 100u);
  EXPECT_EQ(Next, Cases.size());
  std::ifstream Log(Prog + "/Error_Log.txt");
  for (String Line; std::getline(Log, Line);)
    if (Line.find("Read_Cfg_File") != String::npos) Faults.push_back("[log] " + Line);
  String All;
  for (const String& F : Faults) All += F + "\n";
  EXPECT_TRUE(Faults.empty()) << All;
}

// Out of assisted mode, with the layers used ("Use US coupling parameters"), a wall
// typed 100 mm thinner than nothing (the least its field offers), and then the first
// gate depth at the least its field then offers: the first gate stays after the
// emission, and the program ended there starts again without a word, the wall and the
// first gate as they were.
TEST_P(Cfg_Buttons_Of_A_Model, TheLeastFirstGateBehindAWallThinnerThanNothingIsTakenBack) {
  Model = GetParam();
  Fresh_Program_Directory("prog_wall");
  int Mark = 0;
  Integer First_Gate = -1;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        if (Assisted_Mode) Press("Btn_Assisted_Mode");
        else Execution_Code = 2;
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_FALSE(Assisted_Mode);
        Press_To("Btn_Use_Coupling_Para", true);
        Type("Btn_Length_Wall", Val("Btn_Length_Wall")->Min());
        EXPECT_EQ(Length_Wall, -1000);
        Type("Btn_Premier_Canal_mm_1", Val("Btn_Premier_Canal_mm_1")->Min());
        EXPECT_GE(Indice_First_Gate, 0);
        Mark = Restarts;
        Execution_Code = 2;
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        First_Gate = Indice_First_Gate;
        return true;
      },
  };
  Run();
  EXPECT_GE(First_Gate, 0);
  End_Window();
  Messages.clear();
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        EXPECT_TRUE(Messages.empty()) << Messages[0];
        EXPECT_NE(Channel_Mod_Fct & 4, 0);
        EXPECT_EQ(Length_Wall, -1000);
        EXPECT_EQ(Indice_First_Gate, First_Gate);
        return true;
      },
  };
  Run();
}

// The values only the VIZ modes show: on a 3010 in VIZ 2D, every value button of
// the VIZ side panel and of the VIZ operating parameters at its minimum and at its
// maximum, each kept by the end of the program and taken back by the next start's
// check without a word.
class Cfg_Buttons_Of_The_Viz_Mode : public Virtual_Run_Fixture {};

TEST_F(Cfg_Buttons_Of_The_Viz_Mode, EveryVizValueAtEitherEndIsTakenBack) {
  std::vector<std::pair<String, double>> Cases;
  std::size_t Next = 0;
  int Mark = 0;
  bool Typed = false;
  std::vector<String> Faults;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Panels::Enter_Menu(11);
        Mark = Restarts;
        Press("Btn_VIZ_2D");
        return true;
      },
      [&] {
        if (!Visible("Pnl_VIZ_2D_Probes")) return false;
        Press("Btn_VIZ_2D_Apply");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || (Mpx_Mode & 4) == 0) return false;
        for (const char* Panel : {"Pnl_MD_Fast_Access_Para", "Pnl_MD_Manual_Parameters"}) {
          const TControl* P = Get(Panel);
          for (int i = 0; i < Form->ComponentCount(); ++i) {
            auto* B = dynamic_cast<TNy_Value_Button*>(Form->Components(i));
            if (B == nullptr) continue;
            const TControl* Up = B->Parent();
            while (Up != nullptr && Up != P) Up = Up->Parent();
            if (Up == nullptr) continue;
            Cases.push_back({B->Name(), B->Min()});
            Cases.push_back({B->Name(), B->Max()});
          }
        }
        return true;
      },
      [&] {
        if (Next == Cases.size()) return true;
        if (!Typed) {
          Mark = Restarts;
          Type(Cases[Next].first, Cases[Next].second);
          Execution_Code = 2;
          Typed = true;
          return false;
        }
        if (!Acquiring_Since(Mark)) return false;
        const String What = Cases[Next].first + " = " + FloatToStr(Cases[Next].second);
        const std::size_t Seen = Messages.size();
        Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
        Parameter::Write_Current_Para_Fct_On_Setting(1);
        Disk_uti::Save_Cfg_File();
        if (Disk_uti::Read_Cfg_File() != 0) Faults.push_back(What + ": not read");
        for (std::size_t k = Seen; k < Messages.size(); ++k) Faults.push_back(What + ": " + Messages[k]);
        Typed = false;
        ++Next;
        return false;
      }};
  Run();
  EXPECT_GT(Cases.size(), 10u);
  EXPECT_EQ(Next, Cases.size());
  String All;
  for (const String& F : Faults) All += F + "\n";
  EXPECT_TRUE(Faults.empty()) << All;
}

INSTANTIATE_TEST_SUITE_P(Models, Cfg_Buttons_Of_A_Model, ::testing::Values(3000, 3010, 4000, 5000),
                         [](const ::testing::TestParamInfo<int>& I) { return std::to_string(I.param); });

}  // namespace
