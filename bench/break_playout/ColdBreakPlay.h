#pragma once

class UnjudgedCases;

// A fresh network program's first break, played as soon as its main window shows: the play-out
// system's "LOG GO" on the program's control port to the first sample heard at the monitor of
// the sink it plays to, on a private sound server. Each run starts the program anew on the demo
// profile (its carts' audio made the bench's tone), with its sink suspended as a station's idle
// device is when the program restarts, on a server that suspends a sink only once it has been
// idle a while, as a desktop's does (the program's device opening wakes it, and it is awake,
// idle, when the first break comes); or with the sink kept awake, so that the onset is heard from
// its first frame; or on a sink that renders far ahead while it idles, as a null sink does with no
// stream asking for less, woken for the program's opening before its stream is in place, the
// first break sent at moments spread over the seconds after the grant, so that it meets that
// sink awake and idle or suspended again.
namespace ColdBreakPlay {

// Every break play of the bench, warm or cold, from the command to its first sample.
inline constexpr double kMedianGoalMs = 10.0;
inline constexpr double kMaxGoalMs = 30.0;

// runs: programs started for each state of the sink. met turns false where a goal was missed;
// unjudged notes each state whose starts could not all be judged, the bench going on to the
// others. False, said on standard error, when it could not go on.
bool Measure(int runs, bool& met, UnjudgedCases& unjudged);

} // namespace ColdBreakPlay
