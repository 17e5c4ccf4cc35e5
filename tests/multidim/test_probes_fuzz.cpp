// The probe-database fuzz body on the files the program writes (the fuzz target's
// seeds) and on their truncations, overlong and damaged copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#define ORVA_FUZZ_PROBES_NO_MAIN
#include "fuzz/fuzz_probes.cpp"

namespace {

class Fuzz_Probes_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    char Tmpl[] = "/tmp/orva_probes_fuzz_XXXXXX";
    Dir = mkdtemp(Tmpl);
  }
  void TearDown() override {
    MD_Compute::Probe_Lists = TProbe_List_Services{};
    Services::Reset_All();
    SetProgramDirectory("");
    std::system(("rm -rf '" + Dir + "'").c_str());
  }
  String Dir;
};

TEST_F(Fuzz_Probes_Test, Written_Files_Truncations_And_Damaged_Copies) {
  // The default file, as the first start writes it.
  ASSERT_EQ(Fuzz_Probes::One_Input(nullptr, 0, Dir), "");
  const Fuzz_Probes::Bytes Default = Fuzz_Probes::Table_Bytes();
  ASSERT_EQ(Default.size(), 2560u);
  ASSERT_EQ(Fuzz_Probes::One_Input(Default.data(), Default.size(), Dir), "");
  for (std::size_t Cut : {0u, 1u, 79u, 80u, 2559u})
    EXPECT_EQ(Fuzz_Probes::One_Input(Default.data(), Cut, Dir), "") << "cut at " << Cut;
  Fuzz_Probes::Bytes Longer = Default;
  Longer.resize(4000, 0xAB);
  EXPECT_EQ(Fuzz_Probes::One_Input(Longer.data(), Longer.size(), Dir), "");
  // Each field of a record at its limits: reference length byte, numbers, frequency, mark.
  const double Nan = std::numeric_limits<double>::quiet_NaN(), Inf = std::numeric_limits<double>::infinity();
  struct TEdit {
    std::size_t Ofs;
    std::vector<std::uint8_t> Bytes;
  };
  auto F64 = [](double V) {
    std::vector<std::uint8_t> B(8);
    std::memcpy(B.data(), &V, 8);
    return B;
  };
  auto I32 = [](std::int32_t V) {
    std::vector<std::uint8_t> B(4);
    std::memcpy(B.data(), &V, 4);
    return B;
  };
  const TEdit Edits[] = {{0, {16}},       {0, {17}},      {0, {255}},    {24, F64(Nan)}, {64, F64(Inf)},
                         {56, I32(0)},    {56, I32(-5)},  {72, I32(2)},  {72, I32(-2)},  {72, I32(-1)},
                         {18 * 80 + 72, I32(1)}, {31 * 80 + 56, I32(0)}, {31 * 80 + 72, I32(0)}};
  for (const TEdit& E : Edits) {
    Fuzz_Probes::Bytes D = Default;
    std::copy(E.Bytes.begin(), E.Bytes.end(), D.begin() + static_cast<std::ptrdiff_t>(E.Ofs));
    EXPECT_EQ(Fuzz_Probes::One_Input(D.data(), D.size(), Dir), "") << "edit at " << E.Ofs;
  }
  // A reference of 16 bytes outside ASCII (here 16 x 0xE9, "e acute" in the files of
  // the Windows program): the lists show it decoded, 32 bytes of UTF-8, and it still
  // names its probe.
  {
    Fuzz_Probes::Bytes D = Default;
    D[0] = 16;
    std::fill(D.begin() + 1, D.begin() + 17, std::uint8_t{0xE9});
    EXPECT_EQ(Fuzz_Probes::One_Input(D.data(), D.size(), Dir), "");
  }
  // A refused file longer than the table is kept whole (7 bytes past it).
  {
    Fuzz_Probes::Bytes D = Default;
    const auto Mark = I32(2);
    std::copy(Mark.begin(), Mark.end(), D.begin() + 72);
    D.insert(D.end(), 7, 0x5A);
    EXPECT_EQ(Fuzz_Probes::One_Input(D.data(), D.size(), Dir), "");
  }
  std::mt19937 Rng(41);
  for (int k = 0; k < 200; ++k) {
    Fuzz_Probes::Bytes D = Default;
    for (int f = 0; f < 3; ++f) D[Rng() % D.size()] = static_cast<std::uint8_t>(Rng());
    ASSERT_EQ(Fuzz_Probes::One_Input(D.data(), D.size(), Dir), "") << "damaged copy " << k;
  }
}

}  // namespace
