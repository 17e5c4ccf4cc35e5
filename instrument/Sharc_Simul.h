// Sharc_Simul: software emulation of the model 5000 Doppler DSP program, used in
// simulation mode (no instrument connected).
//
// Every profile synthesises the echoes of its emissions (a sine and cosine of the
// simulated Doppler frequency per gate, plus uniform noise), processes them as the
// DSP does (first-order wall filter, lag-one autocorrelation, phase, amplitude,
// gate spectrum) in an emulated processor memory addressed through index
// registers with circular bounds, and leaves one profile in Tmp_Profile_Data in
// the raw result frame of the model being simulated.
//
// Per-channel echo words (Sharc_Simul_Flg, Sharc_Simul_Fkel), by bit:
//   Flg   0..7   SNR, dB offset by 20
//         8..15  echo level, 32 A/D steps a unit
//         16     high-pass (wall) filter enabled
//         18     triangular sweep of the Doppler frequency
//         20..23 velocity shape; 1: parabola on the central 50 % of the gates
//   Fkel  0..15  Doppler frequency (Hz); 16..31 sweep period (ms)
#pragma once

#include <cstdint>

#include "state/Orva_Data.h"

namespace Sharc_Simul {

// Reconfiguration in simulation mode: reserves and lays out the emulated memory
// (sized from the gate count, the channel set and the dual-PRF setting), sets
// the registers, the tables and the per-channel processing constants.
void Sharc_Ini_Simulation();

// One profile into Tmp_Profile_Data (data, time stamp, status byte in the frame
// layout of Kel_Model); Nb_Available_Profiles := 1, or 0 when the frame would not
// fit into Tmp_Profile_Data (logged once per initialisation). Initialises the
// emulation first when the set-up no longer matches the memory layout.
void Create_Simul_Profil();

// Releases the emulated memory (shut-down); Adr_Sharc_Mem := nil.
void Sharc_Release_Simulation();

// Bytes written into Tmp_Profile_Data by the last Create_Simul_Profil.
int Last_Frame_Length();

// Source of the profile time stamps, in microseconds since the acquisition
// started (the engine points it at Profile_Timer). Without one, the emulation
// counts from its last initialisation on the monotonic clock.
using TElapsed_us = std::uint64_t (*)();
void Set_Time_Source(TElapsed_us Source);

// Restarts the noise generator with a given seed (the initialisation always
// restarts it with the same seed, so a run is reproducible).
void Set_Noise_Seed(std::uint64_t Seed);

// The straight loops over the emulated memory for the layouts they serve (on by
// default); off, every access goes through the index registers. Both give the
// same bytes: the switch is there to compare them.
void Set_Fast_Path(bool On);

}  // namespace Sharc_Simul
