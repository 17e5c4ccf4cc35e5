// Safe_File: see Safe_File.h.
#include "files/Safe_File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Paths.h"
#include "platform/win/Safe_File.h"

TSafe_File::TFaults TSafe_File::Faults;

namespace {

// The permissions a newly created file gets (0666 less the process's mask).
mode_t New_File_Mode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return static_cast<mode_t>(0666 & ~Mask);
}

}  // namespace

TSafe_File::TSafe_File(std::size_t Buffer_Bytes) : Buffer(Buffer_Bytes > 0 ? Buffer_Bytes : 1) {}

TSafe_File::~TSafe_File() { Abort(); }

bool TSafe_File::Open(const String& Path) {
  Abort();
  Failed = false;
  Error = 0;
  Used = 0;
  Total = 0;
  if (Path.empty() || Faults.Fail_Create) return false;
  Target = ResolvePath(Path);
  const String Name = ExtractFileName(Target);
  if (Name.empty()) return false;
  // A fresh name beside the target, created exclusively: an existing file or a
  // planted link of that name is never opened. What a store killed earlier left in
  // this folder goes first (only the temporaries no running writer holds).
  Remove_Stale_Temps_In(ExtractFileDir(Target));
  if (!Create_Temp_Beside(Target, Hold)) {
    Error = Hold.Error;
    return false;
  }
  // Written through Fd; Hold keeps the temporary's lock and note until it is gone.
  Fd = std::exchange(Hold.Fd, -1);
  Tmp = Hold.Path;
  // The mode of an ordinary new file; a regular file replaced in place keeps its
  // permission bits, never setuid, setgid or sticky. A link at the target's name is
  // not looked through: what it points to lends nothing.
  struct stat St {};
  const bool Replaces_Regular = ::lstat(Target.c_str(), &St) == 0 && S_ISREG(St.st_mode);
  ::fchmod(Fd, Replaces_Regular ? (St.st_mode & 0777) : New_File_Mode());
  return true;
}

bool TSafe_File::Raw_Write(const std::uint8_t* P, std::size_t N) {
  while (N > 0) {
    std::size_t Chunk = N;
    if (Faults.Fail_After_Bytes >= 0) {
      const std::int64_t Room = Faults.Fail_After_Bytes - Faults.Written;
      if (Room <= 0) {
        errno = ENOSPC;
        return false;
      }
      Chunk = std::min<std::size_t>(Chunk, static_cast<std::size_t>(Room));
    }
    const ssize_t W = ::write(Fd, P, Chunk);
    if (W < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (W == 0) return false;
    Faults.Written += W;
    P += W;
    N -= static_cast<std::size_t>(W);
  }
  return true;
}

bool TSafe_File::Flush_Buffer() {
  if (Used == 0) return true;
  const bool Ok = Raw_Write(Buffer.data(), Used);
  Used = 0;
  return Ok;
}

bool TSafe_File::Write(const void* Data, std::size_t N) {
  if (Fd < 0 || Failed) return false;
  const auto* P = static_cast<const std::uint8_t*>(Data);
  Total += static_cast<std::int64_t>(N);
  if (Used + N <= Buffer.size()) {
    if (N > 0) std::memcpy(Buffer.data() + Used, P, N);
    Used += N;
    return true;
  }
  // Fill the buffer, write it out; a piece larger than the buffer goes straight.
  const std::size_t First = Buffer.size() - Used;
  std::memcpy(Buffer.data() + Used, P, First);
  Used += First;
  P += First;
  N -= First;
  if (!Flush_Buffer()) return !(Failed = true);
  if (N >= Buffer.size()) {
    if (!Raw_Write(P, N)) return !(Failed = true);
    return true;
  }
  std::memcpy(Buffer.data(), P, N);
  Used = N;
  return true;
}

bool TSafe_File::Finish() {
  if (Fd < 0) return !Failed && !Tmp.empty();
  bool Ok = !Failed && Flush_Buffer();
  Ok = Ok && (!Sync || ::fdatasync(Fd) == 0);
  Ok = ::close(Fd) == 0 && Ok;
  Fd = -1;
  if (!Ok) Failed = true;
  return Ok;
}

bool TSafe_File::Commit() {
  if (Tmp.empty()) return false;
  // rename replaces the target (or a link of that name, never what it points to).
  const bool Ok = Finish() && std::rename(Tmp.c_str(), Target.c_str()) == 0;
  if (!Ok) ::unlink(Tmp.c_str());
  Release_Temp(Hold);
  Tmp.clear();
  Used = 0;
  return Ok;
}

void TSafe_File::Abort() {
  if (Fd >= 0) {
    ::close(Fd);
    Fd = -1;
  }
  if (!Tmp.empty()) ::unlink(Tmp.c_str());
  Release_Temp(Hold);
  Tmp.clear();
  Used = 0;
}
