// Writing files without following planted links; see Safe_File.h.
#include "platform/win/Safe_File.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Paths.h"

namespace {

bool gDurable = true;

// A temporary is named <target's name, cut when long>.~orva-<6 letters>.tmp; the
// configuration's of earlier versions were <target's name>.~<6 letters>.tmp.
constexpr const char* Temp_Mark = ".~orva-";
constexpr const char* Earlier_Temp_Mark = ".~";
constexpr const char* Temp_End = ".tmp";
constexpr std::size_t Tag_Length = 6;
constexpr std::size_t Temp_Suffix_Length = 7 + Tag_Length + 4;  // ".~orva-" tag ".tmp"

// The start of this run: temporaries older than that were left by a run that ended.
const std::time_t gRun_Start = std::time(nullptr);

// The longest file name the folder's file system takes, in bytes.
std::size_t Name_Max(const String& Dir) {
  const long N = ::pathconf(Dir.empty() ? "." : Dir.c_str(), _PC_NAME_MAX);
  return N > static_cast<long>(Temp_Suffix_Length) ? static_cast<std::size_t>(N) : 255;
}

// The front of Name that, with the temporary's suffix, stays within Max bytes; a cut
// never falls inside a UTF-8 sequence.
String Temp_Stem(const String& Name, std::size_t Max) {
  std::size_t Keep = std::min(Name.size(), Max - Temp_Suffix_Length);
  while (Keep > 0 && Keep < Name.size() && (static_cast<unsigned char>(Name[Keep]) & 0xC0) == 0x80) --Keep;
  return Name.substr(0, Keep);
}

bool Is_Tag(const String& Name, std::size_t At) {
  if (At + Tag_Length > Name.size()) return false;
  for (std::size_t i = At; i < At + Tag_Length; ++i)
    if (!std::isalnum(static_cast<unsigned char>(Name[i]))) return false;
  return true;
}

// Whether Name is Stem + Mark + tag + ".tmp".
bool Is_Temp_Name(const String& Name, const String& Stem, const char* Mark) {
  const String Head = Stem + Mark;
  const std::size_t End_Length = std::strlen(Temp_End);
  return Name.size() == Head.size() + Tag_Length + End_Length && Name.compare(0, Head.size(), Head) == 0 &&
         Is_Tag(Name, Head.size()) && Name.compare(Name.size() - End_Length, End_Length, Temp_End) == 0;
}

// Whether Name is any temporary of this program's data files: <stem>.~orva-<tag>.tmp.
bool Is_Any_Temp_Name(const String& Name) {
  return Name.size() > Temp_Suffix_Length &&
         Is_Temp_Name(Name, Name.substr(0, Name.size() - Temp_Suffix_Length), Temp_Mark);
}

String In_Dir(const String& Dir, const String& Name) {
  return (Dir.empty() ? String() : IncludeTrailingPathDelimiter(Dir)) + Name;
}

String Random_Tag() {
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 Gen{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  String Tag(Tag_Length, 'x');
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
  const String Name = ExtractFileName(Target);
  if (Target.empty() || Name.empty()) {
    T.Error = ENOENT;
    return false;
  }
  const String Dir = ExtractFileDir(Target);
  const std::size_t Max = Name_Max(Dir);
  // The rename would fail at the end of the whole write: refused before it starts.
  if (Name.size() > Max) {
    T.Error = ENAMETOOLONG;
    return false;
  }
  const String Stem = In_Dir(Dir, Temp_Stem(Name, Max));
  for (int Try = 0; Try < 100; ++Try) {
    const String Tmp = Stem + Temp_Mark + Random_Tag() + Temp_End;
    const int Fd = ::open(Tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Fd >= 0) {
      T.Fd = Fd;
      T.Path = Tmp;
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
  const String Name = ExtractFileName(Target);
  const String Stem = Temp_Stem(Name, Name_Max(Dir));
  int Removed = 0;
  // The single ".tmp" name of earlier versions: removed whatever it is (a link is
  // removed itself, never followed), a directory is left alone.
  const String Old = Target + Temp_End;
  struct stat St {};
  if (::lstat(Old.c_str(), &St) == 0 && !S_ISDIR(St.st_mode) && ::unlink(Old.c_str()) == 0) ++Removed;
  DIR* D = ::opendir(Dir.empty() ? "." : Dir.c_str());
  if (D == nullptr) return Removed;
  while (const dirent* E = ::readdir(D)) {
    const String Entry = E->d_name;
    if (!Is_Temp_Name(Entry, Stem, Temp_Mark) && !Is_Temp_Name(Entry, Name, Earlier_Temp_Mark)) continue;
    const String Full = In_Dir(Dir, Entry);
    if (::lstat(Full.c_str(), &St) == 0 && !S_ISDIR(St.st_mode) && ::unlink(Full.c_str()) == 0) ++Removed;
  }
  ::closedir(D);
  return Removed;
}

int Remove_Stale_Temps_In(const String& Dir) {
  DIR* D = ::opendir(Dir.empty() ? "." : Dir.c_str());
  if (D == nullptr) return 0;
  int Removed = 0;
  while (const dirent* E = ::readdir(D)) {
    const String Entry = E->d_name;
    if (!Is_Any_Temp_Name(Entry)) continue;
    // Only a regular file of this user, last written before this run began: a
    // temporary being written now (by this run or another one) is newer.
    const String Full = In_Dir(Dir, Entry);
    struct stat St {};
    if (::lstat(Full.c_str(), &St) == 0 && S_ISREG(St.st_mode) && St.st_uid == ::geteuid() &&
        St.st_mtime < gRun_Start && ::unlink(Full.c_str()) == 0)
      ++Removed;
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
