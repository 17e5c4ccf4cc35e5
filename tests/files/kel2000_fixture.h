// Data files of the model 2000 ("BINTARN") built byte by byte from the earlier
// format's table:
//   0      16     "BINTARN", a blank, the version text at bytes 8-13
//   16     1024   abstract
//   1040   476    comment, ended by a zero byte
//   1516   20     signature
//   1536   512 (below 4.00.1) or 1024 bytes of parameter words (word k at 1536 + 4k)
//   then   800    multiplexer table: 20 arrays of ten i32
//   then   10240  gain tables: channel c's byte j is c x 16 + j mod 13
//   13088 (below 4.00.1) or 13600: the records
// Record: u16 L, data, u32 time stamp, u16 0, 2 bytes, u8 trigger sequence, u8
// channel, u16 L (L = 2 + data + 12).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "state/Orva_Data.h"
#include "tests/files/bdd_fixture.h"

namespace Kel2000_Fixture {

using Bdd_Fixture::Bytes;
using Bdd_Fixture::Put16;
using Bdd_Fixture::Put32;

inline Bytes Tarn_Record(const Bytes& Data, std::uint32_t Stamp, int Channel, int Trig = 0) {
  const unsigned L = static_cast<unsigned>(2 + Data.size() + 12);
  Bytes R;
  R.reserve(L);
  Put16(R, L);
  R.insert(R.end(), Data.begin(), Data.end());
  Put32(R, Stamp);
  Put16(R, 0);
  Put16(R, 0);
  R.push_back(static_cast<std::uint8_t>(Trig));
  R.push_back(static_cast<std::uint8_t>(Channel));
  Put16(R, L);
  return R;
}

// G data bytes that tell the profile: k + i.
inline Bytes Gates(int G, int K) {
  Bytes D(static_cast<std::size_t>(G));
  for (int i = 0; i < G; ++i) D[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(K + i);
  return D;
}

struct TTarn_Spec {
  String Version = "4.06.1";
  String Comment = "old run";
  std::map<int, std::int32_t> Words;
  std::int32_t Mpx[20][10]{};
  std::vector<Bytes> Records;
};

// A sane single-channel recording: 1000 us, 4000 kHz (code 1 -> word 70), 20
// gates, velocity (earlier code 1), 1480 m/s, R 1000 ns, P 5000 ns, filter 0
// (10500 ns), Module_Scale divisor 4.
inline TTarn_Spec Single_Spec() {
  TTarn_Spec S;
  S.Words = {{1, 1000}, {2, 1}, {70, 4000}, {3, 4}, {4, 2}, {5, 20}, {6, 64}, {9, 1480}, {10, 2},
             {11, 1000}, {12, 5000}, {26, 1}, {30, 4}, {76, 0}, {20, 1000}};
  return S;
}

// Channels 2 and 5 multiplexed (table elements 1 and 4), 10 gates each: period
// 1000 + element, 4000 kHz, R 1000 ns, P 5000 ns, Velocity_Scale code 2, Module_Scale
// divisor 4, measured-data code Curve; words 46 = 1, 9 = 1480 m/s, 20 = 1000.
inline TTarn_Spec Mpx_Spec(int Curve) {
  TTarn_Spec S;
  S.Words = {{46, 1}, {9, 1480}, {20, 1000}};
  for (int i : {1, 4}) {
    S.Mpx[2][i] = 1000 + i;      // Prf_Periode
    S.Mpx[3][i] = 10;            // Nb_Gates
    S.Mpx[4][i] = 1000;          // Resolution_ns
    S.Mpx[5][i] = 4000;          // Freq_Emi
    S.Mpx[7][i] = 5000;          // Premier_Canal_ns
    S.Mpx[14][i] = 2;            // Velocity_Scale
    S.Mpx[16][i] = 4;            // Module_Scale
    S.Mpx[17][i] = Curve;        // Curve_Displayed
  }
  return S;
}

inline Bytes Build_Tarn(const TTarn_Spec& S) {
  const int V = (S.Version[0] - '0') * 1000 + (S.Version[2] - '0') * 100 + (S.Version[3] - '0') * 10 +
                (S.Version[5] - '0');
  const int Word_Bytes = V < 4001 ? 512 : 1024;
  Bytes F(1040, 'a');
  std::memset(F.data(), ' ', 16);
  std::memcpy(F.data(), "BINTARN", 7);
  std::memcpy(F.data() + 8, S.Version.data(), 6);
  Bytes C(476, 0);
  std::memcpy(C.data(), S.Comment.data(), std::min<std::size_t>(S.Comment.size(), 475));
  F.insert(F.end(), C.begin(), C.end());
  const char Sig[20] = "02A01xy";
  F.insert(F.end(), Sig, Sig + 20);
  for (int k = 0; k < Word_Bytes / 4; ++k) {
    const auto It = S.Words.find(k);
    Put32(F, static_cast<std::uint32_t>(It == S.Words.end() ? 0 : It->second));
  }
  for (int a = 0; a < 20; ++a)
    for (int i = 0; i < 10; ++i) Put32(F, static_cast<std::uint32_t>(S.Mpx[a][i]));
  for (int c = 0; c < 10; ++c)
    for (int j = 0; j < 1024; ++j) F.push_back(static_cast<std::uint8_t>(c * 16 + j % 13));
  for (const Bytes& R : S.Records) F.insert(F.end(), R.begin(), R.end());
  return F;
}

}  // namespace Kel2000_Fixture
