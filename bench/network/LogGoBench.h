#pragma once

// "LOG GO" from the play-out system on a master to the first sample heard on each of eight
// slaves, every slave playing to the sink of a private PulseAudio server of its own machine (as
// each station's machine has its own device and sound server), with a recorder at each sink's
// monitor that times the onset of the tone the slave starts and holds it to its whole length
// (HeardSound). Beside the network programs (ProgramTree), in the same run and on the same servers
// and sinks, bare processes that take the same line from a master over TCP and start the same tone
// (BareTree): rounds of one LOG GO of each, the side that goes first taking turns, with every sink
// suspended before each, then with every sink kept awake by its recorder. Every start counts; the
// programs are held to a listener's goal and to the bare processes of the same rounds. Where a
// start's time went is said step by step (LogGoLegs).
namespace LogGoBench {

// rounds: LOG GO rounds of each side in each case. The exit status: 0 when the goals are met, 1
// when one is missed, 2 when it could not measure.
int Run(int rounds);

} // namespace LogGoBench
