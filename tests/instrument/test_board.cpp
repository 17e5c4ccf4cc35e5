// The board byte-command protocol of models 3000 and 3010 (and the board reset of
// models 4000 and 5000).
#include "instrument/ZKRB_Uti.h"
#include "platform/vcl/Forms.h"
#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

// Board member is initialised when the fixture is constructed, before SetUp runs, so the virtual
// board is already plugged when SetUp connects to it.
class Board_Test : public Usb_Test {
 protected:
  std::shared_ptr<D2xx::TVirtual_Board> Board = Plug_Board();
  void SetUp() override {
    Usb_Test::SetUp();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    // Calls made while connecting are dropped, so each test's expectations cover only its own bus
    // traffic.
    Bus->Calls.clear();
  }
  void TearDown() override {
    // Some tests set pump hooks that capture their locals by reference; clearing the hook stops it
    // from running after those locals are gone.
    Application->SetPumpHook(nullptr);
    Usb_Test::TearDown();
  }
};

TEST_F(Board_Test, ResetPurgesHoldsTheDspAndSetsBothPorts) {
  SX_Port_A = 0x02;
  SX_Port_B = 0x00;
  ZKRB_Uti::Reset_ZKRB_Board();
  // Port A was 0x02 and becomes 3; port B takes the 0x17 that the second message carries.
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{{3, 0, 0x03, 0}, {1, 0x03, 0x17}}));
  EXPECT_EQ(Bus->Setup_Calls(), (std::vector<std::string>{"FT_Purge 1", "FT_Purge 2"}));
  EXPECT_EQ(SX_Port_A, 3);
  EXPECT_EQ(SX_Port_B, 0x17);
  EXPECT_EQ(Board->Pending_Bytes(), 0u);  // both answer bytes were read
  EXPECT_TRUE(Board->Dsp_Held());
}

// Each model plugs its own bridge, connects, resets, then closes and unplugs both channels, so the
// next model starts on an empty bus.
TEST_F(Usb_Test, BoardResetOfTheBridgeModelsIsOneMpsseCommand) {
  for (const int Model : {4000, 5000}) {
    const auto Br = Plug_Bridge(Model == 4000 ? "13ABCD0421234X" : "14ABCD1175678Y",
                                Model == 4000 ? "KEL4000" : "KEL5000");
    // The choice panel's hook sets Exit_Panel to 1 instead of showing a panel, so the connection
    // goes ahead without an operator.
    FTDI_USB::Choice_Panel.Open_Panel = [] { Exit_Panel = 1; };
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    ZKRB_Uti::Reset_ZKRB_Board();
    const std::uint8_t Dir = Model == 5000 ? 0x3B : 0x1B;
    // In the MPSSE command, 0x80 sets the low data byte (0x09, direction Dir) and 0x82 the high
    // byte (0x02, all outputs); only the low direction depends on the model.
    EXPECT_EQ(Br.A->Writes.back(), (TBytes{0x80, 0x09, Dir, 0x82, 0x02, 0xFF}));
    EXPECT_EQ(Br.A->High_Value(), 0x02);
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Br.A);
    Bus->Unplug(Br.B);
  }
}

TEST_F(Board_Test, FifoLoadOfAFullPageSendsItsLengthAndIsAcknowledged) {
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  for (int i = 0; i < 4096; ++i) USB_Bytes_Buffer[3 + i] = static_cast<std::uint8_t>(i * 7);
  // 4099 bytes are 3 header bytes and a 4096-byte page; the header's length bytes 0x00, 0x10 are
  // 0x1000 = 4096, low byte first.
  EXPECT_EQ(ZKRB_Uti::Load_Code_In_FiFo(4099), 0);
  const TBytes& Sent = Board->Writes.back();
  ASSERT_EQ(Sent.size(), 4099u);
  EXPECT_EQ(TBytes(Sent.begin(), Sent.begin() + 3), (TBytes{5, 0x00, 0x10}));
  EXPECT_EQ(Board->Fifo(), TBytes(USB_Bytes_Buffer.begin() + 3, USB_Bytes_Buffer.begin() + 4099));
  EXPECT_TRUE(Log.empty());
}

TEST_F(Board_Test, RefusedOrOversizedFifoLoadIsAFailure) {
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  Board->Refuse_Load = true;
  EXPECT_EQ(ZKRB_Uti::Load_Code_In_FiFo(3 + 10), -1);
  EXPECT_EQ(Log, (std::vector<std::pair<int, std::string>>{{0, "In \"Load_Code_In_FiFo\" at line 90"}}));
  const std::size_t Writes = Board->Writes.size();
  // 4100 is more than a full page plus header and 2 is less than the header, so neither call
  // writes anything.
  EXPECT_EQ(ZKRB_Uti::Load_Code_In_FiFo(4100), -1);
  EXPECT_EQ(ZKRB_Uti::Load_Code_In_FiFo(2), -1);
  EXPECT_EQ(Board->Writes.size(), Writes);  // nothing sent
}

TEST_F(Board_Test, PortWritesAndTheirEcho) {
  ZKRB_Uti::Write_SX_Port("A", 0x02, false);
  ZKRB_Uti::Write_SX_Port("B", 0x17, true);
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{{3, 0, 0x02, 0}, {3, 1, 0x17, 1}}));
  EXPECT_TRUE(Log.empty());
  // Only the low 5 bits of port B come back: a value above them never matches.
  ZKRB_Uti::Write_SX_Port("B", 0x37, true);
  EXPECT_EQ(Log, (std::vector<std::pair<int, std::string>>{{-3, "Echo byte not correct in Write_SX_Port at line 198"}}));
  EXPECT_EQ(Board->Port_B(), 0x37);
}

TEST_F(Board_Test, FirmwareVersionAndWhatTheStartUpMakesOfIt) {
  const struct {
    std::uint8_t Byte;
    const char* Text;
    int Verdict;
  } Cases[] = {{0x45, "4.5", 1}, {0x44, "4.4", 2}, {0x46, "4.6", -9}, {0x35, "3.5", -9}, {0x5A, "5.10", -9}};
  for (const auto& C : Cases) {
    Board->Version_Byte = C.Byte;
    const String V = ZKRB_Uti::Get_SX_Software_Version();
    EXPECT_EQ(V, C.Text);
    EXPECT_EQ(ZKRB_Uti::Check_SX_Software_Version(V), C.Verdict) << C.Text;
  }
  // Each of the five version reads sends one message with code 19.
  EXPECT_EQ(Board->Message_Codes(), TBytes(5, 19));
}

TEST_F(Board_Test, FifoWaitAnswersAtOnceWhenDataWait) {
  Board->Queue_Result({1});
  int Pumps = 0;
  Application->SetPumpHook([&](long) { ++Pumps; });
  EXPECT_EQ(ZKRB_Uti::Wait_FiFo_Not_Empty(0), 0);
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{{4, 1}}));
  EXPECT_EQ(Pumps, 0);
}

// The version byte written here is the stale input, so code 19 leads the message list; the hook
// sets Execution_Code at pump point 3, and the wait ends after three polls.
TEST_F(Board_Test, FifoWaitEndsWithMinus6WhenAHandlerPostsACommand) {
  // Stale input is purged first.
  const std::uint8_t Version = 19;
  FTDI_USB::USB_Write(USB_Handle, &Version, 1);
  Application->SetPumpHook([&](long Point) {
    if (Point == 3) Execution_Code = 11;
  });
  EXPECT_EQ(ZKRB_Uti::Wait_FiFo_Not_Empty(100000), -6);
  EXPECT_EQ(Board->Message_Codes(), (TBytes{19, 4, 4, 4}));
  EXPECT_EQ(Bus->Setup_Calls(), (std::vector<std::string>{"FT_Purge 1"}));
}

TEST_F(Board_Test, FifoWaitTimesOut) {
  // With 10 ms per pump and a 50 ms limit, there are polls at 0, 10, ..., 50 ms, six in all,
  // before -203.
  Application->SetPumpHook([&](long) { Clock.Advance(10'000'000); });  // 10 ms per pump
  EXPECT_EQ(ZKRB_Uti::Wait_FiFo_Not_Empty(50), -203);
  EXPECT_EQ(Board->Message_Codes(), TBytes(6, 4));  // polls at 0, 10, ..., 50 ms
}

TEST_F(Board_Test, ResultBlockStatusByteLeavesThePortImageAlone) {
  Board->Queue_Result({1, 2, 3, 4, 5, 6, 7});
  SX_Port_B = 0x10;
  std::uint8_t Dest[5] = {};
  ZKRB_Uti::Send_Result_Read_Command(5, 255);
  // Seven bytes were queued and five read, so status bit 0x20 stays set until the last two are
  // read.
  EXPECT_EQ(ZKRB_Uti::Read_Result_Block(Dest, 5) & 0x20, 0x20);  // two bytes still wait
  EXPECT_EQ(TBytes(Dest, Dest + 5), (TBytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(Board->Messages.back(), (TBytes{6, 5, 0, 255}));
  EXPECT_EQ(SX_Port_B, 0x10);
  ZKRB_Uti::Send_Result_Read_Command(2, 255);
  ZKRB_Uti::Read_Result_Block(Dest, 2);
  EXPECT_EQ(SX_Read_Status & 0x20, 0);
}

}  // namespace
