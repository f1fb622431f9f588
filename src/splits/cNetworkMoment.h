#pragma once

#include "SDDateTime.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class cSplit;
class cSplits;

// The network as a question found it when it opened (its break, the day, the breaks started
// since), taken so that the answer, however long it waited, is judged against what changed
// meanwhile: a person's or a link's answer never cues or writes a break that has played since
// it was asked, nor one of a day the splits have left.
class cNetworkMoment {
public:
    // day: the day the question is about; by default the day of the network's break (today
    // when the network holds none).
    explicit cNetworkMoment(cSplits& splits);
    cNetworkMoment(cSplits& splits, std::int32_t day);
    ~cNetworkMoment();
    cNetworkMoment(const cNetworkMoment&) = delete;
    cNetworkMoment& operator=(const cNetworkMoment&) = delete;

    std::int32_t Day() const { return m_day; }
    // The break at that time of day on the question's day.
    SDDateTime BreakOfItsDay(float breakTime) const { return {m_day, breakTime}; }
    const QList<SDDateTime>& BreaksStartedSince() const { return *m_started; }
    bool PlayedSince(const SDDateTime& named) const;
    // The first split (of those that count, all by default) whose break now is of another day
    // than the question's; nothing when none is.
    cSplit* SplitOffItsDay(const std::function<bool(const cSplit&)>& counts = {}) const;

    // Why an answer that makes a break the network's next is refused now: the day changed, a
    // break started, or the network's break is another than when it was asked. Empty when the
    // network stands where it stood. what names the question, as "the Jump To Date/Time".
    QString CueRefusal(const QString& what) const;
    // Why an answer that acts on the named break is refused now: the splits left its day or it
    // started since. Empty when it may go ahead.
    QString BreakRefusal(const SDDateTime& named, const QString& what) const;

    // A break as a person reads it: "12:51:00 on Wednesday, 12 March 2025".
    static QString BreakText(const SDDateTime& at);

private:
    QString dayRefusal(const QString& what) const;

    QPointer<cSplits> m_splits;
    SDDateTime m_networkBreak;
    std::int32_t m_day = 0;
    std::shared_ptr<QList<SDDateTime>> m_started = std::make_shared<QList<SDDateTime>>();
    QMetaObject::Connection m_listening;
};
