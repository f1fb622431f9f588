/*
 * Carries the serial control source and the RCS monitor port for the network master form. Serial
 * text is logged, appended to SerialDataBuffer, bounded, and then handed to cControlSourceParser,
 * which calls back through an Actions table into cart-group, break-cue and two-letter command
 * handlers; m_serialBusy keeps that parse from re-entering itself. The monitor port keeps one
 * MonitorConnection per reference, which is the accepted connection number plus 2, and reads whole
 * elements from each. In RCS mode it answers STATUS? with a Slave status element and CONNECT by
 * choosing a preset or confirming the configured address. Nearly every entry point does nothing
 * while m_splits is null.
 */
#include "frmNetworkMaster.h"

#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "ProtocolText.h"
#include "SDDateTime.h"
#include "bwGeneral.h"
#include "cControlSourceParser.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmCommTest.h"
#include "uComm3.h"

#include <QLabel>

#include <algorithm>
#include <optional>

// The control source: its data, the packet and RCS parsers, the internal action codes, and the
// RCS monitor port.

namespace {

// Copies the six serial profile settings into the parser's Profile; it is rebuilt for every bound
// and every parse, so a settings change applies to the next data that arrives.
cControlSourceParser::Profile profileOf(const cNetworkControl& settings) {
    cControlSourceParser::Profile profile;
    profile.Mode = settings.SerialProfileMode();
    profile.StartCode = settings.SerialStartCode();
    profile.EndCode = settings.SerialEndCode();
    profile.PacketLength = settings.SerialPacketLength();
    profile.ControlString = settings.SerialControlString();
    profile.IgnoreCommands = settings.SerialIgnoreCommands();
    return profile;
}

} // namespace

// The channel's own peer wins; only when it is empty, splits exist and the link is a COM port is a
// name built from the port number, so port 3 gives "COM3", otherwise the empty peer is returned.
QString frmNetworkMaster::serialPeer(std::int32_t reference) const {
    const LinkChannel* channel = m_serial->Channel(reference);
    const QString peer = channel ? channel->Peer() : QString();
    if (!peer.isEmpty() || !m_splits || control().SerialMode() != smCOMPort)
        return peer;
    return QStringLiteral("COM") + QString::number(control().SerialPortNumber());
}

void frmNetworkMaster::serialDataArrival(const QString& data, std::int32_t reference) {
    NoteSerialData();
    // The log shows what the settings' SerialProcessString makes of the data; an empty result
    // leaves no Msg-In entry, but the raw data is still buffered below.
    const QString logText = m_splits ? control().SerialProcessString(data) : data;
    if (!logText.isEmpty())
        AddToCommLog(QStringLiteral("Msg-In:[F:Serial]") + logText);
    SerialDataBuffer += data;
    // What the bound drops is the oldest of the buffer: its head is named with the drop.
    const QString before = SerialDataBuffer;
    // Counts the characters removed from the head of the buffer, whichever branch removes them.
    qsizetype dropped = 0;
    if (m_splits) {
        // With splits the parser trims the buffer by the profile and reports how many characters
        // went.
        dropped = cControlSourceParser::Bound(SerialDataBuffer, profileOf(control()));
    } else if (SerialDataBuffer.size() > cControlSourceParser::kMaxBuffer) {
        dropped = SerialDataBuffer.size();
        SerialDataBuffer.clear();
    }
    // The entry is built from the copy taken before the bound, so the dropped head can still be
    // shown.
    if (dropped > 0)
        AddToCommLog(LineFramer::DiscardEntry(QStringLiteral("Serial"), serialPeer(reference),
                                              LineFramer::Piece{before, true, dropped}));
    // Parsing runs after every arrival, whether or not anything was dropped.
    ProcessSerialBuffer();
}

// Both connect and disconnect forget the remote UID and the time of the last data; only a new RCS
// connection is asked for its status at once.
void frmNetworkMaster::serialLinkEvent(bool connected) {
    if (!m_splits)
        return;
    SerialRemoteUID.clear();
    ClearSerialDataTime();
    if (connected && control().SerialProfileMode() == spmRCS)
        m_serial->SendData(QStringLiteral("<Control cmd=\"STATUS?\" />"));
    captionChanged();
}

void frmNetworkMaster::ProcessSerialBuffer() {
    // Data that arrives while an action runs is parsed by the run under way.
    if (!m_splits || m_serialBusy)
        return;
    m_serialBusy = true;
    // The parser knows nothing of this form; each callback below binds one of its actions to the
    // form or to the host's functions.
    cControlSourceParser::Actions actions;
    actions.PerformSerialCommand = [this](const QString& code) { PerformSerialCommand(code); };
    actions.LogDiscard = [this](const QString& line) { m_splits->WriteToLogFile(line); };
    const ControlSourceHost& host = m_sourceHost;
    actions.ToggleRangeDisplay = host.ToggleCartGroupRangeDisplay;
    actions.RangesVisible = host.CartGroupRangesVisible;
    // The host is captured by copy; this wrapper and the CartGroupPlay one test that the function
    // is set and pass false as its second argument, while the other four host functions are handed
    // over as they are.
    actions.SetRangeBase = [host](int base) {
        if (host.SetDisplayCartGroupRangeBase)
            host.SetDisplayCartGroupRangeBase(base, false);
    };
    actions.HideRangeDisplay = host.HideCartGroupRangeDisplay;
    actions.RangeBase = host.DisplayCartGroupRangeBase;
    actions.CartGroupPlay = [host](int group) {
        if (host.CartGroupPlay)
            host.CartGroupPlay(group, false);
    };
    // Seconds name a break in split 1, and a positive offset moves that many breaks later: with
    // the break at index 3 and offset 2, the time of break 5 is cued; a negative time from
    // GetBreakTime means no such break and the seconds asked for are kept.
    actions.CueBreak = [this](float seconds, int offset) {
        float breakTime = seconds;
        cSplit* first = m_splits->Split(1);
        if (offset > 0 && first) {
            const std::int16_t index = first->GetBreakIndexByTime(seconds);
            // 0: no break at that time, and then the offset counts from nothing.
            if (index > 0) {
                const float later =
                    first->GetBreakTime(static_cast<std::int16_t>(std::min(index + offset, 32767)));
                if (later >= 0)
                    breakTime = later;
            }
        }
        const SDDateTime moment =
            IDateTimeUtility::DayTimeToSD(IDateTimeUtility::NowSD().Day, breakTime);
        m_splits->BreakCueSD(moment, true, false, false, true, 0, true);
    };
    // A master announcing itself is remembered and sent the slave status on reference 0.
    actions.MasterAnnounced = [this](const QString& uid) {
        SerialRemoteUID = uid;
        SendSlaveStatusToRCS(0);
    };
    // The buffer is re-read after every action: data appended meanwhile is parsed too.
    cControlSourceParser::Parse(SerialDataBuffer, profileOf(control()), actions);
    m_serialBusy = false;
}

void frmNetworkMaster::PerformSerialCommand(const QString& strCommand) {
    if (!m_splits)
        return;
    // The first two letters pick the command, in any case: GR with a number plays a cart group, BR
    // plays the break, KI kills all output, TE counts a link test; any other code is ignored.
    const QString kind = strCommand.left(2).toUpper();
    if (kind == QLatin1String("GR")) {
        // A group number that does not fit names no group.
        const std::optional<std::int16_t> group = ProtocolText::Int16Of(strCommand.mid(2));
        if (group && m_sourceHost.CartGroupPlay)
            m_sourceHost.CartGroupPlay(*group, true);
    } else if (kind == QLatin1String("BR")) {
        m_splits->BreakPlay(true, 0);
    } else if (kind == QLatin1String("KI")) {
        m_splits->KillAllOutput(true, 0);
    } else if (kind == QLatin1String("TE")) {
        // The link test: the count shows that the code came through.
        if (!m_commTest)
            m_commTest = new frmCommTest;
        m_commTest->show();
        m_commTest->raise();
        m_commTest->IncrementCount();
        bwGeneral::WriteDebugLog(QStringLiteral("Test command received: ") +
                                 m_commTest->lblTestCount->text());
    }
}

frmCommTest* frmNetworkMaster::CommTestWindow() const {
    return m_commTest;
}

// Returns false without sending when the reference is negative, there are no splits, no monitor
// port is set or the profile is not RCS.
bool frmNetworkMaster::SendSlaveStatusToRCS(std::int32_t destReference) {
    if (destReference < 0 || !m_splits)
        return false;
    const cNetworkControl& settings = control();
    if (settings.SerialMonitorPort() == 0 || settings.SerialProfileMode() != spmRCS)
        return false;
    QString host;
    QString port;
    // Host and port are reported only when the master is serial; the remote address is split at
    // its first colon, and an address without one is all host with an empty port.
    if (settings.MasterMode() == nmSerial) {
        const QString address = settings.SerialRemoteAddress();
        const qsizetype colon = address.indexOf(QLatin1Char(':'));
        host = colon < 0 ? address : address.left(colon);
        port = colon < 0 ? QString() : address.mid(colon + 1);
    }
    QString text = QStringLiteral("<Slave");
    text = IGeneralUtility::AddAttribute(text, QStringLiteral("status"), QStringLiteral("OK"));
    text = IGeneralUtility::AddAttribute(text, QStringLiteral("host"), host);
    text = IGeneralUtility::AddAttribute(text, QStringLiteral("port"), port);
    text += QStringLiteral(" />");
    m_monitor->SendData(text, destReference);
    return true;
}

void frmNetworkMaster::monitorAccepted(std::int16_t n, const QString& remoteAddress) {
    // The connection is stored under n + 2, the reference that monitorData and monitorClosed are
    // given; insert_or_assign replaces any stale entry with a fresh reader and the peer just
    // heard.
    m_monitorConnections.insert_or_assign(n + 2, MonitorConnection{.peer = remoteAddress});
    SendSlaveStatusToRCS(n + 2);
}

void frmNetworkMaster::monitorClosed(std::int16_t n) {
    // After the connection goes, the summary is sent upward again and the caption is refreshed.
    m_monitorConnections.erase(n + 2);
    SendSlaveSummaryToMaster();
    captionChanged();
}

void frmNetworkMaster::monitorData(const QString& data, std::int32_t reference) {
    if (!m_splits)
        return;
    // operator[] makes an entry with an empty peer for a reference it has never seen; Take returns
    // the complete elements and, apart, the pieces too long to keep.
    const MonitorElementReader::Taken taken = m_monitorConnections[reference].reader.Take(data);
    noteOverLongMonitorElements(taken, reference);
    const QStringList& elements = taken.elements;
    // Nothing is answered outside RCS mode; the reader still keeps to its bound.
    if (control().SerialProfileMode() != spmRCS)
        return;
    // A peer that repeats itself leaves one log entry and a count, as on the other links.
    ++m_handlingReceived;
    for (const QString& element : elements) {
        const QString command = bwGeneral::GetParameterValueEx(
            element, QStringLiteral("cmd"), QStringLiteral("="), false, QStringLiteral(" "), true);
        // The cmd attribute is matched in any case; CONNECT needs both host and port to be
        // non-empty and joins them as host:port, and any other command is ignored.
        if (command.compare(QLatin1String("STATUS?"), Qt::CaseInsensitive) == 0) {
            SendSlaveStatusToRCS(reference);
        } else if (command.compare(QLatin1String("CONNECT"), Qt::CaseInsensitive) == 0) {
            const QString host =
                bwGeneral::GetParameterValueEx(element, QStringLiteral("host"), QStringLiteral("="),
                                               false, QStringLiteral(" "), true);
            const QString port =
                bwGeneral::GetParameterValueEx(element, QStringLiteral("port"), QStringLiteral("="),
                                               false, QStringLiteral(" "), true);
            if (!host.isEmpty() && !port.isEmpty())
                monitorConnect(host + QLatin1Char(':') + port, reference);
        }
    }
    --m_handlingReceived;
}

void frmNetworkMaster::monitorConnect(const QString& address, std::int32_t reference) {
    const QString heard = QStringLiteral("Monitor CONNECT to ") + address +
                          QStringLiteral(" from ") + monitorPeer(reference);
    // Only a preset or the address already configured is taken; nothing else is saved. A
    // request for the master in effect is answered and changes nothing, so that a peer that
    // repeats it neither rewrites the settings nor re-opens the links.
    switch (control().ChooseMasterByName(address)) {
    case cNetworkControl::PresetChoice::Applied:
        // The links re-open through the configuration change, and every monitor connection is
        // told the status.
        AddToCommLog(heard + QStringLiteral(": preset selected"));
        return;
    case cNetworkControl::PresetChoice::AppliedNotSaved:
        AddToCommLog(heard + QStringLiteral(": preset selected, but the settings could not be "
                                            "saved"));
        return;
    case cNetworkControl::PresetChoice::InEffect:
        AddToCommLog(heard + QStringLiteral(": preset in effect already"));
        SendSlaveStatusToRCS(reference);
        return;
    case cNetworkControl::PresetChoice::NoPreset:
        break;
    }
    // With no preset matching, only the address already configured, compared in any case, is
    // acknowledged, with a status answer; anything else is logged as refused and gets no answer.
    if (address.compare(control().SerialRemoteAddress(), Qt::CaseInsensitive) == 0) {
        AddToCommLog(heard + QStringLiteral(": configured already"));
        SendSlaveStatusToRCS(reference);
    } else {
        AddToCommLog(QStringLiteral("Monitor CONNECT refused, not configured: ") + address +
                     QStringLiteral(" from ") + monitorPeer(reference));
    }
}

// Named as every link names a line it drops: the link and the peer with its port.
void frmNetworkMaster::noteOverLongMonitorElements(const MonitorElementReader::Taken& taken,
                                                   std::int32_t reference) {
    // The channel's live peer is preferred; once the channel is gone, the peer recorded at accept
    // is used.
    const LinkChannel* channel = m_monitor->Channel(reference);
    for (const LineFramer::Piece& element : taken.overLong)
        AddToCommLog(LineFramer::DiscardEntry(QStringLiteral("Monitor"),
                                              channel ? channel->Peer() : monitorPeer(reference),
                                              element));
}

// Uses find rather than operator[], so asking about an unknown reference returns an empty name and
// adds no entry.
QString frmNetworkMaster::monitorPeer(std::int32_t reference) const {
    const auto connection = m_monitorConnections.find(reference);
    return connection == m_monitorConnections.end() ? QString() : connection->second.peer;
}
