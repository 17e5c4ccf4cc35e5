/*
 * Simulates the D2XX driver as a bus of virtual devices for tests and benchmarks. Each device
 * keeps a queue of timed answer bytes, and the bus keeps plugged slots, open handles and a
 * device-info snapshot. Every driver call first goes through Enter, which logs it and may return a
 * programmed failure, and then through Use, which finds the handle and checks that its plugging
 * count still matches its device's slot. Write passes bytes to the device, which may queue
 * answers. Read drains those answers once their arrival time has passed, sleeping on the platform
 * clock until then. GetDeviceInfoList only copies what the last CreateDeviceInfoList built.
 */
#include "platform/d2xx/Virtual_D2xx.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/win/Windows.h"

namespace D2xx {

namespace {
// As a slot's Present_From, this keeps Present false for any clock value.
constexpr std::int64_t kNever = INT64_MAX;
std::int64_t Now() { return MonotonicNanoseconds(); }
}  // namespace

// ---------------------------------------------------------------------------
// Device

TVirtual_Device::TVirtual_Device(std::string Serial, std::string Description, DWORD Id)
    : FSerial(std::move(Serial)), FDescription(std::move(Description)), FId(Id) {}

TBytes TVirtual_Device::All_Written() const {
  TBytes All;
  for (const auto& W : Writes) All.insert(All.end(), W.begin(), W.end());
  return All;
}

// FRx stays ordered by At because Answer never queues a byte earlier than the last one, so
// counting can stop at the first byte not yet due.
std::size_t TVirtual_Device::Ready_Bytes() const {
  const std::int64_t T = Now();
  std::size_t N = 0;
  for (const auto& R : FRx) {
    if (R.At > T) break;
    ++N;
  }
  return N;
}

std::size_t TVirtual_Device::Take(std::uint8_t* Dest, std::size_t N) {
  const std::int64_t T = Now();
  std::size_t Got = 0;
  // Stops at the first byte still held back even if later room remains; Dest must hold N bytes.
  while (Got < N && !FRx.empty() && FRx.front().At <= T) {
    Dest[Got++] = FRx.front().B;
    FRx.pop_front();
  }
  return Got;
}

// Returns the first byte that is still in the future; an empty queue or an all-arrived queue gives
// -1.
std::int64_t TVirtual_Device::Next_Arrival() const {
  const std::int64_t T = Now();
  for (const auto& R : FRx)
    if (R.At > T) return R.At;
  return -1;
}

void TVirtual_Device::Receive(const std::uint8_t* P, std::size_t N) {
  if (Keep_Log) Writes.emplace_back(P, P + N);
  On_Write(P, N);
}

void TVirtual_Device::Answer(const TBytes& Bytes) {
  if (Faults.No_Answer) return;
  TBytes B = Bytes;
  // The cut is capped at the answer's length: Short_Next_Answer 3 on a 2-byte answer leaves it
  // empty. Each of these two faults applies to one answer and is then reset.
  if (Faults.Short_Next_Answer > 0) {
    B.resize(B.size() - std::min<std::size_t>(B.size(), Faults.Short_Next_Answer));
    Faults.Short_Next_Answer = 0;
  }
  if (Faults.Extra_Next_Answer > 0) {
    B.insert(B.end(), Faults.Extra_Next_Answer, 0xEE);
    Faults.Extra_Next_Answer = 0;
  }
  // Held-back answers keep their order: a new answer never overtakes an older one.
  std::int64_t At = Now();
  // Starting no earlier than the last queued byte keeps FRx sorted, which Ready_Bytes and Take
  // rely on.
  if (!FRx.empty()) At = std::max(At, FRx.back().At);
  for (std::size_t i = 0; i < B.size(); ++i) {
    // With Piece_Size 4 and Piece_Delay_ms 10, a 10-byte answer arrives as bytes 0-3 at At, 4-7 at
    // At+10 ms and 8-9 at At+20 ms. With Piece_Size 0, all bytes share At.
    if (Faults.Piece_Size > 0 && i % Faults.Piece_Size == 0)
      At += static_cast<std::int64_t>(i == 0 ? 0 : Faults.Piece_Delay_ms) * 1'000'000;
    FRx.push_back({At, B[i]});
  }
}

// ---------------------------------------------------------------------------
// Bus

void TVirtual_D2xx::Plug(std::shared_ptr<TVirtual_Device> Dev, int Index) {
  // A newly plugged device is present at once, with plugging count 0.
  TSlot S{std::move(Dev), Now()};
  if (Index < 0 || Index >= static_cast<int>(FSlots.size()))
    FSlots.push_back(std::move(S));
  else
    FSlots.insert(FSlots.begin() + Index, std::move(S));
}

// A device that is not on the bus is ignored. Raising Plugging makes every handle opened earlier
// fail Reaches, even after the device comes back.
void TVirtual_D2xx::Unplug(const std::shared_ptr<TVirtual_Device>& Dev) {
  if (TSlot* S = Slot_Of(Dev.get())) {
    S->Present_From = kNever;
    ++S->Plugging;
  }
}

// The old slot's plugging count carries over. A device that was not on the bus starts again at 0.
void TVirtual_D2xx::Replug(const std::shared_ptr<TVirtual_Device>& Dev, int Index, int Delay_ms) {
  auto It = std::find_if(FSlots.begin(), FSlots.end(), [&](const TSlot& S) { return S.Dev == Dev; });
  unsigned Plugging = 0;
  if (It != FSlots.end()) {
    Plugging = It->Plugging;
    // Plugged back without an unplug first: it was pulled out all the same.
    if (Present(*It)) ++Plugging;
    FSlots.erase(It);
  }
  // The receive queue is cleared before the device is listed again.
  Dev->On_Replug();
  Plug(Dev, Index);
  TSlot* S = Slot_Of(Dev.get());
  // A negative delay counts as 0, which makes the device present immediately.
  S->Present_From = Now() + static_cast<std::int64_t>(std::max(Delay_ms, 0)) * 1'000'000;
  S->Plugging = Plugging;
}

// Replaces any failure programmed earlier for the same call.
void TVirtual_D2xx::Fail(const std::string& Call, FT_STATUS Status, int Times) {
  FFail[Call] = {Status, Times};
}

std::vector<std::string> TVirtual_D2xx::Setup_Calls() const {
  std::vector<std::string> R;
  // rfind with position 0 is a prefix test, so any call name starting with one of these is left
  // out.
  for (const auto& C : Calls)
    if (C.rfind("FT_GetQueueStatus", 0) != 0 && C.rfind("FT_Read", 0) != 0 && C.rfind("FT_Write", 0) != 0)
      R.push_back(C);
  return R;
}

std::shared_ptr<TVirtual_Device> TVirtual_D2xx::Device_Of(FT_HANDLE H) const {
  for (const auto& O : FOpen)
    if (O.get() == H) return O->Dev;
  return nullptr;
}

bool TVirtual_D2xx::Present(const TSlot& S) const { return S.Present_From <= Now(); }

// A handle whose device no longer has a slot does not reach it.
bool TVirtual_D2xx::Reaches(const TOpen& O) const {
  for (const auto& S : FSlots)
    if (S.Dev == O.Dev) return Present(S) && S.Plugging == O.Plugging;
  return false;
}

// Open on the bus as it is now: a dead handle of an earlier plugging does not hold
// the device that came back.
bool TVirtual_D2xx::Is_Open(const TVirtual_Device* D) const {
  return std::any_of(FOpen.begin(), FOpen.end(), [&](const auto& O) {
    if (O->Dev.get() != D) return false;
    for (const auto& S : FSlots)
      if (S.Dev.get() == D) return S.Plugging == O->Plugging;
    return false;
  });
}

TVirtual_D2xx::TSlot* TVirtual_D2xx::Slot_Of(const TVirtual_Device* D) {
  for (auto& S : FSlots)
    if (S.Dev.get() == D) return &S;
  return nullptr;
}

FT_STATUS TVirtual_D2xx::Enter(const std::string& Call, const std::string& Args) {
  // The call is logged even when it then returns a programmed failure.
  if (Keep_Calls) Calls.push_back(Args.empty() ? Call : Call + " " + Args);
  auto It = FFail.find(Call);
  if (It == FFail.end()) return FT_OK;
  const FT_STATUS St = It->second.Status;
  // Times of 0 or less is never counted down, so that failure stays in place.
  if (It->second.Times > 0 && --It->second.Times == 0) FFail.erase(It);
  return St;
}

// Close passes Need_Present false so that a dead handle can still be closed. An unknown handle
// gives FT_INVALID_HANDLE, and a dead one gives FT_IO_ERROR.
TVirtual_D2xx::TOpen* TVirtual_D2xx::Use(FT_HANDLE H, FT_STATUS& Status, bool Need_Present) {
  for (auto& O : FOpen)
    if (O.get() == H) {
      if (Need_Present && !Reaches(*O)) {
        Status = FT_IO_ERROR;
        return nullptr;
      }
      return O.get();
    }
  Status = FT_INVALID_HANDLE;
  return nullptr;
}

FT_STATUS TVirtual_D2xx::CreateDeviceInfoList(DWORD* NumDevs) {
  *NumDevs = 0;
  // On failure *NumDevs is 0 and the previous snapshot is left as it was.
  if (FT_STATUS St = Enter("FT_CreateDeviceInfoList")) return St;
  FSnapshot.clear();
  for (const auto& S : FSlots) {
    if (!Present(S)) continue;
    FT_DEVICE_LIST_INFO_NODE N;
    N.Flags = (S.Dev->Opened_Elsewhere || Is_Open(S.Dev.get())) ? DWORD{FT_FLAGS_OPENED} : DWORD{0};
    N.Type = 6;  // FT2232H
    N.ID = S.Dev->Id();
    // LocId is the 1-based position among the devices present now, so it shifts as devices are
    // unplugged or moved.
    N.LocId = static_cast<DWORD>(FSnapshot.size() + 1);
    std::strncpy(N.SerialNumber, S.Dev->Serial().c_str(), sizeof N.SerialNumber - 1);
    std::strncpy(N.Description, S.Dev->Description().c_str(), sizeof N.Description - 1);
    FSnapshot.push_back(N);
  }
  *NumDevs = static_cast<DWORD>(FSnapshot.size());
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* List, DWORD* NumDevs) {
  if (FT_STATUS St = Enter("FT_GetDeviceInfoList")) return St;
  // List must have room for as many nodes as the last CreateDeviceInfoList reported.
  std::copy(FSnapshot.begin(), FSnapshot.end(), List);
  *NumDevs = static_cast<DWORD>(FSnapshot.size());
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::OpenEx(const void* Arg, DWORD Flags, FT_HANDLE* Handle) {
  *Handle = nullptr;
  char Name[65] = {};
  // Name is zero-filled and one byte longer than the copy, so it always ends with a terminator.
  std::strncpy(Name, static_cast<const char*>(Arg), 64);
  if (FT_STATUS St = Enter("FT_OpenEx", Name)) return St;
  for (const auto& S : FSlots) {
    if (!Present(S)) continue;
    // Any flag other than FT_OPEN_BY_DESCRIPTION matches on the serial number.
    const std::string& Key = Flags == FT_OPEN_BY_DESCRIPTION ? S.Dev->Description() : S.Dev->Serial();
    if (Key != Name) continue;
    // The first present device whose key matches decides the result. If that device is busy, the
    // search does not go on to later devices.
    if (S.Dev->Opened_Elsewhere || Is_Open(S.Dev.get())) return FT_DEVICE_NOT_OPENED;
    // The handle is the address of the TOpen record. Holding it through unique_ptr keeps that
    // address fixed while FOpen grows.
    FOpen.push_back(std::make_unique<TOpen>(TOpen{S.Dev, S.Plugging}));
    *Handle = FOpen.back().get();
    return FT_OK;
  }
  return FT_DEVICE_NOT_FOUND;
}

FT_STATUS TVirtual_D2xx::ResetDevice(FT_HANDLE H) {
  if (FT_STATUS St = Enter("FT_ResetDevice")) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St);
  if (!O) return St;
  O->Dev->On_Reset();
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::SetTimeouts(FT_HANDLE H, DWORD ReadMs, DWORD WriteMs) {
  if (FT_STATUS St = Enter("FT_SetTimeouts", std::to_string(ReadMs) + " " + std::to_string(WriteMs))) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St);
  if (!O) return St;
  O->Read_Ms = ReadMs;
  O->Write_Ms = WriteMs;
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::SetLatencyTimer(FT_HANDLE H, UCHAR Ms) {
  if (FT_STATUS St = Enter("FT_SetLatencyTimer", std::to_string(Ms))) return St;
  FT_STATUS St = FT_OK;
  return Use(H, St) ? FT_OK : St;
}

FT_STATUS TVirtual_D2xx::SetResetPipeRetryCount(FT_HANDLE H, DWORD Count) {
  if (FT_STATUS St = Enter("FT_SetResetPipeRetryCount", std::to_string(Count))) return St;
  FT_STATUS St = FT_OK;
  return Use(H, St) ? FT_OK : St;
}

FT_STATUS TVirtual_D2xx::SetBitMode(FT_HANDLE H, UCHAR Mask, UCHAR Mode) {
  if (FT_STATUS St = Enter("FT_SetBitMode", std::to_string(Mask) + " " + std::to_string(Mode))) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St);
  if (!O) return St;
  O->Dev->On_Bit_Mode(Mask, Mode);
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::GetQueueStatus(FT_HANDLE H, DWORD* RxBytes) {
  *RxBytes = 0;
  if (FT_STATUS St = Enter("FT_GetQueueStatus")) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St);
  if (!O) return St;
  *RxBytes = static_cast<DWORD>(O->Dev->Ready_Bytes() + std::max(O->Dev->Faults.Queue_Status_Excess, 0));
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::Read(FT_HANDLE H, void* Buffer, DWORD ToRead, DWORD* Returned) {
  *Returned = 0;
  if (FT_STATUS St = Enter("FT_Read", std::to_string(ToRead))) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St);
  if (!O) return St;
  O->Dev->On_Read(ToRead);
  auto* Dest = static_cast<std::uint8_t*>(Buffer);
  const std::int64_t Deadline = Now() + static_cast<std::int64_t>(O->Read_Ms) * 1'000'000;
  const int Cap = O->Dev->Faults.Max_Bytes_Per_Read;
  // For example, ToRead 100 with Max_Bytes_Per_Read 64 gives Limit 64.
  const DWORD Limit = Cap > 0 ? std::min<DWORD>(ToRead, static_cast<DWORD>(Cap)) : ToRead;
  DWORD Got = 0;
  for (;;) {
    Got += static_cast<DWORD>(O->Dev->Take(Dest + Got, Limit - Got));
    if (Got == Limit) break;
    const std::int64_t Next = O->Dev->Next_Arrival();
    const std::int64_t T = Now();
    // Bytes are taken before the deadline is checked, so even Read_Ms 0 returns whatever has
    // already arrived. A time-out still returns FT_OK, with fewer bytes.
    if (T >= Deadline) break;
    // Wait for the next held-back piece or the end of the time-out, whichever is first.
    const std::int64_t Until = (Next >= 0 && Next < Deadline) ? Next : Deadline;
    // Converts nanoseconds to microseconds, rounding up, with at least 1 µs: 1500 ns becomes a 2
    // µs sleep.
    SleepMicroseconds(std::max<std::int64_t>((Until - T + 999) / 1000, 1));
  }
  *Returned = Got;
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::Write(FT_HANDLE H, const void* Buffer, DWORD ToWrite, DWORD* Written) {
  *Written = 0;
  if (FT_STATUS St = Enter("FT_Write", std::to_string(ToWrite))) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St);
  if (!O) return St;
  // All bytes are always reported as written. Any answer to them is queued during this call.
  O->Dev->Receive(static_cast<const std::uint8_t*>(Buffer), ToWrite);
  *Written = ToWrite;
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::Purge(FT_HANDLE H, DWORD Mask) {
  if (FT_STATUS St = Enter("FT_Purge", std::to_string(Mask))) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St);
  if (!O) return St;
  O->Dev->On_Purge(Mask);
  return FT_OK;
}

FT_STATUS TVirtual_D2xx::Close(FT_HANDLE H) {
  if (FT_STATUS St = Enter("FT_Close")) return St;
  FT_STATUS St = FT_OK;
  TOpen* O = Use(H, St, false);
  if (!O) return St;
  // Whether the device is gone must be decided before the record is erased.
  const bool Gone = !Reaches(*O);
  FOpen.erase(std::find_if(FOpen.begin(), FOpen.end(), [&](const auto& P) { return P.get() == O; }));
  return Gone && Close_Fails_When_Gone ? FT_DEVICE_NOT_FOUND : FT_OK;
}

}  // namespace D2xx
