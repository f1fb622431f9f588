/*
 * Stores a day's lines in one byte buffer, with each line's start offset and file position, and
 * builds log items for a range of them on demand. MakeItems cuts each line out from its start up
 * to the next line's start (or the buffer end), reads it as Latin-1 text and fills an item through
 * MakeItem.
 */
#include "LogDayLines.h"

#include "AdvertLog_FN.h"

#include <QString>

namespace {

constexpr std::int16_t kAdvertCode1 = 2;
constexpr std::int16_t kAdvertCode2 = 4;
constexpr int kFurtherValue = 50;

} // namespace

void LogDayLines::Append(QByteArrayView currentLine, qint64 filePosition) {
    // The start is the buffer size before appending. For example, lines of 40 and 35 bytes start
    // at 0 and 40, and the second ends at the buffer size, 75.
    m_lines.push_back({filePosition, m_text.size()});
    m_text += currentLine;
}

LogItemsPtr LogDayLines::MakeItems(int first, int count) const {
    const LogItemsPtr items = ILogItems::Create();
    QString line;
    // A range that runs past Count stops at the last line, and a first at or beyond Count gives an
    // empty list.
    for (int i = first; i < first + count && i < Count(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        const qsizetype end = index + 1 < m_lines.size() ? m_lines[index + 1].Start : m_text.size();
        line = QLatin1StringView(m_text.constData() + m_lines[index].Start,
                                 end - m_lines[index].Start);
        const LogItemPtr item = MakeItem(line, m_hdOffset);
        item->SetFilePosition(m_lines[index].FilePosition);
        item->SetBreakDate(m_breakDate);
        items->Add(item);
    }
    return items;
}

LogItemPtr LogDayLines::MakeItem(QStringView currentLine, std::int32_t hdOffset) {
    namespace Current = AdvertLog_FN::Current;
    const LogItemPtr item = ILogItem::Create();
    item->SetScheduledTime(Current::Time(currentLine));
    item->SetSchedulerReference(Current::SchedulerRef(currentLine));
    item->SetEngineCode(1, kAdvertCode1);
    item->SetEngineCode(2, kAdvertCode2);
    item->SetTitle(Current::Title(currentLine));
    // The cart reference gets the hd offset added, while the log-line cart keeps the value as
    // written (offset 0).
    item->SetCartReference(Current::Cart(currentLine, hdOffset));
    item->SetLogLineCart(Current::Cart(currentLine, 0));
    item->SetAudioLength(0.0f);
    if (item->CartReference() == AdvertLog_FN::kTimeStretch) {
        // Carries the break's required length, not audio.
        item->SetLength(0.0f);
        item->SetTimeStretchLength(Current::Length(currentLine));
    } else {
        item->SetLength(Current::Length(currentLine));
    }
    item->SetNotes(Current::Notes(currentLine));
    item->SetEngineValue(1, kFurtherValue);
    item->SetEngineValue(2, kFurtherValue);
    return item;
}
