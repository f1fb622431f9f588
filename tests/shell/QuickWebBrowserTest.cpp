// The quick web browser window off screen: pages of a local web server, posted form data, local
// documents (made only in the documents folder when missing), editing, saving and the save
// question on closing.
#include "DataRoot.h"
#include "FileSizeLimit.h"
#include "ForeignFiles.h"
#include "LocalWebServer.h"
#include "SanitizerBuild.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WebViewDriver.h"
#include "WriterFiles.h"
#include "frmQuickWebBrowser.h"
#include "uWebBrowser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The waits below for loads, saves, the Save button and the window hiding all share the driver's
// load limit, so one constant sets how long a slow machine may take.
constexpr int kLoadMs = WebViewDriver::kLoadMs;

// Each test gets its own window, shown and loaded. The documents folder is made first because the
// window creates a missing document only in a folder that already exists there.
class QuickWebBrowser : public testing::Test {
protected:
    // Under a sanitizer the test is skipped with the sanitizer build's message before any window
    // is made, so window stays empty for that test.
    void SetUp() override {
        if (SanitizerBuild::kActive)
            GTEST_SKIP() << SanitizerBuild::kWebEngine;
        QDir().mkpath(documents());
        window = std::make_unique<frmQuickWebBrowser>();
        window->show();
        // Without Load the window ignores Navigate, as DoesNothingWhileNotLoaded shows, so every
        // test starts loaded.
        window->Load();
    }

    static QString documents() { return frmQuickWebBrowser::DocumentsFolder(); }

    // Returns false when no NavigateComplete arrives within kLoadMs. The spy exists before
    // Navigate is called. An empty post gives an ordinary GET, and a non-empty one is sent as a
    // form POST.
    bool navigate(const QString& url, const QString& caption = "Caption",
                  const QString& post = {}) {
        QSignalSpy complete(window.get(), &frmQuickWebBrowser::NavigateComplete);
        window->Navigate(caption, url, post);
        return complete.wait(kLoadMs);
    }

    // Reads back the page as plain text through the driver, so markup is left out: "<p>Rota</p>"
    // reads as "Rota".
    QString shownText() {
        return WebViewDriver::Read(*window->Browser(), uWebBrowser::Content::Text);
    }
    // A failed ASSERT in a void helper returns only from the helper, and the calling test goes on
    // from there.
    void typeAtEnd(const QString& text) {
        ASSERT_TRUE(WebViewDriver::TypeAtEnd(*window->Browser(), text));
    }

    // An editable window on the document, changed by the user.
    void editDocument(const QString& path, const QString& text) {
        window->SetEditable(true);
        ASSERT_TRUE(navigate(path));
        window->EditButton()->trigger();
        ASSERT_TRUE(window->Browser()->EditMode());
        typeAtEnd(text);
        // Save turns on only once the page reports the change, which can come after the typing
        // returns, so it is polled rather than read once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->SaveButton()->isEnabled(); }, kLoadMs))
            << "the change did not enable Save";
    }

    // Returns the Saved signal's first argument, true for a written file. If Saved was already
    // sent inside trigger, the spy holds it and no second signal is waited for. If none comes
    // within kLoadMs, the result is false.
    bool save() {
        QSignalSpy saved(window.get(), &frmQuickWebBrowser::Saved);
        window->SaveButton()->trigger();
        if (saved.isEmpty() && !saved.wait(kLoadMs))
            return false;
        return saved.first().first().toBool();
    }

    // A key goes to the focused widget when that widget lies inside the window, as a user's press
    // would. Otherwise it goes to the window itself.
    void pressKey(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window.get(), key);
    }

    std::unique_ptr<frmQuickWebBrowser> window; // none under a sanitizer
};

// After Unload the window is hidden. Navigate then sets no caption, creates no document even in
// the documents folder, and leaves the window hidden.
TEST_F(QuickWebBrowser, DoesNothingWhileNotLoaded) {
    window->Unload();
    const QString missing = documents() + "/new.htm";
    window->Navigate("Caption", missing, QString());
    EXPECT_TRUE(window->BarCaption().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(window->isHidden());
}

// The window title stays the fixed kCaption. The caption passed to Navigate goes to the bar
// instead.
TEST_F(QuickWebBrowser, ShowsAPageOfTheLocalServerUnderItsCaption) {
    LocalWebServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(navigate(server.url("/news"), "Station news"));
    EXPECT_EQ(window->windowTitle(), frmQuickWebBrowser::kCaption);
    EXPECT_EQ(window->BarCaption(), "Station news");
    EXPECT_EQ(shownText(), "Page /news");
    EXPECT_EQ(window->DocumentAddress(), server.url("/news"));
    EXPECT_FALSE(window->EditButton()->isEnabled()) << "a page is no local document";
    EXPECT_FALSE(window->ToolbarShown()) << "not editable";
    // No post data was given, so the server sees a GET.
    EXPECT_EQ(server.waitForRequest("/news")->method, "GET");
}

// Each character of the post string becomes one byte: ë is sent as the single byte 0xEB, not as
// its two UTF-8 bytes 0xC3 0xAB.
TEST_F(QuickWebBrowser, PostsTheFormDataOneByteACharacter) {
    LocalWebServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(navigate(server.url("/request"), "Request", QString::fromUtf8("cart=1001&by=Zoë")));
    const auto request = server.waitForRequest("/request");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request->body, QByteArray("cart=1001&by=Zo\xeb"));
}

// name becomes the test's name. local is what IsLocalPath must answer for url.
struct AddressCase {
    const char* name;
    const char* url;
    bool local;
};

class QuickWebBrowserAddresses : public testing::TestWithParam<AddressCase> {};

// IsLocalPath counts a UNC path, a drive-letter path, an absolute slash path and a file URL as
// local. http and https addresses and a bare host name are not local, so the bare host is not
// taken as a relative file.
TEST_P(QuickWebBrowserAddresses, AreLocalWhenTheyNameAFile) {
    EXPECT_EQ(frmQuickWebBrowser::IsLocalPath(GetParam().url), GetParam().local);
}

// The lambda names each instance by its name field, so a failure reads as, for example,
// Cases/QuickWebBrowserAddresses.AreLocalWhenTheyNameAFile/BareHost.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickWebBrowserAddresses,
    testing::Values(AddressCase{"Unc", "\\\\server\\docs\\a.htm", true},
                    AddressCase{"DriveLetter", "C:\\Docs\\a.htm", true},
                    AddressCase{"AbsolutePath", "/srv/docs/a.htm", true},
                    AddressCase{"FileUrl", "file:///srv/docs/a.htm", true},
                    AddressCase{"WebAddress", "http://127.0.0.1/a.htm", false},
                    AddressCase{"SecureWebAddress", "https://www.example.com/", false},
                    AddressCase{"BareHost", "www.example.com", false}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// An existing document is shown and its file stays byte for byte as written. Edit is on for a
// local document, unlike the server page above.
TEST_F(QuickWebBrowser, ShowsAnExistingLocalDocumentUnchanged) {
    const QString path = documents() + "/rota.htm";
    TestFiles::write(path, "<p>Rota</p>");
    ASSERT_TRUE(navigate(path));
    EXPECT_EQ(shownText(), "Rota");
    EXPECT_EQ(TestFiles::read(path), "<p>Rota</p>");
    EXPECT_EQ(window->DocumentAddress(), path);
    EXPECT_TRUE(window->EditButton()->isEnabled());
}

// Notes is made beforehand because a document in a missing subfolder is not created (see
// FolderThatDoesNotExist). Both the .htm and the .txt then hold kEmptyDocumentText in Latin-1, and
// show the same text.
TEST_F(QuickWebBrowser, AMissingDocumentInTheDocumentsFolderIsCreatedEmpty) {
    QDir().mkpath(documents() + "/Notes");
    for (const QString& path : {documents() + "/new.htm", documents() + "/Notes/new.txt"}) {
        ASSERT_TRUE(navigate(path)) << path.toStdString();
        EXPECT_EQ(TestFiles::read(path), frmQuickWebBrowser::kEmptyDocumentText.toLatin1());
        EXPECT_EQ(shownText(), frmQuickWebBrowser::kEmptyDocumentText);
        EXPECT_EQ(window->DocumentAddress(), path);
    }
}

// On a full disk the document is neither left empty nor cut short, so that the next showing
// makes it again.
TEST_F(QuickWebBrowser, AMissingDocumentThatCannotBeWrittenIsNotLeftBehind) {
    const QString path = documents() + "/full.htm";
    // The spy is made before Navigate, and the count is checked before waiting, so a
    // NavigateComplete sent inside the Navigate call is not missed.
    QSignalSpy complete(window.get(), &frmQuickWebBrowser::NavigateComplete);
    {
        // The limit lasts only for this block. Navigate runs under it, and the second navigate
        // below runs without it.
        FileSizeLimit nearlyFull(4);
        window->Navigate("Caption", path, {});
    }
    ASSERT_TRUE(complete.count() > 0 || complete.wait(kLoadMs));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The failed write still ends in the empty-document text on screen.
    EXPECT_EQ(shownText(), frmQuickWebBrowser::kEmptyDocumentText);

    // With the limit gone, the same address now creates the file whole.
    ASSERT_TRUE(navigate(path));
    EXPECT_EQ(TestFiles::read(path), frmQuickWebBrowser::kEmptyDocumentText.toLatin1());
}

// name becomes the test's name.
struct OutsideCase {
    const char* name;
    const char* path; // under the data root; "<docs>" is the documents folder
};

class QuickWebBrowserOutside : public QuickWebBrowser,
                               public testing::WithParamInterface<OutsideCase> {};

// A remote macro line names any path: nothing is made outside the documents folder.
TEST_P(QuickWebBrowserOutside, AMissingDocumentIsNotCreated) {
    const QString root = TestEnvironment::dataRoot();
    QString path = QString::fromLatin1(GetParam().path);
    // "<root>" is replaced as well, by the data root, for the cases that start there.
    path.replace("<docs>", documents()).replace("<root>", root);
    // A link in the documents folder that points out of it.
    QFile::link(root + "/Profile/target.htm", documents() + "/link.htm");
    // The top of the data root is listed before navigating and compared afterwards, so any entry
    // made there shows up whichever case is running.
    const QStringList before =
        QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    // Navigation still completes and shows the empty-document text, but writes nothing.
    ASSERT_TRUE(navigate(path));
    EXPECT_EQ(shownText(), frmQuickWebBrowser::kEmptyDocumentText);
    // LocalFile turns the address into the file path it names, so the file URL case is checked at
    // its real file.
    EXPECT_FALSE(QFileInfo::exists(frmQuickWebBrowser::LocalFile(path)));
    EXPECT_FALSE(QFileInfo::exists(root + "/Profile/target.htm"));
    EXPECT_FALSE(QFileInfo::exists(root + "/escape.htm"));
    EXPECT_FALSE(QFileInfo::exists(root + "/Drives"));
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
}

// The cases are: the program folder, the data root itself, a climb out with "..", a link inside
// the documents folder, a missing subfolder, a drive letter and a file URL. Each case checks every
// place listed above, not only its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickWebBrowserOutside,
    testing::Values(OutsideCase{"ProgramFolder", "<root>/Program/new.htm"},
                    OutsideCase{"DataRoot", "<root>/new.htm"},
                    OutsideCase{"UpAndOut", "<docs>/../../escape.htm"},
                    OutsideCase{"LinkInTheDocumentsFolder", "<docs>/link.htm"},
                    OutsideCase{"FolderThatDoesNotExist", "<docs>/Missing/new.htm"},
                    OutsideCase{"DriveLetter", "C:\\Windows\\new.htm"},
                    OutsideCase{"FileUrl", "file://<root>/Profile/new.htm"}),
    [](const testing::TestParamInfo<OutsideCase>& info) { return info.param.name; });

// The toolbar follows SetEditable both ways, even with the document already loaded. Save stays off
// until something is typed.
TEST_F(QuickWebBrowser, EditableShowsTheToolbarAndEditingEnablesSave) {
    const QString path = documents() + "/rota.htm";
    TestFiles::write(path, "<p>Rota</p>");
    ASSERT_TRUE(navigate(path));
    EXPECT_FALSE(window->ToolbarShown());
    window->SetEditable(true);
    EXPECT_TRUE(window->ToolbarShown());
    EXPECT_FALSE(window->SaveButton()->isEnabled()) << "nothing changed yet";
    window->SetEditable(false);
    EXPECT_FALSE(window->ToolbarShown());
}

TEST_F(QuickWebBrowser, AnEditedHtmlDocumentIsSavedAsTheHtmlOfItsBody) {
    // The extension is compared in lower case.
    const QString path = TestEnvironment::dataRoot() + "/Schedule.HTML";
    TestFiles::write(path, "<html><body><p>Breaks at ten</p></body></html>");
    editDocument(path, " and eleven");
    EXPECT_TRUE(save());
    // Only the body's inner HTML is written back, so the html and body tags are dropped from the
    // file.
    EXPECT_EQ(TestFiles::read(path), "<p>Breaks at ten and eleven</p>");
    // A successful save turns Save off until the next change.
    EXPECT_FALSE(window->SaveButton()->isEnabled());
}

// A .txt document is written back as the page's plain text, with no markup.
TEST_F(QuickWebBrowser, AnEditedTextDocumentIsSavedAsItsText) {
    const QString path = TestEnvironment::dataRoot() + "/carts.txt";
    TestFiles::write(path, "Carts 1001");
    editDocument(path, " 1002");
    EXPECT_TRUE(save());
    EXPECT_EQ(TestFiles::read(path), "Carts 1001 1002");
}

// A document in a folder of the user's: the save leaves every other file there as it was, even
// a leftover of the program's own stopped saves.
TEST_F(QuickWebBrowser, ASaveLeavesEveryOtherFileOfTheDocumentsFolderAlone) {
    const QString folder = TestEnvironment::dataRoot() + "/My Documents";
    QDir().mkpath(folder);
    // Records the folder's files now, so expectUntouched can later check that the save changed
    // none of them.
    const ForeignFiles foreign({folder});
    const QString path = folder + "/rota.txt";
    // besideName with Kind::New gives the name the writer uses beside the target for new contents.
    // A file already there under that name, from an earlier stopped save, must survive this save.
    const QString stopped = WriterFiles::besideName(path, WriterFiles::Kind::New);
    TestFiles::write(stopped, "a save stopped before");
    TestFiles::write(path, "Rota");
    editDocument(path, " for May");
    EXPECT_TRUE(save());
    EXPECT_EQ(TestFiles::read(path), "Rota for May");
    foreign.expectUntouched();
    EXPECT_TRUE(QFileInfo::exists(stopped));
}

// The meta tag makes the file UTF-8, so ë stays the two bytes C3 AB and "!" is added after it. The
// head, meta included, goes the way of everything outside the body.
TEST_F(QuickWebBrowser, TextKeepsTheCharacterSetItWasReadIn) {
    const QString path = TestEnvironment::dataRoot() + "/names.htm";
    TestFiles::write(path, "<html><head><meta charset=\"utf-8\"></head><body><p>Zo\xc3\xab</p>"
                           "</body></html>");
    editDocument(path, "!");
    EXPECT_TRUE(save());
    EXPECT_EQ(TestFiles::read(path), "<p>Zo\xc3\xab!</p>");
}

struct CharacterSetCase {
    const char* name;
    const char* file;
    // The exact bytes the file holds before editing.
    QByteArray before;
    const char* typed; // UTF-8
    QByteArray after;  // empty: the save is refused and the file left as it was
};

// gtest prints the parameter by its name in failure output, instead of dumping the struct's bytes.
void PrintTo(const CharacterSetCase& c, std::ostream* out) {
    *out << c.name;
}

class QuickWebBrowserCharacterSets : public QuickWebBrowser,
                                     public testing::WithParamInterface<CharacterSetCase> {};

// What is typed reaches the file in the document's own character set, or, where that set cannot
// hold it, the save is refused with a message naming the characters and the file stays as it
// was: a save never changes a character.
TEST_P(QuickWebBrowserCharacterSets, TypedTextIsSavedInTheDocumentsSetOrRefused) {
    const CharacterSetCase& c = GetParam();
    const QString path = TestEnvironment::dataRoot() + "/" + c.file;
    TestFiles::write(path, c.before);
    editDocument(path, QString::fromUtf8(c.typed));
    // The count is taken just before the save, so only a message raised by this save is counted.
    const qsizetype shown = TestEnvironment::shownMessages().size();
    // An empty after marks a case where the save must be refused.
    const bool refused = c.after.isEmpty();
    EXPECT_EQ(save(), !refused);
    EXPECT_EQ(TestFiles::read(path), refused ? c.before : c.after);
    // Save stays on exactly when the save was refused, so the user can change the text and try
    // again.
    EXPECT_EQ(window->SaveButton()->isEnabled(), refused);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + (refused ? 1 : 0));
    if (refused) {
        const QString text = TestEnvironment::shownMessages().last().text;
        EXPECT_TRUE(text.startsWith("There was a problem saving the file to " + path))
            << text.toStdString();
        // Only the characters the set lacks are listed. For "Łódź" in windows-1252, ó exists in
        // the set and is left out, so the list is "Ł ź".
        EXPECT_TRUE(text.contains(QString::fromUtf8("cannot hold these characters: Ł ź")))
            << text.toStdString();
    }
}

// Utf8Page writes Ł as C5 81, ó as C3 B3, ź as C5 BA and € as E2 82 AC. The windows-1252 page
// writes € as its single byte 0x80. The text file holding the single byte 0xE9 is read in an
// eight-bit set and refuses Polish like the windows-1252 page does.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickWebBrowserCharacterSets,
    testing::Values(
        CharacterSetCase{"Utf8Page", "utf8.htm",
                         "<html><head><meta charset=\"utf-8\"></head><body><p>Zo\xc3\xab</p>"
                         "</body></html>",
                         " Łódź 5 €",
                         "<p>Zo\xc3\xab \xc5\x81\xc3\xb3"
                         "d\xc5\xba 5 \xe2\x82\xac</p>"},
        CharacterSetCase{"Windows1252PageTakesTheEuro", "cp1252.htm",
                         "<html><head><meta charset=\"windows-1252\"></head><body><p>Caf\xe9</p>"
                         "</body></html>",
                         " 5 €", "<p>Caf\xe9 5 \x80</p>"},
        CharacterSetCase{"Windows1252PageRefusesPolish", "cp1252-polish.htm",
                         "<html><head><meta charset=\"windows-1252\"></head><body><p>Caf\xe9</p>"
                         "</body></html>",
                         " Łódź", ""},
        CharacterSetCase{"EightBitTextRefusesPolish", "notes.txt", "Caf\xe9", " Łódź", ""}),
    [](const testing::TestParamInfo<CharacterSetCase>& info) { return info.param.name; });

// For an .xhtml document the file is left byte for byte as it was. The save still reports success
// and turns Save off.
TEST_F(QuickWebBrowser, ADocumentOfAnotherKindIsNotWrittenButSaveIsDone) {
    const QString path = TestEnvironment::dataRoot() + "/notes.xhtml";
    const QByteArray content =
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Notes</p></body></html>";
    TestFiles::write(path, content);
    editDocument(path, "!");
    EXPECT_TRUE(save());
    EXPECT_EQ(TestFiles::read(path), content);
    EXPECT_FALSE(window->SaveButton()->isEnabled());
}

TEST_F(QuickWebBrowser, ASaveThatCannotWriteIsReportedAndSaveStaysOn) {
    const QString path = TestEnvironment::dataRoot() + "/rota.htm";
    TestFiles::write(path, "<p>Rota</p>");
    editDocument(path, "!");
    // The file's place is taken by a folder, which no file can replace.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    // The failed save returns false, shows a message naming the path, and leaves Save on so the
    // changes can still be saved.
    EXPECT_FALSE(save());
    ASSERT_FALSE(TestEnvironment::shownMessages().isEmpty());
    EXPECT_TRUE(TestEnvironment::shownMessages().last().text.startsWith(
        "There was a problem saving the file to " + path))
        << TestEnvironment::shownMessages().last().text.toStdString();
    EXPECT_TRUE(window->SaveButton()->isEnabled());
}

// answer is given to the save question. closes means the window must end hidden and unloaded.
// saved means the file must hold the edit.
struct CloseCase {
    const char* name;
    MessageBox::Answer answer;
    bool closes;
    bool saved;
};

class QuickWebBrowserClosing : public QuickWebBrowser,
                               public testing::WithParamInterface<CloseCase> {};

TEST_P(QuickWebBrowserClosing, AsksWhetherToSaveTheChanges) {
    const CloseCase& c = GetParam();
    const QString path = TestEnvironment::dataRoot() + "/rota.htm";
    TestFiles::write(path, "<p>Rota</p>");
    editDocument(path, "!");
    // The answer is set before close, so the question close raises gets it.
    TestEnvironment::answerMessagesWith(c.answer);
    const qsizetype shown = TestEnvironment::shownMessages().size();
    window->close();
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    const MessageBox::Request& question = TestEnvironment::shownMessages().last();
    EXPECT_EQ(question.text, "Do you want to save your changes?");
    EXPECT_EQ(question.buttons, MessageBox::Buttons::YesNoCancel);
    EXPECT_EQ(question.icon, MessageBox::Icon::Question);
    // Polled, because with Yes the window hides only after the save has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isHidden() == c.closes; }, kLoadMs));
    EXPECT_EQ(window->IsLoaded(), !c.closes);
    EXPECT_EQ(TestFiles::read(path), c.saved ? "<p>Rota!</p>" : "<p>Rota</p>");
}

// Yes saves and closes, No closes without saving, and Cancel keeps the window open with the file
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickWebBrowserClosing,
    testing::Values(CloseCase{"Yes", MessageBox::Answer::Yes, true, true},
                    CloseCase{"No", MessageBox::Answer::No, true, false},
                    CloseCase{"Cancel", MessageBox::Answer::Cancel, false, false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// After Yes, a save that fails reports false on Saved. The window stays open with Save still on.
TEST_F(QuickWebBrowser, YesToTheQuestionKeepsTheWindowWhenTheSaveFails) {
    const QString path = TestEnvironment::dataRoot() + "/rota.htm";
    TestFiles::write(path, "<p>Rota</p>");
    editDocument(path, "!");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Yes);
    QSignalSpy saved(window.get(), &frmQuickWebBrowser::Saved);
    window->close();
    ASSERT_TRUE(saved.wait(kLoadMs));
    EXPECT_FALSE(saved.first().first().toBool());
    EXPECT_TRUE(window->isVisible()) << "the changes would be lost";
    EXPECT_TRUE(window->SaveButton()->isEnabled());
}

// With nothing changed, Escape closes and unloads the window without showing any message.
TEST_F(QuickWebBrowser, EscapeClosesWithoutAQuestionWhenNothingChanged) {
    const QString path = documents() + "/rota.htm";
    TestFiles::write(path, "<p>Rota</p>");
    ASSERT_TRUE(navigate(path));
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(window->IsLoaded());
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());

    // Loaded again, it shows the next address afresh.
    window->Load();
    window->show();
    ASSERT_TRUE(navigate(path, "Again"));
    EXPECT_EQ(window->BarCaption(), "Again");
}

// With unsaved changes Escape raises exactly one question, and Cancel leaves the window open.
TEST_F(QuickWebBrowser, EscapeAsksWhenThereAreChanges) {
    const QString path = TestEnvironment::dataRoot() + "/rota.htm";
    TestFiles::write(path, "<p>Rota</p>");
    editDocument(path, "!");
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Cancel);
    pressKey(Qt::Key_Escape);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(window->isVisible());
}

TEST(QuickWebBrowserHotKeys, AKeyTheSharedHotKeysUseNeverClosesTheWindow) {
    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kWebEngine;
    QList<int> offered;
    // The second argument sees each key before the window does, and returning true takes the key.
    // This one takes only keys pressed with Ctrl and Alt, so Ctrl+Alt+Esc stops there and a plain
    // Esc reaches the window.
    frmQuickWebBrowser window(nullptr, [&](const QKeyEvent& key) {
        offered.append(key.key());
        return key.modifiers() == (Qt::ControlModifier | Qt::AltModifier);
    });
    window.show();
    window.Load();
    QTest::keyClick(&window, Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(window.isVisible()) << "Ctrl+Alt+Esc is the shared kill key";
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(offered.count(Qt::Key_Escape), 2) << "each Esc went to the hot keys first";
}

} // namespace
