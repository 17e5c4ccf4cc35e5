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
// Remove_Stale_Temps(Target) deletes the temporaries that a killed process left
// beside Target (and the names of earlier versions, Target + ".~XXXXXX.tmp" and
// Target + ".tmp"); Remove_Stale_Temps_In(Dir) those of any target in a folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text/SysUtils.h"

struct TTemp_File {
  int Fd = -1;  // open for writing while not committed or discarded
  String Path;  // the temporary's full name
  int Error = 0;  // errno of the first failure, 0 when none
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
// Whether Commit_Temp flushes the data and the directory to disk (the default). The
// fuzz targets, which write thousands of files a second, turn it off.
void Set_Durable_Writes(bool On);
// Removes the temporaries that a killed writer left beside Target. Answers how many.
int Remove_Stale_Temps(const String& Target);
// Removes from Dir the temporaries of this program that a run which ended left there:
// regular files of this user matching the temporaries' pattern and last written
// before this run began. Nothing else in the folder is touched. Answers how many.
int Remove_Stale_Temps_In(const String& Dir);

// Appends Size bytes to File, creating it (mode 0666 less the umask) when missing.
// Refuses a symbolic link or anything that is not a regular file at that name.
bool Append_No_Follow(const String& File, const void* Data, std::size_t Size);
