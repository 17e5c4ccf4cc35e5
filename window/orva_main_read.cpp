// The operator window's side of the data-file reader: the comment memo, the playback
// channel list and the wait panel, and the reader's services put in place.
#include "files/Disk_Read.h"
#include "files/Disk_Ufd.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "window/orva_main.h"

namespace {

template <class T>
T* Find(TMain_Scr* F, const String& Name) {
  return dynamic_cast<T*>(F->FindComponent(Name));
}

}  // namespace

// Called by Install_Engine_Services.
void Install_Read_Window_Services(TMain_Scr* F) {
  Disk::Install_Read_Services();
  Disk::Install_Ufd_Services();  // the beam-field file
  Disk::Read_Window.Set_Comments = [F](const String& Text) {
    if (auto* M = Find<TMemo>(F, "Memo_Comments")) M->SetText(Text);
  };
  Disk::Read_Window.Set_Cine_Channels = [F](const std::vector<int>& Channels) {
    auto* C = Find<TComboBox>(F, "Combo_Cine_Channel");
    if (C == nullptr) return;
    std::vector<String> Items;
    for (int Ch : Channels) Items.push_back(IntToStr(Ch));
    C->SetItems(Items);
    C->SetItemIndex(static_cast<int>(Items.size()) - 1);
  };
  // The wait panel: 3/2 of the label's width, the label at a quarter of its width,
  // brought to the front and shown; the window shows it at once.
  Disk::Read_Window.Show_Wait = [F](const String& Text) {
    auto* P = Find<TControl>(F, "Pnl_Wait_Info");
    auto* L = Find<TLabel>(F, "Lbl_Pnl_Wait_Info");
    if (P == nullptr || L == nullptr) return;
    L->SetCaption(Text);
    P->SetWidth(L->Width() * 3 / 2);
    L->SetLeft(L->Width() / 4);
    P->BringToFront();
    P->Show();
    if (Application) Application->ProcessMessages();
  };
  Disk::Read_Window.Hide_Wait = [F] {
    if (auto* P = Find<TControl>(F, "Pnl_Wait_Info")) P->Hide();
  };
}
