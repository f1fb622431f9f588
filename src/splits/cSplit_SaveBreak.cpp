// Saving an edited break into the split's local copy of the day's log.
#include "cSplit.h"

#include "AdvertLog_FN.h"
#include "CheckedNumber.h"
#include "MessageBox.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"
#include "cBreakSave.h"
#include "cSplits.h"

#include <QFile>

#include <cmath>
#include <optional>

using namespace AdvertLog_FN;

namespace {

const QString kTimeStretchCart = QStringLiteral("TSTRETCH");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

void tellRenameFailure(const QString& error) {
    MessageBox::show(QStringLiteral("There was a problem renaming the new edited Log file whilst "
                                    "inserting an advert\nThe error was : ") +
                         error,
                     MessageBox::Buttons::Ok, MessageBox::Icon::Information);
}

} // namespace

// Statuses numbered at or below kStatusPaused count as the log player being busy, as does a log
// copy that is running; either one blocks a save of a break.
bool cSplit::IsLogBusy() const {
    return LogStatus() <= PlayerCodes::kStatusPaused || m_logCopyInProgress;
}

// A break time of -1 stands for no break, as the break searches of the collection return it; the
// split also needs loaded log items, an idle log player and a current local log file name.
bool cSplit::CanSaveBreak(float breakTime, const LogItemsPtr& breakItems) const {
    return breakTime > -1.0f && breakItems && HasLogItems() && !IsLogBusy() &&
           !m_currentLogFileName.isEmpty();
}

// An item read from the log keeps the cart text its line held; only an item without one gets its
// cart worked out from its reference.
QString cSplit::logLineCart(const ILogItem& item) const {
    const QString read = item.LogLineCart();
    return read.isEmpty() ? logLineCartOf(item.CartReference()) : read;
}

// Without an offset the cart is written as chosen, leading zeros and all. A number that fits
// no cart number stays as written, as text that is no number.
QString cSplit::logLineCartOf(const QString& cart) const {
    // With an offset of 1000, "01030" reads as 1030 and is written as "30"; with an offset of 0,
    // or a cart whose value is 0, the text is returned untouched.
    const double number = Value(cart);
    const std::optional<qint64> shifted =
        number != 0.0 && m_audioHDOffset != 0
            ? CheckedNumber::Whole<qint64>(std::trunc(number) - m_audioHDOffset)
            : std::nullopt;
    return shifted ? QString::number(*shifted) : cart;
}

// Through the very codec that reads the split's lines.
QString cSplit::readBackCart(const QString& written) const {
    // A line is built with a dummy time and empty fields, then its cart is read back with the
    // split's offset; the result is empty when no line can be built.
    const std::optional<QString> line =
        MakeAdLogLine(QStringLiteral("00:00:00"), QString(), written, QString(), QString(), 0.0f);
    return line ? GetAdLogLineCart(*line, m_audioHDOffset) : QString();
}

// An empty result means the cart may go in. The checks run in order: the codec's refusal of the
// written cart, the range check, then whether the line reads back as the trimmed cart that was
// chosen.
QString cSplit::LogCartRefusal(const QString& cart) const {
    const QString chosen = cart.trimmed();
    const QString written = logLineCartOf(cart);
    QString refusal = CartRefusal(written);
    // A cart of 0 or less is no cart that the log's schedulers know, and reads back as none.
    if (refusal.isEmpty() && Value(cart) != 0.0 && Value(written) < 1.0)
        refusal = QStringLiteral("a log line holds carts of 1 or more");
    if (refusal.isEmpty()) {
        // A long read-back is cut to its first 20 characters and followed by "..." in the message.
        constexpr qsizetype kShownReadBack = 20;
        const QString readBack = readBackCart(written);
        if (readBack != chosen)
            refusal = QStringLiteral("the split would read it back as %1, another cart")
                          .arg(readBack.size() > kShownReadBack
                                   ? readBack.left(kShownReadBack) + QStringLiteral("...")
                                   : readBack);
    }
    if (refusal.isEmpty())
        return refusal;
    // The store names a cart by its text: 01030 is a cart of its own beside 1030.
    const QString number = QString::number(Value(chosen), 'f', 0);
    if (chosen.size() > 1 && chosen.startsWith(QLatin1Char('0')) && Value(chosen) > 0.0 &&
        chosen != number)
        refusal += QStringLiteral(" (the store takes %1 for a cart of its own, not for cart %2)")
                       .arg(chosen, number);
    // Comparing with the untrimmed cart: only when the offset changed the text is the prefix
    // naming the offset and the written cart added.
    if (written == cart)
        return refusal;
    return QStringLiteral("with a cart offset of %1, the log of %2 would hold it as %3, and ")
               .arg(QString::number(m_audioHDOffset), NumberedName(), written) +
           refusal;
}

// Only items without a cart read from the log are checked, and the message names the first one
// refused; the result is empty when every item may go in or there are no items.
QString cSplit::BreakCartRefusal(const LogItemsPtr& breakItems) const {
    for (int i = 1; breakItems && i <= breakItems->Count(); ++i) {
        const LogItemPtr item = breakItems->Item(i);
        // A line read from the log goes back as it was.
        if (!item->LogLineCart().isEmpty())
            continue;
        const QString cart = item->CartReference();
        if (const QString refusal = LogCartRefusal(cart); !refusal.isEmpty())
            return QStringLiteral("Cart %1 cannot go into the log of %2: %3.")
                .arg(cart.trimmed(), NumberedName(), refusal);
    }
    return QString();
}

// Copies the log line by line and puts the break in before the split's first own line timed after
// breakTime. Lines timed exactly at breakTime are dropped, so the old break is replaced. For lines
// at 100, 200 and 300 and a two-item break at 200, the result is 100, item 1, item 2, 300. On
// failure, error is set and nothing is returned.
std::optional<QByteArray> cSplit::LogWithBreak(const QString& logFile, float breakTime,
                                               const LogItemsPtr& breakItems,
                                               QString& error) const {
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly)) {
        error = log.errorString();
        return std::nullopt;
    }
    QByteArray edited;
    // Room is reserved for roughly 100 bytes per break line on top of the old file's size.
    edited.reserve(log.size() + breakItems->Count() * 100);
    const auto writeLine = [&](const QString& line) { edited += line.toLatin1() + kLineEnd; };
    // A cart no line holds stops the whole edit rather than going in cut to another cart.
    const auto writeBreak = [&] {
        for (int i = 1; i <= breakItems->Count(); ++i) {
            const LogItemPtr item = breakItems->Item(i);
            const QString cartText = item->CartReference();
            // A time-stretch item is written with its stretched length rather than its own length.
            const float length =
                cartText == kTimeStretchCart ? item->TimeStretchLength() : item->Length();
            const std::optional<QString> line =
                MakeAdLogLineFromSeconds(breakTime, m_logTXChainCode, logLineCart(*item),
                                         item->Title(), item->SchedulerReference(), length);
            if (!line) {
                error = BreakCartRefusal(breakItems);
                return false;
            }
            writeLine(*line);
        }
        return true;
    };

    bool written = false;
    QString line;
    while (!log.atEnd()) {
        if (!readNextLine(log, line)) {
            error = log.errorString();
            return std::nullopt;
        }
        bool keep = true;
        // Lines of other kinds and blank lines are not compared by time; they are kept where they
        // stand.
        if (isOwnLine(line) && !line.trimmed().isEmpty()) {
            const float time = GetAdLogLineTime(line);
            if (time > breakTime && !written) {
                if (!writeBreak())
                    return std::nullopt;
                written = true;
            } else if (time == breakTime) {
                keep = false;
                if (!written) {
                    if (!writeBreak())
                        return std::nullopt;
                    written = true;
                }
            }
        }
        if (keep)
            writeLine(line);
    }
    // When no own line comes after the break, the break goes at the end of the log.
    if (!written && !writeBreak())
        return std::nullopt;
    return edited;
}

std::optional<SDDateTime> cSplit::ResumeFrom() const {
    return m_owner.ResumeFrom();
}

void cSplit::ReloadEditedLog(const std::optional<SDDateTime>& resumeFrom) {
    LoadLogFile();
    resumeAfterChange(resumeFrom, true);
}

// The cBreakSave adds the break and then commits it. On failure, the stage it failed at picks the
// message the user sees; a plain refusal shows none.
bool cSplit::SaveBreakIntoLog(float breakTime, const LogItemsPtr& breakItems) {
    if (!CanSaveBreak(breakTime, breakItems))
        return false;
    cBreakSave save;
    if (save.Add(*this, breakTime, breakItems) && save.Commit())
        return true;
    // The log and the breaks are as they were; the user hears why.
    const cBreakSave::Failure& failure = save.Failed();
    const QString quotedLog = QLatin1Char('\'') + m_currentLogFileName + QLatin1Char('\'');
    switch (failure.At) {
    case cBreakSave::Stage::Refused:
        break;
    case cBreakSave::Stage::CartRefused:
        MessageBox::show(failure.Description, MessageBox::Buttons::Ok,
                         MessageBox::Icon::Exclamation);
        break;
    case cBreakSave::Stage::Reading:
        bwGeneral::ShowErrorMessage(QStringLiteral("opening the current Log File ") + quotedLog,
                                    failure.Description);
        break;
    case cBreakSave::Stage::Writing:
        bwGeneral::ShowErrorMessage(QStringLiteral("writing the edited Log File ") + quotedLog,
                                    failure.Description);
        break;
    case cBreakSave::Stage::PuttingInPlace:
        tellRenameFailure(failure.Description);
        break;
    }
    return false;
}
