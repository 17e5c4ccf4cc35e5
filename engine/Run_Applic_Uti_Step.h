// run_applic_uti (stepping): what happens after each profile of the acquisition pass.
//
// Next_profile_And_Action advances the recording position and then does whatever is
// due once a profile is in: it paces playback, steps the artefact search through its
// PRFs, ends the pre-recording or a recording whose memory is full, moves the
// multiplexer to its next channel or sequence, and keeps the external trigger's
// pre-trigger ring turning. That last part is Next_Profile_In_Trigger_Mode, which
// the profile reading also calls after each profile of a multi-profile read except
// the final one.
//
// Trigger_Mode (channel slot 34): bit 0 synchronisation status of the last profile,
// 1 external trigger enabled, 2 active level low, 3 not yet triggered (pre-trigger
// profiles circle in the block), 4 keep all profiles, 5 save each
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

// Sequential multiplexer: the sequence being acquired (from 1); the blocks a
// recovered USB error opened inside a sequence are no sequences of their own.
int Sequence_In_Acquisition();

}  // namespace run_applic_uti
