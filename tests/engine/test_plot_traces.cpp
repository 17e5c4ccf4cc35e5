// Time-trace set-ups (cursors, buffers sized from plot 2's axis, bounded writes) and
// the beam-field plots.
#include <cmath>

#include "platform/win/Windows.h"
#include "test_graph_support.h"

using namespace Kel_Init_Graph;
using namespace Orva_Data;

namespace {

using Plot_Traces = Graph_Test;

TEST_F(Plot_Traces, Velocity_Trace_Follows_One_Cursor_Pulled_Back_Within_The_Gates) {
  const struct {
    int Alias_1, Alias_2, Record;
  } Records[] = {{0, 2, 1}, {1, 2, 2}, {1, 0, 3}};  // de-aliasing: corrected shown, else reference
  for (const auto& K : Records) {
    Aliasing_Ctrl_1 = K.Alias_1;
    Aliasing_Ctrl_2 = K.Alias_2;
    Nb_Gates = 30;
    Cursor_On_Gate[1] = 40;
    Calls.clear();
    Ini_Plot_Line_Vt(1);
    EXPECT_EQ(Cursor_On_Gate[1], 30);
    EXPECT_TRUE(Show_Cursors);
    EXPECT_EQ(Calls, (std::vector<std::string>{"Remove_All_Cursors", "Add_Cursor " + std::to_string(K.Record) + " 30"}));
  }
  // The cursor stays on gate 30 afterwards; a gate below 1 from a file goes to gate 1.
  Ini_Plot_Line_Vt(1);
  EXPECT_EQ(Cursor_On_Gate[1], 30);
  Cursor_On_Gate[1] = -3;
  Ini_Plot_Line_Vt(1);
  EXPECT_EQ(Cursor_On_Gate[1], 1);
  Calls.clear();
  Ini_Plot_Line_Vt(5);  // no such slot
  EXPECT_TRUE(Calls.empty());
}

TEST_F(Plot_Traces, Flow_Trace_Places_Two_Cursors_Around_A_Section) {
  const struct {
    int Gates, G1, G2, Want1, Want2;
  } Cases[] = {
      {30, 20, 10, 10, 20},  // reversed: one and two thirds
      {30, 12, 13, 12, 13},  // kept
      {30, 45, 50, 10, 20},  // both beyond: pulled back to 30, 30, then reset
      {30, 7, 7, 10, 20},    // empty
      {2, 0, 0, 1, 2},       // fewer than three gates: gate 1 to the next gate
      {1, 1, 1, 1, 1},
  };
  for (const auto& K : Cases) {
    Nb_Gates = K.Gates;
    Cursor_On_Gate[1] = K.G1;
    Cursor_On_Gate[2] = K.G2;
    Calls.clear();
    Ini_Plot_Line_Flow(1);
    EXPECT_EQ(Cursor_On_Gate[1], K.Want1) << K.Gates << " " << K.G1 << " " << K.G2;
    EXPECT_EQ(Cursor_On_Gate[2], K.Want2) << K.Gates << " " << K.G1 << " " << K.G2;
    EXPECT_EQ(Calls, (std::vector<std::string>{"Remove_All_Cursors", "Add_Cursor 1 " + std::to_string(K.Want1),
                                               "Add_Cursor 1 " + std::to_string(K.Want2)}));
  }
}

TEST_F(Plot_Traces, Buffers_Are_Sized_From_Plot_2_And_Start_Afresh) {
  const std::uint64_t Reserved_Before = VirtualAllocReserved();
  Plot(2)->Resize();
  const int Lg = Plot(2)->Lg_Axe_X();
  ASSERT_GT(Lg, 0);
  Ft_Nb_Draw = 5;
  Ft_Nb_Erase = 3;
  Xt_Ofs = 1234.5;
  Ini_Plot_Line_Vt(1);
  EXPECT_EQ(Ft_Capacity(1), Lg);
  EXPECT_EQ(Ft_Buffer_Bytes[1], 4 * Lg);
  ASSERT_NE(Ptr_Draw_Base[1], nullptr);
  ASSERT_NE(Ptr_Erase_Base[1], nullptr);
  EXPECT_EQ(Ptr_Draw[1], Ptr_Draw_Base[1]);
  EXPECT_EQ(Ptr_Erase[1], Ptr_Erase_Base[1]);
  EXPECT_EQ(Ft_Nb_Draw, 0);
  EXPECT_EQ(Ft_Nb_Erase, 0);
  EXPECT_EQ(Xt_Ofs, 0);

  // The window grew between two trace starts: the new buffers have the new width,
  // the old pair is released.
  Plot(2)->SetBounds(0, 0, 700, 300);
  Plot(2)->Resize();
  const int Lg2 = Plot(2)->Lg_Axe_X();
  ASSERT_GT(Lg2, Lg);
  Ini_Plot_Line_Flow(1);
  EXPECT_EQ(Ft_Capacity(1), Lg2);
  Release_All_Ft_Buffers();
  EXPECT_EQ(VirtualAllocReserved(), Reserved_Before);
  EXPECT_EQ(Ptr_Draw_Base[1], nullptr);
  EXPECT_EQ(Ft_Capacity(1), 0);

  // No axis to trace on: no buffers, and nothing can be written.
  Plot(2)->SetBounds(0, 0, 10, 10);
  Plot(2)->Resize();
  ASSERT_LE(Plot(2)->Lg_Axe_X(), 0);
  Ini_Plot_Line_Vt(1);
  EXPECT_EQ(Ft_Capacity(1), 0);
  EXPECT_EQ(Ptr_Draw[1], nullptr);
  EXPECT_FALSE(Ft_Write_Point(1, Ptr_Draw[1], 1, 1));
  Profil_Plot[2] = nullptr;
  Ini_Plot_Line_Flow(1);
  EXPECT_EQ(Ft_Capacity(1), 0);
}

TEST_F(Plot_Traces, Every_Write_Stays_Within_The_Buffers) {
  Plot(2)->Resize();
  Ini_Plot_Line_Vt(1);
  const int Cap = Ft_Capacity(1);
  ASSERT_GT(Cap, 0);
  // A sweep that runs past the end of its list (more points than pixel columns).
  int Written = 0;
  std::uint8_t* P = Ptr_Draw_Base[1];
  for (int i = 0; i < Cap + 10; ++i, P += Ft_Point_Bytes) Written += Ft_Write_Point(1, P, i, 100) ? 1 : 0;
  EXPECT_EQ(Written, Cap);
  int X = -1, Y = -1;
  EXPECT_TRUE(Ft_Read_Point(1, Ptr_Draw_Base[1] + 4 * (Cap - 1), X, Y));
  EXPECT_EQ(X, Cap - 1);
  EXPECT_EQ(Y, 100);
  EXPECT_FALSE(Ft_Read_Point(1, Ptr_Draw_Base[1] + 4 * Cap, X, Y));
  // The lists swap roles during a sweep: both are writable, nothing else is.
  EXPECT_TRUE(Ft_Write_Point(1, Ptr_Erase_Base[1], 3, 4));
  EXPECT_FALSE(Ft_Write_Point(1, Ptr_Erase_Base[1] - 4, 3, 4));
  EXPECT_FALSE(Ft_Write_Point(1, Ptr_Draw_Base[1] + 2, 3, 4));  // not on a point
  EXPECT_FALSE(Ft_Write_Point(1, nullptr, 3, 4));
  EXPECT_FALSE(Ft_Write_Point(2, Ptr_Draw_Base[1], 3, 4));  // slot 2 has no buffers
  EXPECT_FALSE(Ft_Write_Point(0, Ptr_Draw_Base[1], 3, 4));
  // Pixels are 16-bit words: held within 0..65535.
  ASSERT_TRUE(Ft_Write_Point(1, Ptr_Draw_Base[1], -5, 70000));
  ASSERT_TRUE(Ft_Read_Point(1, Ptr_Draw_Base[1], X, Y));
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 65535);
}

class Beam_Field_Plots : public Graph_Test {
 protected:
  void SetUp() override {
    Graph_Test::SetUp();
    Measured_Data = 6;
    for (int i = 1; i <= 21; ++i) Usf_Xpos[i] = -10.0 + (i - 1);  // -10 .. +10 mm
    Usf_Slice_Nb_Couplets = 21;
    // Channel 1 filters its curves with a moving average over 4 profiles.
    Channels_Para_Fct.assign(Para_Block_Size, 0);
    Channels_Para_Fct[13] = 10;
    Channels_Para_Fct[36] = 1;
    Channels_Para_Fct[37] = 4;
    Engine_Services::Links.Usf_Compute_Div = [this] {
      Calls.push_back("Usf_Compute_Div");
      Ref(1).Vmin_X = -5;
      Ref(1).Range_X = 10;
      Ref(1).Vmin_Y = 0;
      Ref(1).Range_Y = 100;
    };
    Engine_Services::Links.Usf_Compute_Attenuation = [this] { Calls.push_back("Usf_Compute_Attenuation"); };
  }
  std::int32_t Store_Word = -1;  // first word of the slice store
};

TEST_F(Beam_Field_Plots, Slice_Set_Up_Shows_The_Echo_Profile) {
  for (int Info : {0, 4}) {  // without and with the fast-access panel
    Display_Info_Byte = Info;
    Calls.clear();
    Ini_Plot_Usf();
    // 600 high below row 50; with the panel, 200 narrower and starting right of it.
    const int W = Info ? 1000 - 200 : 1000;
    EXPECT_EQ(Plot(1)->Left(), Info ? 210 : 10);
    EXPECT_EQ(Plot(1)->Top(), 60);
    EXPECT_EQ(Plot(1)->Width(), W / 2 - 20);
    EXPECT_EQ(Plot(1)->Height(), 580);
    EXPECT_EQ(Plot(1)->Nb_Tics_X(), 4);
    EXPECT_EQ(Plot(1)->Nb_Tics_Y(), 8);
  }
  EXPECT_TRUE(Plot(1)->Visible());
  EXPECT_FALSE(Plot(2)->Visible());
  EXPECT_FALSE(Plot(1)->Movable_X_Scale());
  EXPECT_EQ(Ref(1).Vmin_X, 5);
  EXPECT_EQ(Ref(1).Range_X, 18);
  EXPECT_EQ(Ref(1).Legende_X, "Depth mm");
  EXPECT_EQ(Ref(1).Legende_Y, "Echo amplitude");
  EXPECT_EQ(Ref(1).Vmin_Y, 0);
  EXPECT_EQ(Ref(1).Range_Y, 1024);
  const TOrva_Curves& R1 = Orva_Curves[1];
  EXPECT_EQ(R1.Nb_Values, 10);
  EXPECT_EQ(R1.Kel_Plot, Plot(1));
  EXPECT_EQ(R1.Color, Color_Channel[1]);
  EXPECT_EQ(R1.Status & 3u, 3u);
  EXPECT_TRUE(R1.Status & Filters::St_MA);  // channel 1's filter attached
  // The live echo profile is drawn on plot 1 in channel 1's colour.
  std::vector<double> Echo(10, 512.0);
  Write_Orva_Curve(1, Echo);
  Redraw_Orva_Curves();
  const auto& C = Plot(1)->XY_Curves[R1.No_Curve_Kel_Plot];
  EXPECT_EQ(C.XY_Pixels[5].Y, Plot(1)->Yorg() - static_cast<int>(std::nearbyint(Plot(1)->Lg_Axe_Y() * 0.5)));
  EXPECT_EQ(Plot(1)->Canvas()->Pixel(C.XY_Pixels[5].X, C.XY_Pixels[5].Y), Color_Channel[1]);
}

TEST_F(Beam_Field_Plots, Acquiring_A_Slice_Adds_The_Lateral_Profile_Beside) {
  Display_Info_Byte = 4;  // ignored from mode 1 on
  Usf_Mode = 1;
  Ini_Plot_Usf();
  EXPECT_EQ(Plot(1)->Left(), 10);
  EXPECT_EQ(Plot(1)->Width(), 480);
  EXPECT_EQ(Plot(2)->Left(), 10 + 480 + 20);
  EXPECT_EQ(Plot(2)->Top(), 60);
  EXPECT_EQ(Plot(2)->Width(), 480);
  EXPECT_EQ(Plot(2)->Height(), 580);
  EXPECT_TRUE(Plot(2)->Visible());
  EXPECT_EQ(Ref(2).Vmin_X, -10);
  EXPECT_EQ(Ref(2).Range_X, 20);
  EXPECT_EQ(Ref(2).Vmin_Y, 0);
  EXPECT_EQ(Ref(2).Range_Y, 1);
  EXPECT_EQ(Ref(2).Legende_X, "");
  EXPECT_EQ(Ref(2).Legende_Y, "");
  const TOrva_Curves& R2 = Orva_Curves[2];
  EXPECT_EQ(R2.Nb_Values, 21);
  EXPECT_EQ(R2.Kel_Plot, Plot(2));
  EXPECT_EQ(R2.Color, Color_Channel[2]);
  // Declared with the slice's point count, but no point drawn yet.
  EXPECT_EQ(Plot(2)->XY_Curves[R2.No_Curve_Kel_Plot].Nb_Points, 0);
  EXPECT_TRUE(Orva_Curves[1].Status & Filters::St_MA);
  EXPECT_TRUE(R2.Status & Filters::St_MA);

  // A slice count beyond the tables is cut to them; positions that are not numbers
  // do not reach the plot.
  Usf_Slice_Nb_Couplets = 50000;
  Usf_Xpos[1] = std::nan("");
  Ini_Plot_Usf();
  EXPECT_EQ(Orva_Curves[2].Nb_Values, 2048);
  EXPECT_TRUE(std::isfinite(Ref(2).Vmin_X));
  EXPECT_TRUE(std::isfinite(Ref(2).Range_X));
}

// "Add slice" pressed while the slices are shown: the echo profile of the slice being
// measured is drawn over depth, whatever legend the slices view left on plot 1.
TEST_F(Beam_Field_Plots, Acquiring_A_Slice_From_The_Slices_View_Labels_The_Depth) {
  for (const char* Left : {"Width(-6dB) mm", "Depth mm"}) {
    Ref(1).Legende_X = Left;
    Usf_Mode = 1;
    Ini_Plot_Usf();
    EXPECT_EQ(Ref(1).Legende_X, "Depth mm") << Left;
    EXPECT_EQ(Ref(1).Legende_Y, "Echo amplitude");
  }
}

TEST_F(Beam_Field_Plots, Slices_Shown_Or_Hidden_By_The_Store) {
  Usf_Mode = 2;
  Ptr_Usf_Slice = reinterpret_cast<std::uint8_t*>(&Store_Word);
  Ini_Plot_Usf();  // empty store
  EXPECT_FALSE(Plot(1)->Visible());
  EXPECT_FALSE(Plot(2)->Visible());
  Store_Word = 50;  // a slice at 50 mm
  Ini_Plot_Usf();
  EXPECT_TRUE(Plot(1)->Visible());
  EXPECT_FALSE(Plot(2)->Visible());
  EXPECT_EQ(Ref(1).Legende_X, "Width(-6dB) mm");
  EXPECT_EQ(Ref(1).Vmin_X, -10);
  EXPECT_EQ(Ref(1).Range_X, 20);
  EXPECT_EQ(Orva_Curves[1].Nb_Values, 21);
  EXPECT_EQ(Plot(1)->XY_Curves[Orva_Curves[1].No_Curve_Kel_Plot].Nb_Points, 21);
}

TEST_F(Beam_Field_Plots, Divergence_And_Attenuation) {
  Usf_Nb_Coupes = 4;
  for (int i = 1; i <= 4; ++i) {
    Usf_Xpos[i] = i;
    Usf_Xpos_Inv[i] = -i;
  }
  Orva_Curves[1].Color = 0x00AA00;
  Usf_Mode = 3;
  Ini_Plot_Usf();
  EXPECT_EQ(Calls, std::vector<std::string>{"Usf_Compute_Div"});
  EXPECT_EQ(Ref(1).Legende_X, "Width(-6dB) [mm]");
  EXPECT_EQ(Ref(1).Legende_Y, "Depth [mm]");
  EXPECT_FALSE(Plot(1)->Active_Y_Arrows());
  EXPECT_FALSE(Plot(2)->Visible());
  // Right and left half-widths over -5 .. +5 mm: column = nearest(Lg x (x + 5) / 10) + Xorg.
  const int Lg = Plot(1)->Lg_Axe_X(), Xorg = Plot(1)->Xorg();
  for (int c = 1; c <= 2; ++c) {
    const auto& C = Plot(1)->XY_Curves[c];
    EXPECT_EQ(C.Nb_Points, 4);
    EXPECT_EQ(C.Color, 0x00AA00);
    const double x = (c == 1) ? 4 : -4;
    EXPECT_EQ(C.XY_Pixels[4].X, static_cast<int>(std::nearbyint(Lg * (x + 5) / 10)) + Xorg);
  }
  Calls.clear();
  Plot(1)->XY_Curves[2].Nb_Points = 0;
  Usf_Mode = 4;
  Ini_Plot_Usf();
  EXPECT_EQ(Calls, std::vector<std::string>{"Usf_Compute_Attenuation"});
  EXPECT_EQ(Ref(1).Legende_X, "Attenuation [dB]");
  EXPECT_EQ(Plot(1)->XY_Curves[2].Nb_Points, 0);  // one curve only

  // Another mode: nothing changes.
  Usf_Mode = 7;
  Plot(1)->SetBounds(1, 2, 30, 40);
  Ini_Plot_Usf();
  EXPECT_EQ(Plot(1)->Left(), 1);
  EXPECT_EQ(Plot(1)->Width(), 30);
}

// The computations count the slices (Usf_Nb_Coupes) and fill the arrays; the curves
// take the count they leave, not the one of an earlier view: a first divergence view
// after the tool starts (count 0 before it), and a view after a slice was added.
TEST_F(Beam_Field_Plots, Divergence_And_Attenuation_Curves_Take_The_Count_Just_Computed) {
  int Slices = 3;
  const auto Fill = [&Slices] {
    Usf_Nb_Coupes = Slices;
    for (int i = 1; i <= Slices; ++i) {
      Usf_Xpos[i] = 0.5 * i;
      Usf_Xpos_Inv[i] = -0.5 * i;
    }
  };
  Engine_Services::Links.Usf_Compute_Div = [this, Fill] {
    Fill();
    Ref(1).Vmin_X = -5;
    Ref(1).Range_X = 10;
    Ref(1).Vmin_Y = 0;
    Ref(1).Range_Y = 100;
  };
  Engine_Services::Links.Usf_Compute_Attenuation = [this, Fill] {
    Fill();
    Ref(1).Vmin_X = 0;
    Ref(1).Range_X = 5;
  };
  const struct {
    int Mode, Before, Slices, Curves;
  } Cases[] = {{3, 0, 3, 2}, {3, 3, 4, 2}, {3, 4, 2, 2}, {4, 0, 3, 1}, {4, 2, 5, 1}};
  for (const auto& C : Cases) {
    for (int c = 1; c <= 2; ++c) Plot(1)->XY_Curves[c].Nb_Points = 0;
    Usf_Nb_Coupes = C.Before;
    Slices = C.Slices;
    Usf_Mode = C.Mode;
    Ini_Plot_Usf();
    for (int c = 1; c <= C.Curves; ++c)
      EXPECT_EQ(Plot(1)->XY_Curves[c].Nb_Points, C.Slices) << "mode " << C.Mode << " from " << C.Before << ", curve " << c;
  }
}

}  // namespace
