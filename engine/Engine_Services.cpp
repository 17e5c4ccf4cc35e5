#include "engine/Engine_Services.h"

namespace Engine_Services {

TPlot_Window_Services Window;
TPlot_Engine_Links Links;

void Reset_All() {
  Window = TPlot_Window_Services{};
  Links = TPlot_Engine_Links{};
}

}  // namespace Engine_Services
