// Display curve store: records, Status word, values and redraw.
#include <algorithm>
#include <array>
#include <vector>

#include "engine/Filters.h"
#include "engine/Kel_Init_Graph.h"
#include "state/Orva_Data.h"

using namespace Orva_Data;

namespace Kel_Init_Graph {

namespace {

bool Valid_Channel(int Channel) { return Channel >= 1 && Channel <= Nb_Curve_Channels; }

int Stored_Values(const TOrva_Curves& C) { return std::clamp(C.Nb_Values, 0, Nb_Orva_Values); }

// ---- records shared by the channels of the all-channel display ----

struct TSharing {
  bool On = false;
  int Owner = 0;           // the channel whose lay-out the records hold
  bool Undrawn = false;    // the records hold a profile of Owner not drawn yet
  int Span = 0;            // records used by the channel with the most
  std::array<std::vector<TOrva_Curve_Lay_Out>, Nb_Curve_Channels + 1> Kept;  // by channel, from record 1
};
TSharing Sharing;

bool Valid_Channel_Entry(int Channel) { return Channel >= 1 && Channel <= Nb_Curve_Channels; }

void Draw_Record(int Nf) {
  const TOrva_Curves& C = Orva_Curves[Nf];
  if (C.Kel_Plot) C.Kel_Plot->Update_Curve_And_Cursor(Orva_Curve_Values(Nf), C.No_Curve_Kel_Plot);
}

}  // namespace

// Replaces the channel's kept copy with records First onward, stopping after Count records or at
// the last valid record. A Count of zero or less leaves the copy empty. An invalid Channel or
// First leaves the earlier copy untouched. The new-data bit is cleared in each copy, so a record
// taken back counts as new only once it is written again.
void Keep_Channel_Curves(int Channel, int First, int Count) {
  if (!Valid_Channel_Entry(Channel) || !Valid_Orva_Curve(First)) return;
  std::vector<TOrva_Curve_Lay_Out>& K = Sharing.Kept[Channel];
  K.clear();
  for (int Nf = First; Nf < First + Count && Valid_Orva_Curve(Nf); ++Nf) {
    K.push_back(Orva_Curves[Nf]);
    K.back().Status &= ~Filters::St_New_Data;
  }
}

// Span is the longest kept list of any channel. Take_Channel_Curves uses it to reach, and clear,
// records that a channel with fewer records does not use.
void Share_Channel_Curves(int Owner) {
  Sharing.On = true;
  Sharing.Owner = Owner;
  Sharing.Undrawn = false;
  Sharing.Span = 0;
  for (const auto& K : Sharing.Kept) Sharing.Span = std::max(Sharing.Span, static_cast<int>(K.size()));
}

void Stop_Sharing_Orva_Curves() {
  Sharing.On = false;
  Sharing.Owner = 0;
  Sharing.Undrawn = false;
  Sharing.Span = 0;
  for (auto& K : Sharing.Kept) K.clear();
}

bool Orva_Curves_Shared() { return Sharing.On; }

// Does nothing unless sharing is on and the channel has kept records. Taking the current owner
// only marks its profile as undrawn. Taking another channel first draws the owner's undrawn
// profile and then installs the new channel's lay-out. Example: with Span 4 and 2 kept records,
// records 1 and 2 are copied in and records 3 and 4 get Status 0.
void Take_Channel_Curves(int Channel) {
  if (!Sharing.On || !Valid_Channel_Entry(Channel) || Sharing.Kept[Channel].empty()) return;
  if (Channel != Sharing.Owner) {
    // The previous channel's profile would be overwritten before the next redraw
    // (several profiles decoded in one read): it is drawn now, as the redraw would.
    if (Sharing.Undrawn && Valid_Channel_Entry(Sharing.Owner)) {
      Filters::Apply_Filter(Sharing.Owner);
      for (int Nf = 1; Nf <= static_cast<int>(Sharing.Kept[Sharing.Owner].size()); ++Nf)
        if (Orva_Curve_To_Redraw(Nf)) Draw_Record(Nf);
    }
    const std::vector<TOrva_Curve_Lay_Out>& K = Sharing.Kept[Channel];
    for (int Nf = 1; Nf <= Sharing.Span && Valid_Orva_Curve(Nf); ++Nf) {
      TOrva_Curves& C = Orva_Curves[Nf];
      if (Nf > static_cast<int>(K.size())) {
        // With Status 0 the St_Redraw bits are clear, so redraws skip this record.
        C.Status = 0;  // used by another channel only
        continue;
      }
      // Only the TOrva_Curve_Lay_Out base part of the record is assigned. Members that
      // TOrva_Curves adds beyond that base keep their values.
      static_cast<TOrva_Curve_Lay_Out&>(C) = K[static_cast<std::size_t>(Nf - 1)];
    }
    Sharing.Owner = Channel;
  }
  Sharing.Undrawn = true;
}

bool Valid_Orva_Curve(int Nf) { return Nf >= 1 && Nf <= Nb_Orva_Curves; }

void Clear_Orva_Curves() {
  for (int Nf = 1; Nf <= Nb_Orva_Curves; ++Nf) {
    Orva_Curves[Nf].Channel = 0;
    Orva_Curves[Nf].Status = 0;
  }
  First_Orva_Curve.fill(0);
  Nb_Curves_For_Channel.fill(0);
  // Sharing ends too, so the kept lay-outs are dropped along with the records they describe.
  Stop_Sharing_Orva_Curves();
}

int Declare_Orva_Curve(int Nf, int Channel, int Nb_Values, TKel_Plot* Plot, TColor Color,
                       std::span<const double> X_Curve) {
  if (!Valid_Orva_Curve(Nf)) return 0;
  TOrva_Curves& C = Orva_Curves[Nf];
  // The count cannot exceed the X values given or the table size. For example, 500 values asked
  // with 300 X values gives N = 300.
  const int N = std::clamp(Nb_Values, 0, static_cast<int>(std::min<std::size_t>(X_Curve.size(), Nb_Orva_Values)));
  C.Channel = Channel;
  C.Nb_Values = N;
  C.Kel_Plot = Plot;
  // Without a plot the record holds plot curve number 0.
  C.No_Curve_Kel_Plot = Plot ? Plot->Next_Free_Curve() : 0;
  C.Color = Color;
  // The redraw bit is ORed in, so other bits already set, such as new data, survive a
  // re-declaration.
  C.Status |= St_Redraw;
  if (Plot) Plot->Plot_Initialize(X_Curve, N, C.No_Curve_Kel_Plot, Color);
  return Nf;
}

int Set_Channel_Curves(int Channel, int First, int Nb) {
  // Returns -1 and changes nothing for an invalid channel or a First outside 0..Nb_Orva_Curves.
  if (!Valid_Channel(Channel) || First < 0 || First > Nb_Orva_Curves) return -1;
  // A First of 0 means the channel has no records. Otherwise the count is cut to the records left
  // from First on: First = Nb_Orva_Curves - 1 with Nb 5 gives 2.
  const int Count = (First == 0) ? 0 : std::clamp(Nb, 0, Nb_Orva_Curves - First + 1);
  First_Orva_Curve[Channel] = First;
  Nb_Curves_For_Channel[Channel] = Count;
  return Count;
}

bool Orva_Curve_To_Redraw(int Nf) {
  // Every St_Redraw bit must be set, not just one of them.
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
  // Values beyond the record's stored count are dropped. The return value tells how many were
  // written.
  const int N = static_cast<int>(std::min<std::size_t>(Values.size(), static_cast<std::size_t>(Stored_Values(C))));
  // Values start at Y[1], because the record's values run from index 1. Y[0] is not used.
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
  for (int Nf = 1; Nf <= Nb_Orva_Curves; ++Nf)
    if (Orva_Curve_To_Redraw(Nf)) Draw_Record(Nf);
  // The pending profile has just been drawn, so the next channel switch does not draw it again.
  Sharing.Undrawn = false;
}

}  // namespace Kel_Init_Graph
