/*
 * Finds instruments in the driver's device list by the family of their serial number, lets the
 * operator pick one when several qualify, opens it by serial number, and derives the model, the
 * identity texts and the bundle and configuration file names from the chosen entry. The chosen
 * serial number stays in USB_Open_Info_Array, so USB_Close_And_Reopen can wait for the same chip
 * and open it again. The byte-level calls send any non-OK driver status through Driver_Failure,
 * which logs -102 and throws. On models 4000 and 5000, opening ends with MPSSE mode, the set-up
 * bytes and an echo check of the engine.
 */
#include "instrument/FTDI_USB.h"

#include <algorithm>
#include <cstring>

#include "pack/Ny_Timer.h"
#include "platform/win/Windows.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Orva_Data {
// link state; move into Orva_Data.h when it is consolidated
std::array<std::uint8_t, 16> USB_Open_Info_Array{};
Integer Dev_List_Selected_Port_Indice = 0;
Integer Retry_Cnt = 0;
// Set to 180 only when a model 5000 connects; other models leave it as it was.
Integer Freq_Osc_DDS = 0;
}  // namespace Orva_Data

namespace FTDI_USB {

using namespace Orva_Data;
using D2xx::DWORD;

std::uint64_t Transfers_Done = 0;

std::vector<TFT_device_list_info_node> Dev_List;
TUSB_Choice_Panel Choice_Panel;

namespace {

// Selection[j] links the j-th offered button to its Dev_List entry; index 0 is never used.
struct TInstrument_Selection {
  Integer No_Device_List = 0;  // place in Dev_List, from 1
};

// Being noreturn lets callers write a bare if before it, with no else branch.
[[noreturn]] void Driver_Failure(const char* Text) {
  Services::Info.Err_Log(-102, Text);
  throw EUSB_Driver_Error();
}

// Characters From .. From + Count - 1 (from 1), as far as the text has them.
String Copy(const String& S, std::size_t From, std::size_t Count) {
  // From - 1 wraps for From 0, so that case gives an empty text too. substr cuts Count at the end
  // of the text: Copy("ABCDEFG", 7, 2) gives "G".
  return From - 1 < S.size() ? S.substr(From - 1, Count) : String();
}

String Field_Text(const char* Field, int Field_Length, int Max_Chars) {
  return Uti::ByteArray_To_String(reinterpret_cast<const std::uint8_t*>(Field), Field_Length, 0, Max_Chars);
}

Integer Str_To_Int(const String& S) {
  int V = 0;
  if (!TryStrToInt(S, V)) throw EConvertError("'" + S + "' is not a valid integer value");
  return V;
}

// The saved serial number as a zero-terminated text for the driver.
std::array<char, 17> Open_Name() {
  // 17 zeroed bytes take the 16 serial bytes, so the last byte stays 0 and the driver always sees
  // a terminated text.
  std::array<char, 17> Name{};
  std::memcpy(Name.data(), USB_Open_Info_Array.data(), USB_Open_Info_Array.size());
  return Name;
}

void Send_MPSSE_Setup(std::uint8_t High_Byte) {
  // The mode switch drains input and checks the engine's echo before the model's set-up bytes are
  // written.
  USB_FT2232_MPSSE_Mode(USB_Handle);
  const auto Setup = MPSSE_Setup_Bytes(Kel_Model, High_Byte);
  USB_FT2232_MPSSE_Write_Command(USB_Handle, Setup.data(), static_cast<int>(Setup.size()));
}

// Reads and drops the N bytes waiting, in pieces of at most Chunk bytes.
void Drain(FT_HANDLE H, DWORD N, std::size_t Chunk) {
  // The buffer stays Chunk bytes whatever N is: N = 70 with Chunk 32 reads 32, 32, then 6. Each
  // piece must arrive whole, or USB_Read throws.
  std::vector<std::uint8_t> Discard(Chunk);
  while (N > 0) {
    const DWORD Piece = static_cast<DWORD>(std::min<std::size_t>(N, Chunk));
    USB_Read(H, Discard.data(), static_cast<int>(Piece));
    N -= Piece;
  }
}

}  // namespace

TNy_Timer& Link_Waiting_Timer() {
  // A timer made here lives on, but once the window has created Waiting_Timer, later calls return
  // that one instead.
  if (Waiting_Timer) return *Waiting_Timer;
  static TNy_Timer* Own = new TNy_Timer(nullptr);  // lives as long as the program
  return *Own;
}

std::array<std::uint8_t, 13> MPSSE_Setup_Bytes(int Model, std::uint8_t High_Byte) {
  // Only this byte depends on the model: 0x3B for 5000 and 0x1B for any other value. High_Byte is
  // the ninth byte.
  const std::uint8_t Low_Dir = Model == 5000 ? 0x3B : 0x1B;
  return {0x8A, 0x97, 0x8D, 0x85, 0x80, 0x09, Low_Dir, 0x82, High_Byte, 0xFF, 0x86, 0x00, 0x00};
}

int USB_KEL_Connection() {
  std::array<TInstrument_Selection, Max_Kel_Choices + 1> Selection{};
  // Hides every button first, so none is left over from an earlier search.
  for (int j = 1; j <= Max_Kel_Choices; ++j) Choice_Panel.Set_Kel_Button(j, false, "");

  DWORD Count = 0;
  // A failed list or an empty bus answers 0 without throwing.
  if (FT_CreateDeviceInfoList(&Count) != D2xx::FT_OK || Count == 0) return 0;
  Dev_List.assign(Count, TFT_device_list_info_node{});
  DWORD Listed = Count;
  if (FT_GetDeviceInfoList(Dev_List.data(), &Listed) != D2xx::FT_OK) return 0;
  // Clamped so the scans never run past the entries Dev_List was sized for.
  Listed = std::min(Listed, Count);

  int j = 0;
  // Stops after Max_Kel_Choices accepted entries; any later devices are not offered.
  for (DWORD i = 1; i <= Listed && j < Max_Kel_Choices; ++i) {
    const TFT_device_list_info_node& D = Dev_List[i - 1];
    // Entries with flag bit 0 set are skipped, the same test the reopen search uses.
    if (D.Flags & 1) continue;
    const String SN = Field_Text(D.SerialNumber, sizeof D.SerialNumber, 15);
    const String Desc = Field_Text(D.Description, sizeof D.Description, 63);
    const String Family = Copy(SN, 1, 2);
    TOpenable_KEL_List E;
    if (Family == "12") {
      E.ZKRB_Model = Copy(SN, 1, 5);
      E.ZKRB_SN = Copy(SN, 7, 2);
    } else if ((Family == "13" || Family == "14") && Copy(SN, 15, 1) == "A") {
      E.ZKRB_Model = Copy(SN, 1, 6);
      E.ZKRB_SN = Copy(SN, 7, 3);
      const String Calib = Copy(SN, 10, 4);
      // Copies at most as many digits as Calib_Digits holds.
      std::copy_n(Calib.begin(), std::min<std::size_t>(Calib.size(), E.Calib_Digits.size()), E.Calib_Digits.begin());
    } else {
      continue;
    }
    E.Kel_Model_String = Copy(Desc, 1, 7);
    // Incremented before storing, so entries fill 1..j, matching the button numbers.
    ++j;
    Openable_KEL_List[j] = E;
    Selection[j].No_Device_List = static_cast<Integer>(i);
    Choice_Panel.Set_Kel_Button(j, true, E.Kel_Model_String + " - " + E.ZKRB_SN);
  }

  if (j == 0) return 0;
  // With a single instrument, no panel is shown.
  if (j == 1) {
    Exit_Panel = 1;
  } else {
    Choice_Panel.Show_Main_Window();
    Exit_Panel = 0;
    Choice_Panel.Open_Panel();
    // Open_Panel leaves Exit_Panel at 0 unless a button was pressed, so this returns with nothing
    // opened.
    if (Exit_Panel < 1 || Exit_Panel > j) return 0;  // left without a choice
  }
  const TOpenable_KEL_List& Chosen = Openable_KEL_List[Exit_Panel];

  // Selection holds list places counted from 1, hence the - 1.
  Dev_List_Selected_Port_Indice = Selection[Exit_Panel].No_Device_List;
  std::memcpy(USB_Open_Info_Array.data(), Dev_List[Dev_List_Selected_Port_Indice - 1].SerialNumber,
              USB_Open_Info_Array.size());
  const auto Name = Open_Name();
  FT_HANDLE H = nullptr;
  // A failed open throws before USB_Handle is changed.
  if (FT_OpenEx(Name.data(), D2xx::FT_OPEN_BY_SERIAL_NUMBER, &H) != D2xx::FT_OK)
    Driver_Failure("In USB_KEL_Connection line 224");
  USB_Handle = H;

  // On a failed reset the handle is closed and cleared before throwing, so nothing stays open.
  if (FT_ResetDevice(USB_Handle) != D2xx::FT_OK) {
    Services::Info.Err_Log(-105, "In USB_KEL_Connection line 234");
    FT_Close(USB_Handle);
    USB_Handle = nullptr;
    throw EUSB_Driver_Error();
  }
  USB_Set_Times_Out(USB_Handle, 1000, 1000);
  USB_Set_Latency_Timer_Value(USB_Handle, 2);
  FT_SetResetPipeRetryCount(USB_Handle, 1000);

  Kel_Info_SN = UpperCase(Chosen.ZKRB_SN);
  KEL_Info = UpperCase(Chosen.Kel_Model_String + "." + Chosen.ZKRB_SN);
  ZKRB_Info = UpperCase(Chosen.ZKRB_Model + "." + Chosen.ZKRB_SN);
  try {
    // Model number from description characters 4..7. On a conversion error the handle is closed
    // and the EConvertError passes on.
    Kel_Model_Connected = Str_To_Int(Copy(Chosen.Kel_Model_String, 4, 4));
  } catch (...) {
    FT_Close(USB_Handle);
    USB_Handle = nullptr;
    throw;
  }
  Kel_Model = Kel_Model_Connected;

  // One version number names both the bundle and the configuration file.
  const String Version = IntToStr(Uti::ValVersion(Orva_Version_Text));
  // Only these models set a bundle name; any other keeps the previous Orva_Bin_File_Name, while
  // the configuration name is always rebuilt.
  switch (Kel_Model) {
    case 3000:
    case 3010: Orva_Bin_File_Name = "ORVA21262_" + Version + ".BIN"; break;
    case 4000: {
      Orva_Bin_File_Name = "ORVA21488_" + Version + ".BIN";
      const String Calib(Chosen.Calib_Digits.begin(), Chosen.Calib_Digits.end());
      KEL4000_Calib_Factor = Str_To_Int(Calib);
      break;
    }
    case 5000:
      Orva_Bin_File_Name = "ORVA21489_" + Version + ".BIN";
      Freq_Osc_DDS = 180;
      break;
    default: break;
  }
  Orva_Cfg_File_Name = "ORVA" + IntToStr(Kel_Model) + "_" + Kel_Info_SN + "_" + Version + "_CFG.BIN";

  // The high-byte lines start at 0 here; the reopen restores FT2232H_AH_Saved instead.
  if (Kel_Model == 4000 || Kel_Model == 5000) Send_MPSSE_Setup(0);
  return 1;
}

int USB_Close_And_Reopen() {
  // Taken before closing, from the serial number saved by USB_KEL_Connection.
  const auto Name = Open_Name();
  // The device has usually gone: a failing close only frees the handle.
  if (USB_Handle) FT_Close(USB_Handle);
  USB_Handle = nullptr;
  TNy_Timer& T = Link_Waiting_Timer();
  T.Start();
  Retry_Cnt = 10000;
  for (;;) {
    DWORD Count = 0;
    if (FT_CreateDeviceInfoList(&Count) != D2xx::FT_OK) Driver_Failure("In USB_Close_And_Reopen line 334");
    // While no device at all is listed, only the 5 s limit applies and no retry is used up.
    if (Count == 0) {
      if (T.Delta_Time_us() >= 5'000'000) Driver_Failure("In USB_Close_And_Reopen line 343");
      Sleep(1);
      continue;
    }
    Dev_List.assign(Count, TFT_device_list_info_node{});
    DWORD Listed = Count;
    if (FT_GetDeviceInfoList(Dev_List.data(), &Listed) != D2xx::FT_OK)
      Driver_Failure("In USB_Close_And_Reopen line 351");
    Listed = std::min(Listed, Count);
    // Compares the first 16 serial characters with the saved name and skips entries with flag bit
    // 0 set.
    const bool Found = std::any_of(Dev_List.begin(), Dev_List.begin() + Listed, [&](const auto& D) {
      return !(D.Flags & 1) && std::strncmp(D.SerialNumber, Name.data(), 16) == 0;
    });
    if (Found) break;
    // Each pass where devices are listed but ours is not costs one of the 10000 tries, with at
    // least 1 ms sleep per pass.
    if (--Retry_Cnt <= 0) Driver_Failure("In USB_Close_And_Reopen line 363");
    Sleep(1);
  }
  // The wait in microseconds goes in as the log code, capped at INT32_MAX.
  Services::Info.Err_Log(static_cast<int>(std::min<std::uint64_t>(T.Delta_Time_us(), INT32_MAX)),
                         " = Time to wait to reopen USB port");

  FT_HANDLE H = nullptr;
  if (FT_OpenEx(Name.data(), D2xx::FT_OPEN_BY_SERIAL_NUMBER, &H) != D2xx::FT_OK)
    Driver_Failure("In USB_Close_And_Reopen line 372");
  USB_Handle = H;
  USB_Set_Times_Out(USB_Handle, 1000, 1000);
  USB_Set_Latency_Timer_Value(USB_Handle, 2);
  if (Kel_Model == 4000 || Kel_Model == 5000) Send_MPSSE_Setup(static_cast<std::uint8_t>(FT2232H_AH_Saved));
  return 0;
}

void USB_Read(FT_HANDLE USB_Port_Handle, void* Ptr, int Nb_Values) {
  // A count of 0 or below returns at once and is not counted as a transfer.
  if (Nb_Values <= 0) return;
  auto* Dest = static_cast<std::uint8_t*>(Ptr);
  const DWORD Wanted = static_cast<DWORD>(Nb_Values);
  DWORD Total = 0;
  DWORD Ask = Wanted;
  // Up to five passes. After the first, each asks only for what is queued and still missing.
  // Example: want 100, first read gets 60, queue holds 50, ask 40, total 100, done. If the total
  // is still short after five passes, -102 is logged and EUSB_TimeOut_Error thrown.
  for (int Pass = 1; Pass <= 5; ++Pass) {
    if (Pass > 1) {
      DWORD Waiting = 0;
      if (FT_GetQueueStatus(USB_Port_Handle, &Waiting) != D2xx::FT_OK) Driver_Failure("In USB_Read line 429");
      Ask = std::min(Waiting, Wanted - Total);  // never more than is still missing
    }
    DWORD Got = 0;
    if (FT_Read(USB_Port_Handle, Dest + Total, Ask, &Got) != D2xx::FT_OK) Driver_Failure("In USB_Read line 412");
    // min keeps a driver report above Ask from counting bytes never asked for.
    Total += std::min(Got, Ask);
    if (Total == Wanted) {
      ++Transfers_Done;
      return;
    }
  }
  Services::Info.Err_Log(-102, "In USB_Read line 441");
  throw EUSB_TimeOut_Error();
}

void USB_Write(FT_HANDLE USB_Port_Handle, const void* Ptr_Buffer, int Nb_Values) {
  // A negative count is sent as an empty write, which still counts as a transfer.
  if (Nb_Values < 0) Nb_Values = 0;
  DWORD Written = 0;
  if (FT_Write(USB_Port_Handle, Ptr_Buffer, static_cast<DWORD>(Nb_Values), &Written) != D2xx::FT_OK)
    Driver_Failure("In USB_Write line 460");
  // A short write is a driver failure here, not a time-out.
  if (Written != static_cast<DWORD>(Nb_Values)) Driver_Failure("In USB_Write line 469");
  ++Transfers_Done;
}

void USB_Close(FT_HANDLE USB_Port_Handle) {
  if (FT_Close(USB_Port_Handle) != D2xx::FT_OK) Driver_Failure("In USB_Close_Port line 472");
  // USB_Handle is cleared only after a successful close; a failure throws first.
  USB_Handle = nullptr;
}

void USB_Purge_Input_Buffer(FT_HANDLE USB_Port_Handle) {
  if (FT_Purge(USB_Port_Handle, D2xx::FT_PURGE_RX) != D2xx::FT_OK)
    Driver_Failure("In USB_Purge_Input_Buffer line 531");
}

void USB_Purge_Ouput_Buffer(FT_HANDLE USB_Port_Handle) {
  if (FT_Purge(USB_Port_Handle, D2xx::FT_PURGE_TX) != D2xx::FT_OK)
    Driver_Failure("In USB_Purge_Ouput_Buffer line 541");
}

int USB_Get_Receiver_Status(FT_HANDLE USB_Port_Handle) {
  DWORD Waiting = 0;
  if (FT_GetQueueStatus(USB_Port_Handle, &Waiting) != D2xx::FT_OK)
    Driver_Failure("In USB_FT245_Get_Receiver_Status line 578");
  // Capped so the int result is never negative.
  return static_cast<int>(std::min<DWORD>(Waiting, INT32_MAX));
}

void USB_Set_Times_Out(FT_HANDLE USB_Port_Handle, int Read_Timeout_ms, int Write_Timeout_ms) {
  // Negative times are passed as 0.
  if (FT_SetTimeouts(USB_Port_Handle, static_cast<DWORD>(std::max(Read_Timeout_ms, 0)),
                     static_cast<DWORD>(std::max(Write_Timeout_ms, 0))) != D2xx::FT_OK)
    Driver_Failure("In USB_Set_Times_Out line 560");
}

void USB_Set_Latency_Timer_Value(FT_HANDLE USB_Port_Handle, int Lattency_ms) {
  // Clamped to 0..255, since the driver takes the latency as one byte.
  if (FT_SetLatencyTimer(USB_Port_Handle, static_cast<D2xx::UCHAR>(std::clamp(Lattency_ms, 0, 255))) != D2xx::FT_OK)
    Driver_Failure("In USB_FT245_Set_Latency_Timer_Value line 599");
}

void USB_FT2232_MPSSE_Mode(FT_HANDLE USB_Port_Handle) {
  // Resets the bit mode before entering MPSSE. Queued input is drained before the check, so stale
  // bytes are not read as its answer.
  if (FT_SetBitMode(USB_Port_Handle, 0, D2xx::FT_BITMODE_RESET) != D2xx::FT_OK)
    Driver_Failure("In USB_FT2232_MPSSE_Mode line 701");
  if (FT_SetBitMode(USB_Port_Handle, 0, D2xx::FT_BITMODE_MPSSE) != D2xx::FT_OK)
    Driver_Failure("In USB_FT2232_MPSSE_Mode line 707");
  DWORD Waiting = 0;
  if (FT_GetQueueStatus(USB_Port_Handle, &Waiting) != D2xx::FT_OK)
    Driver_Failure("In USB_FT2232_MPSSE_Mode line 715");
  Drain(USB_Port_Handle, Waiting, 32);
  Check_MPSSE_OK(USB_Port_Handle);
}

void USB_FT2232_MPSSE_Write_Command(FT_HANDLE USB_Port_Handle, const void* Ptr_Buffer, int Nb_Values) {
  DWORD Waiting = 0;
  if (FT_GetQueueStatus(USB_Port_Handle, &Waiting) != D2xx::FT_OK)
    Driver_Failure("In USB_FT2232_MPSSE_Write_Command line 760");
  // Drains pending input first, so the next read starts with this command's answer.
  Drain(USB_Port_Handle, Waiting, 1024);
  USB_Write(USB_Port_Handle, Ptr_Buffer, Nb_Values);
}

int Check_MPSSE_OK(FT_HANDLE USB_Port_Handle) {
  // Sends the byte named Bad_Command and expects 0xFA followed by that same byte. Any other
  // answer, or a short read, throws; otherwise it returns 0.
  const std::uint8_t Bad_Command = 0xAB;
  USB_Write(USB_Port_Handle, &Bad_Command, 1);
  std::uint8_t Answer[2] = {};
  USB_Read(USB_Port_Handle, Answer, 2);
  if (Answer[0] != 0xFA || Answer[1] != 0xAB) Driver_Failure("In Check_MPSSE_OK line 1010");
  return 0;
}

}  // namespace FTDI_USB
