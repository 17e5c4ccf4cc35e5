// What the fuzz targets that store files share: a scratch folder made at the first
// input and removed at exit, whose files are not flushed to disk (thousands a
// second), and the writing of an input as a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <algorithm>
#include <vector>

#include "platform/win/Paths.h"
#include "platform/win/Safe_File.h"

namespace Fuzz_Scratch {

inline void Write(const String& Path, const std::uint8_t* Data, std::size_t Size) {
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (F == nullptr) return;
  if (Size > 0) std::fwrite(Data, 1, Size, F);
  std::fclose(F);
}

// "/tmp/orva_fuzz_<Target>_XXXXXX", made once.
inline const String& Dir(const char* Target) {
  static String Made;
  if (Made.empty()) {
    String Tmpl = String("/tmp/orva_fuzz_") + Target + "_XXXXXX";
    Made = mkdtemp(Tmpl.data());
    std::atexit([] { std::system(("rm -rf '" + Made + "'").c_str()); });
    Set_Durable_Writes(false);
  }
  return Made;
}

// The files that Disk_uti::Keep_As_Backup set aside for Path (Path + "." + date and
// time + ".bak"), oldest first.
inline std::vector<String> Backups_Of(const String& Path) {
  const String Dir = ExtractFileDir(Path), Front = ExtractFileName(Path) + ".";
  std::vector<String> Found;
  if (DIR* D = ::opendir(Dir.c_str())) {
    while (const dirent* E = ::readdir(D)) {
      const String N = E->d_name;
      if (N.size() > Front.size() + 4 && N.compare(0, Front.size(), Front) == 0 && N.ends_with(".bak"))
        Found.push_back(Dir + "/" + N);
    }
    ::closedir(D);
  }
  // Names of one second sort by their "-2", "-3" ... after the first of that second.
  std::sort(Found.begin(), Found.end(), [](const String& A, const String& B) {
    return A.size() != B.size() ? A.size() < B.size() : A < B;
  });
  return Found;
}
inline void Remove_Backups_Of(const String& Path) {
  for (const String& B : Backups_Of(Path)) std::remove(B.c_str());
}

}  // namespace Fuzz_Scratch
