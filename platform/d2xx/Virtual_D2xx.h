// A virtual USB bus in place of the driver, for tests and benchmarks.
//
// Devices are plugged in with a chosen serial number and description; the list
// order is the plug order (or the place given). A device answers at write time: its
// answers go into its receive queue, from which FT_Read and FT_GetQueueStatus take
// them. Time comes from the platform clock (a test installs a virtual clock, so a
// read time-out passes at once), and answers can be held back to arrive later.
//
// Faults: a call of the driver can be made to fail; a device can stop answering,
// cut or lengthen its next answer, deliver its answers in pieces, overstate its
// receive queue, be unplugged and come back later at another place in the list.
// As with the real driver, a handle opened before an unplug stays dead when the
// device comes back (the device enumerates anew): its calls fail until it is closed,
// and only a new FT_OpenEx reaches the device again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d2xx/D2xx.h"

namespace D2xx {

using TBytes = std::vector<std::uint8_t>;

// Faults every device can show.
struct TDevice_Faults {
  bool No_Answer = false;       // every answer is dropped
  int Short_Next_Answer = 0;    // the next answer loses this many bytes at its end
  int Extra_Next_Answer = 0;    // the next answer gets this many 0xEE bytes more
  int Piece_Size = 0;           // >0: answers arrive in pieces of this size ...
  int Piece_Delay_ms = 0;       // ... each this long after the one before
  int Queue_Status_Excess = 0;  // FT_GetQueueStatus reports this many bytes more
  int Max_Bytes_Per_Read = 0;   // >0: an FT_Read returns at most this many bytes
};

class TVirtual_Device {
 public:
  TVirtual_Device(std::string Serial, std::string Description, DWORD Id = 0x04036010);
  virtual ~TVirtual_Device() = default;

  const std::string& Serial() const { return FSerial; }
  const std::string& Description() const { return FDescription; }
  DWORD Id() const { return FId; }

  // Open by another program: listed with the open flag, cannot be opened.
  bool Opened_Elsewhere = false;
  TDevice_Faults Faults;

  // What the device keeps of the traffic for the tests to read (Writes here, and the
  // messages and pin histories of the instruments). A long run that reads none of it
  // turns it off: the traffic then costs no memory.
  bool Keep_Log = true;
  // Every FT_Write as the device received it.
  std::vector<TBytes> Writes;
  // Everything written, in one stream.
  TBytes All_Written() const;

  // Receive queue.
  std::size_t Ready_Bytes() const;      // arrived by now
  std::size_t Pending_Bytes() const { return FRx.size(); }
  // Takes up to N arrived bytes.
  std::size_t Take(std::uint8_t* Dest, std::size_t N);
  // Time (platform clock, ns) at which the next held-back byte arrives; -1 when none.
  std::int64_t Next_Arrival() const;
  void Clear_Rx() { FRx.clear(); }

  // Device behaviour, called by the bus.
  void Receive(const std::uint8_t* P, std::size_t N);
  virtual void On_Write(const std::uint8_t* P, std::size_t N) {}
  virtual void On_Bit_Mode(UCHAR Mask, UCHAR Mode) {}
  virtual void On_Reset() { Clear_Rx(); }
  virtual void On_Purge(DWORD Mask) {
    if (Mask & FT_PURGE_RX) Clear_Rx();
  }
  virtual void On_Replug() { Clear_Rx(); }
  // FT_Read asks for Wanted bytes (before any is taken): a device that streams its
  // answer block by block queues the next block here.
  virtual void On_Read(std::size_t Wanted) {}

 protected:
  // Queues an answer, subject to the faults.
  void Answer(const TBytes& Bytes);
  void Answer(std::initializer_list<std::uint8_t> Bytes) { Answer(TBytes(Bytes)); }

 private:
  struct TRx {
    std::int64_t At;
    std::uint8_t B;
  };
  std::string FSerial, FDescription;
  DWORD FId;
  std::deque<TRx> FRx;
};

class TVirtual_D2xx : public TBackend {
 public:
  // Plugs a device in at the end of the list, or at place Index (0-based).
  void Plug(std::shared_ptr<TVirtual_Device> Dev, int Index = -1);
  // Takes a device off the bus: its open handles fail from now on, also once it is
  // back.
  void Unplug(const std::shared_ptr<TVirtual_Device>& Dev);
  // Plugs it in again at place Index after Delay_ms of platform time (as after an
  // unplug: the handles opened before fail).
  void Replug(const std::shared_ptr<TVirtual_Device>& Dev, int Index, int Delay_ms);
  std::size_t Device_Count() const { return FSlots.size(); }

  // The next Times calls of the named driver call ("FT_ResetDevice" ...) fail with
  // Status; Times < 0: every call.
  void Fail(const std::string& Call, FT_STATUS Status, int Times = 1);
  // FT_Close of a device that has gone reports FT_DEVICE_NOT_FOUND instead of success.
  bool Close_Fails_When_Gone = false;

  // Every driver call: "FT_OpenEx 13ABCD0421234XA", "FT_SetTimeouts 1000 1000",
  // "FT_Read 2", "FT_Write 13", ... (none while Keep_Calls is off: a long run).
  bool Keep_Calls = true;
  std::vector<std::string> Calls;
  // The calls without FT_GetQueueStatus, FT_Read and FT_Write.
  std::vector<std::string> Setup_Calls() const;
  // The device a handle belongs to (nullptr when the handle is unknown).
  std::shared_ptr<TVirtual_Device> Device_Of(FT_HANDLE H) const;
  int Open_Handles() const { return static_cast<int>(FOpen.size()); }

  FT_STATUS CreateDeviceInfoList(DWORD* NumDevs) override;
  FT_STATUS GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* List, DWORD* NumDevs) override;
  FT_STATUS OpenEx(const void* Arg, DWORD Flags, FT_HANDLE* Handle) override;
  FT_STATUS ResetDevice(FT_HANDLE H) override;
  FT_STATUS SetTimeouts(FT_HANDLE H, DWORD ReadMs, DWORD WriteMs) override;
  FT_STATUS SetLatencyTimer(FT_HANDLE H, UCHAR Ms) override;
  FT_STATUS SetResetPipeRetryCount(FT_HANDLE H, DWORD Count) override;
  FT_STATUS SetBitMode(FT_HANDLE H, UCHAR Mask, UCHAR Mode) override;
  FT_STATUS GetQueueStatus(FT_HANDLE H, DWORD* RxBytes) override;
  FT_STATUS Read(FT_HANDLE H, void* Buffer, DWORD ToRead, DWORD* Returned) override;
  FT_STATUS Write(FT_HANDLE H, const void* Buffer, DWORD ToWrite, DWORD* Written) override;
  FT_STATUS Purge(FT_HANDLE H, DWORD Mask) override;
  FT_STATUS Close(FT_HANDLE H) override;

 private:
  struct TSlot {
    std::shared_ptr<TVirtual_Device> Dev;
    std::int64_t Present_From;  // platform ns; INT64_MAX = unplugged
    unsigned Plugging = 0;      // counts the unplugs: a handle of an earlier one is dead
  };
  struct TOpen {
    std::shared_ptr<TVirtual_Device> Dev;
    unsigned Plugging = 0;  // of the device when it was opened
    DWORD Read_Ms = 5000, Write_Ms = 5000;
  };
  bool Present(const TSlot& S) const;
  // The handle reaches its device: the device is on the bus and has not been
  // unplugged since the handle was opened.
  bool Reaches(const TOpen& O) const;
  bool Is_Open(const TVirtual_Device* D) const;
  TSlot* Slot_Of(const TVirtual_Device* D);
  // Logs the call; a programmed failure's status, else FT_OK.
  FT_STATUS Enter(const std::string& Call, const std::string& Args = "");
  // The open record of a handle; Status is set when it cannot be used.
  TOpen* Use(FT_HANDLE H, FT_STATUS& Status, bool Need_Present = true);

  std::vector<TSlot> FSlots;
  std::vector<FT_DEVICE_LIST_INFO_NODE> FSnapshot;
  std::vector<std::unique_ptr<TOpen>> FOpen;
  struct TFail {
    FT_STATUS Status;
    int Times;
  };
  std::map<std::string, TFail> FFail;
};

}  // namespace D2xx
