// Custom TGC end to end on the virtual instruments: the operator picks the "Custom"
// TGC mode, a gain range bounded by gates 20 and 30, and types a gain; after the
// restart the gains the instrument received carry that gain in the bytes the model's
// gain row uses for the range's cells. Models 3000/3010 hold cell c in byte c of the
// row the board's TGC memory receives; model 4000 in byte c - 1 of the channel's row
// of gain codes sent in the DSP table (four codes a word, from word 104 on, 512
// words a channel).
#include "tests/window/virtual_run_fixture.h"

namespace {

using namespace Orva_Data;
// 20 dB is code Round((20 + 40) x 127.5 / 40) = Round(191.25) = 191.
constexpr int Gain_dB = 20;
constexpr std::uint8_t Gain_Code = 191;
constexpr std::uint8_t Before = 7;

class Tgc_Custom_End_To_End : public Virtual_Run_Fixture {
 protected:
  std::vector<std::uint8_t> Sent_Row() const;
  void Custom_Range_Reaches_The_Instrument(int Shift);
};

// The gain row the instrument received for the current channel.
std::vector<std::uint8_t> Tgc_Custom_End_To_End::Sent_Row() const {
  if (Bridge) {
    const auto& W = Bridge->A->Boot().Parameters;
    std::vector<std::uint8_t> Row;
    const std::size_t First = 104 + 512 * static_cast<std::size_t>(Current_Channel - 1);
    for (std::size_t i = First; i < First + 512 && i < W.size(); ++i)
      for (int b = 0; b < 4; ++b) Row.push_back(static_cast<std::uint8_t>(W[i] >> (8 * b)));
    return Row;
  }
  const D2xx::TBytes& Tgc = Board->Tgc(Current_Channel - 1);
  return {Tgc.begin(), Tgc.end()};
}

void Tgc_Custom_End_To_End::Custom_Range_Reaches_The_Instrument(int Shift) {
  int Mark = 0;
  Steps = {
      [&, this] {
        if (!Acquiring_Since(0)) return false;
        // An earlier custom table, then the range's gates and the "Custom" mode.
        std::fill_n(Channels_Tgc.begin() + (Current_Channel - 1) * Nb_Max_Bytes_Tgc, Nb_Max_Bytes_Tgc, Before);
        Tgc_Custom_Gate_From = 20;
        Tgc_Custom_Gate_To = 30;
        Mark = Restarts;
        auto* C = Get<TComboBox>("Combo_Tgc_Mode");
        C->SetItemIndex(3);
        C->OnChange(C);
        EXPECT_EQ(Tgc_Mode, 3);
        return true;
      },
      [&, this] {
        if (!Acquiring_Since(Mark)) return false;
        Mark = Restarts;
        Type("Btn_Tgc_Start", Gain_dB);
        EXPECT_EQ(Tgc_Cell, Gain_Code);
        return true;
      },
      [&, this] {
        if (!Acquiring_Since(Mark)) return false;
        const std::vector<std::uint8_t> Row = Sent_Row();
        const int From = Tgc_Custom_Cell_From, To = Tgc_Custom_Cell_To;
        EXPECT_GE(From, 2);
        EXPECT_LE(From, To);
        EXPECT_LT(To + 1, static_cast<int>(Row.size()));
        if (From < 2 || To + 1 >= static_cast<int>(Row.size())) return true;
        for (int b = From - Shift - 1; b <= To - Shift + 1; ++b)
          EXPECT_EQ(Row[static_cast<std::size_t>(b)], b >= From - Shift && b <= To - Shift ? Gain_Code : Before)
              << "byte " << b << " of the range of cells " << From << " to " << To;
        return true;
      }};
  Run();
}

TEST_F(Tgc_Custom_End_To_End, Model3010HoldsCellCInByteC) { Custom_Range_Reaches_The_Instrument(0); }

TEST_F(Tgc_Custom_End_To_End, Model4000HoldsCellCInByteCMinusOne) {
  Model = 4000;
  Custom_Range_Reaches_The_Instrument(1);
}

}  // namespace
