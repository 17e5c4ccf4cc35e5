// Where a floating panel opens: the nearest place clear of the window's commands.
#include <algorithm>
#include <limits>
#include <vector>

#include "pack/Kel_Plot.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Forms.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"
#include "window/Panel_Placement.h"

using namespace Orva_Data;

namespace Affi_Kel {

namespace {

// The panels the operator may move about, and the fixed bars they must leave free.
constexpr const char* Floating[] = {"Pnl_Recorder",        "Pnl_Cinema_Setup",    "Pnl_Tgc",
                                    "Pnl_Flt_PRF",         "Pnl_Acqui_IQ",        "Pnl_Artefact_Search",
                                    "Pnl_Cursors_Values",  "Pnl_Histo_Parameters", "Pnl_FFT_Parameters",
                                    "Pnl_Flow_Parameters"};
constexpr const char* Fixed[] = {"Pnl_Menu", "Pnl_Status", "Pnl_Fast_Access_Para", "Pnl_MD_Fast_Access_Para"};
// Room left between a panel and what it gives way to.
constexpr int Gap = 4;

TRect Bounds(const TControl* C) { return TRect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()); }
bool Meet(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}
bool Clear(const TRect& R, const std::vector<TRect>& Of) {
  return std::none_of(Of.begin(), Of.end(), [&R](const TRect& O) { return Meet(R, O); });
}

// The scales and title of a shown plot: its margins around the curve area.
void Plot_Margins(const TKel_Plot* P, std::vector<TRect>& Out) {
  const TRect B = Bounds(P);
  const int Left = B.Left + P->Xorg(), Right = Left + P->Lg_Axe_X();
  const int Bottom = B.Top + P->Yorg(), Top = Bottom - P->Lg_Axe_Y();
  if (Left <= B.Left || Right <= Left || Top <= B.Top - 1 || Bottom <= Top) {
    Out.push_back(B);  // not laid out: the whole plot
    return;
  }
  Out.emplace_back(B.Left, B.Top, Left, B.Bottom);     // values of the vertical scale
  Out.emplace_back(B.Left, Bottom, B.Right, B.Bottom);  // values and legend of the horizontal one
  Out.emplace_back(B.Left, B.Top, B.Right, Top);        // title
  Out.emplace_back(Right, B.Top, B.Right, B.Bottom);
}

}  // namespace

void Place_Clear_Of_Commands(TNy_Panel* Panel) {
  TForm* F = Panels::Host_Form();
  if (!Panel || !F || Panel->Parent() != F) return;
  const int W = F->ClientWidth(), H = F->ClientHeight(), PW = Panel->Width(), PH = Panel->Height();
  std::vector<TRect> Commands, Scales;
  auto Shown = [F, Panel](const TControl* C) { return C && C != Panel && C->Visible() && C->Parent() == F; };
  for (const char* Name : Floating)
    if (auto* C = Panels::Host_Control<TControl>(Name); Shown(C)) Commands.push_back(Bounds(C));
  for (const char* Name : Fixed)
    if (auto* C = Panels::Host_Control<TControl>(Name); Shown(C)) Commands.push_back(Bounds(C));
  for (std::size_t i = 1; i < Profil_Plot.size(); ++i)
    if (const TKel_Plot* P = Profil_Plot[i]; Shown(P)) Plot_Margins(P, Scales);
  const TRect Here = Bounds(Panel);
  std::vector<TRect> All = Commands;
  All.insert(All.end(), Scales.begin(), Scales.end());
  if (Clear(Here, All)) return;
  // Candidate places: beside each obstacle, at the window's edges, or where it is.
  std::vector<int> Xs{Here.Left, 0, W - PW}, Ys{Here.Top, 0, H - PH};
  for (const TRect& O : All) {
    Xs.insert(Xs.end(), {O.Right + Gap, O.Left - PW - Gap});
    Ys.insert(Ys.end(), {O.Bottom + Gap, O.Top - PH - Gap});
  }
  auto Nearest = [&](const std::vector<TRect>& Avoid, TPoint& At) {
    long long Best = std::numeric_limits<long long>::max();
    for (int X : Xs)
      for (int Y : Ys) {
        const TRect R(X, Y, X + PW, Y + PH);
        if (X < 0 || Y < 0 || R.Right > W || R.Bottom > H || !Clear(R, Avoid)) continue;
        const long long DX = X - Here.Left, DY = Y - Here.Top, D = DX * DX + DY * DY;
        if (D < Best) {
          Best = D;
          At = TPoint(X, Y);
        }
      }
    return Best != std::numeric_limits<long long>::max();
  };
  TPoint At;
  if (Nearest(All, At) || (!Clear(Here, Commands) && Nearest(Commands, At))) Panel->SetBounds(At.X, At.Y, PW, PH);
}

void Place_Panels_Just_Opened() {
  static std::vector<const TControl*> Were_Shown;
  TForm* F = Panels::Host_Form();
  if (!F) return;
  // The panels a window shows at its first refresh stand where the settings put them.
  // The window carries a mark of that refresh (a window made later in the same place
  // is another one).
  constexpr const char* Mark = "Placement_Seen_Panels";
  const bool First = F->FindComponent(Mark) == nullptr;
  if (First) (new TComponent(F))->SetName(Mark);
  std::vector<const TControl*> Now;
  for (const char* Name : Floating) {
    auto* P = Panels::Host_Control<TNy_Panel>(Name);
    if (!P || !P->Visible()) continue;
    if (!First && std::find(Were_Shown.begin(), Were_Shown.end(), P) == Were_Shown.end()) Place_Clear_Of_Commands(P);
    Now.push_back(P);
  }
  Were_Shown = std::move(Now);
}

}  // namespace Affi_Kel
