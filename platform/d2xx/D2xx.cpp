/*
 * Holds the one backend the process uses and routes each global FT_* call to it. The slot is a
 * function-local static, so it exists on first use; Backend fills it with the libftdi1 backend
 * when empty, so a test backend has to be installed before the first call. The wrappers return
 * FT_INVALID_PARAMETER for null out-pointers, and for null buffers with a non-zero length, before
 * reaching the backend; handles are passed on unchecked.
 */
#include "platform/d2xx/D2xx.h"

namespace D2xx {
namespace {
std::shared_ptr<TBackend>& Installed() {
  static std::shared_ptr<TBackend> B;
  return B;
}
}  // namespace

void Set_Backend(std::shared_ptr<TBackend> B) { Installed() = std::move(B); }

TBackend& Backend() {
  auto& B = Installed();
  if (!B) B = Make_Libftdi_Backend();
  return *B;
}

// The previous backend, even an empty one, is saved and put back by the destructor, so nested
// scopes unwind in reverse order and an empty slot means the default is created again on next use.
TScoped_Backend::TScoped_Backend(std::shared_ptr<TBackend> B) : FPrevious(Installed()) {
  Installed() = std::move(B);
}
TScoped_Backend::~TScoped_Backend() { Installed() = std::move(FPrevious); }

}  // namespace D2xx

using namespace D2xx;

FT_STATUS FT_CreateDeviceInfoList(DWORD* N) {
  if (!N) return FT_INVALID_PARAMETER;
  return Backend().CreateDeviceInfoList(N);
}
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* L, DWORD* N) {
  if (!L || !N) return FT_INVALID_PARAMETER;
  return Backend().GetDeviceInfoList(L, N);
}
FT_STATUS FT_OpenEx(const void* Arg, DWORD Flags, FT_HANDLE* H) {
  if (!Arg || !H) return FT_INVALID_PARAMETER;
  return Backend().OpenEx(Arg, Flags, H);
}
FT_STATUS FT_ResetDevice(FT_HANDLE H) { return Backend().ResetDevice(H); }
FT_STATUS FT_SetTimeouts(FT_HANDLE H, DWORD R, DWORD W) { return Backend().SetTimeouts(H, R, W); }
FT_STATUS FT_SetLatencyTimer(FT_HANDLE H, UCHAR Ms) { return Backend().SetLatencyTimer(H, Ms); }
FT_STATUS FT_SetResetPipeRetryCount(FT_HANDLE H, DWORD C) { return Backend().SetResetPipeRetryCount(H, C); }
FT_STATUS FT_SetBitMode(FT_HANDLE H, UCHAR Mask, UCHAR Mode) { return Backend().SetBitMode(H, Mask, Mode); }
FT_STATUS FT_GetQueueStatus(FT_HANDLE H, DWORD* N) {
  if (!N) return FT_INVALID_PARAMETER;
  return Backend().GetQueueStatus(H, N);
}
FT_STATUS FT_Read(FT_HANDLE H, void* B, DWORD N, DWORD* R) {
  // A zero-length read with a null buffer is accepted and reaches the backend.
  if (!R || (!B && N)) return FT_INVALID_PARAMETER;
  return Backend().Read(H, B, N, R);
}
FT_STATUS FT_Write(FT_HANDLE H, const void* B, DWORD N, DWORD* W) {
  if (!W || (!B && N)) return FT_INVALID_PARAMETER;
  return Backend().Write(H, B, N, W);
}
FT_STATUS FT_Purge(FT_HANDLE H, DWORD M) { return Backend().Purge(H, M); }
FT_STATUS FT_Close(FT_HANDLE H) { return Backend().Close(H); }
