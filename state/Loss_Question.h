// Questions whose accepting answer loses data (removes, replaces, overwrites or clears
// it): the message panel asks them as any other, but Enter does not answer them
// (Panels::Panel_Key); a click does, and Escape cancels them.
#pragma once

#include <string>

namespace Services {

// While a TLoss_Question lives, the question the message panel asks is such a one.
class TLoss_Question {
 public:
  TLoss_Question();
  ~TLoss_Question();
  TLoss_Question(const TLoss_Question&) = delete;
  TLoss_Question& operator=(const TLoss_Question&) = delete;

 private:
  bool Before;
};

// True while such a question is asked.
bool Question_Loses_Data();

// Info.Show_Info (the service) asking such a question.
int Ask_Before_Loss(const std::string& Title, const std::string& Msg1, const std::string& Msg2,
                    const std::string& Txt_Btn_Cancel, const std::string& Txt_Btn_Accept);

}  // namespace Services

namespace Info {
// Info::Show_Info asking such a question.
int Ask_Before_Loss(const std::string& Title, const std::string& Msg1, const std::string& Msg2,
                    const std::string& Txt_Btn_Cancel, const std::string& Txt_Btn_Accept);
}  // namespace Info
