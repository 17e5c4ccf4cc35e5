// Time traces (velocity or flow rate against time on plot 2) and the beam-field plots.
#include <algorithm>
#include <cstring>

#include "engine/Engine_Services.h"
#include "engine/Filters.h"
#include "engine/Kel_Init_Graph.h"
#include "platform/win/Windows.h"
#include "state/Orva_Data.h"

using namespace Orva_Data;

namespace Kel_Init_Graph {

namespace {

using Kel_Plot::TXY_Curve;

bool Valid_Slot(int Nc) { return Nc >= 1 && Nc <= Nb_Ft_Slots; }

void Free_Buffer(std::uint8_t*& P) {
  if (P) VirtualFree(P, 0, MEM_RELEASE);
  P = nullptr;
}

bool Inside(const std::uint8_t* Base, int Bytes, const std::uint8_t* Ptr) {
  if (!Base || !Ptr || Bytes < Ft_Point_Bytes) return false;
  // Compared as addresses: a pointer outside the buffer is never dereferenced.
  const auto B = reinterpret_cast<std::uintptr_t>(Base), P = reinterpret_cast<std::uintptr_t>(Ptr);
  return P >= B && P - B <= static_cast<std::uintptr_t>(Bytes - Ft_Point_Bytes) && (P - B) % Ft_Point_Bytes == 0;
}

std::uint16_t Word_Of(int V) { return static_cast<std::uint16_t>(std::clamp(V, 0, 65535)); }

TKel_Plot* Plot(int i) { return Profil_Plot[i]; }

// Gate count usable as a cursor gate and as an index of Depths[1..1000].
int Gates() { return std::clamp(Nb_Gates, 1, Max_Gates); }

void Start_Trace(int Nc) {
  TKel_Plot* P2 = Plot(2);
  Reserve_Ft_Buffers(Nc, P2 ? P2->Lg_Axe_X() : 0);
  Ft_Nb_Draw = 0;
  Ft_Nb_Erase = 0;
  Xt_Ofs = 0;
  if (P2) P2->Invalidate();  // the old trace goes with the next paint
}

}  // namespace

int Trace_Record() {
  if (!(Aliasing_Ctrl_1 & 1)) return 1;
  return (Aliasing_Ctrl_2 & 2) ? 2 : 3;
}

void Reserve_Ft_Buffers(int Nc, int Lg_Axe_X) {
  if (!Valid_Slot(Nc)) return;
  Release_Ft_Buffers(Nc);
  const int Columns = std::min(Lg_Axe_X, Ft_Max_Columns);
  if (Columns > 0) {
    const std::size_t Bytes = static_cast<std::size_t>(Columns) * Ft_Point_Bytes;
    Ptr_Erase_Base[Nc] = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    Ptr_Draw_Base[Nc] = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, Bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (Ptr_Erase_Base[Nc] && Ptr_Draw_Base[Nc])
      Ft_Buffer_Bytes[Nc] = static_cast<Integer>(Bytes);
    else
      Release_Ft_Buffers(Nc);  // a trace without its pair draws nothing
  }
  Ptr_Erase[Nc] = Ptr_Erase_Base[Nc];
  Ptr_Draw[Nc] = Ptr_Draw_Base[Nc];
}

void Release_Ft_Buffers(int Nc) {
  if (!Valid_Slot(Nc)) return;
  Free_Buffer(Ptr_Erase_Base[Nc]);
  Free_Buffer(Ptr_Draw_Base[Nc]);
  Ptr_Erase[Nc] = nullptr;
  Ptr_Draw[Nc] = nullptr;
  Ft_Buffer_Bytes[Nc] = 0;
}

void Release_All_Ft_Buffers() {
  for (int Nc = 1; Nc <= Nb_Ft_Slots; ++Nc) Release_Ft_Buffers(Nc);
}

int Ft_Capacity(int Nc) {
  if (!Valid_Slot(Nc) || !Ptr_Draw_Base[Nc] || !Ptr_Erase_Base[Nc]) return 0;
  return std::max(Ft_Buffer_Bytes[Nc], 0) / Ft_Point_Bytes;
}

bool Ft_Point_In_Buffers(int Nc, const std::uint8_t* Ptr) {
  if (Ft_Capacity(Nc) == 0) return false;
  return Inside(Ptr_Draw_Base[Nc], Ft_Buffer_Bytes[Nc], Ptr) || Inside(Ptr_Erase_Base[Nc], Ft_Buffer_Bytes[Nc], Ptr);
}

bool Ft_Write_Point(int Nc, std::uint8_t* Ptr, int X, int Y) {
  if (!Ft_Point_In_Buffers(Nc, Ptr)) return false;
  const std::uint16_t W[2] = {Word_Of(X), Word_Of(Y)};
  std::memcpy(Ptr, W, sizeof W);
  return true;
}

bool Ft_Read_Point(int Nc, const std::uint8_t* Ptr, int& X, int& Y) {
  if (!Ft_Point_In_Buffers(Nc, Ptr)) return false;
  std::uint16_t W[2];
  std::memcpy(W, Ptr, sizeof W);
  X = W[0];
  Y = W[1];
  return true;
}

void Ini_Plot_Line_Vt(int Nc) {
  if (!Valid_Slot(Nc)) return;
  const int k = Trace_Record();
  Engine_Services::Window.Remove_All_Cursors();
  Show_Cursors = true;
  // Pulled back within the gates (a gate below 1 read from a file goes to gate 1).
  Cursor_On_Gate[Nc] = std::clamp(Cursor_On_Gate[Nc], 1, Gates());
  Engine_Services::Window.Add_Cursor(k, Cursor_On_Gate[Nc]);
  Start_Trace(Nc);
}

void Ini_Plot_Line_Flow(int Nc) {
  if (!Valid_Slot(Nc)) return;
  const int k = Trace_Record();
  Engine_Services::Window.Remove_All_Cursors();
  Show_Cursors = true;
  const int N = Gates();
  Cursor_On_Gate[1] = std::clamp(Cursor_On_Gate[1], 1, N);
  Cursor_On_Gate[2] = std::clamp(Cursor_On_Gate[2], 1, N);
  if (Cursor_On_Gate[2] - Cursor_On_Gate[1] < 1) {
    // An empty or reversed section: the gates at one and two thirds. With fewer than
    // three gates that would put the first cursor on gate 0: the section then runs
    // from gate 1 to the next gate there is.
    Cursor_On_Gate[1] = std::max(N / 3, 1);
    Cursor_On_Gate[2] = std::min(std::max((2 * N) / 3, Cursor_On_Gate[1] + 1), N);
  }
  Engine_Services::Window.Add_Cursor(k, Cursor_On_Gate[1]);
  Engine_Services::Window.Add_Cursor(k, Cursor_On_Gate[2]);
  Start_Trace(Nc);
}

namespace {

struct TUsf_Layout {
  int T, H, W, L, Client_Width;
};

TUsf_Layout Usf_Layout() {
  const TPlot_Area A = Engine_Services::Window.Plot_Area();
  TUsf_Layout U{A.Menu_Bottom, A.Status_Top - A.Menu_Bottom, A.Client_Width, 10, A.Client_Width};
  if (Display_Info_Byte & 4) {
    U.W -= A.Fast_Access_Width;
    U.L += A.Fast_Access_Width;
  }
  return U;
}

void Place(TKel_Plot* G, int Left, int Top, int Width, int Height) {
  G->SetBounds(Left, Top, std::max(Width, 0), std::max(Height, 0));
  G->SetNb_Tics_X(4);
  G->SetNb_Tics_Y(8);
}

void Half_Layout(TKel_Plot* G, const TUsf_Layout& U) { Place(G, 10, U.T + 10, U.Client_Width / 2 - 20, U.H - 20); }

void Hide(TKel_Plot* G) {
  if (G) G->SetVisible(false);
}

// Lateral positions of the current slice: index 1..n within Usf_Xpos.
int Slice_Points() { return std::clamp(Usf_Slice_Nb_Couplets, 0, static_cast<int>(Usf_Xpos.size()) - 1); }

void Slice_X_Scale(TXY_Curve& R) {
  const int n = std::max(Slice_Points(), 1);
  R.Vmin_X = Finite(Usf_Xpos[1]);
  R.Range_X = Finite(Usf_Xpos[n] - Usf_Xpos[1]);
}

std::span<const double> From_1(std::span<const double> Table, int n) {
  return Table.subspan(1, std::clamp<std::size_t>(n, 0, Table.size() - 1));
}

// Echo profile of plot 1 (modes 0 and 1): depth axis, amplitude axis, record 1.
void Echo_Profile(TKel_Plot* P1) {
  TXY_Curve& R = P1->XY_Curves[P1->Ref_Curve()];
  P1->SetMovable_X_Scale(false);
  R.Vmin_X = Finite(Depths[1]);
  R.Range_X = Finite(Depths[Gates()] - Depths[1]);
  R.Legende_Y = "Echo amplitude";
}

void Declare_Echo_Record(TKel_Plot* P1) {
  Declare_Orva_Curve(1, Current_Channel, Gates(), P1, Color_Channel[1], From_1(Depths, Gates()));
  Filters::Init_Filters(1, Current_Channel);
}

// A slice plot: amplitudes relative to the slice maximum over its lateral positions,
// drawn by record Nf in channel Nf's colour.
void Slice_Plot(TKel_Plot* G, const char* Legende_X, int Nf) {
  TXY_Curve& R = G->XY_Curves[G->Ref_Curve()];
  R.Legende_X = Legende_X;
  G->SetMovable_X_Scale(false);
  Slice_X_Scale(R);
  G->SetMovable_Y_Scale(false);
  R.Legende_Y = "";
  R.Vmin_Y = 0;
  R.Range_Y = 1;
  G->Resize();
  const int n = Slice_Points();
  Declare_Orva_Curve(Nf, Current_Channel, n, G, Color_Channel[Nf], From_1(Usf_Xpos, n));
  Filters::Init_Filters(Nf, Current_Channel);
}

bool Slice_Store_Empty() {
  if (!Ptr_Usf_Slice) return true;
  std::int32_t Word;
  std::memcpy(&Word, Ptr_Usf_Slice, sizeof Word);
  return Word == -1;
}

}  // namespace

void Ini_Plot_Usf() {
  TKel_Plot* P1 = Plot(1);
  TKel_Plot* P2 = Plot(2);
  if (!P1) return;
  const TUsf_Layout U = Usf_Layout();
  switch (Usf_Mode) {
    case 0: {
      Place(P1, U.L, U.T + 10, U.W / 2 - 20, U.H - 20);
      P1->SetVisible(true);
      Hide(P2);
      Echo_Profile(P1);
      P1->XY_Curves[P1->Ref_Curve()].Legende_X = "Depth mm";
      Kel_Plot_Module_Y_Scale_Init(P1);
      P1->Resize();
      Declare_Echo_Record(P1);
      break;
    }
    case 1: {
      Half_Layout(P1, U);
      P1->SetVisible(true);
      Echo_Profile(P1);
      // "Add slice" comes from the slices view too, which left its width legend: the
      // echo profile is over depth, as in the set-up.
      P1->XY_Curves[P1->Ref_Curve()].Legende_X = "Depth mm";
      Kel_Plot_Module_Y_Scale_Init(P1);
      P1->Resize();
      Declare_Echo_Record(P1);
      if (!P2) break;
      // The lateral profile of the slice beside it, relative to the slice maximum.
      Place(P2, P1->Left() + P1->Width() + 20, P1->Top(), P1->Width(), P1->Height());
      P2->SetVisible(true);
      P2->SetRef_Curve(1);
      Slice_Plot(P2, "", 2);
      // The profile grows point by point as the points are taken.
      const int No = Orva_Curves[2].No_Curve_Kel_Plot;
      if (No >= 1 && No <= Kel_Plot::Nb_Max_Curves) P2->XY_Curves[No].Nb_Points = 0;
      break;
    }
    case 2: {
      Half_Layout(P1, U);
      Hide(P2);
      if (Slice_Store_Empty()) {
        P1->SetVisible(false);
        break;
      }
      P1->SetVisible(true);
      Slice_Plot(P1, "Width(-6dB) mm", 1);
      break;
    }
    case 3:
    case 4: {
      Half_Layout(P1, U);
      P1->SetMovable_X_Scale(false);
      P1->SetMovable_Y_Scale(false);
      P1->SetActive_X_Arrows(false);
      P1->SetActive_Y_Arrows(false);
      TXY_Curve& R = P1->XY_Curves[P1->Ref_Curve()];
      R.Legende_Y = "Depth [mm]";
      P1->SetVisible(true);
      Hide(P2);
      const TColor Color = Orva_Curves[1].Color;
      // The computations count the slices: the curves take the count they leave.
      const auto Slices = [] { return std::clamp(Usf_Nb_Coupes, 0, static_cast<int>(Usf_Xpos.size()) - 1); };
      if (Usf_Mode == 3) {
        // Right and left half-widths of the slices against their depths.
        Engine_Services::Links.Usf_Compute_Div();
        R.Legende_X = "Width(-6dB) [mm]";
        P1->Resize();
        const int n = Slices();
        P1->Plot_Initialize(From_1(Usf_Xpos, n), n, 1, Color);
        P1->Plot_Initialize(From_1(Usf_Xpos_Inv, n), n, 2, Color);
      } else {
        Engine_Services::Links.Usf_Compute_Attenuation();
        R.Legende_X = "Attenuation [dB]";
        P1->Resize();
        const int n = Slices();
        P1->Plot_Initialize(From_1(Usf_Xpos, n), n, 1, Color);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace Kel_Init_Graph
