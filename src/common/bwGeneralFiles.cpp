// INI writes that drop defaults, temporary files, line reading and the update-information date.
#include "bwGeneral.h"

#include "DataRoot.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "PrivateProfile.h"
#include "RegistryStore.h"
#include "cDebugTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>

namespace bwGeneral {
namespace {

const QString kUpdateValue = QStringLiteral("UpdateInformationFileDateUTC");
constexpr int kTempNameAttempts = 200;

QString tempPrefix() {
    QString title = IGeneralUtility::GetApplication().title.toUpper();
    title.remove(QLatin1Char(' '));
    return title.left(3);
}

// The file's modification time in UTC, cut to the whole second that its stored text keeps.
// Cut, not rounded: a time in the last half-second of a day stays on that day, as it is stored.
QDateTime storedPrecisionUTC(const QString& filePath) {
    const QDateTime modified = IDateTimeUtility::FileModifiedUTC(filePath);
    return QDateTime(modified.date(), QTime(0, 0), Qt::UTC)
        .addSecs(modified.time().msecsSinceStartOfDay() / 1000);
}

QDateTime readStoredUTC(const QString& text) {
    SDDateTime moment;
    if (IDateTimeUtility::ParseISODateTime(text, moment)) {
        QDateTime stored = moment.toDateTime();
        stored.setTimeSpec(Qt::UTC);
        return stored;
    }
    QDateTime other = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!other.isValid())
        other = QDateTime::fromString(text.trimmed(), Qt::RFC2822Date);
    if (other.isValid() && other.timeSpec() == Qt::LocalTime)
        other.setTimeSpec(Qt::UTC);
    return other;
}

} // namespace

int WriteIniValue(const QString& section, const QString& key, const QString& value,
                  const QString& file, const QString& defaultValue) {
    const bool ok = value != defaultValue ? PrivateProfile::writeString(section, key, value, file)
                                          : PrivateProfile::deleteKey(section, key, file);
    return ok ? 1 : 0;
}

QString GetTempFile(const QString& folder, const QString& extension) {
    return CreateTempFile(folder, extension).Name;
}

HeldTempFile CreateTempFile(const QString& folder, const QString& extension) {
    const auto trace =
        cDebugTrace::Lines(QStringLiteral("Start GetTempFile"), QStringLiteral("End GetTempFile"));
    QString directory = folder.trimmed();
    if (directory.isEmpty()) {
        WriteDebugLog(QStringLiteral("Get the user's temp path"), -1);
        directory = DataRoot::tempFolder();
        if (!QDir().mkpath(directory)) {
            MessageBox::show(QStringLiteral("Error getting a temporary file name :") +
                                 QString::number(errno),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Critical);
            return {};
        }
    }
    // No extension or TMP in any case keeps the system's own name.
    const QString suffix =
        extension.isEmpty() || extension.compare(QLatin1String("tmp"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("tmp")
            : extension;
    const QString prefix = tempPrefix();

    // Each name is created exclusively, so two calls never get the same one.
    HeldTempFile made;
    int error = 0;
    made.Held = WriterFiles::create(
        [&] {
            return QDir(directory).filePath(
                prefix +
                IGeneralUtility::NumberToHex(QRandomGenerator::global()->bounded(1, 0x10000), 1) +
                QLatin1Char('.') + suffix);
        },
        O_WRONLY, 0666, made.Name, error);
    if (!made.Held.isHeld())
        made.Name.clear();
    return made;
}

int RemoveTempFiles(const QString& folder) {
    if (folder.trimmed().isEmpty())
        return 0;
    // Exactly the names GetTempFile gives with the system's extension.
    const QRegularExpression ours(QLatin1Char('^') + QRegularExpression::escape(tempPrefix()) +
                                      QStringLiteral("[0-9A-F]{1,4}\\.tmp$"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder.trimmed());
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!ours.match(name).hasMatch())
            continue;
        // One that a copy of this program or of another still writes is held by it.
        WriterFiles::Held held;
        const QString path = dir.filePath(name);
        if (WriterFiles::take(path, held) == WriterFiles::Use::Left && QFile::remove(path)) {
            WriteDebugLog(QStringLiteral("Removed the temporary file ") + path);
            ++removed;
        }
    }
    return removed;
}

QString ReadLineFromFile(QIODevice& file) {
    if (!file.isOpen() || file.atEnd())
        return QString();
    QByteArray line;
    char c = 0;
    while (!file.atEnd()) {
        if (!file.getChar(&c))
            return QString();
        if (c == '\n')
            break;
        if (c != '\r')
            line += c;
    }
    // One byte a character, as 8-bit schedulers write their logs: every byte survives a
    // copy made with toLatin1().
    return QString::fromLatin1(line);
}

bool IsUpdateInformationNewer(const QString& filePath, const QString& applicationKey) {
    if (!QFileInfo(filePath).isFile())
        return false;
    const QString stored = RegistryStore::user().readString(applicationKey, kUpdateValue);
    if (stored.trimmed().isEmpty())
        return true;
    const QDateTime storedUTC = readStoredUTC(stored);
    return !storedUTC.isValid() || storedPrecisionUTC(filePath) > storedUTC;
}

void StoreUpdateInformationDate(const QString& filePath, const QString& applicationKey) {
    if (!QFileInfo(filePath).isFile())
        return;
    const QDateTime modified = storedPrecisionUTC(filePath);
    const SDDateTime moment = SDDateTime::fromDateTime(
        QDateTime(modified.date(), modified.time(), Qt::LocalTime)); // the record carries no zone
    RegistryStore::user().writeString(applicationKey, kUpdateValue, FormatISODateTime(moment));
}

} // namespace bwGeneral
