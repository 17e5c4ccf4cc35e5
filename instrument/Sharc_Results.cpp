// Sharc result reading.
//
// ADSP-21262 (models 3000/3010): the board holds the results in its result FIFO.
// The reader waits for data (board status poll, messages pumped), sends one read
// command (6, block length, time-out byte) and then takes block after block, each
// followed by the board's port-B byte whose bit 5 tells that more results wait;
// the board goes on sending while the reader goes on reading.
//
// ADSP-21488/21489 (models 4000/5000): the DSP pulls its data-ready line (low-byte
// pin GPIOL2) low while results wait. The reader polls the pin (messages pumped),
// then clocks the transport head and the rest of the stream out of the DSP's SPI
// port. Each read is one MPSSE command string (select, clock in, deselect), so the
// input drain before the next command cannot take its answer.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "instrument/FTDI_USB.h"
#include "instrument/Sharc.h"
#include "instrument/ZKRB_Uti.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Timer.h"
#include "platform/vcl/Forms.h"
#include "state/Panels.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Sharc {

using namespace Orva_Data;

namespace {

constexpr int Block_IQ = 512;

bool Wait_Timed_Out = false;
constexpr int Max_Block = ZKRB_Uti::USB_Bytes_Buffer_Size - 1;  // block and status byte in the buffer

std::int64_t Raise_To(std::int64_t V, std::int64_t M) { return (V + M - 1) / M * M; }

// Makes Tmp_Profile_Data hold Amount bytes: grows it up to the largest transfer
// the parameter limits allow; false (logged) above that.
bool Frame_Holds(std::int64_t Amount, const char* Routine) {
  if (Amount >= 0 && Amount <= static_cast<std::int64_t>(Tmp_Profile_Data.size())) return true;
  if (Amount >= 0 && Amount <= Max_Result_Transfer_Bytes()) {
    Tmp_Profile_Data.resize(static_cast<std::size_t>(Amount), 0);
    return true;
  }
  Services::Info.Err_Log(-203, std::string("In ") + Routine + ": " + std::to_string(Amount) +
                                   " result bytes refused, more than the result frame holds");
  return false;
}

// The recorder's clear-all button once the trigger came.
void Caption_Clear_And_Restart() {
  if (auto* B = Panels::Host_Control<TNy_Button>("Btn_Recorder_ClearAll")) B->SetCaption("Clear and restart");
}

bool Trigger_Without_Pre_Trigger() { return (Trigger_Mode & 2) != 0 && Pre_Trigger_Nb_Profiles == 0; }

// ---- ADSP-2148x ----

struct TLines {
  std::uint8_t Dir, Run, Sel;
};
TLines Lines(bool Model_5000) { return Model_5000 ? TLines{0x3B, 0x39, 0x31} : TLines{0x1B, 0x19, 0x11}; }

// Clocks N bytes out of the DSP into Tmp_Profile_Data from At: chip select low,
// read, chip select high in one command string. One clock-in command takes at most
// 65536 bytes; a longer read is several of them under the same chip select.
void Spi_Read(const TLines& L, std::size_t At, int N) {
  constexpr int Max_Clock_In = 65536;
  std::vector<std::uint8_t> Cmd = {0x80, L.Sel, L.Dir};
  for (int Left = N; Left > 0; Left -= Max_Clock_In) {
    const int C = std::min(Left, Max_Clock_In) - 1;
    Cmd.insert(Cmd.end(), {0x28, static_cast<std::uint8_t>(C & 0xFF), static_cast<std::uint8_t>((C >> 8) & 0xFF)});
  }
  Cmd.insert(Cmd.end(), {0x80, L.Run, L.Dir});
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Cmd.data(), static_cast<int>(Cmd.size()));
  FTDI_USB::USB_Read(USB_Handle, Tmp_Profile_Data.data() + At, N);
}

// Waits for the data-ready line: 0, -6 or -203. The wait is given up only when the
// line was found not ready once the time-out had passed: the messages pumped between
// two looks may take longer than the time-out (a question the operator answers),
// while the DSP goes on delivering.
int Wait_Data_Ready(bool Model_5000, const char* Line_Text) {
  const std::int64_t Timeout_us = Result_Timeout_2148x_us(Model_5000);
  TNy_Timer& T = FTDI_USB::Link_Waiting_Timer();
  T.Start();
  const bool No_Limit = Trigger_Without_Pre_Trigger();
  for (;;) {
    const bool Late = !No_Limit && static_cast<std::int64_t>(T.Delta_Time_us()) >= Timeout_us;
    const std::uint8_t Read_Low = 0x81;
    FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, &Read_Low, 1);
    std::uint8_t Pins = 0;
    FTDI_USB::USB_Read(USB_Handle, &Pins, 1);
    if ((Pins & 0x40) == 0) return 0;
    if (Late) {
      Services::Info.Err_Log(-203, Line_Text);
      Wait_Timed_Out = true;
      return -203;
    }
    if (Application) Application->ProcessMessages();
    if (Execution_Code != 0) return -6;
  }
}

int Read_Result_2148x(bool Model_5000) {
  const char* Routine = Model_5000 ? "Read_Result_ADSP21489" : "Read_Result_ADSP21488";
  Wait_Timed_Out = false;
  const int W = Wait_Data_Ready(Model_5000, Model_5000 ? "In Read_Result_ADSP21489 at line 2092"
                                                       : "In Read_Result_ADSP21488 at line 1384");
  if (W != 0) return W;
  const TLines L = Lines(Model_5000);
  const bool IQ = Measured_Data == 29;
  const bool Gain_Profile = Model_5000 && (Measured_Data == 34 || Measured_Data == 35);
  const int Head = Model_5000 && IQ ? 8 : 4;
  if (!Frame_Holds(Head, Routine)) return -203;
  Spi_Read(L, 0, Head);

  const std::uint8_t* H = Tmp_Profile_Data.data();
  const std::int64_t B = Sharc_Nbytes_To_Read;
  std::int64_t Count = 0, Stream = 0;
  int Kept = 0;  // head bytes that belong to the data
  if (!Model_5000) {
    Count = H[0];
    Stream = IQ ? Raise_To(B * Count + 4, 16) : Raise_To(B * Count + 1, 16);
    Kept = IQ ? 0 : 3;
  } else if (IQ) {
    Count = H[0] | H[1] << 8;
    Stream = Raise_To(B * Count + 8, 64);
  } else if (Gain_Profile) {
    Count = 1;
    Tgc_Cells_On_Sharc = H[0] | H[1] << 8;
    Stream = Raise_To(B + Tgc_Cells_On_Sharc + 2, 16);
    Kept = 2;
  } else {
    Count = H[0];
    if (Count == 0) {
      if (H[1] == 1) return -205;
      if (H[1] == 2) return -206;
      return 0;
    }
    Stream = Raise_To(B * Count + 2, 16);
    Kept = 2;
  }
  if (Model_5000 && Count > 0 && (KEL5000_Error_Flg & 3) == 3) KEL5000_Error_Flg |= 4;

  const std::int64_t Rest = Stream - Head;
  if (!Frame_Holds(B < 0 ? -1 : Kept + Rest, Routine)) return -203;
  std::copy_n(Tmp_Profile_Data.begin() + (Head - Kept), Kept, Tmp_Profile_Data.begin());
  if (Rest > 0) Spi_Read(L, static_cast<std::size_t>(Kept), static_cast<int>(Rest));
  return static_cast<int>(Uti::Mpx_Simultaneous() ? Count * Mpx_Nb_Used_Channels : Count);
}

}  // namespace

bool Take_Result_Wait_Timed_Out() { return std::exchange(Wait_Timed_Out, false); }

std::int64_t Max_Result_Transfer_Bytes() {
  const std::int64_t Values = std::clamp<std::int64_t>(Nb_IQ_Acqui_Max, 0, 30700);
  std::int64_t IQ = 0;
  if (Kel_Model == 5000)
    // per emission 4 bytes a gate and 20 more, up to four channels of a group
    IQ = Raise_To(4 * 24 * Values + 8, 64);
  else
    IQ = (4 * Values + 26) / Block_IQ * Block_IQ + Block_IQ;  // 21262 blocks; 21488 head and padding
  return std::max<std::int64_t>(Tmp_Profile_Data_Size, IQ);
}

std::int64_t Result_Timeout_21262_ms() {
  std::int64_t T = 0;
  if (Measured_Data == 4)
    T = 5000;
  else if (Measured_Data == 29)
    T = std::int64_t{Nprf} * 5 * Prf_Periode_us / 1000;
  else
    T = 2 * (std::int64_t{Nstb} + Nprf) * 5 * Prf_Periode_us / 1000;
  return std::max<std::int64_t>(T, 1000);
}

std::int64_t Result_Timeout_2148x_us(bool Model_5000) {
  return std::max<std::int64_t>(5 * std::int64_t{Approx_TBP_us}, Model_5000 ? 2000000 : 5000000);
}

int Read_Result_ADSP21262(int Bytes_Pro_Transfert, int SX_Timer_ms, bool& Clear_FiFo_Flg) {
  const char* Routine = "Read_Result_ADSP21262";
  Wait_Timed_Out = false;
  Timing_Jitter_Flag &= ~1;
  const std::int64_t Timeout_ms = std::min<std::int64_t>(Result_Timeout_21262_ms(), INT32_MAX);
  const bool IQ = Measured_Data == 29;
  std::int64_t Amount = Bytes_Pro_Transfert;
  if (IQ) {
    Amount = (std::int64_t{Bytes_Pro_Transfert} / Block_IQ + 1) * Block_IQ;
    Bytes_Pro_Transfert = Block_IQ;
  }
  if (Bytes_Pro_Transfert < 1 || Bytes_Pro_Transfert > Max_Block) {
    Services::Info.Err_Log(-203, std::string("In ") + Routine + ": blocks of " + std::to_string(Bytes_Pro_Transfert) +
                                     " bytes refused");
    return -203;
  }
  if (!Frame_Holds(Amount, Routine)) return -203;

  if (Trigger_Without_Pre_Trigger()) {
    int R = -203;
    while (R == -203) R = ZKRB_Uti::Wait_FiFo_Not_Empty(50);
    if (R == -6) return -6;
    Caption_Clear_And_Restart();
  } else if (const int R = ZKRB_Uti::Wait_FiFo_Not_Empty(static_cast<int>(Timeout_ms)); R < 0) {
    Wait_Timed_Out = R == -203;
    return R;
  }

  const bool One_Profile = !Clear_FiFo_Flg;
  ZKRB_Uti::Send_Result_Read_Command(Bytes_Pro_Transfert, static_cast<Byte>(SX_Timer_ms & 0xFF));
  std::size_t At = 0;
  int Profiles = 0;
  for (;;) {
    SX_Port_B = ZKRB_Uti::Read_Result_Block(Tmp_Profile_Data.data() + At, Bytes_Pro_Transfert);
    At += static_cast<std::size_t>(Bytes_Pro_Transfert);
    const bool Empty = (SX_Port_B & 0x20) == 0;
    if (IQ) {
      if (static_cast<std::int64_t>(At) < Amount) continue;
      Clear_FiFo_Flg = Empty;
      return Acqui_IQ_Nprf;
    }
    ++Profiles;
    if (One_Profile) {
      Clear_FiFo_Flg = Empty;
      return 1;
    }
    if (Empty) {
      Timing_Jitter_Flag &= ~1;
      Clear_FiFo_Flg = true;
      return Profiles;
    }
    // More wait: stop at Max_Profile_In_FiFo, or where the frame is full.
    if (Profiles >= Max_Profile_In_FiFo ||
        At + static_cast<std::size_t>(Bytes_Pro_Transfert) > Tmp_Profile_Data.size()) {
      Timing_Jitter_Flag |= 1;
      Clear_FiFo_Flg = false;
      return Profiles;
    }
  }
}

int Read_Result_ADSP21488() { return Read_Result_2148x(false); }

int Read_Result_ADSP21489() { return Read_Result_2148x(true); }

}  // namespace Sharc
