#include "frmNetworkMaster.h"

#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "ISystemInfo.h"
#include "ProtocolText.h"
#include "SplitModelCartGroups.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"
#include "uComm3.h"

#include <QMessageBox>
#include <QSignalBlocker>

// The command families of the interpreter: configuration and display (CFG, DIS), log and
// cart-group commands (LOG, CG, CGR, CART); queries and the older underscore set have files of
// their own. Lines have been logged, gated and passed on before they get here. known tells
// whether a family took the line; a line no family knows goes on to the QVT links.

namespace {

bool secondIsOneOf(const NetworkLine& line, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (line.SecondIs(word))
            return true;
    return false;
}

// Notifications travel up one step and are only acknowledged.
bool isNotificationWord(const NetworkLine& line) {
    return secondIsOneOf(line, {"PLAYED", "DUMPED", "PLAYCOMPLETE", "PLAYENDING", "EDITED"});
}

} // namespace

bool frmNetworkMaster::processCommand(const NetworkLine& line, std::int32_t sourceReference,
                                      bool& known) {
    known = true;
    if (!m_splits)
        return false;
    if (line.FirstIs("CFG") || line.FirstIs("CONFIG"))
        return processConfig(line, sourceReference);
    if (line.FirstIs("DIS") || line.FirstIs("DISPLAY"))
        return processDisplay(line);
    if (line.FirstIs("GET") || line.FirstIs("REQUEST"))
        return processQuery(line, sourceReference);
    if (line.FirstIs("LOG"))
        return processLogCommand(line, sourceReference);
    if (line.FirstIs("CG") || line.FirstIs("CARTGROUP"))
        return processCartGroupCommand(line, sourceReference);
    if (line.FirstIs("CGR") || line.FirstIs("CARTGROUPRANGE"))
        return line.SecondIs("EDITED");
    // Single carts are not played by this computer; the line still went on.
    if (line.FirstIs("CART"))
        return false;
    return processOlderCommand(line, sourceReference, known);
}

// CFG SYS NM,<mode>[,<master>[,<settings>]]: what this computer takes orders from.
bool frmNetworkMaster::processConfig(const NetworkLine& line, std::int32_t sourceReference) {
    Q_UNUSED(sourceReference);
    if (line.ParameterText.isEmpty() || !secondIsOneOf(line, {"SYSTEM", "SYS"}) ||
        !NetworkLine::KeywordIsOneOf(line.Parameters[0], {"NETMASTER", "NM"}) ||
        line.Parameters.size() < 2)
        return false;
    cNetworkControl& settings = control();
    const QString master = line.Parameters.value(2);
    bool changed = false;
    switch (ProtocolText::Int32Of(line.Parameters[1]).value_or(-1)) {
    case nmNone:
        settings.SetMasterMode(nmNone);
        changed = true;
        break;
    case nmTavrin:
        settings.SetMasterMode(nmTavrin);
        changed = true;
        break;
    case nmTavrinNetwork: {
        const QString address = master.trimmed();
        // A computer cannot be made its own master.
        const bool self = address.compare(QLatin1String("127.0.0.1"), Qt::CaseInsensitive) == 0 ||
                          address.compare(QLatin1String("LOCALHOST"), Qt::CaseInsensitive) == 0 ||
                          address.compare(ISystemInfo::ComputerName(), Qt::CaseInsensitive) == 0 ||
                          (m_remote->Listening() &&
                           address.compare(m_remote->LocalAddress(), Qt::CaseInsensitive) == 0);
        if (!address.isEmpty() && !self) {
            settings.SetMasterMode(nmTavrinNetwork);
            settings.SetMasterAddress(address);
            changed = true;
        }
        break;
    }
    case nmSerial:
        if (!settings.SerialEnabled()) {
            // Network input never waits for the operator: the notice does not block.
            AddToCommLog(QStringLiteral("Refused:") + line.Line +
                         QStringLiteral(": no serial profile configured"));
            showNotice(QStringLiteral("An instruction has been recieved to connect to a Serial "
                                      "Master but no Serial Profile has been configured"));
            return false;
        }
        if (line.Parameters.size() < 3)
            break;
        settings.SetMasterMode(nmSerial);
        if (master.contains(QLatin1Char(':'))) {
            settings.SetSerialMode(smTCPClient);
            // The links are opened once below, silently, not by the preset's own signal.
            const QSignalBlocker quiet(&settings);
            if (!settings.SetMasterByName(master))
                settings.SetSerialRemoteAddress(master);
        } else {
            settings.SetSerialRemoteAddress(QString());
            if (master.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
                settings.SetSerialMode(smCOMPort);
                settings.SetSerialPortNumber(ProtocolText::Int32Of(master.mid(3)).value_or(0));
                if (line.Parameters.size() > 3)
                    settings.SetSerialCommSettings(
                        IGeneralUtility::DecodeField(line.Parameters[3]));
            } else {
                settings.SetSerialMode(smTCPListen);
                settings.SetSerialPortNumber(ProtocolText::Int32Of(master).value_or(0));
            }
        }
        changed = true;
        break;
    default:
        break;
    }
    if (!changed)
        return false;
    QString profile;
    if (!settings.WriteSettings(profile))
        AddToCommLog(QStringLiteral("Error:") + line.Line +
                     QStringLiteral(": the settings could not be saved"));
    // Re-opening closes the link the line came on; a failure here is logged, never shown.
    return InitialiseNetworkSockets(true);
}

// DIS CG RG,<base>: the cart-group range shown in the main window.
bool frmNetworkMaster::processDisplay(const NetworkLine& line) {
    if (line.ParameterText.isEmpty() || !secondIsOneOf(line, {"CG", "CARTGROUP"}) ||
        !NetworkLine::KeywordIsOneOf(line.Parameters[0], {"RANGE", "RG"}) ||
        line.Parameters.size() < 2)
        return false;
    const std::optional<std::int16_t> base = ProtocolText::Int16Of(line.Parameters[1]);
    if (!base)
        return false;
    constexpr int kRange = 20;
    constexpr int kLastBase = cSettings::kNumberCartGroups - kRange;
    // Any base inside a range names that range; others leave the display as it is.
    if (*base >= 0 && *base <= kLastBase)
        emit CartGroupRangeDisplayRequested(*base / kRange * kRange);
    return true;
}

bool frmNetworkMaster::cueUnlessCurrent(const SDDateTime& moment, std::int32_t sourceReference) {
    if (IDateTimeUtility::SDEqual(moment, m_splits->GetCurrentBreakDate()))
        return true;
    return m_splits->BreakCueSD(moment, true, false, false, true, sourceReference, false);
}

bool frmNetworkMaster::processLogCommand(const NetworkLine& line, std::int32_t sourceReference) {
    if (isNotificationWord(line)) {
        // Break changes below go on up; from above they are only acknowledged.
        if (line.SecondIs("EDITED") && sourceReference >= nrFirstSlave)
            return m_splits->NotifyMasterBreaksChanged(0);
        return true;
    }
    const cNetworkControl& settings = control();
    if (secondIsOneOf(line, {"GO", "PLAY"})) {
        if (!settings.RespondLogPlayCommands())
            return false;
        if (!line.ParameterText.isEmpty()) {
            // A break that cannot be cued is not replaced by whatever was current before.
            SDDateTime moment;
            if (!ProtocolText::ReadDateTime(line.ParameterText, moment) ||
                !cueUnlessCurrent(moment, sourceReference))
                return false;
        }
        return m_splits->BreakPlay(false, sourceReference);
    }
    if (!settings.RespondLogOtherCommands())
        return false;
    if (line.SecondIs("CUE")) {
        SDDateTime moment;
        if (line.ParameterText.isEmpty() || !ProtocolText::ReadDateTime(line.Parameters[0], moment))
            return false;
        if (!m_splits->BreakCueSD(moment, true, false, false, true, sourceReference, true))
            return false;
        const bool loadPlayers =
            line.Parameters.size() < 2 || NetworkLine::NumberOf(line.Parameters[1]) != 0.0;
        if (loadPlayers)
            m_splits->BreakCueInPlayers(false, sourceReference);
        return true;
    }
    if (line.SecondIs("RECUE"))
        return m_splits->BreakReCueCurrent(false, sourceReference);
    if (secondIsOneOf(line, {"DUMP", "CLOSE", "KILL"})) {
        if (!line.ParameterText.isEmpty()) {
            // Only the break that is current may be dumped by name.
            SDDateTime moment;
            if (!ProtocolText::ReadDateTime(line.ParameterText, moment) ||
                !IDateTimeUtility::SDEqual(moment, m_splits->GetCurrentBreakDate()))
                return false;
        }
        return m_splits->BreakDump(false, true, sourceReference);
    }
    if (line.SecondIs("PREVIOUS"))
        return m_splits->BreakCuePrevious(false, sourceReference);
    return false;
}

bool frmNetworkMaster::processCartGroupCommand(const NetworkLine& line,
                                               std::int32_t sourceReference) {
    namespace CG = SplitModelCartGroups;
    if (isNotificationWord(line))
        return true;
    if (line.SecondIs("DUMPALL"))
        return CG::DumpAll(*m_splits, sourceReference);
    if (line.SecondIs("DUMPALLCUED"))
        return CG::DumpAllCued(*m_splits, sourceReference);
    const std::optional<std::int16_t> group = ProtocolText::Int16Of(line.ParameterText);
    if (!group)
        return false;
    if (line.SecondIs("PLAY"))
        return CG::Play(*m_splits, *group, sourceReference);
    if (line.SecondIs("CUE"))
        return CG::Cue(*m_splits, *group, sourceReference);
    if (secondIsOneOf(line, {"DUMP", "CLOSE", "KILL"}))
        return CG::Dump(*m_splits, *group, sourceReference);
    return false;
}

void frmNetworkMaster::showNotice(const QString& text) {
    bwGeneral::WriteDebugLog(text);
    if (!m_noticeBox) {
        m_noticeBox =
            new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
        m_noticeBox->setAttribute(Qt::WA_DeleteOnClose);
        m_noticeBox->setModal(false);
    }
    m_noticeBox->setText(text);
    m_noticeBox->show();
}
