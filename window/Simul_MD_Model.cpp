// The particle and echo model of simul_md behind the run loops' table.
#include <span>

#include "multidim/simul_md.h"
#include "window/Simul_MD_Affi.h"

using namespace Orva_Data;

namespace Simul_MD_Affi {

// Replaces each entry of Model with a lambda that forwards to simul_md, and also sets the echo
// synthesis to every core. Result entries such as Fd_Code and Echo read the Orva_Data arrays
// directly. It must run before a run loop uses Model; until then the default fakes in the header
// answer.
void Install_Model() {
  TSimul_Model& M = Model;
  M.Reserve_Particles = [] { return simul_md::Reserve_Particle_Block(); };
  M.Release_Particles = [] { simul_md::Release_Particle_Block(); };
  M.Seed_From_Clock = [] { simul_md::Randomize_Simul(); };
  M.Save_Current_Simul_MD_Para = [] { simul_md::Save_Current_Simul_MD_Para(); };
  M.Recall_Current_Simul_MD_Para = [] { simul_md::Recall_Current_Simul_MD_Para(); };
  M.Place_Particles = [] { simul_md::Place_Particles(); };
  M.Move_Particules = [] { simul_md::Move_Particules(); };
  // A receiver number outside 1..3 generates no echo.
  M.Generate_Echo = [](int Tr, int n) {
    if (Tr == 1) simul_md::Generate_Echo_From_Tr1(n);
    if (Tr == 2) simul_md::Generate_Echo_From_Tr2(n);
    if (Tr == 3) simul_md::Generate_Echo_From_Tr3(n);
  };
  M.Generate_Echoes = [](int From_Tr, int To_Tr, int n) { simul_md::Generate_Echoes_From_Trs(From_Tr, To_Tr, n); };
  // The echo synthesis uses every core (the same sums, bit for bit, as on one).
  simul_md::Set_Simul_Threads(0);
  // The store's own bounds: emissions 1..Nprf and gates 1..Nb_Gates.
  M.Clear_Echo_Store = [](int, int) { simul_md::Clear_Echo_Store(1, 3); };
  M.Compute_Module_Echo = [] { simul_md::Compute_Module_Echo(); };
  M.Compute_Frequency = [] { simul_md::Compute_Frequency(); };
  M.Level_Of_Insonification = [](double X, double Y, double Z) { return simul_md::Level_Of_Insonification(X, Y, Z); };
  M.Level_Of_Energy_Received = [](double X, double Y, double Z, int Tr) {
    return simul_md::Level_Of_Energy_Received(X, Y, Z, Tr);
  };
  // A gate outside 1..1000 returns code 0 without indexing. Any Tr other than 1 or 2 reads
  // receiver 3's arrays, so Tr 0 also gives Fd3.
  M.Fd_Code = [](int Tr, int g, bool Dealiazed) -> std::int8_t {
    if (g < 1 || g > 1000) return 0;
    const std::size_t i = std::size_t(g);
    if (Dealiazed) return Tr == 1 ? Fd1_code_Dealiazed[i] : (Tr == 2 ? Fd2_Code_Dealiazed[i] : Fd3_Code_Dealiazed[i]);
    return Tr == 1 ? Fd1_code[i] : (Tr == 2 ? Fd2_Code[i] : Fd3_Code[i]);
  };
  // This follows the same rule as Fd_Code: gates outside 1..1000 give 0.0, and any Tr not 1 or 2
  // reads EchoR3.
  M.Echo = [](int Tr, int g) {
    if (g < 1 || g > 1000) return 0.0;
    const std::size_t i = std::size_t(g);
    return Tr == 1 ? EchoR1[i] : (Tr == 2 ? EchoR2[i] : EchoR3[i]);
  };
  M.Echo_Max = [] { return Simul_Echo_Max; };
  // A gate outside 1..1000 counts as zero particles.
  M.Nb_Part = [](int g) { return g >= 1 && g <= 1000 ? int(EchoR1_Nb_Part[std::size_t(g)]) : 0; };
  // The bounds n 1..512 and g 1..1000 are the echo store's own, the ones Bound_Simul_Parameters
  // keeps. Any pair outside them reads as 0.0.
  M.EchoR1_I = [](int n, int g) {
    return n >= 1 && n <= 512 && g >= 1 && g <= 1000 ? EchoR1_I[std::size_t(n)][std::size_t(g)] : 0.0;
  };
  M.EchoR1_Q = [](int n, int g) {
    return n >= 1 && n <= 512 && g >= 1 && g <= 1000 ? EchoR1_Q[std::size_t(n)][std::size_t(g)] : 0.0;
  };
  // Views the block as flat Doubles, nine per record, so 100 records give 900 values. With no
  // block or a count of zero or less, it returns an empty span.
  M.Particles = [] {
    if (Ptr_SimPart_Base == nullptr || SimPart_Block_Count <= 0) return std::span<const double>();
    return std::span<const double>(reinterpret_cast<const double*>(Ptr_SimPart_Base),
                                   std::size_t(SimPart_Block_Count) * 9);
  };
}

}  // namespace Simul_MD_Affi
