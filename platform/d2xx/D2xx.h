// The USB driver layer: the FT_* calls of the instrument link with the meaning of
// FTDI's D2XX driver, over an exchangeable backend.
//
// - The device list is a snapshot taken by FT_CreateDeviceInfoList; FT_GetDeviceInfoList
//   copies that snapshot (as many entries as FT_CreateDeviceInfoList reported, so a
//   caller that sizes its list from that count never receives more).
// - A dual-interface chip (FT2232H) appears twice, its serial number followed by "A"
//   and by "B", its description followed by " A" and " B".
// - FT_Read waits until the bytes asked for have arrived or the read time-out has
//   passed, and may return fewer bytes; FT_GetQueueStatus counts the bytes already
//   received and not yet read (the layer keeps them).
// - FT_Close of a device that has disappeared succeeds and frees the handle.
//
// Backends: the libftdi1 backend drives a real instrument (the default); the virtual
// instrument (Virtual_D2xx.h) takes its place in tests and benchmarks.
#pragma once

#include <cstdint>
#include <memory>

namespace D2xx {

using FT_HANDLE = void*;
using FT_STATUS = std::uint32_t;
using DWORD = std::uint32_t;
using UCHAR = std::uint8_t;

// Status values.
enum : FT_STATUS {
  FT_OK = 0,
  FT_INVALID_HANDLE = 1,
  FT_DEVICE_NOT_FOUND = 2,
  FT_DEVICE_NOT_OPENED = 3,
  FT_IO_ERROR = 4,
  FT_INSUFFICIENT_RESOURCES = 5,
  FT_INVALID_PARAMETER = 6,
  FT_OTHER_ERROR = 18,
};

// FT_OpenEx: how the argument names the device.
enum : DWORD { FT_OPEN_BY_SERIAL_NUMBER = 1, FT_OPEN_BY_DESCRIPTION = 2 };
// FT_Purge masks.
enum : DWORD { FT_PURGE_RX = 1, FT_PURGE_TX = 2 };
// FT_SetBitMode modes used by the link.
enum : UCHAR { FT_BITMODE_RESET = 0x00, FT_BITMODE_MPSSE = 0x02 };
// Device list flags.
enum : DWORD { FT_FLAGS_OPENED = 1 };

// One entry of the device list.
struct FT_DEVICE_LIST_INFO_NODE {
  DWORD Flags = 0;  // bit 0: already open
  DWORD Type = 0;
  DWORD ID = 0;     // vendor << 16 | product
  DWORD LocId = 0;
  char SerialNumber[16] = {};  // zero-terminated
  char Description[64] = {};   // zero-terminated
  FT_HANDLE ftHandle = nullptr;
};

// What a backend provides; each call has the meaning of the FT_* call of the same name.
class TBackend {
 public:
  virtual ~TBackend() = default;
  virtual FT_STATUS CreateDeviceInfoList(DWORD* NumDevs) = 0;
  virtual FT_STATUS GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* List, DWORD* NumDevs) = 0;
  virtual FT_STATUS OpenEx(const void* Arg, DWORD Flags, FT_HANDLE* Handle) = 0;
  virtual FT_STATUS ResetDevice(FT_HANDLE H) = 0;
  virtual FT_STATUS SetTimeouts(FT_HANDLE H, DWORD ReadMs, DWORD WriteMs) = 0;
  virtual FT_STATUS SetLatencyTimer(FT_HANDLE H, UCHAR Ms) = 0;
  virtual FT_STATUS SetResetPipeRetryCount(FT_HANDLE H, DWORD Count) = 0;
  virtual FT_STATUS SetBitMode(FT_HANDLE H, UCHAR Mask, UCHAR Mode) = 0;
  virtual FT_STATUS GetQueueStatus(FT_HANDLE H, DWORD* RxBytes) = 0;
  virtual FT_STATUS Read(FT_HANDLE H, void* Buffer, DWORD ToRead, DWORD* Returned) = 0;
  virtual FT_STATUS Write(FT_HANDLE H, const void* Buffer, DWORD ToWrite, DWORD* Written) = 0;
  virtual FT_STATUS Purge(FT_HANDLE H, DWORD Mask) = 0;
  virtual FT_STATUS Close(FT_HANDLE H) = 0;
};

// The backend in use. Without one installed, the libftdi1 backend is created on
// first use. Installing nullptr returns to that default.
void Set_Backend(std::shared_ptr<TBackend> Backend);
TBackend& Backend();
std::shared_ptr<TBackend> Make_Libftdi_Backend();

// The backend installed for the lifetime of the object (tests).
class TScoped_Backend {
 public:
  explicit TScoped_Backend(std::shared_ptr<TBackend> B);
  ~TScoped_Backend();
  TScoped_Backend(const TScoped_Backend&) = delete;
  TScoped_Backend& operator=(const TScoped_Backend&) = delete;

 private:
  std::shared_ptr<TBackend> FPrevious;
};

}  // namespace D2xx

// The driver calls, as the link code calls them.
using D2xx::FT_DEVICE_LIST_INFO_NODE;
using D2xx::FT_HANDLE;
using D2xx::FT_STATUS;

FT_STATUS FT_CreateDeviceInfoList(D2xx::DWORD* NumDevs);
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* List, D2xx::DWORD* NumDevs);
FT_STATUS FT_OpenEx(const void* Arg, D2xx::DWORD Flags, FT_HANDLE* Handle);
FT_STATUS FT_ResetDevice(FT_HANDLE H);
FT_STATUS FT_SetTimeouts(FT_HANDLE H, D2xx::DWORD ReadMs, D2xx::DWORD WriteMs);
FT_STATUS FT_SetLatencyTimer(FT_HANDLE H, D2xx::UCHAR Ms);
FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE H, D2xx::DWORD Count);
FT_STATUS FT_SetBitMode(FT_HANDLE H, D2xx::UCHAR Mask, D2xx::UCHAR Mode);
FT_STATUS FT_GetQueueStatus(FT_HANDLE H, D2xx::DWORD* RxBytes);
FT_STATUS FT_Read(FT_HANDLE H, void* Buffer, D2xx::DWORD ToRead, D2xx::DWORD* Returned);
FT_STATUS FT_Write(FT_HANDLE H, const void* Buffer, D2xx::DWORD ToWrite, D2xx::DWORD* Written);
FT_STATUS FT_Purge(FT_HANDLE H, D2xx::DWORD Mask);
FT_STATUS FT_Close(FT_HANDLE H);
