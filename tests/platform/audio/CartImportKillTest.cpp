// A process that imports into a cart is killed (SIGKILL) at random moments of its imports, and
// after each step of an import: the catalogue must always name audio that exists, the cart's
// audio and record go in together, and the next start must leave no copy behind, nor the cart's
// audio of the format it had before.
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "ForeignFiles.h"
#include "PrivateProfile.h"
#include "ProcessSignal.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "cCartStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kRounds = 25;
constexpr int kWaitMs = 20000;

// The audio files of cart 0001 in the store's folder.
QStringList cartAudioIn(const QString& folder) {
    return QDir(folder).entryList({"0001.*"}, QDir::Files, QDir::Name);
}

TEST(CartImportKill, AKilledImportLeavesTheCartWithAudioAndNoCopies) {
    const QString folder = DataRoot::root() + "/Store";
    const QString wav = AudioTestFiles::WriteWav(DataRoot::root() + "/in/take.wav", 0.5);
    const QString aiff = AudioTestFiles::WriteWav(DataRoot::root() + "/in/take.aiff", 0.7);
    QRandomGenerator random(20261213);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess worker;
        // On the test's data root, as the program that would start next: one installation.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(DataRoot::kEnvironmentVariable, DataRoot::root());
        worker.setProcessEnvironment(environment);
        worker.start(QStringLiteral(CART_IMPORT_WORKER), {folder, wav, aiff});
        ASSERT_TRUE(worker.waitForStarted(kWaitMs));
        // At least one import whole, then a kill somewhere inside a later one.
        ASSERT_TRUE(worker.waitForReadyRead(kWaitMs)) << worker.readAllStandardError().data();
        QThread::usleep(random.bounded(20000));
        ASSERT_TRUE(ProcessSignal::Send(worker, SIGKILL))
            << ProcessSignal::EndedEarly(worker).toStdString();
        ASSERT_TRUE(worker.waitForFinished(kWaitMs));

        cCartStore store(folder); // the next start
        const QString audio = store.CartFileName("0001");
        EXPECT_TRUE(QFileInfo::exists(audio)) << audio.toStdString();
        EXPECT_EQ(cartAudioIn(folder), QStringList{QFileInfo(audio).fileName()});
        EXPECT_TRUE(store.GetItem("0001")) << "the catalogue names the cart";
        EXPECT_EQ(StoppedSave::leftIn({folder}), QStringList());
    }
}

// A cart whose audio changes format (WAV to AIFF): a kill after any step of the import, with or
// without hard links, leaves after the next start the old audio and record or the new ones, and
// never the audio of the other format beside them.
TEST(CartImportKill, AFormatChangeKilledAtAnyStepLeavesTheAudioTheCatalogueNamesAlone) {
    const QString folder = DataRoot::root() + "/Store";
    const QString wav = AudioTestFiles::WriteWav(DataRoot::root() + "/in/take.wav", 0.5);
    const QString aiff = AudioTestFiles::WriteWav(DataRoot::root() + "/in/take.aiff", 0.7);
    bool sawOld = false;
    bool sawNew = false;
    const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
        [&] {
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(cCartStore(folder).ImportFile("0001", wav));
        },
        [&] { return cCartStore(folder).ImportFile("0001", aiff); },
        [&](const StoppedSave::Stop& stop) {
            const cCartStore nextStart(folder);
            const QString named = QFileInfo(nextStart.CartFileName("0001")).fileName();
            EXPECT_TRUE(named == "0001.wav" || named == "0001.aiff") << named.toStdString();
            EXPECT_EQ(cartAudioIn(folder), QStringList{named});
            EXPECT_TRUE(stop.stopped || (stop.saved && named == "0001.aiff"));
            EXPECT_EQ(StoppedSave::leftIn({folder}), QStringList());
            sawOld = sawOld || named == "0001.wav";
            sawNew = sawNew || named == "0001.aiff";
        });
    EXPECT_GE(steps, 6);
    EXPECT_TRUE(sawOld && sawNew) << "the steps cover both sides of the import";
}

// A cart 0001 with old audio and title, and a package that brings new ones.
class CartPackageImport : public testing::Test {
protected:
    void SetUp() override {
        cCartStore store(folder());
        const QString take = AudioTestFiles::WriteWav(DataRoot::root() + "/in/new.wav", 0.3);
        ASSERT_TRUE(store.ImportFile("0002", take));
        ASSERT_TRUE(
            PrivateProfile::writeString("0002", "Title", "New take", folder() + "/Carts.ini"));
        QDir().mkpath(QFileInfo(package).path());
        ASSERT_TRUE(store.ExportPackage("0002", package));
        newAudio = TestFiles::read(store.CartFileName("0002"));
        const QString old = AudioTestFiles::WriteWav(DataRoot::root() + "/in/old.wav", 0.2);
        ASSERT_TRUE(store.ImportFile("0001", old));
        ASSERT_TRUE(
            PrivateProfile::writeString("0001", "Title", "Old take", folder() + "/Carts.ini"));
        oldAudio = TestFiles::read(store.CartFileName("0001"));
        oldCatalogue = TestFiles::read(folder() + "/Carts.ini");
    }
    void prepare() const {
        TestFiles::write(audio(), oldAudio);
        TestFiles::write(folder() + "/Carts.ini", oldCatalogue);
    }
    bool import() const { return cCartStore(folder()).ImportPackage("0001", package); }
    QString title() const {
        return PrivateProfile::readString("0001", "Title", "", folder() + "/Carts.ini");
    }
    bool isOld() const { return TestFiles::read(audio()) == oldAudio && title() == "Old take"; }
    bool isNew() const { return TestFiles::read(audio()) == newAudio && title() == "New take"; }

    // The store as the data root reaches it now.
    static QString folder() { return DataRoot::root() + "/Store"; }
    static QString audio() { return folder() + "/0001.wav"; }
    const QString package = DataRoot::root() + "/in/new take.zip";
    QByteArray oldAudio;
    QByteArray oldCatalogue;
    QByteArray newAudio;
};

// A package imported over a cart, killed after each step of putting the audio and the record
// in place, with or without hard links: after the next start the cart has its old audio and
// record or its new ones, never one of each.
TEST_F(CartPackageImport, AnImportKilledAtAnyStepLeavesTheOldCartOrTheNewOne) {
    const ForeignFiles foreign({folder()});
    const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
        [&] { prepare(); }, [&] { return import(); },
        [&](const StoppedSave::Stop& stop) {
            const cCartStore nextStart(folder());
            EXPECT_TRUE(isOld() || isNew()) << title().toStdString();
            EXPECT_TRUE(stop.stopped || (stop.saved && isNew()));
            EXPECT_EQ(StoppedSave::leftIn({folder()}), QStringList());
        });
    EXPECT_GE(steps, 6);
    foreign.expectUntouched();
}

// The next start's recovery of such an import, itself killed at any of its steps or refused any
// of its renames: the record stays until the cart is wholly old or wholly new.
TEST_F(CartPackageImport, ARecoveryKilledOrRefusedAtAnyStepLeavesTheOldCartOrTheNewOne) {
    const int steps = StoppedSave::atEveryStepOfSaveAndRecovery(
        [&] { prepare(); }, [&] { return import(); }, [&] { const cCartStore nextStart(folder()); },
        [&] { return isOld() || isNew(); }, {folder()});
    EXPECT_GE(steps, 6);
}

// The same import with the store reached through a link to the data root, or a bind mount of it,
// and the next start's by its real path, and the other way round, and the next start once the
// root moved; and with the store away at the first start.
TEST_F(CartPackageImport,
       AnImportKilledAtAnyStepLeavesTheOldCartOrTheNewOneHoweverTheStoreIsReached) {
    const int steps = StoppedSave::atEveryStepByEveryPath(
        {[&] { prepare(); }, [&] { return import(); },
         [&] { const cCartStore nextStart(folder()); }, [&] { return isOld(); },
         [&] { return isNew(); }, [] { return QStringList{folder()}; }});
    EXPECT_GE(steps, 6);
}

} // namespace
