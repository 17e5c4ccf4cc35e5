// Every test of this program leaves the run-wide modes as it found them.
#include "tests/run_modes_checked.h"

namespace {
const bool Run_Modes_Checked = (Check_Run_Modes(), true);
}  // namespace
