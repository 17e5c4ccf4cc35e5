// Cine: replay stepping. In playback the loop draws records from memory rather than
// from the instrument; these steps move Ptr_Mem_Pro (and the counters) by one shown
// profile, forwards or backwards.
//
// A shown profile is a single record, except on a 5000 working in groups
// (KEL5000_Mod_Fct1 and 15 = 1), where it spans (KEL5000_Group_Mode[Current_Group]
// and 3) + 1 records of one length and the channel selection is ignored. With
// Btn_Cinema_Block_Selected on, the replay turns round inside the current block, else
// it walks across all blocks (block 1 after the last, and back); with
// Btn_Cinema_Channel_Selected on, only records of Current_Channel are shown, else
// every record is, and the display follows its channel (Mpx_Orva_Update with mode 3).
//
// A walk that finds no record of the chosen channel stops after one turn of the block
// or of the memory, back where it began; inside a block a record whose lengths are
// not sound stops the walk where it stands, across blocks (where the walkers pass
// damaged blocks) a walk that cannot go on ends where it began.
#pragma once

namespace Cine {

void Point_To_Next_Profile_In_CineMode();
void Point_To_Previous_Profile_In_CineMode();

}  // namespace Cine
