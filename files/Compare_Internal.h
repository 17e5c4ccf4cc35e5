// Compare: the walk over the recorded profiles a curve is made from (shared with the
// benchmark); not for other units.
#pragma once

#include <cstdint>

#include "state/Orva_Data.h"
#include "state/Uti.h"

namespace Compare::Detail {

// Where the samples of a curve lie in a record of the channel.
struct TSection_Place {
  int Ofs = 0;      // offset of the first sample from the record's start
  int Sec_End = 0;  // offset of the byte after the section's data
  int Type = 0;     // the section's data type in the first record
  int Type_Ofs = 0; // offset of the section's type byte: each record's own selects its conversion
  int Width = 1;    // bytes of one sample
};

// Bytes of one sample of a curve of data type T.
int Sample_Width(int T);
// Section Nc (from 1) of the record at Rec (length L): 0, or -4 when it has no such
// section or the section leaves the record.
int Locate_Section(const std::uint8_t* Rec, int L, int Nc, int Width, int From_Gate, bool Q, TSection_Place& S);
// Moves P forward by N records inside block B; false when the walk leaves the block
// or meets a record that is not sound.
bool Advance_In_Block(std::uint8_t*& P, int B, std::int64_t N);
// Moves P forward to the N-th next record of channel Ch inside block B (whatever the
// records of other channels between: a group, a simultaneous or a sequential
// multiplexer interleaves them in its own way); false when the block ends first or
// meets a record that is not sound.
bool Advance_In_Block_For_Channel(std::uint8_t*& P, int B, int Ch, std::int64_t N);

// The profiles of one curve: in every block From_Block..To_Block, profiles
// From_Profile..To_Profile of the channel (its own records, counted from its first in
// the block), never leaving the block.
struct TCurve_Walk {
  int Channel = 1, From_Block = 1, To_Block = 1, From_Profile = 1, To_Profile = 1;
};

// Calls Visit(Record) for every profile of the walk whose record holds the section
// (Sec_End within its data), in block and profile order.
template <class F>
void Walk_Profiles(const TCurve_Walk& W, int Sec_End, F&& Visit) {
  const int Last = std::min(W.To_Block, Uti::Nb_Blocks());
  const std::int64_t From = std::max(W.From_Profile, 1);
  for (int B = std::max(W.From_Block, 1); B <= Last; ++B) {
    Uti::TMem_Cursor C;
    if (Uti::Point_To_First_Profile_In_Block_For_Channel(C, B, W.Channel) != 0) continue;
    std::uint8_t* P = C.Ptr;
    if (!Advance_In_Block_For_Channel(P, B, W.Channel, From - 1)) continue;
    for (std::int64_t Pr = From; Pr <= W.To_Profile; ++Pr) {
      const int L = Uti::Record_Length_In_Block(P, B);
      if (L == 0) break;
      if (Sec_End <= L - 14) Visit(static_cast<const std::uint8_t*>(P));
      if (Pr == W.To_Profile || !Advance_In_Block_For_Channel(P, B, W.Channel, 1)) break;
    }
  }
}

}  // namespace Compare::Detail
