/*
 * Reads a profile that says where in a source text each item's title, artist, type, status, cart
 * reference and length lie, then turns that text into log items. ReadFromConfigFile fills the item
 * definitions from the QVTItem sections, and SetSourceLocation names the source file. CheckSource
 * then reads the file when its modification time has changed, or on every call in preview mode. It
 * splits the text into one text per item and has addItem build each log item. With a line per
 * item, the first definition cuts every line; otherwise each definition cuts the whole text
 * through a shared cache.
 */
#include "cQVTFileSource.h"

#include "CheckedNumber.h"
#include "DataRoot.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "bwGeneral.h"

#include <QFile>
#include <QFileInfo>

namespace {

const std::array<QString, 6> kFieldPrefixes = {
    QStringLiteral("Title"),  QStringLiteral("Artist"),      QStringLiteral("Type"),
    QStringLiteral("Status"), QStringLiteral("HDReference"), QStringLiteral("Length")};

// Index 1 is the current item; later indexes are numbered from 1 with two digits, so index 2 gives
// QVTItem.Next01 and index 12 gives QVTItem.Next11.
QString definitionSection(int index) {
    if (index == 1)
        return QStringLiteral("QVTItem.Current");
    return QStringLiteral("QVTItem.Next") + QString::number(index - 1).rightJustified(2, u'0');
}

// Drive paths and network paths name files; so do absolute paths of this system.
bool isFilePath(const QString& location) {
    // Any text that is not a "\\\\host" path, a drive path such as "C:..." or a path starting with
    // "/" is not read as a file.
    return location.startsWith(QLatin1String("\\\\")) ||
           (location.size() >= 2 && location.at(1) == QLatin1Char(':')) ||
           location.startsWith(QLatin1Char('/'));
}

void logProblem(const QString& text) {
    bwGeneral::WriteDebugLog(QStringLiteral("QVT source: ") + text);
}

} // namespace

cQVTFileSource::cQVTFileSource() : m_logItems(ILogItems::Create()) {}

bool cQVTFileSource::ReadFromConfigFile(const QString& fileName) {
    const double length = IFileUtility::FileLength(fileName);
    if (length <= 0)
        return false;
    if (length > ProfileIni::kMaxSerialProfileBytes) {
        logProblem(fileName + QStringLiteral(" is larger than ") +
                   QString::number(ProfileIni::kMaxSerialProfileBytes) +
                   QStringLiteral(" bytes and is not read"));
        return false;
    }
    IniFile profile(fileName);
    if (!profile.load())
        return false;
    // An absent key counts as 1, so one line of the source per item is the default.
    m_linePerItem =
        profile.readInt(QStringLiteral("QVTSourceSettings"), QStringLiteral("LinePerItem"), 1) != 0;
    // Sections are read in order until the first one without keys, so a gap ends the list.
    // Definitions already held are overwritten in place and never removed.
    for (int index = 1;; ++index) {
        const QString section = definitionSection(index);
        if (profile.keyValues(section).isEmpty())
            break;
        if (index > kMaxItems) {
            logProblem(fileName + QStringLiteral(" describes more than ") +
                       QString::number(kMaxItems) + QStringLiteral(" items; the rest are ignored"));
            break;
        }
        if (static_cast<int>(m_definitions.size()) < index)
            m_definitions.emplace_back();
        QVTItemDefinition& definition = m_definitions[index - 1];
        for (int field = 0; field < kFieldCount; ++field)
            definition[field].ReadFrom(profile, section, kFieldPrefixes[field]);
        // With a line per item, only the current item's definition is read, and it cuts every
        // line.
        if (m_linePerItem)
            break;
    }
    return true;
}

void cQVTFileSource::SetSourceLocation(const QString& location) {
    // Forgetting the stored time makes the next CheckSource read the new file even if its time
    // equals the old file's.
    if (location != m_sourceLocation)
        m_sourceLastModified = QDateTime();
    m_sourceLocation = location;
}

bool cQVTFileSource::readSourceText(bool previewMode, QString& text) {
    if (!isFilePath(m_sourceLocation))
        return false;
    const QString path = DataRoot::toLocalPath(m_sourceLocation);
    if (!IFileUtility::FileExists(path))
        return false;
    const QDateTime modified = QFileInfo(path).lastModified();
    // Preview reads every time and leaves the stored time alone, so the next ordinary check still
    // sees a change.
    if (!previewMode) {
        if (modified == m_sourceLastModified)
            return false;
        m_sourceLastModified = modified;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logProblem(m_sourceLocation + QStringLiteral(" could not be opened"));
        return false;
    }
    if (file.size() > kMaxSourceBytes)
        logProblem(m_sourceLocation + QStringLiteral(" is larger than ") +
                   QString::number(kMaxSourceBytes) +
                   QStringLiteral(" bytes; the rest is not read"));
    // At most kMaxSourceBytes are converted; a larger file is cut there, after the log note.
    text = bwGeneral::TextOfBytes(file.read(kMaxSourceBytes));
    return true;
}

QStringList cQVTFileSource::itemTexts(const QString& fileText) const {
    // Without a line per item, every definition gets the whole text, one entry per definition.
    if (!m_linePerItem)
        return QStringList(m_definitions.size(), fileText);
    // CRLF, LF and CR all end a line, so "a\r\nb\nc" gives three lines. An empty text becomes one
    // blank line, so one item is still made.
    QString text = fileText.isEmpty() ? QStringLiteral(" ") : fileText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\r'));
    if (lines.size() > kMaxItems) {
        logProblem(m_sourceLocation + QStringLiteral(" holds more than ") +
                   QString::number(kMaxItems) + QStringLiteral(" lines; the rest are ignored"));
        lines.resize(kMaxItems);
    }
    return lines;
}

bool cQVTFileSource::CheckSource(bool previewMode) {
    if (m_sourceLocation.isEmpty())
        return false;
    QString fileText;
    if (!readSourceText(previewMode, fileText))
        return false;
    const QStringList texts = itemTexts(fileText);
    // The old items are cleared only after the file has been read, so an unchanged or unreadable
    // file keeps them.
    m_logItems->Clear();
    // Without a line per item every definition cuts from the same text: it is converted once
    // for them all, and a stretch of it is cleaned up once, however many fields cut it.
    std::optional<SourceCache> cache;
    if (!m_linePerItem)
        cache.emplace(fileText);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // With a line per item, every line uses definition 0; otherwise the i-th text pairs with
        // the i-th definition.
        QVTItemDefinition& definition = m_definitions[m_linePerItem ? 0 : i];
        addItem(definition, texts.at(i), i == 0, cache ? &*cache : nullptr);
    }
    return true;
}

void cQVTFileSource::addItem(QVTItemDefinition& definition, const QString& text, bool first,
                             SourceCache* cache) {
    const auto value = [&](Field field) {
        return cache ? definition[field].GetField(cache->fields, QString())
                     : definition[field].GetField(text, QString());
    };
    // Values cut from a shared text share their data too: each is trimmed once.
    const auto trimmedValue = [&](Field field) {
        const QString raw = value(field);
        if (!cache)
            return raw.trimmed();
        // The key is the data pointer and length, so it only matches values that share storage
        // within the cached text.
        const auto key = std::make_pair(raw.constData(), raw.size());
        const auto known = cache->trimmed.constFind(key);
        if (known != cache->trimmed.cend())
            return *known;
        const QString trimmed = raw.trimmed();
        cache->trimmed.insert(key, trimmed);
        return trimmed;
    };
    // Only the first item's status has an effect.
    QString status;
    // Status is cut only when its definition has settings; otherwise it stays empty.
    if (first && definition[Status].HasSettings())
        status = trimmedValue(Status).toUpper();

    const LogItemPtr item = ILogItem::Create();
    item->SetItemType(trimmedValue(Type));
    item->SetTitle(trimmedValue(Title));
    item->SetArtist(trimmedValue(Artist));
    item->SetCartReference(trimmedValue(HDReference));
    const QString length = value(Length);
    if (!length.isEmpty()) {
        // Two parts are minutes and seconds ("3:25"); three are hours, minutes and seconds.
        constexpr int kHoursMinutesSeconds = 2;
        constexpr int kMinutesSeconds = 3;
        // With exactly one colon, the text takes the minutes-and-seconds path. Otherwise it is
        // padded with leading zeros to 8 characters, so "1:02:03" becomes "01:02:03".
        const bool minutesSeconds = length.count(QLatin1Char(':')) == 1;
        // A length too large for one is no length.
        const std::optional<float> seconds = CheckedNumber::Single(
            minutesSeconds ? IGeneralUtility::TextToSeconds(length, kMinutesSeconds)
                           : IGeneralUtility::TextToSeconds(
                                 IGeneralUtility::PadLeft(length, 8, u'0'), kHoursMinutesSeconds));
        if (seconds) {
            // Both the audio length and the item length get the same seconds.
            item->SetAudioLength(*seconds);
            item->SetLength(*seconds);
        }
    }
    // A first item marked "C" goes behind an empty current item, as the first next item.
    if (first && status == QLatin1String("C"))
        m_logItems->Add(ILogItem::Create());
    m_logItems->Add(item);
}
