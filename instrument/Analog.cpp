/*
 * Builds the analog front-end settings from the global acquisition state and sends them to the
 * instrument over the FTDI link. Models 4000 and 5000 get one MPSSE write of the high-byte lines.
 * Models 3000 and 3010 get two 16-bit registers, through a shared four-byte command, and TGC
 * memory, through an eight-byte header followed by the cells. Every write builds its bytes in the
 * shared USB_Bytes_Buffer, which each command overwrites. Ini_Analog_KEL3000 builds and sends
 * Execute_Reg before loading the TGC memory, so the TGC header carries the new value.
 */
#include "instrument/Analog.h"

#include <algorithm>

#include "instrument/FTDI_USB.h"
#include "instrument/Ispac.h"
#include "instrument/ZKRB_Uti.h"
#include "state/Services.h"

namespace Analog {

using namespace Orva_Data;

// Tested before each call, so an unassigned function simply skips the DSP start.
std::function<void(Integer)> Run_Sharc_Fixe_DDS;

namespace {

// Board command 15 with a register value.
void Send_Register(Integer Value) {
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  std::uint8_t* M = USB_Bytes_Buffer.data();
  M[0] = 15;
  M[1] = 8;
  // Only the low 16 bits reach the board; for example, 0x180 goes out as 15, 8, 0x80, 0x01.
  M[2] = static_cast<std::uint8_t>(Value & 0xFF);
  M[3] = static_cast<std::uint8_t>((Value >> 8) & 0xFF);
  FTDI_USB::USB_Write(USB_Handle, M, 4);
}

bool Board_Channel(int Channel_No) { return Channel_No >= 1 && Channel_No <= Max_Board_Channels; }

void Set_High_Byte_Lines(int Model) {
  const std::uint8_t V = High_Byte_Lines(Model);
  const std::uint8_t Cmd[] = {0x82, V, 0xFF};
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Cmd, 3);
  // Kept only after the write has been issued.
  FT2232H_AH_Saved = V;
}

}  // namespace

std::uint8_t High_Byte_Lines(int Model) {
  // Example: power level 1 with IO_definition 0x303 gives 2|4|8 = 0x0E; bit 15 is clear, so model
  // 5000 adds nothing.
  std::uint8_t V = US_Power_Level == 0 ? 3 : US_Power_Level == 1 ? 2 : 0;
  const auto IO = static_cast<std::uint32_t>(IO_definition);
  if (IO & 1) V |= 4;
  if (IO & 0x100) V |= 8;
  if (Model == 5000 && (IO & 0x8000)) V |= 0x10;
  return V;
}

Integer Make_Execute_Reg() {
  Integer R = 0;
  if (US_Power_Level == 0)
    R |= 0x180;
  else if (US_Power_Level == 1)
    R |= 0x100;
  // Example: power level 0, a non-zero selector and Channel_Mod_Fct 0 give 0x180|0x20|0x800 =
  // 0x9A0.
  if (Freq_AD_Info & 0xFF) R |= 0x20;
  if (Small_Tgc_Gate == 1) R |= 0x40;
  if (!(Channel_Mod_Fct & 1)) R |= 0x800;
  return R;
}

Integer Make_Status_Reg() {
  Integer R = 0x23;
  if (Channel_Mod_Fct & 2) R += 8;
  if (Mode_Echo == 1) R += 0x40;
  // Example: channel 3 in echo mode with Mode_Echo 0 gives 0x23+8+0x200 = 0x22B.
  return R + ((Current_Channel - 1) << 8);
}

void Ini_Analog_KEL5000() { Set_High_Byte_Lines(5000); }

void Ini_Analog_KEL4000() {
  if (Channel_Mod_Fct & 1)
    KEL4000_Mod_Fct1 |= 0x20;
  else
    KEL4000_Mod_Fct1 &= ~0x20;
  Set_High_Byte_Lines(4000);
}

int Ini_Analog_KEL3000() {
  if (!Board_Channel(Current_Channel)) {
    Services::Info.Err_Log(0, "In Ini_Analog_KEL3000: no channel " + IntToStr(Current_Channel) + " on the board");
    return -1;
  }
  Execute_Reg = Make_Execute_Reg();
  Program_Exec_Reg();
  if (Run_Sharc_Fixe_DDS) Run_Sharc_Fixe_DDS(Fixe_DDS_Frequency);
  if (New_IspPAC_Filter) {
    FTDI_USB::USB_Set_Times_Out(USB_Handle, 10000, 10000);
    Ispac::Load_Ispac_Filter(No_Flt_ispPAC);
    // A new filter always forces the gain to reload after it.
    New_IspPAC_Gain = true;
    New_IspPAC_Filter = false;
  }
  if (New_IspPAC_Gain) {
    Ispac::Load_ispPAC_Config(Gain_ispPAC);
    New_IspPAC_Gain = false;
  }
  Fill_RAM_TGC(Current_Channel);
  Status_Reg = Make_Status_Reg();
  Program_Status_Reg();
  return 0;
}

int Fill_RAM_TGC(int Channel_No) {
  const int Count = Nb_Max_Bytes_Tgc;
  // The upper bound of 0xFFFF exists because the count travels in two bytes.
  if (!Board_Channel(Channel_No) || Count < 1 || Count > 0xFFFF ||
      Tgc_Values.size() < static_cast<std::size_t>(Count)) {
    Services::Info.Err_Log(0, "In Fill_RAM_TGC: no gain cells for channel " + IntToStr(Channel_No));
    return -1;
  }
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  std::uint8_t* M = USB_Bytes_Buffer.data();
  M[0] = 16;
  M[1] = 8;
  M[2] = static_cast<std::uint8_t>(Channel_No - 1);
  M[3] = static_cast<std::uint8_t>(Status_Reg & 0xFF);
  M[4] = static_cast<std::uint8_t>(Count & 0xFF);
  M[5] = static_cast<std::uint8_t>(Count >> 8);
  M[6] = static_cast<std::uint8_t>(Execute_Reg & 0xFF);
  M[7] = static_cast<std::uint8_t>((Execute_Reg >> 8) & 0xFF);
  FTDI_USB::USB_Write(USB_Handle, M, 8);
  FTDI_USB::USB_Write(USB_Handle, Tgc_Values.data(), Count);
  // The one-byte reply overwrites M[0] of the shared buffer.
  FTDI_USB::USB_Read(USB_Handle, M, 1);
  if (M[0] != 1) Services::Info.Err_Log(0, "In Fill_RAM_TGC at line 144");
  return 0;
}

void Fill_RAM_TGC_All_Channels() {
  // Set before the loop so that every channel's TGC header carries Execute_Reg 8 and Status_Reg
  // low byte 0x23.
  Execute_Reg = 8;
  Program_Exec_Reg();
  Status_Reg = 0x23;
  Program_Status_Reg();
  const int Count = Nb_Max_Bytes_Tgc;
  if (Count < 1) return;
  // Growing the buffer gives copy_n room for Count cells.
  if (Tgc_Values.size() < static_cast<std::size_t>(Count)) Tgc_Values.resize(Count, 0);
  for (int Ch = 1; Ch <= std::min<int>(Nb_Max_Channels, Max_Board_Channels); ++Ch) {
    // Example: with Count 512, channel 3 starts at byte 1024 of Channels_Tgc.
    const std::size_t From = static_cast<std::size_t>(Ch - 1) * static_cast<std::size_t>(Count);
    if (Channels_Tgc.size() < From + Count) {  // nor any channel after it
      Services::Info.Err_Log(0, "In Fill_RAM_TGC_All_Channels: no gain cells from channel " + IntToStr(Ch) + " on");
      break;
    }
    std::copy_n(Channels_Tgc.begin() + static_cast<std::ptrdiff_t>(From), Count, Tgc_Values.begin());
    Fill_RAM_TGC(Ch);
  }
}

void Program_Exec_Reg() {
  if (Simul) return;
  Send_Register(Execute_Reg);
}

void Program_Status_Reg() { Send_Register(Status_Reg); }

}  // namespace Analog
