// File_Browse: the file browser of the get-file panel (Pnl_GetFile_Browse) and the
// preview of the chosen file in the panel's information area.
//
// Three boxes make the browser: the drives (file-system root and the user's home),
// the folders (a button makes a new one, whose name is edited in place) and the
// files, shown with glyphs and filtered by the hidden filter box. A click on a file
// keeps where it lies and its name without extension (Data_Read_Directory,
// Last_Used_FileName) and describes it below the lists: a data file by its comment,
// version, size and date, plus, when the preview is on, a summary of the acquisition
// and a small picture of its first profile; a comparison or beam-field file by what
// its header holds.
//
// The controls are those of the operator window's design when it has them; the
// missing ones are made here. Names keep the case they have on disk; the process's
// working directory never changes.
#pragma once

#include <span>
#include <vector>

#include "state/Orva_Data.h"

class TObject;

namespace File_Browse {

// Finds or makes the browser's controls inside Pnl_GetFile_Browse and binds their
// events; once at start-up (again: nothing new is made).
void Create_GetFile_Browse();
// Lays the browser out, sets the filter to Filters_Type and returns to
// Data_Read_Directory (the user's home when it does not exist) with the file
// Last_Used_FileName + File_extension selected. True when that file was found.
bool Open_GetFile_Browse(const String& File_extension);
// The size-dependent part of the layout, for the present size of Pnl_GetFile_Browse.
void Resize_Pnl_GetFile_Browse();
// Frees the controls (a folder still being named is abandoned first).
void Close_GetFile_Browse();

// The information area for the file chosen (Data_Read_Directory + Last_Used_FileName).
void Init_Preview_Display();
// True when the last preview described a beam-field file (".UFD") and put its
// parameters in force: accepting the choice opens the beam-field tool.
bool Beam_Field_File_Shown();
// The summary labels and the thumbnail of the data file just read (its first record
// at Ptr_Mem_Pro_Base).
void Update_Preview_Display();

// The parent of Dir (either separator); a parent that does not exist gives the
// user's home.
void GoBackDir(String& Dir);

// Events of the browser.
void Drive_List_Change(TObject* Sender);
void Directory_List_Change(TObject* Sender);
// A click in the folder list; on the folder in use it reads the folder again first.
void Directory_List_Click(TObject* Sender);
void Files_List_Change(TObject* Sender);
// The new-folder button: makes "New Folder" (or "New Folder (2)", ...) in the
// directory selected and opens the name editor over its row.
void New_Directory(TObject* Sender);
// Enter (13) names the new folder after the editor's text (refused: a separator, "..",
// an existing name; the editor stays); Escape (27) removes it.
void NewDirValueKeyPress(TObject* Sender, char& Key);
// The editor lost the focus while shown: as Escape.
void NewDirValueExit(TObject* Sender);
// The folder being named (empty when none).
String Folder_Being_Named();

// Nyquist velocity (hundredths of mm/s) of the parameters in force, de-aliasing
// included when Aliasing_Ctrl_1 bit 0 is set.
Integer Preview_Velocity_Prf();

// "using channel" of a comparison curve changed while the panel previews the data file
// read: the summary's depth and velocity ranges become the chosen channel's.
void Comparison_Channel_Changed();

// One thumbnail curve taken from a profile record.
struct TPreview_Curve {
  ColorRef Color = 0;
  double Vmin_Y = 0, Vmax_Y = 0;
  std::vector<double> Values;  // one a gate, at most Nb_Gates
};
// The thumbnail's label and curves for measured-data code Mode from the record R of
// Length bytes (empty, label "" : a code the preview does not draw).
struct TPreview {
  String Label;
  std::vector<TPreview_Curve> Curves;
};
TPreview Preview_Of_Record(const std::uint8_t* R, int Length, int Mode);

// Puts Create_GetFile_Browse, Close_GetFile_Browse and Resize_Pnl_GetFile_Browse in
// their service tables.
void Install_Services();

}  // namespace File_Browse
