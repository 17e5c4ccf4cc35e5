// The trigger, TGC and simulation panels end to end: the real operator window, the
// real engine in simulation mode and its run cycle; the operator's actions are
// scripted at the message-pump points of the acquisition.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <vector>

#include "end_to_end_fixture.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/StdCtrls.h"

namespace {

struct TTrigger_State {
  Integer Trigger_Mode, Pre, Wait, Nb, Seq, Io, Mpx;
  std::vector<Integer> Blocks;
  bool operator==(const TTrigger_State&) const = default;
};
TTrigger_State Trigger_State() {
  return {Trigger_Mode, Pre_Trigger_Nb_Profiles, Trigger_Wait_ms, Trigger_Nb_Profiles, Trigger_Nb_Sequences,
          IO_definition, Mpx_Mode, Channels_Para_Fct};
}

// Parameters > "Tigger parameters" (the menu's command 21), the trigger enabled and
// the counts changed, then Cancel: nothing of it stays. Again with Accept: the
// restart stores the counts and the trigger bits in the channel's block.
TEST_F(End_To_End, TriggerPanelCancelThenAccept) {
  TTrigger_State Before{};
  int Mark = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Before = Trigger_State();
        Mark = Restarts;
        Execution_Code = 21;  // the Parameters menu's "Tigger parameters"
        return true;
      },
      [&] {
        if (!Ctl("Pnl_Trigger")->Visible()) return false;
        Press_To("Btn_External_Trigger_Enabled", true);
        Type("Btn_Trigger_PreTrig", 6);
        Type("Btn_Trigger_Nb_Profiles", 40);
        Type("Btn_Trigger_Nb_Sequences", 4);
        Press("Btn_Pnl_Trigger_Cancel");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_TRUE(Trigger_State() == Before);
        EXPECT_EQ(Trigger_Mode, Before.Trigger_Mode);
        EXPECT_EQ(IO_definition, Before.Io);
        EXPECT_EQ(Mpx_Mode, Before.Mpx);
        Mark = Restarts;
        Execution_Code = 21;
        return true;
      },
      [&] {
        if (!Ctl("Pnl_Trigger")->Visible()) return false;
        Press_To("Btn_External_Trigger_Enabled", true);
        Press("Btn_Trigger_BNC_Low");
        Press_To("Btn_Trigger_Keep_All_Profiles", true);
        Press_To("Btn_Trigger_Auto_Record", true);
        Type("Btn_Trigger_Wait", 25);
        Type("Btn_Trigger_Nb_Profiles", 40);
        Type("Btn_Trigger_Nb_Sequences", 4);
        Type("Btn_Trigger_PreTrig", 6);
        Press("Btn_Pnl_Trigger_Accept");
        return true;
      },
      [&] {
        if (Restarts <= Mark || Initialize_In_Progress) return false;
        const Integer* B = &Channels_Para_Fct[static_cast<std::size_t>((Current_Channel - 1) * 256)];
        EXPECT_EQ(B[35], 6);
        EXPECT_EQ(B[47], 25);
        EXPECT_EQ(B[48], 40);
        EXPECT_EQ(B[49], 4);
        EXPECT_EQ(B[34] & 0x36, 0x36);  // enabled, low level, keep all, auto record
        return true;
      },
  };
  Run();
}

const char* const Menu_Buttons[] = {"Btn_Menu_File",   "Btn_Menu_Preferences", "Btn_Menu_Parameters", "Btn_Menu_Compute",
                                    "Btn_Menu_Cursors", "Btn_Menu_Filters",     "Btn_Menu_Mpx",        "Btn_Menu_VIZ_MD",
                                    "Btn_Menu_Simul",   "Btn_Menu_Display",     "Btn_Menu_Tools"};

// "Define TGC", then a start gain of -20 dB: one restart with the code 64 and every
// menu button disabled; Cancel gives back the gain rows byte for byte, the mode and
// the measured-data mode, and the menus.
TEST_F(End_To_End, TgcDefinitionStartGainThenCancel) {
  std::vector<std::uint8_t> Rows;
  Integer Mode = 0, Md = 0;
  int Mark = 0;
  auto Menus_Disabled = [this](bool Want) {
    for (const char* N : Menu_Buttons)
      if (Btn(N)->Disabled() != Want) return false;
    return true;
  };
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Rows = Channels_Tgc;
        Mode = Tgc_Mode;
        Md = Measured_Data;
        EXPECT_TRUE(Menus_Disabled(false));
        Mark = Restarts;
        Press("Btn_Tgc_Define");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Measured_Data, 35);
        EXPECT_TRUE(Ctl("Pnl_Tgc")->Visible());
        EXPECT_TRUE(Menus_Disabled(true));
        if (Tgc_Mode == 3) Tgc_Mode = 0;  // the start gain, not a custom cell
        Mark = Restarts;
        Type("Btn_Tgc_Start", -20);
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Restarts, Mark + 1);
        EXPECT_EQ(Tgc_Start, 64);
        EXPECT_TRUE(Menus_Disabled(true));
        Mark = Restarts;
        Press("Btn_Pnl_Tgc_Cancel");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Channels_Tgc, Rows);
        EXPECT_EQ(Tgc_Mode, Mode);
        EXPECT_EQ(Measured_Data, Md);
        EXPECT_FALSE(Ctl("Pnl_Tgc")->Visible());
        EXPECT_TRUE(Menus_Disabled(false));
        return true;
      },
  };
  Run();
}

// Simulation menu: channel 3, no noise, 100 mm/s. The emulation synthesises
// f = Round(100 x (2 x Freq_Emi) x Cos_AngKel / Sound_Speed) Hz (541 Hz at 4000 kHz,
// 0 degrees, 1480 m/s), and the next flat profile reads the velocity of that
// frequency, f x Sound_Speed / (2 x Freq_Emi x Cos_AngKel), within one velocity code.
TEST_F(End_To_End, SimulatedVelocityOfChannel3) {
  int Mark = 0;
  double Want = 0;
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Press("Btn_Simul_Ch3");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Current_Channel, 3);
        EXPECT_EQ(Sim_Ch, 3);
        Mark = Restarts;
        Press("Btn_Simul_Flat_Pro");
        Type("Btn_Simul_IQ_Noise", 100);
        Type("Btn_Simul_Fkel", 100);
        const double f = std::nearbyint(100 * ((2 * Freq_Emi) * Cos_AngKel) / Sound_Speed);
        EXPECT_EQ(Sharc_Simul_Fkel[3] & 0xFFFF, static_cast<Integer>(f));
        Want = f * Sound_Speed / (2 * Freq_Emi * Cos_AngKel);
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark)) return false;
        EXPECT_EQ(Measured_Data, 0);
        const TOrva_Curves& V = Orva_Curves[1];
        EXPECT_GT(V.Nb_Values, 10);
        for (int g = 1; g <= V.Nb_Values; ++g)
          EXPECT_NEAR(V.Y[static_cast<std::size_t>(g)], Want, std::fabs(Coded_Value_To_Velocity)) << "gate " << g;
        return true;
      },
  };
  Run();
}

// Tools > "Acquire raw data" and "Execute" on the smallest window (1335 x 730 client)
// beside the fast-access panel, then the window resized to 1920 x 1181 and back: at each
// size the raw-IQ plot lies between the fast-access panel and the window's right edge,
// above the status bar, and every depth label, centred on its grid line, is whole
// inside the window.
TEST_F(End_To_End, RawIQPlotInsideTheWindowAtBothSizes) {
  int Mark = 0, Width_Before = 0;
  auto Size_To = [this](int W, int H) {
    const TRect R = Form->ClientBounds();
    Form->SetClientBounds(TRect(R.Left, R.Top, R.Left + W, R.Top + H));
  };
  auto Check = [this](int W) {
    TKel_Plot* G = Profil_Plot[1];
    TControl* Fast = Ctl("Pnl_Fast_Access_Para");
    TControl* Status = Ctl("Pnl_Status");
    ASSERT_TRUE(G && Fast && Status);
    ASSERT_EQ(Form->ClientWidth(), W);
    EXPECT_TRUE(G->Visible()) << W;
    EXPECT_TRUE(Fast->Visible()) << W;
    EXPECT_GE(G->Left(), Fast->Left() + Fast->Width()) << W;
    EXPECT_LE(G->Left() + G->Width(), W) << W;
    EXPECT_LE(G->Top() + G->Height(), Status->Top()) << W;
    TCanvas* C = G->Canvas();
    C->Font()->Assign(*G->Font_Value());
    ASSERT_GE(G->NTics_X(), 2) << W;
    for (int i = 1; i <= G->NTics_X(); ++i) {
      const int w = C->TextWidth(FloatToStrF(G->Vtic_X(i), ffFixed, 10, G->Ndigits_X()));
      const int From = G->Left() + G->X_Grid(i) - w / 2;
      EXPECT_GE(From, G->Left()) << W << " label " << i;
      EXPECT_LE(From + w, W) << W << " label " << i;
    }
  };
  // The plot laid out again for the window's width W, still in the raw-IQ view; then
  // the window resized to the next size, if any.
  auto Laid_Out_Again = [&](int W, int Next_W, int Next_H) -> std::function<bool()> {
    return [&, W, Next_W, Next_H] {
      if (Profil_Plot[1]->Width() == Width_Before || !Inside_Run_Acquisition) return false;
      EXPECT_EQ(Measured_Data, 29);
      Check(W);
      Width_Before = Profil_Plot[1]->Width();
      if (Next_W > 0) Size_To(Next_W, Next_H);
      return true;
    };
  };
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Display_Info_Byte |= 4;  // the fast-access panel shown
        if (Assisted_Mode) Press("Btn_Assisted_Mode");
        Size_To(1335, 730);
        Execution_Code = 2;  // laid out again with the panel, whatever the resize posted
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Assisted_Mode) return false;
        Mark = Restarts;
        Press("Btn_Acquire_IQ");
        return true;
      },
      [&] {
        if (!Ctl("Pnl_Acqui_IQ")->Visible()) return false;
        Mark = Restarts;
        Press("Btn_Acqui_IQ_Execute");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Measured_Data != 29) return false;
        Check(1335);
        Width_Before = Profil_Plot[1]->Width();
        Size_To(1920, 1181);
        return true;
      },
      Laid_Out_Again(1920, 1335, 730),
      Laid_Out_Again(1335, 0, 0),
  };
  Run();
}

// "Define TGC", mode "Custom": the gain range is drawn (yellow, curve 2 of the first
// plot) exactly between its two cursors: its first point in the column of the start
// cursor, its last in that of the end cursor. The start cursor is red and the end
// cursor blue, and so are the frames of their read-outs.
TEST_F(End_To_End, TgcCustomRangeBetweenItsCursorsInTheirColours) {
  int Mark = 0;
  constexpr TColor Red = 0x000000FF, Blue = 0x00FF0000;
  auto Slot_Cursor = [](int Slot) -> const Kel_Plot::TCursor* {
    const TOrva_Cursors& C = Orva_Cursors[static_cast<std::size_t>(Slot)];
    if (C.Orva_Curve != 1 || C.No_Cursor < 1 || Profil_Plot[1] == nullptr) return nullptr;
    return &Profil_Plot[1]->Cursors[static_cast<std::size_t>(C.No_Cursor)];
  };
  Steps = {
      [&] {
        if (!Acquiring_Since(0)) return false;
        Mark = Restarts;
        Press("Btn_Tgc_Define");
        return true;
      },
      [&] {
        if (!Acquiring_Since(Mark) || Measured_Data != 35) return false;
        Mark = Restarts;
        auto* C = dynamic_cast<TComboBox*>(Ctl("Combo_Tgc_Mode"));
        EXPECT_NE(C, nullptr);
        if (C == nullptr) return true;
        C->SetItemIndex(3);
        C->OnChange(C);
        return true;
      },
      [&] {
        const Kel_Plot::TCursor *From = Slot_Cursor(1), *To = Slot_Cursor(2);
        if (!Acquiring_Since(Mark) || Tgc_Mode != 3 || !From || !To || !From->Plotted || !To->Plotted ||
            !Profil_Plot[1]->XY_Curves[2].Plotted)
          return false;
        const auto& Range = Profil_Plot[1]->XY_Curves[2];
        EXPECT_EQ(From->Color, Red);
        EXPECT_EQ(To->Color, Blue);
        EXPECT_EQ(From->On_Gate, Tgc_Custom_Gate_From);
        EXPECT_EQ(To->On_Gate, Tgc_Custom_Gate_To);
        EXPECT_EQ(Range.Nb_Points, Tgc_Custom_Nb_Gates);
        EXPECT_EQ(Range.XY_Pixels[1].X, From->Xpixel);
        EXPECT_EQ(Range.XY_Pixels[static_cast<std::size_t>(std::max(Range.Nb_Points, 1))].X, To->Xpixel);
        for (auto [Slot, Colour] : {std::pair{1, Red}, {2, Blue}}) {
          auto* Frame = dynamic_cast<TNy_Panel*>(Ctl("Pnl_Cursor" + IntToStr(Slot) + "_Values"));
          EXPECT_EQ(Frame ? Frame->Color_Cadre() : TColor(0), Colour) << "read-out " << Slot;
        }
        Mark = Restarts;
        Press("Btn_Pnl_Tgc_Cancel");
        return true;
      },
      [&] { return Acquiring_Since(Mark); },
  };
  Run();
}

}  // namespace
