// Shared set-up of the data-file writer tests: a temporary write directory, a
// recording built record by record into the profile memory, recorded messages, log
// lines and channel switches, and a fake comment memo.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/run_modes_checked.h"
#include "files/Disk.h"
#include "files/Safe_File.h"
#include "platform/win/Paths.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

namespace Disk_Test {

using namespace Orva_Data;
using Bytes = std::vector<std::uint8_t>;

struct TSection {
  std::uint8_t Type;
  Bytes Data;
};

// One stored record built by hand.
inline Bytes Make_Record(const std::vector<TSection>& Sections, std::uint32_t Stamp, int Block, int Channel,
                         std::uint8_t Mark = 0, std::uint8_t Sync = 0) {
  std::vector<Profile_Record::TSection_Data> S;
  std::size_t L = 16;
  for (const TSection& X : Sections) {
    S.push_back({X.Type, X.Data.data(), static_cast<int>(X.Data.size())});
    L += 3 + X.Data.size();
  }
  Profile_Record::TRecord_Trailer T;
  T.Time_Stamp = Stamp;
  T.No_Block = static_cast<std::uint16_t>(Block);
  T.Mark = Mark;
  T.Sync_Status = Sync;
  T.Channel = static_cast<std::uint8_t>(Channel);
  Bytes R(L);
  EXPECT_EQ(static_cast<int>(L), Profile_Record::Build_Record(R.data(), R.size(), S, T));
  return R;
}

// G coded velocities, byte g = Seed x 7 + g.
inline Bytes Velocity(int G, int Seed) {
  Bytes D(static_cast<std::size_t>(G));
  for (int g = 0; g < G; ++g) D[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(Seed * 7 + g);
  return D;
}

inline void Put16(Bytes& B, int V) {
  B.push_back(static_cast<std::uint8_t>(V & 0xFF));
  B.push_back(static_cast<std::uint8_t>((V >> 8) & 0xFF));
}

class Disk_Writer : public ::testing::Test {
 protected:
  TRun_Modes_Kept Run_Modes;  // the run-wide modes, back as found
  const Integer Kel_Model_Connected_Before = Kel_Model_Connected;

  void SetUp() override {
    char Tmpl[] = "/tmp/orva_disk_XXXXXX";
    Root = mkdtemp(Tmpl);
    Dir = Root + "/data";
    ForceDirectories(Dir);
    SetProgramDirectory(Root + "/prog");
    SetUserDataDirectory(Root + "/user");
    SetDecimalSeparator('.');
    Services::Reset_All();
    Services::Info.Show_Info = [this](const String& T, const String& M1, const String& M2, const String&,
                                      const String&) {
      Messages.push_back(T + "|" + M1 + "|" + M2);
      return 1;
    };
    Services::Info.Err_Log = [this](int Code, const String& Txt) {
      Log_Lines.push_back(Txt);
      return Code;
    };
    Disk::Reset_Links();
    Disk::Links.Comment_Lines = [this] { return Comment; };
    // The channel's parameters loaded and its set-up derived, as the engine's switch
    // does (its display and instrument left out).
    Disk::Links.Mpx_Orva_Update = [this](int Mode) {
      Switches.push_back(Current_Channel * 10 + Mode);
      Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
      Parameter::Compute_Para();
      return 0;
    };
    Disk::Links.Show_Wait_Panel = [](bool) {};
    Disk::Links.Show_Progress = [this](const String& T) { Progress.push_back(T); };
    Disk::Links.Process_Messages = [] {};
    TSafe_File::Faults = {};
    Use_Model(3000, 1);
    Data_Write_Directory = Dir;
    Last_Used_FileName = "run.bdd";
    Record_Format = 1;
    Measured_Data = 0;
    Mpx_Mode = 0x10010;
    Aliasing_Ctrl_1 = 0;
    Simul = true;
    Cine_Mode = false;
    Batch_Process_In_Progress = false;
    Current_Channel = 1;
    Current_Group = 1;
    KEL5000_Mod_Fct1 = 0;
    for (int i = 1; i <= Max_Gates; ++i) Depths[static_cast<std::size_t>(i)] = 10.0 + 0.75 * (i - 1);
    for (auto& B : Block_Info) B = TBlock_Info{};
  }
  void TearDown() override {
    Kel_Model_Connected = Kel_Model_Connected_Before;
    TSafe_File::Faults = {};
    Disk::Reset_Links();
    Services::Reset_All();
    for (auto& B : Block_Info) B = TBlock_Info{};
    SetProgramDirectory("");
    SetUserDataDirectory("");
    std::system(("rm -rf '" + Root + "'").c_str());
  }

  // Model with N channels and 2048 gain cells; every channel's block holds the
  // defaults, the gain tables a pattern.
  static void Use_Model(int Model, int N) {
    // No instrument: the defaults take the simulated model (one an earlier test left
    // connected would give its clock and channels to the files written here).
    Kel_Model_Connected = 0;
    Kel_Model = Kel_Model_Simul = Model;
    Nb_Max_Channels = N;
    Nb_Max_Bytes_Tgc = 2048;
    Parameter::Size_Channel_Tables();
    Parameter::Set_Default_Parameters_Fct();
    No_Flt_ispPAC = 3;  // the factory filter (the defaults leave it to the configuration)
    for (int Ch = 1; Ch <= Parameter::Nb_Channel_Blocks(); ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    for (std::size_t i = 0; i < Channels_Tgc.size(); ++i) Channels_Tgc[i] = static_cast<std::uint8_t>(i * 7 + 3);
    Parameter::Read_Para_Fct(Channels_Para_Fct, 1);
  }

  // The current channel's gates at depths exact in binary, its block holding them and
  // the display showing them (the depths in force): model 3000's 6 MHz clock, the
  // analog filter 0 (10500 ns), the first gate 186 samples (31 us) after the emission,
  // a gate every 6 samples (1 us), 1000 m/s in echo mode: gate g at
  // (31 + g - 1 - 10.5) x 1000 x 0.0005 = 10.25 + 0.5 (g - 1) mm.
  static void Exact_Gates() {
    Assisted_Mode = false;
    No_Flt_ispPAC = 0;
    Freq_AD_Info = 0x280C0600;
    Indice_First_Gate = 186;
    Skip_Gate = 5;
    Sound_Speed = 1000;
    Channel_Mod_Fct = (Channel_Mod_Fct | 2) & ~Integer{4};
    Parameter::Compute_Para();
    Parameter::Write_Para_Fct(Channels_Para_Fct, Current_Channel);
    ASSERT_EQ(Freq_AD, 6000.0);
    ASSERT_EQ(Indice_First_Gate, 186);
    ASSERT_EQ(Skip_Gate, 5);
    ASSERT_EQ(Retard_analog_ns, 10500);
    for (int g = 1; g <= Max_Gates; ++g) Depths[static_cast<std::size_t>(g)] = Exact_Depth(g);
  }
  static double Exact_Depth(int g) { return 10.25 + 0.5 * (g - 1); }

  // "group.BDD": a model 5000 group of channels 5 to 8 (the second group), two blocks
  // of 40 profiles of each channel, 226 gates of coded velocities, profile p of channel
  // c coding 10 c + p + g at gate g. The group imposed its emission frequency, period,
  // phase scale, gates, skip and first gate on its four channels; each channel's block
  // still holds the assisted mode on with depth and velocity entries of its own (from
  // which the assisted mode would derive another period and other gates) and its own
  // sound speed.
  void Assisted_Group_File() {
    Use_Model(5000, 16);
    KEL5000_Mod_Fct1 = 1;
    KEL5000_Group_Mode = {0, 3, 3, 0, 0};
    Current_Group = 2;
    Measured_Data = 0;
    Mpx_Mode = 0;
    struct TOwn {
      int Depth, Velocity, Sound;
    };
    const TOwn Own[] = {{100, 100000, 1500}, {60, 60000, 1420}, {40, 30000, 1480}, {80, 150000, 1450}};
    for (int c = 5; c <= 8; ++c) {
      const TOwn& O = Own[c - 5];
      Assisted_Mode = true;
      User_Depth = O.Depth;
      User_Velocity = O.Velocity;
      Sound_Speed = O.Sound;
      Freq_Emi = 4000;
      Prf_Periode_us = 250;
      Scale_Angle = 3141;
      Doppler_Angle = 0;
      Nb_Gates = Group_Gates;
      Skip_Gate = 2;
      Indice_First_Gate = 80;
      Parameter::Write_Para_Fct(Channels_Para_Fct, c);
    }
    std::vector<std::vector<Bytes>> Blocks(2);
    std::uint32_t Stamp = 0;
    for (int b = 1; b <= 2; ++b)
      for (int p = 1; p <= 40; ++p)
        for (int c = 5; c <= 8; ++c) {
          Bytes V(static_cast<std::size_t>(Group_Gates));
          for (int g = 0; g < Group_Gates; ++g) V[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(10 * c + p + g);
          Blocks[static_cast<std::size_t>(b - 1)].push_back(Make_Record({{0, V}}, Stamp += 1000, b, c));
        }
    Store(Blocks);
    Current_Channel = 5;
    Parameter::Read_Para_Fct(Channels_Para_Fct, Current_Channel);
    Data_Write_Directory = Dir;
    Last_Used_FileName = "group";
    Record_Format = 1;
    ASSERT_EQ(0, Disk::Record_Measure());
  }
  static constexpr int Group_Gates = 226;

  // The profile memory holding Blocks (each a list of records), in order.
  void Store(const std::vector<std::vector<Bytes>>& Blocks) {
    std::int64_t Size = 0;
    for (const auto& B : Blocks)
      for (const Bytes& R : B) Size += static_cast<std::int64_t>(R.size());
    ASSERT_EQ(0, Uti::Allocate_memory(std::max<std::int64_t>(Size, 64)));
    std::uint8_t* P = Ptr_Mem_Pro_Base;
    for (std::size_t b = 0; b < Blocks.size(); ++b) {
      TBlock_Info& I = Block_Info[b + 1];
      I.Start_Address = P;
      I.No_Start_Profile = 1;
      I.Nb_Profiles = static_cast<Integer>(Blocks[b].size());
      for (const Bytes& R : Blocks[b]) {
        std::memcpy(P, R.data(), R.size());
        P += R.size();
      }
      I.End_Address = P - 1;
      I.Block_Buffer_Full = true;
    }
    Block_Info[Blocks.size() + 1].Start_Address = nullptr;
    Ptr_Mem_Pro = Ptr_Mem_Pro_Base;
    Memory_Bytes = static_cast<std::size_t>(P - Ptr_Mem_Pro_Base);
  }
  Bytes Memory() const { return Bytes(Ptr_Mem_Pro_Base, Ptr_Mem_Pro_Base + Memory_Bytes); }

  static Bytes Read(const String& Path) {
    std::ifstream In(Path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  static String Read_Text(const String& Path) {
    const Bytes B = Read(Path);
    return String(B.begin(), B.end());
  }
  static void Write(const String& Path, const String& Text) {
    std::ofstream Out(Path, std::ios::binary);
    Out << Text;
  }
  // Names in the write directory, sorted.
  std::vector<String> Files() const {
    std::vector<String> Names;
    if (DIR* D = opendir(Dir.c_str())) {
      while (dirent* E = readdir(D))
        if (String(E->d_name) != "." && String(E->d_name) != "..") Names.push_back(E->d_name);
      closedir(D);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  String Path(const String& Name) const { return Dir + "/" + Name; }

  String Root, Dir;
  std::size_t Memory_Bytes = 0;
  std::vector<String> Comment;
  std::vector<String> Messages, Log_Lines, Progress;
  std::vector<int> Switches;  // channel x 10 + mode of every channel switch
};

}  // namespace Disk_Test
