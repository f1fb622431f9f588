/*
 * Drives the frmPrintPreview window through its static entry points DisplayFile and DisplayText,
 * and through its toolbar and buttons the way a user would. It covers rich and plain contents,
 * captions, refresh, modal and floating display, saving by extension, printing to PDF, and showing
 * very large files in part. The window that is shown is reached through Loaded(), and TearDown
 * unloads it so that each test starts with none. Messages the window shows are read back through
 * TestEnvironment::shownMessages(). All files live under the test data root.
 */
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "frmPrintPreview.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A small RTF document with one bold word. Its plain text, "New in this version:\nFaster start\n",
// is compared in several tests.
const QByteArray kRichText = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}"
                             "\\pard\\f0 New in this version:\\par {\\b Faster} start\\par}";

QString file(const QString& name) {
    return TestEnvironment::dataRoot() + "/files/" + name;
}

// The toolbar button of that key, as the user clicks it.
void clickToolButton(frmPrintPreview& window, const char* key) {
    // The action is looked up by its object name, and widgetForAction gives its button, so the
    // click passes through the widget as a user's would. A failed ASSERT here returns from this
    // helper only, not from the test.
    auto* action = window.toolButtons->findChild<QAction*>(QLatin1String(key));
    ASSERT_NE(action, nullptr) << "no button " << key;
    QWidget* button = window.toolButtons->widgetForAction(action);
    ASSERT_NE(button, nullptr) << key;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Unlike clickToolButton, a missing action counts as disabled instead of failing.
bool toolButtonEnabled(const frmPrintPreview& window, const char* key) {
    const auto* action = window.toolButtons->findChild<QAction*>(QLatin1String(key));
    return action && action->isEnabled();
}

class PrintPreview : public testing::Test {
protected:
    // Posted DeferredDelete events are delivered right after unloading, so any deleteLater on the
    // window takes effect before the next test runs.
    void TearDown() override {
        frmPrintPreview::UnloadLoaded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Records a failure, without stopping the test, when no window is loaded or the loaded one is
    // hidden.
    static frmPrintPreview& shown() {
        frmPrintPreview* window = frmPrintPreview::Loaded();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window && window->isVisible());
        return *window;
    }
};

TEST_F(PrintPreview, AFileIsShownAsRichTextUnderItsPathOrTheGivenCaption) {
    TestFiles::write(file("UPDATES.RTF"), kRichText);
    // The arguments are the file, the caption (empty means the path becomes the title), 0 for not
    // modal, and false for not floating.
    frmPrintPreview::DisplayFile(file("UPDATES.RTF"), "", 0, false);
    frmPrintPreview& window = shown();
    EXPECT_EQ(window.windowTitle(), "Print Preview - " + file("UPDATES.RTF"));
    EXPECT_EQ(window.rtfFile->toPlainText(), "New in this version:\nFaster start\n");
    QTextCursor bold = window.rtfFile->document()->find("Faster");
    EXPECT_GT(bold.charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(window.rtfFile->textCursor().position(), 0) << "the caret at the start";
    EXPECT_FALSE(window.IsFloating());

    // The one window is reused: caption, file and contents change.
    TestFiles::write(file("notes.txt"), "{not rich text}\nsecond line");
    // A second call reuses the loaded window, changing its title, file and contents.
    frmPrintPreview::DisplayFile(file("notes.txt"), "Notes", 0, false);
    EXPECT_EQ(&shown(), &window);
    EXPECT_EQ(window.windowTitle(), "Notes");
    EXPECT_EQ(window.DisplayedFile(), file("notes.txt"));
    // Text that begins with "{" but is not RTF is shown as written.
    EXPECT_EQ(window.rtfFile->toPlainText(), "{not rich text}\nsecond line")
        << "a file that is not rich text shows as plain text";
}

TEST_F(PrintPreview, AMissingFileShowsNothingAndAnEmptyFileAnEmptyBox) {
    // A missing file loads no window and shows no message, even when floating is asked for.
    frmPrintPreview::DisplayFile(file("none.rtf"), "", 0, true);
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr);
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());

    TestFiles::write(file("empty.rtf"), "");
    frmPrintPreview::DisplayFile(file("empty.rtf"), "", 0, false);
    EXPECT_TRUE(shown().rtfFile->toPlainText().isEmpty());
}

TEST_F(PrintPreview, AHandedTextHasTheDefaultCaptionAndRefreshEmptiesIt) {
    TestFiles::write(file("UPDATES.RTF"), kRichText);
    frmPrintPreview::DisplayFile(file("UPDATES.RTF"), "", 0, false);
    // DisplayText replaces the file shown before, so the refresh below has no file to read and
    // leaves the box empty.
    frmPrintPreview::DisplayText("Line one\nLine two", "", 0, false);
    frmPrintPreview& window = shown();
    EXPECT_EQ(window.windowTitle(), "Print Preview");
    EXPECT_EQ(window.rtfFile->toPlainText(), "Line one\nLine two");
    // The file shown before in this window does not come back.
    clickToolButton(window, "refresh");
    EXPECT_TRUE(window.rtfFile->toPlainText().isEmpty());
}

TEST_F(PrintPreview, RefreshReadsTheFileAgain) {
    TestFiles::write(file("news.txt"), "old");
    frmPrintPreview::DisplayFile(file("news.txt"), "", 0, false);
    // The file changes on disk after it is shown, and refresh picks up the new contents.
    TestFiles::write(file("news.txt"), "new");
    clickToolButton(shown(), "refresh");
    EXPECT_EQ(shown().rtfFile->toPlainText(), "new");
}

// OK and Escape both close and unload the window. Floating belongs to the window, so a fresh
// window starts without it.
TEST_F(PrintPreview, OkClosesAndUnloadsTheWindowAndFloatingLastsUntilThen) {
    frmPrintPreview::DisplayText("on top", "", 0, true);
    EXPECT_TRUE(shown().IsFloating());
    QTest::mouseClick(shown().cmdOK, Qt::LeftButton);
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr);

    frmPrintPreview::DisplayText("ordinary", "", 0, false);
    EXPECT_FALSE(shown().IsFloating()) << "a fresh window, not kept above the others";
    QTest::keyClick(&shown(), Qt::Key_Escape);
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr);
}

TEST_F(PrintPreview, ShownModalItWaitsAndIsUnloadedWhenClosed) {
    bool seenShown = false;
    // ModalDriver calls this once the window is shown. DisplayText with 1 runs the window modally
    // and returns only after the callback clicks OK, so seenShown is already set when the check
    // below runs.
    ModalDriver<frmPrintPreview> driver([&](frmPrintPreview* window) {
        seenShown = window->isModal() && window->rtfFile->toPlainText() == "wait";
        window->cmdOK->click();
    });
    frmPrintPreview::DisplayText("wait", "", 1, false);
    EXPECT_TRUE(seenShown);
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr);
}

// name becomes the instance's test-name suffix; rich says whether the saved file should be RTF.
struct SaveCase {
    const char* name;
    const char* fileName;
    bool rich;
};

class PrintPreviewSave : public PrintPreview, public testing::WithParamInterface<SaveCase> {};

// SuggestedSaveName is the file name without its folder. A save whose name ends in .rtf, in either
// case, writes RTF that reloads to the same text; any other name, even with no extension, writes
// plain text.
TEST_P(PrintPreviewSave, RichTextOnlyUnderAnRtfName) {
    TestFiles::write(file("UPDATES.RTF"), kRichText);
    frmPrintPreview::DisplayFile(file("UPDATES.RTF"), "", 0, false);
    EXPECT_EQ(shown().SuggestedSaveName(), "UPDATES.RTF");
    QDir().mkpath(file("saved"));
    const QString target = file(QString("saved/") + GetParam().fileName);
    ASSERT_TRUE(shown().SaveDocumentAs(target));
    const QByteArray saved = TestFiles::read(target);
    if (GetParam().rich) {
        EXPECT_TRUE(saved.startsWith("{\\rtf1")) << saved.constData();
        EXPECT_TRUE(saved.contains("\\b Faster")) << saved.constData();
        frmPrintPreview::DisplayFile(target, "", 0, false);
        EXPECT_EQ(shown().rtfFile->toPlainText(), "New in this version:\nFaster start\n");
    } else {
        EXPECT_EQ(saved, "New in this version:\nFaster start\n");
    }
}

// The name generator gives each instance the name in SaveCase::name, which GoogleTest needs to be
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPreviewSave,
                         testing::Values(SaveCase{"UpperCaseRtf", "copy.RTF", true},
                                         SaveCase{"LowerCaseRtf", "copy.rtf", true},
                                         SaveCase{"Txt", "copy.txt", false},
                                         SaveCase{"NoExtension", "copy", false}),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                             return info.param.name;
                         });

TEST_F(PrintPreview, ASaveThatFailsIsReportedAndLeavesNoFile) {
    frmPrintPreview::DisplayText("text", "", 0, false);
    // A regular file where the target's folder should be makes the save fail; exactly one message
    // then reports the path.
    TestFiles::write(file("blocker"), "a file where a folder should be");
    EXPECT_FALSE(shown().SaveDocumentAs(file("blocker/copy.txt")));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.startsWith(
        "There was a problem while saving to '" + file("blocker/copy.txt") + "'."));
}

TEST_F(PrintPreview, PrintingIsOfferedOnlyWithAPrinterInstalled) {
    frmPrintPreview::DisplayText("text", "", 0, false);
    // The print button is enabled only when the system lists at least one printer.
    EXPECT_EQ(toolButtonEnabled(shown(), "print"),
              !QPrinterInfo::availablePrinterNames().isEmpty());
}

// With part of the text selected the selection can be printed alone; choosing all pages
// prints the whole text and takes the selection away.
TEST_F(PrintPreview, TheSelectionOrTheWholeTextIsPrinted) {
    frmPrintPreview::DisplayText("first\nsecond\nthird", "", 0, false);
    frmPrintPreview& window = shown();
    // With "second" selected, DocumentToPrint(true) holds only the selection and
    // DocumentToPrint(false) holds the whole text.
    QTextCursor selection = window.rtfFile->document()->find("second");
    window.rtfFile->setTextCursor(selection);
    EXPECT_EQ(window.DocumentToPrint(true)->toPlainText(), "second");
    EXPECT_EQ(window.DocumentToPrint(false)->toPlainText(), "first\nsecond\nthird");

    QDir().mkpath(file(""));
    // PDF output lets printing run without a real printer, and the written file must begin with
    // the "%PDF" header. Printing with false prints all of the text and clears the selection.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("printed.pdf"));
    ASSERT_TRUE(window.PrintOn(printer, false));
    EXPECT_TRUE(TestFiles::read(file("printed.pdf")).startsWith("%PDF"));
    EXPECT_FALSE(window.rtfFile->textCursor().hasSelection());
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}

TEST_F(PrintPreview, APrinterThatCannotPrintIsReported) {
    frmPrintPreview::DisplayText("text", "", 0, false);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("no such folder/x.pdf"));
    // The same blocker technique as the save test: printing fails and the fixed message is shown
    // once.
    TestFiles::write(file("no such folder"), "a file where a folder should be");
    EXPECT_FALSE(shown().PrintOn(printer, false));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages()[0].text, "There was a problem while printing.");
}

// A very large file (a million line breaks, or runs) is shown as far as the window can lay it out
// at once, with a line that says so; saving it from here, which would keep only that, is off.
TEST_F(PrintPreview, AVeryLargeFileIsShownInPartAndSaysSo) {
    // Each "x\\line " is 7 bytes, so a million of them need 7,000,000 bytes, which is what is
    // reserved up front.
    QByteArray lines = "{\\rtf1\\ansi ";
    lines.reserve(7 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        lines += "x\\line ";
    TestFiles::write(file("UPDATES.RTF"), lines + "}");
    frmPrintPreview::DisplayFile(file("UPDATES.RTF"), "", 0, false);
    frmPrintPreview& window = shown();
    EXPECT_TRUE(window.ShownInPart());
    const QTextDocument& document = *window.rtfFile->document();
    EXPECT_EQ(document.lastBlock().text(), frmPrintPreview::kShownInPart);
    // The document may hold the kept characters, the notice line and two more characters: the
    // break before the notice and the closing paragraph separator that QTextDocument counts.
    EXPECT_LE(document.characterCount(),
              frmPrintPreview::kMaxShownCharacters + frmPrintPreview::kShownInPart.size() + 2);
    // Saving is off while only part of the file is shown.
    EXPECT_FALSE(toolButtonEnabled(window, "save"));

    // The same window showing a file of ordinary size shows it whole and saves again.
    TestFiles::write(file("UPDATES.RTF"), kRichText);
    // Refreshing from a file of ordinary size clears the shown-in-part state and turns saving back
    // on.
    clickToolButton(window, "refresh");
    EXPECT_FALSE(window.ShownInPart());
    EXPECT_EQ(window.rtfFile->toPlainText(), "New in this version:\nFaster start\n");
    EXPECT_TRUE(toolButtonEnabled(window, "save"));
}

TEST_F(PrintPreview, AVeryLargeTextFileIsShownInPartToo) {
    // Plain text past kMaxShownCharacters is cut as well, with the notice appended at the end.
    TestFiles::write(file("notes.txt"), QByteArray(frmPrintPreview::kMaxShownCharacters + 10, 'a'));
    frmPrintPreview::DisplayFile(file("notes.txt"), "", 0, false);
    EXPECT_TRUE(shown().ShownInPart());
    EXPECT_TRUE(shown().rtfFile->toPlainText().endsWith(frmPrintPreview::kShownInPart));
}

} // namespace
