// Uti: the recording area grown under a recording in progress.
#pragma once

#include <cstdint>

namespace Uti {

// Reserves a larger area of taille bytes and moves the recording into it: the
// records keep their offsets, and the block table and every place kept in the area
// follow them. 0 (also when the area is already that large), -2 (no memory: the area
// in use stays as it is).
int Enlarge_memory(std::int64_t taille);
// Bytes of the area after block No_Bl (0 without that block).
std::int64_t Memory_Left_After_Block(int No_Bl);
// Bytes of the area (0 without one).
std::int64_t Memory_Size();

}  // namespace Uti
