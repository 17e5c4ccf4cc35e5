// Body of the firmware-bundle fuzz target, shared with the unit tests: parses one
// input as the bundle of every family and checks what an accepted bundle promises.
// Returns false when a promise is broken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instrument/Sharc_Bundle.h"

// What the read-through of accepted bytes adds up to (kept so it is not optimised away).
inline std::uint8_t Fuzz_Bundle_Sink = 0;

inline bool Fuzz_Bundle_Input(const std::uint8_t* Data, std::size_t Size) {
  for (const int Model : {3010, 4000, 5000, 2000}) {
    Sharc_Bundle::TBundle_Content C;
    if (Sharc_Bundle::Parse_Bundle(Data, Size, Model, C) != Sharc_Bundle::Bundle_Ok || !C.Images) continue;
    const std::uint8_t* End = Data + Size;
    if (C.L > static_cast<std::uint32_t>(Orva_Data::Code_Buffer_Size)) return false;
    if (C.Images < Data || C.Images > End || static_cast<std::size_t>(End - C.Images) < C.L) return false;
    if (C.Filters && (C.Filters < Data || End - C.Filters < Sharc_Bundle::Filter_Blocks_Size)) return false;
    for (int k = 0; k < Sharc_Bundle::Slot_Count(Model); ++k)
      if (C.Ofs[k] >= C.L) return false;
    // Every accepted byte is read once, so a sanitizer sees any overrun.
    std::uint8_t Sum = 0;
    for (std::uint32_t i = 0; i < C.L; ++i) Sum ^= C.Images[i];
    Fuzz_Bundle_Sink ^= Sum;
  }
  return true;
}
