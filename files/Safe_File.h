// Safe_File: writes a file of any size without ever leaving a half-written file
// under the target's name.
//
// The data goes into a temporary file created exclusively in the target's own
// directory (a fresh name, never an existing file or a link), through a buffer;
// temporaries that a killed store left in that directory are removed first (never
// one that a running writer holds, nor a file only named like one);
// Commit flushes it to disk and renames it over the target in one step. The
// target is resolved without case: an existing file whose name differs only in
// case is the one replaced, under its own spelling. Any failure, or an object
// destroyed before Commit, removes the temporary and leaves the target as it was.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text/SysUtils.h"
#include "platform/win/Safe_File.h"

class TSafe_File {
 public:
  // Fault injection for tests, shared by every file opened while set:
  // Fail_Create makes Open fail; a write that would take the bytes written by all
  // files past Fail_After_Bytes (-1: never) fails, as a full disk would.
  struct TFaults {
    bool Fail_Create = false;
    std::int64_t Fail_After_Bytes = -1;
    std::int64_t Written = 0;  // bytes counted so far
  };
  static TFaults Faults;

  explicit TSafe_File(std::size_t Buffer_Bytes = std::size_t{1} << 20);
  ~TSafe_File();
  TSafe_File(const TSafe_File&) = delete;
  TSafe_File& operator=(const TSafe_File&) = delete;

  // Creates the temporary beside Target; false (nothing created) when the
  // directory does not exist or cannot be written, or the name of Target is too long
  // for its file system (Name_Too_Long).
  bool Open(const String& Target);
  // Appends N bytes; false once anything failed (the file is then unusable).
  bool Write(const void* Data, std::size_t N);
  bool Write(const String& Text) { return Write(Text.data(), Text.size()); }
  // Flushes, syncs and closes the temporary, which stays for Commit or Abort; false
  // when anything failed. Several files that must all be written finish first and
  // then commit one after the other.
  bool Finish();
  // Finishes and renames over the target; false on failure (the temporary is
  // removed, the target untouched).
  bool Commit();
  // Drops everything written: closes and removes the temporary.
  void Abort();

  // A scratch file that is read once and removed: Finish does not wait for the disk.
  void Skip_Sync() { Sync = false; }

  bool Is_Open() const { return Fd >= 0 || !Tmp.empty(); }
  // The name the file takes on Commit (the existing case twin when there is one).
  const String& Target_Path() const { return Target; }
  const String& Temporary_Path() const { return Tmp; }
  std::int64_t Bytes_Written() const { return Total; }
  // Whether Open failed because the target's name passes the file system's limit.
  bool Name_Too_Long() const { return Error == ENAMETOOLONG; }

 private:
  bool Flush_Buffer();
  bool Raw_Write(const std::uint8_t* P, std::size_t N);

  int Fd = -1;
  bool Failed = false;
  bool Sync = true;
  int Error = 0;  // errno of a failed Open
  String Target, Tmp;
  TTemp_File Hold;  // the temporary's lock and note, from Open until it is renamed or removed
  std::vector<std::uint8_t> Buffer;
  std::size_t Used = 0;
  std::int64_t Total = 0;
};
