// The operator window's "Update files" panels (see orva_main_update.h).
#include "window/orva_main_update.h"

#include "pack/Ny_Browse.h"
#include "pack/Ny_Button.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/StdCtrls.h"
#include "state/Info.h"
#include "state/Orva_Data.h"
#include "state/Panels.h"

using namespace Orva_Data;

namespace Update_Files_Panel {

// Looks up the named "Browse" control and gives false when there is none or the user cancels; the
// file field is cleared and the data-file filter set before the chooser opens, and Dir changes
// only on success.
std::function<bool(const String& Button, String& Dir)> Choose_Directory = [](const String& Button, String& Dir) {
  auto* B = Panels::Host_Control<TNy_Browse>(Button);
  if (!B) return false;
  B->SetSelected_Directory(Dir);
  B->SetSelected_File("");
  B->SetFilterType("(*.BDD)|*.BDD|  (*.*)|*.*");
  B->Open_Fiche_Browse();
  if (B->Canceled()) return false;
  Dir = B->Selected_Directory();
  return true;
};

namespace {

void Back_Off(TObject* Sender) {
  if (auto* B = dynamic_cast<TNy_Button*>(Sender)) B->SetStatus(Btn_Off);
}
bool Is_On(TObject* Sender) {
  const auto* B = dynamic_cast<TNy_Button*>(Sender);
  return B && B->Status() == Btn_On;
}

// "Browse": the chooser opens on the directory in force; a chosen one (its case
// kept) becomes it and shows in the edit box. One longer than the configuration
// record keeps is refused: cut, it would name another directory.
void Browse(TObject* Sender, const char* Button, String& Dir, const char* Edit) {
  Back_Off(Sender);
  // A panel holding the mouse captive lets it go while the chooser is open and takes it back
  // afterwards.
  TNy_Panel* Holder = Mouse_Is_Forced_In_A_Panel ? Panel_In_Which_Mouse_Is_Forced : nullptr;
  if (Holder) Panels::Free_Mouse_From_Panel();
  String Chosen = Dir;
  // The chooser works on a copy, so a refused or cancelled choice leaves Dir untouched.
  if (Choose_Directory(Button, Chosen)) {
    // Measured in bytes against 127, the limit the warning text gives.
    if (Chosen.size() > Max_Update_Directory_Bytes) {
      Info::Show_Info("Warning", "The directory name is too long", "(127 characters at most)", "", "Continue");
    } else {
      Dir = Chosen;
      if (auto* E = Panels::Host_Control<TEdit>(Edit)) E->SetText(Dir);
    }
  }
  if (Holder) Panels::Force_Mouse_In_Panel(Holder);
}

// Sets or clears bit Bit_No of Record_Format to match the button: bit 1 uses mask 2, bit 2 uses
// mask 4; a sender that is not a button counts as off and clears it.
void Ascii_Option(TObject* Sender, int Bit_No) {
  if (Is_On(Sender))
    Record_Format |= 1 << Bit_No;
  else
    Record_Format &= ~(1 << Bit_No);
}

// Only sets the code in Exit_Panel, which the panel's loop reads.
void Close_With(TObject* Sender, Integer Code) {
  Back_Off(Sender);
  Exit_Panel = Code;
}

}  // namespace

void Register_Handlers(TFormBindings& B) {
  // Wraps each lambda as the form's notify event under the bound name.
  auto Do = [&B](const char* Name, std::function<void(TObject*)> Fn) {
    B.RegisterHandler(Name, TNotifyEvent(std::move(Fn)));
  };
  Do("Browse_Src_Update_FilesCLick",
     [](TObject* S) { Browse(S, "Browse_Src_Update_Files", Update_Src_Directory, "Edit_Src_Update_Files"); });
  Do("Browse_Dest_Update_FilesCLick",
     [](TObject* S) { Browse(S, "Browse_Dest_Update_Files", Update_Dest_Directory, "Edit_Dest_Update_Files"); });
  Do("Btn_Ascii_Add_Update_FilesChange_State", [](TObject* S) { Ascii_Option(S, 1); });
  Do("Btn_Ascii_Stat_Update_FilesChange_State", [](TObject* S) { Ascii_Option(S, 2); });
  // Cancel ends with 2, while Execute and the progress panel's Cancel both end with 1.
  Do("Btn_Cancel_Update_FilesChange_State", [](TObject* S) { Close_With(S, 2); });
  Do("Btn_Execute_Update_FilesChange_State", [](TObject* S) { Close_With(S, 1); });
  Do("Btn_Update_Files_Proc_CancelChange_State", [](TObject* S) { Close_With(S, 1); });
}

}  // namespace Update_Files_Panel
