// The beam-field measurement tool: slice store, slice set-up and measurement, -6 dB
// width, divergence and attenuation.
#include "engine/Us_Field.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "engine/Engine_Services.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/text/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "state/Compute.h"
#include "state/Panels.h"
#include "state/Parameter_Ranges.h"
#include "state/Loss_Question.h"
#include "state/Services.h"

static_assert(std::endian::native == std::endian::little, "the slice store is kept little-endian");

namespace Us_Field {

using namespace Orva_Data;

std::uint8_t* Ptr_Usf_Current = nullptr;
Integer Usf_Cnt_Points = 0;
std::array<Double, Usf_Max_Points + 1> Usf_Ypos{}, Usf_Amp{}, Usf_Amp_Norm{};
Double Amp_Max_In_Slice = 0;
Double Usf_Cst_AD_uv = 0;
Integer Usf_Tgc = 0;
Integer Width_6dB = 0;
Double Depth_6dB_N = 0, Depth_6dB_P = 0;
Double Usf_Amp_Max = 0;
String Usf_Div_Demi_Angle;

namespace {

// ---- the operator window, found by name ----

const char* const Pnl_Main = "Pnl_Usf_Main";
const char* const Pnl_Reduced = "Pnl_Usf_Reduced";
const char* const Lbl_Add = "Lbl_Usf_Add";
const char* const Lbl_File = "Lbl_Usf_File";

// ---- numbers ----

// Round half to even into a 32-bit word; NaN gives 0 and a value beyond the word's
// range its nearest end, so nothing unbounded reaches an integer.
std::int32_t Round_Int(double V) {
  if (std::isnan(V)) return 0;
  constexpr double Lo = std::numeric_limits<std::int32_t>::min(), Hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(V), Lo, Hi));
}

// Amplitude relative to the slice maximum (0 when the slice has no echo at all).
double Normalised(double Amp) { return Amp_Max_In_Slice > 0 ? Amp / Amp_Max_In_Slice : 0.0; }

// Gain in dB of the slice being started, from the first gain code.
int Tgc_Gain_dB() { return Round_Int(Tgc_Start * 40 / 127.5 - 40); }

// Microvolts per A/D unit of the echo amplitude at gain G (0 when it cannot be formed).
double Cst_AD_uv(int G) {
  const double Den = 255.0 * AD_Vmax * std::pow(10.0, (G + 20) / 20.0);
  const double V = Module_Scale * 1000000.0 / Den;
  return (Den > 0 && std::isfinite(V)) ? V : 0.0;
}

void Post_Reconfigure() {
  if (Execution_Code != 1) Execution_Code = 2;  // a pending close is never overwritten
}

int Message(const String& Title, const String& Msg1, const String& Msg2, const String& Cancel, const String& Accept) {
  return Services::Info.Show_Info(Title, Msg1, Msg2, Cancel, Accept);
}

// ---- the store, word by word ----

std::int32_t Word(std::int64_t I) {
  std::int32_t V;
  std::memcpy(&V, Ptr_Usf_Base + 4 * I, sizeof V);
  return V;
}

void Set_Word(std::int64_t I, std::int32_t V) { std::memcpy(Ptr_Usf_Base + 4 * I, &V, sizeof V); }

// Word index of a pointer into the store, -1 when it lies outside or between words.
std::int64_t Word_Index(const std::uint8_t* P) {
  if (!Ptr_Usf_Base || !P) return -1;
  const auto B = reinterpret_cast<std::uintptr_t>(Ptr_Usf_Base), A = reinterpret_cast<std::uintptr_t>(P);
  if (A < B || A - B >= static_cast<std::uintptr_t>(Usf_Store_Bytes) || (A - B) % 4 != 0) return -1;
  return static_cast<std::int64_t>((A - B) / 4);
}

std::uint8_t* Word_Ptr(std::int64_t I) { return Ptr_Usf_Base + 4 * I; }

// The slices of the store in store order (header word indices) and the index of the
// end marker. Ok is false when there is no store or a header is damaged: the slices
// before the damage are listed, the walk never steps past it.
struct TStore_Walk {
  std::vector<std::int64_t> Pos;
  std::int64_t End = -1;
  bool Ok = false;
};

TStore_Walk Walk_Store() {
  TStore_Walk S;
  if (!Ptr_Usf_Base) return S;
  std::int64_t P = 0;
  while (P < Usf_Store_Words) {
    const std::int32_t Depth = Word(P);
    if (Depth == -1) {
      S.End = P;
      S.Ok = true;
      return S;
    }
    if (Depth < 0 || P + 1 >= Usf_Store_Words) return S;
    const std::int32_t N = Word(P + 1);
    if (!Usf_Slice_Fits(P, N) || static_cast<int>(S.Pos.size()) >= Usf_Max_Slices) return S;
    S.Pos.push_back(P);
    P += Usf_Head_Words + 2 * static_cast<std::int64_t>(N);
  }
  return S;
}

std::int64_t Slice_Length(std::int64_t P) { return Usf_Head_Words + 2 * static_cast<std::int64_t>(Word(P + 1)); }

// Largest of 0 and the amplitudes of the slice at P.
double Slice_Peak(std::int64_t P) {
  double Peak = 0;
  const std::int64_t N = Word(P + 1);
  for (std::int64_t i = 0; i < N; ++i) Peak = std::max<double>(Peak, Word(P + Usf_Head_Words + 2 * i + 1));
  return Peak;
}

void Fill_Slice_List(const TStore_Walk& S) {
  std::vector<String> Lines;
  Lines.reserve(S.Pos.size());
  for (const std::int64_t P : S.Pos) Lines.push_back(IntToStr(Word(P)));
  Window.Set_Slice_List(Lines);
}

void Release_Store() {
  if (Ptr_Usf_Base) VirtualFree(Ptr_Usf_Base, 0, MEM_RELEASE);
  Ptr_Usf_Base = nullptr;
  Ptr_Usf_Slice = nullptr;
  Ptr_Usf_Current = nullptr;
}

// An empty store: the end marker alone.
void Empty_Store() {
  if (!Ptr_Usf_Base) return;
  Set_Word(0, -1);
  Ptr_Usf_Slice = Ptr_Usf_Base;
  Ptr_Usf_Current = nullptr;
}

String Prompt(double X_mm) {
  return "Press space bar to add a data point at X = " + FloatToStrF(Usf_Xorg * 0.1 + X_mm, ffFixed, 6, 1) + " mm";
}

// Makes the slice at word P (rank Rank in the store) the current one and puts its
// acquisition settings back in force.
void Select_At(std::int64_t P, int Rank) {
  Ptr_Usf_Slice = Word_Ptr(P);
  Window.Select_Slice_Line(Rank);
  USF_Slice_Depth = Word(P);
  Usf_Slice_Nb_Couplets = Word(P + 1);
  Usf_Width = Word(P + 2);
  Usf_Step = Word(P + 3);
  Usf_Xorg = Word(P + 4);
  Usf_Yorg = Word(P + 5);
  // The acquisition settings come from a file: one out of the range of its parameter
  // slot (a damaged or foreign file) is not put in force, the setting stays as it was.
  const auto Take = [P](Integer& Setting, int Word_No, int Slot) {
    if (Parameter::In_Para_Range(Slot, Word(P + Word_No))) Setting = Word(P + Word_No);
  };
  Take(Freq_Emi, 6, 0);
  Take(US_Power_Level, 7, 7);
  Take(Burst_Length, 8, 8);
  Width_6dB = Word(P + 9);
  Take(Prf_Periode_us, 10, 5);
  Usf_Tgc = Word(P + 11);
  Take(Module_Scale, 12, 21);
  Usf_Cst_AD_uv = Cst_AD_uv(Usf_Tgc);
  const int N = Usf_Slice_Nb_Couplets;  // 1..10000: the walk checked it
  Amp_Max_In_Slice = Slice_Peak(P);
  for (int i = 1; i <= N; ++i) {
    const std::int64_t Pair = P + Usf_Head_Words + 2 * static_cast<std::int64_t>(i - 1);
    Usf_Xpos[i] = Word(Pair) * 0.01;
    Usf_Amp[i] = Word(Pair + 1);
    Usf_Amp_Norm[i] = Normalised(Usf_Amp[i]);
  }
}

Kel_Plot::TXY_Curve* Ref_Curve_Of(TKel_Plot* P) { return P ? &P->XY_Curves[P->Ref_Curve()] : nullptr; }

// Pixel column of X on plot P's reference X scale.
int X_Pixel(TKel_Plot* P, const Kel_Plot::TXY_Curve& R, double X) {
  constexpr int Limit = 1 << 24;
  return P->Xorg() + Kel_Plot::Pixel_Offset((X - R.Vmin_X) * P->Lg_Axe_X() / Kel_Plot::Safe_Range(R.Range_X), Limit, 0);
}

std::span<const double> Values(const std::array<Double, Usf_Max_Points + 1>& Table, int N) {
  return std::span<const double>(Table).subspan(1, static_cast<std::size_t>(std::clamp(N, 0, Usf_Max_Points)));
}

// Points of the current slice usable as an index of the working arrays.
int Slice_Points() { return std::clamp(Usf_Slice_Nb_Couplets, 0, Usf_Max_Points); }

}  // namespace

// ---------------------------------------------------------------------------
// The window's controls

TUsf_Window::TUsf_Window() {
  // A missing panel is left alone: the panel stack is never touched for nothing.
  Show_Panel = [](const String& Name) {
    if (auto* P = Panels::Host_Control<TNy_Panel>(Name)) Panels::Show_Panel(P);
  };
  Hide_Panel = [](const String& Name) {
    if (auto* P = Panels::Host_Control<TNy_Panel>(Name)) Panels::Hide_Panel(P);
  };
  Show_Control = [](const String& Name, bool V) {
    if (auto* C = Panels::Host_Control<TControl>(Name)) C->SetVisible(V);
  };
  Set_Caption = [](const String& Name, const String& Text) {
    if (auto* L = Panels::Host_Control<TLabel>(Name)) L->SetCaption(Text);
  };
  Set_Slice_List = [](const std::vector<String>& Lines) {
    if (auto* L = Panels::Host_Control<TListBox>("List_Usf_Slices")) L->SetItems(Lines);
  };
  Select_Slice_Line = [](int Index) {
    if (auto* L = Panels::Host_Control<TListBox>("List_Usf_Slices")) L->SetItemIndex(Index);
  };
  Btn_Show_Cursors_Off = [] {
    auto* B = Panels::Host_Control<TNy_Button>("Btn_Show_Cursors");
    if (!B) return;
    B->SetStatus(Btn_Off);
    if (B->OnChange_State) B->OnChange_State(B);
  };
}

TUsf_Window Window;

void Reset_Window() { Window = TUsf_Window{}; }

// ---------------------------------------------------------------------------
// The store

bool Usf_Slice_Fits(std::int64_t Word_Offset, std::int64_t Nb_Couplets) {
  if (Word_Offset < 0 || Nb_Couplets < 1 || Nb_Couplets > Usf_Max_Points) return false;
  // The header, the pairs and the end marker behind them.
  return Word_Offset + Usf_Head_Words + 2 * Nb_Couplets + 1 <= Usf_Store_Words;
}

int Usf_Check_Store() {
  const TStore_Walk S = Walk_Store();
  return S.Ok ? static_cast<int>(S.Pos.size()) : -1;
}

int Usf_Store_Used_Words() {
  const TStore_Walk S = Walk_Store();
  return S.Ok ? static_cast<int>(S.End) : -1;
}

// ---------------------------------------------------------------------------
// Start and slice set-up

int Usf_Init() {
  Release_Store();
  void* P = VirtualAlloc(nullptr, Usf_Store_Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!P) {
    Message("ERROR", "Memory allocation error", "", "", "Continue");
    return -1;
  }
  Ptr_Usf_Base = static_cast<std::uint8_t*>(P);
  Empty_Store();
  Window.Set_Slice_List({});
  Window.Btn_Show_Cursors_Off();

  // Echo measurement on one transducer, fixed emission, no gain curve.
  Trigger_Mode &= ~2;
  Tgc_Mode = 0;
  Doppler_Angle = 0;
  Skip_Gate = 0;
  Nb_Profiles_Max_In_Block = 100;
  Skip_Profiles &= ~1;
  Channel_Mod_Fct |= 2;
  Filter_Selected = 1;
  Moveaver_Used_Profiles = 10;
  Nprf = 8;
  Prf_Periode_us = 2000;
  US_Power_Level = 0;
  Burst_Length = 4;
  Assisted_Mode = false;
  if (Gain_ispPAC != 3) New_IspPAC_Gain = true;
  Gain_ispPAC = 3;
  Tgc_Start = 191;
  USF_Slice_Depth = 50;
  Measured_Data = 6;

  Usf_Ini_Measure();
  Usf_Saved_Done = true;
  return 0;
}

void Usf_Ini_Measure() {
  Usf_Mode = 0;
  // A step below 1/100 mm (a damaged setting) would divide by zero.
  if (Usf_Step < 1) Usf_Step = 1;
  if (Usf_Width < 0) Usf_Width = 0;

  // A symmetric scan with an odd point count, at most the working arrays' 10000
  // points (9999 with the odd count): a wider scan is narrowed at the same step.
  std::int64_t S = (static_cast<std::int64_t>(Usf_Width) * 10) / Usf_Step;
  S = (S & ~std::int64_t{1}) + 1;
  if (S > Usf_Max_Points - 1) {
    S = Usf_Max_Points - 1;
    Message("WARNING", "A slice holds at most " + IntToStr(S) + " points",
            "The width is reduced to keep the step", "", "Continue");
  }
  Usf_Width = static_cast<Integer>(((S - 1) * Usf_Step) / 10);
  Usf_Slice_Nb_Couplets = static_cast<Integer>((static_cast<std::int64_t>(Usf_Width) * 10) / Usf_Step + 1);

  // Listening window: from 5 mm before the slice to 5 mm beyond the oblique distance.
  const double D = USF_Slice_Depth;
  const double X = std::sqrt(0.001 * static_cast<double>(Usf_Width) * Usf_Width + D * D) + 5 - (D - 5);

  // Coarser gates until the span fits the gate count.
  const int Max_Gates = std::max(Nb_Gates_max, 4);
  for (int Tries = 0; Tries < 1024; ++Tries) {
    const double R = Sound_Speed * (Skip_Gate + 1.0) / (2.0 * Freq_AD);
    const double G = X / R;
    if (!(R > 0) || !std::isfinite(G)) {
      Nb_Gates = 4;  // no gate spacing can be formed
      break;
    }
    Nb_Gates = static_cast<Integer>(std::clamp<double>(std::nearbyint(G), 4, std::numeric_limits<Integer>::max()));
    if (Nb_Gates <= Max_Gates) break;
    Nb_Gates = Max_Gates;
    // The coarsest gates the instrument takes: the window then ends short of the
    // slice's edges.
    if (Skip_Gate >= Skip_Gate_Max) break;
    ++Skip_Gate;
  }
  Indice_First_Gate = Compute::Depth_mm_To_Indice_First_Gate(D - 5);

  Window.Show_Panel(Pnl_Main);
  Window.Show_Control(Lbl_File, false);
}

// ---------------------------------------------------------------------------
// Measuring a slice

int Usf_Add_Slice() {
  if (!Ptr_Usf_Base) return -1;
  TStore_Walk S = Walk_Store();
  if (!S.Ok) {
    Message("ERROR", "The beam-field data is damaged", "No slice can be added", "", "Continue");
    return -1;
  }
  const std::int64_t Depth = static_cast<std::int64_t>(std::nearbyint(USF_Slice_Depth));
  const std::int64_t N = Usf_Slice_Nb_Couplets;
  if (Depth < 0 || Depth > std::numeric_limits<std::int32_t>::max() || N < 1 || N > Usf_Max_Points) {
    Message("ERROR", "This slice cannot be measured", "Check its depth, width and step", "", "Continue");
    return -1;
  }

  // Room for the slice, counting the slice it would replace as freed; checked before
  // the operator is asked, so that a "Yes" never loses the old slice for nothing.
  const std::int64_t L = Usf_Head_Words + 2 * N;
  std::int64_t Freed = 0, Slices = static_cast<std::int64_t>(S.Pos.size());
  for (const std::int64_t P : S.Pos)
    if (Word(P) == Depth) {
      Freed = Slice_Length(P);
      --Slices;
      break;
    }
  if (S.End - Freed + L + 1 > Usf_Store_Words || Slices + 1 > Usf_Max_Slices) {
    Message("ERROR", "The beam-field memory is full", "Remove a slice before adding a new one", "", "Continue");
    return -1;
  }

  if (Usf_Remove_Slice_if_Exist(static_cast<int>(Depth)) == -1) return -1;

  // Its place: before the first deeper slice, else at the end marker; the slices
  // behind it move L words towards the end, end marker included.
  S = Walk_Store();
  std::int64_t Pos = S.End;
  for (const std::int64_t P : S.Pos)
    if (Word(P) > Depth) {
      Pos = P;
      break;
    }
  std::memmove(Word_Ptr(Pos + L), Word_Ptr(Pos), static_cast<std::size_t>(4 * (S.End - Pos + 1)));
  std::memset(Word_Ptr(Pos), 0, static_cast<std::size_t>(4 * L));
  // Depth and point count at once: the store stays a valid list while points are taken.
  Set_Word(Pos, static_cast<std::int32_t>(Depth));
  Set_Word(Pos + 1, static_cast<std::int32_t>(N));

  Ptr_Usf_Slice = Word_Ptr(Pos);
  Ptr_Usf_Current = Word_Ptr(Pos + Usf_Head_Words);
  Usf_Mode = 1;
  Usf_Cnt_Points = 0;
  Usf_Cst_AD_uv = Cst_AD_uv(Tgc_Gain_dB());
  for (int i = 1; i <= N; ++i) Usf_Xpos[i] = -Usf_Width / 20.0 + (i - 1) * Usf_Step / 100.0;
  Window.Set_Caption(Lbl_Add, Prompt(Usf_Xpos[1]));
  Window.Hide_Panel(Pnl_Main);
  Window.Show_Panel(Pnl_Reduced);
  return 0;
}

void Usf_Point_Amplitude(double Max_Value) {
  if (Usf_Mode != 1) return;
  const int C = Usf_Cnt_Points + 1;
  if (C < 1 || C > Usf_Max_Points) return;
  const double V = std::isfinite(Max_Value) ? std::max(Max_Value, 0.0) : 0.0;
  Usf_Amp[C] = V * Usf_Cst_AD_uv;
}

void Usf_Add_Point() {
  if (Usf_Mode != 1) return;
  const int N = Usf_Slice_Nb_Couplets;
  const int C = Usf_Cnt_Points + 1;
  if (N < 1 || N > Usf_Max_Points || C < 1 || C > N) return;
  // The pair goes inside the slice being measured, or nowhere.
  const std::int64_t Head = Word_Index(Ptr_Usf_Slice), At = Word_Index(Ptr_Usf_Current);
  if (Head < 0 || At != Head + Usf_Head_Words + 2 * static_cast<std::int64_t>(C - 1) || !Usf_Slice_Fits(Head, N) ||
      Word(Head + 1) != N)
    return;
  Usf_Cnt_Points = C;

  // The lateral profile grows by one point, relative to the largest amplitude so far.
  TKel_Plot* P2 = Profil_Plot[2];
  auto Grow = [&] {
    auto& Np = P2->XY_Curves[1].Nb_Points;
    Np = std::min(Np + 1, Kel_Plot::Nb_Max_Points);
  };
  if (C > 1) {
    Amp_Max_In_Slice = 0;
    for (int i = 1; i <= C; ++i) Amp_Max_In_Slice = std::max(Amp_Max_In_Slice, Usf_Amp[i]);
    static std::array<Double, Usf_Max_Points + 1> Y;
    for (int i = 1; i <= C; ++i) Y[i] = Normalised(Usf_Amp[i]);
    if (P2) {
      if (C > 2) P2->Erase_Curve(1);
      Grow();
      P2->Update_Curve_And_Cursor(Values(Y, C), 1);
    }
  } else if (P2) {
    Grow();  // a single point is not drawn
  }
  if (C < N) Window.Set_Caption(Lbl_Add, Prompt(Usf_Xpos[C + 1]));

  Set_Word(At, Round_Int(Usf_Xpos[C] * 100));
  Set_Word(At + 1, Round_Int(Usf_Amp[C]));
  Ptr_Usf_Current = Word_Ptr(At + 2);
  if (C < N) return;

  // The slice is complete.
  Amp_Max_In_Slice = 0;
  for (int i = 1; i <= N; ++i) Amp_Max_In_Slice = std::max(Amp_Max_In_Slice, Usf_Amp[i]);
  for (int i = 1; i <= N; ++i) Usf_Amp_Norm[i] = Normalised(Usf_Amp[i]);
  Usf_Compute_Width_6dB();
  const std::int32_t Head_Words[13] = {Round_Int(USF_Slice_Depth), N, Usf_Width, Usf_Step, Usf_Xorg, Usf_Yorg,
                                       Freq_Emi, US_Power_Level, Burst_Length, Width_6dB, Prf_Periode_us,
                                       Tgc_Gain_dB(), Module_Scale};
  for (int k = 0; k < 13; ++k) Set_Word(Head + k, Head_Words[k]);
  for (int k = 13; k < Usf_Head_Words; ++k) Set_Word(Head + k, 0);

  // The list shows the new slice selected.
  const TStore_Walk S = Walk_Store();
  Fill_Slice_List(S);
  const auto It = std::find(S.Pos.begin(), S.Pos.end(), Head);
  Window.Select_Slice_Line(It != S.Pos.end() ? static_cast<int>(It - S.Pos.begin()) : static_cast<int>(S.Pos.size()) - 1);

  Window.Hide_Panel(Pnl_Reduced);
  Window.Show_Panel(Pnl_Main);
  Usf_Mode = 2;
  Usf_Saved_Done = false;
  Post_Reconfigure();
}

// ---------------------------------------------------------------------------
// -6 dB width

void Usf_Compute_Width_6dB() {
  const int N = Slice_Points();
  int First = 0, Last = 0;
  for (int i = 1; i <= N; ++i)
    if (Usf_Amp_Norm[i] > 0.5) {
      if (First == 0) First = i;
      Last = i;
    }
  if (First == 0) {
    // No point above half the peak (a slice without echo): no width.
    Depth_6dB_N = 0;
    Depth_6dB_P = 0;
  } else {
    const auto& X = Usf_Xpos;
    const auto& A = Usf_Amp_Norm;
    // An edge that lies beyond the scan is put at the scan's end on that side.
    Depth_6dB_N = X[1];
    if (First >= 2) {
      const double Den = A[First] - A[First - 1];
      if (Den > 0) Depth_6dB_N = X[First - 1] + (0.5 - A[First - 1]) * (X[First] - X[First - 1]) / Den;
    }
    Depth_6dB_P = X[N];
    if (Last <= N - 1) {
      const double Den = A[Last] - A[Last + 1];
      if (Den > 0) Depth_6dB_P = X[Last + 1] - (0.5 - A[Last + 1]) * (X[Last + 1] - X[Last]) / Den;
    }
  }
  Width_6dB = Round_Int((Depth_6dB_P - Depth_6dB_N) * 100);
}

void Usf_Show_Width_6dB() {
  TKel_Plot* P = Profil_Plot[1];
  if (Width_6dB <= 0 || !P) return;
  const Kel_Plot::TXY_Curve& R = *Ref_Curve_Of(P);
  TCanvas* C = P->Canvas();
  const int xN = X_Pixel(P, R, Depth_6dB_N), xP = X_Pixel(P, R, Depth_6dB_P);
  const int y = P->Yorg() - static_cast<int>(Round(P->Lg_Axe_Y() * 0.5));
  Kel_Plot::Solid_Pen(C, 0xFF0000);
  C->MoveTo(xN, y);
  C->LineTo(xN + 10, y - 5);
  C->LineTo(xN + 10, y + 5);
  C->LineTo(xN, y);
  C->MoveTo(xN + 10, y);
  C->LineTo(xP - 10, y);
  C->MoveTo(xP - 10, y + 5);
  C->LineTo(xP, y);
  C->LineTo(xP - 10, y - 5);
  C->LineTo(xP - 10, y + 5);
  const String Text = FloatToStrF(Width_6dB * 0.01, ffFixed, 7, 1);
  const int x = X_Pixel(P, R, (Depth_6dB_N + Depth_6dB_P) / 2) - C->TextWidth(Text) / 2;
  C->TextOut(x, y + (3 * C->Font()->Height()) / 2, Text);
}

// ---------------------------------------------------------------------------
// Showing, selecting and removing slices

void Usf_Ini_Visualisation() {
  Window.Show_Control(Lbl_File, true);
  Window.Set_Caption(Lbl_File, "FILE : " + Last_Used_FileName);
  Window.Set_Slice_List({});
  if (!Ptr_Usf_Base) {
    Usf_Mode = 0;  // no store: nothing to show
    return;
  }
  const TStore_Walk S = Walk_Store();
  if (!S.Ok) {
    // A damaged store is never walked further: it is emptied.
    Message("ERROR", "The beam-field data is damaged", "No slice can be shown", "", "Continue");
    Empty_Store();
    Usf_Mode = 0;
    return;
  }
  if (S.Pos.empty()) {
    Ptr_Usf_Slice = Ptr_Usf_Base;
    Usf_Mode = 0;
    return;
  }
  USF_Slice_Depth = Word(S.Pos.front());
  Fill_Slice_List(S);
  Usf_Mode = 2;
  Select_At(S.Pos.front(), 0);
}

void Usf_Select_Slice(int Z) {
  const TStore_Walk S = Walk_Store();
  for (std::size_t k = 0; k < S.Pos.size(); ++k)
    if (Word(S.Pos[k]) == Z) {
      Select_At(S.Pos[k], static_cast<int>(k));
      return;
    }
}

int Usf_Remove_Slice_if_Exist(int Z) {
  const TStore_Walk S = Walk_Store();
  if (!S.Ok) return 0;
  const std::int64_t Depth = std::abs(static_cast<std::int64_t>(Z));
  const auto It = std::find_if(S.Pos.begin(), S.Pos.end(), [&](std::int64_t P) { return Word(P) == Depth; });
  if (It == S.Pos.end()) return 0;
  if (Z > 0 && Services::Ask_Before_Loss("WARNING", "The current depth has already been measured",
                                               "Would you like to replace it or remove it?", "No", "Yes") != 1)
    return -1;
  // The slices behind it move down over it, end marker included.
  const std::int64_t P = *It, L = Slice_Length(P);
  std::memmove(Word_Ptr(P), Word_Ptr(P + L), static_cast<std::size_t>(4 * (S.End - (P + L) + 1)));
  Fill_Slice_List(Walk_Store());
  return 1;
}

// ---------------------------------------------------------------------------
// Divergence and attenuation

void Usf_Compute_Div() {
  const TStore_Walk S = Walk_Store();
  const int N = static_cast<int>(S.Pos.size());
  for (int k = 0; k < N; ++k) Select_At(S.Pos[k], k);  // leaves the last slice in force
  Usf_Nb_Coupes = N;

  // Half-widths (mm) right and left against depth; the narrowest slice is the first
  // of the smallest width.
  std::int64_t Wmax = 0, Wmin = 0;
  int K_Min = 0;
  for (int k = 1; k <= N; ++k) {
    const std::int64_t U = Word(S.Pos[k - 1] + 9);  // full width, 1/100 mm
    Usf_Ypos[k] = Word(S.Pos[k - 1]);
    Usf_Xpos[k] = U * 0.005;
    Usf_Xpos_Inv[k] = -Usf_Xpos[k];
    Wmax = std::max(Wmax, U);
    if (K_Min == 0 || U < Wmin) {
      Wmin = U;
      K_Min = k;
    }
  }
  if (auto* R = Ref_Curve_Of(Profil_Plot[1])) {
    R->Vmin_X = -0.005 * Wmax;
    R->Range_X = 0.01 * Wmax;
    R->Vmin_Y = 0;
    R->Range_Y = N > 0 ? Usf_Ypos[N] : 0;
  }

  // Straight line depth = a x w + b through the slices from the narrowest to the
  // deepest. With w = U / 200 the slope is a = 200 (m Sdu - Su Sd) / (m Suu - Su^2);
  // the sums are kept in integers, so that equal widths give a zero denominator
  // exactly and never a slope out of rounding noise.
  __int128 Su = 0, Suu = 0, Sd = 0, Sdu = 0, M = 0;
  for (int k = std::max(K_Min, 1); K_Min > 0 && k <= N; ++k) {
    const __int128 U = Word(S.Pos[k - 1] + 9), D = Word(S.Pos[k - 1]);
    Su += U;
    Suu += U * U;
    Sd += D;
    Sdu += D * U;
    ++M;
  }
  const __int128 Den = M * Suu - Su * Su;
  if (Den == 0) {
    Usf_Div_Demi_Angle = String(1, '?');
    return;
  }
  const __int128 Num = M * Sdu - Su * Sd;
  const double A = 200.0L * static_cast<long double>(Num) / static_cast<long double>(Den);
  Usf_Div_Demi_Angle = FloatToStrF(90 - std::atan(A) * 57.29577951308232, ffFixed, 5, 2);
}

void Usf_Compute_Attenuation() {
  const TStore_Walk S = Walk_Store();
  const int N = static_cast<int>(S.Pos.size());
  Usf_Nb_Coupes = N;
  Usf_Amp_Max = 0;
  double Amin = 0;
  for (int j = 1; j <= N; ++j) {
    Usf_Ypos[j] = Word(S.Pos[j - 1]);
    Usf_Xpos[j] = Slice_Peak(S.Pos[j - 1]);
    Usf_Amp_Max = std::max(Usf_Amp_Max, Usf_Xpos[j]);
    Amin = (j == 1) ? Usf_Xpos[j] : std::min(Amin, Usf_Xpos[j]);
  }
  // Loss of each peak below the strongest, in dB. Amplitudes are whole microvolts: a
  // peak of 0 is counted as 1 uV, so that no logarithm of 0 is taken; without any
  // echo every loss is 0.
  const double Floor = std::min(1.0, Usf_Amp_Max);
  auto Loss = [&](double Peak) { return Usf_Amp_Max > 0 ? -20 * std::log10(std::max(Peak, Floor) / Usf_Amp_Max) : 0.0; };
  for (int j = 1; j <= N; ++j) Usf_Xpos[j] = Loss(Usf_Xpos[j]);
  if (auto* R = Ref_Curve_Of(Profil_Plot[1])) {
    R->Vmin_X = 0;
    R->Range_X = N > 0 ? Loss(Amin) : 0;
    R->Vmin_Y = N > 0 ? Usf_Ypos[1] : 0;
    R->Range_Y = N > 0 ? Usf_Ypos[N] - Usf_Ypos[1] : 0;
  }
}

// ---------------------------------------------------------------------------
// Drawing by the acquisition loop

void Usf_Draw_Slice() {
  TKel_Plot* P = Profil_Plot[1];
  if (P) {
    const int No = Orva_Curves[1].No_Curve_Kel_Plot;
    P->Update_Curve_And_Cursor(Values(Usf_Amp_Norm, Slice_Points()), (No >= 1 && No <= Kel_Plot::Nb_Max_Curves) ? No : 1);
  }
  Usf_Compute_Width_6dB();
  Usf_Show_Width_6dB();
}

void Usf_Draw_Slices(int Mode) {
  TKel_Plot* P = Profil_Plot[1];
  if (!P) return;
  const std::span<const double> Depth = Values(Usf_Ypos, Usf_Nb_Coupes);
  P->Update_Curve_And_Cursor(Depth, 1);
  if (Mode != 3) return;
  P->Update_Curve_And_Cursor(Depth, 2);
  TCanvas* C = P->Canvas();
  const int x = P->Xorg() + 10, y = P->Yorg() - P->Lg_Axe_Y() + 5;
  C->TextOut(x, y, "Half angle (-6dB)");
  C->TextOut(x, y + C->TextHeight("Hg") + 2, Usf_Div_Demi_Angle + "º");
}

// ---------------------------------------------------------------------------
// Leaving, file recall, links

int Usf_Exit() {
  if (!Usf_Saved_Done && Services::Ask_Before_Loss("WARNING", "The current data has not been saved",
                                                        "Would you like to exit anyway?", "No", "Yes") != 1)
    return -1;
  Release_Store();
  Window.Hide_Panel(Pnl_Main);
  Usf_Mode = 0;
  return 0;
}

void Usf_Close_Panels() {
  for (const char* Name : {Pnl_Reduced, Pnl_Main})
    if (auto* P = Panels::Host_Control<TControl>(Name); P && P->Visible()) Window.Hide_Panel(Name);
}

int Usf_Recall_From_File() {
  if (Usf_Init() != 0) return -1;
  return Usf_Read_File();
}

int Usf_Read_File() {
  const int R = Services::File.Read_UFD_File();
  if (R != 0) {
    Empty_Store();  // what a failed read left in the store is not kept
    return R;
  }
  const bool Damaged = Usf_Check_Store() < 0;
  Usf_Ini_Visualisation();
  return Damaged ? -3 : 0;
}

void Install_Services() {
  Engine_Services::Links.Usf_Compute_Div = &Usf_Compute_Div;
  Engine_Services::Links.Usf_Compute_Attenuation = &Usf_Compute_Attenuation;
  Engine_Services::Acq_Links.Usf_Point_Amplitude = &Usf_Point_Amplitude;
  Engine_Services::Acq_Links.Usf_Draw_Slice = &Usf_Draw_Slice;
  Engine_Services::Acq_Links.Usf_Draw_Slices = &Usf_Draw_Slices;
}

}  // namespace Us_Field
