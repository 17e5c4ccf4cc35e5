// Service tables of the state subsystem; see Services.h.
#include "Services.h"

#include "Loss_Question.h"

namespace Services {
// Each table starts with its members' harmless defaults; the unit that provides a service
// overwrites the matching member at start-up.
TWindow_Services Window;
TEngine_Services Engine;
TFile_Services File;
TMD_Services MD;
TInfo_Services Info;

namespace {
bool Loss_Question = false;
}

// The constructor saves the flag and sets it, and the destructor restores the saved value, so
// nested questions give the outer one its value back.
TLoss_Question::TLoss_Question() : Before(Loss_Question) { Loss_Question = true; }
TLoss_Question::~TLoss_Question() { Loss_Question = Before; }
bool Question_Loses_Data() { return Loss_Question; }

int Ask_Before_Loss(const std::string& Title, const std::string& Msg1, const std::string& Msg2,
                    const std::string& Txt_Btn_Cancel, const std::string& Txt_Btn_Accept) {
  // The flag stays set for the whole Show_Info call, so anything that calls Question_Loses_Data
  // while the panel is open gets true.
  const TLoss_Question Loss;
  return Info.Show_Info(Title, Msg1, Msg2, Txt_Btn_Cancel, Txt_Btn_Accept);
}

void Reset_All() {
  Window = TWindow_Services{};
  Engine = TEngine_Services{};
  File = TFile_Services{};
  MD = TMD_Services{};
  Info = TInfo_Services{};
}
}  // namespace Services
