// Virtual Kel instruments on the virtual USB bus.
//
// TVirtual_Board: models 3000 and 3010. The USB chip is a byte pipe to the board's
// microcontroller, which answers the board command set: ports A and B, the DSP's
// boot FIFO and result FIFO, the PLD's in-system interface (signature row), the
// control registers, TGC memory, analog filter rows and gain, and its firmware
// version. Releasing the DSP from reset (port A bit 0 cleared) boots it from the
// FIFO: the boot kernel copies the payload's program bytes to the word address of
// its head and takes the words after the program as its parameters.
//
// TVirtual_Bridge: models 4000 and 5000. An FT2232H whose interface A runs the MPSSE
// engine (set-up commands, low and high pins, bytes out and in, bad-command answer
// FA xx) with the DSP's SPI slave port behind it: after the reset line (low bit 4)
// is released, the bytes clocked in while chip select (low bit 3) is low form the
// boot stream (kernel, program length, program, parameter area). Interface B is
// listed but does nothing.
//
// Results waiting in the DSP are queued by the test (Queue_Result); the board
// reports them in its FIFO status, the bridge pulls its data-ready line low.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d2xx/Virtual_D2xx.h"

namespace D2xx {

// What a DSP received at its last boot.
struct TDsp_Boot {
  int Count = 0;          // boots so far
  TBytes Kernel;          // kernel of the last boot
  TBytes Program;         // program memory from word address 0x80180 on
  std::vector<std::uint32_t> Parameters;  // table words of the last boot
  // First 32-bit word of the program memory: the tag a test program carries.
  std::uint32_t Tag() const;
  bool Error = false;     // a boot stream that did not fit its own head
};

class TVirtual_Board : public TVirtual_Device {
 public:
  TVirtual_Board(std::string Serial, std::string Description);

  // Firmware version byte answered to command 19 (0x45 = "4.5").
  std::uint8_t Version_Byte = 0x45;
  // The PLD's 20-byte signature row.
  std::array<std::uint8_t, 20> Signature{};
  // Commands 5, 16 and 17 are answered 0 (load refused).
  bool Refuse_Load = false;

  // Every complete board message, as received (command code first).
  std::vector<TBytes> Messages;
  std::vector<std::uint8_t> Message_Codes() const;

  std::uint8_t Port_A() const { return FPort_A; }
  std::uint8_t Port_B() const { return FPort_B; }
  bool Dsp_Held() const { return FPort_A & 1; }
  const TBytes& Fifo() const { return FFifo; }
  const TDsp_Boot& Boot() const { return FBoot; }
  std::uint16_t Execute_Reg() const { return FExec; }
  std::uint8_t Gain() const { return FGain; }
  const TBytes& Tgc(int Channel_0) const { return FTgc[Channel_0 & 15]; }

  // Result bytes the DSP has produced (read with command 6).
  void Queue_Result(const TBytes& Bytes) { FResult.insert(FResult.end(), Bytes.begin(), Bytes.end()); }

  void On_Write(const std::uint8_t* P, std::size_t N) override;
  void On_Reset() override;
  void On_Purge(DWORD Mask) override;

 private:
  void Parse();
  // Length of the message at the head of the input; 0 when more bytes are needed.
  std::size_t Message_Length() const;
  void Execute(const TBytes& M);
  void Set_Port_A(std::uint8_t V);
  void Boot_From_Fifo();

  TBytes FIn;
  std::uint8_t FPort_A = 3, FPort_B = 0x17;
  TBytes FFifo;
  TBytes FResult;
  TDsp_Boot FBoot;
  std::uint8_t FInstruction = 0;
  bool FRow_Selected = false;
  std::size_t FShift_Pos = 0;
  std::uint16_t FExec = 0, FStatus = 0;
  std::uint8_t FGain = 0;
  std::array<TBytes, 16> FTgc;
};

class TVirtual_Bridge_A : public TVirtual_Device {
 public:
  TVirtual_Bridge_A(std::string Serial, std::string Description);

  // The bad-command answer carries another echo byte than the command.
  bool Wrong_Bad_Command_Echo = false;

  bool Mpsse() const { return FMode == FT_BITMODE_MPSSE; }
  std::uint8_t Low_Value() const { return FLow; }
  std::uint8_t Low_Direction() const { return FLow_Dir; }
  std::uint8_t High_Value() const { return FHigh; }
  std::uint8_t High_Direction() const { return FHigh_Dir; }
  std::uint16_t Clock_Divisor() const { return FDivisor; }
  // Divide-by-5, adaptive clocking, three-phase clocking, loop-back.
  bool Div5() const { return FDiv5; }
  bool Adaptive() const { return FAdaptive; }
  bool Three_Phase() const { return FThree_Phase; }
  bool Loopback() const { return FLoopback; }
  // Every low-byte value set, in order.
  const std::vector<std::uint8_t>& Low_History() const { return FLow_History; }
  const TDsp_Boot& Boot() const { return FBoot; }

  // Result bytes the DSP has produced (clocked in with command 28); data ready is
  // low while some wait.
  void Queue_Result(const TBytes& Bytes) { FResult.insert(FResult.end(), Bytes.begin(), Bytes.end()); }

  void On_Write(const std::uint8_t* P, std::size_t N) override;
  void On_Bit_Mode(UCHAR Mask, UCHAR Mode) override;
  void On_Reset() override;
  void On_Replug() override;

 private:
  void Set_Low(std::uint8_t V, std::uint8_t Dir);
  std::uint8_t Low_Pins() const;
  void End_Of_Stream();

  TBytes FIn;
  UCHAR FMode = FT_BITMODE_RESET;
  std::uint8_t FLow = 0, FLow_Dir = 0, FHigh = 0, FHigh_Dir = 0;
  std::uint16_t FDivisor = 0;
  bool FDiv5 = true, FAdaptive = false, FThree_Phase = false, FLoopback = false;
  std::vector<std::uint8_t> FLow_History;
  bool FBooting = false;  // reset released, boot stream not yet ended
  TBytes FStream;
  TDsp_Boot FBoot;
  TBytes FResult;
};

// A model 4000 or 5000 as the bus lists it: interface A (Serial + "A", Description +
// " A") and interface B.
struct TVirtual_Bridge {
  std::shared_ptr<TVirtual_Bridge_A> A;
  std::shared_ptr<TVirtual_Device> B;
  TVirtual_Bridge(const std::string& Serial, const std::string& Description);
  void Plug_Into(TVirtual_D2xx& Bus) const;
};

}  // namespace D2xx
