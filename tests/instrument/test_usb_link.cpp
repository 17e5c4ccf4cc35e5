// Reading, draining and reopening the link.
#include "test_usb_fixture.h"
#include "tests/kept_values.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

class Usb_Link : public Usb_Test {
 protected:
  std::shared_ptr<D2xx::TVirtual_Board> Board = Plug_Board();
  void SetUp() override {
    Usb_Test::SetUp();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    Bus->Calls.clear();
  }
  // Asks the board for N result bytes (command 6): N + 1 bytes come back.
  void Ask_Result(int N) {
    const std::uint8_t Cmd[] = {6, static_cast<std::uint8_t>(N), 0, 0};
    FTDI_USB::USB_Write(USB_Handle, Cmd, 4);
  }
};

TEST_F(Usb_Link, ReadAssemblesPiecesAndAsksOnlyForWhatIsMissing) {
  Board->Queue_Result({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Board->Faults.Max_Bytes_Per_Read = 4;
  Board->Faults.Extra_Next_Answer = 6;  // the queue holds more than the caller wants
  Ask_Result(10);
  std::uint8_t Buf[13];
  std::fill(std::begin(Buf), std::end(Buf), 0xCC);
  FTDI_USB::USB_Read(USB_Handle, Buf, 11);
  EXPECT_EQ(TBytes(Buf, Buf + 13), (TBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x17, 0xCC, 0xCC}));
  EXPECT_EQ(Bus->Calls, (std::vector<std::string>{"FT_Write 4", "FT_Read 11", "FT_GetQueueStatus", "FT_Read 7",
                                                  "FT_GetQueueStatus", "FT_Read 3"}));
  EXPECT_TRUE(Log.empty());
}

TEST_F(Usb_Link, FiveReadsWithoutTheBytesRaiseTheTimeOut) {
  Board->Faults.No_Answer = true;
  Ask_Result(2);
  std::uint8_t Buf[3];
  EXPECT_THROW(FTDI_USB::USB_Read(USB_Handle, Buf, 3), EUSB_TimeOut_Error);
  EXPECT_EQ(Log, (std::vector<std::pair<int, std::string>>{{-102, "In USB_Read line 441"}}));
  EXPECT_EQ(Bus->Calls, (std::vector<std::string>{"FT_Write 4", "FT_Read 3", "FT_GetQueueStatus", "FT_Read 0",
                                                  "FT_GetQueueStatus", "FT_Read 0", "FT_GetQueueStatus",
                                                  "FT_Read 0", "FT_GetQueueStatus", "FT_Read 0"}));
}

// The link's transfers are counted where they go through whole: a read when the last
// of its bytes has come (in one piece or several), a write when the driver took every
// byte. A read or write the driver refused, or a read whose bytes never all come,
// counts for nothing.
TEST_F(Usb_Link, EveryTransferThatWentThroughWholeIsCounted) {
  TKept_Values<std::uint64_t> Kept(FTDI_USB::Transfers_Done);
  struct TCase {
    const char* What;
    std::function<void()> Do;
    std::uint64_t Counted;
  };
  const TCase Cases[] = {
      // Command 6 for 2 bytes (a write), then the 2 bytes and the status byte (a read).
      {"a write, then its answer read whole",
       [this] {
         Board->Queue_Result({1, 2});
         Ask_Result(2);
         std::uint8_t Buf[3];
         FTDI_USB::USB_Read(USB_Handle, Buf, 3);
       },
       2},
      {"an answer read in pieces",
       [this] {
         Board->Queue_Result({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
         Board->Faults.Max_Bytes_Per_Read = 4;
         Ask_Result(10);
         std::uint8_t Buf[11];
         FTDI_USB::USB_Read(USB_Handle, Buf, 11);
         Board->Faults.Max_Bytes_Per_Read = 0;
       },
       2},
      {"a read the driver refused",
       [this] {
         Bus->Fail("FT_Read", D2xx::FT_IO_ERROR);
         std::uint8_t B;
         EXPECT_THROW(FTDI_USB::USB_Read(USB_Handle, &B, 1), EUSB_Driver_Error);
       },
       0},
      {"a write the driver refused",
       [this] {
         Bus->Fail("FT_Write", D2xx::FT_IO_ERROR);
         std::uint8_t B = 19;
         EXPECT_THROW(FTDI_USB::USB_Write(USB_Handle, &B, 1), EUSB_Driver_Error);
       },
       0},
      {"a read whose bytes never all come",
       [this] {
         Board->Faults.No_Answer = true;
         Ask_Result(2);
         std::uint8_t Buf[3];
         EXPECT_THROW(FTDI_USB::USB_Read(USB_Handle, Buf, 3), EUSB_TimeOut_Error);
         Board->Faults.No_Answer = false;
       },
       1},  // its command only
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::uint64_t Before = FTDI_USB::Transfers_Done;
    C.Do();
    EXPECT_EQ(FTDI_USB::Transfers_Done - Before, C.Counted);
  }
}

TEST_F(Usb_Link, DriverFailuresAreLoggedAndRaised) {
  const struct {
    const char* Call;
    const char* Text;
    std::function<void()> Do;
  } Cases[] = {
      {"FT_Read", "In USB_Read line 412", [] { std::uint8_t B; FTDI_USB::USB_Read(USB_Handle, &B, 1); }},
      {"FT_Write", "In USB_Write line 460", [] { std::uint8_t B = 19; FTDI_USB::USB_Write(USB_Handle, &B, 1); }},
      {"FT_Purge", "In USB_Purge_Input_Buffer line 531", [] { FTDI_USB::USB_Purge_Input_Buffer(USB_Handle); }},
      {"FT_Purge", "In USB_Purge_Ouput_Buffer line 541", [] { FTDI_USB::USB_Purge_Ouput_Buffer(USB_Handle); }},
      {"FT_GetQueueStatus", "In USB_FT245_Get_Receiver_Status line 578",
       [] { FTDI_USB::USB_Get_Receiver_Status(USB_Handle); }},
      {"FT_SetTimeouts", "In USB_Set_Times_Out line 560", [] { FTDI_USB::USB_Set_Times_Out(USB_Handle, 1, 1); }},
      {"FT_SetLatencyTimer", "In USB_FT245_Set_Latency_Timer_Value line 599",
       [] { FTDI_USB::USB_Set_Latency_Timer_Value(USB_Handle, 2); }},
      {"FT_Close", "In USB_Close_Port line 472", [] { FTDI_USB::USB_Close(USB_Handle); }},
  };
  for (const auto& C : Cases) {
    Log.clear();
    Bus->Fail(C.Call, D2xx::FT_IO_ERROR);
    EXPECT_THROW(C.Do(), EUSB_Driver_Error) << C.Text;
    EXPECT_TRUE(Logged(-102, C.Text)) << C.Text;
  }
  EXPECT_NE(USB_Handle, nullptr);  // a failed close keeps the handle
  FTDI_USB::USB_Close(USB_Handle);
  EXPECT_EQ(USB_Handle, nullptr);
}

TEST_F(Usb_Test, MpsseCommandDrainsStaleInputInBoundedPieces) {
  const auto Br = Plug_Bridge();
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  Br.A->Queue_Result(TBytes(2500, 0x55));
  const std::uint8_t In[] = {0x28, 0xC3, 0x09};  // 2500 bytes in, never read
  FTDI_USB::USB_Write(USB_Handle, In, 3);
  Bus->Calls.clear();
  const std::uint8_t Cmd[] = {0x80, 0x19, 0x1B};
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Cmd, 3);
  EXPECT_EQ(Bus->Calls, (std::vector<std::string>{"FT_GetQueueStatus", "FT_Read 1024", "FT_Read 1024",
                                                  "FT_Read 452", "FT_Write 3"}));
  EXPECT_EQ(Br.A->Low_Value(), 0x19);
}

TEST_F(Usb_Test, ReopenFindsTheInstrumentReplugedElsewhere) {
  Plug_Board("12ABA101", "KEL3010");
  const auto Br = Plug_Bridge();
  FTDI_USB::Choice_Panel.Open_Panel = [] { Exit_Panel = 2; };
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  FT2232H_AH_Saved = 0x5A;
  Bus->Close_Fails_When_Gone = true;
  Bus->Unplug(Br.A);
  Bus->Unplug(Br.B);
  Bus->Replug(Br.A, 0, 250);
  Bus->Replug(Br.B, 1, 250);
  Bus->Calls.clear();
  Br.A->Writes.clear();

  EXPECT_EQ(FTDI_USB::USB_Close_And_Reopen(), 0);
  EXPECT_EQ(Bus->Device_Of(USB_Handle), Br.A);
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_EQ(Log[0].second, " = Time to wait to reopen USB port");
  EXPECT_GE(Log[0].first, 250000);  // the microseconds waited
  EXPECT_LT(Log[0].first, 300000);
  const auto Setup = Bus->Setup_Calls();
  const std::vector<std::string> Tail(Setup.end() - 6, Setup.end());
  EXPECT_EQ(Tail, (std::vector<std::string>{"FT_GetDeviceInfoList", "FT_OpenEx 13ABCD0421234XA",
                                            "FT_SetTimeouts 1000 1000", "FT_SetLatencyTimer 2",
                                            "FT_SetBitMode 0 0", "FT_SetBitMode 0 2"}));
  EXPECT_EQ(Br.A->Writes.back(),
            (TBytes{0x8A, 0x97, 0x8D, 0x85, 0x80, 0x09, 0x1B, 0x82, 0x5A, 0xFF, 0x86, 0x00, 0x00}));
}

TEST_F(Usb_Test, ReopenWithNoDeviceSleepsAndGivesUpAfterFiveSeconds) {
  const auto B = Plug_Board();
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  Bus->Unplug(B);
  const long Sleeps = Clock.Sleeps();
  EXPECT_THROW(FTDI_USB::USB_Close_And_Reopen(), EUSB_Driver_Error);
  EXPECT_TRUE(Logged(-102, "In USB_Close_And_Reopen line 343"));
  EXPECT_GE(Clock.Sleeps() - Sleeps, 4900);  // about one 1 ms sleep per pass
}

TEST_F(Usb_Test, ReopenWithOtherDevicesGivesUpAfterItsPasses) {
  const auto B = Plug_Board();
  Bus->Plug(std::make_shared<D2xx::TVirtual_Device>("FT123456", "USB Serial"));
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  Bus->Unplug(B);
  EXPECT_THROW(FTDI_USB::USB_Close_And_Reopen(), EUSB_Driver_Error);
  EXPECT_TRUE(Logged(-102, "In USB_Close_And_Reopen line 363"));
  EXPECT_EQ(Retry_Cnt, 0);
}

// An instrument that comes back but cannot be opened or set up again ends the
// reopen with a USB error, logged like every driver failure of the link.
TEST_F(Usb_Test, ReopenOfAnInstrumentThatCannotBeOpenedOrSetUpRaises) {
  struct TCase {
    const char* Fault;  // driver call refused, or "echo": the MPSSE engine answers wrongly
    const char* Text;
  };
  const TCase Cases[] = {
      {"FT_OpenEx", "In USB_Close_And_Reopen line 372"},
      {"FT_SetTimeouts", "In USB_Set_Times_Out line 560"},
      {"FT_SetBitMode", "In USB_FT2232_MPSSE_Mode line 701"},
      {"echo", "In Check_MPSSE_OK line 1010"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Fault);
    const auto Br = Plug_Bridge();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    Log.clear();
    // The instrument stays on the bus (not open once the reopen closed it): only the
    // fault stops the reopen.
    if (std::string(C.Fault) == "echo")
      Br.A->Wrong_Bad_Command_Echo = true;
    else
      Bus->Fail(C.Fault, D2xx::FT_IO_ERROR);
    EXPECT_THROW(FTDI_USB::USB_Close_And_Reopen(), EUSB_Driver_Error);
    EXPECT_TRUE(Logged(-102, C.Text));
    if (USB_Handle) FT_Close(USB_Handle);
    USB_Handle = nullptr;
    EXPECT_EQ(Bus->Open_Handles(), 0);
    Bus->Unplug(Br.A);
    Bus->Unplug(Br.B);
  }
}

}  // namespace
