// The multiplexer panel, the model 5000's operating-mode panel and the one-button
// stop panel on the real operator window: every handler driven as the operator
// drives it (a press, a typed value, a combo choice), with the globals, the channel
// blocks and gain rows, the messages and the command it leaves; and the two
// refresh routines laid out against the positions their rules give.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "form_walk.h"
#include "window_panel_fixture.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "state/Parameter.h"
#include "state/Services.h"
#include "engine/execute.h"
#include "tests/kept_values.h"
#include "tests/window/form_driver.h"
#include "window/Affi_Kel_Refresh_Mpx.h"
#include "window/orva_main.h"

using namespace Orva_Data;

namespace {

class Mpx_Panels : public Window_Panel_Test {
 public:
  void SetUp() override {
    Window_Panel_Test::SetUp();
    Trigger_Mode = 0;
    Measured_Data = 0;
    KEL5000_Mod_Fct1 = 0;
    Mpx5000_Mode_1 = 0;
    KEL5000_Group_Mode = {0, 0, 0, 0, 0};
    Mpx_Nb_Sequences = 1;
    Mpx_Nb_Profiles = 100;
    Approx_TBP_us = 1000;
    Model(3010);
    Exits = 0;
    Services::MD.KEL5000_Exit_VIZ_MD = [this] { ++Exits; };
  }
  // A model with every channel block filled with its own pattern: slot k of channel
  // c holds 1000 c + k, gain byte i of channel c holds (7 c + i) mod 256.
  void Model(int M) {
    Kel_Model = M;
    Nb_Max_Channels = M == 3000 ? 1 : M == 4000 ? 4 : M == 5000 ? 16 : 10;
    Nb_Max_Bytes_Tgc = 2048;
    Parameter::Size_Channel_Tables();
    for (int c = 1; c <= Parameter::Nb_Channel_Blocks(); ++c) {
      for (int k = 0; k < Para_Block_Size; ++k) Slot(c, k) = 1000 * c + k;
      for (int i = 0; i < Nb_Max_Bytes_Tgc; ++i) Row(c, i) = static_cast<std::uint8_t>((7 * c + i) % 256);
      // Settings the run check compares: equal on every channel, no assisted mode.
      for (int k : {1, 27, 28, 31}) Slot(c, k) = 0;
    }
    Current_Channel = 1;
    Current_Group = 1;
    Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
    Mpx_Mode = 0x10;  // channel 1 included, the sequence starts with it
  }
  Integer& Slot(int c, int k) { return Channels_Para_Fct[static_cast<std::size_t>((c - 1) * Para_Block_Size + k)]; }
  std::uint8_t& Row(int c, int i) { return Channels_Tgc[static_cast<std::size_t>((c - 1) * Nb_Max_Bytes_Tgc + i)]; }
  std::vector<std::uint8_t> Gain_Row(int c) {
    const auto B = Channels_Tgc.begin() + (c - 1) * Nb_Max_Bytes_Tgc;
    return {B, B + Nb_Max_Bytes_Tgc};
  }
  std::vector<Integer> Block(int c) {
    const auto B = Channels_Para_Fct.begin() + (c - 1) * Para_Block_Size;
    return {B, B + Para_Block_Size};
  }
  void Choose(const String& Combo, int Index) {
    auto* C = Get<TComboBox>(Combo);
    C->SetItemIndex(Index);
    if (C->OnChange) C->OnChange(C);
  }
  void Fill_Combo(const String& Combo, int N) {
    auto* C = Get<TComboBox>(Combo);
    C->Items()->Clear();
    for (int i = 1; i <= N; ++i) C->Items()->Add(IntToStr(i));
  }
  bool Shown(const String& Name) { return Get(Name)->Visible(); }
  bool Is_On(const String& Name) { return Btn(Name)->Status() == Btn_On; }
  int Bits(Integer W, int Low, int N) { return static_cast<int>((static_cast<std::uint32_t>(W) >> Low) & ((1U << N) - 1)); }

  int Exits = 0;
};

// ---------------------------------------------------------------- Pnl_Mpx handlers

// "Use only channel" and the status panel's channel labels: the old channel's block
// keeps the settings in use, the new one's is loaded, code 2.
TEST_F(Mpx_Panels, SelectChannelStoresTheOldBlockAndLoadsTheNew) {
  for (int M : {3010, 4000}) {
    Model(M);
    Prf_Periode_us = 1234;  // a setting in use, not yet in channel 1's block
    Execution_Code = 0;
    Press("Btn_Select_CH3");
    EXPECT_EQ(Current_Channel, 3) << M;
    EXPECT_EQ(Slot(1, 5), 1234) << M;
    EXPECT_EQ(Prf_Periode_us, 3005) << M;  // 1000 x 3 + slot 5
    EXPECT_EQ(Execution_Code, 2) << M;
    // The label of channel 2 in the status panel acts the same.
    Execution_Code = 0;
    auto* L = Get<TLabel>("Lbl_Use_CH2");
    L->OnClick(L);
    EXPECT_EQ(Current_Channel, 2) << M;
    EXPECT_EQ(Prf_Periode_us, 2005) << M;
    EXPECT_EQ(Execution_Code, 2) << M;
  }
  // No channel beyond the model's: model 3000 has channel 1 only, model 4000 four.
  for (auto [M, Name] : {std::pair{3000, "Btn_Select_CH2"}, std::pair{4000, "Btn_Select_CH5"}}) {
    Model(M);
    const std::vector<Integer> Blocks = Channels_Para_Fct;
    Execution_Code = 0;
    Press(Name);
    EXPECT_EQ(Current_Channel, 1) << M;
    EXPECT_EQ(Channels_Para_Fct, Blocks) << M;
    EXPECT_EQ(Execution_Code, 0) << M;
  }
}

// "Use channels": a channel is included or excluded through the channel selection
// of the state subsystem, which loads the new current channel's block.
TEST_F(Mpx_Panels, UseButtonsIncludeAndExcludeChannels) {
  Press("Btn_Mpx_Channel_Use3");
  EXPECT_EQ(Bits(Mpx_Mode, 4, 10), 0b101);  // channels 1 and 3
  EXPECT_EQ(Current_Channel, 3);
  EXPECT_EQ(Prf_Periode_us, 3005);
  EXPECT_EQ(Execution_Code, 2);
  Execution_Code = 0;
  Press("Btn_Mpx_Channel_Use3");  // excluded again: the next included one is current
  EXPECT_EQ(Bits(Mpx_Mode, 4, 10), 0b1);
  EXPECT_EQ(Current_Channel, 1);
  EXPECT_EQ(Execution_Code, 2);
  Model(3000);
  Execution_Code = 0;
  Press("Btn_Mpx_Channel_Use2");
  EXPECT_EQ(Bits(Mpx_Mode, 4, 10), 0b1);
  EXPECT_EQ(Execution_Code, 0);
}

// Settings of the sequence: each stores its global (a refresh follows) and asks for
// no command.
TEST_F(Mpx_Panels, SequenceSettings) {
  Fill_Combo("Combo_Mpx_First_Channel", 10);
  Choose("Combo_Mpx_First_Channel", 2);  // "3"
  EXPECT_EQ(Bits(Mpx_Mode, 16, 4), 2);
  EXPECT_EQ(Get<TComboBox>("Combo_Mpx_First_Channel")->Text(), "3");
  Choose("Combo_Mpx_First_Channel", 9);  // the last item: channel 10
  EXPECT_EQ(Bits(Mpx_Mode, 16, 4), 9);
  Type("Btn_Mpx_Nb_Sequences", 25);
  EXPECT_EQ(Mpx_Nb_Sequences, 25);
  Press("Btn_Mpx_Roll_Over");
  EXPECT_EQ(Mpx_Mode & 1, 1);
  Press("Btn_Mpx_Roll_Over");
  EXPECT_EQ(Mpx_Mode & 1, 0);
  Press_To("Btn_Mpx_Display", true);
  EXPECT_EQ(Bits(Mpx_Mode, 20, 1), 1);
  Press_To("Btn_Mpx_Display", false);
  EXPECT_EQ(Bits(Mpx_Mode, 20, 1), 0);
  Press("Btn_Mpx_Simultaneous");
  EXPECT_EQ(Bits(Mpx_Mode, 30, 1), 1);
  Press("Btn_Mpx_Simultaneous");
  EXPECT_EQ(Bits(Mpx_Mode, 30, 1), 0);
  // The profile count goes into the current channel's block at once.
  Current_Channel = 4;
  Type("Btn_Mpx_Nb_Profiles", 640);
  EXPECT_EQ(Mpx_Nb_Profiles, 640);
  EXPECT_EQ(Slot(4, 51), 640);
  EXPECT_EQ(Execution_Code, 0);
}

// Start: granted with two channels of equal settings (code 5); model 4000 drops
// channels 5 to 10 first and, in simultaneous acquisition, shows all channels in one
// plot set; a refused start clears bits 22 and 30 and posts nothing.
TEST_F(Mpx_Panels, StartGrantedOrRefused) {
  struct TCase {
    const char* What;
    int Model;
    Integer Mpx;
    int Want_Code, Want_Used;
    Integer Want_Mpx;
    const char* Want_Message;
  } Cases[] = {
      {"3010 channels 1 and 3", 3010, 0x50, 5, 2, 0x50, nullptr},
      {"3010 simultaneous bit dropped", 3010, 0x40000050, 5, 2, 0x50, nullptr},
      {"4000 drops 5..10", 4000, 0x3F30, 5, 2, 0x30, nullptr},
      {"4000 simultaneous: one plot set", 4000, 0x40000030, 5, 2, 0x40100030, nullptr},
      {"3010 one channel", 3010, 0x400010, 0, 1, 0x10, "At least 2 channels must be selected"},
      {"4000 only 5..10 besides 1", 4000, 0x40003F10, 0, 1, 0x00100010, "At least 2 channels must be selected"},
      {"3010 start channel not included", 3010, 0x10050, 0, 2, 0x10050,
       "The channel used as the starting channel is not selected"},
      // Inclusion bits of channels model 3000 lacks (an older setting) are dropped.
      {"3000 bits above channel 1", 3000, 0x3FF0, 0, 1, 0x10, "At least 2 channels must be selected"},
  };
  for (const TCase& C : Cases) {
    Model(C.Model);
    // Settings simultaneous acquisition compares, equal on every channel, and a
    // period that leaves room for the gates of both.
    for (int c = 1; c <= Parameter::Nb_Channel_Blocks(); ++c)
      for (auto [k, v] : {std::pair{5, 1000}, {7, 0}, {9, 20}, {10, 0}, {13, 10}, {14, 8}, {17, 0}, {35, 0}, {48, 100}, {84, 0}, {113, 0}})
        Slot(c, k) = v;
    Skip_Profiles = 0;
    Freq_AD = 20000;
    Temps_Mort_Entre_Tir_us = 0;
    Mpx_Mode = C.Mpx;
    Execution_Code = 0;
    Messages.clear();
    Press("Btn_Mpx_Run");
    EXPECT_EQ(Execution_Code, C.Want_Code) << C.What;
    EXPECT_EQ(Mpx_Nb_Used_Channels, C.Want_Used) << C.What;
    EXPECT_EQ(Mpx_Mode & ~Integer(1 << 21), C.Want_Mpx) << C.What;  // bit 21 is the check's own
    EXPECT_EQ(Btn("Btn_Mpx_Run")->Status(), Btn_Off) << C.What;
    if (C.Want_Message) {
      ASSERT_EQ(Messages.size(), 1u) << C.What;
      EXPECT_EQ(Messages[0].Msg1, C.Want_Message) << C.What;
    } else {
      EXPECT_TRUE(Messages.empty()) << C.What << ": " << (Messages.empty() ? "" : Messages[0].Msg1 + " " + Messages[0].Msg2);
    }
  }
}

// Stop: back to idle on the sequence's first channel, its block loaded, the menus
// usable again, the menu button opening the model's panel, code 2. The engine calls
// the same stop through its services. A model 4000's simultaneous acquisition over
// channels 1 and 3 stops on channel 1, its first, never on the sequence's start
// channel (2 here), which that acquisition hides and does not use.
TEST_F(Mpx_Panels, StopReturnsToIdleOnTheFirstChannel) {
  struct TCase {
    int M;
    Integer Mpx;
    int Current, First;
  };
  for (const TCase C : {TCase{3010, 0x20052, 1, 3},  // running, channels 1 and 3, starting with 3
                        TCase{5000, 0x20052, 1, 3}, TCase{4000, 0x40010052, 3, 1}}) {
    const int M = C.M;
    Model(M);
    Mpx_Mode = C.Mpx;
    if (M == 5000) Mpx5000_Mode_1 = 0x5;
    Current_Channel = C.Current;
    Btn("Btn_Menu_Tools")->SetDisabled(true);
    Btn("Btn_Menu_Mpx")->SetTag_Str("Pnl_Mpx_Off");
    Get("Pnl_Mpx_Off")->SetVisible(true);
    Execution_Code = 0;
    if (M == 5000)
      Services::Window.Btn_Mpx_OffChange_State();
    else
      Press("Btn_Mpx_Off");
    EXPECT_EQ(Mpx_Mode & 2, 0) << M;
    EXPECT_EQ(Current_Channel, C.First) << M;
    EXPECT_EQ(Prf_Periode_us, 1000 * C.First + 5) << M;
    EXPECT_FALSE(Btn("Btn_Menu_Tools")->Disabled()) << M;
    EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), M == 5000 ? "Pnl_Mpx5000" : "Pnl_Mpx") << M;
    EXPECT_FALSE(Shown("Pnl_Mpx_Off")) << M;
    EXPECT_EQ(Btn("Btn_Mpx_Off")->Status(), Btn_Off) << M;
    EXPECT_EQ(Execution_Code, 2) << M;
  }
}

// A start the memory cannot hold (the channel switch answers below 0) stops as
// "Disable multiplexer" does: on the first channel the multiplexer would have run, its
// block loaded, the menus usable again, the simultaneous choice dropped. A model
// 4000's simultaneous acquisition over channels 1 and 3 takes channel 1, never the
// hidden start channel (2 here).
TEST_F(Mpx_Panels, AStartWithoutMemoryStopsOnTheFirstChannel) {
  TKept_Values<Execute::TExecute_Links, Integer> Kept{Execute::Links, Execution_Code};
  struct TCase {
    int M;
    Integer Mpx;
    int First;
  };
  for (const TCase C : {TCase{3010, 0x20050, 3},  // sequential, channels 1 and 3, starting with 3
                        TCase{4000, 0x40010050, 1}}) {
    Model(C.M);
    Mpx_Mode = C.Mpx;
    Current_Channel = 1;
    Prf_Periode_us = 777;
    int Asked = 0;
    Execute::Links.Mpx_Orva_Update = [&Asked](int) {
      ++Asked;
      return -1;
    };
    Execution_Code = 5;
    Execute::Execute_Function();
    EXPECT_EQ(Asked, 1) << C.M;
    EXPECT_EQ(Mpx_Mode & 2, 0) << C.M << ": the multiplexer is left running";
    EXPECT_EQ(Mpx_Mode & 0x40000000, 0) << C.M << ": the simultaneous choice stays";
    EXPECT_EQ(Current_Channel, C.First) << C.M << ": not stopped on the multiplexer's first channel";
    EXPECT_EQ(Prf_Periode_us, 1000 * C.First + 5) << C.M << ": the first channel's block is not loaded";
    EXPECT_FALSE(Btn("Btn_Menu_Tools")->Disabled()) << C.M;
    EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), "Pnl_Mpx") << C.M;
    EXPECT_FALSE(Shown("Pnl_Mpx_Off")) << C.M;
  }
}

// The menus' part of the stop alone (a store of a multiplexed recording): the menus
// usable again and the menu button opening the model's panel, while the channel in
// use stays current with its settings and no command is asked for.
TEST_F(Mpx_Panels, MenusAfterStopKeepTheChannel) {
  Model(3010);
  Mpx_Mode = 0x20050;  // stopped by the store, channels 1 and 3, starting with 3
  Current_Channel = 1;
  Prf_Periode_us = 777;
  Btn("Btn_Menu_Tools")->SetDisabled(true);
  Btn("Btn_Menu_Mpx")->SetTag_Str("Pnl_Mpx_Off");
  Get("Pnl_Mpx_Off")->SetVisible(true);
  Execution_Code = 0;
  Services::Window.Mpx_Menus_After_Stop();
  EXPECT_EQ(Current_Channel, 1);
  EXPECT_EQ(Prf_Periode_us, 777);
  EXPECT_FALSE(Btn("Btn_Menu_Tools")->Disabled());
  EXPECT_EQ(Btn("Btn_Menu_Mpx")->Tag_Str(), "Pnl_Mpx");
  EXPECT_FALSE(Shown("Pnl_Mpx_Off"));
  EXPECT_EQ(Execution_Code, 0);
}

// "Disable multiplexer" over a multiplexed recording (being recorded, or paused for
// review) would throw it away with the restart that reserves the memory again: the
// operator is asked first. "Cancel" leaves the multiplexer running on the channel in
// use, "Confirm" stops as ever; with nothing recorded nothing is asked. A recording
// past its first sequence runs with the recording flag cleared (each sequence's block
// opens without it) and its sequences kept up to the last one (Mpx_Mode bit 0);
// sequences that roll over are a live display, asked about at no block.
TEST_F(Mpx_Panels, DisableOverARecordingAsksFirst) {
  struct Case {
    const char* What;
    bool Recording;
    Integer Paused;
    int Answer;
    bool Asked, Stops;
    bool Kept = false;  // stop after the last sequence
    Integer Block = 1;
  };
  const Case Cases[] = {
      {"pre-recording", false, 0, 2, false, true},
      {"recording, cancelled", true, 0, 2, true, false},
      {"recording, confirmed", true, 0, 1, true, true},
      {"recording ended, paused for review, cancelled", true, -1, 2, true, false},
      {"pre-recording paused, cancelled", false, -1, 2, true, false},
      {"recording in its second sequence, cancelled", false, 0, 2, true, false, true, 2},
      {"recording in its second sequence, confirmed", false, 0, 1, true, true, true, 2},
      {"sequences rolling over, in the second", false, 0, 2, false, true, false, 2},
  };
  // The recording memory (whatever it holds: the recorder's state tells).
  std::vector<std::uint8_t> Memory(4096);
  const TKept_Values Kept_Memory(Ptr_Mem_Pro_Base, Ptr_Mem_Pro, No_Block);
  Ptr_Mem_Pro_Base = Ptr_Mem_Pro = Memory.data();
  for (int M : {3010, 5000}) {
    for (const Case& C : Cases) {
      const String What = IntToStr(M) + " " + C.What;
      Model(M);
      Mpx_Mode = 0x20052 | (C.Kept ? 1 : 0);  // running, channels 1 and 3, starting with 3
      if (M == 5000) Mpx5000_Mode_1 = 0x5;
      Current_Channel = 1;
      Record_future = C.Recording;
      Pause = C.Paused;
      No_Block = C.Block;
      Execute::Forget_Recording_Answers();  // the dispatcher's call after the case before
      Answer = C.Answer;
      Messages.clear();
      Execution_Code = 0;
      Press("Btn_Mpx_Off");
      ASSERT_EQ(Messages.size(), C.Asked ? 1u : 0u) << What;
      if (C.Asked)
        EXPECT_EQ(Messages[0].Text(), "Warning|This will remove all the data|from memory|Cancel|Confirm") << What;
      EXPECT_EQ(Mpx_Mode & 2, C.Stops ? 0 : 2) << What;
      EXPECT_EQ(Current_Channel, C.Stops ? 3 : 1) << What;
      EXPECT_EQ(Execution_Code, C.Stops ? 2 : 0) << What;
      EXPECT_EQ(Btn("Btn_Mpx_Off")->Status(), Btn_Off) << What;
    }
  }
  Record_future = false;
  Pause = 0;
}

// ---------------------------------------------------------------- parameter copies

// The five copies, each with both answers. A copy loads the source's block into the
// settings in use and stores them into every target; slots 0, 5, 13 and 51 are read
// back from a block, so a target then holds the source's values there, and with the
// gain rows the source's 2048 bytes. Blocks and rows of the other channels stay.
TEST_F(Mpx_Panels, ParameterCopies) {
  struct TCase {
    const char* What;
    int Model;
    std::function<void(Mpx_Panels&)> Prepare;
    const char* Button;
    int Answer;
    int Source;  // 0: the settings in use of channel 2 (the current channel)
    std::vector<int> Targets;
    bool Tgc;
    int Want_Code;
    TMessage Want;
  };
  const TMessage Replace{"Warning", "All parameters will be replaced", "Are you sure ?", "No", "Yes"};
  const TMessage Copy_All{"WARNING", "Are you sure to copy the parameters", "from the current channel to all channels",
                          "Yes", "No"};
  const TMessage Used{"All used channels", "will have the same paramaters", "Are you sure?", "No", "Yes"};
  auto Combo_4 = [](Mpx_Panels& T) {
    T.Fill_Combo("Combo_Mpx_Ch_Copy_Para", 10);
    T.Choose("Combo_Mpx_Ch_Copy_Para", 3);
  };
  auto Seq_5000 = [](Mpx_Panels& T) {
    Mpx5000_Mode_1 = (1 << 1) | (1 << 4) | (1 << 8);  // channels 2, 5, 9
    Mpx_Mode = 4 << 16;                                // start channel 5
  };
  const TCase Cases[] = {
      {"to current, yes", 3010, Combo_4, "Btn_Mpx_SamePara_Current", 1, 4, {2}, true, 2, Replace},
      {"to current, no", 3010, Combo_4, "Btn_Mpx_SamePara_Current", 2, 4, {}, true, 2, Replace},
      {"to all used, yes", 3010, [&](Mpx_Panels& T) { Combo_4(T); Mpx_Mode = 0x250; }, "Btn_Mpx_SamePara_All", 1, 4,
       {1, 3, 6}, true, 2, Replace},
      {"to all used, no", 3010, [&](Mpx_Panels& T) { Combo_4(T); Mpx_Mode = 0x250; }, "Btn_Mpx_SamePara_All", 2, 4, {},
       true, 2, Replace},
      // "Yes" is the left-hand button here: answer 2 copies.
      {"5000 to all channels, yes", 5000, nullptr, "Btn_KEL5000_Para_Copy", 2, 0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, true, 0, Copy_All},
      {"5000 to all channels, no", 5000, nullptr, "Btn_KEL5000_Para_Copy", 1, 0, {}, true, 0, Copy_All},
      {"5000 group from channel 11", 5000,
       [](Mpx_Panels& T) {
         Current_Channel = 6;
         Current_Group = 2;
         T.Choose("ComBox_KEL5000_Gr_Apply", 10);
       },
       "Btn_KEL5000_Para_Apply", 1, 11, {5, 6, 7, 8}, false, 2, {}},
      {"5000 start channel to used, yes", 5000, Seq_5000, "Btn_Mpx5000_Apply_Para", 1, 5, {2, 5, 9}, true, 2, Used},
      {"5000 defined channel to used, yes", 5000,
       [&](Mpx_Panels& T) {
         Seq_5000(T);
         Mpx5000_Mode_1 |= (1 << 20) | (8 << 26);  // defined channel 9
       },
       "Btn_Mpx5000_Apply_Para", 1, 9, {2, 5, 9}, true, 2, Used},
      {"5000 to used, no", 5000, Seq_5000, "Btn_Mpx5000_Apply_Para", 2, 5, {}, true, 0, Used},
  };
  for (const TCase& C : Cases) {
    Model(C.Model);
    Current_Channel = 2;
    Current_Group = 1;
    Parameter::Read_Para_Fct(Channels_Para_Fct, 2);
    Prf_Periode_us = 777;  // the setting in use differs from channel 2's block
    Nb_Gates = 55;
    if (C.Prepare) C.Prepare(*this);
    const std::vector<Integer> Blocks = Channels_Para_Fct;
    const std::vector<std::uint8_t> Rows = Channels_Tgc;
    const int Current = Current_Channel;
    Answer = C.Answer;
    Messages.clear();
    Execution_Code = 0;
    Press(C.Button);
    if (C.Want.Title.empty()) {
      EXPECT_TRUE(Messages.empty()) << C.What;
    } else {
      ASSERT_EQ(Messages.size(), 1u) << C.What;
      EXPECT_EQ(Messages[0].Text(), C.Want.Text()) << C.What;
    }
    EXPECT_EQ(Execution_Code, C.Want_Code) << C.What;
    EXPECT_EQ(Current_Channel, Current) << C.What;
    for (int c = 1; c <= Nb_Max_Channels; ++c) {
      const bool Target = std::find(C.Targets.begin(), C.Targets.end(), c) != C.Targets.end();
      const auto Old_Block = std::vector<Integer>(Blocks.begin() + (c - 1) * 256, Blocks.begin() + c * 256);
      const auto Old_Row = std::vector<std::uint8_t>(Rows.begin() + (c - 1) * 2048, Rows.begin() + c * 2048);
      if (!Target) {
        EXPECT_EQ(Block(c), Old_Block) << C.What << " channel " << c;
        EXPECT_EQ(Gain_Row(c), Old_Row) << C.What << " channel " << c;
        continue;
      }
      if (C.Source == 0) {  // the settings in use of channel 2
        EXPECT_EQ(Slot(c, 5), 777) << C.What << " channel " << c;
        EXPECT_EQ(Slot(c, 13), 55) << C.What << " channel " << c;
        EXPECT_EQ(Slot(c, 0), 2000) << C.What << " channel " << c;
      } else {
        for (int k : {0, 5, 13, 51}) EXPECT_EQ(Slot(c, k), 1000 * C.Source + k) << C.What << " channel " << c;
      }
      const int From = C.Source == 0 ? 2 : C.Source;
      const auto Source_Row = std::vector<std::uint8_t>(Rows.begin() + (From - 1) * 2048, Rows.begin() + From * 2048);
      EXPECT_EQ(Gain_Row(c), C.Tgc ? Source_Row : Old_Row) << C.What << " channel " << c;
    }
  }
}

// A copy source beyond the model's channels is refused: nothing changes.
TEST_F(Mpx_Panels, CopyFromAChannelTheModelLacksIsRefused) {
  Model(4000);
  Fill_Combo("Combo_Mpx_Ch_Copy_Para", 10);
  Choose("Combo_Mpx_Ch_Copy_Para", 7);  // "8"
  const std::vector<Integer> Blocks = Channels_Para_Fct;
  const std::vector<std::uint8_t> Rows = Channels_Tgc;
  Press("Btn_Mpx_SamePara_Current");
  EXPECT_EQ(Channels_Para_Fct, Blocks);
  EXPECT_EQ(Channels_Tgc, Rows);
  EXPECT_EQ(Execution_Code, 2);
  EXPECT_EQ(Log, std::vector<String>{"Parameter copy from channel 8 refused"});
}

// ---------------------------------------------------------------- model 5000 handlers

// The mode buttons: a VIZ mode (3, 4) is left first through the multi-dimensional
// unit; "Simultaneous inside a group" is refused with a histogram display, the VIZ
// mode having been left all the same.
TEST_F(Mpx_Panels, OperatingModeButtons) {
  struct TCase {
    const char* What;
    Integer Mod, Group_2, Md;
    const char* Button;
    Integer Want_Mod, Want_Group_2;
    int Want_Exits;
    bool Message;
  } Cases[] = {
      {"single from 2", 0x1002, 0x32, 0, "Btn_Mode_Single_Channel", 0x1000, 0x30, 0, false},
      {"single from VIZ 2D", 0x1003, 0x33, 0, "Btn_Mode_Single_Channel", 0x1000, 0x30, 1, false},
      {"group from 0", 0x0, 0x30, 0, "Btn_Mode_Simul_In_Group", 0x1, 0x30, 0, false},
      {"group from VIZ 3D", 0x4, 0x32, 0, "Btn_Mode_Simul_In_Group", 0x1, 0x31, 1, false},
      {"group refused, histogram", 0x0, 0x30, 38, "Btn_Mode_Simul_In_Group", 0x0, 0x30, 0, true},
      {"group refused, VIZ left", 0x3, 0x33, 37, "Btn_Mode_Simul_In_Group", 0x3, 0x31, 1, true},
      {"sequential from VIZ 3D", 0x4, 0x33, 0, "Btn_Mode_Sequential", 0x2, 0x33, 1, false},
  };
  for (const TCase& C : Cases) {
    Model(5000);
    Current_Channel = 6;
    Current_Group = 2;
    KEL5000_Mod_Fct1 = C.Mod;
    KEL5000_Group_Mode[2] = C.Group_2;
    Measured_Data = C.Md;
    Exits = 0;
    Messages.clear();
    Execution_Code = 0;
    Press(C.Button);
    EXPECT_EQ(KEL5000_Mod_Fct1, C.Want_Mod) << C.What;
    EXPECT_EQ(KEL5000_Group_Mode[2], C.Want_Group_2) << C.What;
    EXPECT_EQ(Exits, C.Want_Exits) << C.What;
    EXPECT_EQ(Execution_Code, 2) << C.What;
    ASSERT_EQ(Messages.size(), C.Message ? 1u : 0u) << C.What;
    if (C.Message) {
      EXPECT_EQ(Messages[0].Title + "|" + Messages[0].Msg1 + "|" + Messages[0].Msg2 + "|" + Messages[0].Right,
                "Sorry|the current compute mode is |not allowed|Continue");
    }
  }
}

// The include row: the channel becomes current (old block stored, its own loaded)
// and its inclusion toggles, in mode 0 as in mode 2.
TEST_F(Mpx_Panels, IncludeButtonsMakeCurrentAndToggleInclusion) {
  for (Integer Mode : {0, 2}) {
    Model(5000);
    KEL5000_Mod_Fct1 = Mode;
    Mpx5000_Mode_1 = 0x1;
    Prf_Periode_us = 4321;
    Execution_Code = 0;
    Press("Btn_Mpx5000_Include_Ch7");
    EXPECT_EQ(Current_Channel, 7) << Mode;
    EXPECT_EQ(Slot(1, 5), 4321) << Mode;
    EXPECT_EQ(Prf_Periode_us, 7005) << Mode;
    EXPECT_EQ(Mpx5000_Mode_1, 0x41) << Mode;
    EXPECT_EQ(Execution_Code, 2) << Mode;
    Press("Btn_Mpx5000_Include_Ch7");
    EXPECT_EQ(Mpx5000_Mode_1, 0x1) << Mode;
  }
}

// Group buttons set the current channel only (no block stored or loaded); the
// count buttons set the group word's bits 0..1; define and source buttons the
// sequence's bits.
TEST_F(Mpx_Panels, GroupAndSequenceButtons) {
  Model(5000);
  Prf_Periode_us = 555;
  const std::vector<Integer> Blocks = Channels_Para_Fct;
  Press("Btn_KEL5000_Use_Gr3");
  EXPECT_EQ(Current_Channel, 9);
  EXPECT_EQ(Prf_Periode_us, 555);
  EXPECT_EQ(Channels_Para_Fct, Blocks);
  EXPECT_EQ(Execution_Code, 2);
  Execution_Code = 0;
  Press("Btn_KEL5000_MD_Gr2");
  EXPECT_EQ(Current_Channel, 5);
  EXPECT_EQ(Execution_Code, 2);
  Current_Group = 2;
  KEL5000_Group_Mode[2] = 0x30;
  for (auto [Name, Want] : {std::pair{"Btn_KEL5000_Ch1_3", 0x32}, std::pair{"Btn_KEL5000_Ch1_4", 0x33},
                            std::pair{"Btn_KEL5000_Ch1_2", 0x31}}) {
    Execution_Code = 0;
    Press(Name);
    EXPECT_EQ(KEL5000_Group_Mode[2], Want) << Name;
    EXPECT_EQ(Execution_Code, 2) << Name;
  }
  Execution_Code = 0;
  Press("Btn_Mpx5000_Define_Ch12");
  EXPECT_EQ(Bits(Mpx5000_Mode_1, 26, 4), 11);
  EXPECT_EQ(Execution_Code, 2);
  Execution_Code = 0;
  Press("Btn_Mpx5000_Selected");
  EXPECT_EQ(Bits(Mpx5000_Mode_1, 20, 1), 1);
  Press("Btn_Mpx5000_All_Used");
  EXPECT_EQ(Bits(Mpx5000_Mode_1, 20, 1), 0);
  Press_To("Btn_Mpx5000_Display", true);
  EXPECT_EQ(Bits(Mpx_Mode, 20, 1), 1);
  Press_To("Btn_Mpx5000_Display", false);
  EXPECT_EQ(Bits(Mpx_Mode, 20, 1), 0);
  Press("Btn_Mpx5000_Roll_Over");
  EXPECT_EQ(Mpx_Mode & 1, 1);
  Type("Btn_Mpx5000_Nb_Sequences", 12);
  EXPECT_EQ(Mpx_Nb_Sequences, 12);
  EXPECT_EQ(Execution_Code, 0);
}

// The start-channel combo lists the included channels: the number written in the
// item chosen is the start channel.
TEST_F(Mpx_Panels, StartChannelComboOfModel5000) {
  Model(5000);
  KEL5000_Mod_Fct1 = 2;
  Mpx5000_Mode_1 = (1 << 2) | (1 << 6) | (1 << 12);  // 3, 7, 13
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  Choose("Combo_Mpx5000_First_Channel", 2);  // "13"
  EXPECT_EQ(Bits(Mpx_Mode, 16, 4), 12);
  EXPECT_EQ(Get<TComboBox>("Combo_Mpx5000_First_Channel")->Text(), "13");
  EXPECT_EQ(Execution_Code, 0);
}

// The profile count: of the defined channel (bit 20), else of every included one.
TEST_F(Mpx_Panels, ProfileCountOfModel5000) {
  Model(5000);
  Mpx5000_Mode_1 = (1 << 0) | (1 << 3) | (1 << 20) | (3 << 26);  // 1 and 4 included, 4 defined
  Type("Btn_Mpx5000_Nb_Profiles", 300);
  EXPECT_EQ(Slot(4, 51), 300);
  EXPECT_EQ(Slot(1, 51), 1051);
  Mpx5000_Mode_1 &= ~(1 << 20);
  Type("Btn_Mpx5000_Nb_Profiles", 400);
  EXPECT_EQ(Slot(4, 51), 400);
  EXPECT_EQ(Slot(1, 51), 400);
  EXPECT_EQ(Slot(2, 51), 2051);
  // The current channel (1) keeps the count when its settings are stored again.
  EXPECT_EQ(Mpx_Nb_Profiles, 400);
  EXPECT_EQ(Execution_Code, 0);
}

// The show buttons of mode 1 (and their copies in the fast-access panel), group 2
// (channels 5..8), three channels together.
TEST_F(Mpx_Panels, ShowButtonsOfAGroup) {
  struct TCase {
    const char* What;
    Integer Word;
    int Current;
    const char* Button;
    bool To_On;
    Integer Want_Word;
    int Want_Current;
  } Cases[] = {
      {"switched on: current, shown", 0x22, 5, "Btn_KEL5000_Show_Ch3", true, 0x62, 7},
      {"shown, not current: current", 0x32, 5, "Btn_KEL5000_Show_Ch2", false, 0x32, 6},
      {"current hidden: lowest shown", 0x62, 6, "Btn_KEL5000_Show_Ch2", false, 0x42, 7},
      {"current hidden: position 1 first", 0x72, 7, "Btn_KEL5000_Show_Ch3", false, 0x32, 5},
      {"the only one shown stays", 0x22, 6, "Btn_KEL5000_Show_Ch2", false, 0x22, 6},
      {"fast-access copy", 0x22, 6, "Btn_KEL5000_Fast_Show_Ch1", true, 0x32, 5},
  };
  for (const TCase& C : Cases) {
    Model(5000);
    KEL5000_Mod_Fct1 = 1;
    Current_Group = 2;
    Current_Channel = C.Current;
    Parameter::Read_Para_Fct(Channels_Para_Fct, C.Current);
    KEL5000_Group_Mode[2] = C.Word;
    const std::vector<Integer> Blocks = Channels_Para_Fct;
    Execution_Code = 0;
    Press_To(C.Button, C.To_On);
    EXPECT_EQ(KEL5000_Group_Mode[2], C.Want_Word) << C.What;
    EXPECT_EQ(Current_Channel, C.Want_Current) << C.What;
    EXPECT_EQ(Prf_Periode_us, 1000 * C.Want_Current + 5) << C.What;  // its block loaded
    EXPECT_EQ(Channels_Para_Fct, Blocks) << C.What;
    EXPECT_EQ(Execution_Code, 2) << C.What;
  }
}

// ---------------------------------------------------------------- refresh of Pnl_Mpx

// Idle, simultaneous and running layouts; the seconds box for 1,000,000 profiles of
// 10,000 us: 1e6 x 1e4 / 1e6 = 10000 s.
TEST_F(Mpx_Panels, RefreshOfThePanelOfModelsUpTo4000) {
  Model(3010);
  Fill_Combo("Combo_Mpx_First_Channel", 10);
  Mpx_Mode = 0x100050 | (2 << 16);  // channels 1 and 3, start 3, one plot set
  Current_Channel = 3;
  Mpx_Nb_Profiles = 1000000;
  Approx_TBP_us = 10000;
  Mpx_Nb_Sequences = 7;
  Affi_Kel_Mpx::Update_Mpx_Button();
  EXPECT_EQ(Get<TComboBox>("Combo_Mpx_First_Channel")->Text(), "3");
  EXPECT_DOUBLE_EQ(Val("Btn_Mpx_Nb_Seconds")->Value(), 10000.0);
  EXPECT_DOUBLE_EQ(Val("Btn_Mpx_Nb_Profiles")->Value(), 1000000.0);
  EXPECT_DOUBLE_EQ(Val("Btn_Mpx_Nb_Sequences")->Value(), 7.0);
  EXPECT_EQ(Text("Lbl_Mpx_Ch_Acquire"), "For the current channel (channel 3)");
  EXPECT_TRUE(Is_On("Btn_Mpx_Roll_Over"));
  EXPECT_TRUE(Is_On("Btn_Mpx_Display"));
  EXPECT_FALSE(Shown("Btn_Mpx_Simultaneous"));
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(Is_On("Btn_Mpx_Channel_Use" + IntToStr(k)), k == 1 || k == 3) << k;
    EXPECT_EQ(Is_On("Btn_Select_CH" + IntToStr(k)), k == 3) << k;
    EXPECT_EQ(Btn("Btn_Mpx_Channel_Use" + IntToStr(k))->Caption_Color(), static_cast<TColor>(Color_Channel[k])) << k;
  }
  // Pnl_Mpx_Define ends 10 px below the seconds box (top 69, height 55), the panel
  // 10 px right of and below Pnl_Mpx_Define (left 10, width 374, top 290).
  EXPECT_EQ(Get("Pnl_Mpx_Define")->Height(), 69 + 55 + 10);
  EXPECT_EQ(Get("Pnl_Mpx")->Width(), 10 + 374 + 10);
  EXPECT_EQ(Get("Pnl_Mpx")->Height(), 290 + 134 + 10);

  // External trigger: no roll-over.
  Trigger_Mode = 2;
  Affi_Kel_Mpx::Update_Mpx_Button();
  EXPECT_FALSE(Shown("Btn_Mpx_Roll_Over"));
  EXPECT_TRUE(Btn("Btn_Mpx_Roll_Over")->Disabled());
  Trigger_Mode = 0;

  // Model 4000 in simultaneous acquisition: the sequence controls go, the define
  // panel ends 10 px below "To current channel" (top 39, height 22).
  Model(4000);
  Mpx_Mode = 0x40000030;
  Affi_Kel_Mpx::Update_Mpx_Button();
  EXPECT_TRUE(Shown("Btn_Mpx_Simultaneous"));
  EXPECT_TRUE(Is_On("Btn_Mpx_Simultaneous"));
  for (const char* N : {"Lbl_Mpx_First_Channel", "Combo_Mpx_First_Channel", "Lbl_Mpx_Repeat", "Btn_Mpx_Roll_Over",
                        "Btn_Mpx_Display", "Btn_Mpx_Nb_Sequences"})
    EXPECT_FALSE(Shown(N)) << N;
  EXPECT_EQ(Get("Pnl_Mpx_Define")->Height(), 39 + 22 + 10);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(Shown("Btn_Select_CH" + IntToStr(k)), k <= 4) << k;
  Mpx_Mode = 0x30;
  Affi_Kel_Mpx::Update_Mpx_Button();
  EXPECT_FALSE(Is_On("Btn_Mpx_Simultaneous"));
  EXPECT_TRUE(Shown("Btn_Mpx_Nb_Sequences"));
  EXPECT_EQ(Get("Pnl_Mpx_Define")->Height(), 69 + 55 + 10);

  // Model 3000 keeps channel 1 only.
  Model(3000);
  Affi_Kel_Mpx::Update_Mpx_Button();
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(Shown("Btn_Select_CH" + IntToStr(k)), k == 1) << k;
    EXPECT_EQ(Shown("Btn_Mpx_Channel_Use" + IntToStr(k)), k == 1) << k;
  }

  // Running: the stop panel in place of the panel while the menu is open (a closed menu
  // is not opened by a refresh), eight menu buttons disabled.
  Model(3010);
  Mpx_Mode = 0x52;
  const TFlg_Menu Menus = Flg_Menu;
  Flg_Menu.Btn_Name[10] = "Btn_Menu_Mpx";
  Flg_Menu.NoMenu = 0;
  Affi_Kel_Mpx::Update_Mpx_Button();
  EXPECT_FALSE(Shown("Pnl_Mpx_Off"));
  Flg_Menu.NoMenu = 10;
  Get("Pnl_Mpx")->SetVisible(true);
  Affi_Kel_Mpx::Update_Mpx_Button();
  Flg_Menu = Menus;
  EXPECT_FALSE(Shown("Pnl_Mpx"));
  EXPECT_TRUE(Shown("Pnl_Mpx_Off"));
  for (const char* N : {"Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute", "Btn_Menu_Cursors",
                        "Btn_Menu_Filters", "Btn_Menu_Tools", "Btn_Menu_Display", "Btn_Menu_VIZ_MD"})
    EXPECT_TRUE(Btn(N)->Disabled()) << N;
  EXPECT_FALSE(Btn("Btn_Menu_File")->Disabled());
}

// ---------------------------------------------------------------- refresh of Pnl_Mpx5000

// Mode codes 0..5 and above. Pnl_Operating_Mode sits at (10, 10), 909 x 54: the
// panel is 909 + 2 x 10 = 929 wide, a mode panel sits at (10, 10 + 54 + 5 = 69) and
// the panel ends 10 px below it.
TEST_F(Mpx_Panels, RefreshOfTheOperatingModePanel) {
  const char* Buttons[] = {"Btn_Mode_Single_Channel",  "Btn_Mode_Simul_In_Group", "Btn_Mode_Sequential",
                           "Btn_Mode_VIZ_2D_In_Group", "Btn_Mode_VIZ_3D_In_Group", "Btn_Mode_Complex"};
  const char* Panels_Of[] = {"Pnl_Mpx5000_Mode_0", "Pnl_Mpx5000_Mode_1", "Pnl_Mpx5000_Mode_2",
                             "Pnl_Mpx5000_Mode_3", "Pnl_Mpx5000_Mode_3", "Pnl_Mpx5000_Mode_4"};
  for (int Mode = 0; Mode <= 6; ++Mode) {
    Model(5000);
    KEL5000_Mod_Fct1 = 0x100 | Mode;
    Current_Channel = 6;
    Affi_Kel_Mpx::Update_Mpx5000_Button();
    EXPECT_EQ(Current_Group, 2) << Mode;
    TControl* P = Get("Pnl_Mpx5000");
    EXPECT_EQ(P->Width(), 929) << Mode;
    EXPECT_EQ(P->Top(), Get("Pnl_Menu")->Height()) << Mode;
    EXPECT_LE(P->Left() + P->Width(), Form->ClientWidth()) << Mode;
    for (int b = 0; b < 6; ++b) {
      EXPECT_EQ(Is_On(Buttons[b]), b == Mode) << Mode << " " << Buttons[b];
      EXPECT_EQ(Btn(Buttons[b])->Caption_Color(), b == Mode ? TColor(0x00FF00) : TColor(0xFFFFFF)) << Mode;
    }
    for (const char* N : {"Pnl_Mpx5000_Mode_0", "Pnl_Mpx5000_Mode_1", "Pnl_Mpx5000_Mode_2", "Pnl_Mpx5000_Mode_3",
                          "Pnl_Mpx5000_Mode_4"}) {
      const bool Want = Mode <= 5 && String(N) == Panels_Of[Mode];
      EXPECT_EQ(Shown(N), Want) << Mode << " " << N;
      EXPECT_EQ(Get(N)->Left(), 10) << N;
      EXPECT_EQ(Get(N)->Top(), 69) << N;
      if (Want) { EXPECT_EQ(P->Height(), 69 + Get(N)->Height() + 10) << Mode; }
    }
    if (Mode > 5) { EXPECT_EQ(P->Height(), 10 + 54 + 10); }
    EXPECT_EQ(Btn("Btn_Mpx5000_Run")->Visible(), Mode == 2 || Mode == 5) << Mode;
  }
}

// Mode 0: the include row in the mode-0 panel, button i at 5 + 23 (i - 1), the
// current channel's on.
TEST_F(Mpx_Panels, RefreshMode0) {
  Model(5000);
  KEL5000_Mod_Fct1 = 0;
  Current_Channel = 11;
  Mpx5000_Mode_1 = 0xFFFF;
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  EXPECT_EQ(Get("Pnl_Mpx5000_Used_Channels")->Parent(), Get("Pnl_Mpx5000_Mode_0"));
  for (int i = 1; i <= 16; ++i) {
    const String N = "Btn_Mpx5000_Include_Ch" + IntToStr(i);
    EXPECT_TRUE(Shown(N)) << i;
    EXPECT_EQ(Get(N)->Left(), 5 + 23 * (i - 1)) << i;
    EXPECT_EQ(Is_On(N), i == 11) << i;
  }
}

// Mode 1, group 3 (f = 9), channels 9..11 together, positions 1 and 3 shown,
// channel 11 current (position 3).
TEST_F(Mpx_Panels, RefreshMode1) {
  Model(5000);
  KEL5000_Mod_Fct1 = 1;
  Current_Channel = 11;
  KEL5000_Group_Mode[3] = 0x52;
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  for (int g = 1; g <= 4; ++g) EXPECT_EQ(Is_On("Btn_KEL5000_Use_Gr" + IntToStr(g)), g == 3) << g;
  EXPECT_EQ(Btn("Btn_KEL5000_Ch1_2")->Caption(), "9 to 10");
  EXPECT_EQ(Btn("Btn_KEL5000_Ch1_3")->Caption(), "9 to 11");
  EXPECT_EQ(Btn("Btn_KEL5000_Ch1_4")->Caption(), "9 to 12");
  EXPECT_FALSE(Is_On("Btn_KEL5000_Ch1_2"));
  EXPECT_TRUE(Is_On("Btn_KEL5000_Ch1_3"));
  EXPECT_FALSE(Is_On("Btn_KEL5000_Ch1_4"));
  for (int k = 1; k <= 4; ++k) {
    const String N = "Btn_KEL5000_Show_Ch" + IntToStr(k);
    EXPECT_EQ(Shown(N), k <= 3) << k;
    EXPECT_EQ(Btn(N)->Caption(), IntToStr(8 + k)) << k;
    EXPECT_EQ(Is_On(N), k == 1 || k == 3) << k;
    EXPECT_EQ(Btn(N)->Caption_Color(), k == 3 ? TColor(0x00FF00) : TColor(0xFFFFFF)) << k;
  }
  // One channel: no count button on.
  KEL5000_Group_Mode[3] = 0x10;
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  for (const char* N : {"Btn_KEL5000_Ch1_2", "Btn_KEL5000_Ch1_3", "Btn_KEL5000_Ch1_4"}) EXPECT_FALSE(Is_On(N)) << N;
  EXPECT_TRUE(Shown("Btn_KEL5000_Show_Ch1"));
  EXPECT_FALSE(Shown("Btn_KEL5000_Show_Ch2"));
}

// "Simultaneous inside a group": the source list of the group copy names the current
// channel from the first refresh, so the button copies that channel's block to its
// group; a channel the operator picks stays picked at the next refresh.
TEST_F(Mpx_Panels, GroupCopyListNamesACurrentChannelFromTheStart) {
  Model(5000);
  KEL5000_Mod_Fct1 = 1;
  Current_Channel = 6;
  Current_Group = 2;
  auto* List = Panels::Host_Control<TComboBox>("ComBox_KEL5000_Gr_Apply");
  ASSERT_NE(List, nullptr);
  List->SetItemIndex(-1);  // as the window starts
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  EXPECT_EQ(List->Text(), "6");
  const std::vector<Integer> Before = Block(5);
  Press("Btn_KEL5000_Para_Apply");
  EXPECT_NE(Block(5), Before);
  for (int c : {5, 7, 8}) EXPECT_EQ(Block(c), Block(6)) << c;
  Choose("ComBox_KEL5000_Gr_Apply", 10);
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  EXPECT_EQ(List->Text(), "11");
}

// Mode 2: included channels 2, 5 and 9; the defined-channel row 10 px below "For
// the bellow selected channel" (top 197, height 22), its buttons packed from 5 in
// steps of 20; "Enable multiplexer" 15 px below the apply button (top 313, height 22).
TEST_F(Mpx_Panels, RefreshMode2) {
  Model(5000);
  KEL5000_Mod_Fct1 = 2;
  Mpx5000_Mode_1 = (1 << 1) | (1 << 4) | (1 << 8) | (1 << 20) | (4 << 26);  // defined channel 5
  Mpx_Mode = 8 << 16;                                                     // start channel 9
  Slot(5, 51) = 250;
  Slot(9, 51) = 900;
  Mpx_Nb_Sequences = 3;
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  EXPECT_EQ(Get("Pnl_Mpx5000_Used_Channels")->Parent(), Get("Pnl_Mpx5000_Mode_2"));
  auto* Combo = Get<TComboBox>("Combo_Mpx5000_First_Channel");
  ASSERT_EQ(Combo->Items()->Count(), 3);
  EXPECT_EQ(Combo->Items()->Strings(0), "2");
  EXPECT_EQ(Combo->Items()->Strings(1), "5");
  EXPECT_EQ(Combo->Items()->Strings(2), "9");
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Get("Pnl_Mpx5000_Sel_Channels")->Top(), 197 + 22 + 10);
  int Left = 5;
  for (int i = 1; i <= 16; ++i) {
    const bool Included = i == 2 || i == 5 || i == 9;
    EXPECT_EQ(Is_On("Btn_Mpx5000_Include_Ch" + IntToStr(i)), Included) << i;
    const String D = "Btn_Mpx5000_Define_Ch" + IntToStr(i);
    EXPECT_EQ(Shown(D), Included) << i;
    if (!Included) continue;
    EXPECT_EQ(Get(D)->Left(), Left) << i;
    EXPECT_EQ(Is_On(D), i == 5) << i;
    Left += 20;
  }
  EXPECT_TRUE(Shown("Pnl_Mpx5000_Sel_Channels"));
  EXPECT_TRUE(Is_On("Btn_Mpx5000_Selected"));
  EXPECT_FALSE(Is_On("Btn_Mpx5000_All_Used"));
  EXPECT_EQ(Btn("Btn_Mpx5000_Apply_Para")->Caption(), "Apply all parameters from selected channel to all used");
  EXPECT_DOUBLE_EQ(Val("Btn_Mpx5000_Nb_Profiles")->Value(), 250.0);
  EXPECT_DOUBLE_EQ(Val("Btn_Mpx5000_Nb_Sequences")->Value(), 3.0);
  EXPECT_TRUE(Shown("Btn_Mpx5000_Run"));
  EXPECT_EQ(Get("Btn_Mpx5000_Run")->Top(), 313 + 22 + 15);
  EXPECT_TRUE(Shown("Btn_Mpx5000_Roll_Over"));
  EXPECT_FALSE(Shown("Lbl_Mpx_Trigger_enabled"));
  EXPECT_TRUE(Is_On("Btn_Mpx5000_Roll_Over"));

  // The start channel's count and caption without bit 20; a start channel not
  // included leaves the combo unselected. The external trigger forces bit 0.
  Mpx5000_Mode_1 &= ~(1 << 20);
  Mpx_Mode = 2 << 16;  // start channel 3, not included
  Slot(3, 51) = 42;
  Trigger_Mode = 2;
  Affi_Kel_Mpx::Update_Mpx5000_Button();
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_FALSE(Shown("Pnl_Mpx5000_Sel_Channels"));
  EXPECT_FALSE(Is_On("Btn_Mpx5000_Selected"));
  EXPECT_TRUE(Is_On("Btn_Mpx5000_All_Used"));
  EXPECT_EQ(Btn("Btn_Mpx5000_Apply_Para")->Caption(), "Apply all parameters from the start channel to all used");
  EXPECT_DOUBLE_EQ(Val("Btn_Mpx5000_Nb_Profiles")->Value(), 42.0);
  EXPECT_FALSE(Shown("Btn_Mpx5000_Roll_Over"));
  EXPECT_TRUE(Shown("Lbl_Mpx_Trigger_enabled"));
  EXPECT_EQ(Mpx_Mode & 1, 1);
  EXPECT_FALSE(Is_On("Btn_Mpx5000_Roll_Over"));
}

// Modes 3 and 4: the current group's button (group 4 here, b = 12) and the probes.
TEST_F(Mpx_Panels, RefreshModes3And4) {
  for (int Mode : {3, 4}) {
    Model(5000);
    KEL5000_Mod_Fct1 = Mode;
    Current_Channel = 14;
    Affi_Kel_Mpx::Update_Mpx5000_Button();
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(Is_On("Btn_KEL5000_MD_Gr" + IntToStr(g)), g == 4) << Mode << " " << g;
    EXPECT_EQ(Text("Lbl_VIZ_MD_Emi_Probe"), "Emitting probe: CH 16");
    EXPECT_EQ(Text("Lbl_VIZ_MD_Rec_Probe_1"), "Receiving probe 1: CH 13");
    EXPECT_EQ(Text("Lbl_VIZ_MD_Rec_Probe_2"), "Receiving probe 2: CH 14");
    EXPECT_EQ(Shown("Lbl_VIZ_MD_Rec_Probe_3"), Mode == 4);
    if (Mode == 4) { EXPECT_EQ(Text("Lbl_VIZ_MD_Rec_Probe_3"), "Receiving probe 3: CH 15"); }
  }
}

// Every control of these panels has its own handler.
TEST_F(Mpx_Panels, NoControlOfThesePanelsIsLeftDoingNothing) {
  const Form_Walk::TFindings F = Form_Walk::Walk_Panels(
      Form, {"Pnl_Mpx", "Pnl_Mpx_Off", "Pnl_Mpx5000", "Pnl_Artefact_Search", "Pnl_Acqui_IQ", "Pnl_Flt_PRF"},
      {// Read when their button is pressed.
       "Combo_Mpx_Ch_Copy_Para", "ComBox_KEL5000_Gr_Apply",
       // Shows the duration; the complex mode's button is never usable.
       "Btn_Mpx_Nb_Seconds", "Btn_Mode_Complex"});
  EXPECT_TRUE(F.Empty()) << F.Text();
}

}  // namespace
