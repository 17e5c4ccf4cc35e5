// Sharc program starts and boot loaders.
//
// ADSP-21262 (models 3000/3010): the board FIFO takes at most 4096 bytes. A program
// whose load (3-byte command head, 1536-byte kernel, 8-byte head, program, table)
// fits goes in one load; a longer one goes in pieces of at most 960 program bytes,
// the end of the program first: the holding program (image 0, sent from the
// holding page USB_Buffer_Locked_Pg) runs a kernel that keeps what is already
// loaded, each piece is carried by that kernel, and the last piece (program byte 0)
// by the program's own kernel with the table, which then starts the program.
//
// ADSP-21488/21489 (models 4000/5000): the image is a ready MPSSE stream that
// clocks kernel, program length, program and parameter area into the DSP's SPI
// port between reset release and chip select high.
#include <algorithm>
#include <cstring>
#include <string>

#include "instrument/FTDI_USB.h"
#include "instrument/Sharc.h"
#include "instrument/ZKRB_Uti.h"
#include "pack/Ny_Timer.h"
#include "platform/win/Windows.h"
#include "state/Parameter.h"
#include "state/Services.h"

namespace Sharc {

using namespace Orva_Data;

namespace {

constexpr int Kernel = 1536;
constexpr int Head_21262 = 1544;  // kernel, byte count, destination word
constexpr int Fifo_Size = 4096;
constexpr int Min_Image_2148x = 1552;

std::uint32_t U32_At(const std::uint8_t* P) {
  return P[0] | P[1] << 8 | P[2] << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}
void Put_U32(std::uint8_t* P, std::uint32_t V) {
  for (int b = 0; b < 4; ++b) P[b] = static_cast<std::uint8_t>(V >> (8 * b));
}

int Refuse(const std::string& Text) {
  Services::Info.Err_Log(0, Text);
  return Image_Error;
}

// Bytes of Code_Buffer from Ofs on, or -1 when Ofs lies outside.
std::int64_t Room_From(Integer Ofs) {
  if (Ofs < 0 || static_cast<std::size_t>(Ofs) >= Code_Buffer.size()) return -1;
  return static_cast<std::int64_t>(Code_Buffer.size()) - Ofs;
}

Integer Slot_Ofs(int Slot) { return Sharc_Ofs_Pgm[static_cast<std::size_t>(Slot)]; }

bool Is_21262() { return Kel_Model == 3000 || Kel_Model == 3010; }

// Board port A bit 0: the DSP held in reset (set) or running (clear).
void Hold_Dsp(bool Hold) {
  SX_Port_A = Hold ? (SX_Port_A | 1) : (SX_Port_A & ~1);
  ZKRB_Uti::Write_SX_Port("A", static_cast<Byte>(SX_Port_A), false);
}

// Plain waits of the boot (no message is pumped).
void Plain_Wait_Waiting_Timer(Cardinal Us) { FTDI_USB::Link_Waiting_Timer().wait(Us, false, nullptr); }
void Plain_Wait_USB_Timer(Cardinal Us) {
  if (USB_Timer) {
    USB_Timer->wait(Us, false, nullptr);
    return;
  }
  static TNy_Timer* Own = new TNy_Timer(nullptr);  // before the window creates USB_Timer
  Own->wait(Us, false, nullptr);
}

std::uint8_t Low_Direction() { return Kel_Model == 5000 ? 0x3B : 0x1B; }

void Mpsse(std::initializer_list<std::uint8_t> Bytes) {
  const std::vector<std::uint8_t> B(Bytes);
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, B.data(), static_cast<int>(B.size()));
}

// An ADSP-2148x whose start failed is left in reset: it sends nothing.
void Reset_2148x() { Mpsse({0x80, 0x09, Low_Direction()}); }

// Failure of a start: the DSP is left without a program (see Sharc.h).
int Start_Failed(int Code) {
  if (Kel_Model == 4000 || Kel_Model == 5000) Reset_2148x();
  return Code;
}

// S of the 2148x image at Ofs after checking it against Code_Buffer; -1 when it
// does not fit.
std::int64_t Image_2148x_Length(Integer Ofs) {
  const std::int64_t Room = Room_From(Ofs);
  if (Room < 4) return -1;
  const std::int64_t S = U32_At(Code_Buffer.data() + Ofs);
  if (S < Min_Image_2148x || S + 4 > Room) return -1;
  return S;
}

std::uint64_t Starts = 0;
std::int64_t Started_Us = -1;

// A program begins to start: counted, and the host's time taken.
void Program_Starting() {
  ++Starts;
  Started_Us = MonotonicNanoseconds() / 1000;
}

// ADSP-21262 start: hold, table, boot.
int Start_21262(int Slot, int (*Build)()) {
  Program_Starting();
  Hold_Dsp(true);
  if (Build() == Table_Error) return Table_Error;
  return Load_Sharc_And_Execute(Slot_Ofs(Slot), Para_Sharc_Table);
}

// ADSP-2148x start: table into the parameter area of the slot, boot.
int Start_2148x(int Slot, int (*Build)(), const Integer* Table) {
  Program_Starting();
  const int Words = Build();
  if (Words == Table_Error) return Start_Failed(Table_Error);
  if (const int R = Fill_Parameter_Area(Slot, Table, Words); R != 0) return Start_Failed(R);
  const int R =
      Kel_Model == 5000 ? Load_ADSP21489_And_Execute(Slot_Ofs(Slot)) : Load_ADSP21488_And_Execute(Slot_Ofs(Slot));
  return R == 0 ? 0 : Start_Failed(R);
}

// The boot payload of one load: kernel, head (n, destination), n program bytes and
// the table, written into USB_Bytes_Buffer from byte 3; returns its length.
int Put_Payload(const std::uint8_t* Kernel_Bytes, const std::uint8_t* Program, std::uint32_t N, std::uint32_t Dest,
                std::span<const Integer> Table) {
  ZKRB_Uti::Ensure_USB_Bytes_Buffer();
  std::uint8_t* P = USB_Bytes_Buffer.data() + 3;
  std::memmove(P, Kernel_Bytes, Kernel);
  Put_U32(P + Kernel, N);
  Put_U32(P + Kernel + 4, Dest);
  std::memcpy(P + Head_21262, Program, N);
  Store_Words_LE(Table, P + Head_21262 + N);
  return Head_21262 + static_cast<int>(N) + 4 * static_cast<int>(Table.size());
}

// Chunked boot under the holding program.
int Chunked_Boot(const std::uint8_t* Image, std::uint32_t P, std::span<const Integer> Table) {
  const std::size_t Page = USB_Buffer_Locked_Pg.size();
  const int J = Page >= 3 ? (USB_Buffer_Locked_Pg[1] | USB_Buffer_Locked_Pg[2] << 8) : 0;
  if (Page < 3 || J < Head_21262 || static_cast<std::size_t>(J) + 3 > Page)
    return Refuse("In Load_Sharc_And_Execute: no holding page for a chunked boot");
  const int Last_Payload = Head_21262 + std::min<int>(static_cast<int>(P), Boot_Piece_Bytes) +
                           4 * static_cast<int>(Table.size());
  if (Head_21262 + Boot_Piece_Bytes > Fifo_Size || Last_Payload > Fifo_Size)
    return Refuse("In Load_Sharc_And_Execute: the table does not fit the board FIFO");

  ZKRB_Uti::Reset_ZKRB_Board();
  FTDI_USB::USB_Write(USB_Handle, USB_Buffer_Locked_Pg.data(), J + 3);
  std::uint8_t Answer = 0;  // not examined
  FTDI_USB::USB_Read(USB_Handle, &Answer, 1);
  Hold_Dsp(false);
  Plain_Wait_USB_Timer(10000);
  Hold_Dsp(true);

  // The holding kernel, kept apart: USB_Bytes_Buffer is rewritten for each piece.
  const std::vector<std::uint8_t> Safe_Kernel(USB_Buffer_Locked_Pg.begin() + 3,
                                              USB_Buffer_Locked_Pg.begin() + 3 + Kernel);
  const int C = static_cast<int>(P / Boot_Piece_Bytes) + (P % Boot_Piece_Bytes != 0 ? 1 : 0);
  for (int k = C; k >= 1; --k) {
    std::int64_t j = static_cast<std::int64_t>(P) - static_cast<std::int64_t>(C - k + 1) * Boot_Piece_Bytes;
    std::int64_t n = Boot_Piece_Bytes;
    if (j < 0) {
      n = static_cast<std::int64_t>(P) - static_cast<std::int64_t>(C - 1) * Boot_Piece_Bytes;
      j = 0;
    }
    const bool Last = k == 1;
    const int L = Put_Payload(Last ? Image : Safe_Kernel.data(), Image + Head_21262 + j, static_cast<std::uint32_t>(n),
                              Destination_Base + static_cast<std::uint32_t>(j / 4),
                              Last ? Table : std::span<const Integer>());
    ZKRB_Uti::Load_Code_In_FiFo(L + 3);
    Hold_Dsp(false);
    if (!Last) {
      Plain_Wait_USB_Timer(10000);
      Hold_Dsp(true);
    }
  }
  return 0;
}

// 2148x boot: reset, release, select, image stream, deselect.
void Boot_2148x(Integer Ofs, std::int64_t S, std::uint8_t Dir, std::uint8_t Run, std::uint8_t Sel) {
  Mpsse({0x80, 0x09, Dir});
  Plain_Wait_Waiting_Timer(1000);
  Mpsse({0x80, Run, Dir});
  Plain_Wait_Waiting_Timer(1000);
  Mpsse({0x80, Sel, Dir});
  FTDI_USB::USB_FT2232_MPSSE_Write_Command(USB_Handle, Code_Buffer.data() + Ofs + 4, static_cast<int>(S));
  Mpsse({0x80, Run, Dir});
  Plain_Wait_Waiting_Timer(2000);
}

}  // namespace

// ---- loaders ----

int Load_Sharc_And_Execute(Integer Ofs, std::span<const Integer> Para_Table) {
  if (Simul) return 0;
  const std::int64_t Room = Room_From(Ofs);
  if (Room < Head_21262) return Refuse("In Load_Sharc_And_Execute: no image at offset " + std::to_string(Ofs));
  const std::uint8_t* Image = Code_Buffer.data() + Ofs;
  const std::uint32_t P = U32_At(Image + Kernel) & 0xFFFF;  // the boot reads the low 16 bits
  if (Head_21262 + static_cast<std::int64_t>(P) > Room)
    return Refuse("In Load_Sharc_And_Execute: the image at offset " + std::to_string(Ofs) + " is cut");
  const Integer N = Para_Table.empty() ? 0 : Para_Table[0];
  if (N < 0 || static_cast<std::size_t>(N) >= Para_Table.size())
    return Refuse("In Load_Sharc_And_Execute: table of " + std::to_string(N) + " words");
  const auto Table = Para_Table.subspan(1, static_cast<std::size_t>(N));

  const std::int64_t T = Head_21262 + static_cast<std::int64_t>(P) + 4LL * N;
  if (T + 3 > Fifo_Size) return Chunked_Boot(Image, P, Table);

  // After a reopen of the link the board starts from its reset state: a load of
  // the restart the failure interrupted may still fill the boot FIFO.
  if (ZKRB_Uti::Board_Reset_Pending) ZKRB_Uti::Reset_ZKRB_Board();
  const int L = Put_Payload(Image, Image + Head_21262, P, Destination_Base, Table);
  ZKRB_Uti::Load_Code_In_FiFo(L + 3);
  Hold_Dsp(false);
  Plain_Wait_Waiting_Timer(5000);
  return 0;
}

int Load_ADSP21488_And_Execute(Integer Ofs) {
  const std::int64_t S = Image_2148x_Length(Ofs);
  if (S < 0) return Refuse("In Load_ADSP21488_And_Execute: no image at offset " + std::to_string(Ofs));
  Boot_2148x(Ofs, S, 0x1B, 0x19, 0x11);
  return 0;
}

int Load_ADSP21489_And_Execute(Integer Ofs) {
  KEL5000_Error_Flg |= 2;
  const std::int64_t S = Image_2148x_Length(Ofs);
  if (S < 0) return Refuse("In Load_ADSP21489_And_Execute: no image at offset " + std::to_string(Ofs));
  Boot_2148x(Ofs, S, 0x3B, 0x39, 0x31);
  KEL5000_Mod_Fct1 &= ~16;
  return 0;
}

int Fill_Parameter_Area(int Slot, const Integer* Table, int Words) {
  if (Slot < 0 || Slot >= static_cast<int>(Sharc_Ofs_Pgm.size()) || Words <= 0)
    return Refuse("In Fill_Parameter_Area: slot " + std::to_string(Slot));
  const Integer Ofs = Slot_Ofs(Slot);
  const std::int64_t S = Image_2148x_Length(Ofs);
  const std::int64_t Area = 4LL * Words;
  if (S < 0 || Area > S - (Min_Image_2148x - 4))
    return Refuse("In Fill_Parameter_Area: image " + std::to_string(Slot) + " has no room for " +
                  std::to_string(Words) + " words");
  std::uint8_t* Dest = Code_Buffer.data() + Ofs + 4 + S - Area;
  // The area follows its own frame head: 0x19, 4W - 1.
  const std::uint32_t Frame = static_cast<std::uint32_t>(Area - 1);
  if (Dest[-3] != 0x19 || Dest[-2] != (Frame & 0xFF) || Dest[-1] != ((Frame >> 8) & 0xFF))
    return Refuse("In Fill_Parameter_Area: image " + std::to_string(Slot) + " has no parameter area of " +
                  std::to_string(Words) + " words");
  Store_Words_LE(std::span<const Integer>(Table + 1, static_cast<std::size_t>(Words)), Dest);
  return 0;
}

// ---- program starts ----

std::uint64_t Program_Starts() { return Starts; }
std::int64_t Program_Started_Us() { return Started_Us; }

int Run_Sharc_Fixe_DDS(Integer DDS_Frequency) {
  if (Simul || !Is_21262()) return 0;
  Program_Starting();
  Hold_Dsp(true);
  if (Sharc21262_Make_Para_Sharc_Table_Fixe_DDS(DDS_Frequency) == Table_Error) return Table_Error;
  return Load_Sharc_And_Execute(Slot_Ofs(1), Para_Sharc_Table);
}

int Run_Sharc_Fkel() {
  if (Is_21262()) return Start_21262(2, Sharc21262_Make_Para_Sharc_Table);
  if (Kel_Model == 4000) return Start_2148x(0, Sharc21488_Make_Para_Sharc_Table, Para_Sharc_Table.data());
  if (Kel_Model == 5000) {
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    return Start_2148x(0, Sharc21489_Make_Para_Sharc_Table, Para_Sharc21489_Table.data());
  }
  return 0;
}

int Run_Sharc_Fkel_MD() {
  if (Is_21262()) return Start_21262(5, Sharc21262_Make_Para_Sharc_Table_MD);
  if (Kel_Model == 4000) return Start_2148x(2, Sharc21488_VIZ_MD_Make_Para_Sharc_Table, Para_Sharc_Table.data());
  return 0;
}

int Run_Sharc_Sound_Speed() {
  if (Is_21262()) return Start_21262(4, Sharc21262_Make_Para_Sharc_Table_Mes_Sound);
  if (Kel_Model == 4000) return Start_2148x(3, Sharc21488_Make_Para_Sharc_Table_Mes_Sound, Para_Sharc_Table.data());
  return 0;
}

int Run_Sharc_Gate_FFT() {
  if (Is_21262()) return Start_21262(3, Sharc21262_Make_Para_Sharc_Table_Gate_FFT);
  if (Kel_Model == 4000) return Start_2148x(1, Sharc21488_Make_Para_Sharc_Table, Para_Sharc_Table.data());
  if (Kel_Model == 5000) return Start_2148x(1, Sharc21489_Make_Para_Sharc_Table, Para_Sharc21489_Table.data());
  return 0;
}

}  // namespace Sharc
