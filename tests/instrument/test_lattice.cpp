// Reading the PLD signature of the board of models 3000 and 3010.
#include <cstring>

#include "instrument/Lattice.h"
#include "test_usb_fixture.h"

using namespace Orva_Data;
using D2xx::TBytes;

namespace {

TEST_F(Usb_Test, SignatureReadSendsTheSequenceAndReturnsTheRow) {
  const auto Board = Plug_Board();
  const char Row[21] = "12ABA1C\x07\x01" "ABCDEFGHIJK";
  std::memcpy(Board->Signature.data(), Row, 20);
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  Bus->Calls.clear();
  SX_Port_A = 3;
  SX_Port_B = 0x17;
  std::memset(&Pld_Hard_Signature, 0, sizeof Pld_Hard_Signature);

  Lattice::Read_Lattice_Signature();

  // Ports: A = (3 and $0B) or 3 = 3; B = $17 and $EE = 6; A = 3 and $FD = 1, and at the
  // end A or 2 = 3. Execute: MODE (A bit 2) and data-in (B bit 4) low.
  EXPECT_EQ(Board->Messages, (std::vector<TBytes>{{3, 0, 3, 0},
                                                  {3, 1, 6, 0},
                                                  {3, 0, 1, 0},
                                                  {13},
                                                  {12},
                                                  {11, 17},
                                                  {7, 1, 6},
                                                  {12},
                                                  {11, 2},
                                                  {9, 20},
                                                  {12},
                                                  {13},
                                                  {3, 0, 3, 0}}));
  EXPECT_EQ(std::memcmp(&Pld_Hard_Signature, Row, 20), 0);
  EXPECT_EQ(std::string(Pld_Hard_Signature.Pld_Version, 7), "12ABA1C");
  EXPECT_EQ(Bus->Setup_Calls().front(), "FT_SetTimeouts 2000 2000");
  EXPECT_EQ(Board->Pending_Bytes(), 0u);
}

TEST_F(Usb_Test, SignatureReadWithoutAnswerRaisesTheTimeOut) {
  const auto Board = Plug_Board();
  ASSERT_EQ(FTDI_USB::USB_KEL_Connection(), 1);
  Board->Faults.No_Answer = true;
  EXPECT_THROW(Lattice::Read_Lattice_Signature(), EUSB_TimeOut_Error);
}

}  // namespace
