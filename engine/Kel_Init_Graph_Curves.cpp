// Display curve store: records, Status word, values and redraw.
#include <algorithm>

#include "engine/Filters.h"
#include "engine/Kel_Init_Graph.h"
#include "state/Orva_Data.h"

using namespace Orva_Data;

namespace Kel_Init_Graph {

namespace {

bool Valid_Channel(int Channel) { return Channel >= 1 && Channel <= Nb_Curve_Channels; }

int Stored_Values(const TOrva_Curves& C) { return std::clamp(C.Nb_Values, 0, Nb_Orva_Values); }

}  // namespace

bool Valid_Orva_Curve(int Nf) { return Nf >= 1 && Nf <= Nb_Orva_Curves; }

void Clear_Orva_Curves() {
  for (int Nf = 1; Nf <= Nb_Orva_Curves; ++Nf) {
    Orva_Curves[Nf].Channel = 0;
    Orva_Curves[Nf].Status = 0;
  }
  First_Orva_Curve.fill(0);
  Nb_Curves_For_Channel.fill(0);
}

int Declare_Orva_Curve(int Nf, int Channel, int Nb_Values, TKel_Plot* Plot, TColor Color,
                       std::span<const double> X_Curve) {
  if (!Valid_Orva_Curve(Nf)) return 0;
  TOrva_Curves& C = Orva_Curves[Nf];
  const int N = std::clamp(Nb_Values, 0, static_cast<int>(std::min<std::size_t>(X_Curve.size(), Nb_Orva_Values)));
  C.Channel = Channel;
  C.Nb_Values = N;
  C.Kel_Plot = Plot;
  C.No_Curve_Kel_Plot = Plot ? Plot->Next_Free_Curve() : 0;
  C.Color = Color;
  C.Status |= St_Redraw;
  if (Plot) Plot->Plot_Initialize(X_Curve, N, C.No_Curve_Kel_Plot, Color);
  return Nf;
}

int Set_Channel_Curves(int Channel, int First, int Nb) {
  if (!Valid_Channel(Channel) || First < 0 || First > Nb_Orva_Curves) return -1;
  const int Count = (First == 0) ? 0 : std::clamp(Nb, 0, Nb_Orva_Curves - First + 1);
  First_Orva_Curve[Channel] = First;
  Nb_Curves_For_Channel[Channel] = Count;
  return Count;
}

bool Orva_Curve_To_Redraw(int Nf) {
  return Valid_Orva_Curve(Nf) && (Orva_Curves[Nf].Status & St_Redraw) == St_Redraw;
}

bool Orva_Curve_New_Data(int Nf) {
  return Valid_Orva_Curve(Nf) && (Orva_Curves[Nf].Status & Filters::St_New_Data);
}

void Set_Orva_Curve_New_Data(int Nf) {
  if (Valid_Orva_Curve(Nf)) Orva_Curves[Nf].Status |= Filters::St_New_Data;
}

int Write_Orva_Curve(int Nf, std::span<const double> Values) {
  if (!Valid_Orva_Curve(Nf)) return 0;
  TOrva_Curves& C = Orva_Curves[Nf];
  const int N = static_cast<int>(std::min<std::size_t>(Values.size(), static_cast<std::size_t>(Stored_Values(C))));
  std::copy_n(Values.begin(), N, C.Y.begin() + 1);
  C.Status |= Filters::St_New_Data;
  return N;
}

std::span<const double> Orva_Curve_Values(int Nf) {
  if (!Valid_Orva_Curve(Nf)) return {};
  const TOrva_Curves& C = Orva_Curves[Nf];
  return std::span<const double>(C.Y).subspan(1, Stored_Values(C));
}

void Redraw_Orva_Curves() {
  for (int Nf = 1; Nf <= Nb_Orva_Curves; ++Nf) {
    if (!Orva_Curve_To_Redraw(Nf)) continue;
    const TOrva_Curves& C = Orva_Curves[Nf];
    if (C.Kel_Plot) C.Kel_Plot->Update_Curve_And_Cursor(Orva_Curve_Values(Nf), C.No_Curve_Kel_Plot);
  }
}

}  // namespace Kel_Init_Graph
