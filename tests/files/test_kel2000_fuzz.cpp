// The model 2000 fuzz body on the hand-built earlier files and on their truncations
// and damaged copies; with ORVA_FUZZ_SEED_DIR set, the files are also written there
// as the fuzz target's seeds.
#include <random>

#include "kel2000_fixture.h"
#define ORVA_FUZZ_KEL2000_NO_MAIN
#include "fuzz/fuzz_kel2000.cpp"

using namespace Kel2000_Fixture;

namespace {

// The hand-built files, each behind its mode byte.
std::vector<Bytes> Seeds() {
  std::vector<Bytes> Files;
  auto Add = [&](int Mode_Byte, const TTarn_Spec& S) {
    Bytes B = Build_Tarn(S);
    B.insert(B.begin(), static_cast<std::uint8_t>(Mode_Byte));
    Files.push_back(B);
  };
  TTarn_Spec Single = Single_Spec();
  for (int k = 0; k < 3; ++k) Single.Records.push_back(Tarn_Record(Gates(20, k), 100u * k, 1));
  Add(0, Single);
  Add(1, Single);
  Add(2, Single);
  TTarn_Spec Old = Single;
  Old.Version = "3.02.1";
  Add(0, Old);
  TTarn_Spec Mpx = Mpx_Spec(1);
  for (int k = 0; k < 4; ++k) Mpx.Records.push_back(Tarn_Record(Gates(10, k), 100u * k, k % 2 ? 5 : 2));
  Add(0, Mpx);
  TTarn_Spec Three = Single;
  Three.Words[139] = 2;
  Three.Records = {Tarn_Record(Gates(60, 1), 100, 1)};
  Add(0, Three);
  return Files;
}

using Fuzz_Kel2000_Test = Bdd_Fixture::TRead_Env;

TEST_F(Fuzz_Kel2000_Test, Seeds_Truncations_And_Damaged_Copies) {
  const std::vector<Bytes> Files = Seeds();
  if (const char* Out = std::getenv("ORVA_FUZZ_SEED_DIR")) {
    ForceDirectories(Out);
    for (std::size_t i = 0; i < Files.size(); ++i)
      std::ofstream(String(Out) + "/kel2000_seed_" + std::to_string(i), std::ios::binary)
          .write(reinterpret_cast<const char*>(Files[i].data()), static_cast<std::streamsize>(Files[i].size()));
  }
  std::mt19937 Rng(26);
  for (const Bytes& F : Files) {
    ASSERT_EQ(Fuzz_Kel2000::One_Input(F.data(), F.size(), Dir), "");
    for (std::size_t Cut = 0; Cut < F.size(); Cut += 1 + F.size() / 30)
      ASSERT_EQ(Fuzz_Kel2000::One_Input(F.data(), Cut, Dir), "") << "cut at " << Cut;
    for (int k = 0; k < 40; ++k) {
      Bytes D = F;
      for (int f = 0; f < 3; ++f) {
        // Damage the header words and multiplexer table, or the records.
        const std::size_t At = (k % 2 == 0) ? 1 + 1536 + Rng() % 1824 : D.size() - 1 - Rng() % std::min<std::size_t>(D.size() - 1, 300);
        D[At] = static_cast<std::uint8_t>(Rng());
      }
      ASSERT_EQ(Fuzz_Kel2000::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
    }
  }
}

}  // namespace
