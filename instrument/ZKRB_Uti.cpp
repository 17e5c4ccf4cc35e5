/*
 * Implements the board protocol declared in its header over FTDI_USB. Every command is built in
 * USB_Bytes_Buffer, which Buf sizes before each use. It is then written, and any answer is read
 * back into the same buffer from byte 0, so a caller must copy an answer out before the next
 * command. A result read is command 6 through Send_Result_Read_Command, then Read_Result_Block,
 * which leaves the trailing status byte in SX_Read_Status.
 */
#include "instrument/ZKRB_Uti.h"

#include <algorithm>

#include "instrument/FTDI_USB.h"
#include "pack/Ny_Timer.h"
#include "platform/vcl/Forms.h"
#include "state/Services.h"

namespace Orva_Data {
// link state; move into Orva_Data.h when it is consolidated
Integer SX_Read_Status = 0;
}  // namespace Orva_Data

namespace ZKRB_Uti {

using namespace Orva_Data;

namespace {

std::uint8_t* Buf() {
  Ensure_USB_Bytes_Buffer();
  return USB_Bytes_Buffer.data();
}

}  // namespace

void Ensure_USB_Bytes_Buffer() {
  if (USB_Bytes_Buffer.size() < static_cast<std::size_t>(USB_Bytes_Buffer_Size))
    USB_Bytes_Buffer.resize(USB_Bytes_Buffer_Size, 0);
}

bool Board_Reset_Pending = false;

// The DSP is held (port A bit 0 set) with a write sent without echo before the board reset. The
// reset's two answer bytes are read but not checked.
void Reset_ZKRB_Board() {
  if (Kel_Model == 3000 || Kel_Model == 3010) {
    FTDI_USB::USB_Purge_Input_Buffer(USB_Handle);
    FTDI_USB::USB_Purge_Ouput_Buffer(USB_Handle);
    SX_Port_A |= 1;
    Write_SX_Port("A", static_cast<Byte>(SX_Port_A), false);
    SX_Port_A = 3;
    SX_Port_B = 0x17;
    std::uint8_t* B = Buf();
    B[0] = 1;
    B[1] = static_cast<std::uint8_t>(SX_Port_A);
    B[2] = static_cast<std::uint8_t>(SX_Port_B);
    FTDI_USB::USB_Write(USB_Handle, B, 3);
    FTDI_USB::USB_Read(USB_Handle, B, 2);
    Board_Reset_Pending = false;
  } else if (Kel_Model == 4000 || Kel_Model == 5000) {
    // MPSSE set-low-byte (0x80) with value 09 and direction 0x3B or 0x1B, then set-high-byte
    // (0x82) with value 02 and every line an output.
    const std::uint8_t Dir = Kel_Model == 5000 ? 0x3B : 0x1B;
    const std::uint8_t Cmd[] = {0x80, 0x09, Dir, 0x82, 0x02, 0xFF};
    FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Cmd, 6);
  }
}

int Load_Code_In_FiFo(int Nb_Values) {
  if (Nb_Values < 3 || Nb_Values > 3 + Max_FiFo_Payload) return -1;
  std::uint8_t* B = Buf();
  // Only the payload is counted, low byte first: a 4099-byte message sends 4096 as 00 10.
  const int N = Nb_Values - 3;
  B[0] = 5;
  B[1] = static_cast<std::uint8_t>(N & 0xFF);
  B[2] = static_cast<std::uint8_t>(N >> 8);
  FTDI_USB::USB_Write(USB_Handle, B, Nb_Values);
  FTDI_USB::USB_Read(USB_Handle, B, 1);
  if (B[0] != 1) {
    Services::Info.Err_Log(0, "In \"Load_Code_In_FiFo\" at line 90");
    return -1;
  }
  return 0;
}

void Write_SX_Port(const String& Port, Byte Value, Boolean Echo_Mode) {
  const bool Port_A = Port == "A";
  std::uint8_t* B = Buf();
  B[0] = 3;
  B[1] = Port_A ? 0 : 1;
  B[2] = Value;
  B[3] = Echo_Mode ? 1 : 0;
  FTDI_USB::USB_Write(USB_Handle, B, 4);
  if (!Echo_Mode) return;
  FTDI_USB::USB_Read(USB_Handle, B, 1);
  // Only the bits the port has are compared: the low 3 for A, the low 5 for B.
  const Byte Echo = B[0] & (Port_A ? 0x07 : 0x1F);
  if (Echo != Value) Services::Info.Err_Log(-3, "Echo byte not correct in Write_SX_Port at line 198");
}

int Wait_FiFo_Not_Empty(int Waiting_Time_ms) {
  if (FTDI_USB::USB_Get_Receiver_Status(USB_Handle) > 0) FTDI_USB::USB_Purge_Input_Buffer(USB_Handle);
  TNy_Timer& T = FTDI_USB::Link_Waiting_Timer();
  T.Start();
  std::uint8_t* B = Buf();
  for (;;) {
    B[0] = 4;
    B[1] = 1;
    FTDI_USB::USB_Write(USB_Handle, B, 2);
    FTDI_USB::USB_Read(USB_Handle, B, 1);
    if (B[0] & 0x20) return 0;
    // The elapsed time is checked after each poll, so the FIFO is polled at least once, even with
    // a zero wait.
    if (static_cast<Int64>(T.Delta_Time_us() / 1000) >= Waiting_Time_ms) return -203;
    if (Application) Application->ProcessMessages();
    if (Execution_Code != 0) return -6;
  }
}

void Send_Result_Read_Command(int Nb_Bytes, Byte SX_Timer_ms) {
  // Clamped so that the requested bytes plus the status byte that follows them fit into the
  // buffer.
  Nb_Bytes = std::clamp(Nb_Bytes, 1, USB_Bytes_Buffer_Size - 1);
  std::uint8_t* B = Buf();
  B[0] = 6;
  B[1] = static_cast<std::uint8_t>(Nb_Bytes & 0xFF);
  B[2] = static_cast<std::uint8_t>(Nb_Bytes >> 8);
  B[3] = SX_Timer_ms;
  FTDI_USB::USB_Write(USB_Handle, B, 4);
}

int Read_Result_Block(std::uint8_t* Dest, int Nb_Bytes) {
  Nb_Bytes = std::clamp(Nb_Bytes, 0, USB_Bytes_Buffer_Size - 1);
  std::uint8_t* B = Buf();
  // One byte more than the data is read: the status byte comes last, at index Nb_Bytes.
  FTDI_USB::USB_Read(USB_Handle, B, Nb_Bytes + 1);
  std::copy_n(B, Nb_Bytes, Dest);
  SX_Read_Status = B[Nb_Bytes];
  return SX_Read_Status;
}

String Get_SX_Software_Version() {
  std::uint8_t* B = Buf();
  B[0] = 19;
  FTDI_USB::USB_Write(USB_Handle, B, 1);
  FTDI_USB::USB_Read(USB_Handle, B, 1);
  // An answer byte of 0x45 gives "4.5".
  return IntToStr(B[0] >> 4) + "." + IntToStr(B[0] & 15);
}

int Check_SX_Software_Version(const String& Version) {
  if (Version == "4.5") return 1;
  if (Version == "4.4") return 2;
  return -9;
}

}  // namespace ZKRB_Uti
