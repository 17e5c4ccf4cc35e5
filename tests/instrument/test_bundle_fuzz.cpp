// The fuzz target's body over random and mutated bundles, so that every build
// exercises it (the libFuzzer target itself needs clang).
#include <gtest/gtest.h>

#include <random>

#include "bundle_maker.h"
#include "fuzz/fuzz_bundle_body.h"

namespace {

TEST(Bundle_Fuzz, RandomAndMutatedInputsKeepTheReadersPromises) {
  std::mt19937 Rng(20261214);
  const std::vector<Bundle_Maker::TBytes> Seeds = {Bundle_Maker::Make_Family_Bundle(3010, 10),
                                                   Bundle_Maker::Make_Family_Bundle(4000, 10),
                                                   Bundle_Maker::Make_Family_Bundle(5000, 10)};
  for (const auto& S : Seeds) ASSERT_TRUE(Fuzz_Bundle_Input(S.data(), S.size()));
  int Accepted = 0;
  for (int Run = 0; Run < 300; ++Run) {
    Bundle_Maker::TBytes B;
    if (Run % 10 == 0) {  // random bytes behind a right identifier
      B.assign(std::uniform_int_distribution<int>(0, 4000)(Rng), 0);
      for (auto& X : B) X = static_cast<std::uint8_t>(Rng());
      const std::string Id = "ORVABIN_7.02.1";
      std::copy(Id.begin(), Id.begin() + std::min<std::size_t>(Id.size(), B.size()), B.begin());
    } else {
      B = Seeds[Run % 3];
      const int Edits = std::uniform_int_distribution<int>(1, 4)(Rng);
      for (int e = 0; e < Edits; ++e) {
        const std::size_t At = std::uniform_int_distribution<std::size_t>(0, B.size() - 1)(Rng);
        switch (Rng() % 4) {
          case 0: B[At] = static_cast<std::uint8_t>(Rng()); break;
          case 1: B.resize(At); break;
          case 2:  // a length or offset field: small, large or huge
            if (At + 4 <= B.size()) Bundle_Maker::Put_U32(B, At & ~std::size_t{3}, static_cast<std::uint32_t>(Rng()) >> (Rng() % 32));
            break;
          default: B.insert(B.end(), Rng() % 64, 0); break;
        }
        if (B.empty()) break;
      }
    }
    EXPECT_TRUE(Fuzz_Bundle_Input(B.data(), B.size())) << "run " << Run;
    for (const int Model : {3010, 4000, 5000}) {
      Sharc_Bundle::TBundle_Content C;
      Accepted += Sharc_Bundle::Parse_Bundle(B.data(), B.size(), Model, C) == Sharc_Bundle::Bundle_Ok;
    }
  }
  EXPECT_GT(Accepted, 0);  // some mutations leave a valid bundle
}

}  // namespace
