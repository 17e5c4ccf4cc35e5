// Fixture of the gain-search tests: the searches' links replaced by a scripted
// instrument that serves result frames from a queue and records every call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "instrument/Auto_Tgc.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

namespace Auto_Tgc_Testing {

using Bytes = std::vector<std::uint8_t>;

// Echo bytes of N gates, all Base, then the runs {first gate, last gate, value}
// (gates counted from 1).
struct TRun {
  int From, To;
  std::uint8_t Value;
};
inline Bytes Echo(int N, std::uint8_t Base, std::initializer_list<TRun> Runs = {}) {
  Bytes B(static_cast<std::size_t>(N), Base);
  for (const auto& R : Runs)
    for (int G = R.From; G <= R.To; ++G) B[static_cast<std::size_t>(G - 1)] = R.Value;
  return B;
}

inline std::string Hex(int V) {
  char T[16];
  std::snprintf(T, sizeof T, "%X", static_cast<unsigned>(V));
  return T;
}

// What the instrument saw at one read.
struct TRead {
  Integer Tgc_Start, Power;
  Bytes Cells;  // Tgc_Values
};

// The globals the searches read and write, kept and given back around each test.
struct TSaved_Search_State {
  Integer Model = Orva_Data::Kel_Model, Gates = Orva_Data::Nb_Gates, Skip = Orva_Data::Skip_Gate,
          First = Orva_Data::Indice_First_Gate, Retard = Orva_Data::Retard_analog_ns, Start = Orva_Data::Tgc_Start,
          Power = Orva_Data::US_Power_Level, Exec = Orva_Data::Execute_Reg, Trigger = Orva_Data::Trigger_Mode,
          Md = Orva_Data::Measured_Data, Md_Saved = Orva_Data::Measured_Data_Saved, Nprf = Orva_Data::Nprf,
          Scale = Orva_Data::Module_Scale, Dma = Orva_Data::Nb_Pro_DMA, Pro = Orva_Data::No_Profile,
          Vmax = Orva_Data::AD_Vmax, Idep = Orva_Data::Idep_Tgc, Ifin = Orva_Data::Ifin_Tgc,
          Cells = Orva_Data::Nb_Max_Bytes_Tgc, Channel = Orva_Data::Current_Channel,
          Nbytes = Orva_Data::Sharc_Nbytes_To_Read, Timeout = Orva_Data::SX_Timeout, Mpx = Orva_Data::Mpx_Mode,
          Tr1 = Orva_Data::MD_Module_Scale_Tr1, Tr2 = Orva_Data::MD_Module_Scale_Tr2,
          Tr3 = Orva_Data::MD_Module_Scale_Tr3, Mod = Orva_Data::Channel_Mod_Fct,
          Tgc4000 = Orva_Data::KEL4000_Tgc_values, Speed = Orva_Data::Sound_Speed,
          Profiles = Orva_Data::Nb_Available_Profiles, Block = Orva_Data::No_Block,
          In_Block = Orva_Data::No_Profile_In_Block, Max_Channels = Orva_Data::Nb_Max_Channels;
  Double Freq = Orva_Data::Freq_AD, Latch = Orva_Data::Freq_Latch_Tgc_kHz, Depth = Orva_Data::Sound_Speed_Depth_Echo_Max;
  bool Simulating = Orva_Data::Simul, Cursors = Orva_Data::Show_Cursors;
  Bytes Tgc = Orva_Data::Tgc_Values, All_Tgc = Orva_Data::Channels_Tgc, Frame = Orva_Data::Tmp_Profile_Data;
  std::vector<Integer> Blocks = Orva_Data::Channels_Para_Fct;
  TBlock_Info Block1 = Orva_Data::Block_Info[1], Block2 = Orva_Data::Block_Info[2];
  std::uint8_t* Mem = Orva_Data::Ptr_Mem_Pro;
  bool Full = Orva_Data::Block_Buffer_Profile_Full, Future = Orva_Data::Record_future;
  TInfo_Services Info = Services::Info;

  ~TSaved_Search_State() { Put_Back(); }
  // The globals as they were when the state was kept.
  void Put_Back() const {
    using namespace Orva_Data;
    Kel_Model = Model, Nb_Gates = Gates, Skip_Gate = Skip, Indice_First_Gate = First, Retard_analog_ns = Retard;
    Tgc_Start = Start, US_Power_Level = Power, Execute_Reg = Exec, Trigger_Mode = Trigger, Measured_Data = Md;
    Measured_Data_Saved = Md_Saved, Orva_Data::Nprf = this->Nprf, Module_Scale = Scale, Nb_Pro_DMA = Dma, No_Profile = Pro;
    AD_Vmax = Vmax, Idep_Tgc = Idep, Ifin_Tgc = Ifin, Nb_Max_Bytes_Tgc = Cells, Current_Channel = Channel;
    Sharc_Nbytes_To_Read = Nbytes, SX_Timeout = Timeout, Mpx_Mode = Mpx, MD_Module_Scale_Tr1 = Tr1;
    MD_Module_Scale_Tr2 = Tr2, MD_Module_Scale_Tr3 = Tr3, Channel_Mod_Fct = Mod, KEL4000_Tgc_values = Tgc4000;
    Sound_Speed = Speed, Nb_Available_Profiles = Profiles, No_Block = Block, No_Profile_In_Block = In_Block;
    Nb_Max_Channels = Max_Channels, Freq_AD = Freq, Freq_Latch_Tgc_kHz = Latch, Sound_Speed_Depth_Echo_Max = Depth;
    Simul = Simulating, Show_Cursors = Cursors, Tgc_Values = Tgc, Channels_Tgc = All_Tgc;
    Tmp_Profile_Data = Frame, Channels_Para_Fct = Blocks;
    Block_Info[1] = Block1, Block_Info[2] = Block2, Ptr_Mem_Pro = Mem;
    Block_Buffer_Profile_Full = Full, Record_future = Future;
    Services::Info = Info;
    Auto_Tgc::Links = Auto_Tgc::TLinks{};
  }
};

// One channel of 100 gates on channel 2, every cell at 255, medium power. Gate g
// <-> TGC cell g / 4 on every model used here (model 3000 with a 4 MHz A/D clock, a
// 1 MHz TGC clock, no delay and the first gate at sample 0; model 4000 with
// Skip_Gate 0): cell c covers gates 4c..4c+4.
inline void Set_Search_Globals() {
  using namespace Orva_Data;
  Simul = false;
  Nb_Max_Channels = 4;
  Current_Channel = 2;
  Nb_Max_Bytes_Tgc = 2048;
  Tgc_Values.assign(2048, 255);
  Channels_Para_Fct.assign(10 * 256, 0);
  Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0);
  Nb_Gates = 100;
  Skip_Gate = 0;
  Indice_First_Gate = 0;
  Retard_analog_ns = 0;
  Freq_AD = 4000;
  Freq_Latch_Tgc_kHz = 1000;
  Sound_Speed = 1480;
  Idep_Tgc = 1;
  Ifin_Tgc = 25;
  AD_Vmax = 2048;
  SX_Timeout = 255;
  US_Power_Level = 1;
  Mpx_Mode = 0;
}

class Auto_Tgc_Test : public ::testing::Test {
 protected:
  TSaved_Search_State Saved;
  std::deque<std::pair<int, Bytes>> Frames;  // result of the read, frame bytes
  std::vector<std::string> Trace;
  std::vector<std::string> Log_Lines;
  std::vector<TRead> Reads;

  void TearDown() override { Saved.Put_Back(); }

  void SetUp() override {
    Set_Search_Globals();
    Orva_Data::Channels_Tgc.assign(4 * 2048, 7);
    Orva_Data::Execute_Reg = 0x800;
    Orva_Data::Trigger_Mode = 0;

    auto Note = [this](const char* Name) { return [this, Name] { Trace.push_back(Name); }; };
    auto& L = Auto_Tgc::Links;
    L.Run_Sharc_Sound_Speed = Note("Run_Sharc_Sound_Speed");
    L.Run_Sharc_Fkel = Note("Run_Sharc_Fkel");
    L.Run_Sharc_Fkel_MD = Note("Run_Sharc_Fkel_MD");
    L.Ini_Analog_KEL3000 = Note("Ini_Analog_KEL3000");
    L.Ini_Analog_KEL4000 = Note("Ini_Analog_KEL4000");
    L.USB_Purge_Input_Buffer = Note("Purge");
    L.Remove_All_Cursors = Note("Remove_All_Cursors");
    L.Program_Exec_Reg = [this] { Trace.push_back("Exec " + Hex(Orva_Data::Execute_Reg)); };
    L.Fill_RAM_TGC = [this](int Ch) { Trace.push_back("Fill " + std::to_string(Ch)); };
    L.Settle = [this](unsigned Us) { Trace.push_back("Settle " + std::to_string(Us)); };
    L.Add_Cursor = [this](int Nc, int Ng) {
      Trace.push_back("Add_Cursor " + std::to_string(Nc) + " " + std::to_string(Ng));
    };
    L.Read_Result_ADSP21262 = [this](int B, int T, bool& Clear) {
      Trace.push_back("Read_21262 " + std::to_string(B) + " " + std::to_string(T) + (Clear ? " clear" : ""));
      return Serve();
    };
    L.Read_Result_ADSP21488 = [this] { return Trace.push_back("Read_21488"), Serve(); };
    L.Get_Data_Profile = [this] { return Trace.push_back("Get_Data_Profile"), Serve(); };
    Services::Info.Err_Log = [this](int Code, const std::string& Text) {
      Log_Lines.push_back(Text);
      return Code;
    };
  }

  // The next scripted frame; an instrument with nothing left to say times out.
  int Serve() {
    using namespace Orva_Data;
    Reads.push_back({Tgc_Start, US_Power_Level, Tgc_Values});
    if (Frames.empty()) return -203;
    auto [R, B] = Frames.front();
    Frames.pop_front();
    std::copy(B.begin(), B.end(), Tmp_Profile_Data.begin());
    return R;
  }
  void Forget() {
    Frames.clear();
    Trace.clear();
    Log_Lines.clear();
    Reads.clear();
  }
  void Script(Bytes B, int Result = 1) { Frames.emplace_back(Result, std::move(B)); }
  // A case of a table starts as a test does: what the case before left goes first
  // (every SetUp has its TearDown), then the fixture's state again, nothing scripted.
  void Start_Again() {
    TearDown();
    SetUp();
    Forget();
  }

  int Count(const std::string& Call) const { return static_cast<int>(std::count(Trace.begin(), Trace.end(), Call)); }

  // Gain of cell C (0..2047): cell c is byte c of Tgc_Values.
  static std::uint8_t Cell(int C) { return Orva_Data::Tgc_Values[static_cast<std::size_t>(C)]; }
  // The current channel's row of Channels_Tgc.
  static Bytes Channel_Row() {
    const auto& T = Orva_Data::Channels_Tgc;
    const auto At = T.begin() + (Orva_Data::Current_Channel - 1) * 2048;
    return Bytes(At, At + 2048);
  }
  static Integer Slot(int S) {
    return Orva_Data::Channels_Para_Fct[static_cast<std::size_t>((Orva_Data::Current_Channel - 1) * 256 + S)];
  }
};

}  // namespace Auto_Tgc_Testing
