// Disk_uti: the configuration file, and the whole-file helpers the program's own
// small files share (read whole, write under a temporary name and rename, keep a
// damaged file as a backup).
//
// The configuration file lies beside the program (Paths.h: the program directory,
// or the user's data directory when that one cannot be written). It holds the
// record TOrva_Cfg (9228 bytes), then the parameter blocks of the ten user settings
// (10 x N x 1024 bytes), then their gain tables (10 x N x T bytes), N =
// Nb_Max_Channels, T = Nb_Max_Bytes_Tgc. Setting s, channel c lies at
// ((s - 1) x N + (c - 1)) blocks of its section; N and the settings are the model's whose
// configuration was read, whatever data file was read since (state/Settings_Tables.h).
// In memory a setting holds Nb_Channel_Blocks() of that model (at least 10); channels
// beyond N are not kept in the file and copy channel 1 of their setting when read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "state/Orva_Data.h"

// Placement of the operator window as the configuration file keeps it.
struct TCfg_Window_Geometry {
  // The client area on the screen, pixels: the window manager's frame is not part of
  // it, so a place kept at the end is given back exactly at the next start.
  Integer Top = 0, Left = 0, Width = 0, Height = 0;
  Integer Client_Width = 0, Client_Height = 0;
  Boolean Maximized = false;
  // The floating panels in the record's order: Pnl_Recorder, Pnl_Cinema_Setup,
  // Pnl_Cursors_Values, Pnl_Flow_Parameters, Pnl_Histo_Parameters, Pnl_Flt_PRF.
  std::array<Integer, 6> Panel_Top{}, Panel_Left{};
};

// The screen area a window may occupy (Width 0: unknown, no bound).
struct TCfg_Screen_Area {
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
};

// The operator window's side of the configuration, set by the window at start-up.
// While Get is empty there is no window: the defaults use the operator window's
// designed size and saving keeps the placement stored in Orva_Cfg.
struct TCfg_Window_Services {
  std::function<TCfg_Window_Geometry()> Get;
  std::function<void(const TCfg_Window_Geometry&)> Apply = [](const TCfg_Window_Geometry&) {};
  std::function<TCfg_Screen_Area()> Screen = [] { return TCfg_Screen_Area{}; };
};

namespace Disk_uti {

constexpr Integer Cfg_Version = 7021;
constexpr int Cfg_Record_Size = 9228;
constexpr int Cfg_Dir_Max = 128;  // string[128] fields
// Smallest window the configuration accepts.
constexpr int Cfg_Min_Width = 200, Cfg_Min_Height = 150;

extern TCfg_Window_Services Cfg_Window;

// Size of the configuration file for N channels and T gain cells per channel.
std::size_t Cfg_File_Size(int N, int T);

// The bare file name: with an instrument "ORVA" + model + "_" + serial digits +
// "_7021_CFG.BIN"; in simulation "ORVACFG_KEL" + model + "__7021.BIN" for the
// models 2000, 3000, 3010, 4000 and 5000, "ORVACFG_7021.BIN" for any other.
String Cfg_File_Name(bool Simulated, Integer Model, const String& Serial_Digits);

// Fills Orva_Cfg, the current parameters and the ten settings with their factory
// values and writes the whole file at File_Name (set by the caller).
// 0 written, 1 the file cannot be written, 2 the tables cannot be reserved.
int Create_Default_Cfg_File();
// Reads the file at File_Name. 0 read and applied to the window and the globals.
// -1: the file is missing, unreadable, not of the expected size or of another
// version (the message "Configuration file error" is shown for all but a missing
// file, and the file is set aside by Keep_As_Backup); nothing is changed then. A
// value out of its range takes its default alone: the file is set aside, the
// repaired one written, and one message names the values in the window's words.
int Read_Cfg_File();
// Takes the window placement and the preferences into Orva_Cfg and writes the whole
// file beside the program under Orva_Cfg_File_Name (the path goes into File_Name).
// 0 written, 1 not written (no name, no configuration read or created yet, tables
// smaller than the model's, or a write failure; an existing file is then untouched).
int Save_Cfg_File();

// The start-up road: read the file beside the program; when it is missing or was
// refused, create the defaults and read them back (once). 0 read; otherwise the
// failure (1 or 2 from Create_Default_Cfg_File, 3 the new file could not be read),
// on which start-up stops with "can not create the configuration file".
int Load_Or_Create_Cfg_File();

// Puts the configuration routines into Services::File.
void Install_Services();

// ---- whole-file helpers ----
// Where to write Name beside the program so that the next read finds it: where it is
// read from when it exists there and that folder can be written, else
// BesideProgramForWrite.
String Beside_Program_Write_Path(const String& Name);
// Temporaries that a killed save left beside Name (where it is read and where it is
// written) are removed, never read; called at start-up by each reader of such a file.
// Only the writer's dead temporaries go (platform/win/Safe_File.h).
void Remove_Stale_Temps_Beside_Program(const String& Name);
// Reads at most Max_Bytes + 1 bytes (so that a caller sees an oversized file).
bool Read_Whole_File(const String& Path, std::vector<std::uint8_t>& Data, std::size_t Max_Bytes);
// Writes Data to a new temporary file beside Path (created exclusively, never through
// a link: platform/win/Safe_File.h), flushes it to disk and renames it over Path; a
// failure leaves Path as it was, removes the temporary and puts the cause (the
// system's text, "No space left on device") into Last_Write_Error.
bool Write_File_Atomic(const String& Path, const std::uint8_t* Data, std::size_t Size);
extern String Last_Write_Error;
// Sets a damaged file aside under a name of its own, Path + "." + date and time +
// ".bak" ("ORVACFG.BIN.20261215-113005.bak"; "-2", "-3" ... within one second): an
// earlier backup is never overwritten. Renamed; when its folder cannot be written,
// copied into the user's data directory. Answers the backup's path, "" on failure.
String Keep_As_Backup(const String& Path);

}  // namespace Disk_uti
