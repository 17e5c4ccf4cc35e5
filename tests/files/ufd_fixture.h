// Beam-field files built by hand, and the set-up of the ".UFD" tests: the writer's
// environment with a beam-field store, the comment given by the test, the comment
// texts the reader shows.
#pragma once

#include <cstring>

#include "disk_fixture.h"
#include "engine/Us_Field.h"
#include "files/Disk_Ufd.h"
#include "platform/win/Windows.h"

namespace Ufd_Fixture {

using namespace Orva_Data;

using Disk_Test::Bytes;
using Words = std::vector<std::int32_t>;

inline void Put32(Bytes& B, std::int32_t W) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(W) >> (8 * i)));
}
inline void Put_Words(Bytes& B, const Words& W) {
  for (std::int32_t X : W) Put32(B, X);
}
inline std::int32_t Get32(const Bytes& B, std::size_t Ofs) {
  std::int32_t W;
  std::memcpy(&W, &B[Ofs], 4);
  return W;
}

// A current slice: the 16 header words (depth, n, width, step, the origins, then
// 1000 + k in word k for 6..12, 0 in 13..15) and n pairs (position -100 + Step x i,
// amplitude 10 x i).
inline Words Slice(int Depth, int n, int Step = 50) {
  Words S = {Depth, n, 100, Step, 7, 8, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    S.push_back(-100 + Step * i);
    S.push_back(10 * i);
  }
  return S;
}

// A current-format file: identifier, comment, block (word i = Block_Base + i), slices.
inline Bytes Current_File(const String& Comment, const std::vector<Words>& Slices, int Block_Base = 500) {
  Bytes B;
  const String Id = "UFDORVAV7.02.1\r\n";
  B.insert(B.end(), Id.begin(), Id.end());
  Put32(B, static_cast<std::int32_t>(Comment.size()));
  B.insert(B.end(), Comment.begin(), Comment.end());
  for (int i = 0; i < 256; ++i) Put32(B, Block_Base + i);
  for (const Words& S : Slices) Put_Words(B, S);
  return B;
}

// An earlier slice: e1 depth, e2 n, e3 and e4 the origins, e5 0, e6 the -6 dB width,
// e7 the frequency, e8 the power, e9 the burst, e10..e16 99, then the pairs.
inline Words Old_Slice(int Depth, int n, const Words& Pairs, int Xorg = 3) {
  Words E = {Depth, n, Xorg, 4, 0, 66, 77, 88, 99, 99, 99, 99, 99, 99, 99, 99};
  E.insert(E.end(), Pairs.begin(), Pairs.end());
  return E;
}

// An earlier-format file with version text Ver (6 bytes), an area of Area bytes.
inline Bytes Earlier_File(const String& Ver, const String& Comment, int Area, const std::vector<Words>& Slices) {
  Bytes B;
  const String Id = "UFD_KEL?" + Ver + "\r\n";
  B.insert(B.end(), Id.begin(), Id.end());
  Put32(B, static_cast<std::int32_t>(Comment.size()));
  B.insert(B.end(), Comment.begin(), Comment.end());
  B.resize(B.size() + static_cast<std::size_t>(Area), 0xEE);
  for (const Words& E : Slices) {
    Put32(B, static_cast<std::int32_t>(4 + 4 * E.size()));
    Put_Words(B, E);
  }
  return B;
}

class Ufd_Env : public Disk_Test::Disk_Writer {
 protected:
  void SetUp() override {
    Disk_Writer::SetUp();
    Disk::Reset_Ufd_Links();
    Disk::Ufd_Links.Set_File_Comments = [this](const String& T) { File_Comment = T; };
    Disk::Ufd_Links.Set_Memo_Comments = [this](const String& T) { Memo_Comment = T; };
    Disk::Ufd_Links.Hide_Wait_Panel = [this] { ++Waits_Hidden; };
    Usf_Directory = Dir;
    Last_Used_FileName = "scan.txt";
    AD_Vmax = 2048;
    Usf_Saved_Done = false;
    Ptr_Usf_Base = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, Us_Field::Usf_Store_Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    Set_Store({});
  }
  void TearDown() override {
    if (Ptr_Usf_Base) VirtualFree(Ptr_Usf_Base, 0, MEM_RELEASE);
    Ptr_Usf_Base = Ptr_Usf_Slice = nullptr;
    Disk::Reset_Ufd_Links();
    Disk_Writer::TearDown();
  }

  // The store holding these slices and the closing -1.
  void Set_Store(const std::vector<Words>& Slices) {
    Words W;
    for (const Words& S : Slices) W.insert(W.end(), S.begin(), S.end());
    W.push_back(-1);
    std::memcpy(Ptr_Usf_Base, W.data(), W.size() * 4);
    Ptr_Usf_Slice = Ptr_Usf_Base + 4 * (W.size() - 1);
  }
  // The store up to and with its closing -1 (empty: damaged).
  static Words Store() {
    const int Used = Us_Field::Usf_Store_Used_Words();
    if (Used < 0) return {};
    Words W(static_cast<std::size_t>(Used) + 1);
    std::memcpy(W.data(), Ptr_Usf_Base, W.size() * 4);
    return W;
  }
  void Write_File(const Bytes& B, const String& Name = "scan.ufd") {
    std::ofstream(Dir + "/" + Name, std::ios::binary).write(reinterpret_cast<const char*>(B.data()),
                                                            static_cast<std::streamsize>(B.size()));
  }
  Bytes Written(const String& Name = "scan.UFD") { return Read(Dir + "/" + Name); }

  String File_Comment, Memo_Comment;
  int Waits_Hidden = 0;
};

}  // namespace Ufd_Fixture
