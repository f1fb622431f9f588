/*
 * Plants the same files in each given folder, each holding text that names it, with its
 * modification time shifted from now, and records a stamp of each. In the first folder a shell
 * process also keeps appending to one more file until the destructor kills it. expectUntouched()
 * compares every stamp with a fresh one, and for the growing file checks only that it exists,
 * since its content keeps changing.
 */
#include "ForeignFiles.h"

#include "TestFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Name {
    const char* name;
    int hoursFromNow; // before or after the program started
};

const Name kNames[] = {
    {"Settings.ini.old-backup", -48},
    {"Notes.txt.new-draft", 1},
    {"budget.xls.old-2", -2000},
    {"budget.xls.old-2024", 0},
    {"thesis.new-draft", -1},
    {"notes.old-bak", 2},
    {"song.new-mix", -24},
    {"Settings.ini.new-1k2j3x", -72}, // as an older build named its leftovers
    {"Pad 1.pad.old-zzzzzz", 0},
    {".import-1001.wav", -5},
    {"mix.wav.part", -5},
    {"Carts.ini.~tavrin-new-DRAFT", -3},
    {"Carts.ini.~tavrin-old-0123456789ABCDEF01234567", -3}, // not as the program writes an id
    {"Carts.ini.~tavrin-old-0123456789abcdef0123456", -3},
    {"Notes.txt.~tavrin-new-0123456789abcdef01234567.txt", -3},
};

} // namespace

ForeignFiles::ForeignFiles(const QStringList& folders) {
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& folder : folders) {
        for (const Name& name : kNames) {
            const QString path = folder + '/' + name.name;
            TestFiles::write(path, QByteArray("kept by someone else: ") + name.name);
            // hoursFromNow times 3600 seconds: -48 sets the time two days before now.
            TestFiles::setModified(path, now.addSecs(name.hoursFromNow * 3600));
            m_planted.append({path, TestFiles::stamp(path)});
        }
    }
    if (folders.isEmpty())
        return;
    m_growing = folders.front() + "/Recording.wav.new-take2";
    m_writer = std::make_unique<QProcess>();
    // The path goes in as $0 of the script, so the shell appends a line to it about every 50 ms.
    m_writer->start("/bin/sh",
                    {"-c", "while :; do echo take; sleep 0.05; done >> \"$0\"", m_growing});
    EXPECT_TRUE(m_writer->waitForStarted());
    // Waits until the first line has landed, so the file exists before the test goes on.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo(m_growing).size() > 0; }, 10000));
}

ForeignFiles::~ForeignFiles() {
    if (m_writer) {
        m_writer->kill();
        m_writer->waitForFinished();
    }
}

void ForeignFiles::expectUntouched() const {
    for (const Planted& planted : m_planted)
        EXPECT_EQ(TestFiles::stamp(planted.path), planted.stamp)
            << planted.path.toStdString() << " was removed or changed";
    if (!m_growing.isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(m_growing)) << m_growing.toStdString() << " was removed";
    }
}
