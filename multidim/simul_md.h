// simul_md: the particle and echo model of the multi-dimensional simulation tool.
//
// Random particles fill the geometry's particle box and follow the chosen flow (radial
// "source" or solid-body rotation). Each emission yields, per receiver and gate, the
// I/Q sum of the particles' echoes, weighted by both beams and by attenuation. The
// stored emissions then give the average echo level per gate and the Doppler phase
// per gate and receiver (pulse-pair at lag one, dual-PRF de-aliasing), coded on 8
// bits like the instrument's output. Also kept: a copy of the simulation settings
// that the window's Cancel buttons put back.
//
// The model reads and writes globals of Orva_Data, shows nothing and pumps no
// messages. The run loops own the particle block: Reserve_Particle_Block before a
// run, Release_Particle_Block on every way out.
#pragma once

#include <cstdint>
#include <functional>

#include "state/Orva_Data.h"

namespace simul_md {

// ---- velocity field ----

// The field velocity at the point (Xp, Yp, Zp) in mm, into Vx_P, Vy_P, Vz_P (mm/s).
// Source field (MD_Simul_VField 0): radial from (Xsrc, Ysrc, Zsrc) with the speed
// Cp1 x polar angle + Cp2 (0 when negative), in the y-z plane unless three receivers
// are used. Rotation (1): about (Ysrc, Zsrc) in the y-z plane at Simul_MD_Omega
// mrad/s. Any other field, and a point at the source or centre, gives 0.
void Simul_Get_Vp(Double Xp, Double Yp, Double Zp);

// ---- limits of the stores ----

// Largest particle count a run accepts: 5,000,000 records of 72 bytes, 360 MB, with
// the echo synthesis' working lists at most some 800 MB in all: well inside the
// reservation budget of the memory layer (half the physical memory). The default 3D
// box holds about 155,000.
inline constexpr Int64 Sim_Nb_Part_Max = 5'000'000;
// Emissions and gates the echo store holds.
inline constexpr Integer Sim_Nprf_Max = 512;
inline constexpr Integer Sim_Nb_Gates_Max = 1000;

// Holds Nprf within 1..512, Nb_Gates within 0..1000 and Simul_IQ_Gate within
// 1..Nb_Gates (1 when there are no gates). Run at entry and after each set-up.
void Simul_MD_Bound_Parameters();

// ---- particle block ----

// Results of Reserve_Particle_Block.
inline constexpr int Sim_Block_Ok = 0;
inline constexpr int Sim_Block_Too_Many = -1;   // Sim_Nb_Part_Total above Sim_Nb_Part_Max
inline constexpr int Sim_Block_No_Memory = -2;  // the reservation was refused

// Reserves a new zero-filled block of Sim_Nb_Part records (a block still held is
// released first): Ptr_SimPart_Base and Ptr_SimPart at its start, SimPart_Block_Count
// its record count. On refusal nothing is held and the result says why. A count
// of 0 holds no block and succeeds (the model then has nothing to move).
int Reserve_Particle_Block();
// Releases the block when one is held; Ptr_SimPart_Base := nil, count 0.
void Release_Particle_Block();
// The two lines of the message for a refused reservation (empty for Sim_Block_Ok).
void Particle_Block_Message(int Code, String& Msg1, String& Msg2);

// ---- random generator ----

// Uniform numbers in [0, 1) for the placement. The built-in generator is used
// unless one is injected (an empty function restores it).
void Set_Simul_Random(std::function<Double()> Generator);
// Seeds the built-in generator; Randomize_Simul() seeds it from the clock.
void Randomize_Simul(std::uint64_t Seed);
void Randomize_Simul();

// ---- particles ----

// Draws every particle anew (x, y, z per particle, in that order) and restarts the
// particle time and the interval list.
void Place_Particles();
// Advances the particle time by the next interval of Dt_Prf and moves every
// particle to its position at that time. While a profile view runs (MD_Execution_Mode
// 2..7), which draws no particle, the records' current positions are left for
// Update_Particle_Positions to bring up to date: the echo synthesis computes the
// positions it needs from the origins.
void Move_Particules();
// Brings every record's current position to the particle time.
void Update_Particle_Positions();
// For records written from outside the model: the next synthesis takes the particles
// as placed where the records' origins say, and time runs on from there.
void Particle_Records_Changed();

// ---- beams ----

// The emitter's weight at a point (amplitude, 1 on the axis without attenuation);
// sets Dist_Part_Emi.
Double Level_Of_Insonification(Double Xp, Double Yp, Double Zp);
// Receiver TR's (1..3) weight at a point; sets Dist_Part_Rec. Reads Dist_Part_Emi,
// so it follows Level_Of_Insonification for the same point.
Double Level_Of_Energy_Received(Double Xp, Double Yp, Double Zp, Integer TR);

// ---- echoes ----

// Clears the echo store of receivers From_Tr..To_Tr (1..3) for emissions 1..Nprf
// and gates 1..Nb_Gates.
void Clear_Echo_Store(Integer From_Tr, Integer To_Tr);
// Receiver 1, 2 or 3: sums the particles' echoes, where they stand now, into the
// store of emission No_Echo (1..Nprf).
void Generate_Echo_From_Tr1(Integer No_Echo);
void Generate_Echo_From_Tr2(Integer No_Echo);
void Generate_Echo_From_Tr3(Integer No_Echo);
// Receivers From_Tr..To_Tr (within 1..3) all sample emission No_Echo, the particles
// standing where they are: the same sums as Generate_Echo_From_Tr1, 2, 3 in turn,
// computed in one pass over the particles.
void Generate_Echoes_From_Trs(Integer From_Tr, Integer To_Tr, Integer No_Echo);
// The normalised echo-amplitude profiles EchoR1..EchoR3 from the stored emissions.
void Compute_Module_Echo();
// The coded Doppler phase profiles Fd1_code.. (and the dual-PRF differences) from
// the stored emissions.
void Compute_Frequency();

// ---- parameter snapshot ----

void Save_Current_Simul_MD_Para();
void Recall_Current_Simul_MD_Para();

// ---- worker threads ----

// Threads the echo synthesis may use (1, the default: the calling thread only; 0:
// every core of the machine, as the simulation tool runs it). Results are identical,
// bit for bit, whatever the count.
void Set_Simul_Threads(int Count);

}  // namespace simul_md
