// Service tables of the state subsystem; see Services.h.
#include "Services.h"

namespace Services {
TWindow_Services Window;
TEngine_Services Engine;
TFile_Services File;
TMD_Services MD;
TInfo_Services Info;

void Reset_All() {
  Window = TWindow_Services{};
  Engine = TEngine_Services{};
  File = TFile_Services{};
  MD = TMD_Services{};
  Info = TInfo_Services{};
}
}  // namespace Services
