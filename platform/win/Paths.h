// File names and paths as the system's code builds them, on Linux.
//
// The system joins names with a backslash and upper-cases directory names. Here
// both '\' and '/' separate components, and an existing file or directory is found
// whatever the case of each component (".BDD" finds "x.bdd", "DATA\Run1.BDD" finds
// "data/run1.bdd"). A name that does not exist yet keeps the case the operator
// typed: its existing directories are resolved, its new components are kept as they
// are. Every function below resolves its names this way; other code that opens a
// file by a name from the system calls ResolvePath first.
//
// "Beside the program" is the directory of the executable. When that directory is
// not writable (an installed program), the files the program writes there go to the
// user's data directory, which is also searched first when they are read.
//
// Nothing here changes the process's working directory.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/text/SysUtils.h"

constexpr char PathDelim = '/';

bool IsPathDelimiter(char C);  // '\' or '/'
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);  // keeps a lone root "/"
String ExtractFilePath(const String& FileName);        // up to and with the last delimiter
String ExtractFileDir(const String& FileName);         // the same without it
String ExtractFileName(const String& FileName);        // after the last delimiter
String ExtractFileExt(const String& FileName);         // ".bdd" with its dot; "" when none
String ChangeFileExt(const String& FileName, const String& Extension);

// Backslashes become '/', runs of separators one.
String ToNativePath(const String& Path);
// The name to open: the existing file or directory matched without case, component
// by component; components that do not exist keep their typed case.
String ResolvePath(const String& Path);

// An existing regular file, links followed (not a directory, FIFO, device or socket).
bool FileExists(const String& FileName);
// Something stands at the name (resolved without case, links followed) that is not a
// regular file: a directory, FIFO, device or socket; a link loop or a dangling link
// counts too. Such a name is never opened for reading.
bool IsSpecialFile(const String& FileName);
// Opens an existing regular file for reading (the name resolved without case, links
// followed) without ever blocking: anything else at the name (a FIFO, device, socket,
// directory, a link loop) is refused before a byte is read. nullptr on refusal, with
// errno set (ENOENT: nothing there; ELOOP, EISDIR or EINVAL: not a regular file).
std::FILE* OpenFileForRead(const String& FileName);
// The last modification of an existing file, seconds since 1970 (false: no such file).
bool FileModificationTime(const String& FileName, Int64& Seconds);
bool DirectoryExists(const String& Directory);
// The names in Directory (as they are on disk, byte for byte, whatever their encoding)
// of its regular files (Folders false) or of its folders (Folders true), links
// followed; "." and ".." left out. In the directory's order.
std::vector<String> ListDirectory(const String& Directory, bool Folders);
bool ForceDirectories(const String& Directory);  // creates every missing level
// Creates the one folder Directory (its parent resolved without case, the new name as
// typed). False when anything stands at that name, in any case, or it cannot be made.
bool CreateDir(const String& Directory);
// Removes the empty folder named exactly Directory (no case resolution, so only the
// folder meant is ever removed). False when it is not an empty folder.
bool RemoveDir(const String& Directory);
// Whether a file or a folder stands at the name (resolved without case).
bool NameExists(const String& Name);
bool DeleteFile(const String& FileName);
// Replaces NewName at once when it exists (one rename on the same file system), so a
// file written under a temporary name takes the old one's place without a gap.
bool RenameFile(const String& OldName, const String& NewName);

// The directory of the executable (from /proc/self/exe), without a trailing '/'.
String ProgramDirectory();
// The user's home directory ($HOME, else the password entry, else "/tmp").
String HomeDirectory();
// $XDG_DATA_HOME/Orva, else ~/.local/share/Orva; not created by this call.
String UserDataDirectory();
// For tests: other directories in place of these two ("" returns to the real ones).
void SetProgramDirectory(const String& Directory);
void SetUserDataDirectory(const String& Directory);

// Where to write Name "beside the program": the program directory when it can be
// written, else the user data directory (created when missing). Anything but a
// regular file standing at Name in the program directory (a directory, FIFO, device,
// broken link) counts as a file that cannot be written and is left alone.
String BesideProgramForWrite(const String& Name);
// Where to read Name "beside the program": the user data directory when the file is
// there (only a regular file counts), else the program directory
// (whether the file exists or not).
String BesideProgramForRead(const String& Name);

// A dialog filter: pairs of description and mask separated by '|', with or without a
// trailing '|': "All files (*.*)|*.*", "Data (*.BDD)|*.BDD|". A last description
// without its mask is dropped. The masks are matched without case by MatchesMask
// (platform/vcl/FileCtrl.h).
struct TFileFilter {
  String Description;
  String Mask;
};
std::vector<TFileFilter> ParseFilter(const String& Filter);
