// The tables of the ten user settings (Settings_Channels_Para_Fct,
// Settings_Channels_Tgc) belong to the instrument whose configuration file holds
// them: they keep that model's channels whatever model a data file read, replayed or
// compared puts in force. A model 4000 file replayed on a model 5000 leaves the
// sixteen channels of every setting of the 5000 as they were, and the configuration
// written at the end is the 5000's, whole.
#pragma once

#include "Orva_Data.h"

namespace Parameter {

// Sizes the settings tables for the current model and makes it the settings' model
// (contents kept where the size does not change, new parts 0). The configuration's
// reader and its defaults call it; Size_Channel_Tables only while the tables are
// empty.
void Size_Settings_Tables();
// The settings' model (0 before the tables were sized), the channels the
// configuration file keeps for each setting (that model's Nb_Max_Channels) and the
// blocks each setting holds in memory (Nb_Channel_Blocks of that model).
Integer Settings_Model();
int Settings_File_Channels();
int Settings_Channel_Blocks();
// The tables in force are of the settings' model: no data file of another model has
// put its own in their place. While it is false, Write_Current_Para_Fct_On_Setting
// and Read_Current_Para_Fct_From_Setting do nothing: the file's tables are not the
// instrument's, and a setting's blocks do not fit them.
bool Settings_Model_In_Force();

}  // namespace Parameter
