// File names and paths: both separators, case-insensitive resolution of existing
// names, the program and user data directories.
#include "platform/win/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// When not empty, ProgramDirectory returns this instead of reading the executable's link;
// SetProgramDirectory stores it with '/' separators and no trailing delimiter.
String gProgramDirectory;   // test override
// When not empty, UserDataDirectory returns this unchanged; writing an empty name restores the
// environment-based lookup.
String gUserDataDirectory;  // test override

// Both separators count, so "a\b/c" splits at the '/' and "a/b\c" at the backslash; npos when the
// name has neither.
std::size_t LastDelimiter(const String& S) {
  const std::size_t p = S.find_last_of("\\/");
  return p;
}

// stat follows links, so a link that leads nowhere does not exist here.
bool Exists(const String& P) {
  struct stat st {};
  return !P.empty() && ::stat(P.c_str(), &st) == 0;
}

bool IsDir(const String& P) {
  struct stat st {};
  return !P.empty() && ::stat(P.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty Dir stands for the current directory and gives Name alone; a Dir already ending in '/'
// (such as "/") gets no second one.
String Join(const String& Dir, const String& Name) {
  if (Dir.empty()) return Name;
  if (Dir.back() == '/') return Dir + Name;
  return Dir + "/" + Name;
}

// For valid UTF-8 the decoded texts are compared without case, so "Data.TXT" matches "data.txt"
// and non-ASCII letters fold too.
bool SameNameNoCase(const String& A, const String& B) {
  const QString QA = QString::fromUtf8(A.data(), static_cast<int>(A.size()));
  const QString QB = QString::fromUtf8(B.data(), static_cast<int>(B.size()));
  // A name that is not valid UTF-8 (its bytes do not come back from the decoding) is
  // compared byte for byte, only ASCII letters without case: two such names that
  // differ in a byte shown alike are never taken for each other.
  if (QA.toUtf8().toStdString() != A || QB.toUtf8().toStdString() != B)
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
             // Only A-Z are folded; every byte from 0x80 up must match exactly.
             auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
             return Lower(X) == Lower(Y);
           });
  return QA.compare(QB, Qt::CaseInsensitive) == 0;
}

// The entry of Dir whose name equals Name without case; the smallest such name when
// several differ only by case, so the choice does not depend on the directory order.
bool FindNoCase(const String& Dir, const String& Name, String& Found) {
  // An empty Dir is read as the current directory, matching Join's empty case.
  DIR* d = ::opendir(Dir.empty() ? "." : Dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = ::readdir(d)) {
    const String n = e->d_name;
    if (n == "." || n == "..") continue;
    // Byte order picks the smallest: with "README" and "Readme" both matching "readme", 'E' (0x45)
    // sorts before 'e' (0x65), so "README" wins.
    if (SameNameNoCase(n, Name) && (!any || n < Found)) {
      Found = n;
      any = true;
    }
  }
  ::closedir(d);
  return any;
}

// An unset variable and an empty one both give an empty string.
String Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? String(v) : String();
}

}  // namespace

bool IsPathDelimiter(char C) { return C == '\\' || C == '/'; }

String IncludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && IsPathDelimiter(S.back())) return S;
  return S + PathDelim;
}

// The loop stops at one character so a root survives: "a//" gives "a", "//" gives "/".
String ExcludeTrailingPathDelimiter(const String& S) {
  String r = S;
  while (r.size() > 1 && IsPathDelimiter(r.back())) r.pop_back();
  return r;
}

// The delimiter is kept: "dir/x.txt" gives "dir/"; a bare name gives an empty string.
String ExtractFilePath(const String& FileName) {
  const std::size_t p = LastDelimiter(FileName);
  return p == String::npos ? String() : FileName.substr(0, p + 1);
}

// The delimiter is dropped except for a root: "a/b" gives "a", "/x" gives "/".
String ExtractFileDir(const String& FileName) {
  const std::size_t p = LastDelimiter(FileName);
  if (p == String::npos) return String();
  return p == 0 ? FileName.substr(0, 1) : FileName.substr(0, p);
}

String ExtractFileName(const String& FileName) {
  const std::size_t p = LastDelimiter(FileName);
  return p == String::npos ? FileName : FileName.substr(p + 1);
}

// A dot before the last delimiter belongs to a directory: "a.b/c" gives "", "c.tar.gz" gives ".gz"
// with its dot.
String ExtractFileExt(const String& FileName) {
  const std::size_t dot = FileName.find_last_of('.');
  const std::size_t p = LastDelimiter(FileName);
  if (dot == String::npos || (p != String::npos && dot < p)) return String();
  return FileName.substr(dot);
}

// "a.b/c" with ".txt" gives "a.b/c.txt"; "x.bak" with an empty extension gives "x".
String ChangeFileExt(const String& FileName, const String& Extension) {
  const std::size_t dot = FileName.find_last_of('.');
  const std::size_t p = LastDelimiter(FileName);
  if (dot == String::npos || (p != String::npos && dot < p)) return FileName + Extension;
  return FileName.substr(0, dot) + Extension;
}

// Backslashes become '/' and each run of delimiters collapses to one: "a\\/b" gives "a/b", "\\srv"
// gives "/srv".
String ToNativePath(const String& Path) {
  String r;
  r.reserve(Path.size());
  for (char c : Path) {
    if (IsPathDelimiter(c)) {
      if (r.empty() || r.back() != '/') r += '/';
    } else {
      r += c;
    }
  }
  return r;
}

// A path that exists as typed comes back unchanged; otherwise each component missing as typed is
// replaced by an entry of the same name without case, e.g. "Data\Config.INI" becomes
// "data/config.ini". After the first component with no match the rest is kept as typed, so the
// result can name something still to be created.
String ResolvePath(const String& Path) {
  const String n = ToNativePath(Path);
  if (n.empty() || Exists(n)) return n;
  const bool absolute = n[0] == '/';
  const bool trailing = n.size() > 1 && n.back() == '/';
  String cur = absolute ? "/" : "";
  bool resolving = true;
  std::size_t i = absolute ? 1 : 0;
  while (i < n.size()) {
    std::size_t j = n.find('/', i);
    if (j == String::npos) j = n.size();
    const String comp = n.substr(i, j - i);
    i = j + 1;
    // Skips the empty component that a trailing '/' leaves at the end.
    if (comp.empty()) continue;
    const String typed = Join(cur, comp);
    // "." and ".." are kept as typed, and once resolving stops no further directory is read.
    if (resolving && !Exists(typed) && comp != "." && comp != "..") {
      String found;
      if (FindNoCase(cur, comp, found)) cur = Join(cur, found);
      else {
        resolving = false;
        cur = typed;
      }
    } else {
      cur = typed;
    }
  }
  // The trailing delimiter of the input is restored, so a directory form stays one.
  if (trailing) cur += '/';
  return cur;
}

// Only a regular file counts; a link to one counts, since stat follows it.
bool FileExists(const String& FileName) {
  const String p = ResolvePath(FileName);
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True for a directory, FIFO, device or socket, and for a name that lstat finds but stat cannot
// follow; false when nothing stands at the name.
bool IsSpecialFile(const String& FileName) {
  const String p = ResolvePath(FileName);
  struct stat st {};
  if (p.empty()) return false;
  if (::stat(p.c_str(), &st) == 0) return !S_ISREG(st.st_mode);
  return ::lstat(p.c_str(), &st) == 0;  // a link that leads nowhere or round in a loop
}

// Every failure leaves errno set: ENOENT for an empty path, stat's or open's own code, EISDIR for
// a directory, EINVAL for any other non-regular file.
std::FILE* OpenFileForRead(const String& FileName) {
  const String p = ResolvePath(FileName);
  if (p.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // Refused before opening: opening a FIFO waits for a writer, a device may act.
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  // O_NONBLOCK: should a FIFO take the file's place in between, the open does not wait
  // and fstat refuses it.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  // Reads on the returned stream block normally again; if F_GETFL fails the flags are left as they
  // are.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // On success the stream owns the descriptor and fclose closes both; on failure it is closed
  // here.
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) ::close(fd);
  return f;
}

// Directories and unreadable names give false and leave Seconds unchanged; otherwise Seconds is
// st_mtime, the modification time in whole seconds.
bool FileModificationTime(const String& FileName, Int64& Seconds) {
  const String p = ResolvePath(FileName);
  struct stat st {};
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  Seconds = static_cast<Int64>(st.st_mtime);
  return true;
}

bool DirectoryExists(const String& Directory) { return IsDir(ResolvePath(Directory)); }

// Names only, not paths, in the order readdir returns them; entries stat cannot follow are
// dropped, and a link counts as the kind it leads to.
std::vector<String> ListDirectory(const String& Directory, bool Folders) {
  std::vector<String> Names;
  const String Dir = ResolvePath(Directory);
  DIR* d = ::opendir(Dir.empty() ? "." : Dir.c_str());
  if (!d) return Names;
  while (dirent* e = ::readdir(d)) {
    const String n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st {};
    if (::stat(Join(Dir, n).c_str(), &st) != 0) continue;
    if (Folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) Names.push_back(n);
  }
  ::closedir(d);
  return Names;
}

// Each prefix ending before a '/' is one level: "/a/b/c" tries "/a", "/a/b", then "/a/b/c", never
// "/" itself. EEXIST is tolerated so a level made by someone else meanwhile does not fail the
// call; the final IsDir check still catches a file standing in the way.
bool ForceDirectories(const String& Directory) {
  const String p = ExcludeTrailingPathDelimiter(ResolvePath(Directory));
  if (p.empty()) return false;
  if (IsDir(p)) return true;
  // Create each missing level from the top.
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    const String level = p.substr(0, i);
    if (IsDir(level)) continue;
    if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsDir(p);
}

// Creates only the last level, so its parent must exist; refuses the root and any existing name,
// file or directory.
bool CreateDir(const String& Directory) {
  const String p = ExcludeTrailingPathDelimiter(ResolvePath(Directory));
  if (p.empty() || p == "/" || Exists(p)) return false;
  return ::mkdir(p.c_str(), 0777) == 0;
}

// Uses ToNativePath, not ResolvePath: the name must match its case exactly, and rmdir removes only
// an empty directory.
bool RemoveDir(const String& Directory) {
  const String p = ExcludeTrailingPathDelimiter(ToNativePath(Directory));
  return IsDir(p) && p != "/" && ::rmdir(p.c_str()) == 0;
}

bool NameExists(const String& Name) { return Exists(ResolvePath(Name)); }

// stat follows links, so directories and links that lead nowhere are refused; unlink removes a
// link itself, not its target.
bool DeleteFile(const String& FileName) {
  const String p = ResolvePath(FileName);
  struct stat st {};
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

// The target is resolved too, so an existing target differing only by case is the one replaced, as
// POSIX rename replaces an existing target.
bool RenameFile(const String& OldName, const String& NewName) {
  const String from = ResolvePath(OldName);
  const String to = ResolvePath(NewName);
  if (from.empty() || to.empty() || !Exists(from)) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// readlink writes no terminator, so the returned length builds the string; on failure the current
// directory "." is returned.
String ProgramDirectory() {
  if (!gProgramDirectory.empty()) return gProgramDirectory;
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  const String exe(buf, static_cast<std::size_t>(n));
  return ExtractFileDir(exe);
}

// Falls back from HOME to the password database, then to "/tmp".
String HomeDirectory() {
  String h = Env("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = ::getpwuid(::getuid()))
    if (pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// A relative XDG_DATA_HOME is ignored and the default under the home directory is used.
String UserDataDirectory() {
  if (!gUserDataDirectory.empty()) return gUserDataDirectory;
  const String xdg = Env("XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') return Join(ExcludeTrailingPathDelimiter(xdg), "Orva");
  return Join(HomeDirectory(), ".local/share/Orva");
}

void SetProgramDirectory(const String& Directory) { gProgramDirectory = ExcludeTrailingPathDelimiter(ToNativePath(Directory)); }
void SetUserDataDirectory(const String& Directory) { gUserDataDirectory = ExcludeTrailingPathDelimiter(ToNativePath(Directory)); }

// The program's directory is chosen only if it is writable and the name there is free or a
// writable regular file; otherwise the user data directory is created if needed and used, even
// when ForceDirectories fails.
String BesideProgramForWrite(const String& Name) {
  const String dir = ResolvePath(ProgramDirectory());
  const String path = ResolvePath(Join(dir, Name));
  const bool dirWritable = IsDir(dir) && ::access(dir.c_str(), W_OK) == 0;
  // A directory, FIFO, device or broken link standing at the file's name is skipped
  // (and left alone) like a file that cannot be written.
  struct stat st {};
  const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // lstat also sees a link that leads nowhere, so such a name counts as taken.
  const bool taken = regular || ::lstat(path.c_str(), &st) == 0;
  if (dirWritable && (!taken || (regular && ::access(path.c_str(), W_OK) == 0))) return path;
  const String data = UserDataDirectory();
  ForceDirectories(data);
  return ResolvePath(Join(ResolvePath(data), Name));
}

// A regular file in the user data directory is preferred; otherwise the program-directory path is
// returned whether or not it exists.
String BesideProgramForRead(const String& Name) {
  const String user = ResolvePath(Join(ResolvePath(UserDataDirectory()), Name));
  struct stat st {};
  if (::stat(user.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return user;
  return ResolvePath(Join(ResolvePath(ProgramDirectory()), Name));
}

// Parts alternate description and mask: "Text|*.txt|All|*.*" gives {Text,*.txt} and {All,*.*}.
// Looping while i <= size keeps an empty final part; an empty filter gives no pairs.
std::vector<TFileFilter> ParseFilter(const String& Filter) {
  std::vector<String> parts;
  std::size_t i = 0;
  while (i <= Filter.size()) {
    std::size_t j = Filter.find('|', i);
    if (j == String::npos) j = Filter.size();
    parts.push_back(Filter.substr(i, j - i));
    i = j + 1;
  }
  // "A|*.a|" splits into "A", "*.a", "" and the empty last part is dropped.
  if (!parts.empty() && parts.back().empty()) parts.pop_back();  // the trailing '|'
  std::vector<TFileFilter> out;
  // A last description with no mask after it is left out.
  for (std::size_t k = 0; k + 1 < parts.size(); k += 2) out.push_back({parts[k], parts[k + 1]});
  return out;
}
