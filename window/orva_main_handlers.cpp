// Handlers of the operator window's controls whose actions are still to come: each is
// registered by the name the form description binds, and does nothing yet. The form's
// own handlers registered afterwards (orva_main.cpp and its companions) replace these.
#include <array>

#include "platform/vcl/FormLoader.h"
#include "window/orva_main.h"

namespace {

// Every handler of this list takes only its sender.
constexpr std::array Pending_Notify_Handlers = {
    "Btn_GetFile_previewChange_State",
    "Pnl_GetFileResize_Panel",
};

}  // namespace

void Pending_Handler(TObject*) {}

void TMain_Scr::Register_Pending_Handlers(TFormBindings& B) {
  for (const char* Name : Pending_Notify_Handlers) B.RegisterHandler(Name, TNotifyEvent(&Pending_Handler));
}
