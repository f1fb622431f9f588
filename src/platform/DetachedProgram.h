#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A program started apart from this one, without a shell: it runs on whatever becomes of this
// program, so that a copy or an upload a macro started is never cut off as the program closes.
// While this object lives it tells whether the program has ended; letting it go leaves the
// program running.
class DetachedProgram {
public:
    // The program started with its arguments; nothing when it could not be started.
    static std::unique_ptr<DetachedProgram> Start(const QString& program,
                                                  const QStringList& arguments);
    ~DetachedProgram();
    DetachedProgram(const DetachedProgram&) = delete;
    DetachedProgram& operator=(const DetachedProgram&) = delete;

    qint64 ProcessId() const { return m_processId; }
    bool Ended() const;

private:
    DetachedProgram(qint64 processId, int endWatch);

    qint64 m_processId;
    // Readable once the program has ended; -1 when the system gave none.
    int m_endWatch;
};
