#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Reads the control source's receive buffer: the packet protocol (codes framed by start and
// end codes or of a fixed length, looked up in the profile's code table) and the RCS protocol
// (key codes, cue times and announcing elements). Both consume what they recognise from the
// front of the buffer and leave incomplete messages in it. The monitor port's elements are read
// by MonitorElementReader.
namespace cControlSourceParser {

// The control-source buffer is kept to this size; past it the parser re-synchronises at the
// next start code (or drops the buffer).
inline constexpr int kMaxBuffer = 64 * 1024;

inline constexpr int kModePacket = 1;
inline constexpr int kModeRCS = 11;

struct Profile {
    int Mode = kModePacket;
    QString StartCode;
    QString EndCode;
    int PacketLength = 0;
    QString ControlString; // "code=action " entries
    bool IgnoreCommands = false;
};

struct Actions {
    // An internal action code to carry out (GR12, BR, KI, TE, ...).
    std::function<void(const QString& code)> PerformSerialCommand;
    // A discarded text, as its communication-log line ("DISCARD : ...").
    std::function<void(const QString& line)> LogDiscard;
    // RCS: the cart-group range chooser of the main window and cart-group play.
    std::function<void()> ToggleRangeDisplay;
    std::function<bool()> RangesVisible;
    std::function<void(int base)> SetRangeBase;
    std::function<void()> HideRangeDisplay;
    std::function<int()> RangeBase;
    std::function<void(int group)> CartGroupPlay;
    // RCS cue time: the break at hh:mm:ss (seconds of the day), offset breaks later.
    std::function<void(float seconds, int offset)> CueBreak;
    // RCS announcing element "<MASTER ...>": its UID attribute.
    std::function<void(const QString& uid)> MasterAnnounced;
};

// The action code of a packet: the text from the first place in the code table where the packet
// and "=" stand (letter case ignored) up to the next blank; empty when there is none. It is a
// plain search, as profiles have always been read: a packet that equals the end of a longer
// code finds that code's entry when it stands first.
QString LookUp(const QString& controlString, const QString& packet);

// Keeps the buffer within kMaxBuffer: it starts again at a message start (a start code in packet
// mode, "@", "Y" or "<" in RCS mode) that leaves it within the bound, or is emptied. Returns the
// number of characters dropped.
qsizetype Bound(QString& buffer, const Profile& profile);

// Parses the buffer with the parser of the profile's mode; other modes leave it alone.
void Parse(QString& buffer, const Profile& profile, const Actions& actions);
void ParsePackets(QString& buffer, const Profile& profile, const Actions& actions);
void ParseRCS(QString& buffer, const Profile& profile, const Actions& actions);

} // namespace cControlSourceParser
