// What the program can hold it stores and takes back unchanged: every value the
// operator's controls reach lies inside the range the configuration check applies,
// and a configuration with every value at either end of its range, or anywhere
// inside, is read back without a word and written again byte for byte, on every model.
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "cfg_fixture.h"
#include "state/Parameter.h"
#include "state/Parameter_Ranges.h"

using namespace Orva_Data;

namespace {

// ---- the controls ----

struct TLimits {
  bool Has_Min = false, Has_Max = false;
  double Min = 0, Max = 0;
};

// The limits of every value button of the operator window's form.
std::map<String, TLimits> Value_Button_Limits() {
  std::ifstream In(String(ORVA_SOURCE_DIR) + "/forms/Main_Scr.form");
  std::map<String, TLimits> Found;
  String Line, Current;
  int Depth = 0, Current_Depth = -1;
  while (std::getline(In, Line)) {
    std::istringstream W(Line);
    String First;
    W >> First;
    if (First == "object") {
      ++Depth;
      String Name, Class;
      W >> Name >> Class;
      if (Class == "TNy_Value_Button") {
        Current = Name.substr(0, Name.size() - 1);  // "Btn_X:"
        Current_Depth = Depth;
        Found[Current];
      }
    } else if (First == "end") {
      if (Depth == Current_Depth) Current.clear(), Current_Depth = -1;
      --Depth;
    } else if (!Current.empty() && Depth == Current_Depth && (First == "Min" || First == "Max")) {
      String Eq;
      double V = 0;
      W >> Eq >> V;
      TLimits& L = Found[Current];
      (First == "Min" ? L.Has_Min : L.Has_Max) = true;
      (First == "Min" ? L.Min : L.Max) = V;
    }
  }
  return Found;
}

// Each value button that sets a slot of the parameter block, the factor from its value
// to the slot's, and the maximum the start-up gives it instead of the form's (0: the
// form's). A button without a maximum in the form takes the one the derivation sets.
TEST(CfgRanges, EveryValueButtonStaysInsideTheRangeOfItsSlot) {
  struct TButton {
    const char* Name;
    int Slot;
    double Factor;
    double Start_Up_Max;
  };
  const TButton Buttons[] = {
      {"Btn_Freq_Emi_1", 0, 1, 0},          {"Btn_Freq_Emi_2", 0, 1, 0},
      {"Btn_Freq_Emi_3", 0, 1, 0},          {"Btn_Prf", 5, 1, 100000},  // Prf_Periode_Max_us
      {"Btn_Prf_2", 5, 1, 100000},          {"Btn_Nb_Gates", 13, 1, 0},
      {"Btn_Nb_Gates_3", 13, 1, 0},         {"Btn_Nb_Gates_Desired", 131, 1, 0},
      {"Btn_Nprf", 14, 1, 512},             {"Btn_Nprf_2", 14, 1, 512},
      {"Btn_MD_Nprf", 14, 1, 512},          {"Btn_MD_Nprf_2", 14, 1, 512},
      {"Btn_Sound_Speed_1", 19, 1, 0},      {"Btn_Sound_Speed_2", 19, 1, 0},
      {"Btn_Doppler_Angle_1", 20, 1, 0},    {"Btn_Doppler_Angle_2", 20, 1, 0},
      {"Btn_Doppler_Angle_3", 20, 1, 0},    {"Btn_Trigger_PreTrig", 35, 1, 0},
      {"Btn_Trigger_Wait", 47, 1, 0},       {"Btn_Trigger_Nb_Profiles", 48, 1, 2097152},
      {"Btn_Trigger_Nb_Sequences", 49, 1, 65536},
      {"Btn_Mpx_Nb_Profiles", 51, 1, 0},    {"Btn_Mpx5000_Nb_Profiles", 51, 1, 0},
      {"Btn_Mpx_Nb_Sequences", 53, 1, 65536},
      {"Btn_Mpx5000_Nb_Sequences", 53, 1, 0},
      {"Btn_Sound_Speed_Wall", 115, 1, 0},  {"Btn_Sound_Speed_Couplant", 117, 1, 0},
      {"Btn_Acqui_IQ_Nprf", 90, 1, 30700},  // Nb_IQ_Acqui_Max of model 5000, the largest
      {"Btn_Memory_Size", 33, 1, 2097152},  {"Btn_KEL4000_Interog_Periode", 88, 1, 0},
  };
  const std::map<String, TLimits> Limits = Value_Button_Limits();
  ASSERT_GT(Limits.size(), 100u);
  int Count = 0;
  const Parameter::TPara_Slot_Range* R = Parameter::Para_Slot_Ranges(Count);
  for (const TButton& B : Buttons) {
    SCOPED_TRACE(B.Name);
    const auto F = Limits.find(B.Name);
    ASSERT_NE(F, Limits.end());
    const Parameter::TPara_Slot_Range* Range = nullptr;
    for (int i = 0; i < Count; ++i)
      if (R[i].Slot == B.Slot) Range = &R[i];
    ASSERT_NE(Range, nullptr);
    const double Lo = F->second.Has_Min ? F->second.Min : 0;
    const double Hi = B.Start_Up_Max > 0 ? B.Start_Up_Max : F->second.Max;
    ASSERT_TRUE(B.Start_Up_Max > 0 || F->second.Has_Max);
    EXPECT_GE(std::llround(Lo * B.Factor), Range->Min) << Range->Name;
    EXPECT_LE(std::llround(Hi * B.Factor), Range->Max) << Range->Name;
  }
  // The playback's pace, kept in the setting record: the "ms" button from the form's
  // minimum to the start-up's maximum.
  const TLimits& Pace = Limits.at("Btn_Cinema_UserTime_Value");
  const Parameter::TSetting_Field_Range& Pace_Range =
      Parameter::Setting_Field_Range(Parameter::TSetting_Field::Cine_Waiting_Time);
  ASSERT_TRUE(Pace.Has_Min);
  EXPECT_GE(Pace.Min, Pace_Range.Min);
  EXPECT_LE(100000, Pace_Range.Max);
}

// ---- the file ----

struct TModel {
  int Model, N;
  friend std::ostream& operator<<(std::ostream& O, const TModel& M) { return O << "model " << M.Model; }
};
const TModel Models[] = {{3000, 1}, {3010, 10}, {4000, 4}, {5000, 16}};

class CfgRangesOnModel : public ::testing::TestWithParam<TModel> {
 protected:
  void SetUp() override {
    Kept_Usf_Width = Usf_Width;
    Kept_Sim_Ch = Sim_Ch;
    Kept_Model = {Kel_Model, Kel_Model_Simul, Kel_Model_Connected, Nb_Max_Channels, AD_Vmax};
    Kept_Simul = Simul;
    Env.Start();
    TCfg_Test_Env::Use_Model(GetParam().Model, GetParam().N);
    File_Name = Env.Cfg_Path();
    ASSERT_EQ(Disk_uti::Create_Default_Cfg_File(), 0);
    ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
    Nb = Parameter::Nb_Channel_Blocks();
  }
  void TearDown() override {
    Env.Stop();
    Usf_Width = Kept_Usf_Width;
    Sim_Ch = Kept_Sim_Ch;
    Kel_Model = Kept_Model[0];
    Kel_Model_Simul = Kept_Model[1];
    Kel_Model_Connected = Kept_Model[2];
    Nb_Max_Channels = Kept_Model[3];
    AD_Vmax = Kept_Model[4];
    Simul = Kept_Simul;
  }

  Integer& Slot(int Setting, int Channel, int S) {
    return Settings_Channels_Para_Fct[(std::size_t(Setting - 1) * Nb + std::size_t(Channel - 1)) * Para_Block_Size +
                                      std::size_t(S)];
  }
  // Stores, reads back and stores again: no message, and the second file is the first.
  void Stored_And_Taken_Back(const char* What) {
    SCOPED_TRACE(What);
    ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
    const std::vector<std::uint8_t> First = TCfg_Test_Env::Read(Env.Cfg_Path());
    Env.Titles.clear();
    Env.Messages.clear();
    ASSERT_EQ(Disk_uti::Read_Cfg_File(), 0);
    EXPECT_TRUE(Env.Messages.empty()) << Env.Messages.front();
    EXPECT_TRUE(Fuzz_Scratch::Backups_Of(Env.Cfg_Path()).empty());
    ASSERT_EQ(Disk_uti::Save_Cfg_File(), 0);
    EXPECT_TRUE(TCfg_Test_Env::Read(Env.Cfg_Path()) == First);
  }

  TCfg_Test_Env Env;
  int Nb = 0;
  Integer Kept_Usf_Width = 0, Kept_Sim_Ch = 0;
  std::array<Integer, 5> Kept_Model{};
  bool Kept_Simul = false;
};

// Every slot of the range table at its minimum, then at its maximum, each in a setting
// and channel of its own; the setting records' words at the ends the controls reach:
// 1,000,000 sequences, the complex acquisition mode (5), a one-point beam-field slice;
// the setting records' own values at either end of their ranges (no wait between
// replayed profiles, from files of earlier versions, and 100 s).
TEST_P(CfgRangesOnModel, EveryValueAtEitherEndComesBackUnchanged) {
  int Count = 0;
  const Parameter::TPara_Slot_Range* R = Parameter::Para_Slot_Ranges(Count);
  for (const bool At_Max : {false, true}) {
    for (int i = 0; i < Count; ++i)
      Slot(1 + i % Nb_Settings, 1 + i % GetParam().N, R[i].Slot) = At_Max ? R[i].Max : R[i].Min;
    Slot(2, GetParam().N, 58) = At_Max ? 512 : 64;
    for (TPara_Setting& P : Orva_Cfg.Para_Setting) {
      P.Mpx_Nb_sequences = At_Max ? 1'000'000 : 0;
      P.Nb_Profiles_Max_In_Block = At_Max ? 2'097'152 : 1;
      P.Pre_Trigger_Nb_Profiles = At_Max ? 2'097'152 : 0;
      P.Trigger_Wait_ms = At_Max ? 86'400'000 : 0;
      P.KEL5000_Mod_Fct1 = 0x260004C0 | (At_Max ? 5 : 0);
      // The playback's "ms" button: 1 .. 100000; files written before it had a
      // minimum hold 0, which is taken back too. Eight record formats, 0 .. 7.
      P.Cine_Waiting_Time = At_Max ? 100'000 : 0;
      P.Record_Format = At_Max ? 7 : 0;
      P.Current_Channel = At_Max ? GetParam().N : 1;
    }
    Usf_Width = At_Max ? 100000 : 0;
    Sim_Ch = At_Max ? GetParam().N : 1;
    Stored_And_Taken_Back(At_Max ? "maxima" : "minima");
  }
}

// Random combinations: every listed slot of every block anywhere in its range.
TEST_P(CfgRangesOnModel, RandomValuesInTheirRangesComeBackUnchanged) {
  int Count = 0;
  const Parameter::TPara_Slot_Range* R = Parameter::Para_Slot_Ranges(Count);
  std::mt19937 Rng(53 + GetParam().Model);
  auto Any = [&Rng](Integer Lo, Integer Hi) { return std::uniform_int_distribution<Integer>(Lo, Hi)(Rng); };
  for (int Round = 0; Round < 5; ++Round) {
    for (int s = 1; s <= Nb_Settings; ++s) {
      for (int c = 1; c <= GetParam().N; ++c) {
        for (int i = 0; i < Count; ++i) Slot(s, c, R[i].Slot) = Any(R[i].Min, R[i].Max);
        Slot(s, c, 58) = (Slot(s, c, 58) & ~0xFFF) | (64 << Any(0, 3));
      }
      TPara_Setting& P = Orva_Cfg.Para_Setting[s - 1];
      P.Mpx_Nb_sequences = Any(0, 1'000'000);
      P.Nb_Profiles_Max_In_Block = Any(1, 2'097'152);
      P.KEL5000_Mod_Fct1 = (P.KEL5000_Mod_Fct1 & ~15) | Any(0, 5);
    }
    Stored_And_Taken_Back(("round " + std::to_string(Round)).c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Models, CfgRangesOnModel, ::testing::ValuesIn(Models),
                         [](const ::testing::TestParamInfo<TModel>& I) { return std::to_string(I.param.Model); });

}  // namespace
