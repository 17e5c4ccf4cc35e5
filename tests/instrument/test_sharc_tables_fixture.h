// Fixture of the DSP parameter-table tests: the state of a fresh installation of
// each model (the parameter defaults), the derived values the tables read
// set by hand, every channel's block stored from the current variables, and all
// gain codes 255 but for a few marked cells.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instrument/FTDI_USB.h"
#include "instrument/Sharc.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Services.h"

class Sharc_Tables_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Orva_Data::Para_Sharc_Table.fill(0);
    Orva_Data::Para_Sharc21489_Table.fill(0);
    Orva_Data::Orva_Curves[1].Kel_Plot = nullptr;
    Orva_Data::Orva_Cursors[1].No_Cursor = 0;
    // What the builders log is kept here, not written beside the program.
    Services::Reset_All();
    Services::Info.Err_Log = [this](int Code, const std::string& Text) {
      Log.push_back(Text);
      return Code;
    };
  }
  void TearDown() override { Services::Reset_All(); }

  std::vector<std::string> Log;  // error-log lines, in order

  // Model constants, defaults, hand-derived values, blocks of every channel.
  static void Set_Model_Defaults(int Model) {
    using namespace Orva_Data;
    Kel_Model = Model;
    Nb_Max_Channels = Model == 3000 ? 1 : Model == 3010 ? 10 : Model == 4000 ? 4 : 16;
    AD_Vmax = Model == 5000 ? 8192 : 2048;
    Nb_Max_Bytes_Tgc = 2048;
    Channels_Para_Fct.clear();
    Channels_Tgc.clear();
    Parameter::Size_Channel_Tables();  // at least 10 blocks, 16 on model 5000

    // Default parameters of a fresh installation of that model.
    Kel_Model_Connected = Kel_Model_Simul = Model;
    Parameter::Set_Default_Parameters_Fct();
    Div_Freq_AD = 34;  // set by the defaults on model 4000 only

    // Kept from the setting or set at start-up (explicit test values).
    Current_Channel = 1;
    IO_definition = 0x8101;
    KEL4000_DA_values = 0x00800080;
    KEL4000_Calib_Factor = 1234;
    Mpx5000_Mode_1 = 0;
    KEL5000_Group_Mode = {0, 0, 0, 0, 0};
    KEL5000_Mod_Fct2 = 0;
    Freq_Osc_DDS = Model == 5000 ? 180 : 0;
    Sound_Speed_Mode_Fct = 0;
    Sound_Speed_Nb_Tours = 5;
    Sound_Speed_Nb_Phases_Incr = 8;
    Sound_Speed_Fact_Amplitude = 3;
    MD_Indice_First_Gate_Tr1 = MD_Indice_First_Gate_Tr2 = MD_Indice_First_Gate_Tr3 = 31;
    std::memcpy(Pld_Hard_Signature.Pld_Version, "ZKRC-01", 7);  // fourth character "C": revision 2

    // Derived by the parameter derivation, set by hand: model 4000 emits at
    // 200000 div Div_Freq_Demod = 2000 kHz; A/D clock 6 MHz (first clock of
    // $280C0600), 400000 / 68 kHz (model 4000), 6.25 MHz (model 5000).
    if (Model == 4000) Freq_Emi = 2000;
    Freq_AD = Model == 4000 ? 400000.0 / 68 : Model == 5000 ? 6250.0 : 6000.0;
    Max_Profile_In_FiFo = 19;
    Indice_First_Gate_Min = 20;

    for (int Ch = 1; Ch <= Nb_Max_Channels; ++Ch) Parameter::Write_Para_Fct(Channels_Para_Fct, Ch);
    Channels_Tgc.assign(Channels_Tgc.size(), 255);
    // Channel 1, cells 0..3: 1, 2, 3, 4 -> word 0 = $04030201.
    for (int b = 0; b < 4; ++b) Channels_Tgc[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b + 1);
    // Channel 2, cells 2044..2047: $FF, 0, 0, $80 -> word 511 = $800000FF.
    Channels_Tgc[2048 + 2045] = 0;
    Channels_Tgc[2048 + 2046] = 0;
    Channels_Tgc[2048 + 2047] = 0x80;
  }

 public:
  static void Set_Slot(int Ch, int Slot, Integer V) {
    Orva_Data::Channels_Para_Fct[static_cast<std::size_t>((Ch - 1) * 256 + Slot)] = V;
  }


 protected:
  // Words First..First + Count - 1 of a 21262 table (element = word number).
  static std::vector<Integer> Elements(int First, int Count) {
    const auto& T = Orva_Data::Para_Sharc_Table;
    return {T.begin() + First, T.begin() + First + Count};
  }
  // Words k..k + Count - 1 (from 0) of a 2148x table.
  static std::vector<Integer> Words(int k, int Count) { return Elements(k + 1, Count); }
  static std::vector<Integer> Words21489(int k, int Count) {
    const auto& T = Orva_Data::Para_Sharc21489_Table;
    return {T.begin() + k + 1, T.begin() + k + 1 + Count};
  }
  static Integer Word(int k) { return Orva_Data::Para_Sharc_Table[static_cast<std::size_t>(k) + 1]; }
  static Integer Word21489(int k) { return Orva_Data::Para_Sharc21489_Table[static_cast<std::size_t>(k) + 1]; }
};
