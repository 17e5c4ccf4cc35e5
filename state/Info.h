// Info: the message panel, the error log and the multiplexer run check.
//
// Show_Info is the program's message box: the panel Pnl_Info of the operator window
// with a title, two lines and up to two buttons, made modal by a nested message loop
// (Application->HandleMessage) with the pointer confined to it; other handlers keep
// running while it waits. Show_Simul_MD_Info does the same on the simulation window's
// panel of the same name. The windows hand themselves over at start-up; the panel's
// parts are found on them by name: Pnl_Info, Lbl_Info_Title, Lbl_Info_Msg1,
// Lbl_Info_Msg2, Btn_Pnl_Info_Accept (right-hand, answer 1) and Btn_Pnl_Info_Cancel
// (left-hand, answer 2), whose handlers set Exit_Panel.
//
// Err_Log appends one line to "Error_Log.txt" beside the program and never raises.
#pragma once

#include <functional>

#include "Orva_Data.h"
#include "platform/vcl/Forms.h"

namespace Info {

// The operator window (also the host of the menus and panels, Panels::Set_Host_Form)
// and the simulation window; nullptr when they do not exist.
void Set_Host_Form(TForm* Main_Form);
void Set_Simul_Host_Form(TForm* Simul_Form);
// Puts Show_Info and Err_Log into Services::Info, through which the units below the
// window reach them.
void Install_Services();

// 1: the right-hand button (caption Txt_Btn_Accept) was pressed, 2: the left-hand one
// (Txt_Btn_Cancel). An empty text hides its label or button. 0 when nothing was
// answered: another message panel is open, the window has no message panel,
// Execution_Code is or becomes 1 (the panel is then hidden), or the message has no
// button at all: such a message is a notice that stays on screen, without waiting and
// without holding the pointer, until the next message or Hide_Info.
int Show_Info(const String& Title, const String& Msg1, const String& Msg2, const String& Txt_Btn_Cancel,
              const String& Txt_Btn_Accept);
int Show_Simul_MD_Info(const String& Title, const String& Msg1, const String& Msg2, const String& Txt_Btn_Cancel,
                       const String& Txt_Btn_Accept);
// Takes a message panel (a notice) off the screen: frees the pointer when the panel
// holds it, hides Pnl_Info and clears Show_Info_In_Progress.
void Hide_Info();

// A notice that keeps a count of what it tells (a run of refused profiles, a stretch
// without data): the first of them shows it on the operator window's message panel
// (through Services::Info.Show_Info, without a button); the later ones are only
// counted, and while the notice is still on screen its second line follows the
// count. It is known on the panel by its title: a message shown over it ends it
// there. When what it told is over (End) it goes from the screen, and the count
// starts again from 0.
class TCounted_Notice {
 public:
  // Msg2 gives the second line for a count (1 and up); without it the line is
  // Fixed_Msg2 whatever the count.
  TCounted_Notice(String Title, String Msg1, std::function<String(int Count)> Msg2);
  TCounted_Notice(String Title, String Msg1, String Fixed_Msg2);
  // One more: the new count.
  int Add();
  int Count() const { return FCount; }
  // On the screen: the message panel is shown with this notice's title.
  bool Shown() const;
  // Off the screen when it is still there; the count from 0.
  void End();

 private:
  String Line2() const;
  String FTitle, FMsg1, FFixed_Msg2;
  std::function<String(int)> FMsg2;
  int FCount = 0;
};

// Appends "<time of day>, Err code = <code>  <text>" and CR LF to "Error_Log.txt"
// beside the program (the user's data directory when the program's is not writable;
// failing that the user's state directory, $XDG_STATE_HOME/Orva or
// ~/.local/state/Orva; failing that the line is dropped). Returns Err_Code.
int Err_Log(int Err_Code, const String& Txt_Info);
// Where the last line was written ("" when it was dropped).
String Last_Err_Log_File();

// The channel (from 1) with which the multiplexer run starts, or -1 after a warning.
int Check_If_Mpx_Run_Allowed();

}  // namespace Info
