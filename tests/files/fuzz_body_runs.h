// One run of a reader's fuzz body over a set of files, for the file tests: each file
// whole, its truncations, and damaged copies of it. The body answers "" when the
// reader behaved (a documented code, nothing out of bounds, the state as it was).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Fuzz_Body_Runs {

using Bytes = std::vector<std::uint8_t>;
using TBody = std::function<std::string(const std::uint8_t* Data, std::size_t Size)>;
// Changes a few bytes of damaged copy K (0-based) of a file, with Rng.
using TDamage = std::function<void(int K, Bytes& Copy, std::mt19937& Rng)>;

struct TPlan {
  unsigned Seed;       // of the generator shared by every file's damage, in order
  std::size_t Cuts;    // a truncation every 1 + size / Cuts bytes from 0
  int Copies;          // damaged copies of each file
  TDamage Damage;
};

// Every input through Body; the first that fails ends the run, naming the file (in
// Files' order), the cut or the copy.
inline void Whole_Cut_And_Damaged(const std::vector<Bytes>& Files, const TPlan& Plan, const TBody& Body) {
  std::mt19937 Rng(Plan.Seed);
  for (std::size_t i = 0; i < Files.size(); ++i) {
    const Bytes& F = Files[i];
    ASSERT_EQ(Body(F.data(), F.size()), "") << "file " << i << " whole";
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / Plan.Cuts)
      ASSERT_EQ(Body(F.data(), Cut), "") << "file " << i << " cut at " << Cut;
    for (int k = 0; k < Plan.Copies; ++k) {
      Bytes D = F;
      Plan.Damage(k, D, Rng);
      ASSERT_EQ(Body(D.data(), D.size()), "") << "file " << i << " damaged copy " << k;
    }
  }
}

}  // namespace Fuzz_Body_Runs
