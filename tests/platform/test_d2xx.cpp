// The driver layer's contract, against the virtual bus and (when an instrument is
// plugged in) against libftdi1.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d2xx/D2xx.h"
#include "platform/d2xx/Virtual_Instrument.h"
#include "platform/win/Windows.h"

using namespace D2xx;

namespace {

// Asks for the count, then fills a vector of that size. The second call runs only when the count
// is above zero, because an empty vector's data() may be null. It must report the same count
// again, so a list that changed between the two calls fails the test.
std::vector<FT_DEVICE_LIST_INFO_NODE> List() {
  DWORD N = 0;
  EXPECT_EQ(FT_CreateDeviceInfoList(&N), FT_OK);
  std::vector<FT_DEVICE_LIST_INFO_NODE> L(N);
  if (N) {
    EXPECT_EQ(FT_GetDeviceInfoList(L.data(), &N), FT_OK);
  }
  EXPECT_EQ(N, L.size());
  return L;
}

// Members are built in declaration order: the clock first, then the bus, which exists before
// Installed takes it. They are destroyed in reverse, so Installed goes before the bus it holds.
class D2xx_Virtual : public ::testing::Test {
 protected:
  ScopedVirtualClock Clock;
  std::shared_ptr<TVirtual_D2xx> Bus = std::make_shared<TVirtual_D2xx>();
  TScoped_Backend Installed{Bus};
  std::shared_ptr<TVirtual_Board> Board = std::make_shared<TVirtual_Board>("12ABA-07", "KEL3010");
  TVirtual_Bridge Bridge{"13ABCD0421234X", "KEL4000"};

  // The board is plugged before the bridge. That is why the board is entry 0 and the bridge's two
  // interfaces are entries 1 and 2 in the listing tests below.
  void SetUp() override {
    Bus->Plug(Board);
    Bridge.Plug_Into(*Bus);
  }
  // Uses EXPECT, not ASSERT, so a failed open reports the failure, returns nullptr and lets the
  // test go on.
  FT_HANDLE Open(const char* Serial) {
    FT_HANDLE H = nullptr;
    EXPECT_EQ(FT_OpenEx(Serial, FT_OPEN_BY_SERIAL_NUMBER, &H), FT_OK);
    return H;
  }
};

TEST_F(D2xx_Virtual, DualInterfaceChipIsListedTwiceWithItsInterfaceLetter) {
  const auto L = List();
  ASSERT_EQ(L.size(), 3u);
  EXPECT_STREQ(L[0].SerialNumber, "12ABA-07");
  EXPECT_STREQ(L[1].SerialNumber, "13ABCD0421234XA");
  EXPECT_STREQ(L[1].Description, "KEL4000 A");
  EXPECT_STREQ(L[2].SerialNumber, "13ABCD0421234XB");
  EXPECT_STREQ(L[2].Description, "KEL4000 B");
  // Bit 0 of Flags is set only while the device is open; the next test checks it going up and
  // down.
  for (const auto& E : L) EXPECT_EQ(E.Flags & 1, 0u);
}

TEST_F(D2xx_Virtual, OpenBySerialMarksTheEntryAndRefusesASecondOpen) {
  FT_HANDLE H = Open("12ABA-07");
  EXPECT_EQ(List()[0].Flags & 1, 1u);
  FT_HANDLE H2 = nullptr;
  EXPECT_NE(FT_OpenEx("12ABA-07", FT_OPEN_BY_SERIAL_NUMBER, &H2), FT_OK);
  EXPECT_EQ(FT_OpenEx("99NONE", FT_OPEN_BY_SERIAL_NUMBER, &H2), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(FT_Close(H), FT_OK);
  EXPECT_EQ(List()[0].Flags & 1, 0u);
}

TEST_F(D2xx_Virtual, ReadReturnsWhatArrivedWithinTheTimeOut) {
  FT_HANDLE H = Open("12ABA-07");
  ASSERT_EQ(FT_SetTimeouts(H, 1000, 1000), FT_OK);
  const std::uint8_t Version[] = {19};
  DWORD W = 0;
  ASSERT_EQ(FT_Write(H, Version, 1, &W), FT_OK);
  EXPECT_EQ(W, 1u);
  DWORD Q = 0;
  ASSERT_EQ(FT_GetQueueStatus(H, &Q), FT_OK);
  EXPECT_EQ(Q, 1u);
  std::uint8_t Buf[4] = {};
  DWORD R = 0;
  const Int64 Before = Clock.Now();
  // The timeouts are in ms and the virtual clock counts ns, so 1000 ms must advance it by at least
  // 1'000'000'000.
  ASSERT_EQ(FT_Read(H, Buf, 4, &R), FT_OK);  // one byte came: the read waits its time-out
  EXPECT_EQ(R, 1u);
  EXPECT_EQ(Buf[0], 0x45);
  EXPECT_GE(Clock.Now() - Before, 1'000'000'000);
  FT_Close(H);
}

TEST_F(D2xx_Virtual, PiecesArrivingWithinTheTimeOutMakeOneRead) {
  FT_HANDLE H = Open("13ABCD0421234XA");
  FT_SetTimeouts(H, 1000, 1000);
  FT_SetBitMode(H, 0, FT_BITMODE_MPSSE);
  // Piece_Size 1 with Piece_Delay_ms 10 delivers the two-byte answer one byte every 10 ms. Right
  // after the write only one byte is queued, and the 1000 ms read still gathers both.
  Bridge.A->Faults.Piece_Size = 1;
  Bridge.A->Faults.Piece_Delay_ms = 10;
  const std::uint8_t Bad[] = {0xAB};
  DWORD W = 0, R = 0, Q = 0;
  FT_Write(H, Bad, 1, &W);
  FT_GetQueueStatus(H, &Q);
  EXPECT_EQ(Q, 1u);  // the second byte has not arrived yet
  std::uint8_t Buf[2] = {};
  ASSERT_EQ(FT_Read(H, Buf, 2, &R), FT_OK);
  EXPECT_EQ(R, 2u);
  EXPECT_EQ(Buf[0], 0xFA);
  EXPECT_EQ(Buf[1], 0xAB);
  FT_Close(H);
}

TEST_F(D2xx_Virtual, PurgeEmptiesTheReceiveQueue) {
  FT_HANDLE H = Open("12ABA-07");
  const std::uint8_t Version[] = {19, 19};
  // Q starts at 9, not 0, so a 0 read back can only come from FT_GetQueueStatus, whose result is
  // not checked.
  DWORD W = 0, Q = 9;
  FT_Write(H, Version, 2, &W);
  EXPECT_EQ(FT_Purge(H, FT_PURGE_RX), FT_OK);
  FT_GetQueueStatus(H, &Q);
  EXPECT_EQ(Q, 0u);
  FT_Close(H);
}

TEST_F(D2xx_Virtual, UnpluggedDeviceFailsItsCallsButClosesAndReturnsElsewhere) {
  FT_HANDLE H = Open("13ABCD0421234XA");
  Bus->Unplug(Bridge.A);
  DWORD Q = 0;
  EXPECT_NE(FT_GetQueueStatus(H, &Q), FT_OK);
  EXPECT_EQ(List().size(), 2u);
  EXPECT_EQ(FT_Close(H), FT_OK);
  // The device comes back only once the clock has moved 100 ms (100'000'000 ns); until then the
  // list still has two entries. When it returns, it is listed first.
  Bus->Replug(Bridge.A, 0, 100);
  EXPECT_EQ(List().size(), 2u);
  Clock.Advance(100'000'000);
  const auto L = List();
  ASSERT_EQ(L.size(), 3u);
  EXPECT_STREQ(L[0].SerialNumber, "13ABCD0421234XA");
  FT_Close(Open("13ABCD0421234XA"));
}

// A handle opened before an unplug reaches nothing once the device is back, as the
// driver's handle of a device that enumerated anew: its calls fail, the device is
// listed as not open, and a new open reaches it (the board answers its version).
// Plugging back without an unplug first is an unplug all the same.
TEST_F(D2xx_Virtual, AHandleOpenedBeforeAnUnplugStaysDeadWhenTheDeviceComesBack) {
  // Runs the same checks twice on one fixture. Each pass closes both handles at its end, so the
  // second pass opens a device that nothing holds.
  for (const bool Unplug_First : {true, false}) {
    SCOPED_TRACE(Unplug_First ? "unplugged, then plugged back" : "plugged back only");
    FT_HANDLE Old = Open("12ABA-07");
    if (Unplug_First) Bus->Unplug(Board);
    Bus->Replug(Board, 0, 500);
    // 500'000'000 ns is the 500 ms given to Replug, after which the board is listed again.
    Clock.Advance(500'000'000);
    const std::uint8_t Version[] = {19, 19};
    DWORD W = 0, Q = 0, R = 0;
    std::uint8_t Buf[4] = {};
    EXPECT_EQ(FT_Write(Old, Version, 2, &W), FT_IO_ERROR);
    EXPECT_EQ(FT_Read(Old, Buf, 1, &R), FT_IO_ERROR);
    EXPECT_EQ(FT_GetQueueStatus(Old, &Q), FT_IO_ERROR);
    EXPECT_EQ(FT_Purge(Old, FT_PURGE_RX), FT_IO_ERROR);
    const auto L = List();
    ASSERT_EQ(L.size(), 3u);
    EXPECT_STREQ(L[0].SerialNumber, "12ABA-07");
    EXPECT_EQ(L[0].Flags & 1, 0u) << "the dead handle does not hold the device";
    FT_HANDLE New = Open("12ABA-07");
    EXPECT_EQ(FT_Write(New, Version, 2, &W), FT_OK);
    EXPECT_EQ(FT_Read(New, Buf, 1, &R), FT_OK);
    EXPECT_EQ(R, 1u);
    EXPECT_EQ(Buf[0], Board->Version_Byte);
    EXPECT_EQ(FT_Write(Old, Version, 2, &W), FT_IO_ERROR) << "still dead beside the new one";
    // Closing a dead handle still succeeds, so its slot is given up.
    EXPECT_EQ(FT_Close(Old), FT_OK);
    EXPECT_EQ(FT_Close(New), FT_OK);
  }
}

TEST_F(D2xx_Virtual, ShortenedLengthenedAndOverstatedAnswers) {
  FT_HANDLE H = Open("12ABA-07");
  FT_SetTimeouts(H, 100, 100);
  // The answer is normally two bytes. Short_Next_Answer 1 cuts it to one, so a read of 2 ends at
  // the 100 ms timeout with R = 1. Extra_Next_Answer 3 makes it 2 + 3 = 5 bytes.
  // Queue_Status_Excess 10 makes the queue report 5 + 10 = 15, while a read of 8 still gets only
  // the 5 real bytes.
  const std::uint8_t Reset[] = {1, 3, 0x17};  // two answer bytes
  DWORD W = 0, R = 0, Q = 0;
  std::uint8_t Buf[8] = {};
  Board->Faults.Short_Next_Answer = 1;
  FT_Write(H, Reset, 3, &W);
  FT_Read(H, Buf, 2, &R);
  EXPECT_EQ(R, 1u);
  Board->Faults.Extra_Next_Answer = 3;
  Board->Faults.Queue_Status_Excess = 10;
  FT_Write(H, Reset, 3, &W);
  FT_GetQueueStatus(H, &Q);
  EXPECT_EQ(Q, 15u);
  FT_Read(H, Buf, 8, &R);
  EXPECT_EQ(R, 5u);
  FT_Close(H);
}

TEST_F(D2xx_Virtual, UnknownHandleIsRefused) {
  int Dummy = 0;
  DWORD Q = 0;
  // The address of a local was never returned by an open, so the bus refuses it instead of using
  // it.
  EXPECT_EQ(FT_GetQueueStatus(&Dummy, &Q), FT_INVALID_HANDLE);
  EXPECT_EQ(FT_Close(&Dummy), FT_INVALID_HANDLE);
}

TEST_F(D2xx_Virtual, ProgrammedFailureHitsTheNamedCallOnce) {
  Bus->Fail("FT_CreateDeviceInfoList", FT_IO_ERROR);
  // N starts at 9 to show that the failed call zeroes the count. The List() after it succeeds,
  // which shows the programmed failure hit only once.
  DWORD N = 9;
  EXPECT_EQ(FT_CreateDeviceInfoList(&N), FT_IO_ERROR);
  EXPECT_EQ(N, 0u);
  EXPECT_EQ(List().size(), 3u);
}

// libftdi1: needs an instrument on the bus.
TEST(D2xx_Libftdi, ListsAndOpensAPluggedInstrument) {
  TScoped_Backend Real(Make_Libftdi_Backend());
  DWORD N = 0;
  if (FT_CreateDeviceInfoList(&N) != FT_OK || N == 0) GTEST_SKIP() << "no FTDI device";
  std::vector<FT_DEVICE_LIST_INFO_NODE> L(N);
  ASSERT_EQ(FT_GetDeviceInfoList(L.data(), &N), FT_OK);
  const FT_DEVICE_LIST_INFO_NODE* Kel = nullptr;
  // The loop does not break, so Kel ends on the last entry that is not open and whose serial
  // starts with 12, 13 or 14. It points into L, which lives until the test ends.
  for (const auto& E : L)
    if (!(E.Flags & 1) && (!std::strncmp(E.SerialNumber, "12", 2) || !std::strncmp(E.SerialNumber, "13", 2) ||
                           !std::strncmp(E.SerialNumber, "14", 2)))
      Kel = &E;
  if (!Kel) GTEST_SKIP() << "no instrument";
  FT_HANDLE H = nullptr;
  ASSERT_EQ(FT_OpenEx(Kel->SerialNumber, FT_OPEN_BY_SERIAL_NUMBER, &H), FT_OK);
  EXPECT_EQ(FT_SetTimeouts(H, 1000, 1000), FT_OK);
  EXPECT_EQ(FT_SetLatencyTimer(H, 2), FT_OK);
  DWORD Q = 0, W = 0, R = 0;
  EXPECT_EQ(FT_GetQueueStatus(H, &Q), FT_OK);
  std::uint8_t Answer[2] = {};
  // A serial starting with 12 takes the version query. Serials starting with 13 or 14 go through
  // the MPSSE path.
  if (!std::strncmp(Kel->SerialNumber, "12", 2)) {
    const std::uint8_t Version = 19;  // the board answers one version byte
    // Both queues are purged first so bytes left over from an earlier user cannot be read as the
    // answer.
    EXPECT_EQ(FT_Purge(H, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
    EXPECT_EQ(FT_Write(H, &Version, 1, &W), FT_OK);
    EXPECT_EQ(FT_Read(H, Answer, 1, &R), FT_OK);
    EXPECT_EQ(R, 1u);
  } else {
    const std::uint8_t Bad = 0xAB;  // the MPSSE engine answers FA AB
    // The chip is reset before MPSSE is entered. It is reset again at the end, so the next user
    // finds it out of MPSSE mode.
    EXPECT_EQ(FT_SetBitMode(H, 0, FT_BITMODE_RESET), FT_OK);
    EXPECT_EQ(FT_SetBitMode(H, 0, FT_BITMODE_MPSSE), FT_OK);
    EXPECT_EQ(FT_Purge(H, FT_PURGE_RX), FT_OK);
    EXPECT_EQ(FT_Write(H, &Bad, 1, &W), FT_OK);
    EXPECT_EQ(FT_Read(H, Answer, 2, &R), FT_OK);
    EXPECT_EQ(R, 2u);
    EXPECT_EQ(Answer[0], 0xFA);
    EXPECT_EQ(Answer[1], 0xAB);
    FT_SetBitMode(H, 0, FT_BITMODE_RESET);
  }
  EXPECT_EQ(FT_Close(H), FT_OK);
}

}  // namespace
