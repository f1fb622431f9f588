// The support file window on two configured splits, a real cart store and play log: what its
// file holds and in which order, the checks before it is made, Stop, the refusal to close while
// it works, and the outcomes of saving and uploading to a local FTP server.
#include "AudioTestFiles.h"
#include "ButtonKeys.h"
#include "DataRoot.h"
#include "FakePlayoutGeneral.h"
#include "LocalFtpServer.h"
#include "ModalDriver.h"
#include "RegistryStore.h"
#include "SplitsFixture.h"
#include "SupportAddress.h"
#include "TestEnvironment.h"
#include "ZipEntries.h"
#include "cPlayoutLogging.h"
#include "frmAbout.h"
#include "frmGoodInputBox.h"
#include "frmSupportContactDetails.h"
#include "frmSupportFile.h"
#include "frmZipStatus.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

// The play-out system with a real cart store and play log, and support files a test names.
class SupportPlayout : public FakePlayoutGeneral {
public:
    // The references are held, not copied, so the cart store and play log must outlive this
    // object; the fixture declares both before it, so they are built first and destroyed last.
    SupportPlayout(TemporaryCartStore& carts, cPlayoutLogging& logging)
        : m_carts(carts), m_logging(logging) {}
    // Returned only for kFolderBase; a case below clears it to stand for a play-out system with no
    // folder, and the loop there puts it back each time.
    QString base = QStringLiteral("/playout");
    // Lists by support-file kind; QMap::value hands back an empty list for any kind a test has not
    // set, so nothing of that kind is sent.
    QMap<int, QStringList> supportFiles;

    // Every other folder number gets an empty string.
    QString BaseFolder(int number) const override {
        return number == kFolderBase ? base : QString();
    }
    QStringList SupportFileList(int kind) const override { return supportFiles.value(kind); }
    // The cart packages in the file are drawn from the real store the fixture fills, so the checks
    // on cart numbers below hit its contents.
    IPlayoutAudio* Audio() const override { return &m_carts.Store(); }
    IPlayoutLogging* Logging() const override { return &m_logging; }

private:
    TemporaryCartStore& m_carts;
    cPlayoutLogging& m_logging;
};

// Last path component only, used to build the entry names the zip is expected to hold.
QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// Fixture: two configured splits with profile 2 loaded, four carts, saved sender details, and a
// message presenter that records every text shown, so each test reads its outcome from messages
// and the saved zip.
class SupportFileWindow : public SplitsFixture {
protected:
    void SetUp() override {
        // The base fixture must come first, since the splits configured below belong to it.
        SplitsFixture::SetUp();
        AudioTestFiles::UseSilentOutput();
        QDir().mkpath(sourceFolder());
        // Split 1 is named North and both splits get a suffix, which is where the expected entry
        // names "Split 1 North - ..." and the _A/_B file endings come from.
        configureSplit(1, "A", {{"LogFiles", "Suffix", "_A"}, {"General", "SplitName", "North"}});
        configureSplit(2, "B", {{"LogFiles", "Suffix", "_B"}});
        ASSERT_TRUE(loadProfile(2));
        // Both splits' destination folders are made up front so every log a test writes there has
        // a folder to land in.
        QDir().mkpath(splits.Split(1)->LogDestinationDirectory());
        QDir().mkpath(splits.Split(2)->LogDestinationDirectory());
        // Both 0042 and 42 exist in the store, yet CartsAreCheckedBeforeTheyAreListed shows the
        // window refusing 0042 once 42 is listed; 0050 is added as a missing cart so it can be
        // refused as empty.
        ASSERT_TRUE(carts.AddCart("0042", 0.2, "Jingle"));
        ASSERT_TRUE(carts.AddCart("1001", 0.1, "Bread"));
        ASSERT_TRUE(carts.AddCart("42", 0.1, "Short number"));
        ASSERT_TRUE(carts.AddMissingCart("0050", "Gone"));

        // Saving a sender here means the contact dialog is not needed before the first file;
        // TheSenderIsAskedForBeforeTheFirstFile deletes the key to force it.
        SupportContactDetails sender;
        sender.Name = "Ann Operator";
        sender.Organisation = "Radio Test";
        sender.Email = "ann@station.example";
        ASSERT_TRUE(sender.Save());
        // Every message is recorded before it is answered, so tests can count or match texts after
        // the click returns.
        MessageBox::setPresenter([this](const MessageBox::Request& request) {
            messages.append(request.text);
            return answer(request.text);
        });
        // The window is made last, after the contact details it reads have been saved.
        makeWindow();
    }
    void TearDown() override {
        // The window is freed before the base teardown, because it holds pointers to the splits
        // and play-out objects that outlive it only until then.
        window.reset();
        SplitsFixture::TearDown();
    }

    void makeWindow() {
        // The save path chooser is replaced so no file dialog opens; it always returns savePath,
        // which tests delete between runs to tell a new file from an old one.
        window = std::make_unique<frmSupportFile>(&splits, &playout, 0x00C0C0C0);
        window->Generator().ChooseSavePath = [this](const QString&) { return savePath; };
        // A real reason and support ID make the window pass its own checks; tests that need a
        // failure overwrite them after this call.
        window->txtReason->setPlainText("The second split stopped at 10:00");
        window->txtSupportID->setText("4711");
    }

    // Answers questions: Yes to the support-ID question, the test's choice on uploading.
    MessageBox::Answer answer(const QString& text) {
        // Order matters: the upload and large-file questions are matched first, then any text
        // asking to continue gets Yes, and every plain notice gets Ok.
        if (text.contains("automatically upload"))
            return upload ? MessageBox::Answer::Yes : MessageBox::Answer::No;
        if (text.startsWith("Caution - this Support File is quite large"))
            return sendLarge ? MessageBox::Answer::Yes : MessageBox::Answer::No;
        return text.contains("Do you want to continue?") ? MessageBox::Answer::Yes
                                                         : MessageBox::Answer::Ok;
    }
    // QStringList::filter matches substrings case-sensitively, so a message counts if it contains
    // the part anywhere.
    QStringList messagesContaining(const QString& part) const { return messages.filter(part); }

    // Types the cart into the Add Cart box and presses OK.
    void addCart(const QString& typed) {
        // The driver answers the modal box when it opens; box.seen is asserted afterwards so a
        // click that never opened the box fails the test instead of silently listing nothing.
        ModalDriver<frmGoodInputBox> box([typed](frmGoodInputBox* input) {
            input->Text1->setText(typed);
            input->cmdOK_Click();
        });
        window->cmdAddCart_Click();
        ASSERT_TRUE(box.seen);
    }
    void includeCarts(const QStringList& typed) {
        // One click toggles the box, so this assumes it starts unchecked, as a fresh window does.
        window->chkSendCart->click();
        for (const QString& cart : typed)
            addCart(cart);
    }
    QStringList listed() const {
        // Entries read back as "number-title", e.g. "1001-Bread".
        QStringList entries;
        for (int row = 0; row < window->listCarts->count(); ++row)
            entries.append(window->listCarts->item(row)->text());
        return entries;
    }

    void chooseDays(std::int32_t first, std::int32_t last) {
        // Day numbers go through SDDateTime with a zero second part, and the ad-log and play-log
        // pickers get the same range.
        const QDate start = SDDateTime{first, 0}.date();
        const QDate end = SDDateTime{last, 0}.date();
        for (QDateEdit* picker : {window->dtpAdLogsStartDate, window->dtpPlayLogsStartDate})
            picker->setDate(start);
        for (QDateEdit* picker : {window->dtpAdLogsEndDate, window->dtpPlayLogsEndDate})
            picker->setDate(end);
    }

    // The first entry of the zip is taken as the support text; with no zip at savePath the result
    // is empty and every contains() check fails.
    ZipEntryList saved() const { return ZipEntries(savePath); }
    QByteArray supportText() const {
        const ZipEntryList entries = saved();
        return entries.isEmpty() ? QByteArray() : entries.first().second;
    }
    // The state every outcome must leave behind, whether the file was made, refused, stopped or
    // uploaded.
    void expectIdle() const {
        EXPECT_FALSE(window->Busy());
        EXPECT_TRUE(window->pnlStatus->isHidden());
        EXPECT_TRUE(window->cmdMakeFile->isEnabled());
        EXPECT_TRUE(window->cmdEditPerson->isEnabled());
        EXPECT_TRUE(window->txtReason->isEnabled());
        EXPECT_FALSE(window->ZipStatus()->isVisible());
    }
    QStringList temporaryFiles() const {
        // Hidden files are listed too, so a leftover part of the file or a cart package cannot
        // escape the check.
        return QDir(DataRoot::tempFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    TemporaryCartStore carts;
    // Play logs live under the data root, so each test's files are removed with it.
    cPlayoutLogging logging{DataRoot::root() + "/PlayLogs"};
    SupportPlayout playout{carts, logging};
    std::unique_ptr<frmSupportFile> window;
    QStringList messages;
    // By default the upload question is answered No, so the file is saved to savePath; the upload
    // test turns it on.
    bool upload = false;
    // Answers the large-file warning; the upload cases set it each time.
    bool sendLarge = false;
    QString savePath = DataRoot::root() + "/saved/Support.zip";
};

TEST_F(SupportFileWindow, HoldsTheLogsOfTheChosenDaysThePlayLogsSettingsAndCartsInOrder) {
    // Five days of logs are written, one either side of the three chosen, so anything outside the
    // range showing up in the zip breaks the expected list.
    const std::int32_t day = logDay();
    // The count of eight below includes the reconcile file written under this setting.
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    // Three days of both splits, and logs either side of them that must stay out.
    for (std::int32_t d = day - 1; d <= day + 3; ++d) {
        // Each file's bytes differ: split n on day+k holds "local" with n*100+k, e.g. split 2 on
        // day+1 holds "local 201", so a swapped entry is caught.
        for (int n : {1, 2})
            TestFiles::write(splits.Split(n)->GetDestLogFileName(d, false),
                             QByteArray("local ") + QByteArray::number(n * 100 + d - day));
        TestFiles::write(logging.FileOfDay(d), "played " + QByteArray::number(d - day));
    }
    // Split 2's source log shares its file name with its local copy, which is why entry names
    // carry the split and the kind.
    TestFiles::write(splits.Split(2)->GetSourceLogFileName(day + 1, false), "source log");
    TestFiles::write(splits.Split(1)->GetReconcileFileName(day + 2), "reconciled");
    // Non-empty, so it is sent; the next test shows an empty one left out.
    TestFiles::write(DataRoot::windowsFolder() + "/TAVRIN.INI", "[Tavrin]\r\nPath=x\r\n");
    TestFiles::write(DataRoot::root() + "/playout/Playout.ini", "[Computer]\r\nLocation=3\r\n");
    TestFiles::write(DataRoot::root() + "/playout/Carts.ini", "[0042]\r\nTitle=Jingle\r\n");
    // Settings files come before item-store files in the zip regardless of their order here:
    // Playout.ini, then Carts.ini.
    playout.supportFiles[IPlayoutGeneral::kSupportSettingsFiles] = {DataRoot::root() +
                                                                    "/playout/Playout.ini"};
    playout.supportFiles[IPlayoutGeneral::kSupportItemStoreFiles] = {DataRoot::root() +
                                                                     "/playout/Carts.ini"};

    chooseDays(day, day + 2);
    includeCarts({"0042", "1001"});
    // Carts keep the order they were added.
    ASSERT_EQ(listed(), (QStringList{"0042-Jingle", "1001-Bread"}));
    window->cmdMakeFile_Click();

    // The log list is taken from the splits for the same range, so the comparisons below follow
    // whatever GetLogFiles returns.
    const QStringList logs = splits.GetLogFiles(day, day + 2, 0xFFFF);
    ASSERT_EQ(logs.size(), 8); // two splits on three days, a source log and a reconcile file
    // Each log goes by its split and kind: split 2's source log and local copy share a name.
    const QStringList expected{"Support.txt",
                               "Split 1 North - Local Log - AD101115_A.log",
                               "Split 2 - Local Log - AD101115_B.log",
                               "Split 1 North - Local Log - AD101116_A.log",
                               "Split 2 - Source Log - AD101116_B.log",
                               "Split 2 - Local Log - AD101116_B.log",
                               "Split 1 North - Local Log - AD101117_A.log",
                               "Split 1 North - Reconcile File - AD101117_A.rec",
                               "Split 2 - Local Log - AD101117_B.log",
                               "PlayLog20101115.txt",
                               "PlayLog20101116.txt",
                               "PlayLog20101117.txt",
                               "TAVRIN.INI",
                               "Playout.ini",
                               "Carts.ini",
                               "0042.zip",
                               "1001.zip",
                               "Registry HKEY_LOCAL_MACHINE SOFTWARE Brackwell.txt"};
    // Index layout: 0 Support.txt, 1 to 8 the logs, 9 to 11 the play logs, 12 TAVRIN.INI, 13 to 14
    // the support files, 15 to 16 the cart packages, 17 the registry text.
    const ZipEntryList entries = saved();
    ASSERT_EQ(ZipEntryNames(entries), expected);
    // Each log entry is that file as it stands, in the order listed, and so are the play logs.
    for (qsizetype i = 0; i < logs.size(); ++i)
        EXPECT_EQ(entries[i + 1].second, TestFiles::read(logs[i])) << logs[i].toStdString();
    // Day d's play log sits at 9 + d - day, e.g. day+2 at 11.
    for (std::int32_t d = day; d <= day + 2; ++d)
        EXPECT_EQ(entries[9 + d - day].second, TestFiles::read(logging.FileOfDay(d)));
    // A cart entry is itself a zip, so it begins with the PK signature.
    EXPECT_TRUE(entries[15].second.startsWith("PK")) << "the cart's package";

    // The support ID 4711 set in makeWindow appears in brackets with its prefix.
    EXPECT_TRUE(supportText().contains("[BRK4711]"));
    EXPECT_TRUE(supportText().contains("The second split stopped at 10:00"));
    // The organisation saved in SetUp names the file.
    EXPECT_TRUE(supportText().contains("Support File for Radio Test"));
    EXPECT_EQ(messagesContaining("successfully saved to " + savePath).size(), 1);
    // Packing and cart packages must leave nothing in the temporary folder.
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
    expectIdle();
}

TEST_F(SupportFileWindow, LeavesOutWhatIsNotChosenOrNotThere) {
    // Only split 1's log and one play log exist, and no settings files are listed, so each case's
    // list is short enough to compare whole.
    const std::int32_t day = logDay();
    TestFiles::write(splits.Split(1)->GetDestLogFileName(day, false), "local");
    TestFiles::write(logging.FileOfDay(day), "played");
    // The empty TAVRIN.INI appears in no case's list, so an empty file is never sent.
    TestFiles::write(DataRoot::windowsFolder() + "/TAVRIN.INI", ""); // empty: not sent
    TestFiles::write(DataRoot::root() + "/playout/Carts.ini", "[0042]\r\n");
    playout.supportFiles[IPlayoutGeneral::kSupportItemStoreFiles] = {DataRoot::root() +
                                                                     "/playout/Carts.ini"};
    chooseDays(day, day);
    // Built from the split's real file name, so the test does not depend on how day numbers are
    // written.
    const QString localLog =
        "Split 1 North - Local Log - " + fileName(splits.Split(1)->GetDestLogFileName(day, false));

    // Each case changes a fresh window or the play-out object, then names the files expected
    // between Support.txt and the last entry.
    const struct {
        const char* what;
        std::function<void(frmSupportFile&, SupportPlayout&)> choose;
        QStringList files;
    } cases[] = {
        {"everything",
         [](frmSupportFile&, SupportPlayout&) {},
         {localLog, fileName(logging.FileOfDay(day)), "Carts.ini"}},
        {"no logs",
         [](frmSupportFile& w, SupportPlayout&) {
             // Both log boxes start checked, so these clicks clear them.
             w.chkAdLogFiles->click();
             w.chkPlayLogFiles->click();
         },
         {"Carts.ini"}},
        {"no item store information",
         [](frmSupportFile& w, SupportPlayout&) { w.chkSolvane->click(); },
         {localLog, fileName(logging.FileOfDay(day))}},
        {"no play-out folder",
         [](frmSupportFile&, SupportPlayout& p) { p.base.clear(); },
         {localLog, fileName(logging.FileOfDay(day))}},
    };
    for (const auto& c : cases) {
        // A new window per case, with its dates set again and the folder restored, since an
        // earlier case cleared it.
        makeWindow();
        chooseDays(day, day);
        playout.base = "/playout";
        c.choose(*window, playout);
        // Removed so a zip left by the previous case cannot pass for this one.
        QFile::remove(savePath);
        window->cmdMakeFile_Click();
        QStringList names = ZipEntryNames(saved());
        // At least two entries guarantee the zip was made and the mid() below gets a non-negative
        // length.
        ASSERT_GE(names.size(), 2) << c.what;
        // mid(1, size-2) drops Support.txt and the final registry text; in the "everything" case,
        // five entries leave the three files listed.
        EXPECT_EQ(names.mid(1, names.size() - 2), c.files) << c.what;
    }
}

TEST_F(SupportFileWindow, NothingIsMadeWithoutAReasonCartsOrAnAnsweredSupportID) {
    // Each case breaks one check; exactly one message must appear and generation must never start.
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {"blank reason", [this] { window->txtReason->setPlainText("  \n "); },
         "You must give a reason for this sending this Support File"},
        {"placeholder in the reason",
         [this] {
             // The placeholder text anywhere in the reason is refused, even with words around it.
             window->txtReason->setPlainText(
                 "See: <ENTER the reason you are sending this file to BRACKWELL> thanks");
         },
         "You must give a reason for this sending this Support File"},
        {"carts chosen, none listed", [this] { window->chkSendCart->click(); },
         "You must add at least one cart that you want to send, or de-select the 'Include "
         "Audio...' option"},
        {"no support ID, question answered No",
         [this] {
             // Spaces count as no support ID; the presenter is replaced for this case only, checks
             // that No is the question's default, and answers No.
             window->txtSupportID->setText("  ");
             MessageBox::setPresenter([this](const MessageBox::Request& request) {
                 messages.append(request.text);
                 EXPECT_EQ(request.defaultButton, MessageBox::Answer::No);
                 return MessageBox::Answer::No;
             });
         },
         "You should enter a Support ID from Brackwell Technical Support before you create this "
         "Support File.\nIf you do not have one, you should email support@brackwell.example"},
    };
    for (const auto& c : cases) {
        makeWindow();
        messages.clear();
        c.prepare();
        // A count of zero proves the refusal came before generation began, not during it.
        QSignalSpy started(&window->Generator(), &SupportFileGenerator::CreateStarted);
        window->cmdMakeFile_Click();
        EXPECT_EQ(started.count(), 0) << c.what;
        ASSERT_EQ(messages.size(), 1) << c.what;
        EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
        expectIdle();
    }
}

TEST_F(SupportFileWindow, TheSupportIDIsSentInBracketsOrNotAtAll) {
    // Each support ID line ends in CRLF; with no ID the line stays but is empty after the colon,
    // and answer() says Yes to going on without one.
    for (const auto& [typed, line] :
         {std::pair{"4711", "Support ID: [BRK4711]\r\n"}, std::pair{"", "Support ID: \r\n"}}) {
        makeWindow();
        window->txtSupportID->setText(typed);
        QFile::remove(savePath);
        window->cmdMakeFile_Click();
        EXPECT_TRUE(supportText().contains(line)) << supportText().toStdString();
    }
    // Only whole-number keys reach the box.
    window->txtSupportID->clear();
    // Letters, spaces and punctuation are dropped as typed, so "4a7 1!1" leaves "4711".
    QTest::keyClicks(window->txtSupportID, "4a7 1!1");
    EXPECT_EQ(window->txtSupportID->text(), "4711");
}

TEST_F(SupportFileWindow, CartsAreCheckedBeforeTheyAreListed) {
    window->chkSendCart->click();
    // Add is enabled as soon as sending carts is chosen; Remove waits for a listed cart.
    EXPECT_TRUE(window->cmdAddCart->isEnabled());
    EXPECT_FALSE(window->cmdRemoveCart->isEnabled());
    // 42 is listed first, so the 0042 case below is refused as already added.
    addCart("42");
    const struct {
        const char* typed;
        QString message; // empty: listed
    } cases[] = {
        {"abc", "You must enter a valid Cart to include in the Support File"},
        {"0042", "Cart 0042 is already added to the list"},
        {"0099", "Cart 0099 could not be read from the Solvane"},
        {"0050", "Cart 0050 is empty so it cannot be included in the Support File"},
        {"1001", ""},
    };
    // Each attempt must show its message or, for 1001, none at all.
    for (const auto& c : cases) {
        messages.clear();
        addCart(c.typed);
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.typed;
    }
    EXPECT_EQ(listed(), (QStringList{"42-Short number", "1001-Bread"}));
    // The cart just added is selected: 1001 at row 1.
    EXPECT_EQ(window->listCarts->currentRow(), 1);

    // Removing the last of several selects the new last; removing the only one leaves none.
    window->cmdRemoveCart_Click();
    EXPECT_EQ(listed(), QStringList{"42-Short number"});
    EXPECT_EQ(window->listCarts->currentRow(), 0);
    EXPECT_TRUE(window->cmdRemoveCart->isEnabled());
    window->cmdRemoveCart_Click();
    EXPECT_TRUE(listed().isEmpty());
    // No selection is left, so Remove is disabled.
    EXPECT_EQ(window->listCarts->currentRow(), -1);
    EXPECT_FALSE(window->cmdRemoveCart->isEnabled());

    // Clearing the option disables the list and Add.
    window->chkSendCart->click();
    EXPECT_FALSE(window->listCarts->isEnabled());
    EXPECT_FALSE(window->cmdAddCart->isEnabled());
}

TEST_F(SupportFileWindow, StopDuringThePackingLeavesNoFile) {
    // Large enough for many progress steps.
    TestFiles::write(splits.Split(1)->GetDestLogFileName(logDay(), false),
                     QByteArray(3 * 1024 * 1024, 'x'));
    // A 3 MiB log gives many progress steps, so the stop lands mid-packing.
    chooseDays(logDay(), logDay());
    // The clicks are queued as the user's would be: the packing must let them through.
    const std::function<void(frmSupportFile&)> stops[] = {
        [](frmSupportFile& w) {
            // Cancel on the zip status window, or 389 the main window's Stop: both outcomes must
            // match.
            QMetaObject::invokeMethod(w.ZipStatus()->cmdCancel, "click", Qt::QueuedConnection);
        },
        [](frmSupportFile& w) {
            QMetaObject::invokeMethod(w.cmdStop, "click", Qt::QueuedConnection);
        },
    };
    for (const auto& stop : stops) {
        makeWindow();
        window->show();
        messages.clear();
        // zipShown records whether the zip status window was up when the first progress above zero
        // came; queued keeps the stop to one.
        bool zipShown = false;
        bool queued = false;
        // The handler ignores the bool& argument and stops through the buttons; the window is the
        // context, so the connection dies with it.
        QObject::connect(&window->Generator(), &SupportFileGenerator::CreateProgress, window.get(),
                         [&](int percent, bool&) {
                             if (percent > 0 && !queued) {
                                 queued = true;
                                 zipShown = window->ZipStatus()->isVisible();
                                 stop(*window);
                             }
                         });
        // The click returns only once the work is over, so the checks below see the final state.
        window->cmdMakeFile_Click();
        EXPECT_TRUE(zipShown);
        // Exactly one message, the cancellation: no success notice follows.
        EXPECT_EQ(messages, QStringList{"There was a problem creating the Support File - "
                                        "Cancelled by the user"});
        EXPECT_FALSE(QFile::exists(savePath));
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
        expectIdle();
    }
}

TEST_F(SupportFileWindow, ClosingIsRefusedWhileTheFileIsMade) {
    // 1 MiB is enough for at least one progress step.
    TestFiles::write(splits.Split(1)->GetDestLogFileName(logDay(), false),
                     QByteArray(1024 * 1024, 'x'));
    chooseDays(logDay(), logDay());
    window->show();
    bool stillOpen = false;
    // At the first progress both close() and Escape are tried; stillOpen records the result and
    // keeps them from being tried again.
    QObject::connect(&window->Generator(), &SupportFileGenerator::CreateProgress, window.get(),
                     [&](int, bool&) {
                         if (stillOpen)
                             return;
                         window->close();
                         QTest::keyClick(window.get(), Qt::Key_Escape);
                         stillOpen = window->isVisible();
                     });
    window->cmdMakeFile_Click();
    EXPECT_TRUE(stillOpen);
    // Two refusals, one for close() and one for Escape.
    EXPECT_EQ(messagesContaining("You cannot close this window while a support file is being "
                                 "generated/uploaded")
                  .size(),
              2);
    // The refusals do not stop the work; the file is still saved.
    EXPECT_TRUE(QFile::exists(savePath));
    // Idle again, Esc closes it.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

// The program ends while the file is packed, or while the window asks whether to upload it:
// nobody may be there to answer from then on, and every modal window is closed. The window
// stops its work and closes without a word; nothing more is asked, sent or kept, and no part of
// the file stays behind.
TEST_F(SupportFileWindow, WhenTheProgramEndsTheWorkStopsAndTheWindowClosesKeepingNothing) {
    TestFiles::write(splits.Split(1)->GetDestLogFileName(logDay(), false),
                     QByteArray(1024 * 1024, 'x'));
    chooseDays(logDay(), logDay());
    const QString question = "Do you want to automatically upload this Support File";
    // Run once ending the program during packing, once at the upload question.
    for (const bool atTheQuestion : {false, true}) {
        SCOPED_TRACE(atTheQuestion ? "at the question" : "while it packs");
        makeWindow();
        window->show();
        messages.clear();
        // The guard exists from the moment the program ends until the end of this iteration.
        std::optional<MessageBox::Unattended> unattended;
        // The guard is made before close(), so the close is seen as the program ending, not as a
        // user to refuse.
        const auto programEnds = [&] {
            unattended.emplace();
            window->close();
        };
        QObject::connect(&window->Generator(), &SupportFileGenerator::CreateProgress, window.get(),
                         [&](int percent, bool&) {
                             // Only the first progress above zero ends the program, and only in
                             // the packing run.
                             if (!atTheQuestion && percent > 0 && !unattended)
                                 programEnds();
                         });
        MessageBox::setPresenter([&](const MessageBox::Request& request) {
            messages.append(request.text);
            // Every other message still gets its usual answer; only the upload question ends the
            // program.
            if (!request.text.startsWith(question))
                return answer(request.text);
            programEnds();
            return MessageBox::Answer::No; // as the closing of the box answers
        });
        window->cmdMakeFile_Click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
        // At the question the question itself is the only message; while packing nothing is shown
        // at all.
        EXPECT_EQ(messages.size(), atTheQuestion ? 1 : 0) << messages.join(" | ").toStdString();
        EXPECT_FALSE(QFile::exists(savePath));
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
        EXPECT_FALSE(window->Busy());
    }
}

TEST_F(SupportFileWindow, UploadOutcomesAndWhenTheFileIsSavedInstead) {
    const QString key = SupportAddress::kKey;
    // Listening on port 0 picks a free port; closing the probe at the end of this scope leaves a
    // port with nobody listening, used by the "nobody listening" case.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QString ftpRoot = DataRoot::root() + "/ftp";
    const QString refusingRoot = DataRoot::root() + "/refusing";
    QDir().mkpath(ftpRoot + "/incoming");
    QDir().mkpath(refusingRoot + "/incoming");
    LocalFtpServer server;
    // Without a local FTP server the test is skipped, not failed.
    if (!server.start(ftpRoot))
        GTEST_SKIP() << "no local FTP server (the Debian package python3-pyftpdlib)";
    // A service that has blocked a sender and a support ID.
    LocalFtpServer refusing;
    // Refuses logins whose password is this address and uploads whose file name holds BRK666.
    refusing.refusePassword("blocked@station.example");
    refusing.refuseNamesHolding("BRK666");
    ASSERT_TRUE(refusing.start(refusingRoot));
    const QString service = "ftp://" + server.host() + "/incoming";
    const QString refusingService = "ftp://" + refusing.host() + "/incoming";
    // Added to the refusals after which the file is saved locally.
    const QString saveInstead = "\n\nFor more information, please contact Brackwell Technical "
                                "Support\n\nYou will now be able to save the file to your local "
                                "system";
    const QString sent = "Your Support File has been successfully sent to Brackwell";

    // Defaults: support ID 4711, the default warning size, No to the large-file warning, and the
    // contact dialog cancelled.
    const struct {
        const char* what;
        QString address;
        QString email;
        QString message;
        bool saved;
        QString supportId = "4711";
        QString warningSize = QString(); // bytes; empty: the default
        bool sendLarge = false;
        QString newEmail = QString(); // given in the contact dialog; empty: it is cancelled
    } cases[] = {
        {"no address", "", "ann@station.example",
         "You can not upload a support file because the information could not be read to "
         "determine where to upload the Support File to." +
             saveInstead,
         true},
        {"nobody listening", "127.0.0.1:" + QString::number(closedPort), "ann@station.example",
         "There was a problem uploading the Support File - ", true},
        {"no valid e-mail address, details not given", service, "ann",
         "You must enter a valid email address to send the support file to Brackwell", true},
        {"sent", service, "ann@station.example", sent, false},
        {"e-mail address blocked, details not given", refusingService, "blocked@station.example",
         "You can not upload a support file because your email address has been blocked." +
             saveInstead,
         true},
        {"e-mail address blocked, another given", refusingService, "blocked@station.example", sent,
         false, "4711", QString(), false, "ann@station.example"},
        {"support ID blocked", refusingService, "ann@station.example",
         "You can not upload a support file because your BRKUID has been blocked." + saveInstead,
         true, "666"},
        {"large, not sent", service, "ann@station.example",
         "Caution - this Support File is quite large and may take some time to send.\n\nAre you "
         "sure you want to continue?",
         false, "4711", "100"},
        {"large, sent", service, "ann@station.example", sent, false, "4711", "100", true},
    };
    // Every case answers Yes to the upload question.
    upload = true;
    for (const auto& c : cases) {
        // The upload address and warning size are read from the machine registry, so each case
        // writes them afresh.
        RegistryStore::machine().writeString(key, SupportAddress::kUploadValue, c.address);
        if (c.warningSize.isEmpty())
            RegistryStore::machine().deleteValue(key, SupportAddress::kUploadWarningSizeValue);
        else
            RegistryStore::machine().writeString(key, SupportAddress::kUploadWarningSizeValue,
                                                 c.warningSize);
        sendLarge = c.sendLarge;
        makeWindow();
        window->txtSupportID->setText(c.supportId);
        // Set on the generator's details only, not stored, so the next case starts from the saved
        // sender again.
        window->Generator().ContactDetails().Email = c.email;
        messages.clear();
        QFile::remove(savePath);
        // Whether the contact dialog opens depends on the case; when it does, it is cancelled or
        // filled and accepted.
        ModalDriver<frmSupportContactDetails> details([&c](frmSupportContactDetails* d) {
            if (c.newEmail.isEmpty())
                return d->reject();
            d->txtEmail->setText(c.newEmail);
            d->accept();
        });
        window->cmdMakeFile_Click();
        EXPECT_FALSE(messagesContaining(c.message).isEmpty())
            << c.what << ": " << messages.join(" | ").toStdString();
        EXPECT_EQ(QFile::exists(savePath), c.saved) << c.what;
        // The success notice appears once in the sent cases and never elsewhere.
        EXPECT_EQ(messagesContaining(sent).size(), c.message == sent ? 1 : 0) << c.what;
        expectIdle();
    }
    // Each file sent goes by its support ID and site (one name on each service, as the clock
    // stands still); nothing of a refused one stays behind.
    const QStringList arrived = QDir(ftpRoot + "/incoming").entryList(QDir::Files) +
                                QDir(refusingRoot + "/incoming").entryList(QDir::Files);
    ASSERT_EQ(arrived.size(), 2) << arrived.join(", ").toStdString();
    for (const QString& name : arrived)
        EXPECT_TRUE(name.startsWith("[BRK4711] North - ")) << name.toStdString();
}

// The About box and the support-ID question name one address: the machine registry's, or one
// default for both.
TEST_F(SupportFileWindow, TheAboutBoxAndTheSupportIdQuestionNameOneAddress) {
    for (const QString& set : {QString(), QString("help@station-support.example")}) {
        // Run once with no address in the registry, where the default is expected, and once with
        // one set.
        if (set.isEmpty())
            RegistryStore::machine().deleteValue(SupportAddress::kKey, SupportAddress::kEmailValue);
        else
            RegistryStore::machine().writeString(SupportAddress::kKey, SupportAddress::kEmailValue,
                                                 set);
        const QString address = set.isEmpty() ? SupportAddress::kDefaultEmail : set;
        frmAbout about;
        EXPECT_EQ(about.lblSupportEmail->text(), address);
        // The mailto link must carry the same address, followed by its query.
        EXPECT_TRUE(about.SupportMailUrl().startsWith("mailto:" + address + "?"));
        makeWindow();
        // A blank support ID makes the window ask the question that names the address.
        window->txtSupportID->clear();
        messages.clear();
        window->cmdMakeFile_Click();
        EXPECT_EQ(messagesContaining("you should email " + address + " and you will").size(), 1)
            << messages.join(" | ").toStdString();
    }
}

// The save dialog opens in the user's documents folder, or at home when there is none: never
// wherever the program was started.
TEST_F(SupportFileWindow, TheSaveDialogStartsInTheUsersDocuments) {
    const QString home = DataRoot::root() + "/home";
    QDir().mkpath(home + "/.config");
    // HOME and XDG_CONFIG_HOME are pointed at an empty home so the user's own folder settings
    // cannot leak in; both are put back at the end, and only EXPECTs sit between, so that code is
    // always reached.
    const QByteArray oldHome = qgetenv("HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    // Run once with a Documents folder and once without, where home is expected.
    for (const bool documents : {true, false}) {
        if (documents)
            QDir().mkpath(home + "/Documents");
        else
            QDir(home + "/Documents").removeRecursively();
        QString shownIn;
        QStringList offered;
        ModalDriver<QFileDialog> look([&](QFileDialog* dialog) {
            shownIn = dialog->directory().absolutePath();
            offered = dialog->selectedFiles();
            dialog->reject();
        });
        // A rejected dialog gives an empty path.
        EXPECT_TRUE(SupportFileGenerator::AskSavePath("Support File.zip").isEmpty());
        EXPECT_TRUE(look.seen);
        const QString expected = documents ? home + "/Documents" : home;
        EXPECT_EQ(shownIn, expected);
        // The suggested name is offered inside the starting folder.
        EXPECT_EQ(offered, QStringList{expected + "/Support File.zip"});
    }
    qputenv("HOME", oldHome);
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(SupportFileWindow, TheSenderIsAskedForBeforeTheFirstFile) {
    // With no stored sender, making a file must ask for one first; the window is remade after the
    // key is gone.
    RegistryStore::user().deleteKey(SupportContactDetails::kContactKey);
    makeWindow();
    includeCarts({"0042"});
    {
        // Cancelled: nothing made, nothing asked, no cart package left behind.
        ModalDriver<frmSupportContactDetails> cancel(
            [](frmSupportContactDetails* d) { d->reject(); });
        messages.clear();
        window->cmdMakeFile_Click();
        EXPECT_TRUE(cancel.seen);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        EXPECT_FALSE(QFile::exists(savePath));
        EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(", ").toStdString();
        expectIdle();
    }
    // OK says what is missing and keeps the dialog open until the name and address are given.
    QStringList refusals;
    ModalDriver<frmSupportContactDetails> fill([&](frmSupportContactDetails* d) {
        // Three tries: all empty is refused for the name, a blank e-mail address for the address,
        // and the third closes the dialog.
        const std::pair<const char*, const char*> entries[] = {
            {"", ""}, {"Bob Engineer", " "}, {"Bob Engineer", "bob@station.example"}};
        for (const auto& [name, email] : entries) {
            d->txtName->setText(name);
            d->txtEmail->setText(email);
            messages.clear();
            d->accept();
            // Only a refused try keeps the dialog visible, so only refusals are collected.
            if (d->isVisible())
                refusals << messages.join(" | ");
        }
    });
    messages.clear();
    window->cmdMakeFile_Click();
    EXPECT_TRUE(fill.seen);
    EXPECT_EQ(refusals,
              QStringList({"You must enter your name", "You must enter your e-mail address"}));
    EXPECT_TRUE(supportText().contains("Bob Engineer"));
    // The accepted details are stored, not only used for this file.
    EXPECT_EQ(SupportContactDetails::Stored().Email, "bob@station.example");
}

// Enter on the focused Edit Personal Details opens the details; it never makes the file, which
// is the default button's.
TEST_F(SupportFileWindow, EnterOnEditPersonalDetailsOpensTheDetailsAndMakesNoFile) {
    makeWindow();
    window->show();
    ModalDriver<frmSupportContactDetails> details([](frmSupportContactDetails* d) { d->reject(); });
    // Exactly one button reports a click: Edit Personal Details, not the default Make File.
    EXPECT_EQ(ButtonKeys::ClickedByKey(*window->cmdEditPerson, Qt::Key_Return).size(), 1);
    EXPECT_TRUE(details.seen);
    EXPECT_FALSE(QFile::exists(savePath));
    expectIdle();
}

TEST_F(SupportFileWindow, StartsWithYesterdayToTodayAndThePlaceholderReason) {
    // With the clock set by hand, the ranges must run from the day before to that day.
    Clock::setManual(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    frmSupportFile fresh(&splits, &playout, 0x00C0C0C0);
    EXPECT_EQ(fresh.windowTitle(), "Create Brackwell Support File");
    EXPECT_EQ(fresh.txtReason->toPlainText(), frmSupportFile::kReasonPlaceholder);
    EXPECT_EQ(fresh.dtpAdLogsStartDate->date(), QDate(2026, 2, 28));
    EXPECT_EQ(fresh.dtpPlayLogsEndDate->date(), QDate(2026, 3, 1));
    EXPECT_TRUE(fresh.chkAdLogFiles->isChecked() && fresh.chkPlayLogFiles->isChecked());
    EXPECT_TRUE(fresh.chkSolvane->isChecked());
    EXPECT_FALSE(fresh.chkSendCart->isChecked());
    EXPECT_FALSE(fresh.listCarts->isEnabled());
    EXPECT_TRUE(fresh.pnlStatus->isHidden());
    EXPECT_TRUE(fresh.cmdMakeFile->isDefault());

    // Clearing ad logs disables only the ad-log pickers and labels; the play-log pickers stay
    // enabled.
    fresh.chkAdLogFiles->click();
    EXPECT_FALSE(fresh.dtpAdLogsStartDate->isEnabled());
    EXPECT_FALSE(fresh.lblAdLogsEndDateDesc->isEnabled());
    EXPECT_TRUE(fresh.dtpPlayLogsStartDate->isEnabled());
}

} // namespace
