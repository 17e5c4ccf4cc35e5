// The beam-field fuzz body on the hand-built files and on their truncations and
// damaged copies; with ORVA_FUZZ_SEED_DIR set, the files are also written there as
// the fuzz target's seeds.
#include <random>

#include "ufd_fixture.h"
#define ORVA_FUZZ_UFD_NO_MAIN
#include "fuzz/fuzz_ufd.cpp"

using namespace Ufd_Fixture;

namespace {

// The hand-built files, each behind its A/D range byte.
std::vector<Bytes> Seeds() {
  const Words P = {-100, 128, 0, 384, 100, 7};
  std::vector<Bytes> Files = {
      Current_File("abc", {}),
      Current_File("beam \xC3\xA9", {Slice(10, 1), Slice(20, 3), Slice(35, 7, 25)}),
      Earlier_File("4.0.00", "old", 512, {Old_Slice(40, 3, P), Old_Slice(20, 3, P, 2), Old_Slice(20, 3, P, 4)}),
      Earlier_File("4.0.01", "", 1024, {Old_Slice(30, 3, P)}),
  };
  for (std::size_t i = 0; i < Files.size(); ++i) Files[i].insert(Files[i].begin(), static_cast<std::uint8_t>(i));
  return Files;
}

using Fuzz_Ufd_Test = Ufd_Env;

TEST_F(Fuzz_Ufd_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<Bytes> Files = Seeds();
  if (const char* Out = std::getenv("ORVA_FUZZ_SEED_DIR")) {
    ForceDirectories(Out);
    for (std::size_t i = 0; i < Files.size(); ++i)
      std::ofstream(String(Out) + "/ufd_seed_" + std::to_string(i), std::ios::binary)
          .write(reinterpret_cast<const char*>(Files[i].data()), static_cast<std::streamsize>(Files[i].size()));
  }
  std::mt19937 Rng(28);
  for (const Bytes& F : Files) {
    ASSERT_EQ(Fuzz_Ufd::One_Input(F.data(), F.size(), Dir), "");
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / 60)
      ASSERT_EQ(Fuzz_Ufd::One_Input(F.data(), Cut, Dir), "") << "cut at " << Cut;
    for (int k = 0; k < 60; ++k) {
      Bytes D = F;
      for (int f = 0; f < 3; ++f) {
        // Damage mostly the slices, sometimes the header.
        const std::size_t Tail = std::min<std::size_t>(D.size(), 300);
        const std::size_t At = (k % 4 == 0) ? 1 + Rng() % 24 : D.size() - 1 - Rng() % Tail;
        D[At] = static_cast<std::uint8_t>(Rng());
      }
      ASSERT_EQ(Fuzz_Ufd::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
    }
  }
}

}  // namespace
