/*
 * Wraps one run of the built controller program in a temporary data root of its own. makeProfile
 * and makeBCDCard point the process-wide DataRoot at that root, call the fixture's writers and
 * then put the previous root back. writeSource, setCardInputs and setChildModifier prepare files
 * and options that start then hands to the child through its environment and QProcess settings.
 * debugLog reads the log files the child wrote under the root. The destructor kills a process
 * still running.
 */
#pragma once

#include "ControllerFixture.h"
#include "DataRoot.h"
#include "SimulatedDioCard.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// The built controller on a data root of its own.
class ControllerUnderTest {
public:
    // Upper bound in milliseconds for the program to start, and also used by the tests to wait for
    // links to come up.
    static constexpr int kStartMs = 60000;

    // Members are destroyed after this body runs, in reverse order, so the process is killed
    // before m_root removes the folder.
    ~ControllerUnderTest() { stop(); }

    QString root() const { return m_root.path(); }
    QString source() const { return m_root.path() + QStringLiteral("/feeds/nowplaying.txt"); }

    // The fixture's profile, written into this controller's data root.
    bool makeProfile(int portOffset, quint16 monitorPort) {
        // DataRoot is one setting for the whole test process, so the previous root is saved and
        // restored around the fixture's writer.
        const QString previous = DataRoot::root();
        DataRoot::setRoot(m_root.path());
        ControllerFixture::writeProfile(monitorPort, QStringLiteral("127.0.0.1"), portOffset);
        DataRoot::setRoot(previous);
        // An ASSERT inside the fixture returns only from its own function, so a fatal failure is
        // reported here for callers to ASSERT on. A fatal failure from earlier in the same test
        // also gives false.
        return !testing::Test::HasFatalFailure();
    }

    void writeSource(const QByteArray& content, int minute) {
        TestFiles::write(source(), content);
        // The date is fixed and only the minute varies, so minute must lie between 0 and 59 for
        // the QTime to be valid.
        TestFiles::setModified(source(), QDateTime(QDate(2025, 3, 12), QTime(10, minute)));
    }

    // The profile's presets 1 to 4 and its digital I/O card of three BCD lines.
    bool makeBCDCard() {
        const QString previous = DataRoot::root();
        DataRoot::setRoot(m_root.path());
        ControllerFixture::writeBCDPresetsAndCard();
        DataRoot::setRoot(previous);
        return !testing::Test::HasFatalFailure();
    }
    // The simulated card the controller runs on: device 0 with the inputs of port 0 given.
    QString cardFile() const { return m_root.path() + QStringLiteral("/dio.ini"); }
    void setCardInputs(int value) { SimulatedDioCard::setInputs(cardFile(), value); }

    // Run in the started controller's process before the program: another account's start.
    void setChildModifier(std::function<void()> modifier) { m_childModifier = std::move(modifier); }

    // The child gets the data root, and with simulatedCard also the card file, through its
    // environment. The offscreen platform lets it run without a display.
    void start(bool simulatedCard = false) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TAVRIN_DATA_ROOT", m_root.path());
        if (simulatedCard)
            environment.insert("TAVRIN_SIMULATED_DIO", cardFile());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(environment);
        // Its stderr goes to the test's output and its stdout is thrown away.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        if (m_childModifier)
            m_process.setChildProcessModifier(m_childModifier);
        m_process.start(QStringLiteral(CONTROLLER_PROGRAM),
                        {QStringLiteral("/Profile=") + ControllerFixture::kProfile,
                         QStringLiteral("/DEBUG=MAX")});
        // A failed start is a fatal failure of the test, but ASSERT_TRUE returns only from start,
        // so the caller's next waits are the ones that stop.
        ASSERT_TRUE(m_process.waitForStarted(kStartMs));
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // kill rather than terminate; tests that want an orderly shutdown call terminate
        // themselves.
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QProcess& process() { return m_process; }

    // Every matching log file anywhere under the root is read again on each call and joined in the
    // iterator's order, so polling callers see new lines. The result is empty if there is none.
    QString debugLog() const {
        QString text;
        QDirIterator files(m_root.path(), {QStringLiteral("NetQVTController3.*.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
        }
        return text;
    }

private:
    // Declared first, so it is destroyed last, after the process.
    QTemporaryDir m_root;
    std::function<void()> m_childModifier;
    QProcess m_process;
};
