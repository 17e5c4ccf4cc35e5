// Writing files without following planted links; see Safe_File.h.
#include "platform/win/Safe_File.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win/Paths.h"

namespace {

bool gDurable = true;

// A temporary is named <target's name, cut when long>.~orva-<6 letters>.tmp.
constexpr const char* Temp_Mark = ".~orva-";
constexpr const char* Temp_End = ".tmp";
constexpr std::size_t Tag_Length = 6;
constexpr std::size_t Temp_Suffix_Length = 7 + Tag_Length + 4;  // ".~orva-" tag ".tmp"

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

// ---- the record of the temporaries this program's writer made ----
//
// A name is no proof: a file of the user's may be named like a temporary. So each
// temporary is recorded, when it is created, by a small note in the user's data
// directory (its full name, device and inode), and the note goes with the
// temporary (renamed or removed). While it writes, the writer holds a lock on its
// temporary, which the system drops when the writer ends, killed or not. A
// temporary is therefore dead when a note names it, it is still the file noted (a
// regular file of this user, same device and inode) and nobody holds its lock; only
// such a temporary is ever removed.

constexpr const char* Notes_Folder = "Temporaries";
constexpr std::size_t Max_Note_Bytes = 8192;

String Notes_Dir() { return IncludeTrailingPathDelimiter(UserDataDirectory()) + Notes_Folder; }

// The folders made for the notes, taken away again once empty: a run leaves the
// user's home as it found it.
std::vector<String> gMade_Folders;

void Make_Notes_Dir() {
  const String Dir = Notes_Dir();
  std::vector<String> Missing;
  for (String D = Dir; !D.empty() && !DirectoryExists(D);) {
    Missing.push_back(D);
    const String Up = ExtractFileDir(D);
    if (Up == D) break;
    D = Up;
  }
  ForceDirectories(Dir);
  for (const String& M : Missing)
    if (std::find(gMade_Folders.begin(), gMade_Folders.end(), M) == gMade_Folders.end()) gMade_Folders.push_back(M);
  // The deepest first.
  std::stable_sort(gMade_Folders.begin(), gMade_Folders.end(),
                   [](const String& A, const String& B) { return A.size() > B.size(); });
}

String Note_Name(const struct stat& St) {
  return IncludeTrailingPathDelimiter(Notes_Dir()) + std::to_string(static_cast<unsigned long long>(St.st_dev)) + "-" +
         std::to_string(static_cast<unsigned long long>(St.st_ino));
}

// The full name of Path with its folder's links resolved ("" when the folder is gone).
String Absolute(const String& Path) {
  const String Dir = ExtractFileDir(Path);
  char* Real = ::realpath(Dir.empty() ? "." : Dir.c_str(), nullptr);
  if (Real == nullptr) return String();
  const String Full = IncludeTrailingPathDelimiter(Real) + ExtractFileName(Path);
  std::free(Real);
  return Full;
}

// Writes the note of the temporary open on Fd at Path; "" when it cannot be written
// (the temporary is then never removed by anyone but its writer).
String Write_Note(int Fd, const String& Path) {
  struct stat St {};
  const String Full = Absolute(Path);
  if (Full.empty() || ::fstat(Fd, &St) != 0) return String();
  const String Text = Full + "\n" + std::to_string(static_cast<unsigned long long>(St.st_dev)) + " " +
                      std::to_string(static_cast<unsigned long long>(St.st_ino)) + "\n";
  const String Note = Note_Name(St);
  // A writer ending at the same time may take the emptied folder away: once more.
  for (int Try = 0; Try < 3; ++Try) {
    Make_Notes_Dir();
    const int N = ::open(Note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (N < 0) {
      if (errno == ENOENT) continue;
      return String();
    }
    const bool Ok = ::write(N, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
    if (::close(N) == 0 && Ok) return Note;
    ::unlink(Note.c_str());
    return String();
  }
  return String();
}

void Drop_Note(const String& Note) {
  if (Note.empty()) return;
  ::unlink(Note.c_str());
  // Only when no other note is left (another copy of the program may have some).
  if (::rmdir(Notes_Dir().c_str()) != 0) return;
  // A folder taken away is forgotten: made again later by anyone else, it stays.
  std::erase_if(gMade_Folders, [](const String& M) { return ::rmdir(M.c_str()) == 0 || errno == ENOENT; });
}

struct TNote {
  String Path;
  unsigned long long Dev = 0, Ino = 0;
};

bool Read_Note(const String& Note, TNote& N) {
  const int Fd = ::open(Note.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  char Buf[Max_Note_Bytes];
  struct stat St {};
  ssize_t Got = -1;
  if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode)) Got = ::read(Fd, Buf, sizeof Buf);
  ::close(Fd);
  if (Got <= 0 || static_cast<std::size_t>(Got) >= sizeof Buf) return false;
  const String Text(Buf, static_cast<std::size_t>(Got));
  const std::size_t Eol = Text.find('\n');
  if (Eol == String::npos || Eol == 0) return false;
  N.Path = Text.substr(0, Eol);
  return std::sscanf(Text.c_str() + Eol + 1, "%llu %llu", &N.Dev, &N.Ino) == 2;
}

// Removes the temporary of the note when it is dead (see above); a note whose
// temporary is gone, or is no longer the file noted, goes by itself. Chosen(Path)
// picks the temporaries looked at. Answers whether a temporary was removed.
bool Sweep_Note(const String& Note, const std::function<bool(const String&)>& Chosen) {
  TNote N;
  if (!Read_Note(Note, N)) return false;
  if (!Chosen(N.Path)) return false;
  if (N.Path.front() != '/' || !Is_Any_Temp_Name(ExtractFileName(N.Path))) {
    Drop_Note(Note);
    return false;
  }
  const int Fd = ::open(N.Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) {
    // Gone, or a link now stands there: nothing of the writer's is left to remove.
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) Drop_Note(Note);
    return false;
  }
  struct stat St {};
  bool Removed = false;
  const bool Same = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_uid == ::geteuid() &&
                    static_cast<unsigned long long>(St.st_dev) == N.Dev &&
                    static_cast<unsigned long long>(St.st_ino) == N.Ino;
  if (!Same) {
    Drop_Note(Note);
  } else if (::flock(Fd, LOCK_SH | LOCK_NB) == 0) {
    // Nobody writes it: the writer ended without finishing. Still the same file?
    struct stat Now {};
    if (::lstat(N.Path.c_str(), &Now) == 0 && Now.st_dev == St.st_dev && Now.st_ino == St.st_ino &&
        ::unlink(N.Path.c_str()) == 0)
      Removed = true;
    Drop_Note(Note);
  }
  ::close(Fd);  // a lock taken here goes with it
  return Removed;
}

int Sweep_Notes(const std::function<bool(const String&)>& Chosen) {
  const String Dir = Notes_Dir();
  DIR* D = ::opendir(Dir.c_str());
  if (D == nullptr) return 0;
  std::vector<String> Notes;
  while (const dirent* E = ::readdir(D)) {
    const String Entry = E->d_name;
    if (Entry != "." && Entry != "..") Notes.push_back(IncludeTrailingPathDelimiter(Dir) + Entry);
  }
  ::closedir(D);
  int Removed = 0;
  for (const String& Note : Notes)
    if (Sweep_Note(Note, Chosen)) ++Removed;
  return Removed;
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
      // The lock, held until the temporary is renamed or removed (a second descriptor
      // of the same open file keeps it when the first is closed), then the note.
      T.Lock_Fd = ::fcntl(Fd, F_DUPFD_CLOEXEC, 0);
      if (T.Lock_Fd >= 0 && ::flock(T.Lock_Fd, LOCK_EX | LOCK_NB) == 0) T.Note = Write_Note(Fd, Tmp);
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
  Release_Temp(T);
  Sync_Directory(ExtractFileDir(Target));
  return true;
}

void Set_Durable_Writes(bool On) { gDurable = On; }

void Discard_Temp(TTemp_File& T) {
  if (T.Fd >= 0) ::close(T.Fd);
  T.Fd = -1;
  if (!T.Path.empty()) ::unlink(T.Path.c_str());
  T.Path.clear();
  Release_Temp(T);
}

void Release_Temp(TTemp_File& T) {
  if (T.Fd >= 0) ::close(T.Fd);
  T.Fd = -1;
  Drop_Note(T.Note);
  T.Note.clear();
  if (T.Lock_Fd >= 0) ::close(T.Lock_Fd);
  T.Lock_Fd = -1;
}

int Remove_Stale_Temps(const String& Target) {
  if (Target.empty()) return 0;
  const String Full = Absolute(Target);
  if (Full.empty()) return 0;
  const String Dir = ExtractFileDir(Full);
  const String Stem = Temp_Stem(ExtractFileName(Full), Name_Max(Dir));
  return Sweep_Notes([&](const String& Path) {
    return ExtractFileDir(Path) == Dir && Is_Temp_Name(ExtractFileName(Path), Stem, Temp_Mark);
  });
}

int Remove_Stale_Temps_In(const String& Dir) {
  const String Full = Absolute(IncludeTrailingPathDelimiter(Dir.empty() ? String(".") : Dir) + "x");
  if (Full.empty()) return 0;
  const String Real_Dir = ExtractFileDir(Full);
  return Sweep_Notes([&](const String& Path) { return ExtractFileDir(Path) == Real_Dir; });
}

int Remove_Stale_Temps_Everywhere() {
  return Sweep_Notes([](const String&) { return true; });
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
