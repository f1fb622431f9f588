// A process that imports into a cart is killed (SIGKILL) at random moments of its imports: the
// catalogue must always name audio that exists, and the next start must leave no copy behind.
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "ProcessSignal.h"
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

TEST(CartImportKill, AKilledImportLeavesTheCartWithAudioAndNoCopies) {
    const QString folder = DataRoot::root() + "/Store";
    const QString wav = AudioTestFiles::WriteWav(DataRoot::root() + "/in/take.wav", 0.5);
    const QString aiff = AudioTestFiles::WriteWav(DataRoot::root() + "/in/take.aiff", 0.7);
    QRandomGenerator random(20261213);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess worker;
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
        EXPECT_TRUE(store.GetItem("0001")) << "the catalogue names the cart";
        const QStringList copies = QDir(folder).entryList(
            {"*.part", ".import-*", "*.new-*", "*.old-*"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(copies.isEmpty()) << copies.join(',').toStdString();
    }
}

} // namespace
