// DSP program starts: the ADSP-21262 boots through the board FIFO (one load, or
// pieces under the holding program), the ADSP-21488/21489 over SPI; each entry point
// boots the program slot of its model with its table.
#include <cstring>

#include "bundle_maker.h"
#include "instrument/Analog.h"
#include "instrument/Sharc.h"
#include "instrument/Sharc_Bundle.h"
#include "instrument/ZKRB_Uti.h"
#include "state/Uti.h"
#include "test_sharc_tables_fixture.h"
#include "test_usb_fixture.h"
#include "tests/kept_values.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

constexpr std::uint32_t Base = 0x80180;

struct Defaults : Sharc_Tables_Test {
  using Sharc_Tables_Test::Set_Model_Defaults;
};

// The images of a test bundle into Code_Buffer and Sharc_Ofs_Pgm, as the start-up
// reads them.
void Install(const TBytes& Bundle, int Model) {
  Sharc_Bundle::TBundle_Content C;
  ASSERT_EQ(Sharc_Bundle::Parse_Bundle(Bundle.data(), Bundle.size(), Model, C), Sharc_Bundle::Bundle_Ok);
  Code_Buffer.assign(Code_Buffer_Size, 0);
  std::memcpy(Code_Buffer.data(), C.Images, C.L);
  for (std::size_t k = 0; k < 20; ++k) Sharc_Ofs_Pgm[k] = static_cast<Integer>(C.Ofs[k]);
}

// The holding page of the start-up: board load command of image 0 with its
// destination word set (J = P0 + 1544 payload bytes).
void Build_Holding_Page() {
  const std::uint32_t J = Bundle_Maker::Get_U32(Code_Buffer, 1536) + 1544;
  Bundle_Maker::Put_U32(Code_Buffer, 1540, Base);
  USB_Buffer_Locked_Pg.assign(4096, 0);
  USB_Buffer_Locked_Pg[0] = 5;
  USB_Buffer_Locked_Pg[1] = J & 0xFF;
  USB_Buffer_Locked_Pg[2] = static_cast<std::uint8_t>(J >> 8);
  std::memcpy(USB_Buffer_Locked_Pg.data() + 3, Code_Buffer.data(), J);
}

// Table words 1..N of Para_Sharc_Table as the DSP receives them.
std::vector<std::uint32_t> Table_Words(int N) {
  return {Para_Sharc_Table.begin() + 1, Para_Sharc_Table.begin() + 1 + N};
}

// ---------------------------------------------------------------------------
// ADSP-21262

class Start_21262 : public Usb_Test {
 protected:
  std::shared_ptr<D2xx::TVirtual_Board> Board;
  void Connect(int Model, std::vector<TBytes> Images = {}) {
    Board = Plug_Board("12ABA107", Model == 3000 ? "KEL3000" : "KEL3010");
    Defaults::Set_Model_Defaults(Model);
    Simul = false;
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    if (Images.empty())
      Install(Bundle_Maker::Make_Family_Bundle(Model, 40), Model);
    else {
      while (Images.size() < 7) Images.push_back(Images.back());  // every slot of the family
      Install(Bundle_Maker::Make_Bundle({Model, "ORVABIN_7.02.1", Images}), Model);
    }
    Build_Holding_Page();
    ZKRB_Uti::Reset_ZKRB_Board();
    Board->Messages.clear();
  }
  // The FIFO loads sent, as (byte count, destination word) of their head.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Loads() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> L;
    for (const auto& M : Board->Messages)
      if (M[0] == 5) L.emplace_back(Bundle_Maker::Get_U32(M, 3 + 1536), Bundle_Maker::Get_U32(M, 3 + 1540));
    return L;
  }
  static TBytes Image_With_Program(int Model, int Slot, std::size_t P_Bytes) {
    auto Prog = Bundle_Maker::Synthetic_Program(Model, Slot, 2);
    Prog.Program.resize(P_Bytes, 0x5A);
    return Bundle_Maker::Image(Model, Slot, Prog);
  }
};

TEST_F(Start_21262, EachEntryHoldsTheDspAndBootsItsSlotWithItsTable) {
  Connect(3010);
  const struct {
    const char* Name;
    int (*Start)();
    int Slot, N;
  } Cases[] = {
      {"Fkel", Sharc::Run_Sharc_Fkel, 2, 240},
      {"Gate_FFT", Sharc::Run_Sharc_Gate_FFT, 3, 32},
      {"Sound_Speed", Sharc::Run_Sharc_Sound_Speed, 4, 32},
      {"Fkel_MD", Sharc::Run_Sharc_Fkel_MD, 5, 32},
  };
  int Boots = 0;
  for (const auto& C : Cases) {
    Board->Messages.clear();
    EXPECT_EQ(C.Start(), 0) << C.Name;
    EXPECT_EQ(Board->Boot().Count, ++Boots) << C.Name;
    EXPECT_EQ(Board->Boot().Tag(), Bundle_Maker::Tag_Of(3010, C.Slot)) << C.Name;
    EXPECT_EQ(Board->Boot().Parameters, Table_Words(C.N)) << C.Name;
    // Hold, one load at the program's base, release: the DSP runs.
    ASSERT_EQ(Board->Messages.size(), 3u) << C.Name;
    EXPECT_EQ(Board->Messages[0], (TBytes{3, 0, 3, 0}));
    EXPECT_EQ(Loads(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{240, Base}})) << C.Name;
    EXPECT_EQ(Board->Messages[2], (TBytes{3, 0, 2, 0}));
    EXPECT_FALSE(Board->Dsp_Held());
  }
  // The running program's gate count and code, as the DSP reads them from its table.
  Sharc::Run_Sharc_Fkel();
  EXPECT_EQ(Board->Setup.Nb_Gates, Nb_Gates);
  EXPECT_EQ(Board->Setup.Measured_Data, Measured_Data);
  // The fixed-frequency program: two words, the frequency and 0.
  EXPECT_EQ(Sharc::Run_Sharc_Fixe_DDS(16000000), 0);
  EXPECT_EQ(Board->Boot().Tag(), Bundle_Maker::Tag_Of(3010, 1));
  EXPECT_EQ(Board->Boot().Parameters, (std::vector<std::uint32_t>{16000000, 0}));
}

// Program byte count P against the load limit: 3 + 1544 + P + 4N <= 4096 is one load.
TEST_F(Start_21262, ChunkedBootSendsTheEndOfTheProgramFirst) {
  using TLoads = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const struct {
    int Model;
    int (*Start)();
    std::size_t P;
    TLoads Expected;  // after the holding page: (n, destination) per piece
  } Cases[] = {
      // 2544 bytes, 24-word table: 4187 bytes; three pieces 1584.., 624.., 0..623.
      {3000, Sharc::Run_Sharc_Fkel, 2544, {{960, Base + 396}, {960, Base + 156}, {624, Base}}},
      // 1992 bytes: 1032..1991, 72..1031, 0..71.
      {3010, Sharc::Run_Sharc_Fkel, 1992, {{960, Base + 258}, {960, Base + 18}, {72, Base}}},
      // A multiple of 960: pieces of 960 only, the last one at the base.
      {3010, Sharc::Run_Sharc_Fkel, 1920, {{960, Base + 240}, {960, Base}}},
  };
  for (const auto& C : Cases) {
    TBytes Image = Image_With_Program(C.Model, 2, C.P);
    Connect(C.Model, {Image_With_Program(C.Model, 0, 240), Image, Image, Image, Image, Image});
    const auto Safe_Kernel = TBytes(Code_Buffer.begin(), Code_Buffer.begin() + 1536);
    ASSERT_EQ(C.Start(), 0);
    // Hold, board reset (hold, command 1), the holding page (destination: the base),
    // release, hold again.
    const auto Codes = Board->Message_Codes();
    EXPECT_EQ(TBytes(Codes.begin(), Codes.begin() + 6), (TBytes{3, 3, 1, 5, 3, 3}));
    TLoads Expected{{240, Base}};
    Expected.insert(Expected.end(), C.Expected.begin(), C.Expected.end());
    EXPECT_EQ(Loads(), Expected) << C.P;
    // Pieces before the last travel with the holding kernel.
    for (const auto& M : Board->Messages) {
      if (M[0] == 5 && Bundle_Maker::Get_U32(M, 3 + 1540) != Base) {
        EXPECT_EQ(TBytes(M.begin() + 3, M.begin() + 3 + 1536), Safe_Kernel);
      }
    }
    const auto& B = Board->Boot();
    EXPECT_EQ(B.Count, static_cast<int>(C.Expected.size()) + 1);
    EXPECT_EQ(B.Tag(), Bundle_Maker::Tag_Of(C.Model, 2));
    EXPECT_EQ(TBytes(B.Program.begin(), B.Program.begin() + static_cast<std::ptrdiff_t>(C.P)),
              TBytes(Image.begin() + 1544, Image.end()));
    EXPECT_EQ(B.Kernel, TBytes(Image.begin(), Image.begin() + 1536));
    EXPECT_EQ(B.Parameters, Table_Words(C.Model == 3000 ? 24 : 240));
    EXPECT_FALSE(Board->Dsp_Held());
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Board);
  }
}

TEST_F(Start_21262, ALoadOfExactly4096BytesGoesInOne) {
  // Fixed-frequency table, N = 2: 3 + 1544 + P + 8 = 4096 for P = 2541.
  for (const std::size_t P : {2541u, 2542u}) {
    TBytes Image = Image_With_Program(3010, 1, P);
    Connect(3010, {Image_With_Program(3010, 0, 240), Image});
    EXPECT_EQ(Sharc::Run_Sharc_Fixe_DDS(16000000), 0);
    EXPECT_EQ(Loads().size(), P == 2541 ? 1u : 4u) << P;  // page + 3 pieces
    EXPECT_EQ(Board->Boot().Parameters, (std::vector<std::uint32_t>{16000000, 0}));
    FTDI_USB::USB_Close(USB_Handle);
    Bus->Unplug(Board);
  }
}

TEST_F(Start_21262, SimulationBootsNothing) {
  Connect(3010);
  Simul = true;
  EXPECT_EQ(Sharc::Run_Sharc_Fixe_DDS(16000000), 0);
  EXPECT_EQ(Sharc::Load_Sharc_And_Execute(Sharc_Ofs_Pgm[2], Para_Sharc_Table), 0);
  EXPECT_TRUE(Board->Messages.empty());
}

TEST_F(Start_21262, FailedStartsLeaveTheDspHeld) {
  Connect(3010, {Image_With_Program(3010, 0, 240), Image_With_Program(3010, 1, 240), Image_With_Program(3010, 2, 2544)});
  // A table that cannot be built (the blocks are gone).
  Channels_Para_Fct.clear();
  EXPECT_EQ(Sharc::Run_Sharc_Fkel(), Sharc::Table_Error);
  EXPECT_TRUE(Board->Dsp_Held());
  EXPECT_TRUE(Loads().empty());
  // An image offset outside Code_Buffer, a table count beyond its array, a long
  // program without a holding page.
  Defaults::Set_Model_Defaults(3010);
  Sharc_Ofs_Pgm[3] = Code_Buffer_Size - 100;
  EXPECT_EQ(Sharc::Run_Sharc_Gate_FFT(), Sharc::Image_Error);
  const Integer Bad_Table[] = {5, 1, 2};
  EXPECT_EQ(Sharc::Load_Sharc_And_Execute(Sharc_Ofs_Pgm[2], Bad_Table), Sharc::Image_Error);
  USB_Buffer_Locked_Pg.clear();
  EXPECT_EQ(Sharc::Run_Sharc_Fkel(), Sharc::Image_Error);  // 2544 bytes: chunked
  EXPECT_TRUE(Loads().empty());
  EXPECT_TRUE(Board->Dsp_Held());
  EXPECT_EQ(Board->Boot().Count, 0);
}

// ---------------------------------------------------------------------------
// ADSP-21488 / ADSP-21489

// Model 3010, sequential multiplexer on channels 1 (10 gates, two profiles a run) and
// 3 (20 gates, one profile): the DSP's profiles of 10 + 6 and 20 + 6 bytes. After
// the last profile of a run (status bit 1) it makes none until the host has switched
// the board to the next channel and started it again (execute register with bit 10):
// the FIFO never holds profiles of two channels, which the host reads at one size.
TEST_F(Start_21262, SequentialMultiplexerWaitsForTheHostAtEachChannelChange) {
  TKept_Values Kept(Mpx_Mode, Execute_Reg, Channels_Para_Fct);
  Connect(3010);
  for (int Ch : {1, 3}) {
    Parameter::Write_Para_Slot(Ch, 13, Ch == 1 ? 10 : 20);
    Parameter::Write_Para_Slot(Ch, 31, 0);   // velocity
    Parameter::Write_Para_Slot(Ch, 113, 0);  // no de-aliasing
    Parameter::Write_Para_Slot(Ch, 51, Ch == 1 ? 2 : 1);
  }
  Mpx_Mode = 2 | 1 << 4 | 1 << 6;  // running, channels 1 and 3, first channel 1
  ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
  const auto Produced = [this](int Count) {
    const std::size_t Before = Board->Result_Bytes();
    Board->Produce(Count);
    return TBytes(Board->Results().begin() + static_cast<std::ptrdiff_t>(Before), Board->Results().end());
  };
  const auto Start_Next_Channel = [] {
    Execute_Reg = Analog::Make_Execute_Reg() + 0x400;
    Analog::Program_Exec_Reg();
  };
  // Channel 1's run: two profiles, the second asking for the next channel; then none.
  TBytes B = Produced(5);
  ASSERT_EQ(B.size(), 2u * 16);
  EXPECT_EQ(B[15], 0);
  EXPECT_EQ(B[31], 2);
  EXPECT_TRUE(Produced(3).empty());
  // The board written without the start bit: still none.
  Execute_Reg = Analog::Make_Execute_Reg();
  Analog::Program_Exec_Reg();
  EXPECT_TRUE(Produced(3).empty());
  // Started: channel 3's run of one profile, then it waits again.
  Start_Next_Channel();
  B = Produced(5);
  ASSERT_EQ(B.size(), 26u);
  EXPECT_EQ(B[25], 2);
  Start_Next_Channel();
  EXPECT_EQ(Produced(1).size(), 16u);
  // A sequence that starts with channel 3 (bits 16..19: the first channel minus 1)
  // starts the DSP on channel 3.
  Mpx_Mode = 2 | 1 << 4 | 1 << 6 | 2 << 16;
  ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
  EXPECT_EQ(Board->Setup.Channel, 3);
  EXPECT_EQ(Produced(1).size(), 26u);
}

class Start_2148x : public Usb_Test {
 protected:
  D2xx::TVirtual_Bridge Br{"13ABCD0421234X", "KEL4000"};
  void Connect(int Model) {
    Br = Model == 4000 ? Plug_Bridge() : Plug_Bridge("14ABCD1175678Y", "KEL5000");
    Defaults::Set_Model_Defaults(Model);
    Simul = false;
    ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
    Install(Bundle_Maker::Make_Family_Bundle(Model, 50), Model);
    Br.A->Writes.clear();
  }
  // The parameter area of a slot's image in Code_Buffer, as words.
  static std::vector<std::uint32_t> Area(int Slot, int W) {
    const std::size_t Ofs = static_cast<std::size_t>(Sharc_Ofs_Pgm[static_cast<std::size_t>(Slot)]);
    const std::size_t End = Ofs + 4 + Bundle_Maker::Get_U32(Code_Buffer, Ofs);
    std::vector<std::uint32_t> V;
    for (std::size_t i = End - 4 * static_cast<std::size_t>(W); i < End; i += 4)
      V.push_back(Bundle_Maker::Get_U32(Code_Buffer, i));
    return V;
  }
};

TEST_F(Start_2148x, Model4000EntriesBootTheirSlotWithTheTableInItsParameterArea) {
  Connect(4000);
  const struct {
    int (*Start)();
    int Slot, W;
  } Cases[] = {
      {Sharc::Run_Sharc_Fkel, 0, 2152},
      {Sharc::Run_Sharc_Gate_FFT, 1, 2152},
      {Sharc::Run_Sharc_Fkel_MD, 2, 2152},
      {Sharc::Run_Sharc_Sound_Speed, 3, 544},
  };
  int Boots = 0;
  for (const auto& C : Cases) {
    const auto Low_Before = Br.A->Low_History().size();
    EXPECT_EQ(C.Start(), 0);
    const auto& B = Br.A->Boot();
    EXPECT_EQ(B.Count, ++Boots);
    EXPECT_EQ(B.Tag(), Bundle_Maker::Tag_Of(4000, C.Slot));
    EXPECT_EQ(B.Parameters, Table_Words(C.W)) << C.Slot;
    EXPECT_EQ(Area(C.Slot, C.W), Table_Words(C.W));  // kept until the next start
    // reset, run, select, stream, deselect
    EXPECT_EQ(std::vector<std::uint8_t>(Br.A->Low_History().begin() + static_cast<std::ptrdiff_t>(Low_Before),
                                        Br.A->Low_History().end()),
              (std::vector<std::uint8_t>{0x09, 0x19, 0x11, 0x19}));
  }
  // The DSP knows its program's gate count and measured-data code from the table,
  // and its profiles have the size the host computes for them.
  Sharc::Run_Sharc_Fkel();
  EXPECT_EQ(Br.A->Setup.Nb_Gates, Nb_Gates);
  EXPECT_EQ(Br.A->Setup.Measured_Data, Measured_Data);
  Uti::Fixe_Nb_Bytes_By_Profile();
  EXPECT_EQ(Sharc_Nbytes_To_Read, Nb_Gates + 5);
  Br.A->Produce(2);
  Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
  EXPECT_EQ(Sharc::Read_Result_ADSP21488(), 2);
  TBytes Expected = Br.A->Producer(Br.A->Setup, 0), Second = Br.A->Producer(Br.A->Setup, 1);
  Expected.insert(Expected.end(), Second.begin(), Second.end());
  EXPECT_EQ(TBytes(Tmp_Profile_Data.begin(), Tmp_Profile_Data.begin() + static_cast<std::ptrdiff_t>(Expected.size())),
            Expected);
  EXPECT_EQ(Br.A->Result_Bytes(), 0u);
}

TEST_F(Start_2148x, Model5000BootsTwoSlotsAndSendsAPowerChangeOnce) {
  Connect(5000);
  KEL5000_Error_Flg = 0;
  KEL5000_Mod_Fct1 |= 16;  // the emission power changed
  Nb_Gates = 77;           // stored into the current channel's block by the start
  EXPECT_EQ(Sharc::Run_Sharc_Fkel(), 0);
  const auto& B = Br.A->Boot();
  EXPECT_EQ(B.Tag(), Bundle_Maker::Tag_Of(5000, 0));
  ASSERT_EQ(B.Parameters.size(), 8592u);
  EXPECT_EQ(B.Parameters[0] & 16, 16u);
  EXPECT_EQ(B.Parameters[16 + 16 * 8], 77u);  // gates of channel 1
  EXPECT_EQ(Br.A->Setup.Nb_Gates, 77);
  EXPECT_EQ(KEL5000_Error_Flg & 2, 2);
  EXPECT_EQ(KEL5000_Mod_Fct1 & 16, 0);
  EXPECT_EQ(Br.A->Low_History().back(), 0x39);
  EXPECT_EQ(Sharc::Run_Sharc_Gate_FFT(), 0);
  EXPECT_EQ(B.Tag(), Bundle_Maker::Tag_Of(5000, 1));
  EXPECT_EQ(B.Parameters[0] & 16, 0u);
  // No multi-dimensional or sound-speed program on model 5000.
  const int Count = B.Count;
  EXPECT_EQ(Sharc::Run_Sharc_Fkel_MD(), 0);
  EXPECT_EQ(Sharc::Run_Sharc_Sound_Speed(), 0);
  EXPECT_EQ(Sharc::Run_Sharc_Fixe_DDS(16000000), 0);
  EXPECT_EQ(B.Count, Count);
}

TEST_F(Start_2148x, AnImageWithoutRoomForTheTableIsNotBootedAndTheDspStaysInReset) {
  Connect(4000);
  // Slot 3 carries a 544-word area: the 2152-word Doppler table does not fit it.
  Sharc_Ofs_Pgm[0] = Sharc_Ofs_Pgm[3];
  EXPECT_EQ(Sharc::Run_Sharc_Fkel(), Sharc::Image_Error);
  Sharc_Ofs_Pgm[1] = -4;
  EXPECT_EQ(Sharc::Run_Sharc_Gate_FFT(), Sharc::Image_Error);
  EXPECT_EQ(Br.A->Boot().Count, 0);
  EXPECT_EQ(Br.A->Low_History().back(), 0x09);
}

// ---------------------------------------------------------------------------
// The modes of models 4000 and 5000 as the virtual DSP answers them, from the tables
// the host builds: each batch is the transport head (profile or cycle count), the
// profiles, padding to 16 bytes; a profile is its data, a u32 time stamp and the
// status byte.

class Modes_2148x : public Start_2148x {
 protected:
  // Sends one batch and returns it (the bytes the DSP queued for it).
  TBytes Batch(int Count = 1) {
    const std::size_t Before = Br.A->Result_Bytes();
    TBytes B = Br.A->Batch(Count);
    Br.A->Produce(Count);
    if (Br.A->Result_Bytes() == Before) B.clear();  // nothing sent
    return B;
  }
  static void Channel_Set(int Ch, int Gates, int Mpx_Profiles) {
    Parameter::Write_Para_Slot(Ch, 13, Gates);
    Parameter::Write_Para_Slot(Ch, 31, 0);   // velocity
    Parameter::Write_Para_Slot(Ch, 113, 0);  // no de-aliasing
    Parameter::Write_Para_Slot(Ch, 51, Mpx_Profiles);
  }
};

// Model 4000, sequential multiplexer on channels 1 (10 gates, two profiles a run) and
// 3 (20 gates, one profile): profiles of 10 + 5 and 20 + 5 bytes, in the order 1, 1,
// 3, 1, 1; status bit 1 on the last profile of each run.
TEST_F(Modes_2148x, Model4000SequentialMultiplexerChangesChannel) {
  Connect(4000);
  Channel_Set(1, 10, 2);
  Channel_Set(3, 20, 1);
  Mpx_Mode = 2 | 1 << 4 | 1 << 6;  // running, channels 1 and 3, first channel 1
  ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
  const struct {
    int Channel, Bytes, Status;
  } Expected[] = {{1, 15, 0}, {1, 15, 2}, {3, 25, 2}, {1, 15, 0}, {1, 15, 2}};
  for (const auto& E : Expected) {
    EXPECT_EQ(Br.A->Setup.Channel, E.Channel);
    const TBytes B = Batch();
    ASSERT_EQ(B.size(), static_cast<std::size_t>((1 + E.Bytes + 15) / 16 * 16));
    EXPECT_EQ(B[0], 1);
    EXPECT_EQ(B[static_cast<std::size_t>(E.Bytes)], E.Status);  // head byte + data + stamp, then status
  }
}

// Model 4000, simultaneous multiplexer on channels 1 (10 gates) and 3 (20 gates): a
// batch of two cycles is the head counting 2 cycles, then 15 + 25 + 15 + 25 bytes
// (81 with the head, padded to 96); both profiles of a cycle carry its time stamp.
TEST_F(Modes_2148x, Model4000SimultaneousMultiplexerSendsEveryChannelEachCycle) {
  Connect(4000);
  Channel_Set(1, 10, 1);
  Channel_Set(3, 20, 1);
  Mpx_Mode = 2 | 1 << 30 | 1 << 4 | 1 << 6;
  ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
  const TBytes B = Batch(2);
  ASSERT_EQ(B.size(), 96u);
  EXPECT_EQ(B[0], 2);
  const std::size_t Stamp_At[] = {1 + 10, 1 + 15 + 20, 1 + 40 + 10, 1 + 40 + 15 + 20};
  const std::uint32_t Cycle_Stamp[] = {0, 0, 10, 10};  // a millisecond a cycle, in 0.1 ms
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Bundle_Maker::Get_U32(B, Stamp_At[k]), Cycle_Stamp[k]) << k;
}

// Model 5000, channels 1 to 3 of group 1 acquired together with 100 gates: one
// profile is 3 x 100 data bytes, one time stamp and one status byte (305), after
// the 2-byte head: 307 bytes padded to 320. The host reads the same size.
TEST_F(Modes_2148x, Model5000GroupSendsItsChannelsInOneProfile) {
  Connect(5000);
  Current_Channel = 1;
  Current_Group = 1;
  Nb_Gates = 100;
  Measured_Data = 0;
  Aliasing_Ctrl_1 = 0;
  KEL5000_Mod_Fct1 = (KEL5000_Mod_Fct1 & ~15) | 1;
  KEL5000_Group_Mode[1] = 2;
  ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
  const TBytes B = Batch();
  ASSERT_EQ(B.size(), 320u);
  EXPECT_EQ(B[0], 1);
  Uti::Fixe_Nb_Bytes_By_Profile();
  EXPECT_EQ(Sharc_Nbytes_To_Read, 305);
  KEL5000_Mod_Fct1 &= ~15;
  KEL5000_Group_Mode[1] = 0;
}

// Model 5000, sequential mode on channels 1 (two profiles a run) and 3 (one): the
// runs of the table's channels with status bit 1 at the end of each.
TEST_F(Modes_2148x, Model5000SequentialMultiplexerChangesChannel) {
  Connect(5000);
  Current_Channel = 1;
  Nb_Gates = 10;
  Measured_Data = 0;
  Aliasing_Ctrl_1 = 0;
  Mpx_Nb_Profiles = 2;
  Channel_Set(3, 20, 1);
  KEL5000_Mod_Fct1 = (KEL5000_Mod_Fct1 & ~15) | 2;
  Mpx5000_Mode_1 = 1 | 4;
  Mpx_Mode = 2;
  ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
  const struct {
    int Channel, Bytes, Status;
  } Expected[] = {{1, 15, 0}, {1, 15, 2}, {3, 25, 2}, {1, 15, 0}};
  for (const auto& E : Expected) {
    EXPECT_EQ(Br.A->Setup.Channel, E.Channel);
    const TBytes B = Batch();
    ASSERT_EQ(B.size(), static_cast<std::size_t>((2 + E.Bytes + 15) / 16 * 16));
    EXPECT_EQ(B[static_cast<std::size_t>(1 + E.Bytes)], E.Status);  // 2-byte head, data, stamp, status
  }
  KEL5000_Mod_Fct1 &= ~15;
  Mpx_Mode = 0;
}

// A new program start holds the DSP in reset: the results of the program before
// are gone, and the time stamps run on from where they were.
TEST_F(Modes_2148x, RestartDropsOldResultsAndTheClockRunsOn) {
  for (int Model : {4000, 5000}) {
    SCOPED_TRACE(Model);
    Connect(Model);
    Nb_Gates = 10;
    Measured_Data = 0;
    Aliasing_Ctrl_1 = 0;
    Mpx_Mode = 0;
    if (Model == 5000) KEL5000_Mod_Fct1 &= ~15;
    Current_Channel = 1;
    // The reconfiguration stores the current channel's block before the start.
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
    const std::size_t Head = Model == 4000 ? 1 : 2;
    EXPECT_EQ(Bundle_Maker::Get_U32(Batch(), Head + 10), 0u);
    Batch();  // not read before the restart
    Nb_Gates = 20;
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    ASSERT_EQ(Sharc::Run_Sharc_Fkel(), 0);
    EXPECT_EQ(Br.A->Result_Bytes(), 0u);
    EXPECT_EQ(Bundle_Maker::Get_U32(Batch(), Head + 20), 20u);  // the third profile: 2 ms
    // Held in reset, the DSP makes nothing.
    ZKRB_Uti::Reset_ZKRB_Board();
    EXPECT_TRUE(Batch().empty());
  }
}

}  // namespace
