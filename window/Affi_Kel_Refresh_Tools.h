// Affi_Kel: the refresh families of the tool and set-up panels (signal simulation,
// aliasing, trigger, TGC, ASCII options, artefact search, sound speed, raw IQ, beam
// field, extraction, sync signals). Each mirrors globals of Orva_Data into its panel
// and lays the panel out; Update_Button_Value calls them in its order. A control the
// host form does not hold is skipped.
#pragma once

namespace Affi_Kel::Tools_Refresh {

void Signal_Simulation_Panel();
void Aliasing_Panel();
void Trigger_Panel();
void Tgc_Panel();
void Ascii_Options();
void Artefact_Search_Panel();
void Sound_Speed_Panels();
// Raw IQ acquisition, beam-field, extraction and sync-signal panels.
void IQ_Beam_Field_Extraction_And_Sync_Panels();

// The dB a gain code shows: code x 40 / 127.5 - 40, rounded (halves to even).
int Tgc_Code_To_dB(int Code);

}  // namespace Affi_Kel::Tools_Refresh
