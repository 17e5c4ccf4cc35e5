// The extraction panels on the real operator window: each range's handlers driven the
// way the operator drives them, the questions about blocks that do not match the
// profile range, Cancel and Execute.
#include "param_panels_fixture.h"

namespace {

// Runs each test on the operator window that Param_Panels sets up, with the extraction globals
// cleared so no block table or range flag carries over between tests. As the tests below drive it,
// the flag has one bit per kind of range: 1 for gates, 2 for profiles, 4 for blocks and 8 for
// channels.
class Extract_Panels : public Param_Panels {
 protected:
  void SetUp() override {
    Param_Panels::SetUp();
    // Every block entry returns to its default, including index 0, which Three_Blocks leaves
    // unused, so a test without blocks sees no start profiles.
    for (auto& B : Block_Info) B = TBlock_Info{};
    Extract_Flt_Flag = 0;
    // 100 gates and 10 channels are the upper ends that "Keep all gates" and "Keep all channels"
    // copy into the last gate and the last channel.
    Nb_Gates = 100;
    Nb_Max_Channels = 10;
  }
  void TearDown() override {
    // Cleared again as in SetUp, so these globals are left empty for other suites.
    for (auto& B : Block_Info) B = TBlock_Info{};
    Extract_Flt_Flag = 0;
    Param_Panels::TearDown();
  }
  // Blocks starting at profiles 1 (100 profiles), 101 (50) and 151 (200).
  void Three_Blocks() {
    // Block_Info is filled from index 1. The three blocks cover profiles 1..100, 101..150 and
    // 151..350 with no gap, so the last block ends at Nb_Profiles_Max.
    const Integer Start[] = {1, 101, 151}, Count[] = {100, 50, 200};
    for (int b = 0; b < 3; ++b) {
      Block_Info[static_cast<std::size_t>(b + 1)].No_Start_Profile = Start[b];
      Block_Info[static_cast<std::size_t>(b + 1)].Nb_Profiles = Count[b];
    }
    Nb_Blocks_On_File = 3;
    Nb_Profiles_Max = 350;
    Flt_First_Block = 1;
    Flt_Last_Block = 3;
    Flt_First_Profile = 1;
    Flt_Last_Profile = 350;
    // The value buttons clamp typed values to their limits, so their maxima must match the three
    // blocks and 350 profiles before a test types into them.
    for (const char* N : {"Btn_Extract_Block_From", "Btn_Extract_Block_To"}) Get<TNy_Value_Button>(N)->SetMax(3);
    for (const char* N : {"Btn_Extract_Profile_From", "Btn_Extract_Profile_To"})
      Get<TNy_Value_Button>(N)->SetMax(350);
  }
  TNy_Value_Button* Val(const char* N) { return Get<TNy_Value_Button>(N); }
};

TEST_F(Extract_Panels, Gate_From_Raises_The_Minimum_Of_Gate_To) {
  Click("Btn_Extract_All_Gates");
  EXPECT_EQ(Extract_Flt_Flag & 1, 0);
  EXPECT_EQ(Flt_First_Gate, 1);
  EXPECT_EQ(Flt_Last_Gate, 100);
  EXPECT_EQ(Val("Btn_Extract_Gate_To")->Max(), 100);
  Click("Btn_Extract_Gates");
  EXPECT_EQ(Extract_Flt_Flag & 1, 1);
  // A first gate of 50 raises Gate_To's minimum to 50, so the 40 typed next is clamped to 50. A
  // last gate of 70 then lowers Gate_From's maximum to 70.
  Type("Btn_Extract_Gate_From", 50);
  EXPECT_EQ(Flt_First_Gate, 50);
  EXPECT_EQ(Val("Btn_Extract_Gate_To")->Min(), 50);
  Type("Btn_Extract_Gate_To", 40);  // clamped by the button
  EXPECT_EQ(Flt_Last_Gate, 50);
  Type("Btn_Extract_Gate_To", 70);
  EXPECT_EQ(Flt_Last_Gate, 70);
  EXPECT_EQ(Val("Btn_Extract_Gate_From")->Max(), 70);
}

TEST_F(Extract_Panels, Keep_All_Profiles_Inside_A_Block_Range) {
  Three_Blocks();
  // Flag 6 holds both a block and a profile range. "Keep all profiles" clears only bit 2 and
  // derives the profiles from blocks 2 and 3: 101 is where block 2 starts, and 350 is where block
  // 3 ends.
  Extract_Flt_Flag = 4 | 2;
  Flt_First_Block = 2;
  Flt_Last_Block = 3;
  Click("Btn_Extract_All_profiles");
  EXPECT_EQ(Extract_Flt_Flag, 4);
  EXPECT_EQ(Flt_First_Profile, 101);
  EXPECT_EQ(Flt_Last_Profile, 350);  // 151 + 200 - 1
}

// Each "Keep all ..." and "Keep only ..." row.
TEST_F(Extract_Panels, Keep_All_And_Keep_Only_Rows) {
  Three_Blocks();
  // Keep all blocks without a profile range: every block, every profile.
  Extract_Flt_Flag = 4;
  Flt_First_Block = Flt_Last_Block = 2;
  Flt_First_Profile = 120;
  Click("Btn_Extract_All_blocks");
  EXPECT_EQ(Extract_Flt_Flag, 0);
  EXPECT_EQ(Flt_First_Block, 1);
  EXPECT_EQ(Flt_Last_Block, 3);
  EXPECT_EQ(Flt_First_Profile, 1);
  EXPECT_EQ(Flt_Last_Profile, 350);
  EXPECT_EQ(Val("Btn_Extract_Block_To")->Max(), 3);
  // With a profile range the profiles stay.
  Extract_Flt_Flag = 2 | 4;
  Flt_First_Profile = 120;
  Flt_Last_Profile = 200;
  Click("Btn_Extract_All_blocks");
  EXPECT_EQ(Extract_Flt_Flag, 2);
  EXPECT_EQ(Flt_First_Profile, 120);
  EXPECT_EQ(Flt_Last_Profile, 200);
  // Keep all profiles without a block range.
  Click("Btn_Extract_All_profiles");
  EXPECT_EQ(Extract_Flt_Flag, 0);
  EXPECT_EQ(Flt_First_Profile, 1);
  EXPECT_EQ(Flt_Last_Profile, 350);
  // Keep only: the value buttons' values.
  Val("Btn_Extract_Profile_From")->SetValue(7);
  Val("Btn_Extract_Profile_To")->SetValue(9);
  Click("Btn_Extract_Profiles");
  EXPECT_EQ(Extract_Flt_Flag, 2);
  EXPECT_EQ(Flt_First_Profile, 7);
  EXPECT_EQ(Flt_Last_Profile, 9);
  Val("Btn_Extract_Block_From")->SetValue(2);
  Val("Btn_Extract_Block_To")->SetValue(3);
  Click("Btn_Extract_Blocks");
  EXPECT_EQ(Extract_Flt_Flag, 6);
  EXPECT_EQ(Flt_First_Block, 2);
  EXPECT_EQ(Flt_Last_Block, 3);
  // Channels.
  Val("Btn_Extract_Channel_From")->SetMax(10);
  Val("Btn_Extract_Channel_To")->SetMax(10);
  Val("Btn_Extract_Channel_From")->SetValue(2);
  Val("Btn_Extract_Channel_To")->SetValue(3);
  Click("Btn_Extract_Channels");
  EXPECT_EQ(Extract_Flt_Flag, 14);
  EXPECT_EQ(Flt_First_Channel, 2);
  EXPECT_EQ(Flt_Last_Channel, 3);
  // The channel buttons link their limits the same way the gate buttons do.
  Type("Btn_Extract_Channel_From", 3);
  EXPECT_EQ(Val("Btn_Extract_Channel_To")->Min(), 3);
  Type("Btn_Extract_Channel_To", 5);
  EXPECT_EQ(Flt_Last_Channel, 5);
  EXPECT_EQ(Val("Btn_Extract_Channel_From")->Max(), 5);
  // Clears bit 8 (14 becomes 6) and spans channels 1 to Nb_Max_Channels.
  Click("Btn_Extract_All_Channels");
  EXPECT_EQ(Extract_Flt_Flag, 6);
  EXPECT_EQ(Flt_First_Channel, 1);
  EXPECT_EQ(Flt_Last_Channel, 10);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(Extract_Panels, Block_Choice_Without_A_Profile_Range_Takes_The_Blocks_Profiles) {
  Three_Blocks();
  // Without bit 2, the profile range follows the chosen blocks. Block 2 as first block gives
  // profile 101, and block 2 as last block gives 101 + 50 - 1 = 150.
  Extract_Flt_Flag = 4;
  Type("Btn_Extract_Block_From", 2);
  EXPECT_EQ(Flt_First_Block, 2);
  EXPECT_EQ(Flt_First_Profile, 101);
  EXPECT_EQ(Val("Btn_Extract_Block_To")->Min(), 2);
  Type("Btn_Extract_Block_To", 2);
  EXPECT_EQ(Flt_Last_Block, 2);
  EXPECT_EQ(Flt_Last_Profile, 150);
  EXPECT_EQ(Val("Btn_Extract_Block_From")->Max(), 2);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(Extract_Panels, First_Block_After_The_First_Profile_Asks_To_Adapt) {
  // Answers queues the fixture's replies to the questions; going by the case names, 1 is "yes" and
  // 2 is "no".
  struct TCase {
    const char* What;
    Integer First_Profile;
    std::deque<int> Answers;
    size_t Asked;
    Integer Want_Block, Want_Profile;
  } Cases[] = {
      // Block 3 starts at 151, after profile 100.
      {"no", 100, {2}, 1, 1, 100},
      {"yes", 100, {1}, 1, 3, 151},
      // Block 3 starts before profile 180: nothing is stored, nothing asked.
      {"inside", 180, {}, 0, 1, 180},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Three_Blocks();
    Messages.clear();
    // Bit 2 is set, so the block choice is checked against the existing profile range instead of
    // replacing it.
    Extract_Flt_Flag = 2;
    Flt_First_Profile = C.First_Profile;
    Answers = C.Answers;
    Val("Btn_Extract_Gate_From")->SetValue(1);
    // The button shows 1 while the global holds 33, so the button's value afterwards tells whether
    // the handler refreshed the panel.
    Flt_First_Gate = 33;  // a refresh would show it
    // Block 3 starts at 151, after a first profile of 100, so the handler asks. "Yes" moves the
    // first profile to 151 and keeps block 3; "no" keeps block 1 and profile 100. With a first
    // profile of 180 there is no question, and the block and the profile stay as they were.
    Type("Btn_Extract_Block_From", 3);
    EXPECT_EQ(Messages.size(), C.Asked);
    if (C.Asked) {
      EXPECT_EQ(Messages[0], "Warning|The first profile is contained in a previous block|Would you like to adapt its value?");
    }
    EXPECT_EQ(Flt_First_Block, C.Want_Block);
    EXPECT_EQ(Flt_First_Profile, C.Want_Profile);
    // The button shows the block "Execute" uses.
    EXPECT_EQ(Val("Btn_Extract_Block_From")->IntValue(), Flt_First_Block);
    // "No" ends the handler without a refresh.
    EXPECT_EQ(Val("Btn_Extract_Gate_From")->IntValue(), C.Answers == std::deque<int>{2} ? 1 : 33);
  }
}

TEST_F(Extract_Panels, Last_Block_Before_The_Last_Profile_Asks_To_Adapt) {
  struct TCase {
    const char* What;
    std::deque<int> Answers;
    Integer Want_Block, Want_Profile;
  } Cases[] = {{"no", {2}, 3, 300}, {"yes", {1}, 2, 150}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Three_Blocks();
    Messages.clear();
    Extract_Flt_Flag = 2;
    // Profile 300 lies in block 3 (151..350), so choosing a last block of 2, which ends at 150,
    // asks. "Yes" cuts the last profile to 150; "no" leaves block 3 and profile 300.
    Flt_Last_Profile = 300;
    Answers = C.Answers;
    Flt_First_Gate = 33;
    Type("Btn_Extract_Block_To", 2);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Warning|The last profile is contained in a next block|Would you like to adapt its value?");
    EXPECT_EQ(Flt_Last_Block, C.Want_Block);
    EXPECT_EQ(Flt_Last_Profile, C.Want_Profile);
    EXPECT_EQ(Val("Btn_Extract_Gate_From")->IntValue(), 33);  // refreshed after "No" too
  }
}

TEST_F(Extract_Panels, Cancel_Reloads_The_Channel_And_Execute_Accepts) {
  // Cancel reloads the stored parameters, so Nb_Gates comes back as the 77 written to this slot
  // instead of 12.
  Parameter::Write_Para_Slot(1, 13, 77);
  Nb_Gates = 12;
  Exit_Panel = 0;
  Click("Btn_Extract_File_Cancel");
  // Cancel gives exit code 2 and Accept gives 1; each button is set back to off after its click.
  EXPECT_EQ(Exit_Panel, 2);
  EXPECT_EQ(Nb_Gates, 77);
  EXPECT_EQ(Get<TNy_Button>("Btn_Extract_File_Cancel")->Status(), Btn_Off);
  Click("Btn_Extract_File_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  EXPECT_EQ(Get<TNy_Button>("Btn_Extract_File_Accept")->Status(), Btn_Off);
  // The time-stamp panel's buttons share them.
  Exit_Panel = 0;
  Click("Btn_Extract_TBP_Accept");
  EXPECT_EQ(Exit_Panel, 1);
  Click("Btn_Extract_TBP_Cancel");
  EXPECT_EQ(Exit_Panel, 2);
  auto* L = Get<TLabel>("Lbl_Extract_TBP_Info");
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->Caption(), "An ASCI file will be created containing  only the time stamp off each profile");
}

}  // namespace
