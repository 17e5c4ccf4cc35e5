/*
 * Reads the PLD's 20-byte signature through board messages. The shared port images SX_Port_A and
 * SX_Port_B enable the interface, and commands 13, 12 and 11 step the PLD's state machine. Command
 * 7 latches instruction 17, command 9 reads instruction 2's row, and the interface is then
 * disabled. CLR_MODE and CLR_SDI change only the images, so LATCH must follow them.
 */
#include "instrument/Lattice.h"

#include <algorithm>

#include "instrument/FTDI_USB.h"
#include "instrument/ZKRB_Uti.h"
#include "pack/Ny_Timer.h"

namespace Lattice {

using namespace Orva_Data;

namespace {

void Send(std::initializer_list<std::uint8_t> Message) {
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  std::copy(Message.begin(), Message.end(), USB_Bytes_Buffer.begin());
  FTDI_USB::USB_Write(USB_Handle, USB_Bytes_Buffer.data(), static_cast<int>(Message.size()));
}

void Send_Port_A() { ZKRB_Uti::Write_SX_Port("A", static_cast<Byte>(SX_Port_A), false); }
void Send_Port_B() { ZKRB_Uti::Write_SX_Port("B", static_cast<Byte>(SX_Port_B), false); }

}  // namespace

void Go_To_Idle() { Send({13}); }
void Change_State() { Send({12}); }
void Shift_Command_And_Change_State(Byte Valeur_Commande) { Send({11, Valeur_Commande}); }

void CLR_MODE() { SX_Port_A &= ~0x04; }
void CLR_SDI() { SX_Port_B &= ~0x10; }

void LATCH() { Send({7, static_cast<std::uint8_t>(SX_Port_A), static_cast<std::uint8_t>(SX_Port_B)}); }

void Execute_Command() {
  CLR_MODE();
  CLR_SDI();
  LATCH();
}

void Store_Data(std::uint8_t*& Ptr, int Row_Length) {
  // Row_Length 320 gives N = 20, the signature's size; the answer lands in USB_Bytes_Buffer before
  // being copied out.
  const int N = std::clamp(Row_Length / 16, 0, 255);
  Send({9, static_cast<std::uint8_t>(N)});
  FTDI_USB::USB_Read(USB_Handle, USB_Bytes_Buffer.data(), N);
  Ptr = std::copy_n(USB_Bytes_Buffer.begin(), N, Ptr);
}

void Enable_Lattice() {
  // Sets port A bits 0 and 1 and clears bits 2 and 4..7, then clears port B bits 0 and 4, and last
  // clears port A bit 1; Disable_Lattice sets bit 1 again.
  SX_Port_A = (SX_Port_A & 0x0B) | 3;
  Send_Port_A();
  SX_Port_B &= 0xEE;
  Send_Port_B();
  SX_Port_A &= 0xFD;
  Send_Port_A();
}

void Disable_Lattice() {
  SX_Port_A |= 2;
  Send_Port_A();
}

void Read_Lattice_Signature() {
  FTDI_USB::USB_Set_Times_Out(USB_Handle, 2000, 2000);
  Enable_Lattice();
  Go_To_Idle();
  Change_State();
  Shift_Command_And_Change_State(17);
  Execute_Command();
  FTDI_USB::Link_Waiting_Timer().wait(100, false, nullptr);
  Change_State();
  Shift_Command_And_Change_State(2);
  static_assert(sizeof(TPld_Signature_2032E) == 20);
  std::uint8_t Row[20];
  std::uint8_t* P = Row;
  Store_Data(P, 320);
  std::copy_n(Row, sizeof Row, reinterpret_cast<std::uint8_t*>(&Pld_Hard_Signature));
  Change_State();
  Go_To_Idle();
  Disable_Lattice();
}

}  // namespace Lattice
