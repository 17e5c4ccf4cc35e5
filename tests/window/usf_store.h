// Slices of the beam-field tool put straight into its store, as a file read or a
// measure leaves them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Us_Field.h"
#include "state/Orva_Data.h"

namespace Usf_Store {

using Words = std::vector<std::int32_t>;

// A slice of n points, step Step (1/100 mm) from -100.
inline Words Slice(int Depth, int n, int Step = 50) {
  Words S = {Depth, n, 100, Step, 0, 0, 4000, 3, 4, 80, 200, 40, 2048, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    S.push_back(-100 + Step * i);
    S.push_back(100 + 10 * i);
  }
  return S;
}

// The store holding these slices (closed by -1), shown as a file read shows it.
inline void Show(const std::vector<Words>& L) {
  using namespace Orva_Data;
  Words W;
  for (const Words& S : L) W.insert(W.end(), S.begin(), S.end());
  W.push_back(-1);
  std::memcpy(Ptr_Usf_Base, W.data(), W.size() * 4);
  Ptr_Usf_Slice = Ptr_Usf_Base + 4 * (W.size() - 1);
  Us_Field::Usf_Ini_Visualisation();
}

}  // namespace Usf_Store
