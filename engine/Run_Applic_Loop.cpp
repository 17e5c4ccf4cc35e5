// Run_Applic: the measurement loop (Run_Acquisition) and the last good parameter set.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/Engine_Services.h"
#include "engine/Kel_Init.h"
#include "engine/Run_Applic.h"
#include "engine/Kel_Init_Graph.h"
#include "engine/Run_Applic_Loop.h"
#include "engine/Run_Applic_Uti_Step.h"
#include "engine/Settings_Fallback.h"
#include "engine/Window_Controls.h"
#include "instrument/Sharc.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_MathCompo.h"
#include "pack/Ny_Sliding_Bar.h"
#include "pack/Ny_Timer.h"
#include "pack/Ny_Value_Button.h"
#include "pack/vector_plot.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Parameter.h"
#include "state/Profile_Record.h"
#include "state/Services.h"
#include "state/Uti.h"

using namespace Orva_Data;
using Engine_Services::Acq_Links;
using Engine_Services::Acq_Window;

namespace Run_Applic {

std::uint64_t Reads_Delivered = 0;

namespace {

// ---- last good parameter sets, one block per channel ----

std::vector<Integer> Last_Good_Blocks;
std::vector<bool> Last_Good_Taken;

// The set the last restart started (its channel, 0 when none), which becomes that
// channel's last good set with the first profile it delivers.
std::vector<Integer> Started_Block;
int Started_Channel = 0;
bool Delivered_Since_Start = false;

bool Valid_Block_Channel(int Ch) { return Ch >= 1 && Ch <= Max_Channel_Blocks; }

// Block Ch of Blocks (sized for every channel) := Block.
void Put_Block(std::vector<Integer>& Blocks, int Ch, const std::vector<Integer>& Block) {
  Blocks.resize(static_cast<std::size_t>(Max_Channel_Blocks) * Para_Block_Size);
  std::copy(Block.begin(), Block.end(), Blocks.begin() + static_cast<std::ptrdiff_t>(Ch - 1) * Para_Block_Size);
}

// The start-up's buffer holds a set once something was written into it: a block
// written from the variables never is all zeros (sound speed, emission frequency).
bool Buffer_Last_Parameters_OK_Taken() {
  if (Buffer_Last_Parameters_OK.size() < static_cast<std::size_t>(Para_Block_Size)) return false;
  return std::any_of(Buffer_Last_Parameters_OK.begin(), Buffer_Last_Parameters_OK.begin() + Para_Block_Size,
                     [](Integer V) { return V != 0; });
}

// ---- small helpers ----

constexpr int Slot_Current_Channel = 83;
// The mode word a set was started with: written into its block, never read back.
constexpr int Slot_Mpx_Mode = 52;

Integer Block_Slot(const std::vector<Integer>& Blocks, int Ch, int Slot) {
  const std::size_t At = static_cast<std::size_t>(Ch - 1) * Para_Block_Size + static_cast<std::size_t>(Slot);
  return At < Blocks.size() ? Blocks[At] : 0;
}

// A set taken back in VIZ 2D or 3D may have run in the other receiver mode, or in
// single beam on the same channel (channel 10 of a ten-channel model): its code,
// gates and periods are that mode's, so the receiver bits follow the set, or the
// VIZ mode is left where the channel measures alone. A VIZ 3D set the instrument
// cannot run, reloaded as the VIZ 2D set that ran before it, is thus VIZ 2D again,
// with two receivers' geometry, plots and decoding. On model 5000 the VIZ modes
// live in the group words, which a reload leaves.
void Mode_Of_Reloaded_Set(Integer Kept_Mode) {
  if ((Mpx_Mode & 4) == 0 || Kel_Model == 5000) return;
  if ((Kept_Mode & 4) != 0)
    Mpx_Mode = (Mpx_Mode & ~Integer{0xC}) | (Kept_Mode & 0xC);
  else if (Current_Channel >= 1 && Current_Channel <= Nb_Max_Channels)
    Mpx_Mode &= ~Integer{0xC};
}

void Text(TAcq_Text Which, const String& S) { Acq_Window.Set_Text(Which, S); }

String Fixed1(double V, int Precision) { return FloatToStrF(V, ffFixed, Precision, 1); }

bool Dealiasing_Active() {
  return Profile_Record::Dual_Prf_Active(Aliasing_Ctrl_1) || Profile_Record::Jump_Active(Aliasing_Ctrl_1);
}

// The whole value array Y[1..2048] of display curve Nf.
std::span<const double> Whole_Values(int Nf) {
  return std::span<const double>(Orva_Curves[Nf].Y).subspan(1, Kel_Init_Graph::Nb_Orva_Values);
}

// Draws display curve Nf as plot curve No_Curve_Plot of Plot (nothing without a plot).
void Draw_Curve_On(int Nf, TKel_Plot* Plot, int No_Curve_Plot) {
  if (!Kel_Init_Graph::Valid_Orva_Curve(Nf) || Plot == nullptr) return;
  Plot->Update_Curve_And_Cursor(Whole_Values(Nf), No_Curve_Plot);
}

// Draws display curve Nf in its own plot curve.
void Draw_Curve(int Nf) {
  if (!Kel_Init_Graph::Valid_Orva_Curve(Nf)) return;
  Draw_Curve_On(Nf, Orva_Curves[Nf].Kel_Plot, Orva_Curves[Nf].No_Curve_Kel_Plot);
}

// Display curve Nf drawn on Profil_Plot[No_Plot], in its own plot curve number.
void Draw_Curve_On_Plot(int Nf, int No_Plot) {
  if (!Kel_Init_Graph::Valid_Orva_Curve(Nf)) return;
  Draw_Curve_On(Nf, Profil_Plot[No_Plot], Orva_Curves[Nf].No_Curve_Kel_Plot);
}

// A display cursor is in use when it names a display curve.
bool Cursor_In_Use(int i) {
  const int Nf = Orva_Cursors[i].Orva_Curve;
  return Nf != -1 && Kel_Init_Graph::Valid_Orva_Curve(Nf);
}

// The plot and cursor slot of display cursor i (nullptr when it has none).
TKel_Plot* Cursor_Plot(int i, int& No_Cursor) {
  if (!Cursor_In_Use(i)) return nullptr;
  No_Cursor = Orva_Cursors[i].No_Cursor;
  if (No_Cursor < 1 || No_Cursor > Kel_Plot::Nb_Max_Cursors) return nullptr;
  return Orva_Curves[Orva_Cursors[i].Orva_Curve].Kel_Plot;
}

// Gate under display cursor i (0 when it has none).
int Cursor_Gate(int i) {
  int No_Cursor = 0;
  TKel_Plot* P = Cursor_Plot(i, No_Cursor);
  return P ? P->Cursors[No_Cursor].On_Gate : 0;
}

// A cursor in use that sits on a plot (one without a plot has no gate to follow).
bool Cursor_On_A_Plot(int i) {
  int No_Cursor = 0;
  return Cursor_Plot(i, No_Cursor) != nullptr;
}

// Compares every cursor on a plot with its entry of Cursor_On_Gate; stores the new
// gates and answers true when one has moved.
bool Store_Moved_Cursor_Gates() {
  bool Moved = false;
  for (int i = 1; i <= 4; ++i)
    if (Cursor_On_A_Plot(i) && Cursor_Gate(i) != Cursor_On_Gate[i]) Moved = true;
  if (Moved)
    for (int i = 1; i <= 4; ++i)
      if (Cursor_On_A_Plot(i)) Cursor_On_Gate[i] = Cursor_Gate(i);
  return Moved;
}

// Shows an instrument-error message with its single "Continue" button.
void Error_Message(const String& Title, const String& Line1, const String& Line2) {
  Services::Info.Show_Info(Title, Line1, Line2, "", "Continue");
}

// Posts a command; a pending "close the program" (1) stays.
void Post(Integer Code) { Window_Controls::Post_Command(Code); }

// Posts the restart with the reloaded set.
void Post_Reconfigure() { Post(2); }

void Pump_Once() { Application->ProcessMessages(); }

// Waits Us microseconds on Waiting_Timer pumping messages; non-zero when a command
// ended the wait.
int Wait_Pumping(Cardinal Us) {
  static TNy_Timer Fallback_Timer(nullptr);
  TNy_Timer* T = Waiting_Timer ? Waiting_Timer : &Fallback_Timer;
  return T->wait(Us, true, &Execution_Code);
}

int Step_Position() {
  // A USB error that escapes the step after the position has moved on (the channel
  // switch of a sequence addresses the instrument) leaves the position on the place of
  // the next record, not on the record the read completed: the block closed at the
  // recovery would count a record that is not there. (A step that ends normally keeps
  // the mark: the pause of a full block closes on the record at the position.)
  struct TMoved_On {
    const std::uint8_t* const Was = Ptr_Mem_Pro;
    const int Escaping = std::uncaught_exceptions();
    ~TMoved_On() {
      if (std::uncaught_exceptions() > Escaping && Ptr_Mem_Pro != Was) Profiles_Completed = false;
    }
  } Moved_On;
  return Acq_Links.Next_profile_And_Action ? Acq_Links.Next_profile_And_Action()
                                           : run_applic_uti::Next_profile_And_Action();
}

// ---- reader errors ----

// The emergency save's lines, under the title of the error that ends the program.
void Saved_In_Emergency_File(const String& Title) {
  Error_Message(Title, "All data will be saved in a file", "named Orva_data_After_error.bdd");
  Post(-1);
}

// A code whose road loads the last good set and starts the instrument again (Title /
// Line1: its message). That restart starts the recording memory again: with a
// recording held the set waits for the recording to go, kept paused for the store
// (the recorder's pause, code 27, closes it), or, where it cannot be kept that way, the
// recording is saved in the emergency file and the program ends.
void Fall_Back(int r, const String& Title, const String& Line1) {
  // A refused gate count told (or saved): the refusals are counted again from the next start.
  if (r == -205) KEL5000_Error_Flg = 0;
  if (!Kel_Init::Recording_Held()) {
    Error_Message(Title, Line1, "Orva will use the previous settings");
    Reload_Last_Parameters_OK();
    Post_Reconfigure();
    return;
  }
  if (!Settings_Fallback::Recording_Can_Wait()) {
    Services::Info.Err_Log(r, "In Run_Acquisition: reader error during a recording that cannot wait for the "
                              "store, saved in the emergency file");
    Saved_In_Emergency_File(Title);
    return;
  }
  Error_Message(Title, Line1, "Orva will use the previous settings");
  Services::Info.Err_Log(r, "In Run_Acquisition: reader error during a recording, kept for the store; the "
                            "previous settings follow it");
  Settings_Fallback::Hold();
  Post(27);
}

// Answers a negative reader code; the pass ends in every case.
void Reader_Error(int r) {
  switch (r) {
    case -206:
      Fall_Back(r, "Data transfert error", "Could not follow the acquistion rate");
      return;
    case -205: {
      KEL5000_Error_Flg |= 1;
      const int Retries = (static_cast<std::uint32_t>(KEL5000_Error_Flg) >> 8) & 255;
      // A program just booted retries a refused gate count silently with one gate
      // less, a restart that would take a recording held with it: then the operator
      // is told, as after a refusal the retries could not cure.
      if ((KEL5000_Error_Flg & 2) && Retries < Max_Silent_Gate_Retries && Retries < Nb_Gates - 1 &&
          !Kel_Init::Recording_Held()) {
        KEL5000_Error_Flg += 256;
        Post(2);
        return;
      }
      Fall_Back(r, "To many gates", "Could not follow the acquistion rate");
      return;
    }
    case -203:
      Fall_Back(r, "Fatal error", "Incoherent set of parameters");
      return;
    case -6:
      return;
    default:
      // The program ends; a recording not stored goes first to the emergency file
      // (code -1), as after a link lost during the acquisition.
      if (Kel_Init::Recording_Held()) {
        Saved_In_Emergency_File("Fatal unknown error");
        return;
      }
      Error_Message("Fatal unknown error", "ORVA will be closed", "");
      Post(1);
      return;
  }
}

// ---- a silent instrument ----
//
// The DSP delivered nothing within the reader's wait. Nothing is wrong with the
// parameters and the recording in memory is whole: the passes go on reading (each
// wait pumps messages, so the operator can pause, store or leave meanwhile), and the
// acquisition goes on by itself when profiles come again. The operator is told once,
// by a notice that needs no answer and goes when the profiles come back.

Info::TCounted_Notice Silence_Notice("No data from the instrument", "The acquisition goes on by itself",
                                     String("as soon as profiles come again"));

void Instrument_Silent() {
  if (Silence_Notice.Count() > 0) return;
  Services::Info.Err_Log(0, "In Run_Acquisition: no profile from the instrument, the acquisition waits for it");
  Silence_Notice.Add();
}

void Instrument_Delivers() {
  if (Silence_Notice.Count() == 0) return;
  Services::Info.Err_Log(0, "In Run_Acquisition: the instrument delivers profiles again");
  Silence_Notice.End();
}

// ---- special modes without stored records ----

bool Sound_Speed_View() {
  return Measured_Data == 4 && Sound_Speed_Mode_Fct == 3 &&
         (Kel_Model == 3000 || Kel_Model == 3010 || Kel_Model == 4000);
}

// One sound-speed measure. False: the pass returns.
bool Sound_Speed_Pass() {
  int r;
  Clear_FiFo_Flg = false;
  if (Kel_Model == 4000) {
    r = Acq_Links.Read_Result_ADSP21488 ? Acq_Links.Read_Result_ADSP21488() : Sharc::Read_Result_ADSP21488();
  } else {
    bool Clear = Clear_FiFo_Flg;
    r = Acq_Links.Read_Result_ADSP21262 ? Acq_Links.Read_Result_ADSP21262(8, SX_Timeout, Clear)
                                        : Sharc::Read_Result_ADSP21262(8, SX_Timeout, Clear);
    Clear_FiFo_Flg = Clear;
  }
  if (r <= 0) {
    if (r != -6) {
      Error_Message("Error", "Could not find any compatible echo", "");
      Sound_Speed_Mode_Fct = 1;
      Post_Reconfigure();
    } else if (Execution_Code == 0) {
      Post(2);
    }
    return false;
  }
  const int V = Profile_Record::Get_U16(Tmp_Profile_Data.data());
  String S = IntToStr(V) + " m/s";
  if (Kel_Model == 4000) {
    const int A = Profile_Record::Get_U16(Tmp_Profile_Data.data() + 2);
    S += "  (approx = " + IntToStr(A) + " )";
  }
  Acq_Window.Set_Sound_Speed_Value_Left(Kel_Model == 4000 ? 44 : 105);
  Text(TAcq_Text::Sound_Speed_Value, S);
  double Mean = V, Sigma = 0;
  if (TNy_StatValue* St = Computed_Sound_Speed_Stat) {
    if (Computed_Sound_Speed_Stat_Cnt < St->Length()) ++Computed_Sound_Speed_Stat_Cnt;
    St->Add(V);
    Mean = St->Mean();
    Sigma = St->Sigma();
  } else if (Computed_Sound_Speed_Stat_Cnt < 1) {
    Computed_Sound_Speed_Stat_Cnt = 1;
  }
  Computed_Sound_Speed = static_cast<Integer>(Round(Mean));
  Text(TAcq_Text::Sound_Speed_Value_Mean, "Mean = " + IntToStr(Computed_Sound_Speed) + " m/s");
  Text(TAcq_Text::Sound_Speed_Value_Std, "Std = " + Fixed1(Sigma, 15) + " m/s");
  Text(TAcq_Text::Sound_Speed_Cnt, IntToStr(Computed_Sound_Speed_Stat_Cnt));
  Text(TAcq_Text::Sound_Speed_Keep, "Keep " + IntToStr(Computed_Sound_Speed) + " m/s and exit");
  Pump_Once();
  return Execution_Code == 0;
}

// Gain code of cell Cell (byte Cell of the row) in the table the gain editor shows.
double Edited_Gain_Code(int Cell) {
  if (Tgc_Mode == 3) {
    const std::int64_t Idx = static_cast<std::int64_t>(Current_Channel - 1) * Nb_Max_Bytes_Tgc + Cell;
    if (Current_Channel < 1 || Cell < 0 || Cell >= Nb_Max_Bytes_Tgc || Idx >= static_cast<std::int64_t>(Channels_Tgc.size()))
      return 0;
    return Channels_Tgc[static_cast<std::size_t>(Idx)];
  }
  return Uti::Get_Tgc_Value(Cell);
}

// Gain-curve edit display: curve 1 refilled with the raw gain codes.
void Gain_Edit_Display() {
  TOrva_Curves& C = Orva_Curves[1];
  const int N = std::clamp(C.Nb_Values, 0, Kel_Init_Graph::Nb_Orva_Values);
  const int k = (C.Nb_Values != Nb_Tgc_Cells) ? 2 : 1;
  for (int i = 1; i <= N; ++i) C.Y[i] = Edited_Gain_Code(Idep_Tgc + k + i - 1);
  Draw_Curve_On_Plot(1, 1);
}

// ---- drawing by measured-data mode ----

void Draw_Beam_Field() {
  Pump_Once();
  switch (Usf_Mode) {
    case 0:
    case 1: {
      Draw_Curve_On_Plot(1, 1);
      const int N = std::clamp(Nb_Gates, 0, Kel_Init_Graph::Nb_Orva_Values);
      double Max_Value = 0;
      for (int g = 1; g <= N; ++g)
        if (g == 1 || Orva_Curves[1].Y[g] > Max_Value) Max_Value = Orva_Curves[1].Y[g];
      if (Usf_Mode == 1) Acq_Links.Usf_Point_Amplitude(Max_Value);
      break;
    }
    case 2:
      if (Usf_Slice_Nb_Couplets > 2) Acq_Links.Usf_Draw_Slice();
      break;
    case 3:
    case 4:
      if (Usf_Nb_Coupes > 2) Acq_Links.Usf_Draw_Slices(Usf_Mode);
      break;
    default:
      break;
  }
}

// Modes 33 and 36 ask for a restart when a cursor moved; false: the pass returns.
bool Draw_Velocity_Trace(bool Running) {
  Kel_Init_Graph::Redraw_Orva_Curves();
  // Only the first trace has point lists: the trace follows cursor 1.
  if (Running && Cursor_In_Use(1)) Acq_Window.Plot_Ft_Line(2, 1, Cursor_On_Gate[1]);
  if (Store_Moved_Cursor_Gates()) {
    Post(4);
    return false;
  }
  return true;
}

bool Draw_Flow(bool Running) {
  Draw_Curve(Dealiasing_Active() ? 2 : 1);
  if (Running) {
    Acq_Window.Plot_Ft_Line(2, 1, 0);
    if (Store_Moved_Cursor_Gates()) {
      Post(2);
      return false;
    }
  }
  String S = FloatToStrF(Flow_Rate, ffFixed, 5, 1);
  if (S == "0.0" && Flow_Rate_ml_min != 0) S = "?";
  Text(TAcq_Text::Flow_Rate, "Flow = " + S);
  return true;
}

// Gain display (34, 35). False: the pass returns.
bool Draw_Gains() {
  // The custom gain range is bounded by cursors 1 and 2 (placed by the plot set-up).
  bool Custom_Range = false;
  if (Tgc_Mode == 3 && Cursor_On_A_Plot(1) && Cursor_On_A_Plot(2)) {
    const int j = Cursor_Gate(1), k = Cursor_Gate(2);
    if (Tgc_Custom_Gate_From != j) {
      int No_Cursor = 0;
      if (j > k)
        if (TKel_Plot* P = Cursor_Plot(1, No_Cursor)) P->Move_Cursor_At_Gate(No_Cursor, k);
      Tgc_Custom_Gate_From = j;
      Post(2);
      return false;
    }
    if (Tgc_Custom_Gate_To != k) {
      int No_Cursor = 0;
      if (k < j)
        if (TKel_Plot* P = Cursor_Plot(2, No_Cursor)) P->Move_Cursor_At_Gate(No_Cursor, j);
      Tgc_Custom_Gate_To = k;
      Post(2);
      return false;
    }
    auto& Src = Orva_Curves[1].Y;
    auto& Dst = Orva_Curves[3].Y;
    const int Last = Kel_Init_Graph::Nb_Orva_Values;
    for (int i = 1; i <= Tgc_Custom_Nb_Gates && i <= Last; ++i) {
      const int g = Tgc_Custom_Gate_From + i - 1;
      if (g < 1 || g > Last) break;
      Dst[i] = Src[g];
    }
    Custom_Range = true;
  }
  if (Kel_Model == 5000) {
    const int N = std::min(Nb_Tgc_Cells, Kel_Init_Graph::Nb_Orva_Values);
    // Value c shows cell c - 1: the cells the frame's gain bytes filled, from 0.
    for (int c = 1; c <= N; ++c) Orva_Curves[2].Y[c] = (Uti::Get_Tgc_Value(c - 1) * 80 / 255) - 40;
  }
  Kel_Init_Graph::Redraw_Orva_Curves();
  // The custom range over the profile, in the plot curve the set-up declared for it
  // (yellow), after the profile so that it stays in sight.
  if (Custom_Range) Draw_Curve_On(3, Profil_Plot[1], 2);
  return true;
}

ColorRef Blend(ColorRef Ground, ColorRef Channel, double x) {
  ColorRef Out = 0;
  for (int Shift = 0; Shift <= 16; Shift += 8) {
    const int b = (static_cast<std::uint32_t>(Ground) >> Shift) & 255;
    const int c = (static_cast<std::uint32_t>(Channel) >> Shift) & 255;
    const int v = std::clamp(static_cast<int>(b + Round((c - b) * x)), 0, 255);
    Out |= static_cast<ColorRef>(v) << Shift;
  }
  return Out;
}

void Draw_Histograms() {
  Kel_Init_Graph::Redraw_Orva_Curves();
  TKel_Plot* P = Profil_Plot[2];
  if (P == nullptr) return;
  const int M = std::min(Nb_Gates, Max_Gates);
  const int N = std::min(Histo_Nb_Classes, 256);
  if (M < 1 || N < 1) return;
  const ColorRef Ground = Profil_Plot_Color_Ground;
  const int Ch = std::clamp(static_cast<int>(Current_Channel), 1, 20);
  const ColorRef Col = Color_Channel[Ch];
  // Cell (gate i, class j) at x = i Histo_K3 - Histo_K4, y = j Histo_K1 - Histo_K2, of
  // Histo_Dx by Histo_Dy pixels (the mapping the plot set-up made for plot 2).
  const int W = std::max(1, static_cast<int>(Round(Histo_Dx)));
  const int Ht = static_cast<int>(Round(Histo_Dy));
  TCanvas* Cv = P->Canvas();
  Cv->Brush()->SetStyle(bsSolid);
  for (int i = 1; i <= M; ++i) {
    const int Mx = Histo_max[i];
    const int X = static_cast<int>(Round(i * Histo_K3 - Histo_K4));
    for (int j = 1; j <= N; ++j) {
      const double x = Mx != 0 ? static_cast<double>(Histo[i][j]) / Mx : 0.0;
      const ColorRef C = Blend(Ground, Col, x);
      const int Y = static_cast<int>(Round(j * Histo_K1 - Histo_K2));
      // A cell is painted again only when its colour changed, or when the plot lost
      // it (painted afresh since: uncovered, resized), its centre showing another.
      if (C == Histo_Color[i][j] && Cv->Pixel(X + W / 2, Y + Ht / 2) == static_cast<TColor>(C)) continue;
      Histo_Color[i][j] = C;
      Cv->Brush()->SetColor(static_cast<TColor>(C));
      Cv->FillRect(TRect(X, Y, X + W, Y + Ht));
    }
  }
  P->Plot_Grid();
}

void Draw_Vectors() {
  if (!(Display_Mode & 4)) {
    Kel_Init_Graph::Redraw_Orva_Curves();
    return;
  }
  TVector_Plot* VP = Engine_Services::Window.Vectors_Plot(1);
  if (VP == nullptr) return;
  const int s = std::max(1, MD_Nb_Skipped_Vectors + 1);
  auto Value = [](int Nf, int Gate) {
    return (Kel_Init_Graph::Valid_Orva_Curve(Nf) && Gate >= 1 && Gate <= Kel_Init_Graph::Nb_Orva_Values)
               ? Orva_Curves[Nf].Y[Gate]
               : 0.0;
  };
  int Na = No_Curve_Vector_Plot_Vx, Nb = No_Curve_Vector_Plot_Vy;
  if (Measured_Data == 62) {
    switch (Display_Mode & 24) {
      case 0: Na = No_Curve_Vector_Plot_Vy; Nb = No_Curve_Vector_Plot_Vz; break;
      case 8: Na = No_Curve_Vector_Plot_Vx; Nb = No_Curve_Vector_Plot_Vz; break;
      default: Na = No_Curve_Vector_Plot_Vx; Nb = No_Curve_Vector_Plot_Vy; break;
    }
  }
  const int Nv = std::min(VP->Nb_Vectors(), vector_plot::Nb_Max_Vectors);
  for (int i = 1; i <= Nv; ++i) {
    const int j = 1 + (i - 1) * s;
    VP->Info_Vectors[i].Vx = Value(Na, j);
    VP->Info_Vectors[i].Vy = Value(Nb, j);
  }
  VP->Update_Vectors();
}

void Draw_Color_History() {
  const int Nf = Dealiasing_Active() ? 2 : 1;
  Draw_Curve_On_Plot(Nf, 1);
  TKel_Plot* P1 = Profil_Plot[1];
  TKel_Plot* P2 = Profil_Plot[2];
  if (P1 == nullptr || P2 == nullptr) return;
  const auto& Ref = P1->XY_Curves[P1->Ref_Curve()];
  const double K = Ref.Range_Y != 0 ? 255.0 / Ref.Range_Y : 0.0;
  const double m = Ref.Vmin_Y;
  TCanvas* Cv = P2->Canvas();
  Cv->Pen()->SetMode(pmCopy);
  Cv->Pen()->SetStyle(psSolid);
  const int x = P2->Xorg() + History_Indice - 1;
  const int Ng = std::clamp(static_cast<int>(Nb_Gates), 0, Kel_Init_Graph::Nb_Orva_Values);
  for (int i = 1; i <= Ng; ++i) {
    const int y = P2->Yorg() - 1 - (i - 1) * P2->Lg_Axe_Y() / Ng;
    Cv->Pen()->SetColor(static_cast<TColor>(Uti::RainBow(
        static_cast<std::uint8_t>(History_Color_Index(Orva_Curves[Nf].Y[i], m, K)))));
    Cv->MoveTo(x, y);
    Cv->LineTo(x, y - Lg_Color_Plot);
  }
  History_Indice += 1;
  if (History_Indice > P2->Lg_Axe_X()) History_Indice = 1;
}

// The drawing of the profile at the position, by measured-data mode. False: the pass
// returns.
bool Draw_Profiles(bool Running) {
  switch (Measured_Data) {
    case 6:
      Draw_Beam_Field();
      return true;
    case 29:
      if (Kel_Model != 5000) {
        if (Nb_Gates > 1)
          for (int c = 1; c <= 3; ++c) Draw_Curve_On(c, Profil_Plot[1], c);
        return true;
      }
      Kel_Init_Graph::Redraw_Orva_Curves();
      return true;
    case 33:
      return Draw_Velocity_Trace(Running);
    case 34:
    case 35:
      return Draw_Gains();
    case 36:
      return Draw_Flow(Running);
    case 37:
    case 38:
    case 39:
      Draw_Histograms();
      return true;
    case 42:
    case 62:
      Draw_Vectors();
      return true;
    case 50:
      Draw_Color_History();
      return true;
    default:
      Kel_Init_Graph::Redraw_Orva_Curves();
      return true;
  }
}

// The display cursors and their read-outs. False: the pass returns.
bool Update_Cursors() {
  if (!Show_Cursors) return true;
  const int r = Acq_Window.Update_Affi_Cursors();
  if (Measured_Data == 36 && r == -1) {
    Post(4);
    return false;
  }
  Text(TAcq_Text::FFT_Gate_Depth, Acq_Window.Cursor1_X_Label_Text());
  if (Acq_Window.Pnl_Acqui_IQ_Visible()) {
    if (TKel_Plot* P = Orva_Curves[1].Kel_Plot) Acqui_IQ_First_Gate = P->Cursors[1].On_Gate;
    const int Left = Nb_Gates - Acqui_IQ_First_Gate + 1;
    if (Left < Acqui_IQ_Nb_Gates) {
      Acqui_IQ_Nb_Gates = Left;
      Acq_Window.Show_Acqui_IQ_Nb_Gates(Acqui_IQ_Nb_Gates);
    }
  }
  if (Show_Cursors_Stat) Compute::Update_Cursors_Stat(false);
  return true;
}

// The read-outs of the profile's time and of the time between profiles.
void Time_Read_Outs() {
  if (Cine_Mode) {
    A_Time_Stamp = Ptr_Mem_Pro ? Uti::Read_Time_From_Origin(Ptr_Mem_Pro) : 0.0;  // negative before the origin
    Acq_Window.Set_Time_Between_Profile_Color(0xFFFFFF);
    Text(TAcq_Text::Time_Between_Profile, "Time stamp = " + Fixed1(A_Time_Stamp, 8) + " ms");
    // No difference where the replay's time base starts again: at a block's first
    // record (the replay's start, its wrap, another block) and when the replay went
    // back from the first record round to the block's end (farther than the next
    // step forward, which is one group of at most four records).
    static Integer Previous_In_Block = 0;
    const bool Wrapped_Back = Previous_In_Block == 1 && No_Profile_In_Block > 1 + 4;
    const String D = No_Profile_In_Block <= 1 || Wrapped_Back ? String("?")
                                                              : Fixed1(A_Time_Stamp - Previous_Time_Stamp, 8);
    Text(TAcq_Text::Time_Between_Profile_Stat, "[ " + D + " ]");
    Previous_Time_Stamp = A_Time_Stamp;
    Previous_In_Block = No_Profile_In_Block;
    Acq_Window.Show_Cinema_No_Block(No_Block);
    // While the operator drags the step slider (step mode, a speed set) it shows the
    // speed; the replay's position comes back on its release.
    const bool Slider_Dragged = (Cine_Run_Mode & 1) != 0 && Cine_Step_Speed_ms != 0;
    if (!Slider_Dragged)
      Text(TAcq_Text::Cinema_Step_Cursor, Acq_Window.Cinema_Step_Unit_Time()
                                              ? FloatToStrF(A_Time_Stamp / 1000.0, ffFixed, 15, 2)
                                              : IntToStr(No_Profile));
    return;
  }
  const String S = Allow_Display_TBP ? Fixed1(TBP_Mean, 8) : String("?");
  const String S1 = Allow_Display_TBP ? Fixed1(TBP_Min, 8) : String("?");
  const String S2 = Allow_Display_TBP ? Fixed1(TBP_Max, 8) : String("?");
  TColor Color = 0xFFFFFF;
  switch (Timing_Jitter_Flag & 3) {
    case 0: Color = 0xFFFFFF; break;
    case 1: Color = 0xFF80FF; break;
    default: Color = 0x00FFFF; break;
  }
  Acq_Window.Set_Time_Between_Profile_Color(Color);
  Text(TAcq_Text::Time_Between_Profile, "Time bewteen profile = " + S + " ms");
  Text(TAcq_Text::Time_Between_Profile_Stat, "[ " + S1 + " " + S2 + " ]");
}

// The step past the profile, with the profile decimation. 1: next pass; 0: return.
int Step_After_Profile() {
  if (!(Skip_Profiles & 1)) return Step_Position() == 0 ? 1 : 0;
  const int Kept_Every = static_cast<int>(static_cast<std::uint32_t>(Skip_Profiles) >> 1);
  if (Cine_Mode) Skip_Profiles_Cnt = 0;
  if (Uti::Mpx_Simultaneous()) {
    const int Nch = std::max<int>(1, Mpx_Nb_Used_Channels);
    Skip_Profiles_Cnt -= Nch;
    if (Skip_Profiles_Cnt < 0) {
      Skip_Profiles_Cnt = Kept_Every * Nch;
      return Step_Position() == 0 ? 1 : 0;
    }
    // The dropped records are overwritten by the next read.
    if (Nch > 1) Uti::Point_To_Previous_Profile_In_Block(Ptr_Mem_Pro, Nch - 1);
    return 0;
  }
  Skip_Profiles_Cnt -= 1;
  if (Skip_Profiles_Cnt >= 0) return 0;
  Skip_Profiles_Cnt = Kept_Every;
  return Step_Position() == 0 ? 1 : 0;
}

struct TInside_Guard {
  TInside_Guard() { Inside_Run_Acquisition = true; }
  ~TInside_Guard() { Inside_Run_Acquisition = false; }
};

}  // namespace

int History_Color_Index(double Value, double Vmin, double K) {
  const double v = (Value - Vmin) * K;
  if (!(v == v)) return 0;
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<int>(Round(v));
}

void Keep_Last_Parameters_OK() {
  const int Ch = Current_Channel;
  if (Valid_Block_Channel(Ch)) {
    Last_Good_Blocks.resize(static_cast<std::size_t>(Max_Channel_Blocks) * Para_Block_Size);
    Last_Good_Taken.resize(Max_Channel_Blocks + 1, false);
    if (Parameter::Write_Para_Fct(Last_Good_Blocks, Ch) == 0) Last_Good_Taken[Ch] = true;
  }
  if (Buffer_Last_Parameters_OK.size() < static_cast<std::size_t>(Para_Block_Size))
    Buffer_Last_Parameters_OK.resize(Para_Block_Size);
  Parameter::Write_Para_Fct(Buffer_Last_Parameters_OK, 1);
}

void Parameters_Started() {
  Delivered_Since_Start = false;
  Started_Channel = 0;
  const int Ch = Current_Channel;
  if (!Valid_Block_Channel(Ch)) return;
  Started_Block.assign(Para_Block_Size, 0);
  if (Parameter::Write_Para_Fct(Started_Block, 1) == 0) Started_Channel = Ch;
}

void Parameters_Delivered() {
  if (Delivered_Since_Start) return;
  Delivered_Since_Start = true;
  if (Started_Channel == 0 || Cine_Mode) return;
  Put_Block(Last_Good_Blocks, Started_Channel, Started_Block);
  Last_Good_Taken.resize(Max_Channel_Blocks + 1, false);
  Last_Good_Taken[static_cast<std::size_t>(Started_Channel)] = true;
  Buffer_Last_Parameters_OK = Started_Block;
  Started_Channel = 0;
}

bool Last_Parameters_OK_Taken(int Ch) {
  return Valid_Block_Channel(Ch) && static_cast<std::size_t>(Ch) < Last_Good_Taken.size() && Last_Good_Taken[Ch];
}

void Forget_Last_Parameters_OK() {
  Last_Good_Blocks.clear();
  Last_Good_Taken.clear();
  Started_Block.clear();
  Started_Channel = 0;
  Delivered_Since_Start = false;
}

void Reload_Last_Parameters_OK() {
  const int Ch = Current_Channel;
  if (Last_Parameters_OK_Taken(Ch) && Parameter::Read_Para_Fct(Last_Good_Blocks, Ch) == 0) {
    Mode_Of_Reloaded_Set(Block_Slot(Last_Good_Blocks, Ch, Slot_Mpx_Mode));
    return;
  }
  if (Buffer_Last_Parameters_OK_Taken() && Buffer_Last_Parameters_OK[Slot_Current_Channel] == Ch &&
      Parameter::Read_Para_Fct(Buffer_Last_Parameters_OK, 1) == 0) {
    Mode_Of_Reloaded_Set(Block_Slot(Buffer_Last_Parameters_OK, 1, Slot_Mpx_Mode));
    return;
  }
  Parameter::Set_Default_Parameters_Fct();
}

void Link_Window_Read_Outs(TForm* Form) {
  if (Form == nullptr) return;
  auto Find = [Form](const char* Name) { return Form->FindComponent(Name); };
  struct TText_Control {
    TAcq_Text Which;
    const char* Name;
  };
  static constexpr TText_Control Names[] = {
      {TAcq_Text::Profile_No, "Lbl_Profile_No"},
      {TAcq_Text::Block_No, "Lbl_Block_No"},
      {TAcq_Text::Time_Between_Profile, "Lbl_Time_bewteen_profile"},
      {TAcq_Text::Time_Between_Profile_Stat, "Lbl_Time_bewteen_profile_Stat"},
      {TAcq_Text::Sound_Speed_Value, "Lbl_Sound_Speed_Value"},
      {TAcq_Text::Sound_Speed_Value_Mean, "Lbl_Sound_Speed_Value_Mean"},
      {TAcq_Text::Sound_Speed_Value_Std, "Lbl_Sound_Speed_Value_Std"},
      {TAcq_Text::Sound_Speed_Cnt, "Lbl_Sound_Speed_Cnt"},
      {TAcq_Text::Sound_Speed_Keep, "Btn_Sound_Speed_Keep"},
      {TAcq_Text::Flow_Rate, "Lbl_Flow_Rate"},
      {TAcq_Text::FFT_Gate_Depth, "Lbl_FFT_Gate_Depth"},
      {TAcq_Text::Cinema_Step_Cursor, "Sliding_Bar_Cinema_Step"},
  };
  // One setter per read-out, found once: the window's controls live as long as it.
  auto Setters = std::make_shared<std::array<std::function<void(const String&)>, std::size(Names)>>();
  for (const TText_Control& T : Names) {
    auto& Set = (*Setters)[static_cast<std::size_t>(T.Which)];
    TComponent* C = Find(T.Name);
    // A text written again unchanged costs the label nothing; a changed one is shown
    // at the screen's pace, not at every profile.
    if (auto* L = dynamic_cast<TLabel*>(C))
      Set = [L](const String& S) {
        if (L->Caption() != S) L->SetCaptionPaced(S);
      };
    else if (auto* B = dynamic_cast<TNy_Button*>(C))
      Set = [B](const String& S) {
        if (B->Caption() != S) B->SetCaption(S);
      };
    else if (auto* Bar = dynamic_cast<TNy_Sliding_Bar*>(C))
      Set = [Bar](const String& S) {
        if (Bar->Cursor1_Txt() != S) Bar->SetCursor1_Txt(S);
      };
  }
  Acq_Window.Set_Text = [Setters](TAcq_Text Which, const String& S) {
    const auto i = static_cast<std::size_t>(Which);
    if (i < Setters->size() && (*Setters)[i]) (*Setters)[i](S);
  };
  if (auto* L = dynamic_cast<TLabel*>(Find("Lbl_Time_bewteen_profile")))
    Acq_Window.Set_Time_Between_Profile_Color = [L](TColor C) { L->Font()->SetColor(C); };
  if (auto* L = dynamic_cast<TControl*>(Find("Lbl_Sound_Speed_Value")))
    Acq_Window.Set_Sound_Speed_Value_Left = [L](int Left) { L->SetLeft(Left); };
  if (auto* P = dynamic_cast<TControl*>(Find("Pnl_Acqui_IQ")))
    Acq_Window.Pnl_Acqui_IQ_Visible = [P] { return P->Visible(); };
  if (auto* B = dynamic_cast<TNy_Value_Button*>(Find("Btn_Acqui_IQ_Nb_Gates")))
    Acq_Window.Show_Acqui_IQ_Nb_Gates = [B](int V) { B->SetValue(V); };
  if (auto* B = dynamic_cast<TNy_Value_Button*>(Find("Btn_Cinema_No_Block")))
    Acq_Window.Show_Cinema_No_Block = [B](int V) { B->SetValue(V); };
  if (auto* B = dynamic_cast<TNy_Button*>(Find("Btn_Cinema_Step_Unit_Time")))
    Acq_Window.Cinema_Step_Unit_Time = [B] { return B->Status() == Btn_On; };
}

void Run_Acquisition() {
  TInside_Guard Guard;
  // The beam-field views of the slices and of the divergence are drawn once, then wait.
  if (Measured_Data == 6 && (Usf_Mode == 2 || Usf_Mode == 3)) Pause = 1;
  Restart_Simulated_Pace();
  // A notice taken off the screen meanwhile (a restart, another message) is told
  // again at the next silence.
  if (Silence_Notice.Count() > 0 && Window_Controls::Find("Pnl_Info") != nullptr && !Silence_Notice.Shown())
    Silence_Notice.End();

  for (;;) {
    // Counters.
    Text(TAcq_Text::Profile_No, "Profile : " + IntToStr(No_Profile));
    Text(TAcq_Text::Block_No, "Block : " + IntToStr(No_Block));

    const bool Paused = Pause < 0;
    bool Fresh_Profile = false;
    if (!Paused) {
      bool Read_Outs_Only = false;
      if (Pause == 0) {
        Ptr_Mem_Pro_Restore = Ptr_Mem_Pro;
        // Special modes without stored records.
        if (Sound_Speed_View()) {
          if (!Sound_Speed_Pass()) return;
          continue;
        }
        if (Measured_Data == 28) {
          Gain_Edit_Display();
          if (Wait_Pumping(100000) != 0) return;
          Read_Outs_Only = true;
        } else {
          // Read.
          const int r = Acq_Links.Get_Data_Profile();
          if (r == No_Result_In_Time && Delivered_Since_Start) {
            Instrument_Silent();
          } else if (r < 0) {
            // Nothing since the last restart: the instrument cannot run the set it
            // was given, and the silence is answered as the incoherent set it is.
            Reader_Error(r == No_Result_In_Time ? -203 : r);
            return;
          } else if (r > 0) {
            ++Reads_Delivered;
            Parameters_Delivered();
            Instrument_Delivers();
          }
          const int Expected =
              (Kel_Model >= 4000 && Uti::Mpx_Simultaneous()) ? std::max<int>(1, Mpx_Nb_Used_Channels) : 1;
          if (r > Expected && (Skip_Profiles & 1)) {
            Services::Info.Show_Info("Warning", "To fast acquisition rate to apply the Skip Profile function!",
                                     "The skip profile function will be disabled", "", "Continue");
            Skip_Profiles &= ~1;
          }
          Fresh_Profile = r > 0;
          // Nothing was read: nothing to draw and no record to step past.
          if (!Fresh_Profile) Read_Outs_Only = true;
        }
      }
      if (!Read_Outs_Only) {
        // Drawing, cursors.
        if (!Draw_Profiles(Pause == 0)) return;
        if (!Update_Cursors()) return;
      }
      // Time read-outs.
      Time_Read_Outs();
    }

    // Pump: a paused loop sleeps until an event has been handled. It never sleeps
    // over a command already posted (the loop may start paused with one: a click or a
    // close handled while a restart pumped messages): nothing would wake it for that
    // one, and it would wait for the next event of the window (the pointer moved).
    const bool Drew_Once = Pause > 0;
    if (Drew_Once) Pause = -1;
    if (!Paused)
      Pump_Once();
    else if (Execution_Code == 0)
      Application->HandleMessage();
    if (Execution_Code != 0) return;
    if (Pause != 0 || Drew_Once || !Fresh_Profile) continue;

    // Stepping.
    if (Step_After_Profile() == 0) return;
  }
}

}  // namespace Run_Applic
