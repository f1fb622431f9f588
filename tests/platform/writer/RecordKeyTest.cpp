// The key that signs the records of files replaced together is read and made only as a plain
// file at its own name: whatever else stands there is refused and said, and nothing it names is
// written; a key the user may only read still signs.
#include "RecordKey.h"
#include "DataRoot.h"
#include "FileReplacement.h"
#include "ReportedLines.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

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
};

TEST(RecordKey, AnythingButAPlainFileAtItsNameIsRefusedAndNothingItNamesIsWritten) {
    const Standing standing[] = {
        {"a link to a short file outside the root",
         [](const QString& key, const OwnRoot& root) {
             TestFiles::write(root.outside("notes.txt"), "fifteen bytes!\n");
             ASSERT_TRUE(QFile::link(root.outside("notes.txt"), key));
         }},
        {"a link to nothing, in a folder that is not there",
         [](const QString& key, const OwnRoot& root) {
             ASSERT_TRUE(QFile::link(root.outside("made/by/the/key"), key));
         }},
        {"a folder", [](const QString& key, const OwnRoot&) { ASSERT_TRUE(QDir().mkpath(key)); }},
        {"a pipe",
         [](const QString& key, const OwnRoot&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(key).constData(), 0600), 0);
         }},
    };
    for (const Standing& each : standing) {
        SCOPED_TRACE(each.what);
        const OwnRoot root;
        each.put(RecordKey::keyFile(), root);
        const QStringList outsideBefore = root.outsideFiles();

        QString why;
        EXPECT_FALSE(RecordKey::sign("body", &why));
        EXPECT_TRUE(why.contains(RecordKey::keyFile())) << why.toStdString();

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

        EXPECT_EQ(root.outsideFiles(), outsideBefore);
        if (QFileInfo::exists(root.outside("notes.txt"))) {
            EXPECT_EQ(TestFiles::read(root.outside("notes.txt")), "fifteen bytes!\n");
        }
        EXPECT_TRUE(QFileInfo(RecordKey::keyFile()).isSymLink() ||
                    !QFileInfo(RecordKey::keyFile()).isFile());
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

} // namespace RecordKeyTest
