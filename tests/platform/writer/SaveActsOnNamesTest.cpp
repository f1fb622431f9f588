// A save acts on the names it was given: it replaces, renames or removes a name itself, and what a
// link at that name leads to (another program's file, another cart's audio, a file outside the
// data root) keeps every byte, however the save ends and whatever the next start makes of it.
#include "FileGroupCommit.h"
#include "FileGroupRecord.h"
#include "FileReplacement.h"
#include "HardLinksRefused.h"
#include "ReportedLines.h"
#include "StoppedSave.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace SaveActsOnNamesTest {

QString folder() {
    return TestEnvironment::dataRoot() + "/store";
}

QString pathOf(const QString& name) {
    return folder() + '/' + name;
}

// Where a link in the folder leads: beside it, to another folder of the data root, or out of it.
enum class LeadsTo { SameFolder, OtherFolder, OutsideTheRoot };

struct Place {
    const char* name;
    LeadsTo leadsTo;
};

constexpr Place kPlaces[] = {{"ToAFileBesideIt", LeadsTo::SameFolder},
                             {"ToAnotherFolder", LeadsTo::OtherFolder},
                             {"OutOfTheDataRoot", LeadsTo::OutsideTheRoot}};

// A folder of the program's with two links in it and a plain file, and the files the links lead
// to: the "audio" link is replaced by the save, the "old" link dropped by it.
class Linked {
public:
    explicit Linked(LeadsTo leadsTo) {
        const QString elsewhere = leadsTo == LeadsTo::SameFolder ? folder()
                                  : leadsTo == LeadsTo::OtherFolder
                                      ? TestEnvironment::dataRoot() + "/library"
                                      : m_outside.path();
        m_replacedLeadsTo = elsewhere + "/take.wav";
        m_droppedLeadsTo = elsewhere + "/other take.wav";
        QDir().mkpath(folder());
        WriterLeftovers::clearIn(folder()); // the program's own
    }

    QString replaced() const { return pathOf("0001.wav"); }
    QString dropped() const { return pathOf("0002.aiff"); }
    QString plain() const { return pathOf("Carts.ini"); }

    void prepare() const {
        for (const QString& name : {replaced(), dropped(), plain()})
            QFile::remove(name);
        TestFiles::write(m_replacedLeadsTo, "the library's take");
        TestFiles::write(m_droppedLeadsTo, "another take");
        TestFiles::write(plain(), "old catalogue");
        ASSERT_TRUE(QFile::link(m_replacedLeadsTo, replaced()));
        ASSERT_TRUE(QFile::link(m_droppedLeadsTo, dropped()));
    }
    bool save() const {
        FileReplacement save;
        save.dropOnCommit(dropped());
        return save.add(replaced(), "new audio") && save.add(plain(), "new catalogue") &&
               save.commit();
    }
    bool isOld() const {
        return QFileInfo(replaced()).symLinkTarget() == m_replacedLeadsTo &&
               QFileInfo(dropped()).symLinkTarget() == m_droppedLeadsTo &&
               TestFiles::read(plain()) == "old catalogue";
    }
    bool isNew() const {
        return !QFileInfo(replaced()).isSymLink() && TestFiles::read(replaced()) == "new audio" &&
               !QFileInfo(dropped()).isSymLink() && !QFileInfo::exists(dropped()) &&
               TestFiles::read(plain()) == "new catalogue";
    }
    // What the links led to, byte for byte.
    void expectWhatTheyLedToUntouched() const {
        EXPECT_EQ(TestFiles::read(m_replacedLeadsTo), "the library's take");
        EXPECT_EQ(TestFiles::read(m_droppedLeadsTo), "another take");
        EXPECT_FALSE(QFileInfo(m_replacedLeadsTo).isSymLink());
    }
    QStringList folders() const {
        QStringList all{folder()};
        if (QFileInfo(m_replacedLeadsTo).path() != folder())
            all.append(QFileInfo(m_replacedLeadsTo).path());
        return all;
    }
    QString state() const {
        const auto one = [](const QString& path) {
            const QFileInfo info(path);
            return info.isSymLink() ? "link to " + info.symLinkTarget()
                                    : QString::fromUtf8(TestFiles::read(path));
        };
        return one(replaced()) + " | " + one(dropped()) + " | " + one(plain());
    }

private:
    QTemporaryDir m_outside; // beside the data root, not in it
    QString m_replacedLeadsTo;
    QString m_droppedLeadsTo;
};

void PrintTo(const Place& place, std::ostream* out) {
    *out << place.name;
}

class SaveActsOnNames : public testing::TestWithParam<Place> {};

// A link at a name the save replaces gives way to the new file; a link at a name it drops goes;
// neither file they led to changes, alone or in a group, with hard links or without.
TEST_P(SaveActsOnNames, ALinkAtTheNameGoesAndWhatItLedToKeepsItsBytes) {
    const Linked linked(GetParam().leadsTo);
    linked.prepare();
    ASSERT_TRUE(FileReplacement::write(linked.replaced(), "new audio"));
    EXPECT_FALSE(QFileInfo(linked.replaced()).isSymLink());
    EXPECT_EQ(TestFiles::read(linked.replaced()), "new audio");
    linked.expectWhatTheyLedToUntouched();
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "with hard links" : "without hard links");
        const std::optional<HardLinksRefused> noLinks =
            hardLinks ? std::nullopt : std::make_optional<HardLinksRefused>();
        linked.prepare();
        ASSERT_TRUE(linked.save());
        EXPECT_TRUE(linked.isNew()) << linked.state().toStdString();
        linked.expectWhatTheyLedToUntouched();
        EXPECT_EQ(StoppedSave::leftIn(linked.folders()), QStringList());
    }
}

// The same save killed after each of its steps, with and without hard links: after the next
// start every name stands as it was (the links as links) or as the save leaves it, nothing the
// links led to changed, and nothing of the writer's is left, the links it kept aside included.
TEST_P(SaveActsOnNames, KilledAtAnyStepItIsWholeAndWhatTheLinksLedToKeepsItsBytes) {
    const Linked linked(GetParam().leadsTo);
    bool sawOld = false;
    bool sawNew = false;
    const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
        [&] { linked.prepare(); }, [&] { return linked.save(); },
        [&](const StoppedSave::Stop& stop) {
            const ReportedLines reported;
            WriterLeftovers::clearIn(folder());
            EXPECT_TRUE(linked.isOld() || linked.isNew()) << linked.state().toStdString() << '\n'
                                                          << reported.text().toStdString();
            EXPECT_TRUE(stop.stopped || (stop.saved && linked.isNew()));
            linked.expectWhatTheyLedToUntouched();
            EXPECT_EQ(StoppedSave::leftIn(linked.folders()), QStringList())
                << reported.text().toStdString();
            sawOld = sawOld || linked.isOld();
            sawNew = sawNew || linked.isNew();
        });
    EXPECT_GE(steps, 8);
    EXPECT_TRUE(sawOld && sawNew) << "the steps cover both sides of the save";
}

// The next start's recovery of such a save, itself killed at any of its steps or refused any of
// its renames (the link it kept aside put back in the name's place): the record stays until
// every name is old or new, and nothing the links led to changes.
TEST_P(SaveActsOnNames, ARecoveryKilledOrRefusedAtAnyStepPutsTheLinkBackOrFinishes) {
    const Linked linked(GetParam().leadsTo);
    const int steps = StoppedSave::atEveryStepOfSaveAndRecovery(
        [&] { linked.prepare(); }, [&] { return linked.save(); },
        [&] { WriterLeftovers::clearIn(folder()); },
        [&] {
            linked.expectWhatTheyLedToUntouched();
            return linked.isOld() || linked.isNew();
        },
        linked.folders());
    EXPECT_GE(steps, 8);
}

INSTANTIATE_TEST_SUITE_P(Links, SaveActsOnNames, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<Place>& info) {
                             return std::string(info.param.name);
                         });

// A drop the save cannot stand for is refused when it is asked for: the save replaces nothing,
// removes nothing and leaves nothing beside its files.
struct Refused {
    const char* name;
    std::function<QString(const QString& other)> drop; // set up, given a folder of no file saved
    const char* why;
};

void PrintTo(const Refused& refused, std::ostream* out) {
    *out << refused.name;
}

class RefusedDrop : public testing::TestWithParam<Refused> {};

TEST_P(RefusedDrop, TheSaveChangesNothing) {
    const QString other = TestEnvironment::dataRoot() + "/elsewhere";
    TestFiles::write(pathOf("Carts.ini"), "old catalogue");
    TestFiles::write(other + "/0001.wav", "another folder's audio");
    const QString drop = GetParam().drop(other);
    FileReplacement save;
    ASSERT_TRUE(save.add(pathOf("Carts.ini"), "new catalogue"));
    save.dropOnCommit(drop);
    EXPECT_FALSE(save.commit());
    EXPECT_TRUE(save.errorString().contains(GetParam().why)) << save.errorString().toStdString();
    EXPECT_TRUE(save.errorString().contains(drop)) << save.errorString().toStdString();
    EXPECT_EQ(TestFiles::read(pathOf("Carts.ini")), "old catalogue");
    EXPECT_EQ(TestFiles::read(other + "/0001.wav"), "another folder's audio");
    EXPECT_TRUE(QFileInfo::exists(drop) || QFileInfo(drop).isSymLink());
    EXPECT_EQ(StoppedSave::leftIn({folder(), other}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Drops, RefusedDrop,
    testing::Values(Refused{"InAnotherFolder",
                            [](const QString& other) { return other + "/0001.wav"; },
                            "it lies in no folder of the files the save replaces"},
                    Refused{"ALinkFromAnotherFolderIntoTheSavesOwn",
                            [](const QString& other) {
                                TestFiles::write(pathOf("0002.wav"), "the store's audio");
                                QFile::link(pathOf("0002.wav"), other + "/0002.wav");
                                return other + "/0002.wav";
                            },
                            "it lies in no folder of the files the save replaces"},
                    Refused{"AFileTheSaveReplaces",
                            [](const QString&) { return pathOf("Carts.ini"); },
                            "it is a file the save replaces"},
                    Refused{"AFolder",
                            [](const QString&) {
                                QDir().mkpath(pathOf("0003.wav"));
                                return pathOf("0003.wav");
                            },
                            "it is no file"}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// A drop with no file replaced beside it: no group, and nothing removed.
TEST(DropOnCommit, WithNoFileReplacedBesideItNothingIsRemoved) {
    TestFiles::write(pathOf("0001.wav"), "audio");
    FileReplacement save;
    save.dropOnCommit(pathOf("0001.wav"));
    EXPECT_FALSE(save.commit());
    EXPECT_TRUE(save.errorString().contains("replaces no file beside it"))
        << save.errorString().toStdString();
    EXPECT_EQ(TestFiles::read(pathOf("0001.wav")), "audio");
}

// A save stopped before this writer named drops by their names: its record names the drop by
// where the link at the name led, here out of the group's folders, which the start before this
// one refused for good. The next start makes the save whole and removes nothing the link led to.
TEST(EarlierRecord, ADropWhereALinkLedIsFinishedAndThatFileKept) {
    const Linked linked(LeadsTo::OtherFolder);
    const QString library = TestEnvironment::dataRoot() + "/library/other take.wav";
    StoppedSave::Stop stop;
    for (int step = 1; step < 20 && !stop.step.startsWith("replaced"); ++step) {
        linked.prepare();
        stop = StoppedSave::run(step, [&] { return linked.save(); });
        ASSERT_TRUE(stop.stopped);
        if (!stop.step.startsWith("replaced"))
            WriterLeftovers::clearIn(folder());
    }
    // The record as the earlier writer wrote it: the drop where the link led.
    QStringList records;
    for (const QString& path : StoppedSave::leftIn({folder()})) {
        if (WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group)
            records.append(path);
    }
    ASSERT_EQ(records.size(), 1);
    std::optional<FileGroupRecord> record = FileGroupRecord::read(records.front()).record;
    ASSERT_TRUE(record && record->dropped.size() == 1);
    record->dropped.front() = {library, *FileGroupRecord::Made::at(library), false};
    TestFiles::write(records.front(), record->text());
    ASSERT_TRUE(FileGroupRecord::read(records.front()).record);

    const ReportedLines reported;
    WriterLeftovers::clearIn(folder());
    EXPECT_EQ(TestFiles::read(linked.replaced()), "new audio") << reported.text().toStdString();
    EXPECT_EQ(TestFiles::read(linked.plain()), "new catalogue");
    linked.expectWhatTheyLedToUntouched();
    EXPECT_TRUE(reported.text().contains("'" + library + "' is left as it is"))
        << reported.text().toStdString();
    EXPECT_EQ(StoppedSave::leftIn(linked.folders()), QStringList())
        << reported.text().toStdString();
}

} // namespace SaveActsOnNamesTest
