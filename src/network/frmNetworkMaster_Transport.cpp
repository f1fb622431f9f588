/*
 * Moves lines between this computer and its links. Received data is cut into lines per connection
 * slot and logged. Each line is then either kept for a held source or dispatched by handleLine to
 * status replies, greetings or ProcessMessage. SendMessageToNetwork sends the play-out reference
 * to the play-out link and every other reference to the remote links with CRLF added, logging the
 * destination. Greetings record each slave's program, version and GUID and close older connections
 * with the same GUID. The comm log folds repeats while received data is handled, writes escaped
 * entries to the splits' log file and keeps size-capped text for display.
 */
#include "frmNetworkMaster.h"

#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "ProgramVersion.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"
#include "uComm3.h"
#include "uNetControlServer.h"

#include "LocalClock.h"

#include <QGuiApplication>
#include <QPlainTextEdit>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Three digits for a source number, or a minus and two digits for a negative one: 7 gives "007",
// -2 gives "-02".
QString referenceText(std::int32_t reference) {
    // "000;-00"
    if (reference < 0)
        return QLatin1Char('-') + QStringLiteral("%1").arg(-reference, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(reference, 3, 10, QLatin1Char('0'));
}

// Tab, LF, CR and ESC become braced hex codes, so each entry stays on one line in the log file;
// other characters pass unchanged.
QString escapedForFile(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 9:
            out += QStringLiteral("{09}");
            break;
        case 10:
            out += QStringLiteral("{0A}");
            break;
        case 13:
            out += QStringLiteral("{0D}");
            break;
        case 27:
            out += QStringLiteral("{1B}");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Matches, ignoring case, the two program names that count as network computers.
bool isNetworkProgram(const QString& appName) {
    const QString name = appName.toLower();
    return name == QLatin1String("tavrinnet3") || name == QLatin1String("ziruzezudoradav3");
}

} // namespace

QString frmNetworkMaster::GreetingLine() const {
    // Without splits the GUID is empty.
    const QString guid = m_splits ? m_splits->Settings().GUID() : QString();
    return QStringLiteral("+Connected AppName=\"%1\" Version=\"%2\" GUID=\"%3\"")
        .arg(ProgramVersion::PeerProgramName(), ProgramVersion::PeerVersionText(), guid);
}

QString frmNetworkMaster::fromTag(std::int32_t reference) const {
    // References outside the slot table, negative ones included, fall back to the numeric form, as
    // does a slot with no connection name.
    const QString name = reference >= 0 && reference < static_cast<std::int32_t>(m_slots.size())
                             ? m_slots[static_cast<std::size_t>(reference)]->ConnectionName
                             : QString();
    return QStringLiteral("[F:") + (name.isEmpty() ? referenceText(reference) : name) +
           QLatin1Char(']');
}

LinkChannel* frmNetworkMaster::sourceChannel(std::int32_t reference) const {
    // The play-out reference maps to whichever channel currently controls play-out; all others
    // come from the remote links.
    return reference == nrTavrin ? m_playout->ControllingChannel() : m_remote->Channel(reference);
}

QString frmNetworkMaster::remoteLinkName(std::int32_t reference) {
    return reference == nrMasterLink ? QStringLiteral("Master") : QStringLiteral("Slave");
}

void frmNetworkMaster::dataArrival(const QString& data, std::int32_t reference) {
    // The link hands on a slice at a time, each connection in its turn; a run of repeated log
    // entries is counted until the links have nothing left to hand on.
    ++m_handlingReceived;
    handlePiece(data, reference);
    --m_handlingReceived;
}

void frmNetworkMaster::handlePiece(const QString& piece, std::int32_t reference) {
    const QString tag = fromTag(reference);
    // The slot may go (a duplicate closes it) while its lines are handled: take the lines first.
    const QList<LineFramer::Piece> pieces = slot(reference).ReceiveBuffer.append(piece);
    for (const LineFramer::Piece& piece : pieces) {
        // Lines the framer dropped are logged as a discard and never handled.
        if (piece.discarded) {
            // Named as a drop of the link is: the link and the peer's address.
            const LinkChannel* channel = sourceChannel(reference);
            AddToCommLog(LineFramer::DiscardEntry(remoteLinkName(reference),
                                                  channel ? channel->Peer() : QString(), piece));
            continue;
        }
        // Each received line is written to the slot's connection log as incoming before it is
        // handled or kept.
        AddToConnectionLog(reference, piece.text + kCRLF, 0);
        // While its hold lasts, a source's lines are kept rather than handled.
        if (m_heldSources.IsHeld(reference))
            m_heldSources.Keep(reference, piece.text);
        else
            handleLine(piece.text, reference, tag);
    }
}

void frmNetworkMaster::handleLine(const QString& line, std::int32_t reference, const QString& tag) {
    // Only the first word decides the kind, compared upper-cased, so "+ok" and "+OK" are treated
    // alike.
    const int blank = line.indexOf(QLatin1Char(' '));
    const QString first = (blank < 0 ? line : line.left(blank)).toUpper();
    if (first == QLatin1String("+SUCCESS") || first == QLatin1String("+OK")) {
        AddToCommLog(QStringLiteral("RecMsg:") + tag + QLatin1Char(':') + line);
    } else if (first == QLatin1String("+FAILED") || first == QLatin1String("+FAIL")) {
        AddToCommLog(QStringLiteral("RecMsg:") + tag + QLatin1Char(':') + line);
        // The text after a failure keyword goes to ProcessMessage with a (FAIL) tag; a bare
        // failure keyword is only logged.
        const QString quoted = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (!quoted.isEmpty())
            ProcessMessage(tag + QStringLiteral("(FAIL)"), quoted, true, reference, true);
    } else if (first == QLatin1String("+CONNECTED")) {
        handleGreeting(line, reference, tag);
    } else if (!ProcessMessage(tag, line, true, reference, false)) {
        // A line no handler accepts is answered with +FAIL and the line as LineFramer::Shown gives
        // it.
        SendMessageToNetwork(QStringLiteral("+FAIL ") + LineFramer::Shown(line), reference, false);
    }
}

void frmNetworkMaster::handleGreeting(const QString& line, std::int32_t reference,
                                      const QString& tag) {
    AddToCommLog(QStringLiteral("RecMsg:") + tag + QLatin1Char(':') + line);
    NetworkConnectionInfo& info = slot(reference);
    info.AppName = bwGeneral::GetParameterValueEx(
        line, QStringLiteral("AppName"), QStringLiteral("="), true, QStringLiteral(" "), true);
    info.Version = bwGeneral::GetParameterValueEx(
        line, QStringLiteral("Version"), QStringLiteral("="), true, QStringLiteral(" "), true);
    info.GUID = bwGeneral::GetParameterValueEx(line, QStringLiteral("GUID"), QStringLiteral("="),
                                               false, QStringLiteral(" "), true);
    // Reset on each greeting; only slaves, at or above nrFirstSlave, can be marked.
    info.IsNetworkComputer = false;
    if (reference >= nrFirstSlave) {
        if (isNetworkProgram(info.AppName)) {
            info.IsNetworkComputer = true;
            // A computer that connects again replaces its older connection. A peer without a
            // GUID cannot be recognised, so it replaces nothing.
            bool replaced = false;
            const QString guid = info.GUID;
            // Scans every other slave slot; an empty GUID makes the condition false at once, so
            // nothing is closed.
            for (std::size_t r = nrFirstSlave; r < m_slots.size() && !guid.isEmpty(); ++r) {
                if (static_cast<std::int32_t>(r) == reference)
                    continue;
                // Every older slot with the same GUID, compared ignoring case, is closed, not only
                // the first.
                if (m_slots[r]->GUID.compare(guid, Qt::CaseInsensitive) == 0) {
                    AddToCommLog(QStringLiteral("Duplicate GUID: closing ") +
                                 fromTag(static_cast<std::int32_t>(r)));
                    m_remote->CloseConnection(static_cast<std::int32_t>(r));
                    replaced = true;
                }
            }
            // Only a computer that replaced no connection is asked for its splits, cart groups,
            // ranges and statuses.
            if (!replaced) {
                for (const char* query : {"GET SPLITS NAMES", "GET CG INS,INUSE", "GET CGR INS",
                                          "GET CG STATUS", "GET LOG STATUS"})
                    SendMessageToNetwork(QString::fromLatin1(query), reference, false);
            }
        } else if (info.AppName.compare(QLatin1String("duderadaruvi3"), Qt::CaseInsensitive) == 0) {
            info.IsCorbelline = true;
        }
    }
    keepRelayOnShortSlice();
    SendSlaveSummaryToMaster();
    captionChanged();
}

void frmNetworkMaster::dataSent(const QString& data, std::int32_t reference) {
    // Only references above nrMasterLink are written to a connection log, as outgoing.
    if (reference > nrMasterLink)
        AddToConnectionLog(reference, data, 1);
}

bool frmNetworkMaster::SendMessageToNetwork(const QString& strMessage, std::int32_t destination,
                                            bool addToLog) {
    // The play-out reference bypasses the remote links and always reports success.
    if (destination == nrTavrin) {
        if (addToLog)
            AddToCommLog(QStringLiteral("MsgOut:[T:Tavrin]:") + strMessage);
        m_playout->SendMessage(strMessage);
        return true;
    }
    if (addToLog) {
        QString dest;
        // The logged destination is the slave's name or number, "All", or the remote address
        // tagged NM for the master link and CM for any other reference.
        if (destination >= nrFirstSlave) {
            const QString name =
                destination < static_cast<std::int32_t>(m_slots.size())
                    ? m_slots[static_cast<std::size_t>(destination)]->ConnectionName
                    : QString();
            dest = name.isEmpty() ? referenceText(destination) : name;
        } else if (destination == nrAll) {
            dest = QStringLiteral("All");
        } else if (destination == nrMasterLink) {
            dest = m_remote->RemoteAddress() + QStringLiteral("(NM)");
        } else {
            dest = m_remote->RemoteAddress() + QStringLiteral("(CM)");
        }
        AddToCommLog(QStringLiteral("MsgOut:[T:") + dest + QStringLiteral("]:") + strMessage);
    }
    // The result is true regardless of what SendData does.
    m_remote->SendData(strMessage + kCRLF, destination);
    return true;
}

bool frmNetworkMaster::SendMessageToMaster(const QString& strMessage) {
    // Nothing goes upward once a loop has been detected, or without splits.
    if (m_loopDetected || !m_splits)
        return false;
    switch (control().MasterMode()) {
    case nmNone:
        // With no master there is nobody to tell, and that counts as success.
        return true;
    case nmTavrin:
        return SendMessageToNetwork(strMessage, nrTavrin, true);
    case nmTavrinNetwork:
        return SendMessageToNetwork(strMessage, nrMasterLink, true);
    default:
        return false;
    }
}

QStringList frmNetworkMaster::subtreeGUIDs() const {
    // Every GUID below this computer: the direct peers and what each reported of its own
    // subtree, so that a loop of any length shows at some member.
    QStringList guids;
    // Adds each GUID once, ignoring case and skipping empty values.
    const auto add = [&guids](const QString& guid) {
        if (!guid.isEmpty() && !guids.contains(guid, Qt::CaseInsensitive))
            guids.append(guid);
    };
    for (std::size_t r = nrFirstSlave; r < m_slots.size(); ++r) {
        add(m_slots[r]->GUID);
        // SlaveGUIDs is read as a space-separated list.
        for (const QString& below :
             m_slots[r]->SlaveGUIDs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            add(below);
    }
    return guids;
}

void frmNetworkMaster::SendSlaveSummaryToMaster() {
    const QString line = QStringLiteral("SET SPLITS COUNTALL,%1,%2")
                             .arg(GetNumberSplitsConnected(true))
                             .arg(GetNumberSlavesConnected());
    SendMessageToMaster(line);
    for (std::size_t r = nrFirstSlave; r < m_slots.size(); ++r) {
        // The same count line goes to each greeted slave marked IsCorbelline, unlogged.
        if (!m_slots[r]->AppName.isEmpty() && m_slots[r]->IsCorbelline)
            SendMessageToNetwork(line, static_cast<std::int32_t>(r), false);
    }
    const QStringList guids = subtreeGUIDs();
    // The GUID list goes up only when at least one GUID is known.
    if (!guids.isEmpty())
        SendMessageToMaster(QStringLiteral("SET SLAVES GUIDS,") + guids.join(QLatin1Char(' ')));
}

void frmNetworkMaster::AddToCommLog(const QString& rawMessage) {
    // While received lines are handled, an entry that repeats the last is counted, not written.
    if (m_handlingReceived && rawMessage == m_lastCommEntry) {
        ++m_commEntryRepeats;
        return;
    }
    // Pending repeats of the previous entry are written before a new one, so the count follows the
    // entry it repeats.
    writeRepeatedEntries();
    m_lastCommEntry = rawMessage;
    writeCommLogEntry(rawMessage);
}

void frmNetworkMaster::writeRepeatedEntries() {
    if (m_commEntryRepeats == 0)
        return;
    const QString count = QString::number(m_commEntryRepeats);
    // Zeroed before the write, so the count is written once.
    m_commEntryRepeats = 0;
    writeCommLogEntry(QStringLiteral("Repeated ") + count + QStringLiteral(" more times: ") +
                      m_lastCommEntry);
}

void frmNetworkMaster::writeCommLogEntry(const QString& rawMessage) {
    const QString fileEntry = escapedForFile(rawMessage);
    if (m_splits)
        m_splits->WriteToLogFile(fileEntry);
    else
        bwGeneral::WriteDebugLog(QStringLiteral("No Splits, so writing direct: ") + fileEntry);

    const qint64 now = LocalClock::nowMs();
    // At a nonzero debug level the time is the seconds of the day through SecondsToText; otherwise
    // it is the local clock's time text.
    const QString time = IGeneralUtility::DebugLevel() != 0
                             ? IDateTimeUtility::SecondsToText(LocalClock::msOfDay(now) / 1000.0, 1)
                             : LocalClock::timeText(now);
    QString entry = time + QLatin1Char(' ') + rawMessage;
    if (!entry.endsWith(kCRLF))
        entry += kCRLF;
    // Past kCommLogBoxLimit, the text is cut from the front through the first CRLF at or after
    // index 999, dropping about the oldest thousand characters; with no such CRLF it is emptied.
    if (m_commLogText.size() > kCommLogBoxLimit) {
        const int end = m_commLogText.indexOf(kCRLF, 999);
        m_commLogText.remove(0, end < 0 ? m_commLogText.size() : end + 2);
    }
    m_commLogText += entry;
    showCommLog();
}

void frmNetworkMaster::showCommLog() {
    // A hidden form only collects text; while visible the refresh timer is started unless it is
    // already running.
    if (!isVisible())
        return;
    if (!m_logRefresh.isActive())
        m_logRefresh.start();
    // Off screen there is no front to bring it to.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
}

void frmNetworkMaster::AddToConnectionLog(std::int32_t reference, const QString& text,
                                          int direction) {
    // Entries carry a date-time and an arrow: "<-" for received (direction 0), "->" for any other
    // direction.
    slot(reference).ConnectionLog.Append(
        LocalClock::dateTimeText(LocalClock::nowMs()) +
        (direction == 0 ? QStringLiteral(" <-") : QStringLiteral(" ->")) + text);
}
