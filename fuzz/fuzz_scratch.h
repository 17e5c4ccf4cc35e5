// What the fuzz targets that store files share: a scratch folder made at the first
// input and removed at exit, whose files are not flushed to disk (thousands a
// second), and the writing of an input as a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

}  // namespace Fuzz_Scratch
