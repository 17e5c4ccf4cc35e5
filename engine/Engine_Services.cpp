/*
 * Defines the five service tables the engine reads. Each starts with the harmless defaults of its
 * type until start-up fills it in, and Reset_All puts every one back to them.
 */
#include "engine/Engine_Services.h"

namespace Engine_Services {

TPlot_Window_Services Window;
TPlot_Engine_Links Links;
TAcquisition_Window_Services Acq_Window;
TAcquisition_Engine_Links Acq_Links;
TRestart_Links Restart;

void Reset_All() {
  Window = TPlot_Window_Services{};
  Links = TPlot_Engine_Links{};
  Acq_Window = TAcquisition_Window_Services{};
  Acq_Links = TAcquisition_Engine_Links{};
  Restart = TRestart_Links{};
}

}  // namespace Engine_Services
