// The split's day of breaks, and the readers that turn log lines into log items and breaks.
#include "cSplit.h"

#include "AdvertLog_FN.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IPlayoutAudio.h"
#include "LogBreakReader.h"
#include "LogTextLines.h"
#include "bwGeneral.h"
#include "cSplits.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <optional>

using namespace AdvertLog_FN;

namespace {

constexpr int kLookupMode = 3;
// Audio items older than this are looked up again.
constexpr double kAudioItemLifeSeconds = 5.0;

float breakTimeOf(const LogItemsPtr& items) {
    return items ? cBreakList::BreakTime(*items) : -1.0f;
}

bool earlier(const SDDateTime& a, const SDDateTime& b) {
    return a.Day < b.Day || (a.Day == b.Day && a.Seconds < b.Seconds);
}

} // namespace

// Lines end at a line feed; carriage returns are dropped wherever they stand.
bool cSplit::readNextLine(QIODevice& file, QString& line) {
    // The position before the read lets the final test tell a line that was read from a read that
    // stopped without moving.
    const qint64 before = file.pos();
    QByteArray bytes = file.readLine();
    // A line "AB\r\n" becomes "AB"; a last line with no line feed is kept as it is, less any
    // carriage returns.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.contains('\r'))
        bytes.replace("\r", "");
    // One byte a character, as 8-bit schedulers write their logs.
    line = QString::fromLatin1(bytes);
    // Only file devices report errors this way; other devices rely on the position test alone.
    const auto* onDisk = qobject_cast<const QFileDevice*>(&file);
    if (onDisk && onDisk->error() != QFileDevice::NoError)
        return false;
    // A read that fails gives an empty line without moving on.
    return file.pos() > before;
}

// The chain code in the form LogBreakReader matches lines against; ReadBreakFromFile takes it once
// per call rather than once per line.
QString cSplit::ownChainCode() const {
    return LogBreakReader::OwnCode(m_logTXChainCode);
}

bool cSplit::isOwnLine(const QString& line) const {
    // With no chain code set, every line belongs to this split.
    if (m_logTXChainCode.isEmpty())
        return true;
    // The check runs on the normalised line, the form the field readers take.
    const QString current = NormaliseAdLogLine(line);
    return Current::HasChainCode(current, ownChainCode());
}

// Returns null for a line that is not this split's own advert line. The time goes straight to
// OwnAdvertLine, and ReadBreakFromFile uses whatever it holds even when no item comes back.
LogItemPtr cSplit::readLogLine(QStringView line, const QString& ownCode, bool readHDItem,
                               float& time) const {
    // Kept until the item is built, since the returned view may point into it.
    LogBreakReader::NormalisedLine store;
    const std::optional<QStringView> own =
        LogBreakReader::OwnAdvertLine(line, m_logTXChainCode, ownCode, store, time);
    return own ? itemFromCurrentLine(*own, readHDItem) : nullptr;
}

// Feeds every line and its 1-based start position to one reader, which gathers the breaks into the
// list; Finish lets it close the last break. Success means the line source saw no failure.
bool cSplit::readBreaks(LogTextLines& lines, std::int32_t breakDate, cBreakList& breaks) const {
    LogBreakReader reader(m_logTXChainCode, breakDate, m_audioHDOffset, breaks);
    while (!lines.AtEnd()) {
        // Taken before Next moves on. The +1 makes the file's first byte position 1, which leaves
        // 0 to mean no position.
        const qint64 position = lines.Position() + 1;
        const QStringView line = lines.Next();
        reader.Line(line, lines.Bytes(), position);
    }
    reader.Finish();
    return !lines.Failed();
}

// The audio item is set even when the lookup finds nothing, so an earlier one is replaced by null;
// the length changes only when audio is found.
void cSplit::attachAudioItem(ILogItem& item) const {
    const IPlayoutAudio* store = m_owner.Engine().PlayoutAudio;
    const HDItemPtr audio = store ? store->GetItem(item.CartReference(), kLookupMode) : nullptr;
    item.SetHDItem(audio);
    if (audio)
        item.SetAudioLength(audio->GetLength());
}

// The local copy of a day when it holds something, else the source log; empty when neither.
QString cSplit::existingLogOfDay(std::int32_t day) const {
    // Missing and zero-length files are both passed over, so an empty local copy falls back to the
    // source.
    const QString local = GetDestLogFileName(day, false);
    if (IFileUtility::FileLength(local) > 0)
        return local;
    const QString source = GetSourceLogFileName(day, false);
    return IFileUtility::FileLength(source) > 0 ? source : QString();
}

bool cSplit::OpenLogFileByDate(std::int32_t logDate) {
    const bool read = readDay(logDate);
    // The day's first break is held whole, so that the split plays what its date names.
    if (read && HasLogItems())
        BreakLoadCurrent(false);
    return read;
}

bool cSplit::readDay(std::int32_t logDate) {
    const QString fileName = GetDestLogFileName(logDate, false);
    // Opening the loaded day again keeps its breaks should the new read fail.
    const bool sameDay = logDate == m_currentBreakDate.Day && fileName == m_currentLogFileName;
    // Saved so that a failed read can put back the date that belongs to the breaks still held.
    const SDDateTime before = m_currentBreakDate;
    if (!sameDay)
        m_breaks.Clear();
    m_currentLogFileName = fileName;
    // Seconds of -1 mark that no break is current until currentBreakToFirst names one.
    m_currentBreakDate = {logDate, -1.0f};
    // Runs with the new file name already in place.
    CheckForUpdatedLogFile(false, true);
    const bool loaded = LoadLogFile();
    if (!loaded && HasLogItems()) {
        m_currentBreakDate = before;
        return false;
    }
    // A day without a log has no break: nothing of the day before stays current.
    if (!loaded)
        currentBreakToFirst();
    return loaded;
}

// Points at break 1 and its time when breaks are held, else at index 0; with no breaks, Seconds is
// left as it was.
void cSplit::currentBreakToFirst() {
    const bool named = !m_breaks.IsEmpty();
    m_currentBreakIndex = named ? std::int16_t{1} : std::int16_t{0};
    if (named)
        m_currentBreakDate.Seconds = GetBreakTime(1);
    // An empty current break needs no clearing.
    if (m_currentBreak->Count() == 0)
        return;
    // The windows wait for the named break to be loaded, as while a cue switches breaks.
    m_setBreakInProgress = named;
    BreakClear(true, false);
    // Reset straight after, so later clears are not taken for a break switch.
    m_setBreakInProgress = false;
}

// Reads into a local list, so a failed read never touches m_breaks.
bool cSplit::LoadLogFile() {
    cBreakList breaks;
    switch (ReadLogFile(m_currentLogFileName, breaks)) {
    case ReadResult::NoFile:
        m_breaks.Clear();
        // Records the HD offset and chain code the list was read with, even for a day without a
        // file.
        m_breaksReadWith = {m_audioHDOffset, m_logTXChainCode};
        currentBreakToFirst();
        return false;
    case ReadResult::Failed:
        // Better the breaks we had than part of a day.
        if (HasLogItems())
            WriteToErrorLog(QStringLiteral("Kept the %1 breaks loaded before, as the log file "
                                           "could not be read (%2)")
                                .arg(m_breaks.Count())
                                .arg(m_currentLogFileName));
        return false;
    case ReadResult::Read:
        break;
    }
    m_breaks = std::move(breaks);
    m_breaksReadWith = {m_audioHDOffset, m_logTXChainCode};
    currentBreakToFirst();
    return true;
}

// NoFile for an empty name or a missing or zero-length file, Failed for an open or read error, and
// Read otherwise.
cSplit::ReadResult cSplit::ReadLogFile(const QString& fileName, cBreakList& breaks) {
    if (fileName.isEmpty() || IFileUtility::FileLength(fileName) <= 0)
        return ReadResult::NoFile;
    // The kept breaks are taken out whatever happens, so they are reused at most once.
    std::optional<KeptBreaks> kept = std::exchange(m_keptBreaks, std::nullopt);
    // They are reused only when read from the same file for the same day, chain code and HD
    // offset, and the file has not changed since.
    if (kept && kept->Path == fileName && kept->BreakDate == m_currentBreakDate.Day &&
        kept->ChainCode == m_logTXChainCode && kept->HDOffset == m_audioHDOffset &&
        kept->File.IsUnchangedAt(fileName)) {
        breaks = std::move(kept->Breaks);
        return ReadResult::Read;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // When errno is 0, EIO is reported, so the code is never E0.
        WriteToErrorLog(QStringLiteral("[Code:E%1]Opening the log file during ReadLogFile (%2)")
                            .arg(errno != 0 ? errno : EIO)
                            .arg(fileName));
        return ReadResult::Failed;
    }
    LogTextLines lines(file);
    // Both the reader's failure and the file's own error are checked, as either can end the read
    // early.
    if (!readBreaks(lines, m_currentBreakDate.Day, breaks) ||
        file.error() != QFileDevice::NoError) {
        WriteToErrorLog(QStringLiteral("[Code:E%1]Reading the log file during ReadLogFile (%2)")
                            .arg(errno != 0 ? errno : EIO)
                            .arg(fileName));
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

bool cSplit::HasLogItems() const {
    return !m_breaks.IsEmpty();
}

// Returns the 1-based index of a break at exactly that time, else 0: with breaks at 100 and 200 s,
// 200 gives 2 and 150 gives 0.
std::int16_t cSplit::GetBreakIndexByTime(float breakTime) const {
    const int index = m_breaks.FirstAtOrAfter(breakTime);
    return index > 0 && breakTimeOf(m_breaks.Item(index)) == breakTime
               ? static_cast<std::int16_t>(index)
               : std::int16_t{0};
}

// Moves earliestTime onto the time of the break found and returns that break's index, 0 when there
// is none; earliestTime is left alone when nothing is found.
std::int16_t cSplit::GetFirstBreakIndexByTime(float& earliestTime) const {
    const int index = m_breaks.FirstAtOrAfter(earliestTime);
    if (index > 0)
        earliestTime = breakTimeOf(m_breaks.Item(index));
    return static_cast<std::int16_t>(index);
}

// The mirror of GetFirstBreakIndexByTime: latestTime moves back onto the break found.
std::int16_t cSplit::GetLastBreakIndexByTime(float& latestTime) const {
    const int index = m_breaks.LastAtOrBefore(latestTime);
    if (index > 0)
        latestTime = breakTimeOf(m_breaks.Item(index));
    return static_cast<std::int16_t>(index);
}

void cSplit::AddBreak(const LogItemsPtr& logItems) {
    // A null or empty break is ignored.
    if (!logItems || logItems->Count() == 0)
        return;
    const float time = cBreakList::BreakTime(*logItems);
    // A break with the time of an existing one goes after it.
    float later = time + 0.01f;
    // With breaks at 100 and 200 s, a new 100 s break gets later = 100.01, finds index 2 and goes
    // between them; a current index of 2 becomes 3.
    const std::int16_t index = GetFirstBreakIndexByTime(later);
    if (index > 0) {
        m_breaks.Insert(logItems, index);
        // The current break stays the same break.
        if (m_currentBreakIndex >= index)
            ++m_currentBreakIndex;
    } else {
        // No later break exists, so it goes at the end.
        m_breaks.Append(logItems);
    }
    // The first break added to an empty list becomes the current one.
    if (m_breaks.Count() == 1) {
        m_currentBreakDate.Seconds = time;
        m_currentBreakIndex = 1;
    }
}

// readHDItems 0 attaches no audio and -1 looks up every item again. Any other value looks up only
// items with no audio, or with audio older than kAudioItemLifeSeconds, and refreshes the length of
// the rest.
LogItemsPtr cSplit::GetBreak(std::int16_t index, std::int32_t readHDItems,
                             bool returnOriginalItems) {
    const LogItemsPtr stored = m_breaks.Item(index);
    if (!stored)
        return nullptr;
    LogItemsPtr result = stored;
    // Copies let callers change items without touching the held break; returnOriginalItems hands
    // back the held items themselves.
    if (!returnOriginalItems) {
        result = ILogItems::Create();
        for (int i = 1; i <= stored->Count(); ++i)
            result->Add(stored->Item(i)->Copy());
    }
    if (readHDItems == 0)
        return result;
    // One reading of the clock for the whole break: a local-time conversion for each item held
    // the thread for a second at every redraw of a break of 20,000 items.
    const SDDateTime staleBefore =
        IDateTimeUtility::AddSeconds(IDateTimeUtility::NowSD(), -kAudioItemLifeSeconds);
    for (int i = 1; i <= result->Count(); ++i) {
        ILogItem& item = *result->Item(i);
        // Time-stretch markers are skipped and get no audio.
        if (item.CartReference() == kTimeStretch)
            continue;
        const HDItemPtr audio = item.HDItem();
        if (readHDItems == -1 || !audio || earlier(audio->TimeStamp(), staleBefore))
            attachAudioItem(item);
        else
            item.SetAudioLength(audio->GetLength());
    }
    return result;
}

float cSplit::GetBreakTime(std::int16_t index) const {
    return breakTimeOf(m_breaks.Item(index));
}

// Returns 0 unless a break starts at exactly breakTime; the length comes from the held items, with
// stale audio looked up again.
float cSplit::GetBreakLength(float breakTime) {
    float time = breakTime;
    const std::int16_t index = GetFirstBreakIndexByTime(time);
    if (index <= 0 || time != breakTime)
        return 0.0f;
    const LogItemsPtr items = GetBreak(index, 1, true);
    return items && items->Count() > 0 ? items->TotalLength(true) : 0.0f;
}

// filePos is the 1-based position of the break's first line. On return, returnEndFilePos holds the
// 1-based position of the next break's first line, or the file size plus one at the end.
LogItemsPtr cSplit::ReadBreakFromFile(std::int32_t breakDate, QIODevice& file, qint64 filePos,
                                      qint64& returnEndFilePos, bool readHDItem) const {
    if (filePos <= 0 || filePos > file.size())
        return nullptr;
    // A failed read below returns null with this 0 left in place, which ends GetBreakFromFile's
    // loop.
    returnEndFilePos = 0;
    if (!file.seek(filePos - 1))
        return nullptr;
    float breakTime = -1.0f;
    const LogItemsPtr items = ILogItems::Create();
    const QString ownCode = ownChainCode();
    qint64 position = filePos;
    QString line;
    while (!file.atEnd()) {
        position = file.pos() + 1;
        if (!readNextLine(file, line))
            return nullptr;
        if (line.isEmpty())
            continue;
        float time = 0.0f;
        const LogItemPtr item = readLogLine(line, ownCode, readHDItem, time);
        // The first non-empty line sets the break's time, whether or not it is this split's own
        // line.
        if (breakTime < 0.0f) {
            breakTime = time;
        } else if (time != breakTime) {
            // The first line of the next break is read again by the next call.
            if (!file.seek(position - 1))
                return nullptr;
            break;
        }
        if (item) {
            item->SetFilePosition(position);
            item->SetBreakDate(breakDate);
            items->Add(item);
        }
    }
    // At the end of the file the next position lies just past the last byte.
    if (file.atEnd())
        position = file.size() + 1;
    returnEndFilePos = position;
    // A break with no own lines gives null, though the end position still moves on.
    return items->Count() > 0 ? items : nullptr;
}

LogItemPtr cSplit::GetLogItemFromLogLine(const QString& line, bool readHDItem) const {
    if (line.trimmed().isEmpty())
        return nullptr;
    // Each field reader normalises the line it is given once more.
    const QString once = NormaliseAdLogLine(line);
    QString twice;
    return itemFromCurrentLine(Normalised(once, twice), readHDItem);
}

LogItemPtr cSplit::itemFromCurrentLine(QStringView current, bool readHDItem) const {
    const LogItemPtr item = LogDayLines::MakeItem(current, m_audioHDOffset);
    if (readHDItem)
        attachAudioItem(*item);
    return item;
}

// Returns the 1-based position of the first own, non-empty line at or after adBreakTime, and moves
// adBreakTime to that line's time. Returns 0 when no line qualifies or a read fails.
qint64 cSplit::GetFirstBreakFromFileNo(QIODevice& logFile, float& adBreakTime) const {
    if (!logFile.isOpen() || !logFile.seek(0))
        return 0;
    QString line;
    for (;;) {
        const qint64 position = logFile.pos() + 1;
        if (!readNextLine(logFile, line))
            return 0;
        if (!line.trimmed().isEmpty() && isOwnLine(line)) {
            const float time = GetAdLogLineTime(line);
            if (time >= adBreakTime) {
                adBreakTime = time;
                return position;
            }
        }
        // Tested after the line is handled, so a last line without a line feed still counts.
        if (logFile.atEnd())
            return 0;
    }
}

// The loaded day is answered from the held breaks; other days scan the local copy or the source
// log. exactTime asks for a break at that very time, otherwise any later break that day will do.
bool cSplit::WouldFindBreak(const SDDateTime& sdBreakDate, bool exactTime) const {
    if (sdBreakDate.Day < 0)
        return false;
    float time = sdBreakDate.Seconds;
    if (sdBreakDate.Day == m_currentBreakDate.Day)
        return exactTime ? GetBreakIndexByTime(time) > 0 : GetFirstBreakIndexByTime(time) > 0;
    const QString fileName = existingLogOfDay(sdBreakDate.Day);
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    return GetFirstBreakFromFileNo(file, time) > 0 && (!exactTime || time == sdBreakDate.Seconds);
}

// Prefers the local copy and falls back to the source log; breakTime moves to the time of the
// break found. The items come back without audio.
LogItemsPtr cSplit::GetFirstBreakFromFile(std::int32_t breakDate, float& breakTime) {
    if (breakDate <= 0)
        return nullptr;
    QString fileName = GetDestLogFileName(breakDate, false);
    if (IFileUtility::FileLength(fileName) < 0)
        fileName = GetSourceLogFileName(breakDate, false);
    if (IFileUtility::FileLength(fileName) <= 0)
        return nullptr;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 position = GetFirstBreakFromFileNo(file, breakTime);
    qint64 end = 0;
    return position != 0 ? ReadBreakFromFile(breakDate, file, position, end, false) : nullptr;
}

// Returns 0 when there is no file, no audio store or no break at or after the time.
float cSplit::GetBreakLengthFromFile(const SDDateTime& sdBreakDate) const {
    const QString fileName = existingLogOfDay(sdBreakDate.Day);
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0.0f;
    float time = sdBreakDate.Seconds;
    const qint64 position = GetFirstBreakFromFileNo(file, time);
    const IPlayoutAudio* store = m_owner.Engine().PlayoutAudio;
    float total = 0.0f;
    if (position <= 0 || !store || !file.seek(position - 1))
        return total;
    // Only a break at exactly that time is summed; an empty line ends it here.
    QString line;
    while (!file.atEnd() && readNextLine(file, line)) {
        line = line.trimmed();
        if (line.isEmpty() || GetAdLogLineTime(line) > sdBreakDate.Seconds)
            break;
        if (!isOwnLine(line))
            continue;
        const HDItemPtr audio =
            store->GetItem(GetAdLogLineCart(line, m_audioHDOffset), kLookupMode);
        // Audio with no length adds nothing.
        if (audio && audio->AudioLength() > 0.0f)
            total += audio->GetLength();
    }
    return total;
}

// Reads the day break by break until one starts at exactly the requested time, and attaches audio
// only to that break's items.
LogItemsPtr cSplit::GetBreakFromFile(const SDDateTime& sdBreakDate) const {
    const QString fileName = existingLogOfDay(sdBreakDate.Day);
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    // Each call's end position becomes the next call's start, and 0 from a failed read stops the
    // loop.
    qint64 position = 1;
    while (!file.atEnd() && position != 0) {
        const LogItemsPtr items =
            ReadBreakFromFile(sdBreakDate.Day, file, position, position, false);
        if (items && cBreakList::BreakTime(*items) == sdBreakDate.Seconds) {
            for (int i = 1; i <= items->Count(); ++i)
                attachAudioItem(*items->Item(i));
            return items;
        }
    }
    return nullptr;
}
