#pragma once

#include "LogDayLines.h"
#include "cBreakList.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>

// Turns the lines of a split's local copy, one at a time, into the split's breaks: a break is
// the split's own adverts among consecutive lines of one time (the lines of its chain, or every
// line when it has no chain code). The lines are kept as text; a break makes its items when it
// is first asked for.
class LogBreakReader {
public:
    LogBreakReader(const QString& chainCode, std::int32_t breakDate, std::int32_t hdOffset,
                   cBreakList& breaks);

    // A line as read (carriage returns dropped), its bytes when they are its text one for one
    // (else a null view) and where it starts in the copy, counted from 1.
    void Line(QStringView line, QByteArrayView bytes, qint64 position);
    // The last break goes in; the breaks are then whole.
    void Finish();
    bool Finished() const { return m_finished; }

    // Where a line normalised once, twice and three times is held when it is not the line.
    struct NormalisedLine {
        QString once;
        QString twice;
        QString thrice;
    };
    // The time of one line and, when it is one of the chain's adverts (ownCode: the chain code
    // trimmed, in capitals; an empty chainCode takes every advert), the line in the current
    // layout as the item readers take it.
    static std::optional<QStringView> OwnAdvertLine(QStringView line, const QString& chainCode,
                                                    const QString& ownCode, NormalisedLine& store,
                                                    float& time);
    // A chain code as the lines' codes are compared with it.
    static QString OwnCode(const QString& chainCode) { return chainCode.trimmed().toUpper(); }

private:
    void endBreak();

    QString m_chainCode;
    QString m_ownCode;
    cBreakList& m_breaks;
    std::shared_ptr<LogDayLines> m_day;
    NormalisedLine m_store;
    float m_breakTime = -1.0f;
    float m_firstItemTime = -1.0f;
    int m_breakStart = 0; // the break's first line among the day's
    bool m_finished = false;
};
