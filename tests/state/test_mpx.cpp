// Multiplexer channel selection: inclusion, first and next channel per model,
// including and excluding channels, and the model 5000 group helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;

namespace {

class Mpx : public ::testing::Test {
 protected:
  std::vector<std::string> Shown;
  void Model(int M) {
    Kel_Model = M;
    Nb_Max_Channels = M == 3000 ? 1 : M == 4000 ? 4 : M == 5000 ? 16 : 10;
    Parameter::Size_Channel_Tables();
  }
  void SetUp() override {
    Services::Reset_All();
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string& M2,
                                      const std::string& C, const std::string& A) {
      Shown.push_back(T + "|" + M1 + "|" + M2 + "|" + C + "|" + A);
      return 1;
    };
    KEL5000_Mod_Fct1 = 0;
    Mpx5000_Mode_1 = 0;
    Mpx_Mode = 0x10010;
    Current_Channel = 1;
    Current_Group = 1;
    Model(3010);
  }
  // Mpx_Mode with the given channels included (bits 4..13).
  static Integer Mode_With(std::initializer_list<int> Channels, Integer Others = 0) {
    Integer M = Others;
    for (int C : Channels) M |= 1 << (C + 3);
    return M;
  }
};

TEST_F(Mpx, InclusionAndFirstChannel) {
  // The default word includes channel 1 and starts the cycle at channel 2.
  EXPECT_TRUE(Uti::Channel_Is_Included(1));
  EXPECT_FALSE(Uti::Channel_Is_Included(2));
  EXPECT_FALSE(Uti::Channel_Is_Included(0));
  EXPECT_EQ(2, Uti::Get_First_Mpx_Channel());
  // Model 4000 simultaneous: the lowest included channel.
  Model(4000);
  Mpx_Mode = Mode_With({3, 4}, (1 << 30) | 2 | (1 << 16));
  EXPECT_EQ(3, Uti::Get_First_Mpx_Channel());
  // A start channel beyond the model's channels is not answered.
  Mpx_Mode = Mode_With({2}, 8 << 16);
  EXPECT_EQ(1, Uti::Get_First_Mpx_Channel());
  // Model 5000 reads its own word.
  Model(5000);
  Mpx5000_Mode_1 = 1 << 4;
  EXPECT_TRUE(Uti::Channel_Is_Included(5));
  EXPECT_FALSE(Uti::Channel_Is_Included(1));
}

TEST_F(Mpx, NextChannelPerModel) {
  struct TCase {
    int Model, Mode5000;
    Integer Mpx, Mpx5000;
    int From, Next;
  };
  const Integer G2 = (1 << 4) | (1 << 7);  // model 5000: channels 5 and 8
  const TCase Cases[] = {
      {4000, 0, Mode_With({2, 4}), 0, 2, 4},
      {4000, 0, Mode_With({2, 4}), 0, 4, 2},
      {4000, 0, Mode_With({2, 4}), 0, 3, 4},
      {3010, 0, Mode_With({7}), 0, 7, 7},
      {3010, 0, Mode_With({7}), 0, 1, 7},
      {3010, 0, Mode_With({1, 10}), 0, 10, 1},
      {3010, 0, 0, 0, 4, 4},                // none included: the given channel
      {3000, 0, Mode_With({1, 2}), 0, 1, 1},  // one channel: never channel 2
      {5000, 3, 0, G2, 5, 8},
      {5000, 3, 0, G2, 8, 5},
      {5000, 3, 0, G2, 6, 8},
      {5000, 3, 0, 1 << 4, 5, 5},           // alone in its group
      {5000, 2, 0, (1 << 2) | (1 << 15), 16, 3},
      {5000, 2, 0, (1 << 2) | (1 << 15), 3, 16},
      {5000, 1, 0, G2, 5, 5},               // other modes do not step
      {4000, 0, Mode_With({2, 4}), 0, 0, 2},  // channel 0 taken as channel 1
      {4000, 0, Mode_With({2, 4}), 0, 9, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Model) + " from " + std::to_string(C.From));
    Model(C.Model);
    KEL5000_Mod_Fct1 = C.Mode5000;
    Mpx_Mode = C.Mpx;
    Mpx5000_Mode_1 = C.Mpx5000;
    EXPECT_EQ(C.Next, Uti::Get_Next_Mpx_Channel(C.From));
  }
}

TEST_F(Mpx, IncludeAndExclude) {
  for (int Ch = 1; Ch <= 10; ++Ch) Channels_Para_Fct[static_cast<std::size_t>((Ch - 1) * 256 + 13)] = 10 * Ch;
  Mpx_Mode = Mode_With({5});
  Uti::Select_Mpx_Channel(0, 3);
  EXPECT_EQ(Mode_With({3, 5}), Mpx_Mode);
  EXPECT_EQ(3, Current_Channel);
  EXPECT_EQ(30, Nb_Gates);  // the channel's block is loaded
  Uti::Select_Mpx_Channel(0, -3);
  EXPECT_EQ(Mode_With({5}), Mpx_Mode);
  EXPECT_EQ(5, Current_Channel);
  EXPECT_EQ(50, Nb_Gates);
  // Channel 0 and channels beyond the model are refused.
  Uti::Select_Mpx_Channel(0, 0);
  Uti::Select_Mpx_Channel(0, 11);
  EXPECT_EQ(Mode_With({5}), Mpx_Mode);
  EXPECT_EQ(5, Current_Channel);

  // Model 5000: the last channel of a group stays included.
  Model(5000);
  KEL5000_Mod_Fct1 = 2;
  Mpx5000_Mode_1 = (1 << 0) | (1 << 5);  // channels 1 and 6
  Uti::Select_Mpx_Channel(2, -6);
  EXPECT_EQ((1 << 0) | (1 << 5), Mpx5000_Mode_1);
  EXPECT_EQ(6, Current_Channel);
  EXPECT_EQ((std::vector<std::string>{"Error ...|At least one channel must be included|||Continue"}), Shown);
  // Among all sixteen, channel 1 stays: channel 6 goes, the cycle moves on to 1.
  Uti::Select_Mpx_Channel(0, -6);
  EXPECT_EQ(1 << 0, Mpx5000_Mode_1);
  EXPECT_EQ(1, Current_Channel);
  EXPECT_EQ(1u, Shown.size());
}

TEST_F(Mpx, GroupCopyTouchesTheListedSlotsOnly) {
  Model(5000);
  KEL5000_Mod_Fct1 = 1;
  const int Shared[] = {0, 5, 7, 8, 9, 10, 13, 14, 17, 34, 35, 39, 47, 48, 49, 50, 84, 113, 114, 131, 31, 126};
  const int Tgc[] = {23, 24, 25, 126};
  struct TCase {
    int Channel, Group_Mode, Max_Before, Max_After, Mode_After;
    std::vector<int> Shared_To, Tgc_To;
  };
  const TCase Cases[] = {
      // n = 3 on channel 2: 100 -> 99; channels 1 and 3 take the parameters, 1 the TGC too.
      {2, 0xF2, 100, 99, 0x72, {1, 3}, {1}},
      // n = 2 on channel 7 (group 2): channels 5 and 6 the parameters, 8 (its pair) the TGC.
      {7, 0xF1, 100, 100, 0x31, {5, 6}, {8}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Channel);
    for (std::size_t i = 0; i < Channels_Para_Fct.size(); ++i) Channels_Para_Fct[i] = static_cast<Integer>(i);
    std::vector<Integer> Expected = Channels_Para_Fct;
    auto At = [](int Ch, int K) { return static_cast<std::size_t>((Ch - 1) * 256 + K); };
    Current_Channel = C.Channel;
    Current_Group = (C.Channel - 1) / 4 + 1;
    for (auto& G : KEL5000_Group_Mode) G = 0;
    KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)] = C.Group_Mode;
    Nb_Profiles_Max_In_Block = C.Max_Before;
    for (int To : C.Shared_To)
      for (int K : Shared) Expected[At(To, K)] = Expected[At(C.Channel, K)];
    for (int To : C.Tgc_To)
      for (int K : Tgc) Expected[At(To, K)] = Expected[At(C.Channel, K)];
    const int First = 4 * Current_Group - 3;
    const int N = (C.Group_Mode & 3) + 1;
    for (int Ch = First; Ch < First + N; ++Ch) Expected[At(Ch, 33)] = C.Max_After;
    Expected[At(C.Channel, 33)] = C.Max_After;

    Uti::KEL5000_Fixe_Para_For_Simultaneous();
    EXPECT_EQ(C.Max_After, Nb_Profiles_Max_In_Block);
    EXPECT_EQ(C.Mode_After, KEL5000_Group_Mode[static_cast<std::size_t>(Current_Group)]);
    EXPECT_EQ(Expected, Channels_Para_Fct);
  }
}

TEST_F(Mpx, TgcShownChannelsInGroupMode) {
  Model(5000);
  struct TCase {
    int Mode, Channel;
    Integer Before, After;
  };
  const TCase Cases[] = {
      {1, 6, 0x01, 0x31},  // group 2, channel 2 of the group
      {1, 7, 0x01, 0xC1},  // channel 3 of the group
      {2, 7, 0x01, 0x01},  // not group mode: unchanged
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Channel * 10 + C.Mode);
    KEL5000_Mod_Fct1 = C.Mode;
    Current_Channel = C.Channel;
    Current_Group = 2;
    KEL5000_Group_Mode[2] = C.Before;
    Uti::KEL5000_TGC_Force_Show_Channel();
    EXPECT_EQ(C.After, KEL5000_Group_Mode[2]);
  }
}

}  // namespace
