// A recording stored again from the file it was read from: the two files compared
// byte for byte, outside the parameter-block words the store refreshes on purpose.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "files/Disk_Probe.h"
#include "state/Profile_Record.h"

namespace Stored_Again_File {

// The bits of each channel's parameter block that may differ in a recording stored
// again from the file it was read from, by slot: the words the store refreshes from
// the recording state in force (the block size, trigger, multiplexer words, the
// channel in use; on model 5000 its mode and group words). What entering the replay
// sets (the de-aliasing method of slot 113 while the correction is not active) is
// the replay's, not the block's.
inline std::map<int, std::uint32_t> Rewritten_Bits(int Model) {
  std::map<int, std::uint32_t> M;
  for (int S : {33, 34, 35, 47, 52, 53, 83}) M[S] = 0xFFFFFFFFu;
  if (Model == 5000)
    for (int S : {124, 125, 127, 128, 129, 130}) M[S] = 0xFFFFFFFFu;
  return M;
}
// Per byte of file F, the bits that may be rewritten: the refreshed words of the
// parameter blocks, nothing else (every recorded value comes back as it was).
inline std::vector<std::uint8_t> Rewritable(const std::vector<std::uint8_t>& F, int Model) {
  std::vector<std::uint8_t> Mask(F.size(), 0);
  const std::size_t N = static_cast<std::size_t>(Disk_uti::Model_Channels(Model));
  for (const auto& [Slot, Bits] : Rewritten_Bits(Model))
    for (std::size_t P = 0; P < N; ++P)
      for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t At = 548 + 1024 * P + 4 * std::size_t(Slot) + k;
        if (At < F.size()) Mask[At] = static_cast<std::uint8_t>(Bits >> (8 * k));
      }
  return Mask;
}

// Byte At of file A among its records: the profile record (from 1) and, inside a
// section of 2-byte values, its type, the value's index (from 1) and the values of
// A and B there; "" before the records.
inline std::string In_Records(const std::vector<std::uint8_t>& A, const std::vector<std::uint8_t>& B, std::size_t At,
                         int Model) {
  const std::size_t N = static_cast<std::size_t>(Disk_uti::Model_Channels(Model));
  int No = 0;
  if (At < 548 + N * (1024 + 2048)) return "";
  for (std::size_t R = 548 + N * (1024 + 2048); R + 2 <= A.size();) {
    const std::size_t L = Profile_Record::Get_U16(&A[R]);
    if (L < 16 || R + L > A.size()) break;
    const bool Depths = Disk_uti::Is_Depth_Type(A[R + 4]);
    if (!Depths) ++No;
    if (At < R + L) {
      std::string S = Depths ? std::string(", in a depth record") : ", in profile record " + std::to_string(No);
      for (std::size_t Q = R + 2; Q + 3 <= R + L - 14;) {
        const std::size_t Count = Profile_Record::Get_U16(&A[Q]);
        if (Count == 0 || At < Q) break;
        const int T = A[Q + 2];
        if (At < Q + 3 + Count && At >= Q + 3 && (T == 16 || T == 17 || T == 24 || T == 30)) {
          const std::size_t V = Q + 3 + (At - Q - 3) / 2 * 2;
          S += ", section " + std::to_string(T) + " value " + std::to_string((V - Q - 3) / 2 + 1) + ": " +
               std::to_string(static_cast<std::int16_t>(Profile_Record::Get_U16(&A[V]))) + " then " +
               std::to_string(static_cast<std::int16_t>(Profile_Record::Get_U16(&B[V])));
        } else if (At < Q + 3 + Count) {
          S += ", section " + std::to_string(T);
        }
        Q += 3 + Count;
      }
      return S;
    }
    R += L;
  }
  return "";
}

// Where file B (a recording stored again) first differs from file A (the one it
// was read from), both of model Model, outside the bits that may be
// rewritten ("" when nowhere): the byte, and in the parameter blocks the place and
// slot with the two words.
inline std::string Difference(const std::vector<std::uint8_t>& A, const std::vector<std::uint8_t>& B, int Model) {
  if (A.size() != B.size()) return "sizes " + std::to_string(A.size()) + " and " + std::to_string(B.size());
  const std::vector<std::uint8_t> Mask = Rewritable(A, Model);
  const std::size_t Blocks_End = 548 + 1024 * static_cast<std::size_t>(Disk_uti::Model_Channels(Model));
  for (std::size_t At = 0; At < A.size(); ++At) {
    if (((A[At] ^ B[At]) & ~Mask[At]) == 0) continue;
    std::string S = "byte " + std::to_string(At);
    if (At >= 548 && At < Blocks_End) {
      const std::size_t W = At - (At - 548) % 4;
      S += ": place " + std::to_string((W - 548) / 1024 + 1) + " slot " + std::to_string((W - 548) % 1024 / 4) +
           ", " + std::to_string(static_cast<std::int32_t>(Profile_Record::Get_U32(&A[W]))) + " then " +
           std::to_string(static_cast<std::int32_t>(Profile_Record::Get_U32(&B[W])));
    }
    return S + In_Records(A, B, At, Model);
  }
  return "";
}

}  // namespace Stored_Again_File
