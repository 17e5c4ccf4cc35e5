// DSP result reading: the board's result FIFO of models 3000/3010 (blocks, raw IQ),
// the SPI port of models 4000/5000 (transport head, then the rest of the stream),
// time-outs, commands arriving while waiting, the model 5000 error heads, and
// amounts that do not fit the result frame.
#include <QApplication>
#include <algorithm>
#include <cstdlib>

#include "offscreen_app.h"
#include "instrument/Sharc.h"
#include "pack/Ny_Button.h"
#include "platform/vcl/Forms.h"
#include "state/Panels.h"
#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

TBytes Frame(std::size_t From, std::size_t N) {
  return {Tmp_Profile_Data.begin() + static_cast<std::ptrdiff_t>(From),
          Tmp_Profile_Data.begin() + static_cast<std::ptrdiff_t>(From + N)};
}

// Profiles Producer would deliver as numbers First .. First + Count - 1, back to back.
TBytes Profiles(const D2xx::TFrame_Producer& P, const D2xx::TDsp_Setup& S, int First, int Count) {
  TBytes All;
  for (int n = First; n < First + Count; ++n) {
    const TBytes B = P(S, n);
    All.insert(All.end(), B.begin(), B.end());
  }
  return All;
}

// Profiles of a fixed size, numbered in their first byte.
D2xx::TFrame_Producer Sized(std::size_t N) {
  return [N](const D2xx::TDsp_Setup&, int No) {
    TBytes B(N, static_cast<std::uint8_t>(0xA0 + No));
    B[0] = static_cast<std::uint8_t>(No);
    return B;
  };
}

class Result_Test : public Usb_Test {
 protected:
  void SetUp() override {
    Usb_Test::SetUp();
    Simul = false;
    Measured_Data = 0;
    Nstb = 16;
    Nprf = 100;
    Prf_Periode_us = 1000;
    Approx_TBP_us = 0;
    Max_Profile_In_FiFo = 19;
    Trigger_Mode = 0;
    Pre_Trigger_Nb_Profiles = 0;
    Timing_Jitter_Flag = 0;
    Mpx_Mode = 0;
    Mpx_Nb_Used_Channels = 1;
    KEL5000_Error_Flg = 0;
    Nb_IQ_Acqui_Max = 15000;
    Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
  }
  void TearDown() override {
    Application->SetPumpHook(nullptr);
    Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
    Usb_Test::TearDown();
  }
  // Every pump moves the clock on by Ms; at pump At the instrument gets its results.
  void Pump(int Ms, long At = -1, std::function<void()> Then = {}) {
    Application->SetPumpHook([this, Ms, At, Then](long Point) {
      Clock.Advance(static_cast<Int64>(Ms) * 1'000'000);
      if (Point == At && Then) Then();
    });
  }
};

TEST(Result_Timeouts, FromTheAcquisitionParameters) {
  const struct {
    int Md, Nstb, Nprf, Prf;
    std::int64_t Ms;
  } Cases[] = {
      {0, 16, 100, 1000, 1160},   // 2 x 116 x 5 x 1000 div 1000
      {0, 16, 100, 500, 1000},    // 580 raised to the minimum
      {4, 16, 100, 1000, 5000},   // sound speed
      {29, 16, 400, 1000, 2000},  // IQ: Nprf x 5 x period div 1000
  };
  for (const auto& C : Cases) {
    Measured_Data = C.Md, Nstb = C.Nstb, Nprf = C.Nprf, Prf_Periode_us = C.Prf;
    EXPECT_EQ(Sharc::Result_Timeout_21262_ms(), C.Ms) << C.Md << " " << C.Prf;
  }
  Approx_TBP_us = 2000000;
  EXPECT_EQ(Sharc::Result_Timeout_2148x_us(false), 10000000);
  Approx_TBP_us = 10000;
  EXPECT_EQ(Sharc::Result_Timeout_2148x_us(false), 5000000);
  EXPECT_EQ(Sharc::Result_Timeout_2148x_us(true), 2000000);
}

// ---------------------------------------------------------------------------
// Models 3000/3010

class Results_21262 : public Result_Test {
 protected:
  std::shared_ptr<D2xx::TVirtual_Board> Board = Plug_Board();
  // 41 gates: 41 data bytes, one pad byte, time stamp, free byte, status: 48 bytes.
  static constexpr int B = 48;
  void SetUp() override {
    Result_Test::SetUp();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    D2xx::TDsp_Setup S = Board->Setup;
    S.Nb_Gates = 41;
    Board->Run_Program(S);
    Board->Messages.clear();
  }
  TBytes Made(int First, int Count) const { return Profiles(Board->Producer, Board->Setup, First, Count); }
};

TEST_F(Results_21262, ReadsProfileAfterProfileUntilTheFifoIsEmpty) {
  ASSERT_EQ(D2xx::Dsp_Profile_Bytes(Board->Setup), B);
  Board->Produce(3);
  Timing_Jitter_Flag = 1;
  bool Clear = true;
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(B, 255, Clear), 3);
  EXPECT_TRUE(Clear);
  EXPECT_EQ(Timing_Jitter_Flag & 1, 0);
  EXPECT_EQ(Frame(0, 3 * B), Made(0, 3));
  // One status poll, one read command: the board sends the blocks one after another.
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{{4, 1}, {6, B, 0, 255}}));
  EXPECT_EQ(SX_Port_B & 0x20, 0);
}

TEST_F(Results_21262, StopsAtMaxProfileInFiFoAndReadsOneWhenAskedForOne) {
  Board->Produce(4);
  Max_Profile_In_FiFo = 2;
  bool Clear = true;
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(B, 255, Clear), 2);
  EXPECT_FALSE(Clear);
  EXPECT_EQ(Timing_Jitter_Flag & 1, 1);  // the host falls behind
  // Entered with Clear_FiFo_Flg False: exactly one profile, more still wait.
  Clear = false;
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(B, 255, Clear), 1);
  EXPECT_FALSE(Clear);
  EXPECT_EQ(Frame(0, B), Made(2, 1));
  Clear = true;
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(B, 255, Clear), 1);
  EXPECT_TRUE(Clear);
  EXPECT_EQ(Timing_Jitter_Flag & 1, 0);
  EXPECT_EQ(Frame(0, B), Made(3, 1));
}

TEST_F(Results_21262, RawIqComesInBlocksOf512) {
  Measured_Data = 29;
  Acqui_IQ_Nprf = 8;
  Board->Setup.Measured_Data = 29;
  const struct {
    int Bytes;
    std::size_t Amount;  // (Bytes div 512 + 1) x 512
  } Cases[] = {{1024, 1536}, {60006, 60416}};  // the second: 15000 values, beyond 30720 bytes
  for (const auto& C : Cases) {
    Board->Producer = Sized(static_cast<std::size_t>(C.Bytes));
    Board->Produce(1);
    Board->Messages.clear();
    Bus->Calls.clear();
    bool Clear = true;
    EXPECT_EQ(Sharc::Read_Result_ADSP21262(C.Bytes, 255, Clear), 8);
    EXPECT_TRUE(Clear);
    EXPECT_EQ(Board->Messages.back(), (TBytes{6, 0, 2, 255}));
    EXPECT_GE(Tmp_Profile_Data.size(), C.Amount);
    TBytes Expected = Sized(static_cast<std::size_t>(C.Bytes))(Board->Setup, static_cast<int>(&C - Cases));
    Expected.resize(C.Amount, 0);
    EXPECT_EQ(Frame(0, C.Amount), Expected);
    EXPECT_EQ(std::count(Bus->Calls.begin(), Bus->Calls.end(), "FT_Read 513"),
              static_cast<long>(C.Amount / 512));
  }
}

TEST_F(Results_21262, AmountsBeyondTheLimitsAreRefusedBeforeAnythingIsSent) {
  Measured_Data = 29;
  Board->Produce(1);
  bool Clear = true;
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(70000, 255, Clear), -203);  // more than 15000 values
  Measured_Data = 0;
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(4113, 255, Clear), -203);  // a block beyond the buffer
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(0, 255, Clear), -203);
  EXPECT_TRUE(Board->Messages.empty());
  EXPECT_EQ(Tmp_Profile_Data.size(), static_cast<std::size_t>(Tmp_Profile_Data_Size));
  EXPECT_EQ(Log.size(), 3u);
  EXPECT_FALSE(Sharc::Take_Result_Wait_Timed_Out());  // refused, not waited for
}

TEST_F(Results_21262, TimeOutAndNewCommand) {
  bool Clear = true;
  Pump(100);
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(B, 255, Clear), -203);  // 1160 ms passed
  EXPECT_TRUE(Log.empty());                                      // the FIFO wait does not log
  // The -203 came from the wait; taking that clears it.
  EXPECT_TRUE(Sharc::Take_Result_Wait_Timed_Out());
  EXPECT_FALSE(Sharc::Take_Result_Wait_Timed_Out());
  Board->Messages.clear();
  Pump(1, 3, [] { Execution_Code = 12; });
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(B, 255, Clear), -6);
  EXPECT_EQ(Board->Message_Codes(), TBytes(3, 4));  // polls only, no read
}

TEST_F(Results_21262, TheTriggerIsAwaitedWithoutTimeLimit) {
  Offscreen_App();
  auto Form = std::make_unique<TForm>();
  auto* Clear_All = new TNy_Button(Form.get());
  Clear_All->SetName("Btn_Recorder_ClearAll");
  Clear_All->SetParent(Form.get());
  Panels::Set_Host_Form(Form.get());

  Trigger_Mode = 2;
  Pump(100, 50, [this] { Board->Produce(1); });  // 5 s, far beyond the 1160 ms
  bool Clear = true;
  EXPECT_EQ(Sharc::Read_Result_ADSP21262(B, 255, Clear), 1);
  EXPECT_EQ(Frame(0, B), Made(0, 1));
  EXPECT_EQ(Clear_All->Caption(), "Clear and restart");
  Panels::Set_Host_Form(nullptr);
}

// ---------------------------------------------------------------------------
// Models 4000/5000

class Results_2148x : public Result_Test {
 protected:
  D2xx::TVirtual_Bridge Br{"13ABCD0421234X", "KEL4000"};
  void Connect(int Model) {
    Br = Model == 4000 ? Plug_Bridge() : Plug_Bridge("14ABCD1175678Y", "KEL5000");
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    Br.A->Run_Program(Br.A->Setup);
    Br.A->Writes.clear();
  }
  int Read(int Model) { return Model == 4000 ? Sharc::Read_Result_ADSP21488() : Sharc::Read_Result_ADSP21489(); }
  // The MPSSE reads sent: each one write (select, clock N bytes in, deselect).
  std::vector<int> Spi_Reads() const {
    std::vector<int> N;
    const std::uint8_t Sel = Kel_Model == 5000 ? 0x31 : 0x11, Run = Kel_Model == 5000 ? 0x39 : 0x19,
                       Dir = Kel_Model == 5000 ? 0x3B : 0x1B;
    for (const auto& W : Br.A->Writes)
      if (W.size() == 9 && W[3] == 0x28) {
        EXPECT_EQ(W, (TBytes{0x80, Sel, Dir, 0x28, W[4], W[5], 0x80, Run, Dir}));
        N.push_back((W[4] | W[5] << 8) + 1);
      }
    return N;
  }
};

TEST_F(Results_2148x, Model4000ThreeProfilesOf41Bytes) {
  Connect(4000);
  Sharc_Nbytes_To_Read = 41;
  Br.A->Producer = Sized(41);
  const TBytes Stream = Br.A->Batch(3);
  ASSERT_EQ(Stream.size(), 128u);
  Br.A->Produce(3);
  EXPECT_EQ(Read(4000), 3);
  // 3 x 41 + 1 = 124 raised to 128: the 4-byte head, then 124 bytes.
  EXPECT_EQ(Spi_Reads(), (std::vector<int>{4, 124}));
  EXPECT_EQ(Frame(0, 123), Profiles(Br.A->Producer, Br.A->Setup, 0, 3));
  EXPECT_EQ(Frame(0, 127), TBytes(Stream.begin() + 1, Stream.end()));  // stream bytes 1..127
  EXPECT_EQ(Br.A->Result_Bytes(), 0u);
}

TEST_F(Results_2148x, HeadsAndStreamLengthsByModelAndMode) {
  const struct {
    int Model, Md, B, Count, Tgc_Cells;
    std::vector<int> Reads;  // head, rest
    int Data;                // profile bytes at the start of the frame
    int Result;
  } Cases[] = {
      {4000, 29, 60, 1, 0, {4, 60}, 60, 1},         // 60 + 4 = 64
      {5000, 0, 30, 2, 0, {4, 60}, 60, 2},          // 60 + 2 = 62 -> 64
      {5000, 29, 36, 2, 0, {8, 120}, 72, 2},        // u16 count; 72 + 8 = 80 -> 128
      {5000, 34, 25, 1, 10, {4, 44}, 35, 1},        // 25 + 10 cells + 2 = 37 -> 48
  };
  for (const auto& C : Cases) {
    Connect(C.Model);
    Measured_Data = C.Md;
    Sharc_Nbytes_To_Read = C.B;
    Br.A->Setup.Measured_Data = C.Md;
    Br.A->Setup.Tgc_Cells = C.Tgc_Cells;
    Br.A->Producer = Sized(static_cast<std::size_t>(C.B + C.Tgc_Cells));
    Br.A->Produce(C.Count);
    EXPECT_EQ(Read(C.Model), C.Result) << C.Model << " " << C.Md;
    EXPECT_EQ(Spi_Reads(), C.Reads) << C.Model << " " << C.Md;
    EXPECT_EQ(Frame(0, static_cast<std::size_t>(C.Data)),
              Profiles(Br.A->Producer, Br.A->Setup, 0, C.Count))
        << C.Model << " " << C.Md;
    EXPECT_EQ(Br.A->Result_Bytes(), 0u);
    if (C.Tgc_Cells) {
      EXPECT_EQ(Tgc_Cells_On_Sharc, C.Tgc_Cells);
    }
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Br.A);
  }
}

TEST_F(Results_2148x, LongRawIqTransfersGrowTheFrameAndClockInUnderOneChipSelect) {
  Connect(5000);
  Measured_Data = 29;
  Sharc_Nbytes_To_Read = 4020;  // 1000 gates: 4 x 1000 + 20
  Br.A->Setup.Measured_Data = 29;
  Br.A->Producer = Sized(4020);
  Br.A->Produce(20);
  EXPECT_EQ(Read(5000), 20);
  // 20 x 4020 + 8 = 80408 raised to 80448: the 8-byte head, then 80440 bytes in
  // two clock-in commands (65536 + 14904).
  const TBytes Rest = {0x80, 0x31, 0x3B, 0x28, 0xFF, 0xFF, 0x28, 14903 & 0xFF, 14903 >> 8, 0x80, 0x39, 0x3B};
  EXPECT_EQ(Br.A->Writes.back(), Rest);
  EXPECT_EQ(Frame(0, 80400), Profiles(Br.A->Producer, Br.A->Setup, 0, 20));
  EXPECT_EQ(Br.A->Result_Bytes(), 0u);
}

TEST_F(Results_2148x, Model5000ErrorHeads) {
  Connect(5000);
  Sharc_Nbytes_To_Read = 30;
  KEL5000_Error_Flg = 3;  // refused before, just booted
  const struct {
    int Code, Result;
  } Cases[] = {{1, -205}, {2, -206}, {3, 0}};
  for (const auto& C : Cases) {
    Br.A->Writes.clear();
    Br.A->Produce_Error(C.Code);
    EXPECT_EQ(Read(5000), C.Result);
    EXPECT_EQ(Spi_Reads(), std::vector<int>{4});  // nothing more read
  }
  EXPECT_EQ(KEL5000_Error_Flg & 4, 0);
  // Profiles after a refusal right after a boot: a gate reduction is pending.
  Br.A->Producer = Sized(30);
  Br.A->Produce(1);
  EXPECT_EQ(Read(5000), 1);
  EXPECT_EQ(KEL5000_Error_Flg & 4, 4);
}

// The messages pumped while waiting outlast the time-out (the operator takes 3 s to
// answer a question) and the DSP delivered meanwhile: the profile is read, no
// time-out is logged. A DSP that stays silent still times out.
TEST_F(Results_2148x, APumpLongerThanTheTimeOutIsNoTimeOut) {
  for (const int Model : {4000, 5000}) {
    Connect(Model);
    Log.clear();
    Sharc_Nbytes_To_Read = 20;
    Br.A->Producer = Sized(20);
    Pump(Model == 4000 ? 6000 : 3000, 1, [&] { Br.A->Produce(1); });
    EXPECT_EQ(Read(Model), 1) << Model;
    EXPECT_FALSE(Sharc::Take_Result_Wait_Timed_Out());
    EXPECT_TRUE(Log.empty()) << Log[0].second;
    Pump(Model == 4000 ? 6000 : 3000);
    EXPECT_EQ(Read(Model), -203) << Model;
    EXPECT_TRUE(Sharc::Take_Result_Wait_Timed_Out());
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Br.A);
  }
}

TEST_F(Results_2148x, SimultaneousMultiplexingCountsEveryChannel) {
  Connect(4000);
  Kel_Model = 4000;
  Mpx_Mode = 2 | (1 << 30);
  Mpx_Nb_Used_Channels = 3;
  Sharc_Nbytes_To_Read = 20;
  Br.A->Producer = Sized(20);
  Br.A->Produce(2);
  EXPECT_EQ(Read(4000), 6);
}

TEST_F(Results_2148x, CountsBeyondTheFrameAreRefused) {
  const struct {
    int Model, B;
    TBytes Head;
  } Cases[] = {{4000, 8000, {255, 0, 0, 0}}, {5000, 30000, {200, 0, 0, 0}}};
  for (const auto& C : Cases) {
    Connect(C.Model);
    Log.clear();
    Sharc_Nbytes_To_Read = C.B;
    Br.A->Queue_Result(C.Head);
    EXPECT_EQ(Read(C.Model), -203);
    EXPECT_FALSE(Sharc::Take_Result_Wait_Timed_Out());  // refused, not waited for
    EXPECT_EQ(Spi_Reads(), std::vector<int>{4});
    EXPECT_EQ(Log.size(), 1u);
    EXPECT_EQ(Tmp_Profile_Data.size(), static_cast<std::size_t>(Tmp_Profile_Data_Size));
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Br.A);
  }
}

TEST_F(Results_2148x, TimeOutNewCommandAndTriggerWait) {
  const struct {
    int Model;
    // A poll, then a pump of 1 s, until a poll finds the line not ready once the
    // time-out has passed: polls at 0, 1, ..., 5 s (4000) or 0, 1, 2 s (5000).
    std::int64_t Polls;
    const char* Text;
  } Cases[] = {{4000, 6, "In Read_Result_ADSP21488 at line 1384"},
               {5000, 3, "In Read_Result_ADSP21489 at line 2092"}};
  for (const auto& C : Cases) {
    Connect(C.Model);
    Log.clear();
    Pump(1000);
    EXPECT_EQ(Read(C.Model), -203);
    EXPECT_TRUE(Sharc::Take_Result_Wait_Timed_Out());
    EXPECT_TRUE(Logged(-203, C.Text));
    EXPECT_EQ(std::count(Br.A->Writes.begin(), Br.A->Writes.end(), TBytes{0x81}), C.Polls);
    Pump(1, 4, [] { Execution_Code = 11; });
    EXPECT_EQ(Read(C.Model), -6);
    Execution_Code = 0;
    EXPECT_TRUE(Spi_Reads().empty());
    // Waiting for the trigger: no time limit.
    Trigger_Mode = 2;
    Sharc_Nbytes_To_Read = 20;
    Br.A->Producer = Sized(20);
    Pump(1000, 30, [&] { Br.A->Produce(1); });
    EXPECT_EQ(Read(C.Model), 1);
    Trigger_Mode = 0;
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Br.A);
  }
}

}  // namespace
