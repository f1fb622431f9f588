/*
 * Tests desktop helpers in bwGeneral: probing for a shared library, the composition switch when
 * its library is absent, completing browse flags, stripping a trailing separator, and enabling a
 * combo box. The folder browser is driven through browseWith, which polls on a timer for the modal
 * file dialog, acts on it, and returns what BrowseForFolder gave back. A typed folder that does
 * not exist leads to a Yes/No question answered by TestEnvironment; Yes creates the folder, while
 * No, or a folder that cannot be made, keeps the dialog open.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "bwGeneral.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(IsDllAvailable, LoadsAndReleasesRealLibrariesOnly) {
    // A library present on the test system loads, while an unknown name and an empty name do not.
    EXPECT_TRUE(bwGeneral::IsDllAvailable("libc.so.6"));
    EXPECT_FALSE(bwGeneral::IsDllAvailable("no-such-library-anywhere"));
    EXPECT_FALSE(bwGeneral::IsDllAvailable(""));
}

TEST(DesktopComposition, WithoutTheCompositionLibraryItIsOffAndDisablingSucceeds) {
    // With the composition library absent, composition reports off and disabling it still reports
    // success.
    EXPECT_FALSE(bwGeneral::IsAeroRunning());
    EXPECT_TRUE(bwGeneral::DisableAero());
}

struct FlagsCase {
    int given;
    int opened;
};

void PrintTo(const FlagsCase& c, std::ostream* out) {
    *out << "flags " << c.given;
}

class BrowseFlags : public testing::TestWithParam<FlagsCase> {};

TEST_P(BrowseFlags, AreCompletedBeforeTheDialogOpens) {
    // In each case the lowest bit is added and the given bits are kept; 0x10 also brings 0x20, and
    // -1 gives the fixed value 0x71.
    EXPECT_EQ(bwGeneral::EffectiveBrowseFlags(GetParam().given), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowseFlags,
                         testing::Values(FlagsCase{-1, 0x71}, FlagsCase{0x10, 0x31},
                                         FlagsCase{0, 0x1}, FlagsCase{0x40, 0x41},
                                         FlagsCase{0x1, 0x1}));

TEST(FolderWithoutTrailingSeparator, NeverEndsInASeparator) {
    // A drive root loses its backslash, but "/" stays, since stripping it would leave nothing.
    EXPECT_EQ(bwGeneral::FolderWithoutTrailingSeparator("D:\\"), "D:");
    EXPECT_EQ(bwGeneral::FolderWithoutTrailingSeparator("D:\\Logs"), "D:\\Logs");
    EXPECT_EQ(bwGeneral::FolderWithoutTrailingSeparator("/data/logs/"), "/data/logs");
    EXPECT_EQ(bwGeneral::FolderWithoutTrailingSeparator("/"), "/");
}

// Runs the action on the folder dialog once it is open, then gives back what the call returned.
QString browseWith(const std::function<void(QFileDialog*)>& action, const QString& initial) {
    // Polls every 20 ms and stops before acting, so the action runs on the dialog only once.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            action(dialog);
        }
    });
    poll.start();
    QTimer guard; // a dialog that never shows must not hang the test
    guard.setSingleShot(true);
    // Closes whatever modal is still open after 20 seconds, so BrowseForFolder returns.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(20000);
    // BrowseForFolder runs its own modal loop, and both timers fire inside it.
    return bwGeneral::BrowseForFolder(nullptr, "Choose the log folder", initial);
}

void typeAndAccept(QFileDialog* dialog, const QString& text) {
    // The named line edit belongs to Qt's own file dialog; the ASSERT returns from this helper
    // only, leaving the dialog to the guard timer.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    // Calls accept directly so the dialog's own accept runs, with whatever check it makes on the
    // typed folder.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

TEST(BrowseForFolder, GivesTheChosenFolderAndEmptyWhenCancelled) {
    const QString root = TestEnvironment::dataRoot();
    QDir().mkpath(root + "/Logs");
    // The trailing slash typed is stripped from the folder returned.
    EXPECT_EQ(browseWith([&](QFileDialog* d) { typeAndAccept(d, root + "/Logs/"); }, root),
              root + "/Logs");
    EXPECT_EQ(browseWith([](QFileDialog* d) { d->reject(); }, root), "");
}

TEST(BrowseForFolder, OffersToCreateATypedFolderThatDoesNotExist) {
    const QString root = TestEnvironment::dataRoot();
    const QString wanted = root + "/New Logs";
    // A Yes answer creates the typed folder and returns it, after one Yes/No question.
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Yes);
    EXPECT_EQ(browseWith([&](QFileDialog* d) { typeAndAccept(d, wanted); }, root), wanted);
    EXPECT_TRUE(QDir(wanted).exists());
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    const MessageBox::Request& box = TestEnvironment::shownMessages().first();
    EXPECT_EQ(box.text, "The folder '" + wanted +
                            "' cannot be found\n\nDo you want it to be created for you?");
    EXPECT_EQ(box.buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(box.icon, MessageBox::Icon::Question);
}

TEST(BrowseForFolder, AnsweringNoKeepsTheDialogOpen) {
    const QString root = TestEnvironment::dataRoot();
    const QString wanted = root + "/Not Wanted";
    TestEnvironment::answerMessagesWith(MessageBox::Answer::No);
    bool stillOpen = false;
    const QString chosen = browseWith(
        [&](QFileDialog* d) {
            typeAndAccept(d, wanted);
            // After a No the dialog is still open, so the action must reject it to end the browse,
            // which then returns an empty string.
            stillOpen = d->isVisible();
            d->reject();
        },
        root);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(chosen, "");
    EXPECT_FALSE(QDir(wanted).exists());
}

TEST(ConfirmTypedFolder, AFolderThatCannotBeCreatedKeepsTheDialogOpen) {
    const QString file = TestEnvironment::dataRoot() + "/plain-file";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Yes);
    // Even with Yes, a path below a plain file cannot be made, so the dialog would stay open.
    EXPECT_FALSE(bwGeneral::ConfirmTypedFolder(file + "/below"));
}

TEST(EnableComboBox, SetsTheStateAndTheBackground) {
    QComboBox list;
    bwGeneral::EnableComboBox(&list, false);
    EXPECT_FALSE(list.isEnabled());
    // The base colour changes with the enabled state.
    const QColor disabledBase = list.palette().color(QPalette::Base);
    bwGeneral::EnableComboBox(&list, true);
    EXPECT_TRUE(list.isEnabled());
    EXPECT_NE(list.palette().color(QPalette::Base), disabledBase);
    // A null combo box is accepted and ignored.
    bwGeneral::EnableComboBox(nullptr, true); // no list: nothing happens
}

} // namespace
