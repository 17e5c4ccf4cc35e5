// Plot set-up by measured-data mode: which display records exist, which channel,
// plot and plot curve each has, which are drawn, and the per-channel index tables.
//
// Every expectation below is derived by hand from the set-up rules:
//  - Add_Orva_Curves gives one record per kind, or with de-aliasing n records
//    (uncorrected, corrected, reference): n = 3 for the dual-PRF method in modes 0,
//    30, 31, 40, 42, 43, 60, 62, 63, else 2. Without a group, record j is drawn when
//    Aliasing_Ctrl_2 bit j - 1 is set (always without de-aliasing).
//  - Model-5000 group: channel rank r sits at First + r x stride (the stride is
//    Nb_Curves_For_Channel of the group's first channel) and only its corrected (or
//    only) record is drawn, when group bit 4 + r is set; Aliasing_Ctrl_2 := 2.
//  - Nb_Curves_For_Channel: the mode's base count, plus a with the dual-PRF
//    correction (Aliasing_Ctrl_1 and 13 = 1), plus b with the jump correction (= 5).
//  - The reconstruction modes (42, 43, 62, 63) put the receivers' frequency curves
//    (in use, not drawn) and the outputs (drawn on plot k) where Curves_In_VIZ_MD
//    says: off 1,2 | 3,4 (2D), 1,2,3 | 4,5,6 (3D); dual PRF 2,5 | 7,8 and 2,5,8 |
//    10,11,12; jump 2,4 | 5,6 and 2,4,6 | 8,9,10. Only Ns1 carries the channel.
//  - The three-receiver frequency and echo modes (60, 61) give each receiver its own
//    records on its own plot, so that the corrected ones are Ns1..Ns3.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "test_plot_setup_fixture.h"

using namespace Kel_Init_Graph;
using namespace Orva_Data;

namespace {

struct TRec {
  int Nf, Channel, Status, Plot, Curve;  // Status: bits 0-1; Plot 0: none
};
struct TChan {
  int Channel, First, Nb;
};
struct TCase {
  std::string Name;
  std::function<void()> Globals;
  int Nb_Graphiques;
  std::vector<int> Shown_Plots;
  std::vector<TChan> Channels;
  std::vector<TRec> Records;
  std::function<void()> Check = [] {};
};

// Model 5000 acquiring group 2 (channels 5..8) with group word G.
void Group_5000(Integer G) {
  Kel_Model = 5000;
  KEL5000_Mod_Fct1 = 1;
  Current_Group = 2;
  KEL5000_Group_Mode[2] = G;
}
constexpr Integer Four_First_Third = 3 + 16 + 64;  // four channels, ranks 0 and 2 shown

// Multi-dimensional mode on channel 3 (bit 3: three receivers).
void MD(int Code, bool Three, int Ctrl_1 = 0, int Ctrl_2 = 0) {
  Measured_Data = Code;
  Mpx_Mode = Three ? 4 | 8 : 4;
  Current_Channel = 3;
  Aliasing_Ctrl_1 = Ctrl_1;
  Aliasing_Ctrl_2 = Ctrl_2;
}

std::function<void()> Mode(int Code, int Ctrl_1 = 0, int Ctrl_2 = 0) {
  return [=] {
    Measured_Data = Code;
    Aliasing_Ctrl_1 = Ctrl_1;
    Aliasing_Ctrl_2 = Ctrl_2;
  };
}

std::vector<TCase> Cases() {
  return {
      {"velocity", Mode(0), 1, {1}, {{1, 1, 1}}, {{1, 1, 3, 1, 1}}},
      // Uncorrected and reference shown (Aliasing_Ctrl_2 = 5), 1 + 2 records.
      {"velocity_dual_prf", Mode(0, 1, 5), 1, {1}, {{1, 1, 3}},
       {{1, 1, 3, 1, 1}, {2, 1, 1, 1, 2}, {3, 1, 3, 1, 3}}},
      {"velocity_jump", Mode(0, 5, 2), 1, {1}, {{1, 1, 2}}, {{1, 1, 1, 1, 1}, {2, 1, 3, 1, 2}}},
      // Mode 5 is not among the three-record modes: two records, both shown.
      {"frequency_dual_prf_all_shown", Mode(5, 1, 7), 1, {1}, {{1, 1, 3}}, {{1, 1, 3, 1, 1}, {2, 1, 3, 1, 2}}},
      // Records 1..4 are channels 5..8 in order; 1 and 3 drawn; the stride 1 copied on.
      {"velocity_group",
       [] {
         Mode(0)();
         Group_5000(Four_First_Third);
       },
       1, {1}, {{5, 1, 1}, {6, 2, 1}, {7, 3, 1}, {8, 4, 1}},
       {{1, 5, 3, 1, 1}, {2, 6, 1, 1, 2}, {3, 7, 3, 1, 3}, {4, 8, 1, 1, 4}}},
      // Stride 3; each channel's second record drawn when its group bit is set.
      {"velocity_group_dual_prf",
       [] {
         Mode(0, 1, 5)();
         Group_5000(Four_First_Third);
       },
       1, {1}, {{5, 1, 3}, {6, 4, 3}, {7, 7, 3}, {8, 10, 3}},
       {{1, 5, 1, 1, 1}, {2, 5, 3, 1, 2}, {3, 5, 1, 1, 3}, {4, 6, 1, 1, 4}, {5, 6, 1, 1, 5}, {6, 6, 1, 1, 6},
        {7, 7, 1, 1, 7}, {8, 7, 3, 1, 8}, {9, 7, 1, 1, 9}, {10, 8, 1, 1, 10}, {11, 8, 1, 1, 11}, {12, 8, 1, 1, 12}},
       [] { EXPECT_EQ(Aliasing_Ctrl_2, 2); }},
      {"energy", Mode(2), 1, {1}, {{1, 1, 1}}, {{1, 1, 3, 1, 1}},
       [] { EXPECT_EQ(Orva_Curves[1].Y_Legende, "Energy amplitude"); }},
      // 2 + 3 records per channel; velocity 1..3 on plot 1, echo 4..6 on plot 2.
      {"velocity_echo_dual_prf", Mode(30, 1, 2), 2, {1, 2}, {{1, 1, 5}},
       {{1, 1, 1, 1, 1}, {2, 1, 3, 1, 2}, {3, 1, 1, 1, 3}, {4, 1, 1, 2, 1}, {5, 1, 3, 2, 2}, {6, 1, 1, 2, 3}}},
      // Stride 5 with 3 + 3 records per channel: velocity at 1, 6, 11, 16, energy at
      // 4, 9, 14, 19; a later kind overwrites the next channel's first record (6, 11,
      // 16), and the last channel's energy reference (21) is not handed out.
      {"velocity_energy_group_dual_prf_store_full",
       [] {
         Mode(31, 1, 0)();
         Group_5000(Four_First_Third);
       },
       2, {1, 2}, {{5, 1, 5}, {6, 6, 5}, {7, 11, 5}, {8, 16, 5}},
       {{1, 5, 1, 1, 1},  {2, 5, 3, 1, 2},   {3, 5, 1, 1, 3},   {4, 5, 1, 2, 1},   {5, 5, 3, 2, 2},
        {6, 5, 1, 2, 3},  {7, 6, 1, 1, 5},   {8, 6, 1, 1, 6},   {9, 6, 1, 2, 4},   {10, 6, 1, 2, 5},
        {11, 6, 1, 2, 6}, {12, 7, 3, 1, 8},  {13, 7, 1, 1, 9},  {14, 7, 1, 2, 7},  {15, 7, 3, 2, 8},
        {16, 7, 1, 2, 9}, {17, 8, 1, 1, 11}, {18, 8, 1, 1, 12}, {19, 8, 1, 2, 10}, {20, 8, 1, 2, 11}},
       [] { EXPECT_EQ(Profil_Plot[2]->Next_Free_Curve(), 12); }},
      {"spectrum", Mode(32), 2, {1, 2}, {{1, 1, 2}}, {{1, 1, 3, 1, 1}, {2, 1, 3, 2, 1}}},
      {"velocity_trace_jump", Mode(33, 5, 2), 2, {1, 2}, {{1, 1, 3}}, {{1, 1, 1, 1, 1}, {2, 1, 3, 1, 2}}},
      {"gain_display", Mode(34), 2, {1, 2}, {{1, 1, 2}}, {{1, 1, 3, 1, 1}, {2, 1, 3, 2, 1}}},
      {"flow", Mode(36), 2, {1, 2}, {{1, 1, 2}}, {{1, 1, 3, 1, 1}}},
      {"histogram", Mode(37), 2, {1, 2}, {{1, 1, 2}}, {{1, 1, 3, 1, 1}}},
      {"history", Mode(50), 2, {1, 2}, {{1, 1, 2}}, {{1, 1, 3, 1, 1}}},
      // The first channel of the walk is fixed at the decoder's first record.
      {"sound_speed", Mode(4), 1, {1}, {{1, 1, 1}}, {{1, 1, 3, 1, 1}}},
      {"beam_field", Mode(6), 0, {1}, {{1, 1, 1}}, {{1, 1, 3, 1, 1}}},
      {"gain_record_test", Mode(28), 1, {1}, {{1, 1, 1}}, {{1, 1, 3, 1, 1}}},
      {"raw_iq", Mode(29), 1, {1}, {{1, 1, 2}}, {{1, 1, 3, 1, 1}, {2, 1, 3, 1, 2}, {3, 1, 3, 1, 3}}},
      // Group of two (rank 1 shown by bit 4, rank 2 not), modulus shown (bit 30).
      {"raw_iq_group",
       [] {
         Mode(29)();
         Kel_Model = 5000;
         KEL5000_Mod_Fct1 = 1 | (1 << 30);
         KEL5000_Group_Mode[1] = 1 + 16;
       },
       1, {1}, {{1, 1, 2}, {2, 4, 0}},
       {{1, 1, 3, 1, 1}, {2, 1, 3, 1, 2}, {3, 1, 3, 1, 3}, {4, 2, 1, 1, 4}, {5, 2, 1, 1, 5}, {6, 2, 3, 1, 6}}},
      {"two_receivers_frequency_dual_prf", [] { MD(40, false, 1, 2); }, 2, {1, 2}, {{3, 1, 3}, {4, 4, 3}},
       {{1, 3, 1, 1, 1}, {2, 3, 3, 1, 2}, {3, 3, 1, 1, 3}, {4, 4, 1, 2, 1}, {5, 4, 3, 2, 2}, {6, 4, 1, 2, 3}}},
      {"two_receivers_echo_jump", [] { MD(41, false, 5, 1); }, 2, {1, 2}, {{3, 1, 1}, {4, 3, 1}},
       {{1, 3, 3, 1, 1}, {2, 3, 1, 1, 2}, {3, 4, 3, 2, 1}, {4, 4, 1, 2, 2}}},
      {"two_receivers_velocity", [] { MD(42, false); }, 2, {1, 2}, {{3, 1, 2}, {4, 0, 2}},
       {{1, 3, 1, 0, 0}, {2, 0, 1, 0, 0}, {3, 3, 3, 1, 1}, {4, 3, 3, 2, 1}}},
      {"two_receivers_velocity_dual_prf", [] { MD(42, false, 1); }, 2, {1, 2}, {{3, 1, 4}, {4, 0, 4}},
       {{2, 3, 1, 0, 0}, {5, 0, 1, 0, 0}, {7, 3, 3, 1, 1}, {8, 3, 3, 2, 1}}},
      {"two_receivers_modulus", [] { MD(43, false); }, 2, {1, 2}, {{3, 1, 2}, {4, 0, 2}},
       {{1, 3, 1, 0, 0}, {2, 0, 1, 0, 0}, {3, 3, 3, 1, 1}, {4, 3, 3, 2, 1}}},
      {"three_receivers_frequency", [] { MD(60, true); }, 3, {1, 2, 3}, {{3, 1, 1}},
       {{1, 3, 3, 1, 1}, {2, 3, 3, 2, 1}, {3, 3, 3, 3, 1}}},
      {"three_receivers_frequency_dual_prf", [] { MD(60, true, 1, 2); }, 3, {1, 2, 3}, {{3, 1, 3}},
       {{1, 3, 1, 1, 1}, {2, 3, 3, 1, 2}, {3, 3, 1, 1, 3}, {4, 3, 1, 2, 1}, {5, 3, 3, 2, 2}, {6, 3, 1, 2, 3},
        {7, 3, 1, 3, 1}, {8, 3, 3, 3, 2}, {9, 3, 1, 3, 3}}},
      {"three_receivers_echo_dual_prf", [] { MD(61, true, 1, 2); }, 3, {1, 2, 3}, {{3, 1, 2}},
       {{1, 3, 1, 1, 1}, {2, 3, 3, 1, 2}, {3, 3, 1, 2, 1}, {4, 3, 3, 2, 2}, {5, 3, 1, 3, 1}, {6, 3, 3, 3, 2}}},
      {"three_receivers_velocity_jump", [] { MD(62, true, 5); }, 3, {1, 2, 3}, {{3, 1, 1}},
       {{2, 3, 1, 0, 0}, {4, 0, 1, 0, 0}, {6, 0, 1, 0, 0}, {8, 3, 3, 1, 1}, {9, 3, 3, 2, 1}, {10, 3, 3, 3, 1}}},
      {"three_receivers_modulus_dual_prf", [] { MD(63, true, 1); }, 3, {1, 2, 3}, {{3, 1, 1}},
       {{2, 3, 1, 0, 0}, {5, 0, 1, 0, 0}, {8, 0, 1, 0, 0}, {10, 3, 3, 1, 1}, {11, 3, 3, 2, 1}, {12, 3, 3, 3, 1}}},
      // Codes the display does not know: nothing is set up.
      {"unknown_3", Mode(3), 0, {}, {}, {}},
      {"unknown_45", Mode(45), 0, {}, {}, {}},
  };
}

class Plot_Setup_Table : public Plot_Setup_Test, public testing::WithParamInterface<TCase> {};

TEST_P(Plot_Setup_Table, Records_Channels_And_Plots) {
  const TCase& C = GetParam();
  C.Globals();
  Set_Up_Plots();

  EXPECT_EQ(Nb_Graphiques, C.Nb_Graphiques);
  for (int p = 1; p <= 3; ++p)
    EXPECT_EQ(Plot(p)->Visible(), std::ranges::count(C.Shown_Plots, p) == 1) << "plot " << p;
  for (int ch = 1; ch <= 16; ++ch) {
    TChan E{ch, 0, 0};
    for (const TChan& X : C.Channels)
      if (X.Channel == ch) E = X;
    EXPECT_EQ(First_Orva_Curve[ch], E.First) << "channel " << ch;
    EXPECT_EQ(Nb_Curves_For_Channel[ch], E.Nb) << "channel " << ch;
  }
  for (int Nf = 1; Nf <= 20; ++Nf) {
    SCOPED_TRACE("record " + std::to_string(Nf));
    const TOrva_Curves& R = Orva_Curves[Nf];
    const auto E = std::ranges::find(C.Records, Nf, &TRec::Nf);
    if (E == C.Records.end()) {
      EXPECT_EQ(R.Status & 3u, 0u);  // not in use (a filter may mark a spare record)
      continue;
    }
    EXPECT_EQ(R.Channel, E->Channel);
    EXPECT_EQ(R.Status & 3u, static_cast<unsigned>(E->Status));
    EXPECT_EQ(Plot_Of(Nf), E->Plot);
    if (E->Plot) {
      EXPECT_EQ(R.No_Curve_Kel_Plot, E->Curve);
    }
  }
  C.Check();
}

INSTANTIATE_TEST_SUITE_P(Modes, Plot_Setup_Table, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TCase>& I) { return I.param.Name; });

// ---------------------------------------------------------------------------
// The reconstruction reads Ns and writes Nd: for every reconstruction mode and
// de-aliasing method the set-up has the receivers' curves in use and each output
// drawn on its own plot over the gates, and nothing else drawn.

TEST_F(Plot_Setup_Test, Reconstruction_Records_Agree_With_Curves_In_VIZ_MD) {
  for (int Code : {42, 43, 62, 63})
    for (int Ctrl_1 : {0, 1, 5}) {
      SCOPED_TRACE("mode " + std::to_string(Code) + ", Aliasing_Ctrl_1 " + std::to_string(Ctrl_1));
      MD(Code, Code > 60, Ctrl_1, 7);
      Set_Up_Plots();
      int Ns[4] = {}, Nd[4] = {};
      Curves_In_VIZ_MD(Ns[1], Ns[2], Ns[3], Nd[1], Nd[2], Nd[3]);
      const int n = Code > 60 ? 3 : 2;
      std::vector<int> Drawn;
      for (int k = 1; k <= n; ++k) {
        EXPECT_EQ(Orva_Curves[Ns[k]].Status & 3u, 1u) << "Ns" << k;
        EXPECT_EQ(Orva_Curves[Ns[k]].Nb_Values, Nb_Gates);
        EXPECT_EQ(Orva_Curves[Nd[k]].Kel_Plot, Plot(k)) << "Nd" << k;
        EXPECT_EQ(Orva_Curves[Nd[k]].Nb_Values, Nb_Gates);
        Drawn.push_back(Nd[k]);
      }
      for (int Nf = 1; Nf <= 20; ++Nf)
        EXPECT_EQ((Orva_Curves[Nf].Status & 3u) == 3u, std::ranges::count(Drawn, Nf) == 1) << "record " << Nf;
    }
}

TEST_F(Plot_Setup_Test, Curves_In_VIZ_MD_Table) {
  struct TRow {
    int Mpx, Ctrl_1, Ns1, Ns2, Ns3, Nd1, Nd2, Nd3;
  };
  // -7: left as it was (two receivers).
  const TRow Rows[] = {
      {4, 0, 1, 2, -7, 3, 4, -7},     {12, 0, 1, 2, 3, 4, 5, 6},   {4, 1, 2, 5, -7, 7, 8, -7},
      {12, 1, 2, 5, 8, 10, 11, 12},   {4, 5, 2, 4, -7, 5, 6, -7},  {12, 5, 2, 4, 6, 8, 9, 10},
      {4, 1 | 8, 2, 4, -7, 5, 6, -7},  // method bits 2-3 not both clear: not dual PRF
  };
  for (const TRow& R : Rows) {
    Mpx_Mode = R.Mpx;
    Aliasing_Ctrl_1 = R.Ctrl_1;
    int Ns1 = -7, Ns2 = -7, Ns3 = -7, Nd1 = -7, Nd2 = -7, Nd3 = -7;
    Curves_In_VIZ_MD(Ns1, Ns2, Ns3, Nd1, Nd2, Nd3);
    EXPECT_EQ((std::vector{Ns1, Ns2, Ns3, Nd1, Nd2, Nd3}), (std::vector{R.Ns1, R.Ns2, R.Ns3, R.Nd1, R.Nd2, R.Nd3}))
        << "Mpx_Mode " << R.Mpx << ", Aliasing_Ctrl_1 " << R.Ctrl_1;
  }
}

// ---------------------------------------------------------------------------
// Kel_Plot_Init

TEST_F(Plot_Setup_Test, Init_Resets_Plots_And_Store) {
  Display_Mode = 32;  // persistence
  Plot(1)->SetVisible(true);
  Plot(1)->SetRef_Curve(3);
  Plot(1)->SetShow_X_Grid(false);
  Plot(1)->Plot_Initialize(std::vector<double>{5, 7, 9}, 3, 1, 0xFF);
  Vector->SetVisible(true);
  Orva_Curves[4].Channel = 2;
  Orva_Curves[4].Status = 0xFF;
  Orva_Curves[4].Nb_Values = 7;
  First_Orva_Curve[2] = 4;
  Nb_Curves_For_Channel[2] = 1;

  Kel_Plot_Init();

  EXPECT_EQ(Window_Color, 0x112233);
  for (int p = 1; p <= 3; ++p) {
    TKel_Plot* G = Plot(p);
    EXPECT_FALSE(G->Visible());
    EXPECT_EQ(G->Next_Free_Curve(), 1);
    EXPECT_EQ(G->Ref_Curve(), 1);
    EXPECT_TRUE(G->Persistence());
    EXPECT_TRUE(G->Show_X_Grid() && G->Show_Y_Grid() && G->Show_X_Value_Label() && G->Show_Y_Value_Label());
    EXPECT_EQ(G->Color_Ground(), 0x112233);
    EXPECT_EQ(G->Color_Axe(), 0x445566);
    EXPECT_EQ(G->Color_Text(), 0x778899);
    EXPECT_EQ(G->Font_Value()->Height(), -14);
    EXPECT_EQ(G->Font_Legende()->Height(), -14);
  }
  EXPECT_FALSE(Vector->Visible());
  EXPECT_EQ(Vector->Font_Label()->Height(), -20);
  EXPECT_EQ(Vector->Color_Ground(), 0x112233);
  EXPECT_EQ(Orva_Curves[4].Channel, 0);
  EXPECT_EQ(Orva_Curves[4].Status, 0u);
  EXPECT_EQ(Orva_Curves[4].Nb_Values, 7);  // the other fields keep their values
  EXPECT_EQ(First_Orva_Curve[2], 0);
  EXPECT_EQ(Nb_Curves_For_Channel[2], 0);
}

TEST_F(Plot_Setup_Test, Init_Computes_Axis_Tables) {
  Premier_Canal_mm = 10;
  Resolution_mm = 0.5;
  Nb_Gates = 4;
  Acqui_IQ_Nprf = 3;
  Doppler_Angle = 60;
  Kel_Init_Graph::Kel_Plot_Init();
  // Depths: (i - 1) x 0.5 + 10.
  EXPECT_EQ((std::vector<double>(Depths.begin() + 1, Depths.begin() + 5)), (std::vector<double>{10, 10.5, 11, 11.5}));
  EXPECT_EQ((std::vector<double>(Emi_Number.begin() + 1, Emi_Number.begin() + 4)), (std::vector<double>{1, 2, 3}));
  // Model 3010: (Idep_Tgc + k) x 0.5 / 500 kHz x 1500 m/s = (2 + k) x 1.5 mm.
  EXPECT_EQ(Depths_Tgc, (std::vector<double>{3.0, 4.5, 6.0}));
  // Custom range from gate 3: the depths of gates 3 and 4.
  EXPECT_EQ(Depths_Tgc_Custom[0], 11.0);
  EXPECT_EQ(Depths_Tgc_Custom[1], 11.5);
  // Spectrum: Vmax = 1500 x 10^6 / (4000 x 1000 x 4) = 93.75 mm/s, / cos 60° = 187.5;
  // five points from -187.5 to 187.5.
  const double Expected[] = {-187.5, -93.75, 0, 93.75, 187.5};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(FFT_Velocities[i], Expected[i - 1], 1e-9) << i;

  // Models 4000 and 5000 count the cells from the first gate: k x 1.5 + 10 mm. An
  // unknown angle code gives a still spectrum.
  Kel_Model = 5000;
  Scale_Angle = 1000;
  Nb_Tgc_Cells = 5;  // the table grows to the cell count
  Kel_Init_Graph::Kel_Plot_Init();
  EXPECT_EQ(Depths_Tgc, (std::vector<double>{10, 11.5, 13, 14.5, 16}));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(FFT_Velocities[i], 0.0);
}

}  // namespace
