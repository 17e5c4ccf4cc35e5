// Data files built byte by byte from the format's tables (not by the program's
// writer), a temporary read directory, and a snapshot of what a failed read must
// leave as it was.
//
// Layout by version (N channels of the model, T = 2048 gain bytes):
//   below 2001   header 548, one block of 1024 at 548, 800 bytes not used, 20480 gain
//                bytes at 2372, profiles at 22852
//   2001..7000   ten blocks at 548, ten tables at 10788, records at 31268 (depth
//                records first from 3001 on)
//   7001 on      N blocks at 548, N tables at 548 + N x 1024, records at 548 + N x 3072
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/Disk_Probe.h"
#include "files/Disk_Read.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Bdd_Fixture {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& B, unsigned V) {
  B.push_back(static_cast<std::uint8_t>(V));
  B.push_back(static_cast<std::uint8_t>(V >> 8));
}
inline void Put32(Bytes& B, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}
inline unsigned Get16(const std::uint8_t* P) { return P[0] | (P[1] << 8); }

struct TSection {
  int Type;
  Bytes Data;
};

// u16 L, sections (u16 count, u8 type, data), u16 0, u32 time, u16 block, u8 mark,
// u8 sync, u8 0, u8 channel, u16 L.
inline Bytes Record(const std::vector<TSection>& Sections, std::uint32_t Time, unsigned Block, unsigned Channel,
                    std::uint8_t Mark = 0) {
  Bytes R;
  Put16(R, 0);
  for (const TSection& S : Sections) {
    Put16(R, static_cast<unsigned>(S.Data.size()));
    R.push_back(static_cast<std::uint8_t>(S.Type));
    R.insert(R.end(), S.Data.begin(), S.Data.end());
  }
  Put16(R, 0);
  Put32(R, Time);
  Put16(R, Block);
  R.push_back(Mark);
  R.push_back(0);
  R.push_back(0);
  R.push_back(static_cast<std::uint8_t>(Channel));
  Put16(R, static_cast<unsigned>(R.size() + 2));
  R[0] = static_cast<std::uint8_t>(R.size());
  R[1] = static_cast<std::uint8_t>(R.size() >> 8);
  return R;
}

// A velocity profile of G gates (one type-0 section): 2 + 3 + G + 14 bytes.
inline Bytes Velocity_Record(int G, std::uint32_t Time, unsigned Block, unsigned Channel) {
  Bytes V(static_cast<std::size_t>(G));
  for (int i = 0; i < G; ++i) V[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + Channel);
  return Record({{0, V}}, Time, Block, Channel);
}

// A depth record for G one-byte gates: one type-25 section of 2G bytes.
inline Bytes Depth_Record(int G, unsigned Channel) {
  Bytes D;
  for (int i = 0; i < G; ++i) Put16(D, static_cast<unsigned>(10 * i + 50));
  return Record({{25, D}}, 0, 1, Channel);
}

// A parameter block whose values divide by nothing of 0.
inline std::array<std::int32_t, 256> Usable_Block(int Channel) {
  std::array<std::int32_t, 256> B{};
  B[0] = 4000;          // Freq_Emi, kHz
  B[5] = 1000 + Channel;  // Prf_Periode_us
  B[13] = 100;          // Nb_Gates
  B[15] = 3141;         // Scale_Angle
  B[19] = 1480;         // Sound_Speed
  B[20] = 0;            // Doppler_Angle
  B[21] = 2048;         // Module_Scale
  B[29] = 0x00281E00;   // Freq_AD_Info: selector 0, byte 1 = 30 MHz
  B[83] = 1;            // Current_Channel
  B[113] = 0x07081430;  // Aliasing_Ctrl_1: ratio 0x14 / 10
  B[120] = 4;           // Div_Freq_AD
  B[200] = 7000 + Channel;  // a mark of the channel (a slot nothing migrates)
  return B;
}

struct TFile_Spec {
  String Type = "BINORVA";
  String Version = "7.02.1";
  String Model_Code = "14";
  String Comment = "Test run";
  int Blocks = 16;          // parameter blocks written
  int Tables = 16;          // gain tables written
  int Tgc_Bytes = 2048;     // per table (20480 in all for the first versions)
  int Unused_After_Block = 0;  // 800 for the first versions
  std::vector<std::array<std::int32_t, 256>> Block_Values;  // per channel (default: Usable_Block)
  std::vector<Bytes> Depth;     // depth records
  std::vector<Bytes> Profiles;  // profile records
};

inline Bytes Build(const TFile_Spec& S) {
  Bytes F(548, 0);
  String Id = S.Type + "V" + S.Version;
  Id.resize(14, ' ');
  std::memcpy(F.data(), Id.data(), 14);
  F[14] = '\r';
  F[15] = '\n';
  std::memcpy(F.data() + 16, S.Comment.data(), std::min<std::size_t>(S.Comment.size(), 510));
  F[526] = '\r';
  F[527] = '\n';
  String Sig = S.Model_Code + "0A01x";  // board version text, model code first
  std::memcpy(F.data() + 528, Sig.data(), 7);
  F[535] = 0x34;  // serial number 0x1234
  F[536] = 0x12;
  for (int Ch = 1; Ch <= S.Blocks; ++Ch) {
    const auto B = static_cast<std::size_t>(Ch) <= S.Block_Values.size() ? S.Block_Values[static_cast<std::size_t>(Ch - 1)]
                                                                           : Usable_Block(Ch);
    for (std::int32_t V : B) Put32(F, static_cast<std::uint32_t>(V));
  }
  F.resize(F.size() + static_cast<std::size_t>(S.Unused_After_Block), 0);
  for (int t = 0; t < S.Tables; ++t)
    for (int i = 0; i < S.Tgc_Bytes; ++i) F.push_back(static_cast<std::uint8_t>(t * 16 + (i % 7)));
  for (const Bytes& R : S.Depth) F.insert(F.end(), R.begin(), R.end());
  for (const Bytes& R : S.Profiles) F.insert(F.end(), R.begin(), R.end());
  return F;
}

// A current file of a model: code "12" with 1 or 10 channels, "13" 4, "14" 16.
inline TFile_Spec Current_File(int N, const String& Code, int Nb_Profiles = 3) {
  TFile_Spec S;
  S.Model_Code = Code;
  S.Blocks = S.Tables = N;
  S.Depth = {Depth_Record(100, 1)};
  for (int i = 0; i < Nb_Profiles; ++i) S.Profiles.push_back(Velocity_Record(100, 1000u * static_cast<unsigned>(i), 1, 1));
  return S;
}

// A file of the first versions (below 2.00.1) of a model 3000: one block, 800 bytes
// not used, ten gain tables.
inline TFile_Spec First_Version_File(const String& Version) {
  TFile_Spec S;
  S.Version = Version;
  S.Model_Code = "12";
  S.Blocks = 1;
  S.Unused_After_Block = 800;
  S.Tables = 10;
  return S;
}

// The block of a file before 1.03.1 whose slots, once moved down by one (S3), give
// Usable_Block(1): file slot k + 1 holds slot k. Slot 31 holds Code.
inline std::array<std::int32_t, 256> Old_Usable_Block(std::int32_t Code) {
  const auto U = Usable_Block(1);
  std::array<std::int32_t, 256> Old{};
  for (int k = 0; k < 255; ++k) Old[static_cast<std::size_t>(k + 1)] = U[static_cast<std::size_t>(k)];
  Old[31] = Code;
  return Old;
}

struct TRead_Env : ::testing::Test {
  String Dir;
  std::vector<int> Channels_Listed;
  String Comments;
  int Instal_Count = 0;

  void SetUp() override {
    using namespace Orva_Data;
    char Tmpl[] = "/tmp/orva_bdd_XXXXXX";
    Dir = mkdtemp(Tmpl);
    Services::Reset_All();
    Services::Engine.Instal_Options = [this] { ++Instal_Count; };
    Disk::Read_Window = Disk::TRead_Window_Services{};
    Disk::Read_Window.Set_Cine_Channels = [this](const std::vector<int>& C) { Channels_Listed = C; };
    Disk::Read_Window.Set_Comments = [this](const String& T) { Comments = T; };
    Data_Read_Directory = Dir;
    Last_Used_FileName = "run";
    // The state a live model-5000 instrument leaves.
    Kel_Model = 5000;
    Nb_Max_Channels = 16;
    Nb_Max_Bytes_Tgc = 2048;
    AD_Vmax = 8192;
    Div_Freq_AD = 0;
    Freq_AD = 12345;
    Batch_Process_In_Progress = false;
    Channels_Para_Fct.assign(16 * 256, 11);
    Channels_Tgc.assign(16 * 2048, 22);
    Pld_Signature = TPld_Signature_2032E{};
    Uti_Allocate(4096);
  }
  void TearDown() override {
    Disk::Read_Window = Disk::TRead_Window_Services{};
    Services::Reset_All();
    std::system(("rm -rf '" + Dir + "'").c_str());
  }
  // A recording of N bytes in the profile memory (a pattern, no record).
  static void Uti_Allocate(std::int64_t N) {
    ASSERT_EQ(Uti::Allocate_memory(N), 0);
    for (std::int64_t i = 0; i < N; ++i) Orva_Data::Ptr_Mem_Pro_Base[i] = static_cast<std::uint8_t>(i * 7);
    Orva_Data::Block_Info[1].Start_Address = Orva_Data::Ptr_Mem_Pro_Base;
  }

  String Path(const String& Name = "run.bdd") const { return Dir + "/" + Name; }
  void Write(const Bytes& B, const String& Name = "run.bdd") const {
    std::ofstream(Path(Name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
  }
  int Read(const Bytes& B, int Mode) {
    Write(B);
    return Disk::Read_Measure(Mode);
  }
  // The records in the profile memory, as stored.
  static Bytes Memory() {
    using namespace Orva_Data;
    if (Ptr_Mem_Pro_Base == nullptr) return {};
    return Bytes(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Max + 1);
  }
};

// What a failed read must leave as it was.
struct TState_Snapshot {
  int Kel_Model, Nb_Max_Channels, Current_Channel, Val_Version, Kel_Model_In_File, Mpx_Mode, Nb_Blocks_On_File;
  std::vector<std::int32_t> Para;
  Bytes Tgc;
  std::array<std::uint8_t, 20> Signature;
  std::uint8_t* Base;
  std::uint8_t* Max;
  std::uint8_t* Block1;
  Bytes Memory;
  double Freq_AD;

  static TState_Snapshot Take() {
    namespace D = Orva_Data;
    TState_Snapshot S{D::Kel_Model, D::Nb_Max_Channels, D::Current_Channel, D::Val_Version, D::Kel_Model_In_File,
                      D::Mpx_Mode, D::Nb_Blocks_On_File, D::Channels_Para_Fct, D::Channels_Tgc, {},
                      D::Ptr_Mem_Pro_Base, D::Ptr_Mem_Pro_Max, D::Block_Info[1].Start_Address, TRead_Env::Memory(),
                      D::Freq_AD};
    std::memcpy(S.Signature.data(), &D::Pld_Signature, 20);
    return S;
  }
  bool operator==(const TState_Snapshot&) const = default;
};

}  // namespace Bdd_Fixture
