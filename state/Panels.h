// Panels: in-window modal panels, pointer confinement and the drop-down menus.
//
// The program asks its everyday questions on panels of the operator window rather
// than in dialog windows. Open_Panel makes such a panel modal: it keeps a stack of
// open panels (at most 20), confines the pointer to the panel on top and runs a
// nested message loop (Application->HandleMessage, which sleeps until an event
// arrives) until a button handler sets Exit_Panel. Handlers keep running inside that
// loop and may open further panels or post Execution_Code.
//
// The state subsystem does not see the window's classes: the operator window hands
// itself over at start-up (Set_Host_Form), and menus, menu panels and the
// file-selection panel's parts are found on it by component name (FindComponent),
// the way the menu table Flg_Menu.Btn_Name names its buttons.
#pragma once

#include <functional>

#include "Orva_Data.h"
#include "pack/Ny_Panel.h"
#include "platform/vcl/Forms.h"

namespace Orva_Data {
// Cursor clip rectangle in force before a panel took the pointer, and the rectangle
// of that panel (screen coordinates).
// move into Orva_Data.h when it is consolidated
extern TRect Org_Clip_Rect;
extern TRect Clip_Rect;
}  // namespace Orva_Data

namespace Panels {

// Deepest nesting of open panels.
constexpr int Max_Open_Panels = 20;

// The operator window on which menus and the file-selection panel are found
// (nullptr: none; the menu routines then do nothing).
void Set_Host_Form(TForm* Form);
TForm* Host_Form();

// A control of the host window by name, of class T; nullptr when there is no host,
// no such control, or it is of another class.
template <class T = TControl>
T* Host_Control(const String& Name) {
  TForm* F = Host_Form();
  return F ? dynamic_cast<T*>(F->FindComponent(Name)) : nullptr;
}

// Pushes and shows Panel, confines the pointer to it and waits until Exit_Panel is
// set; pops it, shows the panel below again (pointer confined to it, Exit_Panel := 0)
// and returns the button number. Returns 0 without waiting (nothing pressed) when
// Execution_Code is or becomes 1 (the panel is then popped and hidden as well), when
// Panel is nullptr, and when 20 panels are already open (the panel is not shown).
int Open_Panel(TNy_Panel* Panel);
// Pushes and shows Panel like Open_Panel and returns at once; the caller watches
// Exit_Panel and closes the panel with Hide_Panel. False when the panel could not be
// opened (nullptr or 20 panels open): Exit_Panel is then 2, so that a caller waiting
// for it ends as if cancelled.
bool Show_Panel(TNy_Panel* Panel);
// Frees the pointer, hides and pops the panel on top of the stack (whatever Panel is
// given) and gives the pointer to the panel below, if any, with Exit_Panel := 0.
// With no panel open it hides Panel.
void Hide_Panel(TNy_Panel* Panel);

// Saves the clip rectangle in force, centres the pointer in A_Panel and confines it
// there. When a panel already holds the pointer the first saved rectangle is kept.
void Force_Mouse_In_Panel(TNy_Panel* A_Panel);
// Restores the saved clip rectangle when a panel holds the pointer.
void Free_Mouse_From_Panel();
// Frees the pointer and centres it in A_Panel without confining it.
void Place_Mouse_In_Panel(TNy_Panel* A_Panel);

// Shared with the message panel. Take_Mouse: the pointer leaves the panel that holds
// it (remembered in Previous_Mouse_Panel, nullptr when none) for Panel, and
// Exit_Panel := 0. Reshow_Top_Panel: the panel on top of the stack, if any, is shown
// in front again with the pointer confined to it and Exit_Panel := 0 (its caller
// goes on waiting); false when no panel is open.
void Take_Mouse(TNy_Panel* Panel);
bool Reshow_Top_Panel();

// Escape and Enter in a panel of Form waiting for its answer (the message panel, or
// the panel on top of the stack): Escape presses the panel's cancel button ("Cancel",
// "No", "Close", "Exit", "Done"; its only button out when it has no other) and Enter
// its default button (its accept or apply button, else its "Close" or "Done"), as the
// operator's click would. Enter typed in a value box confirms the number and Enter in
// a text box adds a line; a box that handles its characters itself keeps both keys.
// Enter presses nothing (and is dropped) where the accepting answer loses data: a
// question asked as one (Services::TLoss_Question), the default-parameter panel, the
// settings save/recall panel, the file panel recalling a file's parameters. Nor does
// it where the accepting answer writes a file (the store panel, the settings saved,
// the probe list, the profile times extracted, the batch update): there Enter in a
// one-line box is done with the box, as leaving it is, and takes the focus on to the
// panel's next box; only a click writes.
// True (and Key := 0) when a button was pressed.
bool Panel_Key(TForm* Form, Word& Key);

// Opens drop-down menu NoMenu (1..20, the entries of Flg_Menu.Btn_Name); a second
// menu closes the first. Nothing while Main_Initialize is set.
void Enter_Menu(int NoMenu);
// Closes the open drop-down menu unless the pointer is still over its panel or above
// the panel within its button's span (on its way from the button down into it).
void Leave_Current_Menu();
// Closes the open drop-down menu wherever the pointer is (button off, panel hidden).
void Close_Current_Menu();
// Hides every drop-down panel and sets Flg_Menu.NoMenu := 0.
void Close_All_Menu_Panels();
// True while the drop-down menu of the menu button named Button is open.
bool Menu_Open(const String& Button);

// A panel that reaches past the right or bottom edge of its parent moves back inside,
// as far as it fits (its left and top edges stay at 0 or more).
void Keep_Whole_In_Window(TControl* Panel);

// Lays the file-selection panel Pnl_GetFile out for CompPro_Mode and GetFile_Preview.
void Size_Panel_GetFile();
// Sizes the comment box of the file-selection panel to the lines of its comment (run
// by the layout above and whenever a file's comment is shown).
void Size_GetFile_Comments();
// Lays out the browser inside Pnl_GetFile_Browse (the data-file unit's
// Resize_Pnl_GetFile_Browse, installed at start-up; nothing until then).
extern std::function<void()> Resize_Pnl_GetFile_Browse;

}  // namespace Panels
