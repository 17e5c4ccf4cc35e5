// The driver calls over libftdi1, for a real instrument.
//
// libftdi reads what the chip has sent and returns at once; the D2XX meaning is
// built on top: a read gathers bytes until it has them all or the read time-out
// has passed, and the bytes received but not yet asked for are kept in the
// handle's own queue, which FT_GetQueueStatus counts. A dual-interface chip is
// listed once per interface, serial number + "A"/"B", description + " A"/" B", and
// opened on that interface. libftdi detaches the kernel's ftdi_sio driver when it
// opens a device.
#include <libftdi1/ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/d2xx/D2xx.h"
#include "platform/win/Windows.h"

namespace D2xx {
namespace {

// One entry for each interface of a chip; Dev holds its own libusb reference, which Drop_Snapshot
// releases.
struct TListed {
  libusb_device* Dev = nullptr;
  std::string Serial, Description;
  int Interface = INTERFACE_ANY;
  DWORD Id = 0;
  DWORD Type = 0;
};

// Rx keeps bytes already received but not yet read. Read_Ms drives Read's own wait loop; libftdi's
// read time-out stays short.
struct THandle {
  ftdi_context* Ctx = nullptr;
  std::string Serial;
  DWORD Read_Ms = 5000, Write_Ms = 5000;
  std::deque<std::uint8_t> Rx;
};

class TLibftdi_Backend : public TBackend {
 public:
  // Closes every handle still open, then releases the snapshot's device references.
  ~TLibftdi_Backend() override {
    for (THandle* H : FOpen) Free(H);
    Drop_Snapshot();
  }

  // Each call replaces the snapshot and releases the old one's references first. Interfaces share
  // the chip's serial plus a letter; the open test compares those serials, so every interface of a
  // dual chip is tracked on its own.
  FT_STATUS CreateDeviceInfoList(DWORD* NumDevs) override {
    *NumDevs = 0;
    Drop_Snapshot();
    ftdi_context* Ctx = ftdi_new();
    if (!Ctx) return FT_INSUFFICIENT_RESOURCES;
    ftdi_device_list* List = nullptr;
    if (ftdi_usb_find_all(Ctx, &List, 0, 0) < 0) {  // 0, 0: every chip of FTDI (vendor 0403) libftdi knows
      ftdi_free(Ctx);
      return FT_OTHER_ERROR;
    }
    for (ftdi_device_list* L = List; L; L = L->next) {
      char Manufacturer[128] = {}, Description[128] = {}, Serial[128] = {};
      libusb_device_descriptor D{};
      libusb_get_device_descriptor(L->dev, &D);
      ftdi_usb_get_strings(Ctx, L->dev, Manufacturer, sizeof Manufacturer, Description, sizeof Description, Serial,
                           sizeof Serial);
      const DWORD Id = static_cast<DWORD>(D.idVendor) << 16 | D.idProduct;
      const bool Dual = D.idProduct == 0x6010;  // FT2232C/D/H
      const bool Quad = D.idProduct == 0x6011;  // FT4232H
      const int Count = Quad ? 4 : Dual ? 2 : 1;
      for (int i = 0; i < Count; ++i) {
        TListed E;
        // Each entry takes its own reference, so the device stays valid after ftdi_list_free
        // below.
        E.Dev = libusb_ref_device(L->dev);
        E.Id = Id;
        E.Type = Dual ? 6 : Quad ? 7 : 5;
        E.Serial = Serial;
        E.Description = Description;
        if (Count > 1) {
          E.Serial += static_cast<char>('A' + i);
          E.Description += std::string(" ") + static_cast<char>('A' + i);
          E.Interface = INTERFACE_A + i;
        }
        FSnapshot.push_back(std::move(E));
      }
    }
    ftdi_list_free(&List);
    ftdi_free(Ctx);
    *NumDevs = static_cast<DWORD>(FSnapshot.size());
    return FT_OK;
  }

  // Writes exactly FSnapshot.size() entries, so List must hold as many as the last
  // CreateDeviceInfoList reported. The open flag is evaluated now, not when the list was taken.
  FT_STATUS GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* List, DWORD* NumDevs) override {
    for (std::size_t i = 0; i < FSnapshot.size(); ++i) {
      FT_DEVICE_LIST_INFO_NODE N;
      N.Flags = Is_Open(FSnapshot[i].Serial) ? DWORD{FT_FLAGS_OPENED} : DWORD{0};
      N.Type = FSnapshot[i].Type;
      N.ID = FSnapshot[i].Id;
      // Example: bus 1, address 5 gives LocId 0x105.
      N.LocId = static_cast<DWORD>(libusb_get_bus_number(FSnapshot[i].Dev) << 8 |
                                   libusb_get_device_address(FSnapshot[i].Dev));
      // Copying at most size - 1 bytes leaves the last byte of the zero-initialized node as a
      // terminator.
      std::strncpy(N.SerialNumber, FSnapshot[i].Serial.c_str(), sizeof N.SerialNumber - 1);
      std::strncpy(N.Description, FSnapshot[i].Description.c_str(), sizeof N.Description - 1);
      List[i] = N;
    }
    *NumDevs = static_cast<DWORD>(FSnapshot.size());
    return FT_OK;
  }

  // Arg is read as a zero-terminated name of up to 64 characters, and the snapshot is built on
  // demand when empty. Only the first entry whose serial or description matches is tried; if it is
  // already open the call fails rather than trying another.
  FT_STATUS OpenEx(const void* Arg, DWORD Flags, FT_HANDLE* Handle) override {
    *Handle = nullptr;
    char Name[65] = {};
    std::strncpy(Name, static_cast<const char*>(Arg), 64);
    if (FSnapshot.empty()) {
      DWORD N = 0;
      if (FT_STATUS St = CreateDeviceInfoList(&N)) return St;
    }
    for (const TListed& E : FSnapshot) {
      if ((Flags == FT_OPEN_BY_DESCRIPTION ? E.Description : E.Serial) != Name) continue;
      if (Is_Open(E.Serial)) return FT_DEVICE_NOT_OPENED;
      auto* H = new THandle;
      H->Serial = E.Serial;
      H->Ctx = ftdi_new();
      if (!H->Ctx) {
        delete H;
        return FT_INSUFFICIENT_RESOURCES;
      }
      // The interface has to be chosen before the device is opened.
      if (E.Interface != INTERFACE_ANY) ftdi_set_interface(H->Ctx, static_cast<ftdi_interface>(E.Interface));
      if (ftdi_usb_open_dev(H->Ctx, E.Dev) < 0) {
        Free(H);
        return FT_DEVICE_NOT_OPENED;
      }
      // A short libusb read time-out keeps each Pull quick; the D2XX read time-out is enforced by
      // Read's own loop.
      H->Ctx->usb_read_timeout = 50;
      H->Ctx->usb_write_timeout = static_cast<int>(H->Write_Ms);
      FOpen.push_back(H);
      *Handle = H;
      return FT_OK;
    }
    return FT_DEVICE_NOT_FOUND;
  }

  FT_STATUS ResetDevice(FT_HANDLE Hd) override {
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    H->Rx.clear();
    return ftdi_usb_reset(H->Ctx) < 0 ? FT_IO_ERROR : FT_OK;
  }

  FT_STATUS SetTimeouts(FT_HANDLE Hd, DWORD ReadMs, DWORD WriteMs) override {
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    H->Read_Ms = ReadMs;
    H->Write_Ms = WriteMs;
    // A zero write time-out becomes 5000 ms for libusb. A zero read time-out makes Read stop at
    // the first pull that brings nothing.
    H->Ctx->usb_write_timeout = WriteMs ? static_cast<int>(WriteMs) : 5000;
    return FT_OK;
  }

  FT_STATUS SetLatencyTimer(FT_HANDLE Hd, UCHAR Ms) override {
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    return ftdi_set_latency_timer(H->Ctx, Ms) < 0 ? FT_IO_ERROR : FT_OK;
  }

  FT_STATUS SetResetPipeRetryCount(FT_HANDLE Hd, DWORD) override {
    // The retry count is ignored.
    return Find(Hd) ? FT_OK : FT_INVALID_HANDLE;  // nothing to set under libusb
  }

  FT_STATUS SetBitMode(FT_HANDLE Hd, UCHAR Mask, UCHAR Mode) override {
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    return ftdi_set_bitmode(H->Ctx, Mask, Mode) < 0 ? FT_IO_ERROR : FT_OK;
  }

  FT_STATUS GetQueueStatus(FT_HANDLE Hd, DWORD* RxBytes) override {
    *RxBytes = 0;
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    // Draining the chip first makes the count include bytes that have arrived since the last read.
    if (!Pull(H)) return FT_IO_ERROR;
    *RxBytes = static_cast<DWORD>(H->Rx.size());
    return FT_OK;
  }

  // Serves from the queue, then pulls more, sleeping 200 µs only when a pull brought nothing; the
  // deadline is checked only then, so a steady stream keeps the read going until ToRead bytes.
  // Example: Read_Ms 100, 10 bytes asked, 4 queued, nothing arriving: FT_OK with 4 after about 100
  // ms. Bytes pulled beyond ToRead stay in Rx.
  FT_STATUS Read(FT_HANDLE Hd, void* Buffer, DWORD ToRead, DWORD* Returned) override {
    *Returned = 0;
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    auto* Dest = static_cast<std::uint8_t*>(Buffer);
    const Int64 Deadline = MonotonicNanoseconds() + static_cast<Int64>(H->Read_Ms) * 1'000'000;
    DWORD Got = 0;
    for (;;) {
      while (Got < ToRead && !H->Rx.empty()) {
        Dest[Got++] = H->Rx.front();
        H->Rx.pop_front();
      }
      if (Got == ToRead) break;
      const std::size_t Before = H->Rx.size();
      if (!Pull(H)) {
        *Returned = Got;
        return FT_IO_ERROR;
      }
      if (H->Rx.size() == Before) {
        if (MonotonicNanoseconds() >= Deadline) break;
        SleepMicroseconds(200);
      }
    }
    *Returned = Got;
    return FT_OK;
  }

  FT_STATUS Write(FT_HANDLE Hd, const void* Buffer, DWORD ToWrite, DWORD* Written) override {
    *Written = 0;
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    // Written is whatever count libftdi reports.
    const int R = ftdi_write_data(H->Ctx, static_cast<const unsigned char*>(Buffer), static_cast<int>(ToWrite));
    if (R < 0) return FT_IO_ERROR;
    *Written = static_cast<DWORD>(R);
    return FT_OK;
  }

  FT_STATUS Purge(FT_HANDLE Hd, DWORD Mask) override {
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    if (Mask & FT_PURGE_RX) {
      // The local queue is cleared as well, since bytes pulled earlier would otherwise still be
      // served after the purge.
      H->Rx.clear();
      if (ftdi_tciflush(H->Ctx) < 0) return FT_IO_ERROR;
    }
    if ((Mask & FT_PURGE_TX) && ftdi_tcoflush(H->Ctx) < 0) return FT_IO_ERROR;
    return FT_OK;
  }

  FT_STATUS Close(FT_HANDLE Hd) override {
    THandle* H = Find(Hd);
    if (!H) return FT_INVALID_HANDLE;
    // Find has just succeeded, so the iterator is valid.
    FOpen.erase(std::find(FOpen.begin(), FOpen.end(), H));
    Free(H);  // a device that has gone is closed all the same
    return FT_OK;
  }

 private:
  THandle* Find(FT_HANDLE Hd) const {
    auto It = std::find(FOpen.begin(), FOpen.end(), static_cast<THandle*>(Hd));
    return It == FOpen.end() ? nullptr : *It;
  }
  bool Is_Open(const std::string& Serial) const {
    return std::any_of(FOpen.begin(), FOpen.end(), [&](const THandle* H) { return H->Serial == Serial; });
  }
  // Takes what the chip has sent into the handle's queue; false when the device fails.
  bool Pull(THandle* H) {
    // A full chunk may mean more bytes are waiting, so reading continues until a short read, which
    // includes a read of 0.
    unsigned char Chunk[4096];
    for (;;) {
      const int R = ftdi_read_data(H->Ctx, Chunk, sizeof Chunk);
      if (R < 0) return false;
      H->Rx.insert(H->Rx.end(), Chunk, Chunk + R);
      if (R < static_cast<int>(sizeof Chunk)) return true;
    }
  }
  // Ctx is null only for a handle whose ftdi_new failed; otherwise the USB device is closed before
  // the context is freed.
  static void Free(THandle* H) {
    if (H->Ctx) {
      ftdi_usb_close(H->Ctx);
      ftdi_free(H->Ctx);
    }
    delete H;
  }
  void Drop_Snapshot() {
    for (TListed& E : FSnapshot) libusb_unref_device(E.Dev);
    FSnapshot.clear();
  }

  std::vector<TListed> FSnapshot;
  std::vector<THandle*> FOpen;
};

}  // namespace

std::shared_ptr<TBackend> Make_Libftdi_Backend() { return std::make_shared<TLibftdi_Backend>(); }

}  // namespace D2xx
