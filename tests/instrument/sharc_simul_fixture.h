// Fixture of the DSP emulation tests: a model 5000 set-up with one channel,
// the globals the emulation reads set directly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "instrument/Sharc_Simul.h"
#include "state/Orva_Data.h"

class Sharc_Simul_Test : public ::testing::Test {
 protected:
  int G = 20;

  static std::uint64_t Fake_Clock() { return 123456; }

  void SetUp() override {
    using namespace Orva_Data;
    Kel_Model = 5000;
    AD_Vmax = 8192;
    Nb_Max_Bytes_Tgc = 2048;
    Channels_Tgc.assign(16 * 2048, 0);
    Channels_Para_Fct.assign(16 * 256, 0);
    for (int Ch = 1; Ch <= 16; ++Ch) {
      Set_Slot(Ch, 14, 100);   // emissions per profile
      Set_Slot(Ch, 15, 3141);  // phase scale
      Set_Slot(Ch, 18, 8);     // sensitivity threshold
      Set_Slot(Ch, 21, 8192);  // amplitude full scale
      Set_Echo(Ch, 533);
    }
    Tmp_Profile_Data.assign(Tmp_Profile_Data_Size, 0xEE);
    Nb_Gates = G;
    Nprf = 100;
    Nstb = 16;
    Prf_Periode_us = Prf_Periode_us_Dealiazed = 1000;
    Approx_TBP_us = 116000;
    No_Profile = 1;
    Coeff_IIR = 14400;
    Aliasing_Ctrl_1 = 0;
    KEL5000_Mod_Fct1 = 0;
    KEL5000_Dbg_1 = 0;
    KEL4000_Mod_Fct1 = 0;
    KEL5000_Group_Mode = {0, 0, 0, 0, 0};
    Current_Group = 1;
    Current_Channel = Sim_Ch = 1;
    Measured_Data = 0;
    Mpx_Mode = 0;
    Simul_Byte_Info = 0;
    Simul_Mpx_Cnt_Pro = 0;
    FFT_Ctrl_1 = 0;
    Nb_Tir_FFT = 64;
    FFT_Scale_Pmax = 10;
    Cursor_On_Gate = {0, 5, 0, 0, 0};
    Tgc_Mode = 0;
    Tgc_Start = Tgc_End = 255;
    Nb_Tgc_Cells = 10;
    Idep_Tgc = 1;
    Ifin_Tgc = 10;
    Sound_Speed_Mode_Fct = 0;
    Acqui_IQ_Nprf = 8;
    Acqui_IQ_Nb_Gates = 10;
    Acqui_IQ_First_Gate = 1;
    Sharc_Simul::Set_Time_Source(&Fake_Clock);
  }

  void TearDown() override {
    Sharc_Simul::Sharc_Release_Simulation();
    Sharc_Simul::Set_Time_Source(nullptr);
  }

  static void Set_Slot(int Ch, int Slot, int Value) {
    Orva_Data::Channels_Para_Fct[static_cast<std::size_t>((Ch - 1) * 256 + Slot)] = Value;
  }

  // Echo words of a channel: frequency in Hz (period 1000 ms), SNR byte,
  // amplitude byte, further bits of the flag word.
  static void Set_Echo(int Ch, int Hz, int Snr = 100, int Amp = 16, int Bits = 0) {
    Orva_Data::Sharc_Simul_Flg[Ch] = Snr | (Amp << 8) | Bits;
    Orva_Data::Sharc_Simul_Fkel[Ch] = (1000 << 16) | Hz;
  }

  // As the reconfiguration and the acquisition do: initialise, then one profile.
  static void Run() {
    Sharc_Simul::Sharc_Ini_Simulation();
    Sharc_Simul::Create_Simul_Profil();
  }

  static std::uint32_t Stamp_At(int i) {
    const auto& d = Orva_Data::Tmp_Profile_Data;
    return d[i] | (d[i + 1] << 8) | (d[i + 2] << 16) | (std::uint32_t{d[i + 3]} << 24);
  }
  static int S16_At(int i) {
    const auto& d = Orva_Data::Tmp_Profile_Data;
    return static_cast<std::int16_t>(d[i] | (d[i + 1] << 8));
  }

  // Raw IQ of one gate at 100 Hz, no noise (SNR byte 255), dual PRF of 1000 and 1250
  // us, Emissions a profile.
  static void Dual_Prf_Raw_Iq(int Emissions) {
    using namespace Orva_Data;
    Aliasing_Ctrl_1 = 1;
    Prf_Periode_us = 1000;
    Prf_Periode_us_Dealiazed = 1250;
    Acqui_IQ_Nprf = Emissions;
    Acqui_IQ_Nb_Gates = 1;
    Set_Echo(1, 100, 255, 255);
  }
  // The last raw profile holds emission e (from 0) at Times_us[e]: A sin and A cos of
  // 2 pi 100 t, A = 255 x 32 = 8160.
  static void Expect_Raw_Iq_At(const std::vector<double>& Times_us) {
    ASSERT_EQ(Sharc_Simul::Last_Frame_Length(), static_cast<int>(Times_us.size()) * 1 * 4);
    const double A = 8160, Pi = 3.14159265358979323846;
    for (std::size_t e = 0; e < Times_us.size(); ++e) {
      const double Phase = 2 * Pi * 100 * Times_us[e] * 1e-6;
      const int At = 4 * static_cast<int>(e);
      EXPECT_NEAR(S16_At(At), A * std::sin(Phase), 1.0) << "emission " << e + 1;
      EXPECT_NEAR(S16_At(At + 2), A * std::cos(Phase), 1.0) << "emission " << e + 1;
    }
  }
};
