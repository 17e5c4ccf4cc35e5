// A data file opened for reading by its readers (the probes, the reader, the
// reformat): 64-bit size and offsets, reads at an offset that either deliver every
// byte asked or fail. Closed when it goes out of scope.
//
// Only a regular file is opened (links followed): a FIFO, device, socket, directory
// or link loop at the name leaves the file closed, without waiting, and writes one
// line to the error log; the reader then answers as for a file it cannot open.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/text/SysUtils.h"
#include "platform/win/Paths.h"
#include "state/Services.h"

namespace Disk_uti {

// OpenFileForRead, and a line in the error log when something that is not a regular
// file stands at the name.
inline std::FILE* Open_Regular_File(const String& Path) {
  std::FILE* F = OpenFileForRead(Path);
  if (F == nullptr && IsSpecialFile(Path))
    Services::Info.Err_Log(0, "Not read: " + ResolvePath(Path) + " is not a regular file");
  return F;
}

class TIn_File {
 public:
  explicit TIn_File(const String& Path) {
    F = Open_Regular_File(Path);
    if (F != nullptr && (fseeko(F, 0, SEEK_END) != 0 || (Size_ = ftello(F)) < 0)) Close();
  }
  ~TIn_File() { Close(); }
  TIn_File(const TIn_File&) = delete;
  TIn_File& operator=(const TIn_File&) = delete;

  bool Is_Open() const { return F != nullptr; }
  std::int64_t Size() const { return Size_; }
  // Reads N bytes at Ofs into Dst; false when the file ends before or the read fails.
  bool Read_At(std::int64_t Ofs, void* Dst, std::uint64_t N) {
    if (F == nullptr || Ofs < 0 || N > static_cast<std::uint64_t>(Size_) ||
        Ofs > Size_ - static_cast<std::int64_t>(N))
      return false;
    if (fseeko(F, Ofs, SEEK_SET) != 0) return false;
    return N == 0 || std::fread(Dst, 1, N, F) == N;
  }
  void Close() {
    if (F != nullptr) std::fclose(F);
    F = nullptr;
  }

 private:
  std::FILE* F = nullptr;
  std::int64_t Size_ = 0;
};

}  // namespace Disk_uti
