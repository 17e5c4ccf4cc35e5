// The analog front end: high-byte lines of models 4000/5000, the board registers,
// TGC memory, filter and gain of models 3000/3010, as the virtual instrument
// receives them.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "instrument/Analog.h"
#include "instrument/Ispac.h"
#include "platform/win/Paths.h"
#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

// The globals the front end reads, kept and given back around each test.
struct TSaved_Analog_State {
  Integer Power = US_Power_Level, IO = IO_definition, Mod_Fct = Channel_Mod_Fct, AD_Info = Freq_AD_Info,
          Small = Small_Tgc_Gate, Echo = Mode_Echo, Channel = Current_Channel, Channels = Nb_Max_Channels,
          Cells = Nb_Max_Bytes_Tgc, Filter_No = No_Flt_ispPAC, Mod_4000 = KEL4000_Mod_Fct1, Exec = Execute_Reg,
          Status = Status_Reg;
  std::uint8_t Gain = Gain_ispPAC;
  bool Simulating = Simul, Filter = New_IspPAC_Filter, New_Gain = New_IspPAC_Gain;
  std::vector<std::uint8_t> Tgc = Tgc_Values, All_Tgc = Channels_Tgc;
  ~TSaved_Analog_State() {
    US_Power_Level = Power, IO_definition = IO, Channel_Mod_Fct = Mod_Fct, Freq_AD_Info = AD_Info;
    Small_Tgc_Gate = Small, Mode_Echo = Echo, Current_Channel = Channel, Nb_Max_Channels = Channels;
    Nb_Max_Bytes_Tgc = Cells, No_Flt_ispPAC = Filter_No, KEL4000_Mod_Fct1 = Mod_4000, Execute_Reg = Exec;
    Status_Reg = Status, Gain_ispPAC = Gain, Simul = Simulating;
    New_IspPAC_Filter = Filter, New_IspPAC_Gain = New_Gain;
    Tgc_Values = Tgc, Channels_Tgc = All_Tgc;
    Analog::Run_Sharc_Fixe_DDS = nullptr;
  }
};

// ---- models 4000 and 5000 ----

struct THigh_Byte_Case {
  int Model;
  Integer Power, IO;
  std::uint8_t Lines;
};
// Lines: power 0 -> 3, 1 -> 2, 2 -> 0; | 4 for IO bit 0; | 8 for IO bit 8; | $10
// for IO bit 15 on model 5000 only.
const THigh_Byte_Case High_Byte_Cases[] = {
    {4000, 1, 0x303, 0x0E},   // Medium, both syncs (default outputs): 2 | 4 | 8
    {5000, 2, 0x8000, 0x10},  // High, no sync, third line an output
    {4000, 0, 0x8000, 0x03},  // Low; bit 15 means nothing on model 4000
    {5000, 0, 0x8101, 0x1F},  // Low, both syncs, third line: 3 | 4 | 8 | $10
    {4000, 2, 0x0109, 0x0C},  // High, output 1 per profile (9), output 2 enabled: 4 | 8
};

class Analog_Bridge_Test : public Usb_Test {
 protected:
  TSaved_Analog_State Saved;
};

TEST_F(Analog_Bridge_Test, HighByteLinesCarryPowerAndSyncOutputs) {
  for (const auto& C : High_Byte_Cases) {
    SCOPED_TRACE(testing::Message() << C.Model << " power " << C.Power << " IO " << C.IO);
    const auto Br = Plug_Bridge(C.Model == 4000 ? "13ABCD0421234X" : "14ABCD1175678Y",
                                C.Model == 4000 ? "KEL4000" : "KEL5000");
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    US_Power_Level = C.Power;
    IO_definition = C.IO;
    if (C.Model == 4000)
      Analog::Ini_Analog_KEL4000();
    else
      Analog::Ini_Analog_KEL5000();
    EXPECT_EQ(Br.A->Writes.back(), (TBytes{0x82, C.Lines, 0xFF}));
    EXPECT_EQ(Br.A->High_Value(), C.Lines);
    EXPECT_EQ(Br.A->High_Direction(), 0xFF);
    EXPECT_EQ(FT2232H_AH_Saved, C.Lines);
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Br.A);
    Bus->Unplug(Br.B);
  }
}

TEST_F(Analog_Bridge_Test, Model4000CopiesTheReceiveOnlyBitIntoItsControlWord) {
  const auto Br = Plug_Bridge();
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  KEL4000_Mod_Fct1 = 0x10A8B508;  // bit 5 clear
  Channel_Mod_Fct = 3;            // receive only, echo
  Analog::Ini_Analog_KEL4000();
  EXPECT_EQ(KEL4000_Mod_Fct1, 0x10A8B528);
  Channel_Mod_Fct = 2;  // emitting
  Analog::Ini_Analog_KEL4000();
  EXPECT_EQ(KEL4000_Mod_Fct1, 0x10A8B508);
}

// ---- models 3000 and 3010 ----

TEST(Analog_Registers, ExecuteAndStatusRegisterValues) {
  TSaved_Analog_State Saved;
  struct TCase {
    Integer Power, AD_Info, Small, Mod_Fct, Echo, Channel, Exec, Status;
  };
  const TCase Cases[] = {
      // Low $180 + A/D selector 1 $20 + short cells $40 + emitting $800 = $9E0;
      // channel 3, echo: $23 + 8 + $200 = $22B
      {0, 1, 1, 2, 0, 3, 0x9E0, 0x22B},
      // Medium $100, selector 0, long cells, receive only: $100; channel 1, receive
      // test: $23 + $40 = $63
      {1, 0x100, 0, 1, 1, 1, 0x100, 0x63},
      // High, selector (low byte of $280C0600) 0, short cells, emitting: $840;
      // channel 10, echo, receive test: $23 + 8 + $40 + $900 = $96B
      {2, 0x280C0600, 1, 2, 1, 10, 0x840, 0x96B},
  };
  for (const auto& C : Cases) {
    US_Power_Level = C.Power;
    Freq_AD_Info = C.AD_Info;
    Small_Tgc_Gate = C.Small;
    Channel_Mod_Fct = C.Mod_Fct;
    Mode_Echo = C.Echo;
    Current_Channel = C.Channel;
    EXPECT_EQ(Analog::Make_Execute_Reg(), C.Exec);
    EXPECT_EQ(Analog::Make_Status_Reg(), C.Status);
  }
}

class Analog_Board_Test : public Usb_Test {
 protected:
  TSaved_Analog_State Saved;
  std::shared_ptr<D2xx::TVirtual_Board> Board = Plug_Board();
  std::filesystem::path Dir;
  std::vector<std::size_t> DDS_Started_After;  // board messages seen when the DSP program started

  void SetUp() override {
    Usb_Test::SetUp();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    Board->Messages.clear();
    Board->Writes.clear();
    Bus->Calls.clear();
    Simul = false;
    Nb_Max_Channels = 10;
    Nb_Max_Bytes_Tgc = 2048;
    Tgc_Values.assign(2048, 0);
    for (int i = 0; i < 2048; ++i) Tgc_Values[i] = static_cast<std::uint8_t>(i * 3);
    New_IspPAC_Filter = New_IspPAC_Gain = false;
    Analog::Run_Sharc_Fixe_DDS = [this](Integer F) {
      EXPECT_EQ(F, 16000000);
      DDS_Started_After.push_back(Board->Messages.size());
    };
    // Model 3000, power Low, A/D selector 1, short cells, emitting, channel 3 in echo
    // mode: Execute_Reg $9E0, Status_Reg $22B.
    US_Power_Level = 0;
    Freq_AD_Info = 1;
    Small_Tgc_Gate = 1;
    Channel_Mod_Fct = 2;
    Mode_Echo = 0;
    Current_Channel = 3;
    Status_Reg = 0x23;  // left by the previous set-up
  }
  void TearDown() override {
    SetProgramDirectory("");
    if (!Dir.empty()) std::filesystem::remove_all(Dir);
    Usb_Test::TearDown();
  }
  // A bundle whose filter 2 holds a fuse map of 167 '1' fuses (both rows all ones).
  void Write_Bundle() {
    Dir = std::filesystem::temp_directory_path() / ("orva_analog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    SetProgramDirectory(Dir.string());
    std::string Bytes(16 + 6 * 512, '\0');
    const std::string Map = "\x02Test*\nL0000 " + std::string(167, '1') + "*\n\x03";
    Bytes.replace(16 + 2 * 512, Map.size(), Map);
    std::ofstream(Dir / Orva_Bin_File_Name, std::ios::binary) << Bytes;
  }
  TBytes Tgc_Message(int Channel_No, std::uint8_t Status_Low, std::uint16_t Exec,
                     const std::vector<std::uint8_t>& Cells) const {
    // 2048 cells: count 00 08
    TBytes M(8 + Cells.size());
    const std::uint8_t Head[] = {16, 8, static_cast<std::uint8_t>(Channel_No - 1), Status_Low, 0x00, 0x08,
                                 static_cast<std::uint8_t>(Exec & 0xFF), static_cast<std::uint8_t>(Exec >> 8)};
    std::copy(std::begin(Head), std::end(Head), M.begin());
    std::copy(Cells.begin(), Cells.end(), M.begin() + 8);
    return M;
  }
};

TEST_F(Analog_Board_Test, SetUpSendsRegistersFilterGainAndTgcInOrder) {
  Write_Bundle();
  New_IspPAC_Filter = true;
  No_Flt_ispPAC = 2;
  Gain_ispPAC = 3;
  ASSERT_EQ(Analog::Ini_Analog_KEL3000(), 0);
  TBytes Filter = {17, 8, 96};
  Filter.insert(Filter.end(), 12, 0xFF);
  Filter.push_back(96);
  Filter.insert(Filter.end(), 12, 0xFF);
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{
                                 {15, 8, 0xE0, 0x09},                   // Execute_Reg $9E0
                                 Filter,                                // filter 2
                                 {18, 8, 3},                            // its gain
                                 Tgc_Message(3, 0x23, 0x9E0, Tgc_Values),  // previous Status_Reg low byte
                                 {15, 8, 0x2B, 0x02},                   // Status_Reg $22B
                             }));
  EXPECT_EQ(DDS_Started_After, (std::vector<std::size_t>{1}));  // right after Execute_Reg
  EXPECT_EQ(Bus->Setup_Calls(), (std::vector<std::string>{"FT_SetTimeouts 10000 10000"}));
  // The TGC header and its cells are two writes.
  ASSERT_GE(Board->Writes.size(), 4u);
  EXPECT_EQ(Board->Writes[Board->Writes.size() - 3].size(), 8u);
  EXPECT_EQ(Board->Writes[Board->Writes.size() - 2].size(), 2048u);
  EXPECT_EQ(Board->Tgc(2), Tgc_Values);
  EXPECT_EQ(Execute_Reg, 0x9E0);
  EXPECT_EQ(Status_Reg, 0x22B);
  EXPECT_FALSE(New_IspPAC_Filter);
  EXPECT_FALSE(New_IspPAC_Gain);
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Board->Pending_Bytes(), 0u);
}

TEST_F(Analog_Board_Test, FilterAndGainGoOutOnlyWhenFlagged) {
  Write_Bundle();
  No_Flt_ispPAC = 2;
  struct TCase {
    bool Filter, Gain;
    std::vector<std::uint8_t> Codes;
  };
  const TCase Cases[] = {
      {false, false, {15, 16, 15}},
      {false, true, {15, 18, 16, 15}},
      {true, false, {15, 17, 18, 16, 15}},  // a new filter brings its gain
  };
  for (const auto& C : Cases) {
    Board->Messages.clear();
    New_IspPAC_Filter = C.Filter;
    New_IspPAC_Gain = C.Gain;
    ASSERT_EQ(Analog::Ini_Analog_KEL3000(), 0);
    EXPECT_EQ(Board->Message_Codes(), C.Codes);
  }
}

TEST_F(Analog_Board_Test, RefusedTgcLoadIsLoggedAndTheSetUpCarriesOn) {
  Board->Refuse_Load = true;
  ASSERT_EQ(Analog::Ini_Analog_KEL3000(), 0);
  EXPECT_EQ(Log, (std::vector<std::pair<int, std::string>>{{0, "In Fill_RAM_TGC at line 144"}}));
  EXPECT_EQ(Board->Messages.back(), (TBytes{15, 8, 0x2B, 0x02}));
}

TEST_F(Analog_Board_Test, AllChannelsAreLoadedUnderExecuteRegisterEight) {
  Nb_Max_Channels = 3;
  Channels_Tgc.assign(3 * 2048, 0);
  for (int Ch = 0; Ch < 3; ++Ch)
    for (int i = 0; i < 2048; ++i) Channels_Tgc[Ch * 2048 + i] = static_cast<std::uint8_t>(i + 50 * Ch);
  Analog::Fill_RAM_TGC_All_Channels();
  const auto Cells = [&](int Ch) {
    return std::vector<std::uint8_t>(Channels_Tgc.begin() + (Ch - 1) * 2048, Channels_Tgc.begin() + Ch * 2048);
  };
  // Execute_Reg 8, Status_Reg $23, then 16, 8, ch - 1, $23, 2048 = 00 08, 8 = 08 00.
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{{15, 8, 0x08, 0x00},
                                                  {15, 8, 0x23, 0x00},
                                                  Tgc_Message(1, 0x23, 8, Cells(1)),
                                                  Tgc_Message(2, 0x23, 8, Cells(2)),
                                                  Tgc_Message(3, 0x23, 8, Cells(3))}));
  for (int Ch = 1; Ch <= 3; ++Ch) EXPECT_EQ(Board->Tgc(Ch - 1), Cells(Ch));
  EXPECT_EQ(Tgc_Values, Cells(3));
  EXPECT_TRUE(Log.empty());
}

TEST_F(Analog_Board_Test, MissingCellsAndChannelsAreRefusedNotSent) {
  // Gain table of two and a half channels: channels 1 and 2 go out, then the load stops.
  Nb_Max_Channels = 3;
  Channels_Tgc.assign(2 * 2048 + 1024, 7);
  Analog::Fill_RAM_TGC_All_Channels();
  EXPECT_EQ(Board->Message_Codes(), (std::vector<std::uint8_t>{15, 15, 16, 16}));
  EXPECT_EQ(Log.size(), 1u);

  Board->Messages.clear();
  Log.clear();
  Tgc_Values.resize(100);  // shorter than a channel's cells
  EXPECT_EQ(Analog::Fill_RAM_TGC(1), -1);
  Tgc_Values.assign(2048, 0);
  EXPECT_EQ(Analog::Fill_RAM_TGC(0), -1);
  EXPECT_EQ(Analog::Fill_RAM_TGC(17), -1);
  for (const Integer Channel : {0, 17}) {
    Current_Channel = Channel;
    EXPECT_EQ(Analog::Ini_Analog_KEL3000(), -1);
  }
  EXPECT_TRUE(Board->Messages.empty());
  EXPECT_EQ(Log.size(), 5u);
  EXPECT_TRUE(DDS_Started_After.empty());
}

TEST_F(Analog_Board_Test, ExecuteRegisterIsNotSentWhenSimulating) {
  Execute_Reg = 0x400;
  Simul = true;
  Analog::Program_Exec_Reg();
  EXPECT_TRUE(Board->Messages.empty());
  Simul = false;
  Analog::Program_Exec_Reg();
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{{15, 8, 0x00, 0x04}}));
}

}  // namespace
