// Writing files without following planted links; see Safe_File.h.
#include "platform/win/Safe_File.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Paths.h"

namespace {

bool gDurable = true;

constexpr const char* Temp_Mark = ".~";
constexpr const char* Temp_End = ".tmp";

String Random_Tag() {
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 Gen{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  String Tag(6, 'x');
  for (char& C : Tag) C = Alphabet[Gen() % (sizeof Alphabet - 1)];
  return Tag;
}

bool Fail(TTemp_File& T, int Err) {
  if (T.Error == 0) T.Error = Err != 0 ? Err : EIO;
  Discard_Temp(T);
  return false;
}

// Makes a completed rename durable; a directory that cannot be synced does not undo it.
void Sync_Directory(const String& Dir) {
  if (!gDurable) return;
  const int D = ::open(Dir.empty() ? "." : Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (D < 0) return;
  ::fsync(D);
  ::close(D);
}

}  // namespace

bool Create_Temp_Beside(const String& Target, TTemp_File& T) {
  T = TTemp_File{};
  if (Target.empty()) {
    T.Error = ENOENT;
    return false;
  }
  for (int Try = 0; Try < 100; ++Try) {
    const String Name = Target + Temp_Mark + Random_Tag() + Temp_End;
    const int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Fd >= 0) {
      T.Fd = Fd;
      T.Path = Name;
      return true;
    }
    if (errno != EEXIST) {
      T.Error = errno;
      return false;
    }
  }
  T.Error = EEXIST;
  return false;
}

bool Write_Temp(TTemp_File& T, const void* Data, std::size_t Size) {
  if (T.Fd < 0) return Fail(T, EBADF);
  const auto* P = static_cast<const std::uint8_t*>(Data);
  while (Size > 0) {
    const ssize_t N = ::write(T.Fd, P, Size);
    if (N < 0) {
      if (errno == EINTR) continue;
      return Fail(T, errno);
    }
    if (N == 0) return Fail(T, ENOSPC);
    P += N;
    Size -= static_cast<std::size_t>(N);
  }
  return true;
}

bool Commit_Temp(TTemp_File& T, const String& Target) {
  if (T.Fd < 0) return Fail(T, EBADF);
  if (gDurable && ::fsync(T.Fd) != 0) return Fail(T, errno);
  const int Fd = T.Fd;
  T.Fd = -1;
  if (::close(Fd) != 0) return Fail(T, errno);
  if (::rename(T.Path.c_str(), Target.c_str()) != 0) return Fail(T, errno);
  T.Path.clear();
  Sync_Directory(ExtractFileDir(Target));
  return true;
}

void Set_Durable_Writes(bool On) { gDurable = On; }

void Discard_Temp(TTemp_File& T) {
  if (T.Fd >= 0) ::close(T.Fd);
  T.Fd = -1;
  if (!T.Path.empty()) ::unlink(T.Path.c_str());
  T.Path.clear();
}

int Remove_Stale_Temps(const String& Target) {
  if (Target.empty()) return 0;
  const String Dir = ExtractFileDir(Target);
  const String Base = ExtractFileName(Target) + Temp_Mark;
  int Removed = 0;
  // The single ".tmp" name of earlier versions: removed whatever it is (a link is
  // removed itself, never followed), a directory is left alone.
  const String Old = Target + Temp_End;
  struct stat St {};
  if (::lstat(Old.c_str(), &St) == 0 && !S_ISDIR(St.st_mode) && ::unlink(Old.c_str()) == 0) ++Removed;
  DIR* D = ::opendir(Dir.empty() ? "." : Dir.c_str());
  if (D == nullptr) return Removed;
  while (const dirent* E = ::readdir(D)) {
    const String Name = E->d_name;
    if (Name.size() != Base.size() + 6 + std::strlen(Temp_End) || Name.compare(0, Base.size(), Base) != 0 ||
        Name.compare(Name.size() - std::strlen(Temp_End), String::npos, Temp_End) != 0)
      continue;
    const String Full = (Dir.empty() ? String() : IncludeTrailingPathDelimiter(Dir)) + Name;
    if (::lstat(Full.c_str(), &St) == 0 && !S_ISDIR(St.st_mode) && ::unlink(Full.c_str()) == 0) ++Removed;
  }
  ::closedir(D);
  return Removed;
}

bool Append_No_Follow(const String& File, const void* Data, std::size_t Size) {
  if (File.empty()) return false;
  const int Fd = ::open(File.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (Fd < 0) return false;
  struct stat St {};
  bool Ok = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode);
  const auto* P = static_cast<const std::uint8_t*>(Data);
  while (Ok && Size > 0) {
    const ssize_t N = ::write(Fd, P, Size);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      Ok = false;
      break;
    }
    P += N;
    Size -= static_cast<std::size_t>(N);
  }
  return ::close(Fd) == 0 && Ok;
}
