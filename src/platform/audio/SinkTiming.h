#pragma once

#include "cPlayerStream.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <string_view>

// What a sound server says of a playing stream's buffer, and where in it the mix is written
// anew when it changes: at the first frame that will not have played by the time the write
// gets there, so that the change is heard at once, rewriting what the device has already
// taken where it must.
namespace SinkTiming {

// The server's timing of the stream, in bytes of the stream and microseconds.
struct Snapshot {
    qint64 ReadIndex = 0;  // what the device has taken
    qint64 WriteIndex = 0; // what has been written, ours included
    qint64 DeviceUs = 0;   // how long what the device has taken still plays
    qint64 ConfiguredDeviceUs = 0;
    qint64 AgeUs = 0; // how long ago the server measured it
    bool Playing = false;
};

struct Rewrite {
    qint64 Index = 0;     // the byte from which the mix is written anew
    qint64 Frames = 0;    // frames written so far from there on
    qint64 PlaysInUs = 0; // how long from now until Index plays
};

// When the frames of a playing stream play, as its timing says: mixedFrames frames have been
// mixed, all of them written up to the write index. frameBytes, rate: the stream's format.
// resuming: the device had not yet run long enough to keep its pace when it was asked.
OutputClock ClockOf(const Snapshot& timing, qint64 mixedFrames, qint64 nowNs, int frameBytes,
                    int rate, bool resuming);
// The stream's byte index of output frame 0.
qint64 FrameZeroIndex(const Snapshot& timing, qint64 mixedFrames, int frameBytes);

// How far ahead of what plays a change of the mix is written: a fixed margin, the time the server
// usually takes to get to a question (the middle one of serverUs, the last three answers' times:
// one slow answer says little of the next), and clockAnswerUs, the time of the answer that set
// the clock: the server measured somewhere within it but dated its answer at its end, so the
// clock may put a frame as much later than it plays, and a frame it says is still to come may
// have gone. holdUs: what a device that cannot take back what it has taken may hold ahead of what
// plays when the write gets there (DeviceHold), 0 for one that can.
qint64 RemixMarginUs(const std::array<qint64, 3>& serverUs, qint64 clockAnswerUs,
                     qint64 holdUs = 0);

// Whether a sink of the server's driver takes back what it has taken from a stream written anew
// there: an ALSA card's does (a change written behind what it holds still plays whole), and so
// does the null sink. Of any other, what it had taken plays in place of the change.
bool DriverRewinds(std::string_view driver);

// The most a device held ahead of what played in the server's last answers: a device that
// renders in blocks holds anything up to a block, and may take the next one at any moment.
// An answer where it held more than the stream asked for is left out: another client has just
// changed its latency, and what it holds beyond drains away.
class DeviceHold {
public:
    void Add(const Snapshot& timing);
    qint64 MostUs() const;
    void Forget() { m_count = 0; }

private:
    std::array<qint64, 8> m_us{};
    size_t m_count = 0;
};

// A settled device keeps its pace, so the clocks of its answers agree to within the margin's fixed
// part. One answer's clock that does not was measured while the device lagged behind its pace,
// which a device made to wait makes up at once, or the device has really moved: a change placed by
// the wrong one lands where the device has already taken the stream. A clock that disagrees is gone
// by only once the next answer agrees with it; until then the clock held is kept for what plays,
// and no change is placed from it.
class ClockCheck {
public:
    struct Verdict {
        OutputClock Clock; // the clock to go by
        bool Holds = true; // whether a change may be placed from it
    };
    // held: the clock gone by so far, from settled answers; fresh: the latest settled answer's.
    Verdict Add(const OutputClock& held, const OutputClock& fresh);
    // The last answer disagreed with the clock held, and no answer has yet said which holds.
    bool Doubted() const { return m_doubted.has_value(); }
    void Forget() { m_doubted.reset(); }

private:
    std::optional<OutputClock> m_doubted; // the last answer's clock, where it disagreed
};

// From a timing just given, of a stream that plays or is about to: from what the device will have
// taken by the time the write gets there (at its pace since the server measured, until marginUs
// from now) up to the write index. Nothing written there is dropped by a device that cannot take
// back what it has taken, as not every sink can.
Rewrite RewriteUntaken(const Snapshot& timing, qint64 marginUs, int frameBytes, int rate);

// A playing stream, from the output's own clock, without asking the server: from the first frame
// that plays marginUs or more after nowNs, up to mixedFrames, the frames mixed so far.
// frameZeroIndex: the stream's byte index of output frame 0.
Rewrite RewriteFromClock(const OutputClock& clock, qint64 frameZeroIndex, qint64 mixedFrames,
                         qint64 nowNs, qint64 marginUs, int frameBytes);

} // namespace SinkTiming
