// Multiplexer channel switching: memory sized for whole sequences or profile sets,
// counts corrected for simultaneous channels, the recorder bar and counters of a
// start, the board registers of models 3000/3010, the channel strip, the replay and
// display-only modes, and a refused memory.
#include <algorithm>

#include "engine/execute.h"
#include "platform/d2xx/Virtual_D2xx.h"
#include "test_stepping_fixture.h"

using namespace Step_Test;

namespace {

class Mpx_Update : public Stepping {
 protected:
  int Refreshes = 0;
  std::shared_ptr<D2xx::TVirtual_D2xx> Bus;
  std::unique_ptr<D2xx::TScoped_Backend> Installed;
  std::shared_ptr<D2xx::TVirtual_Device> Device;

  void SetUp() override {
    Stepping::SetUp();
    Refreshes = 0;
    Services::Window.Update_Button_Value = [this] { ++Refreshes; };
    Nb_Profiles_Max = 1000;
    Nb_Profiles_Max_In_Block = 100;
    USB_Handle = nullptr;
  }
  void TearDown() override {
    if (USB_Handle != nullptr) FT_Close(USB_Handle);
    USB_Handle = nullptr;
    Installed.reset();
    SetVirtualAllocBudget(0);
    Stepping::TearDown();
  }
  void Connect() {
    Bus = std::make_shared<D2xx::TVirtual_D2xx>();
    Installed = std::make_unique<D2xx::TScoped_Backend>(Bus);
    Device = std::make_shared<D2xx::TVirtual_Device>("13ABCD", "KEL3010");
    Bus->Plug(Device);
    ASSERT_EQ(FT_OpenEx("13ABCD", D2xx::FT_OPEN_BY_SERIAL_NUMBER, &USB_Handle), D2xx::FT_OK);
    Simul = false;
  }
  // Every channel's block from the current variables, with Nb_Gates gates for the
  // channels in Gates (the others keep theirs).
  static void Blocks(std::initializer_list<std::pair<int, int>> Gates = {}) {
    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    for (const auto& [Ch, G] : Gates) Channels_Para_Fct[static_cast<std::size_t>(Ch - 1) * 256 + 13] = G;
  }
  // Record length of channel Ch's settings.
  static int Record_Length(int Ch) {
    Parameter::Read_Para_Fct(Channels_Para_Fct, Ch);
    return Uti::Fixe_Nb_Bytes_By_Profile();
  }
  static std::int64_t Reserved() { return Ptr_Mem_Pro_Base ? (Ptr_Mem_Pro_Max - Ptr_Mem_Pro_Base) + 1 : 0; }
};

// Sequential multiplexing of channels 1, 3 and 4 with 100 profiles each and 10
// sequences, no trigger: one sequence is 100 x (L1 + L3 + L4) bytes (a worked
// example: records of 1000 bytes give 300000 bytes), the memory 10 sequences, block 1
// one sequence from the base. The start leaves channel 1 current on the first record
// with the bar "Pause" / "Record" / "Clear and restart" and "close" still pending.
// With the trigger on and 5 pre-trigger profiles, the first channel's 5 records are
// added to the sequence and the run stops after the last one, waiting for the trigger.
TEST_F(Mpx_Update, SequentialSizes) {
  for (bool Trigger : {false, true}) {
    Mpx_Mode = 2 | (1 << 4) | (1 << 6) | (1 << 7);
    Mpx_Nb_Profiles = 100;
    Mpx_Nb_Sequences = 10;
    Trigger_Mode = Trigger ? 2 : 0;
    Pre_Trigger_Nb_Profiles = 5;
    Blocks({{1, 50}, {3, 120}, {4, 200}});
    const std::int64_t L1 = Record_Length(1), L3 = Record_Length(3), L4 = Record_Length(4);
    ASSERT_TRUE(L1 > 0 && L1 < L3 && L3 < L4);
    const std::int64_t K = 100 * (L1 + L3 + L4) + (Trigger ? 5 * L1 : 0);
    Current_Channel = 4;
    Execution_Code = 1;
    Parameter::Read_Para_Fct(Channels_Para_Fct, 4);
    ASSERT_EQ(Kel_Init::Mpx_Orva_Update(1), 0);
    EXPECT_EQ(Reserved(), 10 * K);
    EXPECT_EQ(Block_Info[1].Start_Address, Ptr_Mem_Pro_Base);
    EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + (K - 1));
    EXPECT_EQ(Block_Info[2].Start_Address, nullptr);
    EXPECT_EQ(Current_Channel, 1);
    EXPECT_EQ(Nb_Gates, 50);
    EXPECT_EQ(Nbytes_By_Profile, L1);
    EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base);
    EXPECT_EQ(No_Block, 1);
    EXPECT_EQ(No_Profile_In_Block, 1);
    EXPECT_EQ(Execution_Code, 1);
    EXPECT_EQ(Simul_Mpx_Cnt_Pro, 100);
    EXPECT_EQ(Refreshes, 1);
    EXPECT_EQ(Caption("Lbl_Buffer_Status"), "Memory : Filling ");
    ASSERT_FALSE(Bars.empty());
    EXPECT_EQ(Bars.back(), Trigger ? "///Waiting for Trigger .... /" : "Pause/Record//Clear and restart/");
    EXPECT_EQ((Mpx_Mode & 1) != 0, Trigger);
    EXPECT_EQ((Trigger_Mode & 8) != 0, Trigger);
    EXPECT_FALSE(Record_future);
    TearDown();
    SetUp();
  }
}

// Recorded sequences of channels 1, 3 and 4 (10, 6 and 4 profiles, records of 50,
// 120 and 200 gates), 4 sequences from channel 1: the bytes from channel 3's run in
// sequence 2 to the end are the rest of sequence 2 and two whole sequences; what a
// memory of Room bytes leaves out, told run by run (records of a run fit while whole
// ones do).
TEST_F(Mpx_Update, IncompleteSequencesInTheOperatorsWords) {
  Mpx_Mode = 2 | 1 | (1 << 4) | (1 << 6) | (1 << 7);
  Mpx_Nb_Sequences = 4;
  Blocks({{1, 50}, {3, 120}, {4, 200}});
  for (const auto& [Ch, N] : {std::pair{1, 10}, {3, 6}, {4, 4}})
    Channels_Para_Fct[static_cast<std::size_t>(Ch - 1) * 256 + 51] = N;
  const std::int64_t L1 = Record_Length(1), L3 = Record_Length(3), L4 = Record_Length(4);
  ASSERT_TRUE(L1 > 0 && L1 < L3 && L3 < L4);
  Parameter::Read_Para_Fct(Channels_Para_Fct, 3);
  const Integer Gates_Before = Nb_Gates;
  const std::int64_t K = 10 * L1 + 6 * L3 + 4 * L4, Rest = 6 * L3 + 4 * L4;
  EXPECT_EQ(Kel_Init::Mpx_Recording_Bytes_From(2, 3), Rest + 2 * K);
  EXPECT_EQ(Kel_Init::Mpx_Recording_Bytes_From(4, 1), K);
  EXPECT_EQ(Kel_Init::Mpx_Recording_Bytes_From(4, 4), 4 * L4);
  struct TCase {
    int Sequence, Channel;
    std::int64_t Room;
    const char* Told;
  };
  const TCase Cases[] = {
      {2, 3, Rest + 2 * K, ""},
      {2, 3, Rest + 2 * K + 1000, ""},
      {2, 3, Rest + 2 * K - 1, "sequence 4: channel 4 3 of 4 profiles"},
      {2, 3, Rest + K + 10 * L1 + 2 * L3 + L3 - 1, "sequence 4: channel 3 2 of 6 profiles, channel 4 none"},
      {2, 3, 3 * L3, "sequence 2: channel 3 3 of 6 profiles, channel 4 none; sequences 3 to 4 none"},
      {3, 1, K, "sequence 4 none"},
      {3, 1, 0, "sequence 3: channels 1, 3, 4 none; sequence 4 none"},
      {4, 4, 0, "sequence 4: channel 4 none"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Kel_Init::Mpx_Incomplete_Sequences(C.Sequence, C.Channel, C.Room), C.Told)
        << "sequence " << C.Sequence << " from channel " << C.Channel << ", " << C.Room << " bytes";
  EXPECT_EQ(Nb_Gates, Gates_Before) << "the set in use comes back";

  // Many sequences and a room left short of any record (not a multiple of the
  // records): a sequence of which not one record fits is "none", and the sequences
  // from the first such one to the last are told as one range, however many.
  for (const Integer Sequences : {20, 1000}) {
    SCOPED_TRACE(Sequences);
    Mpx_Nb_Sequences = Sequences;
    const String Last = IntToStr(Sequences);
    const TCase Many[] = {
        {2, 3, 3 * L3 + 7, "sequence 2: channel 3 3 of 6 profiles, channel 4 none; sequences 3 to "},
        {2, 3, Rest + K + 10 * L1 + L1 - 1, "sequence 4: channels 3, 4 none; sequences 5 to "},
        {5, 4, 4 * L4 + 2 * L1 + L1 / 2, "sequence 6: channel 1 2 of 10 profiles, channels 3, 4 none; sequences 7 to "},
        {3, 1, L1 - 1, "sequence 3: channels 1, 3, 4 none; sequences 4 to "},
    };
    for (const TCase& C : Many) {
      const String Told = Kel_Init::Mpx_Incomplete_Sequences(C.Sequence, C.Channel, C.Room);
      EXPECT_EQ(Told, String(C.Told).append(Last).append(" none"))
          << "sequence " << C.Sequence << " from channel " << C.Channel << ", " << C.Room << " bytes";
    }
    EXPECT_EQ(Kel_Init::Mpx_Incomplete_Sequences(Sequences, 1, K + L4 - 1), "") << "the last sequence whole";
    EXPECT_EQ(Kel_Init::Mpx_Incomplete_Sequences(Sequences - 1, 1, K + 9 * L1 + 5),
              String("sequence ").append(Last).append(": channel 1 9 of 10 profiles, channels 3, 4 none"))
        << "the last sequence alone";
  }
}

// Simultaneous multiplexing (model 4000) of 3 channels: a set is 3 records; 100
// profiles per block become 102 (the next multiple) with a warning, or 99 when 102
// exceeds a memory of 101 profiles; the memory holds Nb_Profiles_Max div 3 sets. With
// the trigger and 4 channels, 10 triggered profiles become 8, and 2 (below one set)
// become 4.
TEST_F(Mpx_Update, SimultaneousCountsBecomeWholeSets) {
  struct TCase {
    int Channels, Max, Per_Block, Trigger_Count;
    int Expected_Count;
    const char* Message;
  };
  const TCase Cases[] = {
      {3, 1000, 100, 0, 102, "Warning|The number of recorded profiles 102|has been udpated"},
      {3, 101, 100, 0, 99, "Warning|The number of recorded profiles 99|has been udpated"},
      {3, 1000, 99, 0, 99, ""},
      {4, 1000, 100, 10, 8, "Warning|The number of recorded profiles 8|in Trigger mode has been udpated"},
      {4, 1000, 100, 2, 4, "Warning|The number of recorded profiles 4|in Trigger mode has been udpated"},
  };
  for (const TCase& C : Cases) {
    Kel_Model = 4000;
    Nb_Max_Channels = 4;
    Mpx_Mode = 2 | (1 << 30);
    for (int Ch = 1; Ch <= C.Channels; ++Ch) Mpx_Mode |= 1 << (Ch + 3);
    Mpx_Nb_Used_Channels = C.Channels;
    Nb_Profiles_Max = C.Max;
    Nb_Profiles_Max_In_Block = C.Per_Block;
    Trigger_Mode = C.Trigger_Count ? 2 : 0;
    Trigger_Nb_Profiles = C.Trigger_Count;
    Blocks();
    const std::int64_t K = C.Channels * std::int64_t{Record_Length(1)};
    ASSERT_EQ(Kel_Init::Mpx_Orva_Update(1), 0);
    const int Count = C.Trigger_Count ? Trigger_Nb_Profiles : Nb_Profiles_Max_In_Block;
    EXPECT_EQ(Count, C.Expected_Count) << C.Per_Block << " " << C.Trigger_Count;
    EXPECT_EQ(Mpx_Som_Nbytes_By_Profile, K);
    EXPECT_EQ(Reserved(), (C.Max / C.Channels) * K);
    EXPECT_EQ(Block_Info[1].End_Address, Ptr_Mem_Pro_Base + ((C.Expected_Count / C.Channels) * K - 1));
    if (*C.Message) {
      ASSERT_EQ(Messages.size(), 1u);
      EXPECT_EQ(Messages[0], C.Message);
    } else {
      EXPECT_TRUE(Messages.empty());
    }
    TearDown();
    SetUp();
  }
}

// Models 3000/3010 with the instrument, channel 3 in echo mode: the status register
// $23 + 8 + (3 - 1) shl 8 = $022B goes out as 15, 8, $2B, $02; the execute register
// carries $400. Mode 3 (replay) addresses nothing.
TEST_F(Mpx_Update, BoardRegistersOfTheChannel) {
  Connect();
  ASSERT_FALSE(Simul);
  Channel_Mod_Fct = 2;
  Blocks();
  Current_Channel = 3;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(0), 0);
  EXPECT_EQ(Status_Reg, 0x022B);
  EXPECT_NE(Execute_Reg & 0x400, 0);
  const auto& W = Device->Writes;
  const D2xx::TBytes Status{15, 8, 0x2B, 0x02};
  const D2xx::TBytes Execute{15, 8, static_cast<std::uint8_t>(Execute_Reg & 0xFF),
                             static_cast<std::uint8_t>(Execute_Reg >> 8)};
  EXPECT_NE(std::find(W.begin(), W.end(), Status), W.end());
  EXPECT_NE(std::find(W.begin(), W.end(), Execute), W.end());

  Device->Writes.clear();
  Cine_Mode = true;
  Current_Channel = 2;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(3), 0);
  EXPECT_TRUE(Device->Writes.empty());
  EXPECT_TRUE(Bars.empty());
  EXPECT_EQ(Plot_Set_Ups, 2);
}

// Showing a channel (mode 3: a replay, the review, a store's exports; mode 4: each
// channel of a simultaneous set) loads and derives its parameters but leaves its block
// as it stands: a word the derivation sets (here the analog delay of the filter in
// use) is in force while the channel is shown, its block keeps what it held, and the
// conversion factors come from that block. Live and in a replay alike.
TEST_F(Mpx_Update, ShowingAChannelLeavesItsBlock) {
  Blocks();
  constexpr int Slot_Retard = 46, Slot_Doppler_Angle = 20;
  for (const bool Replay : {false, true})
    for (const int Mode : {3, 4}) {
      const std::string What = std::string(Replay ? "replay" : "live") + ", mode " + std::to_string(Mode);
      Cine_Mode = Replay;
      Parameter::Write_Para_Slot(2, Slot_Retard, 777);
      Parameter::Write_Para_Slot(2, Slot_Doppler_Angle, 60);  // a factor twice the one at 0 degrees
      const std::vector<Integer> Before(Channels_Para_Fct.begin() + 256, Channels_Para_Fct.begin() + 512);
      Current_Channel = 2;
      ASSERT_EQ(Kel_Init::Mpx_Orva_Update(Mode), 0) << What;
      EXPECT_NE(Retard_analog_ns, 777) << What << ": the delay is derived while shown";
      const std::vector<Integer> After(Channels_Para_Fct.begin() + 256, Channels_Para_Fct.begin() + 512);
      EXPECT_EQ(After, Before) << What;
      EXPECT_NEAR(Coded_Value_To_Velocity, 2 * Coded_Value_To_Frequency * 128 * Before[19] / (Before[0] * 256.0), 1e-9)
          << What;
    }
  Cine_Mode = false;
}

// The channel strip: "CH: " then the channel's number on its colour, 2 pixels after
// the label, and the next place 6 pixels after the number; model 4000 shows "2D/3D"
// for channel 10 and no number, and every included channel in simultaneous
// multiplexing.
TEST_F(Mpx_Update, ChannelStrip) {
  auto* Lbl_Channel = dynamic_cast<TLabel*>(Form->FindComponent("Lbl_Channel"));
  Lbl_Channel->SetAutoSize(false);
  Lbl_Channel->SetLeft(10);
  Lbl_Channel->SetWidth(30);
  auto* Number = new TLabel(Form.get());
  Number->SetParent(Form.get());
  Number->SetAutoSize(false);
  Number->SetWidth(12);
  auto* Other = new TLabel(Form.get());
  Other->SetParent(Form.get());
  Lbl_Chan_No[1] = Number;
  Lbl_Chan_No[2] = Other;
  Color_Channel[3] = 0x0000FFFF;
  Blocks();
  Current_Channel = 3;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(4), 0);
  EXPECT_EQ(Lbl_Channel->Caption(), "CH: ");
  EXPECT_EQ(Number->Caption(), "3");
  EXPECT_EQ(Number->Left(), 42);
  // On its channel's colour (yellow), in a text colour that reads on it (not yellow
  // on yellow): black.
  EXPECT_EQ(Number->Color(), static_cast<TColor>(0x0000FFFF));
  EXPECT_EQ(Number->Font()->Color(), static_cast<TColor>(0x000000));
  EXPECT_TRUE(Number->Visible());
  EXPECT_FALSE(Other->Visible());
  EXPECT_EQ(Compo_Left, 42 + 12 + 6);

  Kel_Model = 4000;
  Nb_Max_Channels = 10;
  Current_Channel = 10;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(4), 0);
  EXPECT_EQ(Lbl_Channel->Caption(), "2D/3D");
  EXPECT_FALSE(Number->Visible());
  // A model 5000 in VIZ 2D: its channel numbered.
  Kel_Model = 5000;
  Nb_Max_Channels = 16;
  Current_Channel = 5;
  Mpx_Mode |= 4;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(3), 0);
  EXPECT_EQ(Lbl_Channel->Caption(), "CH: ");
  EXPECT_EQ(Number->Caption(), "5");
  EXPECT_TRUE(Number->Visible());
  Mpx_Mode &= ~4;
  Kel_Model = 4000;
  Nb_Max_Channels = 10;
  Current_Channel = 10;
  // A model 3010 in VIZ 2D (channel 10 its own channel there): named, not numbered.
  Kel_Model = 3010;
  Mpx_Mode |= 4;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(3), 0);
  EXPECT_EQ(Lbl_Channel->Caption(), "VIZ 2D/3D");
  EXPECT_FALSE(Number->Visible());
  Mpx_Mode &= ~4;
  Kel_Model = 4000;
  // Model 4000 on one of its own channels: numbered as on the other models.
  Current_Channel = 3;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(4), 0);
  EXPECT_EQ(Lbl_Channel->Caption(), "CH: ");
  EXPECT_EQ(Number->Caption(), "3");
  EXPECT_TRUE(Number->Visible());
  // Simultaneous multiplexing of channels 1 and 2 (Mpx_Mode bits 1, 30, 4 and 5):
  // both numbered, one after the other, whichever channel the display step is on.
  const Integer Saved_Mode = Mpx_Mode;
  Mpx_Mode = Integer(0x40000002 | (1 << 4) | (1 << 5));
  Current_Channel = 2;
  Other->SetAutoSize(false);
  Other->SetWidth(12);
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(4), 0);
  Mpx_Mode = Saved_Mode;
  EXPECT_EQ(Lbl_Channel->Caption(), "CH: ");
  EXPECT_EQ(Number->Caption(), "1");
  EXPECT_EQ(Other->Caption(), "2");
  EXPECT_TRUE(Number->Visible());
  EXPECT_TRUE(Other->Visible());
  EXPECT_EQ(Number->Left(), 42);
  EXPECT_EQ(Other->Left(), 42 + 12 + 6);
  // Channels 1 and 3 included (bits 4 and 6), four labels: label n belongs to channel
  // n, so labels 1 and 3 are numbered, side by side, and the labels of the channels
  // left out (2 and 4) stay hidden.
  TLabel* Third = new TLabel(Form.get());
  TLabel* Fourth = new TLabel(Form.get());
  for (TLabel* L : {Third, Fourth}) {
    L->SetParent(Form.get());
    L->SetAutoSize(false);
    L->SetWidth(12);
  }
  Lbl_Chan_No[3] = Third;
  Lbl_Chan_No[4] = Fourth;
  Mpx_Mode = Integer(0x40000002 | (1 << 4) | (1 << 6));
  Current_Channel = 1;
  ASSERT_EQ(Kel_Init::Mpx_Orva_Update(4), 0);
  Mpx_Mode = Saved_Mode;
  EXPECT_TRUE(Number->Visible());
  EXPECT_FALSE(Other->Visible()) << "channel 2 is not included";
  EXPECT_TRUE(Third->Visible());
  EXPECT_FALSE(Fourth->Visible()) << "channel 4 is not included";
  EXPECT_EQ(Third->Caption(), "3");
  EXPECT_EQ(Third->Left(), 42 + 12 + 6);
  Lbl_Chan_No[1] = Lbl_Chan_No[2] = Lbl_Chan_No[3] = Lbl_Chan_No[4] = nullptr;
}

// Model 5000, mode 0: a switch from a channel at power 1 to one at power 2 sets
// KEL5000_Mod_Fct1 bit 4; display-only modes leave it.
TEST_F(Mpx_Update, PowerChangeOnModel5000) {
  Kel_Model = 5000;
  Nb_Max_Channels = 16;
  Parameter::Size_Channel_Tables();
  for (int Mode : {0, 4}) {
    US_Power_Level = 2;
    Blocks();
    US_Power_Level = 1;
    Parameter::Write_Para_Fct(Channels_Para_Fct, 1);
    Current_Channel = 2;
    KEL5000_Mod_Fct1 = 0;
    ASSERT_EQ(Kel_Init::Mpx_Orva_Update(Mode), 0);
    EXPECT_EQ(US_Power_Level, 2);
    EXPECT_EQ(Previous_US_Power_Level, 1);
    EXPECT_EQ((KEL5000_Mod_Fct1 & 16) != 0, Mode == 0) << Mode;
  }
}

// A memory that cannot be reserved: the message, -1, and the current channel's
// variables as they were. The size is counted in 64 bits: 100000 sequences of 1000 x
// (L1 + L2) bytes lie far beyond 2^32 and are logged whole. Beyond what can be
// reserved, nothing is tried: the area in use stays as it was, and the message says
// which of the multiplexer's values to lower and to how much, in its panel's words.
// With 8 MiB free: the repeats of the sequence, at most the sequences that fit
// (areas are reserved in whole pages: the count leaves at most 64 KiB of the 8 MiB
// for their rounding), and that many are then reserved; when not even one sequence of
// 100000 profiles a channel fits, the profiles of each channel, and then one sequence
// of that many fits.
TEST_F(Mpx_Update, RefusedMemory) {
  std::string Log;
  const auto Count_In = [](const std::string& Text, const std::string& Before, const std::string& After) {
    const std::size_t A = Text.find(Before), B = Text.find(After);
    if (A != 0 || B == std::string::npos || B <= Before.size()) return std::int64_t{-1};
    return std::int64_t{std::stoll(Text.substr(Before.size(), B - Before.size()))};
  };
  constexpr std::int64_t Free = 8 << 20;
  struct TCase {
    Integer Profiles, Sequences;
    const char* Before;  // the line up to the count
    const char* After;
  };
  const TCase Cases[] = {{1000, 100000, "Repeat the acquisition sequence at most ", " times"},
                         {100000, 1, "Acquire at most ", " Profiles on each channel"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Before);
    Services::Info.Err_Log = [&Log](int Code, const std::string& T) {
      Log = T;
      return Code;
    };
    Mpx_Mode = 2 | (1 << 4) | (1 << 5);
    Mpx_Nb_Profiles = C.Profiles;
    Mpx_Nb_Sequences = C.Sequences;
    Blocks({{1, 40}, {2, 60}});
    const std::int64_t L12 = Record_Length(1) + Record_Length(2);
    const std::int64_t Bytes = std::int64_t{C.Sequences} * C.Profiles * L12;
    ASSERT_GT(Bytes, Free);
    Memory(4, 4);  // the area in use before
    Byte* const Area = Ptr_Mem_Pro_Base;
    Area[0] = 0x5A;
    SetVirtualAllocBudget(VirtualAllocReserved() + Free);
    Current_Channel = 2;
    Nb_Gates = 77;  // an edit not yet in the channel's block
    Execution_Code = 0;
    Pause = 0;  // acquiring (a test before may have left the loop stopped)
    EXPECT_EQ(Kel_Init::Mpx_Orva_Update(1), -1);
    EXPECT_EQ(Current_Channel, 2);
    EXPECT_EQ(Nb_Gates, 77);
    EXPECT_NE(Log.find(std::string(" ") + std::to_string(Bytes) + " bytes"), std::string::npos) << Log;
    EXPECT_EQ(Ptr_Mem_Pro_Base, Area);
    EXPECT_EQ(Area[0], 0x5A);
    EXPECT_EQ(Block_Info[1].Start_Address, Area);
    EXPECT_NE(Pause, -1);
    EXPECT_TRUE(Bars.empty());
    EXPECT_EQ(Refreshes, 0);
    ASSERT_EQ(Messages.size(), 1u);
    const std::string Head = "ERROR|Could not allocate memory|";
    ASSERT_EQ(Messages[0].compare(0, Head.size(), Head), 0) << Messages[0];
    const std::int64_t Most = Count_In(Messages[0].substr(Head.size()), C.Before, C.After);
    ASSERT_GE(Most, 1) << Messages[0];
    // The count advised fits.
    const std::int64_t Unit = C.Sequences == 1 ? L12 : std::int64_t{C.Profiles} * L12;
    EXPECT_LE(Most * Unit, Free + 4 * L);
    EXPECT_GT((Most + 1) * Unit, Free - 65536);
    (C.Sequences == 1 ? Mpx_Nb_Profiles : Mpx_Nb_Sequences) = static_cast<Integer>(Most);
    Blocks({{1, 40}, {2, 60}});
    Messages.clear();
    EXPECT_EQ(Kel_Init::Mpx_Orva_Update(1), 0);
    EXPECT_TRUE(Messages.empty()) << Messages[0];
    EXPECT_EQ(Reserved(), Most * Unit);
    TearDown();
    SetUp();
  }
}

// Mode 2 (a recording restarted from the first channel) with the instrument: no memory
// sizing, the DSP program of the measured-data code started once, the counters back
// at the memory's start, the command cleared but a pending close kept.
TEST_F(Mpx_Update, RecordRestartStartsTheProgram) {
  int Starts = 0;
  Engine_Services::Restart.Run_Sharc_Fkel = [&Starts] { ++Starts; };
  for (int Pending : {27, 1}) {
    Memory(4, 4);
    Connect();
    Blocks();
    Ptr_Mem_Pro = Rec(3);
    No_Block = 2;
    No_Profile = No_Profile_In_Block = 3;
    Block_Buffer_Profile_Full = true;
    Execution_Code = Pending;
    Trigger_Mode = 1 << 7;
    ASSERT_EQ(Kel_Init::Mpx_Orva_Update(2), 0);
    EXPECT_EQ(Reserved(), 4 * L);
    EXPECT_EQ(Ptr_Mem_Pro, Ptr_Mem_Pro_Base);
    EXPECT_EQ(No_Block, 1);
    EXPECT_EQ(No_Profile, 1);
    EXPECT_FALSE(Block_Buffer_Profile_Full);
    EXPECT_EQ(Trigger_Mode & (1 << 7), 0);
    EXPECT_EQ(Execution_Code, Pending == 1 ? 1 : 0);
    TearDown();
    SetUp();
    Engine_Services::Restart.Run_Sharc_Fkel = [&Starts] { ++Starts; };
  }
  EXPECT_EQ(Starts, 2);
}

// A start (mode 1) or a recording's restart (mode 2) ends the command it carries out,
// and only that one: a command posted while it pumps messages (a click on the recorder
// bar, here in the window's refresh of a start or in the start of the DSP program of a
// restart) stays pending, and so does a close.
TEST_F(Mpx_Update, StartClearsItsOwnCommandOnly) {
  struct TCase {
    int Mode;
    Integer Pending;  // the command the start carries out
    Integer Posted;   // posted while it runs (0: nothing)
    Integer After;
  };
  const TCase Cases[] = {
      {1, 5, 0, 0}, {1, 5, 28, 28}, {1, 5, 30, 30}, {2, 28, 0, 0}, {2, 28, 27, 27}, {1, 1, 0, 1}, {2, 1, 0, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE("mode " + std::to_string(C.Mode) + ", pending " + std::to_string(C.Pending) + ", posted " +
                 std::to_string(C.Posted));
    const auto Click = [&C] {
      if (C.Posted != 0 && Execution_Code != 1) Execution_Code = C.Posted;
    };
    Services::Window.Update_Button_Value = Click;
    Engine_Services::Restart.Run_Sharc_Fkel = Click;
    Memory(4, 4);
    if (C.Mode == 2) Connect();
    Mpx_Mode = 2 | (1 << 4) | (1 << 5);
    Mpx_Nb_Profiles = 2;
    Mpx_Nb_Sequences = 1;
    Blocks();
    Current_Channel = 1;
    Execution_Code = C.Pending;
    ASSERT_EQ(Kel_Init::Mpx_Orva_Update(C.Mode), 0);
    EXPECT_EQ(No_Block, 1);
    EXPECT_EQ(Pause, 0);
    EXPECT_EQ(Execution_Code, C.After);
    TearDown();
    SetUp();
  }
}

// The links filled at start-up.
TEST_F(Mpx_Update, InstallFillsTheLinks) {
  Kel_Init::Install_Mpx_Services();
  EXPECT_TRUE(static_cast<bool>(Engine_Services::Acq_Links.Next_profile_And_Action));
  Memory(2, 2);
  Put(1, 1, 1, 0);
  EXPECT_EQ(Engine_Services::Acq_Links.Next_profile_And_Action(), 0);
  EXPECT_EQ(Ptr_Mem_Pro, Rec(2));
  Current_Channel = 2;
  Blocks();
  EXPECT_EQ(Execute::Links.Mpx_Orva_Update(4), 0);
  EXPECT_EQ(Plot_Set_Ups, 1);
  Execute::Reset_Links();
}

}  // namespace
