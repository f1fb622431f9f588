#pragma once

#include "TestFiles.h"

#include <QFile>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A program for tests to start that holds until the test lets it go, without sleeping: it
// opens its pipe, writes its started file, waits for a line on the pipe and writes that line to
// its done file. Started means that it holds the pipe, so a line handed over from then on is
// never refused for want of a reader. A program still held when this goes is let go, so that
// none stays behind.
class HeldProgram {
public:
    // Its files in that folder, named after name.
    HeldProgram(const QString& folder, const QString& name)
        : m_script(folder + "/" + name + ".sh"), m_pipe(folder + "/" + name + ".pipe"),
          m_started(folder + "/" + name + ".started"), m_done(folder + "/" + name + ".done") {
        // Opened for reading and writing, the pipe does not wait for a writer to open.
        TestFiles::write(m_script, "exec 3<>\"$1\"\necho started > \"$2\"\nread line <&3\n"
                                   "echo \"$line\" > \"$3\"\n");
        m_made = ::mkfifo(QFile::encodeName(m_pipe).constData(), 0600) == 0;
    }
    ~HeldProgram() { Release("ended by the test"); }
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;

    bool Made() const { return m_made; }
    QString Program() const { return QStringLiteral("/bin/sh"); }
    QStringList Arguments() const { return {m_script, m_pipe, m_started, m_done}; }
    // The program and its arguments as one command line (no blanks in them).
    QString CommandLine() const { return (QStringList{Program()} + Arguments()).join(' '); }

    bool Started(int timeoutMs = 20000) const {
        return QTest::qWaitFor([&] { return QFile::exists(m_started); }, timeoutMs);
    }
    // Hands the held program its line; false when no program holds on the pipe.
    bool Release(const QByteArray& line) {
        const int pipe = ::open(QFile::encodeName(m_pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (pipe < 0)
            return false;
        const QByteArray text = line + "\n";
        const bool written = ::write(pipe, text.constData(), size_t(text.size())) == text.size();
        ::close(pipe);
        return written;
    }
    // The line the program wrote as it ended; empty when it did not end in time.
    QByteArray Done(int timeoutMs = 20000) const {
        QByteArray text;
        (void)QTest::qWaitFor(
            [&] {
                text = TestFiles::read(m_done);
                return text.endsWith('\n');
            },
            timeoutMs);
        return text.trimmed();
    }

private:
    QString m_script;
    QString m_pipe;
    QString m_started;
    QString m_done;
    bool m_made = false;
};
