#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <vector>

// A thread's time on a CPU and its time waiting for one, as the scheduler counts them, sampled
// while a bench runs. A slow answer over a span where the program's thread mostly waited for a
// CPU is the machine's load; one where it ran throughout is the program's own work.
class CpuWait {
public:
    // The main thread of a process.
    explicit CpuWait(qint64 pid) : m_path(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid)) {}

    void Sample(qint64 nowNs) {
        QFile schedstat(m_path);
        if (!schedstat.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> fields = schedstat.readAll().split(' ');
        if (fields.size() >= 2)
            m_samples.push_back({nowNs, fields[0].toLongLong(), fields[1].trimmed().toLongLong()});
    }
    void Clear() { m_samples.clear(); }

    struct Span {
        bool known = false;
        double spanMs = 0.0; // between the samples that bracket the times asked about
        double cpuMs = 0.0;
        double waitMs = 0.0;
    };

    // From the last sample at or before fromNs to the first at or after toNs.
    Span Between(qint64 fromNs, qint64 toNs) const {
        const Reading* first = nullptr;
        const Reading* last = nullptr;
        for (const Reading& sample : m_samples) {
            if (sample.atNs <= fromNs || !first)
                first = &sample;
            if (sample.atNs >= toNs) {
                last = &sample;
                break;
            }
        }
        if (!first || !last || last == first)
            return {};
        return {true, double(last->atNs - first->atNs) / 1e6,
                double(last->cpuNs - first->cpuNs) / 1e6,
                double(last->waitNs - first->waitNs) / 1e6};
    }

private:
    struct Reading {
        qint64 atNs;
        qint64 cpuNs;
        qint64 waitNs;
    };
    QString m_path;
    std::vector<Reading> m_samples;
};
