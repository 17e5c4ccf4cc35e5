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
// Results: after a boot the DSP knows, from the table it received, its program,
// measured-data code, gate count and emissions (TDsp_Setup). A test makes it
// deliver profiles (Produce): each profile's bytes come from the frame producer
// (by default a pattern of the size the program sends), and the DSP wraps them
// the way the instrument does: the ADSP-21262 puts profile after profile in the
// board's result FIFO (raw IQ as one frame padded to the 512-byte blocks the host
// reads); the ADSP-21488/21489 send each batch with its transport head (profile
// count, model 5000 error codes 1 and 2, gain-cell count) and padded to 16 bytes
// (64 for model 5000 raw IQ). Raw bytes can also be queued (Queue_Result). The
// board reports waiting results in its FIFO status and, once a read command came,
// sends block after block while the host goes on reading; the bridge pulls its
// data-ready line low while results wait. A DSP held in reset makes nothing and
// loses what it had not sent. Every model's processor counts its profiles from
// power-on, so the time stamps run on across program starts; with
// Clock_From_Program_Start it counts them, as the instrument's program does, from the
// start of the program it runs.
//
// Multiplexing, as the tables tell it. Sequential (21262: word 20 bit 1; 21488:
// word 0 bit 1, bits 4..7 the included channels, bits 16..19 the first channel
// minus 1; 21489: head word 2 bit 1, word 3 bits 0..15 the included channels,
// word 14 the first channel): the DSP takes each included channel's profiles per
// step (its block's multiplexer profile count), raises status bit 1 on the last
// profile of the run and goes on with the next included channel (the 21262 once the
// host has switched the board to it: the execute register written with bit 10). Simultaneous
// (21488, word 0 bits 1 and 30): every emission period serves all included
// channels, and a batch of Count cycles carries one profile per channel and cycle,
// in channel order from the lowest included one; every such profile has a gate count,
// a time stamp and a status byte of its own, bit 1 of that byte asking for the cycle's
// next channel (the head counts the cycles). Model 5000 groups (head word 0 mode 1, the group's word of
// words 4..7 bits 0..1): one profile holds the data
// of the group's first channels in turn, then one time stamp and status byte. The
// multi-dimensional programs (21262 and 21488 images, model 5000 inside a group)
// send the receivers' sections one after the other.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

// What the running program was told by its table, as far as its results need it.
struct TDsp_Setup {
  int Family = 0;         // 21262, 21488 or 21489
  int Slot = -1;          // program (image slot) from the test program's tag; -1 unknown
  int Measured_Data = 0;
  int Nb_Gates = 0;
  int Nprf = 0;
  int Channel = 1;        // current channel
  bool Dual_Prf = false;  // dual-PRF de-aliasing (sections doubled)
  int Tgc_Cells = 0;      // model 5000, codes 34 and 35: gain cells sent with the profile
  int Fft_Points = 0;     // gate spectrum: points of the spectrum (0: one per emission)
  // Sequential multiplexer running: profiles of the current channel's run (0: no
  // multiplexer) and the included channels (bit k - 1 for channel k).
  int Mpx_Profiles = 0;
  int Mpx_Included = 0;
  // Model 4000, simultaneous multiplexer: the included channels (bit k - 1), each
  // acquired in every emission period; 0: not simultaneous.
  int Mpx_Simultaneous = 0;
  // Model 5000, channels of the current group acquired together (from the group's
  // first channel on); 1 outside the group mode.
  int Group_Size = 1;
  // Raw IQ of one emission only (model 4000 processor options), or of the emission
  // count alone (model 5000 debug option).
  bool Iq_One_Emission = false;
  bool Iq_Emissions_Only = false;
};
// The set-up of channel C (1-based) from the ADSP-21262 Doppler table W.
void Doppler_Channel_21262(const std::vector<std::uint32_t>& W, int C, TDsp_Setup& S);
// The set-up of channel C (1-based) from the Doppler table W of a 2148x (the
// multi-dimensional table of model 4000 holds channel 10's set in every column).
void Doppler_Channel_2148x(const std::vector<std::uint32_t>& W, int C, TDsp_Setup& S);
// The next included channel after C (bit k - 1 of Included for channel k) among
// channels 1..Channels, going round; C when no other is included.
int Next_Included_Channel(int C, int Included, int Channels);
// Reads the table of a boot (21262: words 1..N; 2148x: the parameter area).
TDsp_Setup Decode_Setup(int Family, const TDsp_Boot& Boot);
// Bytes of one profile as the program sends it: data, then (21262) an even pad,
// time stamp, a free byte and the status byte, or (2148x) time stamp and status
// (raw IQ: 20 bytes). A model 5000 group sends the data of each of its channels,
// then one time stamp and status byte for them all.
int Dsp_Profile_Bytes(const TDsp_Setup& S);

// One profile's bytes (Profile_No counts the profiles since power-on, from 0, or
// since the program's start with Clock_From_Program_Start; the channels of a
// simultaneous multiplexer's cycle share one number).
using TFrame_Producer = std::function<TBytes(const TDsp_Setup& Setup, int Profile_No)>;
// What the link does to a profile on its way to the host, once the program has made
// it whole (its status byte too): Channel is the channel it was measured on. Tests
// damage bytes there as a faulty link would.
using TOn_The_Way = std::function<void(int Channel, TBytes& Profile)>;
// The default: Dsp_Profile_Bytes bytes of a pattern, time stamp Profile_No x 10 (the
// DSP's clock: one profile a millisecond, counted from power-on, so it runs on
// across program starts), status byte 0. A raw IQ transfer ends in 20 zero bytes.
TBytes Pattern_Profile(const TDsp_Setup& Setup, int Profile_No);

// A DSP that stalls: for a stretch of platform time it makes no profile (those of
// that time are never made, as when the real processor stops delivering), then goes
// on with the program it runs.
class TDsp_Silence {
 public:
  // Silent for Ms milliseconds of platform time from now.
  void Fall_Silent(int Ms);
  bool Silent() const;

 private:
  std::int64_t FSilent_Until = 0;  // platform ns
};

// Where the DSP's result bytes went: each byte has its place in the order made (from
// power-on), and leaves the FIFO handed to the host or dropped (the DSP held in reset,
// the FIFO emptied). Tests follow a profile made at place At through it.
class TResult_Trail {
 public:
  std::uint64_t Made() const { return FMade; }
  // The byte made at place At was handed to the host.
  bool Taken(std::uint64_t At) const;
  void On_Made(std::size_t N) { FMade += N; }
  void On_Taken(std::size_t N) { FGone += N; }
  void On_Dropped(std::size_t N);

 private:
  std::uint64_t FMade = 0, FGone = 0;  // FGone: the place of the FIFO's first byte
  std::vector<std::pair<std::uint64_t, std::uint64_t>> FDropped;  // places [from, to)
};

class TVirtual_Board : public TVirtual_Device, public TDsp_Silence {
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
  // The analog filter's fuse rows A and B (12 bytes each) of the last accepted load.
  const TBytes& Filter_Rows() const { return FFilter_Rows; }

  // Result bytes the DSP has produced (read with command 6).
  void Queue_Result(const TBytes& Bytes) {
    FResult.insert(FResult.end(), Bytes.begin(), Bytes.end());
    Trail.On_Made(Bytes.size());
  }
  std::size_t Result_Bytes() const { return FResult.size(); }
  TResult_Trail Trail;
  const TBytes& Results() const { return FResult; }

  // The running program's set-up (decoded at each boot; a test may change it).
  TDsp_Setup Setup;
  TFrame_Producer Producer = Pattern_Profile;
  TOn_The_Way On_The_Way;
  // The DSP's clock counts the profiles from the start of the program it runs (as the
  // instrument's does), not from power-on.
  bool Clock_From_Program_Start = false;
  // The DSP delivers Count profiles into the result FIFO (raw IQ: Count frames), when
  // it runs a measuring program: nothing while it is held in reset, after a failed
  // boot, with the holding, fixed-frequency or parameter-change program, or while it
  // is silent. Holding
  // the DSP in reset empties the result FIFO.
  void Produce(int Count);
  bool Measuring() const;
  // The DSP runs, out of reset, a program with set-up S, as if it had just booted
  // (for tests of the result path that boot nothing).
  void Run_Program(const TDsp_Setup& S);

  void On_Write(const std::uint8_t* P, std::size_t N) override;
  void On_Reset() override;
  void On_Purge(DWORD Mask) override;
  void On_Read(std::size_t Wanted) override;

 private:
  void Parse();
  // Length of the message at the head of the input; 0 when more bytes are needed.
  std::size_t Message_Length() const;
  void Execute(const TBytes& M);
  void Set_Port_A(std::uint8_t V);
  void Boot_From_Fifo();
  void Send_Block();

  TBytes FIn;
  std::size_t FStream_Block = 0;  // block length of the read in progress; 0: none
  int FProduced = 0;   // profiles since power-on
  int FStarted = 0;    // FProduced when the running program started
  int Clock_No(int Produced) const { return Clock_From_Program_Start ? Produced - FStarted : Produced; }
  int FMpx_Count = 0;  // profiles of the multiplexer channel's run so far
  // A run ended: no profile until the host starts the next channel's acquisition.
  bool FMpx_Waiting = false;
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
  TBytes FFilter_Rows;
};

class TVirtual_Bridge_A : public TVirtual_Device, public TDsp_Silence {
 public:
  // The DSP family follows the model in the description: "KEL5000" ADSP-21489,
  // any other ADSP-21488.
  TVirtual_Bridge_A(std::string Serial, std::string Description);
  const int Family;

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
  void Queue_Result(const TBytes& Bytes) {
    FResult.insert(FResult.end(), Bytes.begin(), Bytes.end());
    Trail.On_Made(Bytes.size());
  }
  std::size_t Result_Bytes() const { return FResult.size(); }
  TResult_Trail Trail;

  // The running program's set-up (decoded at each boot; a test may change it).
  TDsp_Setup Setup;
  TFrame_Producer Producer = Pattern_Profile;
  TOn_The_Way On_The_Way;
  // The DSP's clock counts the profiles from the start of the program it runs (as the
  // instrument's does), not from power-on.
  bool Clock_From_Program_Start = false;
  // The DSP sends Count profiles (simultaneous multiplexer: Count cycles) as one
  // batch: transport head, profiles, padding; nothing while it is silent, held in
  // reset or after a failed boot.
  void Produce(int Count);
  bool Measuring() const;
  // The DSP runs, out of reset, a program with set-up S, as if it had just booted
  // (for tests of the result path that boot nothing).
  void Run_Program(const TDsp_Setup& S);
  // Model 5000: a head with profile count 0 and error Code (1 refused set-up, 2 ...).
  void Produce_Error(int Code);
  // The batch Produce(Count) would send (for the tests' expectations).
  TBytes Batch(int Count);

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
  // The next profile of a sequential multiplexer's run: status bit 1 on the run's
  // last profile, then the next included channel's set-up.
  void Step_Multiplexer(TBytes& Profile);

  bool FBooting = false;  // reset released, boot stream not yet ended
  bool FRunning = false;  // a program was started (boot or Run_Program)
  TBytes FStream;
  TDsp_Boot FBoot;
  TBytes FResult;
  int FProduced = 0;   // profiles since power-on
  int FStarted = 0;    // FProduced when the running program started
  int Clock_No(int Produced) const { return Clock_From_Program_Start ? Produced - FStarted : Produced; }
  int FMpx_Count = 0;  // profiles of the multiplexer channel's run so far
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
