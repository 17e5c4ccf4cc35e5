// Affi_Kel: display cursors, time trace, recorder bar and floating panels of the
// operator window (the control refresh is in Affi_Kel_Refresh.cpp).
#include "window/Affi_Kel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Kel_Init_Graph.h"
#include "pack/Kel_Plot.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "pack/Ny_Value_Button.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Compute.h"
#include "state/Panels.h"
#include "state/Uti.h"
#include "window/orva_main.h"

using namespace Orva_Data;
using Kel_Plot::Nb_Max_Cursors;
using TPlot_Cursor = Kel_Plot::TCursor;

namespace Affi_Kel {

namespace {

bool Valid_Slot(int Nc) { return Nc >= 1 && Nc <= 4; }
bool Valid_Curve(int Nc) { return Nc >= 1 && Nc <= 20; }

TOrva_Cursors& Slot(int i) { return Orva_Cursors[static_cast<std::size_t>(i)]; }
TOrva_Curves& Curve(int Nc) { return Orva_Curves[static_cast<std::size_t>(Nc)]; }

TNy_Button* Slot_Button(std::array<TNy_Button*, 5> TMain_Scr::*Row, int i) {
  return Main_Scr && Valid_Slot(i) ? (Main_Scr->*Row)[static_cast<std::size_t>(i)] : nullptr;
}

void Set_Mark(TNy_Button* B, const String& Caption) {
  if (B) B->SetCaption(Caption);
}

// The plot cursor of slot i, or nullptr.
TPlot_Cursor* Plot_Cursor(const TOrva_Cursors& C) {
  if (!Valid_Curve(C.Orva_Curve) || C.No_Cursor < 1 || C.No_Cursor > Nb_Max_Cursors) return nullptr;
  TKel_Plot* P = Curve(C.Orva_Curve).Kel_Plot;
  return P ? &P->Cursors[static_cast<std::size_t>(C.No_Cursor)] : nullptr;
}

double Curve_Value(int Nc, int g) {
  if (!Valid_Curve(Nc) || g < 1 || g > std::min<int>(Curve(Nc).Nb_Values, 2048)) return 0.0;
  return Curve(Nc).Y[static_cast<std::size_t>(g)];
}

double Table_Value(const std::array<Double, 1001>& T, int g) {
  return g >= 1 && g <= 1000 ? T[static_cast<std::size_t>(g)] : 0.0;
}

// Cursor read-outs follow every profile: shown at the screen's pace.
void Write_Label(TLabel* L, const String& Text) {
  if (L && L->Caption() != Text) L->SetCaptionPaced(Text);
}

}  // namespace

void Add_Cursor(int Nc, int Ng) {
  if (Orva_Nb_Cursors >= 4 || !Valid_Curve(Nc)) return;
  int i = 1;
  while (i <= 4 && Slot(i).Orva_Curve != -1) ++i;
  if (i > 4) return;
  TKel_Plot* P = Curve(Nc).Kel_Plot;
  if (P) {
    const TColor Color = Color_Channel[static_cast<std::size_t>(std::clamp<int>(Orva_Nb_Cursors + 1, 1, 20))];
    const int No = P->Add_New_Cursor(Curve(Nc).No_Curve_Kel_Plot, Ng, 8, Color);
    Slot(i).No_Cursor = No;
    if (No > 0) {
      ++Orva_Nb_Cursors;
      Slot(i).Visible = true;
      Slot(i).Orva_Curve = Nc;
      if (P->Nb_Cursors() == 1) {
        P->SetmbLeft_Cursor(No);
        Set_Mark(Slot_Button(&TMain_Scr::Btn_mbleft_Cursor, i), "X");
      } else if (P->Nb_Cursors() == 2) {
        P->SetmbRight_Cursor(No);
        Set_Mark(Slot_Button(&TMain_Scr::Btn_mbright_Cursor, i), "X");
      }
    }
  }
  Update_Button_Value();
}

void Remove_Cursor(int Nc) {
  if (!Valid_Slot(Nc) || Slot(Nc).Orva_Curve == -1) return;
  TOrva_Cursors& C = Slot(Nc);
  if (Valid_Curve(C.Orva_Curve))
    if (TKel_Plot* P = Curve(C.Orva_Curve).Kel_Plot) P->Remove_Cursor(C.No_Cursor);
  for (auto Row : {&TMain_Scr::Btn_mbleft_Cursor, &TMain_Scr::Btn_mbright_Cursor})
    if (TNy_Button* B = Slot_Button(Row, Nc)) {
      if (B->Caption() == "X") B->SetCaption("");
      B->SetVisible(false);
    }
  C.Orva_Curve = -1;
  C.Visible = false;
  if (Orva_Nb_Cursors > 0) --Orva_Nb_Cursors;
  Update_Button_Value();
}

void Remove_All_Cursors() {
  for (int i = 1; i <= 4; ++i) Remove_Cursor(i);
  Orva_Nb_Cursors = 0;
  Update_Button_Value();
}

void Remove_Cursors_Off_Shown_Curves() {
  for (int i = 1; i <= 4; ++i) {
    const int Nc = Slot(i).Orva_Curve;
    if (Nc == -1) continue;
    if (!Valid_Curve(Nc) || (Curve(Nc).Status & 3) != 3) Remove_Cursor(i);
  }
}

String Cursor_Value_Text(double V) {
  if (!std::isfinite(V)) return "?";
  return FloatToStrF(V, ffFixed, 5, 1);
}

String Cursor_Read_Out(const String& Legende, double V, const String& Unit) {
  // A legend written as a title ("Echo amplitude") is set off from the value, and a
  // unit written close ("Deg") from the number.
  const auto Word_End = [](const String& S) { return !S.empty() && std::isalnum(static_cast<unsigned char>(S.back())); };
  const auto Word_Start = [](const String& S) { return !S.empty() && std::isalpha(static_cast<unsigned char>(S.front())); };
  return Legende + (Word_End(Legende) ? " = " : "") + Cursor_Value_Text(V) + (Word_Start(Unit) ? " " : "") + Unit;
}

int Update_Affi_Cursors() {
  for (int i = 1; i <= 4; ++i) {
    TOrva_Cursors& C = Slot(i);
    if (!C.Visible || !Valid_Curve(C.Orva_Curve)) continue;
    const TPlot_Cursor* K = Plot_Cursor(C);
    if (!K) continue;
    const int g = K->On_Gate;
    // Every cursor reads the curve it stands on, as drawn: the two pipe cursors of the
    // flow rate stand on the corrected profile while de-aliasing is on, and reading
    // the raw curve there gave the aliased value beside a corrected flow.
    const bool Flow = Measured_Data == 36 && i <= 2;
    const int Nc = C.Orva_Curve;
    const TOrva_Curves& Cv = Curve(Nc);
    // Gate spectrum: the spectrum (second plot) runs along the velocity axis, the
    // profile (first plot) along the depths.
    if (Measured_Data == 32 && Cv.Kel_Plot == Profil_Plot[2])
      C.X_Value = g >= 1 && g <= 512 ? FFT_Velocities[static_cast<std::size_t>(g)] : 0.0;
    else
      C.X_Value = Table_Value(((Mpx_Mode >> 2) & 1) && !Flow ? MD_Depths : Depths, g);
    C.Y_Value = Curve_Value(Nc, g);
    Write_Label(C.X_Lbl_Value, Cursor_Read_Out(Cv.X_Legende, C.X_Value, Cv.X_Unit));
    Write_Label(C.Y_Lbl_Value, Cursor_Read_Out(Cv.Y_Legende, C.Y_Value, Cv.Y_Unit));
  }
  if (Measured_Data == 32) {
    if (const TPlot_Cursor* K = Plot_Cursor(Slot(1)); K && Slot(1).Visible && K->On_Gate != Cursor_On_Gate[1]) {
      Cursor_On_Gate[1] = K->On_Gate;
      Execution_Code = 2;
    }
  }
  if (Measured_Data == 36) {
    // The pipe spans the gates between the two flow cursors, both included.
    const double D = (std::abs(Cursor_On_Gate[2] - Cursor_On_Gate[1]) + 1) * Cst_Debit_1;
    Flow_Diameter = std::nearbyint(10 * D);
    Write_Label(Panels::Host_Control<TLabel>("Lbl_Flow_Rate_Diameter"), "D = " + Cursor_Value_Text(D) + "mm");
  }
  // The raw IQ acquisition starts at cursor 1's gate and takes at most the gates that
  // still fit in the shot period.
  if (auto* IQ = Panels::Host_Control<TControl>("Pnl_Acqui_IQ"); IQ && IQ->Visible()) {
    if (const TPlot_Cursor* K = Plot_Cursor(Slot(1))) Acqui_IQ_First_Gate = K->On_Gate;
    const int First = (Acqui_IQ_First_Gate - 1) * (Skip_Gate + 1) + Indice_First_Gate;
    const int Fit = Compute::Nb_Possible_Gates(Tir_Periode_us, First, Skip_Gate);
    if (auto* B = Panels::Host_Control<TNy_Value_Button>("Btn_Acqui_IQ_Nb_Gates")) B->SetMax(std::max(1, Fit));
  }
  return 0;
}

void Plot_Ft_Line(int Graph, int Nl, int Cursor_Gate) {
  namespace G = Kel_Init_Graph;
  if (Graph < 1 || Graph > 10 || Nl < 1 || Nl > G::Nb_Ft_Slots || G::Ft_Capacity(Nl) == 0) return;
  TKel_Plot* P = Profil_Plot[static_cast<std::size_t>(Graph)];
  const auto k = static_cast<std::size_t>(Nl);
  if (!P || !G::Ft_Point_In_Buffers(Nl, Ptr_Draw[k]) || !G::Ft_Point_In_Buffers(Nl, Ptr_Erase[k])) return;
  // 1. A replayed block is traced once.
  const bool Block_Known = No_Block >= 1 && static_cast<std::size_t>(No_Block) < Block_Info.size();
  if (Cine_Mode && Block_Known && Ft_Nb_Draw == Block_Info[static_cast<std::size_t>(No_Block)].Nb_Profiles) return;
  // 2, 3. The value, held on the plot's scale, and its row.
  const Kel_Plot::TXY_Curve& Ref = P->XY_Curves[static_cast<std::size_t>(std::clamp(P->Ref_Curve(), 1, 16))];
  const double Ymin = std::isfinite(Ref.Vmin_Y) ? Ref.Vmin_Y : 0.0;
  const double Range = Kel_Plot::Safe_Range(Ref.Range_Y);
  // V(t): the record the trace's cursor sits on (the corrected profile when it is shown).
  const int Nc = Orva_Cursors[k].Orva_Curve;
  const int Traced = Valid_Curve(Nc) ? Nc : (Aliasing_Ctrl_1 & 1) ? 2 : 1;
  double V = Measured_Data == 36 ? Flow_Rate : Curve_Value(Traced, Cursor_Gate);
  if (!std::isfinite(V)) V = Ymin;
  V = std::clamp(V, std::min(Ymin, Ymin + Range), std::max(Ymin, Ymin + Range));
  const int Iyf = P->Yorg() - Kel_Plot::Pixel_Offset(P->Lg_Axe_Y() * (V - Ymin) / Range, 65535, 0);
  // 4, 5. Pen and column.
  TCanvas* C = P->Canvas();
  const double Xt = Ptr_Mem_Pro ? Uti::Read_Time_Stamp(Ptr_Mem_Pro) : 0.0;
  const double Span = FT_Time_Scale > 0 ? FT_Time_Scale : 1.0;
  const int Ixf = Kel_Plot::Pixel_Offset(P->Lg_Axe_X() * (Xt - Xt_Ofs) / Span, 65535, 0) + P->Xorg();
  const TColor Ground = P->Color_Ground();
  const TColor Trace = Valid_Curve(Nc) ? Curve(Nc).Color : Curve(1).Color;
  int Lx = 0, Ly = 0;
  // 6. Past the end of the time axis (or before its start: the time went back): a new
  // sweep, after the rest of the previous one is wiped; none in playback.
  if (Ixf > P->Xorg() + P->Lg_Axe_X() || Ixf < P->Xorg()) {
    if (Cine_Mode) return;
    if (Ft_Nb_Erase > 0 && G::Ft_Read_Point(Nl, Ptr_Erase[k], Lx, Ly)) {
      Kel_Plot::Solid_Pen(C, Ground);
      C->MoveTo(Lx, Ly);
      while (Ft_Nb_Erase > 0 && G::Ft_Read_Point(Nl, Ptr_Erase[k] + G::Ft_Point_Bytes, Lx, Ly)) {
        Ptr_Erase[k] += G::Ft_Point_Bytes;
        C->LineTo(Lx, Ly);
        --Ft_Nb_Erase;
      }
    }
    Xt_Ofs = Xt;
    std::swap(Ptr_Draw_Base[k], Ptr_Erase_Base[k]);
    Ptr_Draw[k] = Ptr_Draw_Base[k];
    Ptr_Erase[k] = Ptr_Erase_Base[k];
    Ft_Nb_Erase = std::max(Ft_Nb_Draw - 1, 0);
    G::Ft_Write_Point(Nl, Ptr_Draw[k], P->Xorg() + 1, Iyf);
    Ft_Nb_Draw = 1;
    return;
  }
  // 8 (first point ever).
  if (Ft_Nb_Draw == 0) {
    Ft_Nb_Draw = 1;
    G::Ft_Write_Point(Nl, Ptr_Draw[k], P->Xorg() + 1, Iyf);
    return;
  }
  if (!G::Ft_Read_Point(Nl, Ptr_Draw[k], Lx, Ly)) return;
  if (Lx == Ixf) {  // one point per column
    if (Cine_Mode && Ft_Nb_Erase <= 1) ++Ft_Nb_Draw;
    return;
  }
  // A column left of the last point (just after a wrap, or a time stamp that went
  // back) is dropped: the list keeps at most one point per column, left to right.
  if (Ixf < Lx) return;
  // 7. Wipe the previous sweep up to the new column.
  if (Ft_Nb_Erase > 1) {
    int Ex = 0, Ey = 0;
    if (G::Ft_Read_Point(Nl, Ptr_Erase[k], Ex, Ey)) {
      Kel_Plot::Solid_Pen(C, Ground);
      C->MoveTo(Ex, Ey);
      while (Ft_Nb_Erase > 0 && G::Ft_Read_Point(Nl, Ptr_Erase[k] + G::Ft_Point_Bytes, Ex, Ey) && Ex <= Ixf) {
        Ptr_Erase[k] += G::Ft_Point_Bytes;
        C->LineTo(Ex, Ey);
        --Ft_Nb_Erase;
      }
    }
  }
  // 7, 8. Draw the new segment; the list holds one point per column of the axis.
  std::uint8_t* Next = Ptr_Draw[k] + G::Ft_Point_Bytes;
  if (!G::Ft_Write_Point(Nl, Next, Ixf, Iyf)) return;
  Ptr_Draw[k] = Next;
  ++Ft_Nb_Draw;
  Kel_Plot::Solid_Pen(C, Trace);
  C->MoveTo(Lx, Ly);
  C->LineTo(Ixf, Iyf);
}

void Init_Pnl_Recorder(const String& Txt_Btn1, const String& Txt_Btn2, const String& Txt_Btn3, const String& Txt_Btn4,
                       const String& Txt_Btn5) {
  auto* Bar = Panels::Host_Control<TNy_Panel>("Pnl_Recorder");
  if (!Bar) return;
  auto* Artefact = Panels::Host_Control<TControl>("Pnl_Artefact_Search");
  if ((Artefact && Artefact->Visible()) || (CompPro_Mode & 1) || Measured_Data == 4) {
    Bar->SetVisible(false);
    return;
  }
  const String* Texts[5] = {&Txt_Btn1, &Txt_Btn2, &Txt_Btn3, &Txt_Btn4, &Txt_Btn5};
  static constexpr const char* Names[5] = {"Btn_Recorder_Pause", "Btn_Recorder_Record", "Btn_Recorder_Store",
                                           "Btn_Recorder_ClearAll", "Btn_Recorder_RemoveBlock"};
  int X = 10;
  bool Any = false;
  for (int i = 0; i < 5; ++i) {
    auto* B = Panels::Host_Control<TNy_Button>(Names[i]);
    if (!B) continue;
    const String& T = *Texts[i];
    B->SetCaption(T);
    B->SetStatus(Btn_Off);
    B->SetVisible(!T.empty());
    if (T.empty()) continue;
    Any = true;
    TCanvas* C = B->Canvas();
    C->Font()->Assign(*B->Caption_Font());
    C->Font()->SetHeight(B->Caption_Height());
    const int W = C->TextWidth(T) + 20 + B->Image_Size();
    B->SetWidth_Button(W);
    B->SetBounds(X, B->Top(), W, B->Height());  // the caption inside: the face is the button
    X += W + 10;
  }
  Bar->SetVisible(Any);
  if (!Any) return;
  Bar->SetWidth(X + 10);
  Panels::Keep_Whole_In_Window(Bar);
}

void Check_For_Panel_Visibility(TNy_Panel* Panel) {
  TForm* F = Panels::Host_Form();
  if (!Panel || !F) return;
  const int W = F->ClientWidth(), H = F->ClientHeight();
  int L = Panel->Left(), T = Panel->Top();
  const int PW = Panel->Width(), PH = Panel->Height();
  if (L + PW < 50) L = 50 - PW;
  if (L > W - 50) L = W - 50;
  if (T > H - 50) T = H - 50;
  if (T + PH < 50) T = 50 - PH;
  // Nor may it cover the status bar's "Exit": a panel over it goes up until its
  // bottom meets the status bar (its 50 pixels stay inside the window).
  auto* Status = Panels::Host_Control<TControl>("Pnl_Status");
  auto* Exit = Panels::Host_Control<TControl>("Btn_Exit");
  if (Status && Exit && Status->Visible() && Exit->Visible() && Exit->Parent() == Status) {
    const int EL = Status->Left() + Exit->Left(), ET = Status->Top() + Exit->Top();
    const bool Over = L < EL + Exit->Width() && EL < L + PW && T < ET + Exit->Height() && ET < T + PH;
    if (Over) T = Status->Top() - PH;
  }
  if (L != Panel->Left() || T != Panel->Top()) Panel->SetBounds(L, T, PW, PH);
  Panel->Repaint();
}

}  // namespace Affi_Kel
