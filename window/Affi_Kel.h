// Affi_Kel: what the operator window shows of the global state: the control
// refresh, the display cursors and their read-outs, and the rule that keeps a
// floating panel reachable.
#pragma once

#include "state/Orva_Data.h"

class TNy_Panel;

namespace Affi_Kel {

// Rewrites the window's controls from the globals, family by family in a fixed
// order; a control the form does not hold is skipped. Does nothing at all while
// Main_Initialize is set. Otherwise holds Initialize_In_Progress for its run (a
// reconfiguration asked meanwhile returns at once) and gives it back as it found
// it, and leaves Execution_Code as it found it (a close asked meanwhile stays). Its
// writes are code writes: they fire none of the controls' events. A refresh asked
// while one runs (from the leave or enter the window system reports as the refresh
// hides and shows a panel under the pointer) returns at once. Sets Compo_Left, the
// end of the status bar's channel strip.
void Update_Button_Value();

// Display cursors (Orva_Cursors[1..4], at most four). Add_Cursor puts one on point Ng
// of display curve Nc in the first free slot; the plot's first cursor follows the
// left mouse button, its second the right one.
void Add_Cursor(int Nc, int Ng);
void Remove_Cursor(int Nc);  // slot 1..4
void Remove_All_Cursors();
// Removes the cursors of the slots whose display curve is not both in use and
// displayed (Status bits 0 and 1): after a set-up that dropped or hid their curve.
void Remove_Cursors_Off_Shown_Curves();
// Per-profile read-out of the cursors in use; always 0.
int Update_Affi_Cursors();
// The read-out text of a value: fixed point, one decimal, at most five significant
// digits (scientific notation beyond).
String Cursor_Value_Text(double V);
// A cursor's read-out: legend, value and unit ("Depth = 12.5 mm", "Echo amplitude =
// 640.0"), with a separator where the legend or the unit has none of its own.
String Cursor_Read_Out(const String& Legende, double V, const String& Unit);

// Next point of the sweeping time trace Nl (a slot whose point lists the trace
// set-up reserved; other slots are skipped) on Profil_Plot[Graph]: in V(t) mode the
// value of the traced profile at Cursor_Gate, in flow-rate mode the flow rate, at
// the time of the current record. One point per pixel column; the previous sweep is
// wiped just ahead of the new one; in playback no wrap and at most the block's
// profile count of points.
void Plot_Ft_Line(int Graph, int Nl, int Cursor_Gate);

// The recorder bar from the captions of its five buttons (pause, record, store,
// clear all, remove block; empty: hidden), laid out left to right from x = 10, 10
// pixels apart. Hidden with the artefact search, the comparison or the sound-speed
// view, and when every caption is empty.
void Init_Pnl_Recorder(const String& Txt_Btn1, const String& Txt_Btn2, const String& Txt_Btn3, const String& Txt_Btn4,
                       const String& Txt_Btn5);

// Keeps at least 50 pixels of a floating panel inside the client area W x H.
void Check_For_Panel_Visibility(TNy_Panel* Panel);

}  // namespace Affi_Kel
