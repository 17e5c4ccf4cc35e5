// Every word of the parameter blocks of a recording stored again, compared with the
// file it was read from. A store rewrites in every block the run-wide words of the
// recording only (slots 33 block size, 34 trigger, 35 pre-trigger profiles, 47
// trigger wait, 52 and 53 multiplexer, 83 channel in use; on a model 5000 also 124
// and 125 its mode words and 127 to 130 its group words), and a value the operator
// typed during the replay goes into the block of the channel it was typed for.
// Every other word comes back as it was read. Written from the file layout alone: a
// 548-byte header, then the blocks of the model's channels, 256 little-endian
// 32-bit words each.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Block_Words {

using Bytes = std::vector<std::uint8_t>;

inline int File_Channels(int Model) { return Model == 3000 ? 1 : Model == 4000 ? 4 : Model == 5000 ? 16 : 10; }

inline std::size_t At(int Channel, int Slot) {
  return 548 + 1024 * static_cast<std::size_t>(Channel - 1) + 4 * static_cast<std::size_t>(Slot);
}

// Slot Slot of channel Channel's block in file F (0 beyond the file).
inline std::int32_t Word(const Bytes& F, int Channel, int Slot) {
  const std::size_t P = At(Channel, Slot);
  if (P + 4 > F.size()) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(F[P]) | (static_cast<std::uint32_t>(F[P + 1]) << 8) |
                                   (static_cast<std::uint32_t>(F[P + 2]) << 16) |
                                   (static_cast<std::uint32_t>(F[P + 3]) << 24));
}

inline void Set_Word(Bytes& F, int Channel, int Slot, std::int32_t V) {
  const std::size_t P = At(Channel, Slot);
  if (P + 4 > F.size()) return;
  for (int k = 0; k < 4; ++k) F[P + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(V) >> (8 * k));
}

inline bool Rewritten_By_A_Store(int Slot, int Model) {
  static const std::set<int> All = {33, 34, 35, 47, 52, 53, 83};
  static const std::set<int> Model_5000 = {124, 125, 127, 128, 129, 130};
  return All.count(Slot) != 0 || (Model == 5000 && Model_5000.count(Slot) != 0);
}

// (channel, slot) of a value the operator typed.
using TTyped = std::set<std::pair<int, int>>;

// The words of Stored's blocks that differ from Read's outside what a store may
// rewrite and the words Typed, one line each ("channel 2 slot 124: 637535426 then
// 637535424"), at most Most lines.
inline std::vector<std::string> Differences(const Bytes& Read, const Bytes& Stored, int Model,
                                            const TTyped& Typed = {}, std::size_t Most = 20) {
  std::vector<std::string> D;
  const int N = File_Channels(Model);
  if (Read.size() < At(N + 1, 0) || Stored.size() < At(N + 1, 0)) return {"a file too short for its blocks"};
  for (int Ch = 1; Ch <= N && D.size() < Most; ++Ch)
    for (int Slot = 0; Slot < 256 && D.size() < Most; ++Slot) {
      if (Rewritten_By_A_Store(Slot, Model) || Typed.count({Ch, Slot}) != 0) continue;
      const std::int32_t A = Word(Read, Ch, Slot), B = Word(Stored, Ch, Slot);
      if (A != B)
        D.push_back("channel " + std::to_string(Ch) + " slot " + std::to_string(Slot) + ": " + std::to_string(A) +
                    " then " + std::to_string(B));
    }
  return D;
}

inline std::string Lines(const std::vector<std::string>& L) {
  std::string S;
  for (const std::string& Line : L) S += "\n  " + Line;
  return S;
}

}  // namespace Block_Words
