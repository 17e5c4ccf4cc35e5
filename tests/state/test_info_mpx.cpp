// The multiplexer run check: refusals with their messages, the adaptations of a
// simultaneous run and the start channel.
#include <gtest/gtest.h>

#include <vector>

#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

using namespace Orva_Data;

namespace {

struct TSlot_Set {
  int Ch, Slot, Value;
};

// Slots of a channel block used here.
enum { S_Assisted = 1, S_Prf = 5, S_First_Gate = 9, S_Gates = 13, S_Emissions = 14, S_Filter = 27, S_Code = 31,
       S_After_Trigger = 48, S_Skip_Profiles = 84, S_Aliasing = 113 };

class MpxRunCheck : public ::testing::Test {
 protected:
  // Every channel block: PRF period 999 us, 100 gates, code 0. With Freq_AD 1000 and
  // no dead time, a model 4000 places T gates in a period of T us (first gate 0, no
  // skipped samples), so that counts are easy to derive.
  void Set_Up_Run(int Model, std::vector<int> Channels, bool Simultaneous, int Start_Channel = 0) {
    Services::Reset_All();
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string&, const std::string& Accept) {
      Messages.push_back(T + "|" + M1 + "|" + M2);
      EXPECT_EQ(Accept, "Continue");
      return 1;
    };
    Messages.clear();
    Kel_Model = Model;
    Nb_Max_Channels = Model == 5000 ? 16 : Model == 4000 ? 4 : 10;
    Channels_Para_Fct.assign(16 * Para_Block_Size, 0);
    for (int Ch = 1; Ch <= 16; ++Ch) {
      Slot(Ch, S_Prf) = 999;
      Slot(Ch, S_Gates) = 100;
    }
    Freq_AD = 1000;
    Temps_Mort_Entre_Tir_us = 0;
    Skip_Profiles = 0;
    Mpx_Mode = (Start_Channel > 0 ? (Start_Channel - 1) << 16 : 0) | (Simultaneous ? 1 << 30 : 0);
    Mpx5000_Mode_1 = 0;
    for (int Ch : Channels) {
      if (Model == 5000)
        Mpx5000_Mode_1 |= 1 << (Ch - 1);
      else
        Mpx_Mode |= 1 << (Ch + 3);
    }
    Mpx_Nb_Used_Channels = static_cast<int>(Channels.size());
  }
  void TearDown() override { Services::Reset_All(); }
  static Integer& Slot(int Ch, int K) {
    return Channels_Para_Fct[static_cast<std::size_t>((Ch - 1) * Para_Block_Size + K)];
  }
  std::vector<std::string> Messages;
};

TEST_F(MpxRunCheck, RefusalsNameTheirReason) {
  struct Case {
    int Model;
    std::vector<int> Channels;
    bool Simultaneous;
    int Start_Channel;
    bool All_In_One_Plot;  // Mpx_Mode bit 20
    std::vector<TSlot_Set> Sets;
    std::string Message;
  };
  const Case Cases[] = {
      {4000, {1}, false, 1, false, {}, "WARNING|At least 2 channels must be selected|"},
      {3010, {1, 2}, false, 1, true, {{2, S_Code, 1}}, "WARNING|All the channels must have the|same computed mode,... "},
      {3010, {1, 2}, false, 1, true, {{1, S_Code, 5}, {2, S_Code, 5}},
       "WARNING|the selected compute mode does not allowed|to display all the curves in the same graph"},
      {4000, {1, 2}, false, 1, false, {{2, S_Code, 32}}, "WARNING|The channel 2 uses|a forbidden compute mode"},
      {4000, {2, 3}, false, 2, false, {{2, S_Assisted, 1}},
       "WARNING for channel: 2|The assisted mode is not allowed|if the multiplexer is active"},
      {4000, {2, 3}, false, 1, false, {}, "WARNING|The channel used as the starting channel is not selected|"},
      {3010, {1, 2}, false, 1, false, {{2, S_Filter, 4}}, "WARNING|All the channels must have the|same sampling volume size"},
      // Model 4000, simultaneous acquisition.
      {4000, {1, 2}, true, 0, false, {{2, S_Assisted, 1}},
       "WARNING|The assisted mode is not allowed|in simultaneous acquisition mode"},
      {4000, {1, 2}, true, 0, false, {{2, S_Emissions, 8}},
       "WARNING|All the channels must have the|same number of emission pro profile"},
      {4000, {1, 2}, true, 0, false, {{1, S_Aliasing, 1}, {2, S_Aliasing, 1 | 4}},
       "WARNING|For all the channels the aliasing correction|method must be identical"},
      {4000, {1, 2}, true, 0, false, {{2, S_After_Trigger, 50}},
       "WARNING|All the channels must have the same|value of acquired number of profiles"},
      {4000, {1, 2}, true, 0, false, {{2, S_Code, 1}}, "WARNING|All the channels must have the|same computed mode,... "},
      // 3 channels need at least 64 x 3 = 192 us.
      {4000, {1, 2, 3}, true, 0, false, {{1, S_Prf, 150}, {2, S_Prf, 150}, {3, S_Prf, 150}},
       "WARNING|The PRF value is to low|Minimum possible value = 192us"},
      // 192 us shared by 3: T = 64 us; first gate at sample 62 leaves room for 2 gates.
      {4000, {1, 2, 3}, true, 0, false, {{1, S_Prf, 192}, {2, S_Prf, 192}, {3, S_Prf, 192}, {1, S_First_Gate, 62}},
       "WARNING|Not possible to place all the gates for channel 1|"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Message);
    Set_Up_Run(C.Model, C.Channels, C.Simultaneous, C.Start_Channel);
    if (C.All_In_One_Plot) Mpx_Mode |= 1 << 20;
    for (const TSlot_Set& S : C.Sets) Slot(S.Ch, S.Slot) = S.Value;
    const auto Gates_Before = Slot(1, S_Gates);
    EXPECT_EQ(Info::Check_If_Mpx_Run_Allowed(), -1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], C.Message);
    EXPECT_EQ(Slot(1, S_Gates), Gates_Before);  // no gate count of -1 or below 4 written
  }
}

// Simultaneous run of channels 1..3, PRF period 1000 us, skip count 5 (Skip_Profiles
// 11), 400 gates on channel 2:
//  - 1000 is not a multiple of 3: 999 on the three channels (channel 4 untouched);
//  - 5 is not a multiple of 3: m = (5 div 3) x 3 = 3, slot 84 = 2 x 3 + 1 = 7
//    (skipping on, count 3: the count the message announces);
//  - T = 999 div 3 = 333 us holds 333 gates: channel 2 reduced from 400 to 333;
//  - the run starts with channel 1.
TEST_F(MpxRunCheck, SimultaneousRunIsAdapted) {
  Set_Up_Run(4000, {1, 2, 3}, true);
  for (int Ch = 1; Ch <= 4; ++Ch) Slot(Ch, S_Prf) = 1000;
  Skip_Profiles = 11;
  Slot(2, S_Gates) = 400;
  EXPECT_EQ(Info::Check_If_Mpx_Run_Allowed(), 1);
  const std::vector<std::string> Expected = {
      "WARNING|The PRF value will be adapted|for all the channels",
      "WARNING|The value of Skip Profiles will be adapted|for all the channels",
      "WARNING|Not possible to place all the gates for channel 2|The number of gates will be reduced to 333"};
  EXPECT_EQ(Messages, Expected);
  for (int Ch = 1; Ch <= 3; ++Ch) {
    EXPECT_EQ(Slot(Ch, S_Prf), 999);
    EXPECT_EQ(Slot(Ch, S_Skip_Profiles), 7);
  }
  EXPECT_EQ(Slot(4, S_Prf), 1000);
  EXPECT_EQ(Slot(4, S_Skip_Profiles), 0);
  EXPECT_EQ(Slot(2, S_Gates), 333);
  EXPECT_EQ(Skip_Profiles, 11);
  EXPECT_EQ(Mpx_Simultaneous_Total_Gates, 100 + 400 + 100);
  EXPECT_TRUE(Mpx_Mode & (1 << 21));
}

// Sequential runs start with the chosen channel; different codes only clear bit 21.
TEST_F(MpxRunCheck, SequentialRunStartsWithTheChosenChannel) {
  struct Case {
    int Model;
    std::vector<int> Channels;
    int Start_Channel;
  };
  for (const Case& C : {Case{3010, {2, 4}, 4}, Case{5000, {1, 16}, 16}}) {
    Set_Up_Run(C.Model, C.Channels, false, C.Start_Channel);
    Slot(C.Channels[1], S_Code) = 2;
    EXPECT_EQ(Info::Check_If_Mpx_Run_Allowed(), C.Start_Channel);
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(Mpx_Mode & (1 << 21));
  }
}

}  // namespace
