// Writing files without following links planted by someone else.
//
// A file replaced as a whole is written to a new temporary file in its own directory
// and renamed over it. The temporary is created exclusively (O_CREAT | O_EXCL |
// O_NOFOLLOW) under a fresh random name, so a symbolic link or a file planted at any
// name can neither be followed nor truncated; the rename replaces the target's
// directory entry (a link there is replaced, its target is untouched).
//
//   TTemp_File T;
//   if (!Create_Temp_Beside(Path, T)) ...;      // Path: the file to replace
//   write(T.Fd, ...) (or fdopen it through Temp_Stream) ...;
//   Commit_Temp(T, Path);                        // fsync, close, rename; false: T removed
//
// A temporary is named after its target: the target's name (its front only when the
// whole would pass the file system's name limit) + ".~orva-XXXXXX.tmp". A target whose
// own name passes that limit is refused (ENAMETOOLONG) before anything is written.
//
// The writer holds a lock on its temporary until it is renamed or removed, and notes
// it in the user's data directory (its full name, device and inode) while it exists.
// A temporary is dead when its note names it, it is still that file, and no writer
// holds its lock (its writer was killed or lost its machine): only dead temporaries
// are ever removed. A file merely named like a temporary (the user's own, a link, a
// folder), or one a writer of this or another running copy of the program holds,
// however old its file time, stays. Remove_Stale_Temps(Target) removes the dead
// temporaries beside Target, Remove_Stale_Temps_In(Dir) those in a folder,
// Remove_Stale_Temps_Everywhere() every one noted, wherever it lies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text/SysUtils.h"

struct TTemp_File {
  int Fd = -1;  // open for writing while not committed or discarded
  String Path;  // the temporary's full name
  int Error = 0;  // errno of the first failure, 0 when none
  int Lock_Fd = -1;  // holds the writer's lock until Release_Temp
  String Note;  // the note that records the temporary ("" when none could be written)
};

// Creates an empty temporary file beside Target (which need not exist). False when
// the directory cannot be written; T.Error holds the cause.
bool Create_Temp_Beside(const String& Target, TTemp_File& T);
// Writes all Size bytes at the end of the temporary; false (T.Error set) on failure.
bool Write_Temp(TTemp_File& T, const void* Data, std::size_t Size);
// Flushes the temporary to disk, closes it and renames it over Target. On any failure
// the temporary is removed, Target is left as it was, and T.Error holds the cause.
bool Commit_Temp(TTemp_File& T, const String& Target);
// Closes and removes a temporary that is not to be committed (nothing when none).
void Discard_Temp(TTemp_File& T);
// For a writer that renames or removes the temporary itself: once it is gone, drops
// its note and its lock (and closes T.Fd if still open). Commit_Temp and Discard_Temp
// call it.
void Release_Temp(TTemp_File& T);
// Whether Commit_Temp flushes the data and the directory to disk (the default). The
// fuzz targets, which write thousands of files a second, turn it off.
void Set_Durable_Writes(bool On);
// Removes the dead temporaries (see above) beside Target. Answers how many.
int Remove_Stale_Temps(const String& Target);
// Removes the dead temporaries in Dir; nothing else in the folder is touched.
int Remove_Stale_Temps_In(const String& Dir);
// Removes every dead temporary noted, in whatever folder it lies.
int Remove_Stale_Temps_Everywhere();

// Appends Size bytes to File, creating it (mode 0666 less the umask) when missing.
// Refuses a symbolic link or anything that is not a regular file at that name.
bool Append_No_Follow(const String& File, const void* Data, std::size_t Size);
