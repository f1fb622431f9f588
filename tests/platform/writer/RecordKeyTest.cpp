// The key that signs the records of files replaced together is read and made only as a plain
// file of its own at its own name: whatever else stands there (a link, a second name of another
// file) is refused and said, and nothing it names is written; a key is made by rename, never
// written into a file; it is read at every signing; a key the user may only read still signs.
#include "RecordKey.h"
#include "DataRoot.h"
#include "FileReplacement.h"
#include "ProcessesAtOnce.h"
#include "ReportedLines.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordKeyTest {

// A data root of the test's own, beside a folder that lies outside it: the key is looked for
// anew, as by a program starting on that root.
class OwnRoot {
public:
    OwnRoot() { DataRoot::setRoot(m_root.path()); }
    ~OwnRoot() { DataRoot::setRoot(m_earlierRoot); }
    OwnRoot(const OwnRoot&) = delete;
    OwnRoot& operator=(const OwnRoot&) = delete;

    QString outside(const QString& name) const { return m_outside.path() + '/' + name; }
    QStringList outsideFiles() const {
        return QDir(m_outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    QString inRoot(const QString& name) const { return m_root.path() + '/' + name; }

    // Two files saved together in the root: true when both took their new contents.
    bool saveGroup(QString& error) const {
        TestFiles::write(inRoot("profile/Settings.ini"), "old settings");
        TestFiles::write(inRoot("profile/CartGroups.ini"), "old groups");
        FileReplacement group;
        const bool saved = group.add(inRoot("profile/Settings.ini"), "new settings") &&
                           group.add(inRoot("profile/CartGroups.ini"), "new groups") &&
                           group.commit();
        error = group.errorString();
        return saved;
    }

private:
    const QString m_earlierRoot = DataRoot::root();
    QTemporaryDir m_root;
    QTemporaryDir m_outside;
};

struct Standing {
    const char* what;
    std::function<void(const QString& key, const OwnRoot& root)> put;
    const char* said;
};

// The bytes of every file outside the root, by name.
QMap<QString, QByteArray> contentsOutside(const OwnRoot& root) {
    QMap<QString, QByteArray> contents;
    for (const QString& name : root.outsideFiles())
        contents.insert(name, TestFiles::read(root.outside(name)));
    return contents;
}

// What stands at the name, as lstat sees it.
QByteArray standingAt(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QByteArray::number(qulonglong(status.st_ino)) + ' ' +
           QByteArray::number(status.st_mode) + ' ' + QByteArray::number(qlonglong(status.st_size));
}

QByteArray signedWith(const QByteArray& key, const QByteArray& text) {
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

// A key put in place by rename, as a restore of the data root or a copy puts it.
void putKeyInPlace(const QByteArray& key) {
    const QString restored = RecordKey::keyFile() + ".restored";
    TestFiles::write(restored, key);
    ASSERT_TRUE(QFile::setPermissions(restored, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_EQ(::rename(QFile::encodeName(restored).constData(),
                       QFile::encodeName(RecordKey::keyFile()).constData()),
              0);
}

TEST(RecordKey, AnythingButAPlainFileAtItsNameIsRefusedAndNothingItNamesIsWritten) {
    const Standing standing[] = {
        {"a link to a short file outside the root",
         [](const QString& key, const OwnRoot& root) {
             TestFiles::write(root.outside("notes.txt"), "fifteen bytes!\n");
             ASSERT_TRUE(QFile::link(root.outside("notes.txt"), key));
         },
         "a link stands at its name"},
        {"a link to nothing, in a folder that is not there",
         [](const QString& key, const OwnRoot& root) {
             ASSERT_TRUE(QFile::link(root.outside("made/by/the/key"), key));
         },
         "a link stands at its name"},
        {"a folder", [](const QString& key, const OwnRoot&) { ASSERT_TRUE(QDir().mkpath(key)); },
         "something other than a plain file stands at its name"},
        {"a pipe",
         [](const QString& key, const OwnRoot&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(key).constData(), 0600), 0);
         },
         "something other than a plain file stands at its name"},
        // A short one would be made anew, a whole one signed with: neither is the key's own.
        {"a second name of a short file outside the root",
         [](const QString& key, const OwnRoot& root) {
             TestFiles::write(root.outside("notes.txt"), "fourteen bytes");
             ASSERT_EQ(::link(QFile::encodeName(root.outside("notes.txt")).constData(),
                              QFile::encodeName(key).constData()),
                       0);
         },
         "the file at its name has other names too (a hard link)"},
        {"a second name of a file of a key's length outside the root",
         [](const QString& key, const OwnRoot& root) {
             TestFiles::write(root.outside("shared.bin"), QByteArray(40, 's'));
             ASSERT_EQ(::link(QFile::encodeName(root.outside("shared.bin")).constData(),
                              QFile::encodeName(key).constData()),
                       0);
         },
         "the file at its name has other names too (a hard link)"},
    };
    for (const Standing& each : standing) {
        SCOPED_TRACE(each.what);
        const OwnRoot root;
        each.put(RecordKey::keyFile(), root);
        const QMap<QString, QByteArray> outsideBefore = contentsOutside(root);
        const QByteArray standingBefore = standingAt(RecordKey::keyFile());

        QString why;
        EXPECT_FALSE(RecordKey::sign("body", &why));
        EXPECT_TRUE(why.contains(RecordKey::keyFile())) << why.toStdString();
        EXPECT_TRUE(why.contains(each.said)) << why.toStdString();

        QString error;
        EXPECT_FALSE(root.saveGroup(error));
        EXPECT_TRUE(error.contains("Cannot sign the record")) << error.toStdString();
        EXPECT_EQ(TestFiles::read(root.inRoot("profile/Settings.ini")), "old settings");
        EXPECT_EQ(TestFiles::read(root.inRoot("profile/CartGroups.ini")), "old groups");

        // A start that finds a file named like a record checks its signature.
        const QString record = WriterFiles::recordName(root.inRoot("logs"));
        const QString log = root.inRoot("logs/AD261213.log");
        TestFiles::write(
            record, "tavrin file group 3\nprimary " + QFile::encodeName(record) + " -\nfile " +
                        QFile::encodeName(log) + ' ' +
                        QFile::encodeName(WriterFiles::besideName(log, WriterFiles::Kind::New)) +
                        " - 1:2:3:4:5:6 - -\nsigned 00\nend\n");
        const ReportedLines reported;
        WriterLeftovers::clearIn(root.inRoot("logs"));
        EXPECT_TRUE(reported.text().contains("its signature cannot be checked"))
            << reported.text().toStdString();

        EXPECT_EQ(contentsOutside(root), outsideBefore);
        EXPECT_EQ(standingAt(RecordKey::keyFile()), standingBefore);
        EXPECT_EQ(StoppedSave::leftIn({root.inRoot("")}), QStringList());
    }
}

// A key that the user may read and not write, as a careful administrator leaves it, signs: it is
// read, not made anew, and it stays as it was.
TEST(RecordKey, AKeyTheUserMayOnlyReadSignsAndStaysAsItWas) {
    const OwnRoot root;
    const QByteArray key(32, 'k');
    TestFiles::write(RecordKey::keyFile(), key);
    ASSERT_TRUE(QFile::setPermissions(RecordKey::keyFile(), QFile::ReadOwner));
    const QByteArray stamp = TestFiles::stamp(RecordKey::keyFile());

    QString error;
    EXPECT_TRUE(root.saveGroup(error)) << error.toStdString();
    EXPECT_EQ(TestFiles::read(root.inRoot("profile/Settings.ini")), "new settings");
    EXPECT_EQ(TestFiles::read(RecordKey::keyFile()), key);
    EXPECT_EQ(TestFiles::stamp(RecordKey::keyFile()), stamp);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(RecordKey::keyFile()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0400u);
    EXPECT_EQ(StoppedSave::leftIn({root.inRoot("profile")}), QStringList());
}

// A key cut short (by a writer that wrote it in place and was stopped) is made anew as a file of
// its own put in place by rename: the short file keeps its bytes, and what a make stopped before
// its rename left beside it goes.
TEST(RecordKey, AKeyCutShortIsMadeAnewByRenameNeverWrittenInto) {
    const OwnRoot root;
    TestFiles::write(RecordKey::keyFile(), "ten bytes!");
    const QString stoppedMake =
        WriterFiles::besideName(RecordKey::keyFile(), WriterFiles::Kind::New);
    TestFiles::write(stoppedMake, QByteArray(32, 'm'));
    const int shortKey = ::open(QFile::encodeName(RecordKey::keyFile()).constData(), O_RDONLY);
    ASSERT_GE(shortKey, 0);

    QString why;
    const std::optional<QByteArray> signature = RecordKey::sign("body", &why);
    ASSERT_TRUE(signature) << why.toStdString();
    const QByteArray key = TestFiles::read(RecordKey::keyFile());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(*signature, signedWith(key, "body"));
    char held[16] = {};
    EXPECT_EQ(::pread(shortKey, held, sizeof held, 0), 10);
    EXPECT_EQ(QByteArray(held, 10), "ten bytes!");
    struct stat was {};
    struct stat now {};
    ASSERT_EQ(::fstat(shortKey, &was), 0);
    ASSERT_EQ(::stat(QFile::encodeName(RecordKey::keyFile()).constData(), &now), 0);
    EXPECT_NE(was.st_ino, now.st_ino);
    EXPECT_EQ(now.st_mode & 07777, 0600u);
    ::close(shortKey);
    EXPECT_FALSE(QFileInfo::exists(stoppedMake));
    EXPECT_EQ(StoppedSave::leftIn({root.inRoot("")}), QStringList());
}

// Programs that find no key, or one cut short, and sign at once make one key between them: every
// signature is made with the key that stays.
TEST(RecordKey, ProgramsMakingTheKeyAtOnceAgreeOnOne) {
    constexpr int kPrograms = 8;
    for (const bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "a key cut short" : "no key");
        const OwnRoot root;
        if (cutShort)
            TestFiles::write(RecordKey::keyFile(), "short");
        const std::vector<bool> signedAll = ProcessesAtOnce::Run(kPrograms, [&](int program) {
            const std::optional<QByteArray> signature = RecordKey::sign("body");
            if (signature)
                TestFiles::write(root.inRoot("signature" + QString::number(program)), *signature);
            return signature.has_value();
        });
        const QByteArray key = TestFiles::read(RecordKey::keyFile());
        ASSERT_EQ(key.size(), 32);
        for (int program = 0; program < kPrograms; ++program) {
            EXPECT_TRUE(signedAll[size_t(program)]) << program;
            EXPECT_EQ(TestFiles::read(root.inRoot("signature" + QString::number(program))),
                      signedWith(key, "body"))
                << program;
        }
        EXPECT_EQ(StoppedSave::leftIn({root.inRoot("")}), QStringList());
    }
}

// The key put in place anew while a program runs (the data root restored): the program signs
// with it from then on, so that a save it stops afterwards, at whatever step, is made whole by
// the next start, which reads that key.
TEST(RecordKey, AKeyReplacedWhileTheProgramRunsSignsFromThenOn) {
    {
        const OwnRoot root;
        putKeyInPlace(QByteArray(32, 'a'));
        ASSERT_EQ(RecordKey::sign("body"), signedWith(QByteArray(32, 'a'), "body"));
        putKeyInPlace(QByteArray(32, 'b'));
        EXPECT_EQ(RecordKey::sign("body"), signedWith(QByteArray(32, 'b'), "body"));
    }
    // A root of its own, which this process reads no key of until its next start.
    const OwnRoot root;
    const QString settings = root.inRoot("profile/Settings.ini");
    const QString groups = root.inRoot("profile/CartGroups.ini");
    const auto contents = [&] {
        return TestFiles::read(settings) + " / " + TestFiles::read(groups);
    };
    char restored = 'c';
    const int steps = StoppedSave::atEveryStep(
        [&] {
            TestFiles::write(settings, "old settings");
            TestFiles::write(groups, "old groups");
            ++restored; // another key at every round, as the next start reads it
        },
        [&] {
            // The program has signed with the key it found at its start.
            if (!RecordKey::sign("at the start"))
                return false;
            putKeyInPlace(QByteArray(32, restored));
            FileReplacement group;
            return group.add(settings, "new settings") && group.add(groups, "new groups") &&
                   group.commit();
        },
        [&](const StoppedSave::Stop& stop) {
            SCOPED_TRACE(stop.step.toStdString());
            WriterLeftovers::clearIn(root.inRoot("profile"));
            EXPECT_TRUE(contents() == "old settings / old groups" ||
                        contents() == "new settings / new groups")
                << contents().toStdString();
            EXPECT_EQ(StoppedSave::leftIn({root.inRoot("profile")}), QStringList());
        });
    EXPECT_GT(steps, 4);
}

} // namespace RecordKeyTest
