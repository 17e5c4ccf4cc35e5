// Shared set-up of the beam-field tool tests: a fake operator window (panels, labels,
// slice list), scripted answers of the message panel, the tool started on an empty
// store, and helpers that measure a slice or lay slices straight into the store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tests/run_modes_checked.h"
#include "engine/Engine_Services.h"
#include "engine/Us_Field.h"
#include "state/Orva_Data.h"
#include "state/Services.h"

class Us_Field_Test : public testing::Test {
 protected:
  TRun_Modes_Kept Run_Modes;  // the run-wide modes, back as found
  void SetUp() override {
    using namespace Orva_Data;
    Services::Reset_All();
    Engine_Services::Reset_All();
    Us_Field::Reset_Window();
    Profil_Plot.fill(nullptr);
    Services::Info.Show_Info = [this](const std::string& T, const std::string& M1, const std::string&,
                                      const std::string&, const std::string&) {
      Messages.push_back(T + " | " + M1);
      if (Answers.empty()) return 1;
      const int A = Answers.front();
      Answers.pop_front();
      return A;
    };
    auto& W = Us_Field::Window;
    W.Show_Panel = [this](const String& N) { Panel_Log.push_back("show " + N); };
    W.Hide_Panel = [this](const String& N) { Panel_Log.push_back("hide " + N); };
    W.Show_Control = [this](const String& N, bool V) { Visible[N] = V; };
    W.Set_Caption = [this](const String& N, const String& T) { Captions[N] = T; };
    W.Set_Slice_List = [this](const std::vector<String>& L) {
      List = L;
      Selected = -1;
    };
    W.Select_Slice_Line = [this](int I) { Selected = I; };
    W.Btn_Show_Cursors_Off = [this] { Panel_Log.push_back("cursors off"); };

    Usf_Width = 200;
    Usf_Step = 50;
    Usf_Xorg = 1000;
    Usf_Yorg = 1000;
    Sound_Speed = 1480;
    Freq_AD = 40000;
    Nb_Gates_max = 1000;
    AD_Vmax = 2048;
    Module_Scale = 2048;
    Execution_Code = 0;
    ASSERT_EQ(Us_Field::Usf_Init(), 0);
    Messages.clear();
    Panel_Log.clear();
  }

  void TearDown() override {
    Orva_Data::Usf_Saved_Done = true;
    Us_Field::Usf_Exit();
    Us_Field::Reset_Window();
    Services::Reset_All();
    Engine_Services::Reset_All();
  }

  // ---- the store, word by word ----
  static std::int32_t Word(std::int64_t I) {
    std::int32_t V;
    std::memcpy(&V, Orva_Data::Ptr_Usf_Base + 4 * I, 4);
    return V;
  }
  static void Set_Word(std::int64_t I, std::int32_t V) { std::memcpy(Orva_Data::Ptr_Usf_Base + 4 * I, &V, 4); }
  // The words of the store up to and including its end marker.
  static std::vector<std::int32_t> Store_Words() {
    const int Used = Us_Field::Usf_Store_Used_Words();
    std::vector<std::int32_t> W;
    for (int i = 0; i <= Used; ++i) W.push_back(Word(i));
    return W;
  }

  // Lays a slice of depth Depth with width Width_6dB (1/100 mm) and the amplitudes
  // Amps (positions 0, 100, 200 ... 1/100 mm) at word At; writes the end marker
  // behind it and returns the word after the slice.
  static std::int64_t Put_Slice(std::int64_t At, int Depth, int Width_6dB, const std::vector<int>& Amps) {
    Set_Word(At, Depth);
    Set_Word(At + 1, static_cast<int>(Amps.size()));
    for (int k = 2; k < 16; ++k) Set_Word(At + k, 0);
    Set_Word(At + 9, Width_6dB);
    for (std::size_t i = 0; i < Amps.size(); ++i) {
      Set_Word(At + 16 + 2 * i, static_cast<int>(100 * i));
      Set_Word(At + 17 + 2 * i, Amps[i]);
    }
    const std::int64_t Next = At + 16 + 2 * static_cast<std::int64_t>(Amps.size());
    Set_Word(Next, -1);
    return Next;
  }

  // The operator measures a slice at Depth with the current width and step, the
  // amplitudes (uV) of its points given one by one.
  static void Measure_Slice(int Depth, const std::vector<double>& Amps) {
    Orva_Data::USF_Slice_Depth = Depth;
    Us_Field::Usf_Ini_Measure();
    ASSERT_EQ(Orva_Data::Usf_Slice_Nb_Couplets, static_cast<int>(Amps.size()));
    ASSERT_EQ(Us_Field::Usf_Add_Slice(), 0);
    for (const double A : Amps) {
      Us_Field::Usf_Amp[Us_Field::Usf_Cnt_Points + 1] = A;
      Us_Field::Usf_Add_Point();
    }
  }

  // Width and step of a scan of N points one millimetre apart.
  static void Scan_Of(int N) {
    Orva_Data::Usf_Step = 100;
    Orva_Data::Usf_Width = (N - 1) * 10;
  }

  std::vector<std::string> Messages;
  std::deque<int> Answers;  // answers of the message panel in turn (then 1, "Yes")
  std::vector<std::string> Panel_Log;
  std::map<std::string, bool> Visible;
  std::map<std::string, std::string> Captions;
  std::vector<std::string> List;
  int Selected = -1;
};
