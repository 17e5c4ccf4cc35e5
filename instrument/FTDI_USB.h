// FTDI_USB: the instrument's USB link, the only code that calls the USB driver.
//
// Instruments are recognised by their USB chip's serial number and description; with
// more than one plugged in, the operator picks one. The chosen chip is opened and set
// up, and from it come the model, the texts that identify the instrument and the file
// names of its DSP bundle and configuration; on a 4000 or 5000 the FT2232H is switched
// to MPSSE. The other instrument units then use only the byte-level calls here: an
// exact-length read, writes, purges, the queue count, time-outs, closing (also
// closing and opening again after a failure) and writing MPSSE commands.
//
// A failing driver call goes into the log as code -102, with the routine's name and a
// line, and throws EUSB_Driver_Error; a read that comes back short throws
// EUSB_TimeOut_Error.
//
// Serial numbers (characters counted from 1): "12..." the board of models 3000 and
// 3010 (1-5 board model, 7-8 board serial digits); "13..." model 4000 and "14..."
// model 5000, interface A of the FT2232H, character 15 "A" (1-6 board model, 7-9
// board serial digits, 10-13 calibration factor). Description characters 1-7 are the
// model text, 4-7 the model number.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/d2xx/D2xx.h"
#include "state/Orva_Data.h"

class TNy_Timer;

namespace Orva_Data {
// link state; move into Orva_Data.h when it is consolidated
extern std::array<std::uint8_t, 16> USB_Open_Info_Array;  // serial number used to open and reopen
extern Integer Dev_List_Selected_Port_Indice;             // place of the chosen device in Dev_List (from 1)
extern Integer Retry_Cnt;                                 // tries left in the reopen
extern Integer Freq_Osc_DDS;                              // word of the model 5000 parameter table
}  // namespace Orva_Data

// A model number in the USB description that is not a number.
struct EConvertError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace FTDI_USB {

// The program's version text; its number (7021) names the bundle and configuration.
inline constexpr const char* Orva_Version_Text = "7.02.1";
// At most this many instruments are offered for choice.
constexpr int Max_Kel_Choices = 5;

using TFT_device_list_info_node = FT_DEVICE_LIST_INFO_NODE;
// The driver's device list of the last search, entry i (from 1) at Dev_List[i - 1];
// sized from the count the driver reports.
extern std::vector<TFT_device_list_info_node> Dev_List;

// The instrument-choice panel Pnl_USB_Devices of the operator window, set by the
// window at start-up. Without it no button is shown and a choice between several
// instruments opens nothing.
struct TUSB_Choice_Panel {
  // Button Btn_Kel<j> (1..5): caption and visibility.
  std::function<void(int J, bool Visible, const String& Caption)> Set_Kel_Button = [](int, bool, const String&) {};
  // Makes the main window visible.
  std::function<void()> Show_Main_Window = [] {};
  // Opens Pnl_USB_Devices modally (Panels.Open_Panel); the pressed button leaves its
  // number in Exit_Panel, which stays 0 when the loop ended for another reason.
  std::function<void()> Open_Panel = [] {};
};
extern TUSB_Choice_Panel Choice_Panel;

// 1 connected, 0 no instrument (or no choice made). A failed device reset is
// logged with -105, the handle closed, and EUSB_Driver_Error raised (the start-up
// then goes on in simulation mode).
int USB_KEL_Connection();
// After a USB failure: closes the handle, waits for the same serial number to
// reappear (5 s without any device, 10000 passes of 1 ms while other devices are
// present), reopens and sets the link up again. Returns 0.
int USB_Close_And_Reopen();

// Reads and writes that went through whole since the program started: the main loop
// tells by it whether the link carried anything after it was reopened.
extern std::uint64_t Transfers_Done;

void USB_Read(FT_HANDLE USB_Port_Handle, void* Ptr, int Nb_Values);
void USB_Write(FT_HANDLE USB_Port_Handle, const void* Ptr_Buffer, int Nb_Values);
void USB_Close(FT_HANDLE USB_Port_Handle);
void USB_Purge_Input_Buffer(FT_HANDLE USB_Port_Handle);
void USB_Purge_Ouput_Buffer(FT_HANDLE USB_Port_Handle);
int USB_Get_Receiver_Status(FT_HANDLE USB_Port_Handle);
void USB_Set_Times_Out(FT_HANDLE USB_Port_Handle, int Read_Timeout_ms, int Write_Timeout_ms);
void USB_Set_Latency_Timer_Value(FT_HANDLE USB_Port_Handle, int Lattency_ms);
void USB_FT2232_MPSSE_Mode(FT_HANDLE USB_Port_Handle);
void USB_FT2232_MPSSE_Write_Command(FT_HANDLE USB_Port_Handle, const void* Ptr_Buffer, int Nb_Values);
int Check_MPSSE_OK(FT_HANDLE USB_Port_Handle);

// Waiting_Timer, or the link's own timer while the window has not created it yet.
TNy_Timer& Link_Waiting_Timer();

// The 13 set-up bytes of the MPSSE engine for a model (4000 or 5000) and the value
// of the high-byte lines.
std::array<std::uint8_t, 13> MPSSE_Setup_Bytes(int Model, std::uint8_t High_Byte);

}  // namespace FTDI_USB
