// Affi_Kel: what the operator window shows of the global state: the control
// refresh, the display cursors and their read-outs, and the rule that keeps a
// floating panel reachable.
#pragma once

#include "state/Orva_Data.h"

class TNy_Panel;

namespace Affi_Kel {

// Rewrites the window's controls from the globals. Holds Initialize_In_Progress for
// its run and gives it back as it found it (left set while Main_Initialize is, the
// start-up clears both); leaves Execution_Code as it found it, whatever the value
// events it fires post.
void Update_Button_Value();

// Display cursors (Orva_Cursors[1..4], at most four). Add_Cursor puts one on point Ng
// of display curve Nc in the first free slot; the plot's first cursor follows the
// left mouse button, its second the right one.
void Add_Cursor(int Nc, int Ng);
void Remove_Cursor(int Nc);  // slot 1..4
void Remove_All_Cursors();
// Per-profile read-out of the cursors in use; always 0.
int Update_Affi_Cursors();
// The read-out text of a value: fixed point, one decimal, at most five significant
// digits (scientific notation beyond).
String Cursor_Value_Text(double V);

// Keeps at least 50 pixels of a floating panel inside the client area W x H.
void Check_For_Panel_Visibility(TNy_Panel* Panel);

}  // namespace Affi_Kel
