// Finding, choosing, opening and setting up an instrument.
#include <map>

#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

// One instrument as the bus lists it, with the values the connection is expected to leave: Caption
// is the text of panel button 1, then KEL_Info, Kel_Info_SN, ZKRB_Info, Orva_Bin_File_Name and
// Orva_Cfg_File_Name, in that order.
struct TConnection_Case {
  const char* Serial;  // as the bus lists it (models 4000/5000: interface A)
  const char* Desc;
  int Model;
  const char* Caption, *Kel_Info, *Info_SN, *Zkrb_Info, *Bundle, *Cfg;
};

// Serial characters 7-8 (board "12") or 7-9 ("13"/"14") are the serial digits;
// description characters 4-7 the model; version 7.02.1 gives 7021.
const TConnection_Case Cases[] = {
    {"12ABA107", "KEL3010", 3010, "KEL3010 - 07", "KEL3010.07", "07", "12ABA.07", "ORVA21262_7021.BIN",
     "ORVA3010_07_7021_CFG.BIN"},
    {"12abc-x9", "KEL3000", 3000, "KEL3000 - x9", "KEL3000.X9", "X9", "12ABC.X9", "ORVA21262_7021.BIN",
     "ORVA3000_X9_7021_CFG.BIN"},
    {"13ABCD0421234XA", "KEL4000 A", 4000, "KEL4000 - 042", "KEL4000.042", "042", "13ABCD.042",
     "ORVA21488_7021.BIN", "ORVA4000_042_7021_CFG.BIN"},
    {"14ABCD1175678YA", "KEL5000 A", 5000, "KEL5000 - 117", "KEL5000.117", "117", "14ABCD.117",
     "ORVA21489_7021.BIN", "ORVA5000_117_7021_CFG.BIN"},
};

// Runs its test once for each entry of Cases, which GetParam returns.
class Usb_Connection : public Usb_Test, public ::testing::WithParamInterface<TConnection_Case> {};

// With one instrument on the bus the connection opens it without asking, so the panel never opens,
// yet button 1 still gets its caption. The second case keeps the serial digits as listed in the
// caption ("x9") but upper-cased in the other names ("X9").
TEST_P(Usb_Connection, OpensTheOnlyInstrumentAndDerivesItsNames) {
  const auto& C = GetParam();
  const std::string Serial = C.Serial;
  const bool Bridge = C.Model >= 4000;
  std::shared_ptr<D2xx::TVirtual_Bridge_A> A;
  if (Bridge) {
    // The case serial and description carry the interface letter, which the bridge adds to its
    // interface A itself: "13ABCD0421234XA" becomes "13ABCD0421234X", and "KEL4000 A" becomes
    // "KEL4000". A is kept so its writes can still be read after Br goes out of scope.
    D2xx::TVirtual_Bridge Br(Serial.substr(0, 14), std::string(C.Desc).substr(0, 7));
    Br.Plug_Into(*Bus);
    A = Br.A;
  } else {
    Plug_Board(Serial, C.Desc);
  }
  std::map<int, std::string> Buttons;
  int Panels = 0;
  // Only visible buttons are recorded, keyed by button number, so the map holds exactly what the
  // operator would be offered.
  FTDI_USB::Choice_Panel.Set_Kel_Button = [&](int J, bool Visible, const String& Caption) {
    if (Visible) Buttons[J] = Caption;
  };
  FTDI_USB::Choice_Panel.Open_Panel = [&] { ++Panels; };

  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  EXPECT_EQ(Panels, 0);
  EXPECT_EQ(Buttons, (std::map<int, std::string>{{1, C.Caption}}));
  EXPECT_NE(USB_Handle, nullptr);
  EXPECT_EQ(Kel_Model, C.Model);
  EXPECT_EQ(Kel_Model_Connected, C.Model);
  EXPECT_EQ(KEL_Info, C.Kel_Info);
  EXPECT_EQ(Kel_Info_SN, C.Info_SN);
  EXPECT_EQ(ZKRB_Info, C.Zkrb_Info);
  EXPECT_EQ(Orva_Bin_File_Name, C.Bundle);
  EXPECT_EQ(Orva_Cfg_File_Name, C.Cfg);
  EXPECT_EQ(Dev_List_Selected_Port_Indice, 1);
  // USB_Open_Info_Array holds the opened serial NUL-terminated. SetUp zeroes it, so a shorter
  // string still ends.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(USB_Open_Info_Array.data())), Serial);
  EXPECT_TRUE(Log.empty());

  // These are the calls every model makes, in order: enumerate, open by serial, reset, then set
  // the timeouts, latency and pipe retries.
  std::vector<std::string> Expected = {"FT_CreateDeviceInfoList", "FT_GetDeviceInfoList", "FT_OpenEx " + Serial,
                                       "FT_ResetDevice", "FT_SetTimeouts 1000 1000", "FT_SetLatencyTimer 2",
                                       "FT_SetResetPipeRetryCount 1000"};
  if (Bridge) {
    // Mode switch, pending input (none), the AB check, then the set-up command.
    for (const char* S : {"FT_SetBitMode 0 0", "FT_SetBitMode 0 2", "FT_GetQueueStatus", "FT_Write 1", "FT_Read 2",
                          "FT_GetQueueStatus", "FT_Write 13"})
      Expected.push_back(S);
    // The set-up command differs by model in one byte only, the low-byte direction after 0x80. The
    // accessors then confirm the virtual bridge read it as MPSSE mode, low value 0x09, high
    // direction 0xFF and divisor 0, with divide-by-5 off.
    const std::uint8_t Dir = C.Model == 5000 ? 0x3B : 0x1B;
    EXPECT_EQ(A->Writes, (std::vector<TBytes>{
                             {0xAB},
                             {0x8A, 0x97, 0x8D, 0x85, 0x80, 0x09, Dir, 0x82, 0x00, 0xFF, 0x86, 0x00, 0x00}}));
    EXPECT_TRUE(A->Mpsse());
    EXPECT_FALSE(A->Div5());
    EXPECT_EQ(A->Low_Value(), 0x09);
    EXPECT_EQ(A->Low_Direction(), Dir);
    EXPECT_EQ(A->High_Direction(), 0xFF);
    EXPECT_EQ(A->Clock_Divisor(), 0);
  }
  EXPECT_EQ(Bus->Calls, Expected);
  // These model-specific globals are checked only for the model that uses them.
  if (C.Model == 4000) {
    EXPECT_EQ(KEL4000_Calib_Factor, 1234);
  }
  if (C.Model == 5000) {
    EXPECT_EQ(Freq_Osc_DDS, 180);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, Usb_Connection, ::testing::ValuesIn(Cases));

// Dev_List keeps all ten listed devices, offered or not, while only the first five instruments in
// list order get buttons. Exit_Panel = 1 picks button 1, the bridge whose serial characters 7-9
// give "043". Its interface A is the fourth device listed, hence Dev_List_Selected_Port_Indice is
// 4, counting from 1.
TEST_F(Usb_Test, OffersAtMostFiveInstrumentsOfAnyNumberOfDevices) {
  // Not offered: a foreign chip, interface B, a "13" serial without its "A", a
  // device open elsewhere. Then six instruments: the sixth is not offered.
  Bus->Plug(std::make_shared<D2xx::TVirtual_Device>("FT123456", "USB Serial"));
  // This device is listed but open elsewhere, so it is not offered.
  auto Open_Elsewhere = Plug_Board("12ABA199", "KEL3010");
  Open_Elsewhere->Opened_Elsewhere = true;
  Bus->Plug(std::make_shared<D2xx::TVirtual_Device>("13ABCD0421234Z", "KEL4000"));
  const auto Third = Plug_Bridge("13ABCD0431234X", "KEL4000");  // A then B
  for (const char* S : {"12ABA101", "12ABA102", "12ABA103", "12ABA104", "12ABA105"}) Plug_Board(S, "KEL3010");
  std::map<int, std::string> Buttons;
  int Shown = 0;
  FTDI_USB::Choice_Panel.Set_Kel_Button = [&](int J, bool Visible, const String& Caption) {
    if (Visible) Buttons[J] = Caption;
  };
  FTDI_USB::Choice_Panel.Show_Main_Window = [&] { ++Shown; };
  FTDI_USB::Choice_Panel.Open_Panel = [] { Exit_Panel = 1; };

  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  EXPECT_EQ(FTDI_USB::Dev_List.size(), 10u);
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(Buttons, (std::map<int, std::string>{{1, "KEL4000 - 043"},
                                                  {2, "KEL3010 - 01"},
                                                  {3, "KEL3010 - 02"},
                                                  {4, "KEL3010 - 03"},
                                                  {5, "KEL3010 - 04"}}));
  EXPECT_EQ(Dev_List_Selected_Port_Indice, 4);
  EXPECT_EQ(Kel_Model, 4000);
  EXPECT_EQ(Bus->Device_Of(USB_Handle), Third.A);
}

// Exit_Panel = 2 picks the second button, the board listed second, whose description gives model
// 3000 and whose serial gives "02".
TEST_F(Usb_Test, TheOperatorsChoiceIsOpened) {
  Plug_Board("12ABA101", "KEL3010");
  Plug_Board("12ABA102", "KEL3000");
  FTDI_USB::Choice_Panel.Open_Panel = [] { Exit_Panel = 2; };
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  EXPECT_EQ(Kel_Model, 3000);
  EXPECT_EQ(Kel_Info_SN, "02");
}

TEST_F(Usb_Test, APanelLeftWithoutAChoiceOpensNothing) {
  Plug_Board("12ABA101", "KEL3010");
  Plug_Board("12ABA102", "KEL3010");
  FTDI_USB::Choice_Panel.Open_Panel = [] { Execution_Code = 1; };  // exit pressed: Exit_Panel stays 0
  EXPECT_EQ(FTDI_USB::USB_KEL_Connection(), 0);
  EXPECT_EQ(USB_Handle, nullptr);
  EXPECT_EQ(Bus->Open_Handles(), 0);
}

// Neither a bus of foreign chips nor a failed enumeration opens the panel or logs anything; both
// only return 0.
TEST_F(Usb_Test, NoInstrumentGivesZeroWithoutPanelOrLog) {
  Bus->Plug(std::make_shared<D2xx::TVirtual_Device>("FT123456", "USB Serial"));
  int Panels = 0;
  FTDI_USB::Choice_Panel.Open_Panel = [&] { ++Panels; };
  EXPECT_EQ(FTDI_USB::USB_KEL_Connection(), 0);
  Bus->Fail("FT_CreateDeviceInfoList", D2xx::FT_IO_ERROR);
  EXPECT_EQ(FTDI_USB::USB_KEL_Connection(), 0);
  EXPECT_EQ(Panels, 0);
  EXPECT_TRUE(Log.empty());
}

// A reset failure is logged with -105, unlike the -102 of the other driver failures. The device
// opened just before is closed before the exception leaves.
TEST_F(Usb_Test, FailedResetClosesTheDeviceAndRaisesAUsbError) {
  Plug_Board();
  Bus->Fail("FT_ResetDevice", D2xx::FT_IO_ERROR);
  EXPECT_THROW(FTDI_USB::USB_KEL_Connection(), EUSB_Driver_Error);
  EXPECT_TRUE(Logged(-105, "In USB_KEL_Connection line 234"));
  EXPECT_EQ(USB_Handle, nullptr);
  EXPECT_EQ(Bus->Open_Handles(), 0);
}

TEST_F(Usb_Test, FailedOpenIsLogged) {
  Plug_Board();
  Bus->Fail("FT_OpenEx", D2xx::FT_DEVICE_NOT_OPENED);
  EXPECT_THROW(FTDI_USB::USB_KEL_Connection(), EUSB_Driver_Error);
  EXPECT_TRUE(Logged(-102, "In USB_KEL_Connection line 224"));
}

TEST_F(Usb_Test, WrongBadCommandEchoFailsTheMpsseCheck) {
  const auto Br = Plug_Bridge();
  Br.A->Wrong_Bad_Command_Echo = true;
  EXPECT_THROW(FTDI_USB::USB_KEL_Connection(), EUSB_Driver_Error);
  EXPECT_TRUE(Logged(-102, "In Check_MPSSE_OK line 1010"));
}

// Description characters 4-7, "XYZW" here, must convert to a number. The conversion error still
// leaves no handle open.
TEST_F(Usb_Test, ModelTextThatIsNoNumberRaisesTheConversionErrorAndCloses) {
  Plug_Board("12ABA107", "KELXYZW");
  EXPECT_THROW(FTDI_USB::USB_KEL_Connection(), EConvertError);
  EXPECT_EQ(Bus->Open_Handles(), 0);
}

}  // namespace
