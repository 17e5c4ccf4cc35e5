// The data-file fuzz body on the hand-built files and on their truncations and
// damaged copies; with ORVA_FUZZ_SEED_DIR set, the files are also written there as
// the fuzz target's seeds.
#include <random>

#include "bdd_fixture.h"
#define ORVA_FUZZ_BDD_NO_MAIN
#include "fuzz/fuzz_bdd.cpp"

using namespace Bdd_Fixture;

namespace {

// The hand-built files, each behind its model byte (3000, 3010, 4000, 5000 in force).
std::vector<Bytes> Seeds() {
  std::vector<Bytes> Files;
  auto Add = [&](int Model_Byte, const TFile_Spec& S) {
    Bytes B = Build(S);
    B.insert(B.begin(), static_cast<std::uint8_t>(Model_Byte));
    Files.push_back(B);
  };
  Add(0, Current_File(1, "12"));
  Add(1, Current_File(10, "12"));
  Add(2, Current_File(4, "13"));
  Add(3, Current_File(16, "14"));
  TFile_Spec Old = First_Version_File("1.07.1");
  Old.Profiles = {Velocity_Record(100, 0, 1, 0), Velocity_Record(100, 1, 2, 1)};
  Add(0, Old);
  TFile_Spec V6 = Current_File(10, "13");
  V6.Version = "6.07.2";
  V6.Depth.push_back(Record({{19, Bytes{0x10, 0x27}}}, 0, 1, 2));
  V6.Profiles.push_back(Velocity_Record(30, 9, 3, 4));
  Add(2, V6);
  TFile_Spec First = First_Version_File("1.01.1");
  First.Block_Values = {Old_Usable_Block(10)};
  Bytes F = Build(First);
  for (int i = 0; i < 2; ++i) {
    Bytes R;
    Put16(R, 34);
    R.resize(34, static_cast<std::uint8_t>(i + 1));
    F.insert(F.end(), R.begin(), R.end());
  }
  F.insert(F.begin(), static_cast<std::uint8_t>(30 << 2));
  Files.push_back(F);
  return Files;
}

using Fuzz_Bdd_Test = TRead_Env;

TEST_F(Fuzz_Bdd_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<Bytes> Files = Seeds();
  if (const char* Out = std::getenv("ORVA_FUZZ_SEED_DIR")) {
    ForceDirectories(Out);
    for (std::size_t i = 0; i < Files.size(); ++i)
      std::ofstream(String(Out) + "/seed_" + std::to_string(i), std::ios::binary)
          .write(reinterpret_cast<const char*>(Files[i].data()), static_cast<std::streamsize>(Files[i].size()));
  }
  std::mt19937 Rng(20);
  for (const Bytes& F : Files) {
    ASSERT_EQ(Fuzz_Bdd::One_Input(F.data(), F.size(), Dir), "");
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / 40)
      ASSERT_EQ(Fuzz_Bdd::One_Input(F.data(), Cut, Dir), "") << "cut at " << Cut;
    for (int k = 0; k < 40; ++k) {
      Bytes D = F;
      for (int f = 0; f < 3; ++f) {
        // Damage mostly where the records are, sometimes anywhere.
        const std::size_t Tail = std::min<std::size_t>(D.size(), 1200);
        const std::size_t At = (k % 4 == 0) ? Rng() % D.size() : D.size() - 1 - Rng() % Tail;
        D[At] = static_cast<std::uint8_t>(Rng());
      }
      ASSERT_EQ(Fuzz_Bdd::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
    }
  }
}

}  // namespace
