// Start-up: connection or simulation, the configuration, the firmware bundle, the
// board software and PLD signature, the model's controls and limits.
#include <cstring>

#include "test_kel_init_fixture.h"

using namespace Orva_Data;

namespace {

// The signature's version field is taken as exactly seven bytes, so zero bytes count and a
// signature that was never built compares equal to seven '\0' characters.
std::string Version_Text(const TPld_Signature_2032E& S) { return std::string(S.Pld_Version, 7); }

TEST_F(Kel_Init_Test, WithoutInstrumentTheRunSimulatesAModel5000) {
  // The marker written into Code_Buffer[0] lets the test see later that Initialize_General loaded
  // nothing into the code buffer on the simulation path.
  Code_Buffer[0] = 0x5A;
  ASSERT_EQ(Kel_Init::Fixe_Simul_And_Ini_USB(), Kel_Init::Usb_Simulation);
  EXPECT_TRUE(Simul);
  EXPECT_EQ(KEL_Info, "Simul");
  EXPECT_EQ(Kel_Info_SN, "");
  EXPECT_EQ(Orva_Bin_File_Name, "");
  EXPECT_EQ(Orva_Cfg_File_Name, "ORVACFG_7021.BIN");
  EXPECT_TRUE(Log.empty());

  // Setting both the simulated and the current model to 5000 before Initialize_General is what
  // puts the model into the configuration file name checked next.
  Kel_Model_Simul = Kel_Model = 5000;
  ASSERT_EQ(Kel_Init::Initialize_General(), Kel_Init::Init_Ok);
  EXPECT_EQ(Orva_Cfg_File_Name, "ORVACFG_KEL5000__7021.BIN");
  EXPECT_EQ(Window->Caption(), "ORVA Simul");
  EXPECT_EQ(Code_Buffer[0], 0x5A);  // no bundle read
  EXPECT_EQ(Version_Text(Pld_Signature), "14SIMUL");
  EXPECT_EQ(Version_Text(Pld_Hard_Signature), std::string(7, '\0'));  // no signature built
  EXPECT_EQ(Nb_Max_Channels, 16);
  EXPECT_EQ(Btn_Max["Btn_Acqui_IQ_Nprf"], 30700);
  EXPECT_FALSE(Main_Initialize);
  EXPECT_FALSE(Initialize_In_Progress);
  EXPECT_EQ(Loads, 1);
  EXPECT_EQ(Probe_Loads, 1);
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(Log.empty());
  // The channel selectors list the sixteen channels.
  auto* Combo = Find<TComboBox>("Combo_Mpx_First_Channel");
  ASSERT_EQ(Combo->Items()->Count(), 16);
  EXPECT_EQ(Combo->Items()->Strings(15), "16");
  EXPECT_EQ(Combo->DropDownCount(), 16);
  EXPECT_EQ(Find<TComboBox>("Combo_Mpx_Ch_Copy_Para")->ItemIndex(), 0);
  EXPECT_EQ(Find<TComboBox>("Combo_CurveColor")->DropDownCount(), 8);  // only its items
}

// Per instrument: the bundle it needs, the signature it ends with, its limits.
struct TInstrument_Case {
  const char* Desc;
  const char* Serial;
  // Family_21262 picks how the instrument is plugged (a board with board version "12ABA1C", or
  // channel A of a bridge) and which bundle layout is built, the 21262 one carrying a 3072-byte
  // filter table before its offset table.
  bool Family_21262;
  const char* Bundle_Name;
  const char* Cfg_Name;
  const char* Signature_Version;
  // The expected signature bytes come from the serial's digits; see the model 4000 example above
  // the instantiation.
  int SN_Low, SN_High;
  int Channels, IQ_Max, AD_Vmax, Compute_Time_us;
  const char* EmiRec_Caption;
};

// Parameterised over TInstrument_Case, so each model runs the same start-up checks with its own
// expected names, limits and signature.
class Instrument_Start : public Kel_Init_Test, public ::testing::WithParamInterface<TInstrument_Case> {};

TEST_P(Instrument_Start, ConnectsReadsTheBundleAndIdentifiesTheBoard) {
  const TInstrument_Case& C = GetParam();
  std::shared_ptr<D2xx::TVirtual_Board> Board;
  std::shared_ptr<D2xx::TVirtual_Bridge_A> Bridge;
  // The board path keeps its TVirtual_Board for the reset and TGC checks; the bridge path keeps
  // only its A side for the pin check.
  if (C.Family_21262)
    Board = Plug_Board(C.Desc, "12ABA1C", C.Serial);
  else
    Bridge = Plug_Bridge(C.Desc, C.Serial).A;
  // The bundle bytes are kept so that the offset table and the images Start takes can be compared
  // byte for byte.
  const auto Bytes = Bundle(C.Family_21262);
  Write_Program_File(C.Bundle_Name, Bytes);

  // Everything after this reads the globals and controls the start-up left behind; a failed start
  // stops the test here.
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  EXPECT_FALSE(Simul);
  EXPECT_EQ(Orva_Cfg_File_Name, C.Cfg_Name);
  EXPECT_EQ(Version_Text(Pld_Hard_Signature), C.Signature_Version);
  EXPECT_EQ(Pld_Hard_Signature.SN_Low, C.SN_Low);
  EXPECT_EQ(Pld_Hard_Signature.SN_High, C.SN_High);
  EXPECT_EQ(Window->Caption(), "ORVA " + KEL_Info);
  EXPECT_EQ(Nb_Max_Channels, C.Channels);
  EXPECT_EQ(Nb_IQ_Acqui_Max, C.IQ_Max);
  EXPECT_EQ(AD_Vmax, C.AD_Vmax);
  EXPECT_EQ(ADSP_Compute_Time_us, C.Compute_Time_us);
  EXPECT_EQ(Btn_Max["Btn_Acqui_IQ_Nprf"], C.IQ_Max);
  EXPECT_EQ(Find<TNy_Button>("Btn_EmiRec")->Caption(), C.EmiRec_Caption);
  EXPECT_EQ(Find<TComboBox>("Combo_Mpx_First_Channel")->Items()->Count(), C.Channels);
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(Log.empty());
  // The offset table and the images as the bundle holds them.
  const std::size_t Table = C.Family_21262 ? 16 + 3072 : 16;
  EXPECT_EQ(Sharc_Ofs_Pgm[0], 0);
  // Offset-table entry 1 is read as a 24-bit little-endian value from table bytes 4..6, while
  // entry 0 must be zero.
  EXPECT_EQ(Sharc_Ofs_Pgm[1], static_cast<Integer>(Bytes[Table + 4] | Bytes[Table + 5] << 8 | Bytes[Table + 6] << 16));
  if (C.Family_21262) {
    ASSERT_EQ(Ispac_All_Filters_Bin_Table.size(), 3072u);
    EXPECT_EQ(Ispac_All_Filters_Bin_Table[1], '1');
    // The board must be left with its DSP held, and each of its ten channels must have received a
    // full 2048-byte TGC memory.
    EXPECT_TRUE(Board->Dsp_Held());  // board reset
    for (int Ch = 0; Ch < 10; ++Ch) EXPECT_EQ(Board->Tgc(Ch).size(), 2048u);  // every TGC memory loaded
    // Holding page: program of 12 bytes, n = 12 + 1536 + 8 = 1556 = $614; destination
    // word $80180 at image byte 1540.
    EXPECT_EQ(USB_Buffer_Locked_Pg[0], 5);
    EXPECT_EQ(USB_Buffer_Locked_Pg[1], 0x14);
    EXPECT_EQ(USB_Buffer_Locked_Pg[2], 0x06);
    // Image bytes start at table offset 84 and sit three bytes further on in the holding page,
    // behind the page's header bytes.
    EXPECT_EQ(USB_Buffer_Locked_Pg[3 + 100], Bytes[Table + 84 + 100]);
    EXPECT_EQ(USB_Buffer_Locked_Pg[3 + 1540], 0x80);
    EXPECT_EQ(USB_Buffer_Locked_Pg[3 + 1541], 0x01);
    EXPECT_EQ(USB_Buffer_Locked_Pg[3 + 1542], 0x08);
    EXPECT_EQ(USB_Buffer_Locked_Pg[3 + 1555], Bytes[Table + 84 + 1555]);
    // The byte just past the 1556 counted bytes stays zero, so nothing beyond the stated length is
    // copied.
    EXPECT_EQ(USB_Buffer_Locked_Pg[3 + 1556], 0);
    EXPECT_EQ(Bus->Setup_Calls().back(), "FT_SetTimeouts 1000 1000");
  } else {
    // On the bridge path the check moves to Code_Buffer and to the bridge's low pin value instead
    // of the holding page.
    EXPECT_EQ(Code_Buffer[2999], 0xA5);
    EXPECT_EQ(Bridge->Low_Value(), 0x09);  // DSP held, deselected
  }
}

// Model 4000 with serial digits "300": 300 = $12C, low byte 44, high byte 1.
INSTANTIATE_TEST_SUITE_P(
    Models, Instrument_Start,
    ::testing::Values(
        TInstrument_Case{"KEL3010", "12ABA107", true, "ORVA21262_7021.BIN", "ORVA3010_07_7021_CFG.BIN", "12ABA1C", 7, 0,
                         10, 15000, 2048, 10, "No emission on Probe In/Out"},
        TInstrument_Case{"KEL4000", "13ABCD3001234X", false, "ORVA21488_7021.BIN", "ORVA4000_300_7021_CFG.BIN",
                         "13ABCD.", 44, 1, 4, 15000, 2048, 10, "No emission"},
        TInstrument_Case{"KEL5000", "14ABCD0421234X", false, "ORVA21489_7021.BIN", "ORVA5000_042_7021_CFG.BIN",
                         "14ABCD.", 42, 0, 16, 30700, 8192, 2000, "No emission"}));

TEST_F(Kel_Init_Test, Model4000HidesTheChannelsItHasNot) {
  Plug_Bridge("KEL4000", "13ABCD3001234X");
  Write_Program_File("ORVA21488_7021.BIN", Bundle(false));
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  // Channels 1..4 stay visible on model 4000, and channels 5..10 are hidden.
  EXPECT_TRUE(Find<TNy_Button>("Btn_Select_CH4")->Visible());
  for (int Ch = 5; Ch <= 10; ++Ch) EXPECT_FALSE(Find<TNy_Button>("Btn_Select_CH" + std::to_string(Ch))->Visible());
  // Lbl_Overlapped 5 pixels below Btn_Resolution_mm_2 (top 100, height 40).
  EXPECT_EQ(Find<TLabel>("Lbl_Overlapped")->Top(), 145);
  // These clock values are the ones the model 4000 start-up sets: 25000 / 17 for the TGC latch,
  // and 34 as the A/D divider.
  EXPECT_EQ(Freq_Latch_Tgc_kHz, 25000.0 / 17.0);
  EXPECT_EQ(Div_Freq_AD, 34);
}

// Board software byte: $45 "4.5" accepted, $44 "4.4" simulation with result 1, $46
// refused with -9.
TEST_F(Kel_Init_Test, BoardSoftwareVersionDecidesTheRun) {
  struct {
    std::uint8_t Byte;
    int Result;
    bool Simulation;
  } const Cases[] = {{0x45, 1, false}, {0x44, 1, true}, {0x46, -9, false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(int(C.Byte));
    // Each case starts from reset globals, an empty log and no messages, and plugs a fresh board
    // whose version byte is the one under test.
    Reset_Globals();
    Log.clear();
    Messages.clear();
    auto Board = Plug_Board();
    Board->Version_Byte = C.Byte;
    EXPECT_EQ(Kel_Init::Fixe_Simul_And_Ini_USB(), C.Result);
    EXPECT_EQ(Simul, C.Simulation);
    EXPECT_EQ(Kel_Model, 3010);
    // The last message code sent to the board is 19 in all three cases, whatever the version byte
    // leads to.
    EXPECT_EQ(Board->Message_Codes().back(), 19);  // the version asked after the board reset
    if (C.Result == -9) {
      EXPECT_EQ(Messages, (std::vector<TShown_Message>{
                              {"", "SX software version is not a compatible version ...", "", "", "OK"}}));
      EXPECT_TRUE(Logged(-9, "Error in Fixe_Simul_And_Ini_USB at line 2109"));
    } else {
      EXPECT_TRUE(Messages.empty());
      EXPECT_TRUE(Log.empty());
    }
    if (C.Simulation) { EXPECT_EQ(Orva_Cfg_File_Name, "ORVACFG_7021.BIN"); }
    // Closing the handle and unplugging the board stops the next case from finding this board
    // still connected.
    FT_Close(USB_Handle);
    USB_Handle = nullptr;
    Bus->Unplug(Board);
  }
}

TEST_F(Kel_Init_Test, SerialNumberKeepsOnlySafeCharactersInTheFileName) {
  // Kel_Info_SN is the serial from its seventh character: "07" in the model 3010 case, "./" here.
  Plug_Board("KEL3010", "12ABA1C", "12ABA/./");
  ASSERT_EQ(Kel_Init::Fixe_Simul_And_Ini_USB(), 1);
  EXPECT_EQ(Kel_Info_SN, "./");
  // After filtering, the serial field of the file name is empty, which leaves two underscores in a
  // row.
  EXPECT_EQ(Orva_Cfg_File_Name, "ORVA3010__7021_CFG.BIN");
  // Letters, digits, '-' and '_' are kept; space, slashes, dot, colon, wildcards, quotes, angle
  // brackets, the bar and the two UTF-8 bytes are all dropped.
  EXPECT_EQ(Kel_Init::Safe_File_Name_Text("a-B_9 /\\.:*?\"<>|\xC3\xA9"), "a-B_9");
}

TEST_F(Kel_Init_Test, AnAlreadyConnectedInstrumentIsNotSearchedAgain) {
  Plug_Bridge("KEL5000", "14ABCD0421234X");
  // The connection is opened first and the bus log cleared, so only the calls
  // Fixe_Simul_And_Ini_USB makes afterwards are inspected.
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  Bus->Calls.clear();
  Simul = true;
  EXPECT_EQ(Kel_Init::Fixe_Simul_And_Ini_USB(), 1);
  EXPECT_FALSE(Simul);
  // rfind with position 0 is a starts-with test: no setup call may begin a new device enumeration.
  for (const auto& Call : Bus->Setup_Calls()) EXPECT_NE(Call.rfind("FT_CreateDeviceInfoList", 0), 0u) << Call;
}

// ---- fatal start-up paths ----

TEST_F(Kel_Init_Test, ConfigurationThatCannotBeCreatedStopsTheStart) {
  // With this load result Start stops at Init_No_Cfg_File, logs -24 and leaves Main_Initialize
  // set.
  Load_Result = 1;
  EXPECT_EQ(Start(), Kel_Init::Init_No_Cfg_File);
  EXPECT_EQ(Messages,
            (std::vector<TShown_Message>{{"Fatal Error", "can not create the configuration file", "", "", "Exit"}}));
  EXPECT_TRUE(Logged(-24, "Error in Initialize_General at line 1210"));
  EXPECT_TRUE(Main_Initialize);
}

TEST_F(Kel_Init_Test, CorruptedConfigurationIsReplacedByTheDefaultsOnce) {
  // The configuration reads as corrupt until defaults have been created, so one create and a
  // second load are expected, with Freq_Emi coming from the defaults.
  Corrupt_Until_Created = true;
  ASSERT_EQ(Start(), Kel_Init::Init_Ok);
  EXPECT_EQ(Messages, (std::vector<TShown_Message>{{"ERROR", "Corrupted configuration file",
                                                    "Default initialization will be performed", "", "Continue"}}));
  EXPECT_EQ(Creates, 1);
  EXPECT_EQ(Loads, 2);
  EXPECT_EQ(Freq_Emi, 4000);

  // Defaults that still hold no frequency, or cannot be written, end the start.
  for (const int Create_Fails : {0, 1}) {
    Reset_Globals();
    Messages.clear();
    Log.clear();
    Creates = Loads = 0;
    // Create_Fails 0 creates the defaults, but they still carry Freq_Emi 0; with 1 the creation
    // fails. Both cases end with the same message and log line after a single create.
    Create_Result = Create_Fails;
    Edit_Setting = [] { Setting_Slot(1, 0) = 0; };  // Freq_Emi 0 whatever the file
    EXPECT_EQ(Start(), Kel_Init::Init_No_Cfg_File);
    EXPECT_EQ(Creates, 1);
    EXPECT_EQ(Messages.back().Msg1, "can not create the configuration file");
    EXPECT_TRUE(Logged(-24, "Error in Initialize_General at line 1210"));
  }
}

// A bundle beside the program and the message, the log line and the result it gives.
struct TBundle_Case {
  const char* Name;
  std::vector<std::uint8_t> (*Make)();
  bool Missing;  // "The File ... is missing ..." (line 1390), else "Incorrect ... file" (1365)
};
// Only the identifier differs from a good bundle, and it is reported as incorrect, not missing.
std::vector<std::uint8_t> Wrong_Version() { return Kel_Init_Test::Bundle(true, "ORVABIN_7.02.2\r\n"); }
std::vector<std::uint8_t> Short_Filters() {
  auto B = Kel_Init_Test::Bundle(true);
  // Cut inside the filter table, the bundle is reported as missing.
  B.resize(16 + 1000);
  return B;
}
std::vector<std::uint8_t> Short_Images() {
  auto B = Kel_Init_Test::Bundle(true);
  // One byte short in the images is enough for the missing-file message.
  B.pop_back();
  return B;
}
std::vector<std::uint8_t> Oversized_Images() {
  auto B = Kel_Init_Test::Bundle(true);
  // Writes 458753 into the word at table offset 80 of a 21262 bundle, which is refused as
  // incorrect rather than missing.
  Kel_Init_Test::Put_U32(B, 16 + 3072 + 80, 458753);
  return B;
}
// 4096 - 3 bytes fit the holding page: P = 4093 - 1544 = 2549 is the largest program.
std::vector<std::uint8_t> Program_Beyond_Holding_Page() { return Kel_Init_Test::Bundle(true, "ORVABIN_7.02.1\r\n", 2550); }
// The "absent" case writes no file at all, and "empty" writes this zero-byte bundle; both get the
// missing-file message.
std::vector<std::uint8_t> Nothing() { return {}; }

class Bundle_Refused : public Kel_Init_Test, public ::testing::WithParamInterface<TBundle_Case> {};

TEST_P(Bundle_Refused, StopsTheStartWithItsMessage) {
  const TBundle_Case& C = GetParam();
  Plug_Board();
  // Every case plugs a 21262 board, so the bundle is always looked for as ORVA21262_7021.BIN.
  if (std::string(C.Name) != "absent") Write_Program_File("ORVA21262_7021.BIN", C.Make());
  Code_Buffer[0] = 0x5A;
  EXPECT_EQ(Start(), Kel_Init::Init_Bad_Bundle);
  const TShown_Message Expected =
      C.Missing ? TShown_Message{"Fatal error", "The File ORVA21262_7021.BIN is missing ...", "", "", "Exit"}
                : TShown_Message{"Fatal error", "Incorrect ORVA21262_7021.BIN file", "", "", "Exit"};
  EXPECT_EQ(Messages, std::vector<TShown_Message>{Expected});
  EXPECT_TRUE(Logged(-25, C.Missing ? "Error in Initialize_General at line 1390"
                                    : "Error in Initialize_General at line 1365"));
  EXPECT_EQ(Code_Buffer[0], 0x5A);  // nothing taken from a refused bundle
}

// Each case's Name becomes its test-name suffix.
INSTANTIATE_TEST_SUITE_P(Bundles, Bundle_Refused,
                         ::testing::Values(TBundle_Case{"absent", Nothing, true},
                                           TBundle_Case{"empty", Nothing, true},
                                           TBundle_Case{"wrong_version", Wrong_Version, false},
                                           TBundle_Case{"short_filters", Short_Filters, true},
                                           TBundle_Case{"short_images", Short_Images, true},
                                           TBundle_Case{"oversized_images", Oversized_Images, false},
                                           TBundle_Case{"program_too_long", Program_Beyond_Holding_Page, false}),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST_F(Kel_Init_Test, BundleIdentifierIsTheOnlyHeaderCheck) {
  Plug_Board();
  // A tail other than "\r\n" after the identifier is accepted, and program size 2549 gives the
  // largest page length: 2549 + 1544 = 4093, read back as bytes 1-2 of the holding page.
  Write_Program_File("ORVA21262_7021.BIN", Bundle(true, "ORVABIN_7.02.1xy", 2549));
  EXPECT_EQ(Start(), Kel_Init::Init_Ok);
  EXPECT_EQ(USB_Buffer_Locked_Pg[1] | USB_Buffer_Locked_Pg[2] << 8, 4093);
}

TEST_F(Kel_Init_Test, BoardVersionsOutsideTheListAreRefused) {
  // The six listed versions pass Board_Version_Accepted, while 12AHA1A, a board not in that list,
  // stops the start with Init_Bad_Board.
  for (const char* V : {"12ABA1C", "12ACA1A", "12ADA1A", "12AEA1A", "12AFA1A", "12AGA1A"})
    EXPECT_TRUE(Kel_Init::Board_Version_Accepted(V)) << V;
  Plug_Board("KEL3010", "12AHA1A");
  Write_Program_File("ORVA21262_7021.BIN", Bundle(true));
  EXPECT_EQ(Start(), Kel_Init::Init_Bad_Board);
  EXPECT_EQ(Zkrb_Board_Version, "12AHA1A");
  EXPECT_EQ(Messages,
            (std::vector<TShown_Message>{{"Fatal error", "12AHA1AHardware not compatible ...", "", "", "Exit"}}));
}

TEST_F(Kel_Init_Test, AnUnknownModelIsRefusedWithAnInstrumentAndSimulatedAs5000Without) {
  Kel_Model = 6000;
  // With an instrument, model 6000 is refused before any configuration load; once Simul is set,
  // the same model is replaced by 5000 and the start goes on.
  EXPECT_EQ(Kel_Init::Initialize_General(), Kel_Init::Init_Bad_Board);
  EXPECT_EQ(Messages, (std::vector<TShown_Message>{{"Fatal error", "6000Hardware not compatible ...", "", "", "Exit"}}));
  EXPECT_EQ(Loads, 0);
  Kel_Model = 6000;
  Simul = true;
  EXPECT_EQ(Kel_Init::Initialize_General(), Kel_Init::Init_Ok);
  EXPECT_EQ(Kel_Model, 5000);
  EXPECT_EQ(Nb_Max_Channels, 16);
}

// ---- what the setting brings ----

TEST_F(Kel_Init_Test, MeasuredDataOfTheSettingIsMadeSafe) {
  struct {
    int Code;
    int Expected;
    int Mpx_Bits;  // Mpx_Mode bits 1..3 afterwards
  } const Cases[] = {{6, 0, 0}, {29, 0, 0}, {34, 0, 0}, {35, 1, 0}, {36, 36, 0}, {42, 42, 4}, {61, 61, 0xC}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Code);
    Reset_Globals();
    // Each case edits the setting after it is read: channel 1's slot 31 gets the code, slot 13
    // gets 77 gates, and the multiplexer bits are pre-set.
    Edit_Setting = [&] {
      Setting_Slot(1, 31) = C.Code;
      Setting_Slot(1, 13) = 77;                     // Nb_Gates
      Orva_Cfg.Para_Setting[0].Mpx_Mode |= 2 | 8;  // bits the two- and three-receiver modes replace
    };
    Kel_Model_Simul = Kel_Model = 5000;
    // Simulation on model 5000 keeps the hardware out, so only the setting decides the result.
    Simul = true;
    ASSERT_EQ(Kel_Init::Initialize_General(), Kel_Init::Init_Ok);
    EXPECT_EQ(Measured_Data, C.Expected);
    EXPECT_EQ(Nb_Gates, C.Code == 6 ? 200 : 77);  // code 6: every parameter at its default
    if (C.Mpx_Bits) { EXPECT_EQ(Mpx_Mode & 0xE, C.Mpx_Bits); }
  }
}

// Channel 10 of a model 4000 holds the VIZ parameters, which the model's
// configuration does not keep: a setting on channel 10 starts on channel 1 with
// channel 1's block, outside the VIZ modes and in them (then single-beam, said once).
TEST_F(Kel_Init_Test, Model4000LeavesChannel10OutsideTheMultiDimensionalMode) {
  // Both outside and inside the VIZ modes, the start must move to channel 1, take channel 1's 44
  // gates instead of channel 10's 33, and clear multiplexer bits 1..3.
  for (const bool Multi_Dimensional : {false, true}) {
    SCOPED_TRACE(Multi_Dimensional);
    Reset_Globals();
    Edit_Setting = [&] {
      Orva_Cfg.Para_Setting[0].Current_Channel = 10;
      Orva_Cfg.Para_Setting[0].Mpx_Mode = Multi_Dimensional ? 4 : 0;
      Setting_Slot(10, 13) = 33;
      Setting_Slot(1, 13) = 44;
    };
    Simul = true;
    Kel_Model_Simul = Kel_Model = 4000;
    ASSERT_EQ(Kel_Init::Initialize_General(), Kel_Init::Init_Ok);
    EXPECT_EQ(Current_Channel, 1);
    EXPECT_EQ(Nb_Gates, 44);
    EXPECT_EQ(Mpx_Mode & 0xE, 0);
  }
}

}  // namespace
