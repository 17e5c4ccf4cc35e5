// run_applic_uti (stepping): what happens after each profile of the acquisition pass.
//
// Next_profile_And_Action moves the recording position on and carries the behaviours
// that hang on that moment: the pace of playback, the PRF sweep of the artefact
// search, the end of the pre-recording, the end of the memory while recording, the
// multiplexer's channel cycling and sequences, and the external trigger's ring of
// pre-trigger profiles (Next_Profile_In_Trigger_Mode, also called by the profile
// reading for every profile of a read but the last).
//
// Trigger_Mode (channel slot 34): bit 0 synchronisation status of the last profile,
// 1 external trigger enabled, 2 active level low, 3 not yet triggered (the block
// turns as a ring of pre-trigger profiles), 4 keep all profiles, 5 save each
// triggered record, 7 gain search running, 11/12/13 wait for the trigger before each
// profile/channel/sequence, 14/15 multiplexer steps simultaneously/sequentially with
// the trigger, 16 trigger edge seen (set by the profile reading, cleared here when
// the triggered record starts).
#pragma once

namespace run_applic_uti {

// 0: go on acquiring; -6: leave the loop (Execution_Code was set here, or a wait was
// abandoned for a command). A pending "close the program" (1) is never overwritten.
int Next_profile_And_Action();

// 0, or -6 when the triggered record is complete (Execution_Code := 27).
int Next_Profile_In_Trigger_Mode();

}  // namespace run_applic_uti
