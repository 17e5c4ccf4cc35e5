// The operator window's File menu, recorder bar review controls and the store panel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text/SysUtils.h"

class TFormBindings;
class TNy_Browse;

namespace Orva_Main_Files {

// Registers the handlers of the review bar, the block and channel choosers, the
// history-unit buttons and the store panel by the names the form binds.
void Register_Handlers(TFormBindings& B);

// Opens the store panel's browser; false when it was cancelled (tests script it).
extern std::function<bool(TNy_Browse* Browser)> Run_Browser;
// The browser's file-type list for the store: comparison, beam field or data file.
String Store_Filter();

// The labels of a record's sections (their data-type codes in Measured_Data_Txt), in
// order; a section running past the record ends the list.
std::vector<String> Section_Labels(const std::uint8_t* Record);
// Ptr_Mem_Pro on the first record of Channel in block 1; then, of as many records
// as block 1 holds from there on (into the next blocks), those of Channel.
int Count_Channel_Records(int Channel);

}  // namespace Orva_Main_Files
