// Saving an edited break into the split's local copy of the day's log.
#include "cSplit.h"

#include "AdvertLog_FN.h"
#include "CheckedNumber.h"
#include "MessageBox.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"

#include <QFile>

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

using namespace AdvertLog_FN;

namespace {

const QString kTimeStretchCart = QStringLiteral("TSTRETCH");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

void tellRenameFailure(const QString& what, const QString& error) {
    MessageBox::show(QStringLiteral("There was a problem renaming the ") + what +
                         QStringLiteral(" whilst inserting an advert\nThe error was : ") + error,
                     MessageBox::Buttons::Ok, MessageBox::Icon::Information);
}

} // namespace

bool cSplit::IsLogBusy() const {
    return LogStatus() <= PlayerCodes::kStatusPaused || m_logCopyInProgress;
}

bool cSplit::SaveBreakIntoLog(float breakTime, const LogItemsPtr& breakItems) {
    if (breakTime <= -1.0f || !breakItems || !HasLogItems() || IsLogBusy() ||
        m_currentLogFileName.isEmpty())
        return false;
    const SDDateTime remembered = m_currentBreakDate;

    QFile log(m_currentLogFileName);
    if (!log.open(QIODevice::ReadOnly)) {
        bwGeneral::ReportError(QStringLiteral("opening the current Log File '") +
                               m_currentLogFileName + QLatin1Char('\''));
        return false;
    }
    const QString tempName =
        bwGeneral::GetTempFile(m_logDestinationDirectory, QStringLiteral("TMP"));
    QFile temp(tempName);
    if (tempName.isEmpty() || !temp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        bwGeneral::ReportError(QStringLiteral("opening a temporary file '") + tempName +
                               QLatin1Char('\''));
        return false;
    }

    m_logCopyInProgress = true;
    bool ok = true;
    const auto writeLine = [&](const QString& line) {
        const QByteArray bytes = line.toLatin1() + kLineEnd;
        ok = ok && temp.write(bytes) == bytes.size();
    };
    const auto writeBreak = [&] {
        for (int i = 1; i <= breakItems->Count(); ++i) {
            const LogItemPtr item = breakItems->Item(i);
            const QString cartText = item->CartReference();
            const double number = Value(cartText);
            // Without an offset the cart is written as read, leading zeros and all, so that a
            // break saved unchanged reads back the same. A number that fits no cart number
            // stays as written, as text that is no number.
            const std::optional<qint64> shifted =
                number != 0.0 && m_audioHDOffset != 0
                    ? CheckedNumber::Whole<qint64>(std::trunc(number) - m_audioHDOffset)
                    : std::nullopt;
            const QString cart = shifted ? QString::number(*shifted) : cartText;
            const float length =
                cartText == kTimeStretchCart ? item->TimeStretchLength() : item->Length();
            writeLine(MakeAdLogLineFromSeconds(breakTime, m_logTXChainCode, cart, item->Title(),
                                               item->SchedulerReference(), length));
        }
    };

    bool written = false;
    QString line;
    while (ok && !log.atEnd()) {
        if (!readNextLine(log, line)) {
            ok = false;
            break;
        }
        bool keep = true;
        if (isOwnLine(line) && !line.trimmed().isEmpty()) {
            const float time = GetAdLogLineTime(line);
            if (time > breakTime && !written) {
                writeBreak();
                written = true;
            } else if (time == breakTime) {
                keep = false;
                if (!written) {
                    writeBreak();
                    written = true;
                }
            }
        }
        if (keep)
            writeLine(line);
    }
    if (ok && !written)
        writeBreak();
    log.close();
    ok = ok && temp.flush();
    temp.close();
    if (!ok) {
        // The log stays as it was; a half-written copy never takes its place.
        QFile::remove(tempName);
        m_logCopyInProgress = false;
        bwGeneral::ReportError(QStringLiteral("writing the edited Log File '") + tempName +
                               QLatin1Char('\''));
        return false;
    }

    // The old log is kept aside until the edited one has taken its place; the rename replaces
    // the log in one step, so the log's name never stands empty.
    const QString backupName =
        bwGeneral::GetTempFile(m_logDestinationDirectory, QStringLiteral("TMP"));
    QFile::remove(backupName);
    QFile current(m_currentLogFileName);
    if (backupName.isEmpty() || !current.copy(backupName)) {
        tellRenameFailure(QStringLiteral("old Log file"), current.errorString());
        QFile::remove(tempName);
        if (!backupName.isEmpty())
            QFile::remove(backupName);
        m_logCopyInProgress = false;
        return false;
    }
    std::error_code error;
    std::filesystem::rename(tempName.toStdString(), m_currentLogFileName.toStdString(), error);
    if (error) {
        // The log is untouched, so neither copy is wanted.
        QFile::remove(tempName);
        QFile::remove(backupName);
        tellRenameFailure(QStringLiteral("new edited Log file"),
                          QString::fromStdString(error.message()));
        m_logCopyInProgress = false;
        return false;
    }
    LoadLogFile();
    QFile::remove(backupName);
    m_logCopyInProgress = false;

    float time = remembered.Seconds;
    const std::int16_t index = GetFirstBreakIndexByTime(time);
    if (index > 0)
        BreakCueIndex(index, true, true);
    return true;
}
