#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// Where the time of a LOG GO start went, leg by leg: what each side's master and slaves and the
// machines' sound servers noted as they took each step (loggo_legs, preloaded into each: it only
// watches the calls), and how long each thread that took a step ran and waited for a CPU since just
// before the LOG GO, as the scheduler counts it. A late start then says which leg was late and
// whether the thread was held off the CPU meanwhile or was busy.
class LogGoLegs {
public:
    // The records go to files in folder.
    explicit LogGoLegs(QString folder);

    // What a process named name is started with to note its steps: for each machine's sound
    // server ServerOf(its sink), and for each side (its prefix: "" for the programs, "bare" for
    // the bare processes) "<side>master" and "<side>slave<n>" (counting from 1).
    QProcessEnvironment Environment(const QString& name);
    void SetProcess(const QString& name, qint64 pid);
    // The name of the sound server of the machine whose sink that is.
    static QString ServerOf(const QByteArray& sink);

    // Just before a LOG GO: where the threads that take its steps stand.
    void Before();
    // Takes in what the processes noted since last asked.
    void Read();

    // One step of a start, in nanoseconds of the steady clock; 0 where it was not seen.
    struct Step {
        qint64 Ns = 0;
        // The thread's time on a CPU and waiting for one from the LOG GO to the step; negative
        // where unknown.
        qint64 RanNs = -1;
        qint64 WaitedNs = -1;
    };
    // The steps of that side's slave n's start (counting from 0) by the LOG GO at goNs; engineNs,
    // heardNs: the engine's own time of its first frame and the onset heard (0 where none).
    struct Start {
        Step MasterGot, MasterSent, SlaveGot, HandedOn, FirstWrite, Uncorked, SinkResumed,
            SinkRendered, ToneRendered, Requested, Asked, SecondWrite, RanDry, ToneQuiet;
        qint64 LockAcquiredNs = 0; // the main thread had the client thread's lock
        qint64 EngineNs = 0;
        qint64 HeardNs = 0;
    };
    Start Of(const QString& side, int n, qint64 goNs, qint64 engineNs, qint64 heardNs) const;

    // Every step in milliseconds from the LOG GO.
    static QString Describe(const Start& start, qint64 goNs);

    // The steps of every start of a case, each leg's median and maximum.
    class Figures {
    public:
        void Add(const Start& start, qint64 goNs);
        void Print(const char* indent) const;

    private:
        std::map<int, std::vector<double>> m_legs; // by the leg's place in the order of steps
    };

private:
    struct Record {
        QByteArray Kind;
        qint64 Ns = 0;
        int Tid = 0;
        qint64 RunNs = -1;
        qint64 WaitNs = -1;
        QList<QByteArray> Rest;
    };
    struct Process {
        QString File;
        qint64 Pid = 0;
        int EngineTid = 0;
        qint64 Read = 0;
        QByteArray Partial;
        std::vector<Record> Records;
        QHash<QByteArray, QByteArray> SinkOfName; // a server's: the sink pointer by its name
        QHash<QByteArray, int> SinkThread;        // a server's: the thread that renders each sink
    };
    struct Standing {
        qint64 Ns = 0;
        qint64 RunNs = 0;
        qint64 WaitNs = 0;
    };

    void take(Process& process, const QByteArray& line);
    static bool isSlave(const QString& name);
    void stand(qint64 pid, int tid);
    const Process* process(const QString& name) const;
    // The first record of that kind at or after fromNs whose rest begins with what is given.
    const Record* first(const QString& processName, const char* kind, qint64 fromNs,
                        const QList<QByteArray>& rest = {}) const;
    // The master's sending on the link whose other end is the slave's local address.
    const Record* sentTo(const QString& master, const QByteArray& local, qint64 fromNs) const;
    // The record's step, with its thread's figures since where it stood at the LOG GO at goNs.
    Step step(const Record* record, qint64 goNs) const;

    QString m_folder;
    std::map<QString, Process> m_processes;
    QHash<int, std::vector<Standing>> m_before; // by thread, before each LOG GO
};
