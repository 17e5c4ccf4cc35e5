// The virtual instruments boot the images of test bundles the way the DSPs do: the
// ADSP-21262 from the board FIFO (one load, or pieces under the holding kernel), the
// ADSP-21488/21489 from the MPSSE stream on their SPI port.
#include "bundle_maker.h"
#include "instrument/ZKRB_Uti.h"
#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

constexpr std::uint32_t Base = 0x80180;

// Sends a board FIFO load of Payload.
void Load(const TBytes& Payload) {
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  std::copy(Payload.begin(), Payload.end(), USB_Bytes_Buffer.begin() + 3);
  ASSERT_EQ(ZKRB_Uti::Load_Code_In_FiFo(static_cast<int>(Payload.size()) + 3), 0);
}
void Hold(bool On) {
  SX_Port_A = On ? (SX_Port_A | 1) : (SX_Port_A & ~1);
  ZKRB_Uti::Write_SX_Port("A", static_cast<Byte>(SX_Port_A), false);
}
// Head of a 21262 boot payload: kernel, byte count, destination word.
TBytes Head(const TBytes& Kernel, std::uint32_t N, std::uint32_t Dest) {
  TBytes P(Kernel.begin(), Kernel.begin() + 1536);
  P.resize(1544);
  Bundle_Maker::Put_U32(P, 1536, N);
  Bundle_Maker::Put_U32(P, 1540, Dest);
  return P;
}
void Append_Words(TBytes& P, const std::vector<std::uint32_t>& W) {
  for (auto V : W) {
    P.resize(P.size() + 4);
    Bundle_Maker::Put_U32(P, P.size() - 4, V);
  }
}

class Boot_21262 : public Usb_Test {
 protected:
  std::shared_ptr<D2xx::TVirtual_Board> Board = Plug_Board();
  void SetUp() override {
    Usb_Test::SetUp();
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    ZKRB_Uti::Reset_ZKRB_Board();
  }
};

TEST_F(Boot_21262, SingleLoadBootsTheProgramWithItsTable) {
  const auto Prog = Bundle_Maker::Synthetic_Program(3010, 2, 40);
  TBytes P = Head(Prog.Kernel, static_cast<std::uint32_t>(Prog.Program.size()), Base);
  P.insert(P.end(), Prog.Program.begin(), Prog.Program.end());
  Append_Words(P, {11, 22, 33});
  Hold(true);
  Load(P);
  EXPECT_EQ(Board->Boot().Count, 0);
  Hold(false);
  const auto& B = Board->Boot();
  EXPECT_EQ(B.Count, 1);
  EXPECT_FALSE(B.Error);
  EXPECT_EQ(B.Tag(), Bundle_Maker::Tag_Of(3010, 2));
  EXPECT_EQ(B.Program, Prog.Program);
  EXPECT_EQ(B.Parameters, (std::vector<std::uint32_t>{11, 22, 33}));
  EXPECT_TRUE(Board->Fifo().empty());
}

TEST_F(Boot_21262, PiecesUnderTheHoldingKernelRebuildTheProgram) {
  // A 1992-byte program goes as bytes 1032..1991 (destination + 258 words), then
  // 72..1031 (+ 18), then 0..71 (+ 0) with the program's own kernel and the table.
  const auto Safe = Bundle_Maker::Synthetic_Program(3010, 0, 30);
  const auto Prog = Bundle_Maker::Synthetic_Program(3010, 2, 332);
  ASSERT_EQ(Prog.Program.size(), 1992u);
  TBytes Page = Head(Safe.Kernel, static_cast<std::uint32_t>(Safe.Program.size()), Base);
  Page.insert(Page.end(), Safe.Program.begin(), Safe.Program.end());
  Load(Page);
  Hold(false);
  Hold(true);
  EXPECT_EQ(Board->Boot().Tag(), Bundle_Maker::Tag_Of(3010, 0));  // the holding program runs
  const struct {
    std::uint32_t From, N;
    bool Last;
  } Pieces[] = {{1032, 960, false}, {72, 960, false}, {0, 72, true}};
  for (const auto& Pc : Pieces) {
    TBytes P = Head(Pc.Last ? Prog.Kernel : Safe.Kernel, Pc.N, Base + Pc.From / 4);
    P.insert(P.end(), Prog.Program.begin() + Pc.From, Prog.Program.begin() + Pc.From + Pc.N);
    if (Pc.Last) Append_Words(P, {7, 8});
    Load(P);
    Hold(false);
    if (!Pc.Last) Hold(true);
  }
  const auto& B = Board->Boot();
  EXPECT_EQ(B.Count, 4);
  EXPECT_EQ(B.Tag(), Bundle_Maker::Tag_Of(3010, 2));
  EXPECT_EQ(TBytes(B.Program.begin(), B.Program.begin() + 1992), Prog.Program);
  EXPECT_EQ(B.Kernel, Prog.Kernel);
  EXPECT_EQ(B.Parameters, (std::vector<std::uint32_t>{7, 8}));
}

// Only a measuring program fills the result FIFO, and putting the DSP into reset
// empties it: the next program's results are never read behind the old ones.
TEST_F(Boot_21262, ResultsComeFromTheRunningMeasuringProgramOnly) {
  auto Boot = [&](int Slot, const std::vector<std::uint32_t>& Table) {
    const auto Prog = Bundle_Maker::Synthetic_Program(3010, Slot, 40);
    TBytes P = Head(Prog.Kernel, static_cast<std::uint32_t>(Prog.Program.size()), Base);
    P.insert(P.end(), Prog.Program.begin(), Prog.Program.end());
    Append_Words(P, Table);
    Hold(true);
    Load(P);
    Hold(false);
  };
  Board->Produce(1);  // held since the board reset
  EXPECT_EQ(Board->Result_Bytes(), 0u);
  std::vector<std::uint32_t> Table(32, 0);
  Table[3] = 10, Table[7] = 4, Table[15] = 40;  // multi-dimensional: 10 gates, code 40
  Boot(5, Table);
  Board->Produce(2);
  ASSERT_EQ(D2xx::Dsp_Profile_Bytes(Board->Setup), 2 * 10 + 6);
  EXPECT_EQ(Board->Result_Bytes(), 2u * 26);
  Hold(true);
  EXPECT_EQ(Board->Result_Bytes(), 0u);
  Board->Produce(1);
  EXPECT_EQ(Board->Result_Bytes(), 0u);
  Boot(1, {16000000, 0});  // the fixed-frequency program measures nothing
  Board->Produce(1);
  EXPECT_EQ(Board->Result_Bytes(), 0u);
}

// The Doppler program with the sequential multiplexer running (word 20 bit 1)
// takes each included channel's profiles per step (word 21 of its block), raises
// status bit 1 on the run's last profile and goes on with the next included channel
// and its own gate count, once the host has started it (execute register, bit 10).
TEST_F(Boot_21262, MultiplexedDopplerProgramAsksForTheNextChannel) {
  const auto Prog = Bundle_Maker::Synthetic_Program(3010, 2, 40);
  TBytes P = Head(Prog.Kernel, static_cast<std::uint32_t>(Prog.Program.size()), Base);
  P.insert(P.end(), Prog.Program.begin(), Prog.Program.end());
  std::vector<std::uint32_t> Table(240, 0);
  const std::uint32_t Mpx = 2 | 1 << 4 | 1 << 6;  // running, channels 1 and 3, first channel 1
  for (int b = 0; b < 10; ++b) Table[24 * b + 20] = Mpx;
  Table[3] = 10, Table[21] = 2;            // channel 1: 10 gates, 2 profiles per step
  Table[48 + 3] = 20, Table[48 + 21] = 3;  // channel 3: 20 gates, 3 profiles per step
  Append_Words(P, Table);
  Hold(true);
  Load(P);
  Hold(false);
  // Profiles of 10 + 6 and 20 + 6 bytes, the status byte last.
  const std::vector<std::pair<std::size_t, int>> Expected = {{16, 0}, {16, 2}, {26, 0}, {26, 0}, {26, 2}, {16, 0}, {16, 2}};
  // Each run, then nothing until the host's start of the next channel (board command
  // 15 with the execute register's bit 10).
  const TBytes Start_Next = {15, 8, 0x00, 0x04};
  for (int Run = 0; Run < 3; ++Run) {  // the runs of channels 1, 3 and 1
    Board->Produce(static_cast<int>(Expected.size()));
    Board->On_Write(Start_Next.data(), Start_Next.size());
  }
  const TBytes& R = Board->Results();
  std::vector<std::pair<std::size_t, int>> Got;
  for (std::size_t At = 0, k = 0; k < Expected.size() && At < R.size(); ++k) {
    const std::size_t Size = Expected[k].first;
    if (At + Size > R.size()) break;
    Got.push_back({Size, R[At + Size - 1]});
    At += Size;
  }
  EXPECT_EQ(Got, Expected);
  std::size_t Total = 0;
  for (const auto& E : Expected) Total += E.first;
  EXPECT_EQ(R.size(), Total);
}

TEST_F(Boot_21262, PayloadLongerThanTheFifoIsRefused) {
  Load(TBytes(4000, 1));
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  EXPECT_EQ(ZKRB_Uti::Load_Code_In_FiFo(3 + 200), -1);  // 4200 bytes would not fit
}

TEST_F(Usb_Test, SpiStreamBootsTheBridgeModels) {
  for (const int Model : {4000, 5000}) {
    const auto Br = Model == 4000 ? Plug_Bridge() : Plug_Bridge("14ABCD1175678Y", "KEL5000");
    FTDI_USB::Choice_Panel.Open_Panel = [] { Exit_Panel = 1; };
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    const int Slot = Model == 4000 ? 3 : 1;
    const int W = Model == 4000 ? 544 : 8592;
    const auto Prog = Bundle_Maker::Synthetic_Program(Model, Slot, 50);
    TBytes Image = Bundle_Maker::Image(Model, Slot, Prog);
    Bundle_Maker::Put_U32(Image, Image.size() - 4, 0x12345678);  // last parameter word
    const std::uint8_t Dir = Model == 5000 ? 0x3B : 0x1B, Run = Model == 5000 ? 0x39 : 0x19,
                       Sel = Model == 5000 ? 0x31 : 0x11;
    auto Low = [&](std::uint8_t V) {
      const std::uint8_t C[] = {0x80, V, Dir};
      FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, C, 3);
    };
    Low(0x09);
    Low(Run);
    Low(Sel);
    FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Image.data() + 4, static_cast<int>(Image.size() - 4));
    Low(Run);
    const auto& B = Br.A->Boot();
    EXPECT_EQ(B.Count, 1) << Model;
    EXPECT_EQ(B.Tag(), Bundle_Maker::Tag_Of(Model, Slot));
    EXPECT_EQ(B.Kernel, Prog.Kernel);
    ASSERT_EQ(B.Parameters.size(), static_cast<std::size_t>(W));
    EXPECT_EQ(B.Parameters.back(), 0x12345678u);
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Br.A);
    Bus->Unplug(Br.B);
  }
}

TEST_F(Usb_Test, BridgeAnswersDataInAndPins) {
  const auto Br = Plug_Bridge();
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  std::uint8_t Pins = 0;
  const std::uint8_t Read_Low[] = {0x81};
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Read_Low, 1);
  FTDI_USB::USB_Read(USB_Handle, &Pins, 1);
  EXPECT_EQ(Pins & 0x40, 0x40);  // nothing waits: data ready high
  Br.A->Queue_Result({9, 8, 7});
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Read_Low, 1);
  FTDI_USB::USB_Read(USB_Handle, &Pins, 1);
  EXPECT_EQ(Pins & 0x40, 0);
  const std::uint8_t In[] = {0x28, 0x03, 0x00};  // 4 bytes in
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, In, 3);
  std::uint8_t Got[4] = {};
  FTDI_USB::USB_Read(USB_Handle, Got, 4);
  EXPECT_EQ(TBytes(Got, Got + 4), (TBytes{9, 8, 7, 0}));
}

}  // namespace
