#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstdint>

// The date-and-time record passed between most objects: a day number as a date serial
// (days since 30 December 1899; negative means no date) and the seconds since midnight
// (negative means no time).
struct SDDateTime {
    std::int32_t Day = -1;
    float Seconds = -1.0f;

    static QDate serialBase() { return QDate(1899, 12, 30); }

    static SDDateTime fromDateTime(const QDateTime& moment) {
        const QTime time = moment.time();
        return {static_cast<std::int32_t>(serialBase().daysTo(moment.date())),
                static_cast<float>(time.msecsSinceStartOfDay() / 1000.0)};
    }
    static SDDateTime fromDate(const QDate& date, double seconds = 0.0) {
        return {static_cast<std::int32_t>(serialBase().daysTo(date)), static_cast<float>(seconds)};
    }

    bool hasDate() const { return Day >= 0; }
    bool hasTime() const { return Seconds >= 0.0f; }
    QDate date() const { return serialBase().addDays(Day); }
    QDateTime toDateTime() const {
        const qint64 ms = hasTime() ? std::llround(static_cast<double>(Seconds) * 1000.0) : 0;
        return QDateTime(date(), QTime(0, 0)).addMSecs(ms);
    }

    friend bool operator==(const SDDateTime& a, const SDDateTime& b) {
        return a.Day == b.Day && a.Seconds == b.Seconds;
    }
};
