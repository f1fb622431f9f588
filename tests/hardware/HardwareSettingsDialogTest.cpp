#include "FakeSerialBox.h"
#include "HWAction.h"
#include "HardwareFixture.h"
#include "OtherLockHolder.h"

#include "RegistryStore.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TextFits.h"
#include "frmHardwareManager3.h"
#include "frmHardwareSettings3.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Hardware3_FN;

namespace {

const QString kProfile = QStringLiteral("Studio A");
const QString kKey = HardwareRegistryKey(kProfile);

QString cardKey(int card) {
    return kKey + QStringLiteral("\\Card%1").arg(card);
}
QString lineKey(int card, int line) {
    return cardKey(card) + QStringLiteral("\\Line%1").arg(line);
}

QStringList messageTexts() {
    QStringList texts;
    for (const MessageBox::Request& request : TestEnvironment::shownMessages())
        texts.append(request.text);
    return texts;
}

} // namespace

// The dialog of either program over a live table read from a registry file of the test's own
// data root, with the manager that the dialog reloads.
class HardwareSettingsDialogTest : public HardwareFixture {
protected:
    void SetUp() override {
        HardwareFixture::SetUp();
        manager.Manager().SetPollInterval(0);
        // No COM port of this machine is ever opened; a test's own box takes its port.
        for (int port = 1; port <= 16; ++port)
            LinkSettings::setSerialDevice(port, TestEnvironment::dataRoot() +
                                                    QStringLiteral("/no-such-tty%1").arg(port));
    }
    // Stores the live table, reads it back, loads the manager and opens the dialog on it.
    void open(bool controller = false) {
        ASSERT_TRUE(WriteHardwareSettings(kKey));
        ASSERT_TRUE(ReadHardwareSettings(kKey, true));
        manager.LoadSettings(true);
        frmHardwareSettings3::Context context;
        context.ProfileName = kProfile;
        context.Manager = &manager;
        context.Controller = controller;
        context.CommandNames = [this] { return commandNames; };
        dialog = std::make_unique<frmHardwareSettings3>(context);
        dialog->Load();
        dialog->SetEnableTavrinSettings(false);
        dialog->SetEnableTavrinNetworkSettings(true);
    }
    uHardwareCardTab& tab(int n) const { return dialog->Tab(n); }
    QString cell(int n, int row, int col) const {
        const QTableWidgetItem* item = tab(n).Grid()->item(row - 1, col);
        return item ? item->text() : QString();
    }
    void click(int n, int row, int col, int rowSel = -1) {
        tab(n).SetCellSelection(row, col, rowSel < 0 ? row : rowSel, col);
        tab(n).GridMouseUp();
    }
    // Chooses the entry of the open option list as a user does.
    void choose(int n, const QString& text) {
        QComboBox* list = tab(n).Options();
        ASSERT_FALSE(list->isHidden());
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    void serialCard(int n, int port) {
        HWCard& c = makeCard(n, hwCardSerial, port);
        for (int m = 1; m <= 8; ++m)
            c.Line(m).LineType = hwLineOutput;
    }

    // Shows the dialog and types the text over the device number of card n, the focus left in
    // the box.
    void typeDeviceNumber(int n, const char* text) {
        if (!dialog->isVisible()) {
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        }
        dialog->Tabs().setCurrentIndex(n - 1);
        QLineEdit* box = tab(n).ReferenceBox();
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
    }
    // The line count's reports of a device that is not there, from that message on (the
    // manager's report of opening the card for polling is its own).
    qsizetype deviceMessages(qsizetype from) const {
        return messageTexts().mid(from).filter(QStringLiteral("the Advantech Card, and")).size();
    }

    frmHardwareManager3 manager;
    QStringList commandNames;
    std::unique_ptr<frmHardwareSettings3> dialog;
};

TEST_F(HardwareSettingsDialogTest, EachCardTypeShowsItsControlsAndLines) {
    serialCard(1, 12);
    line(1, 3).LineType = hwLineInput;
    addBoard(2, 0, 16, 8);
    makeCard(2, hwCardAdvantech, 2);
    line(2, 17).ActiveLow = true;
    open();

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Hardware Settings"));
    EXPECT_EQ(dialog->Tabs().count(), 3);
    EXPECT_EQ(dialog->Tabs().tabText(2), QStringLiteral("Hardware Card 3"));
    // A serial box: eight lines, the port list on COM 12, the box showing 12 in hexadecimal.
    EXPECT_EQ(tab(1).CardType(), hwCardSerial);
    EXPECT_EQ(tab(1).Grid()->rowCount(), 8);
    EXPECT_EQ(tab(1).PortList()->count(), 16);
    EXPECT_EQ(tab(1).PortList()->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(tab(1).PortList()->isEnabled());
    EXPECT_FALSE(tab(1).ReferenceBox()->isEnabled());
    EXPECT_EQ(tab(1).ReferenceBox()->text(), QStringLiteral("C"));
    EXPECT_EQ(tab(1).ReferenceLabel()->text(), QStringLiteral("Not Used"));
    EXPECT_EQ(cell(1, 3, uHardwareCardTab::colType), QStringLiteral("Input"));
    EXPECT_EQ(cell(1, 4, uHardwareCardTab::colType), QStringLiteral("Output"));
    EXPECT_EQ(cell(1, 8, uHardwareCardTab::colLine), QStringLiteral("8"));
    EXPECT_EQ(cell(1, 1, uHardwareCardTab::colAction), QStringLiteral("(Not assigned)"));
    // A digital I/O card: its lines counted by the driver, inputs first.
    EXPECT_EQ(tab(2).ReferenceLabel()->text(), QStringLiteral("Device Number (Hex):"));
    EXPECT_TRUE(tab(2).ReferenceBox()->isEnabled());
    EXPECT_FALSE(tab(2).PortList()->isEnabled());
    EXPECT_EQ(tab(2).Grid()->rowCount(), 24);
    EXPECT_EQ(cell(2, 16, uHardwareCardTab::colType), QStringLiteral("Input"));
    EXPECT_EQ(cell(2, 17, uHardwareCardTab::colType), QStringLiteral("Output"));
    EXPECT_EQ(cell(2, 17, uHardwareCardTab::colActiveLow), QStringLiteral("Y"));
    // A disabled card: grey and without lines.
    EXPECT_EQ(tab(3).CardType(), hwCardDisabled);
    EXPECT_EQ(tab(3).Grid()->rowCount(), 0);
    EXPECT_FALSE(tab(3).Grid()->isEnabled());
    EXPECT_FALSE(tab(3).PortList()->isEnabled());
    EXPECT_EQ(tab(3).Grid()->palette().color(QPalette::Base),
              tab(3).Grid()->palette().color(QPalette::Button));
    EXPECT_TRUE(tab(3).Grid()->isColumnHidden(uHardwareCardTab::colInfo3));
    EXPECT_TRUE(tab(3).Grid()->isColumnHidden(uHardwareCardTab::colInfo4));
}

// Whatever the card, the reference label reads whole, clear of its box, and the port's label
// and list come after the box.
TEST_F(HardwareSettingsDialogTest, TheReferenceLabelReadsWholeClearOfItsBox) {
    serialCard(1, 12);
    addBoard(2, 0, 16, 8);
    makeCard(2, hwCardAdvantech, 2);
    open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    for (int card : {1, 2, 3}) {
        SCOPED_TRACE(card);
        dialog->Tabs().setCurrentIndex(card - 1);
        const QLabel& label = *tab(card).ReferenceLabel();
        EXPECT_EQ(TextFits::Label(label), "");
        const int blank = label.fontMetrics().horizontalAdvance(QLatin1Char(' '));
        EXPECT_GE(tab(card).ReferenceBox()->x() - (label.geometry().right() + 1), blank)
            << label.text().toStdString();
        EXPECT_GT(tab(card).PortList()->x(), tab(card).ReferenceBox()->geometry().right());
    }
}

TEST_F(HardwareSettingsDialogTest, SwitchingTypesSetsTheDirectionsTheCardGivesAndKeepsUsages) {
    serialCard(1, 1);
    line(1, 2).Action = hwaPlayGroup;
    line(1, 2).ActionData[1] = 5;
    addBoard(3, 0, 4, 4);
    joystick->caps[0] = {6, false};
    open();
    tab(1).ReferenceBox()->setText(QStringLiteral("3"));
    tab(1).TypeList()->setCurrentIndex(tab(1).TypeList()->findData(hwCardAdvantech));
    EXPECT_EQ(tab(1).Grid()->rowCount(), 8);
    EXPECT_EQ(dialog->EditCard(1).Line(4).LineType, hwLineInput);
    EXPECT_EQ(dialog->EditCard(1).Line(5).LineType, hwLineOutput);
    EXPECT_EQ(cell(1, 2, uHardwareCardTab::colAction), QStringLiteral("TavNet:Play Group"));

    // Another device number is counted again once typed; one that cannot be opened leaves no
    // rows.
    ASSERT_NO_FATAL_FAILURE(typeDeviceNumber(1, "7"));
    tab(1).Grid()->setFocus();
    EXPECT_EQ(tab(1).Grid()->rowCount(), 0);
    EXPECT_FALSE(TestEnvironment::shownMessages().isEmpty());

    tab(1).TypeList()->setCurrentIndex(tab(1).TypeList()->findData(hwCardJoystick));
    EXPECT_EQ(tab(1).Grid()->rowCount(), 6);
    EXPECT_EQ(dialog->EditCard(1).Line(6).LineType, hwLineInput);
    // Directions follow from such a card: a click on "Type" changes nothing.
    click(1, 2, uHardwareCardTab::colType);
    EXPECT_EQ(dialog->EditCard(1).Line(2).LineType, hwLineInput);

    // Back to a serial box: the directions stay as they were set.
    tab(1).TypeList()->setCurrentIndex(tab(1).TypeList()->findData(hwCardSerial));
    EXPECT_EQ(tab(1).Grid()->rowCount(), 8);
    EXPECT_EQ(dialog->EditCard(1).Line(2).LineType, hwLineInput);
    EXPECT_EQ(dialog->EditCard(1).Line(2).ActionData[1], 5);
}

TEST_F(HardwareSettingsDialogTest, TypeAndActiveLowToggleEverySelectedLine) {
    serialCard(1, 1);
    line(1, 5).LineType = hwLineInput;
    line(1, 3).ActiveLow = true;
    open();
    // Dragged from line 5 up to line 2 over "Type": all become outputs, as line 5 was an input.
    click(1, 5, uHardwareCardTab::colType, 2);
    for (int m = 2; m <= 5; ++m)
        EXPECT_EQ(dialog->EditCard(1).Line(m).LineType, hwLineOutput) << m;
    click(1, 5, uHardwareCardTab::colType, 2);
    for (int m = 2; m <= 5; ++m)
        EXPECT_EQ(cell(1, m, uHardwareCardTab::colType), QStringLiteral("Input")) << m;
    EXPECT_EQ(cell(1, 6, uHardwareCardTab::colType), QStringLiteral("Output"));

    // Active Low flips each line on its own.
    click(1, 2, uHardwareCardTab::colActiveLow, 4);
    EXPECT_TRUE(dialog->EditCard(1).Line(2).ActiveLow);
    EXPECT_FALSE(dialog->EditCard(1).Line(3).ActiveLow);
    EXPECT_EQ(cell(1, 4, uHardwareCardTab::colActiveLow), QStringLiteral("Y"));
    EXPECT_FALSE(line(1, 2).ActiveLow) << "the live table waits for Apply";
}

TEST_F(HardwareSettingsDialogTest, UsageAndOptionListsCommitTheChosenEntry) {
    serialCard(1, 1);
    for (int m = 1; m <= 8; ++m)
        line(1, m).LineType = hwLineInput;
    open(true);
    // The controller's list has no "TavNet:Kill all Audio" and no play-out usages.
    click(1, 1, uHardwareCardTab::colAction, 3);
    QComboBox* list = tab(1).Options();
    EXPECT_EQ(list->currentText(), QStringLiteral("(Not assigned)"));
    EXPECT_EQ(list->findText(QStringLiteral("TavNet:Kill all Audio")), -1);
    EXPECT_EQ(list->findText(QStringLiteral("IC Trigger")), -1);
    EXPECT_EQ(dialog->EditCard(1).Line(1).Action, 0) << "opening commits nothing";
    choose(1, QStringLiteral("Player Control"));
    EXPECT_TRUE(list->isHidden());
    EXPECT_EQ(cell(1, 3, uHardwareCardTab::colInfo1), QStringLiteral("Cart Player 3"));
    EXPECT_EQ(cell(1, 3, uHardwareCardTab::colDescription), QStringLiteral("Play Player 3"));

    click(1, 2, uHardwareCardTab::colInfo2);
    EXPECT_EQ(list->currentText(), QStringLiteral("Play"));
    choose(1, QStringLiteral("Rewind"));
    EXPECT_EQ(dialog->EditCard(1).Line(2).ActionData[2], hwpRewind);
    EXPECT_EQ(cell(1, 2, uHardwareCardTab::colDescription), QStringLiteral("Rewind Player 2"));

    // A Command line of the controller offers no command names; Info 2 opens nothing.
    click(1, 4, uHardwareCardTab::colAction);
    choose(1, QStringLiteral("Command"));
    click(1, 4, uHardwareCardTab::colInfo1);
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(list->count(), 0);
    click(1, 4, uHardwareCardTab::colInfo2);
    EXPECT_TRUE(list->isHidden());
}

TEST_F(HardwareSettingsDialogTest, CommandNamesComeFromThePlayoutSystemWithTheStoredOneChosen) {
    serialCard(1, 1);
    line(1, 1).LineType = hwLineInput;
    line(1, 1).Action = hwaCommand;
    line(1, 1).StringData[1] = QStringLiteral("news");
    commandNames = {QStringLiteral("JINGLE"), QStringLiteral("NEWS"), QStringLiteral("SPORT")};
    open();
    click(1, 1, uHardwareCardTab::colInfo1);
    EXPECT_EQ(tab(1).Options()->count(), 3);
    EXPECT_EQ(tab(1).Options()->currentText(), QStringLiteral("NEWS"));
    choose(1, QStringLiteral("SPORT"));
    EXPECT_EQ(dialog->EditCard(1).Line(1).StringData[1], QStringLiteral("SPORT"));
    EXPECT_EQ(cell(1, 1, uHardwareCardTab::colDescription), QStringLiteral("Command: SPORT"));
}

TEST_F(HardwareSettingsDialogTest, DescriptionAndValueBoxesCommitAtEveryChange) {
    serialCard(1, 1);
    for (int m = 1; m <= 3; ++m) {
        line(1, m).LineType = hwLineInput;
        line(1, m).Action = m == 1 ? hwaSetTime : hwaSelectMaster;
    }
    open();
    click(1, 2, uHardwareCardTab::colDescription);
    QLineEdit* description = tab(1).DescriptionBox();
    ASSERT_FALSE(description->isHidden());
    EXPECT_EQ(description->text(), QStringLiteral("Master:"));
    EXPECT_EQ(description->maxLength(), 20);
    description->setText(QStringLiteral("Studio"));
    EXPECT_EQ(dialog->EditCard(1).Line(2).Description, QStringLiteral("Studio"));
    EXPECT_EQ(cell(1, 2, uHardwareCardTab::colDescription), QStringLiteral("Studio"));
    // Only blanks: the drawing gives the default, the box keeps what was typed.
    description->setText(QStringLiteral("  "));
    EXPECT_EQ(cell(1, 2, uHardwareCardTab::colDescription), QStringLiteral("Master:"));
    EXPECT_EQ(description->text(), QStringLiteral("  "));

    // A master name is stored without its blanks; Set Time takes a whole number.
    click(1, 3, uHardwareCardTab::colInfo1);
    QLineEdit* info = tab(1).InfoBox();
    ASSERT_FALSE(info->isHidden());
    EXPECT_FALSE(tab(1).InfoIsNumber());
    info->setText(QStringLiteral(" north "));
    EXPECT_EQ(dialog->EditCard(1).Line(3).StringData[1], QStringLiteral("north"));
    EXPECT_EQ(cell(1, 3, uHardwareCardTab::colDescription), QStringLiteral("Master: north"));

    click(1, 1, uHardwareCardTab::colInfo1);
    EXPECT_EQ(info->text(), QStringLiteral("0"));
    EXPECT_TRUE(tab(1).InfoIsNumber());
    info->setText(QStringLiteral("-30"));
    EXPECT_EQ(dialog->EditCard(1).Line(1).ActionData[1], -30);
    EXPECT_EQ(cell(1, 1, uHardwareCardTab::colInfo1), QStringLiteral("offset: -30"));
    info->setText(QString());
    EXPECT_EQ(dialog->EditCard(1).Line(1).ActionData[1], 0);

    // The next click closes the box; what it held stays.
    click(1, 1, uHardwareCardTab::colLine);
    EXPECT_TRUE(info->isHidden());
    EXPECT_EQ(dialog->EditCard(1).Line(3).StringData[1], QStringLiteral("north"));
}

TEST_F(HardwareSettingsDialogTest, ApplyWithARefusedCardChangesNothingAndKeepsThePolling) {
    serialCard(1, 1);
    line(1, 1).Description = QStringLiteral("Old");
    open();
    const QByteArray before = [] {
        QFile file(RegistryStore::machine().filePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // Card 1 is edited and valid; card 2 is a digital I/O card with a bad device number.
    dialog->EditCard(1).Line(1).Description = QStringLiteral("New");
    tab(2).TypeList()->setCurrentIndex(tab(2).TypeList()->findData(hwCardAdvantech));
    for (const char* text : {"100", "FFFF", "G1", ""}) {
        tab(2).ReferenceBox()->setText(QString::fromLatin1(text));
        const qsizetype shown = TestEnvironment::shownMessages().size();
        dialog->OK();
        EXPECT_EQ(dialog->ApplyTag(), QStringLiteral("0")) << text;
        EXPECT_TRUE(messageTexts().mid(shown).contains(
            QStringLiteral("You must specify a Device Number from 0 to FF")))
            << text;
        EXPECT_EQ(dialog->result(), 0) << "the dialog stays open";
        EXPECT_EQ(line(1, 1).Description, QStringLiteral("Old")) << "nothing copied";
        EXPECT_EQ(Card(2).Type, hwCardDisabled);
        EXPECT_TRUE(manager.CheckingEnabled()) << "the cards are still polled";
    }
    QFile file(RegistryStore::machine().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // A serial box without a port is refused too.
    tab(2).TypeList()->setCurrentIndex(tab(2).TypeList()->findData(hwCardSerial));
    EXPECT_FALSE(dialog->Apply());
    EXPECT_EQ(messageTexts().last(),
              QStringLiteral("You must specify a Serial Port to connect to"));
    EXPECT_TRUE(manager.CheckingEnabled());
}

// A save that another program's hold on the registry store keeps out says why, as the settings
// dialogs do, and the dialog stays open with its edits.
TEST_F(HardwareSettingsDialogTest, ASaveRefusedUnderAnotherProgramsLockSaysWhy) {
    const QString registry = RegistryStore::machine().filePath();
    OtherLockHolder other(registry, OtherLockHolder::Then::Hangs);
    serialCard(1, 1);
    open();
    ASSERT_TRUE(other.tryLock());
    FileChangeLock::setLongestWaitMs(100);
    dialog->EditCard(1).Line(1).Description = QStringLiteral("New");
    const qsizetype shown = TestEnvironment::shownMessages().size();
    dialog->OK();
    FileChangeLock::setLongestWaitMs(0);
    EXPECT_EQ(dialog->ApplyTag(), QStringLiteral("0"));
    EXPECT_EQ(dialog->result(), 0) << "the dialog stays open";
    // (The cards reopened meanwhile say for themselves that the test's serial port is missing.)
    EXPECT_TRUE(messageTexts().mid(shown).contains(
        "There was a problem saving the hardware card settings and the error's description "
        "was reported as : \n\n\"'" +
        registry +
        "' cannot be changed now: another program has been changing it for longer than 100 ms\""))
        << messageTexts().mid(shown).join('|').toStdString();
    EXPECT_EQ(dialog->EditCard(1).Line(1).Description, QStringLiteral("New")) << "kept";
}

// A text pasted with a line break cannot be stored: Apply names its line and column, selects
// its cell, and writes nothing of any card, nor changes what runs.
TEST_F(HardwareSettingsDialogTest, APastedLineBreakIsRefusedInItsCellAndNothingIsWritten) {
    const struct {
        const char* name;
        int card;
        int line;
        int column;
        const char* message;
    } cases[] = {
        {"description", 1, 3, uHardwareCardTab::colDescription,
         "The \"Description\" text of line 3 of Hardware Card 1 cannot be stored: it holds a line "
         "break. Nothing was saved."},
        {"master name", 2, 2, uHardwareCardTab::colInfo1,
         "The \"Info 1\" text of line 2 of Hardware Card 2 cannot be stored: it holds a line "
         "break. Nothing was saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHardwareCards();
        for (int n = 1; n <= 2; ++n) {
            serialCard(n, n);
            line(n, 1).Description = QStringLiteral("Old");
            line(n, 2).LineType = hwLineInput;
            line(n, 2).Action = hwaSelectMaster;
            line(n, 2).StringData[1] = QStringLiteral("north");
        }
        open();
        const QByteArray before = TestFiles::read(RegistryStore::machine().filePath());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // A valid edit on the other card, which must not be written either.
        dialog->EditCard(3 - c.card).Line(1).Description = QStringLiteral("New");

        dialog->Tabs().setCurrentIndex(c.card - 1);
        click(c.card, c.line, c.column);
        QLineEdit* box = c.column == uHardwareCardTab::colDescription ? tab(c.card).DescriptionBox()
                                                                      : tab(c.card).InfoBox();
        ASSERT_FALSE(box->isHidden());
        QGuiApplication::clipboard()->setText(QStringLiteral("Studio\nB"));
        box->selectAll();
        box->paste();
        ASSERT_TRUE(box->text().contains(QLatin1Char('\n'))) << box->text().toStdString();
        click(c.card, 1, uHardwareCardTab::colLine); // closes the box, the text stays
        dialog->Tabs().setCurrentIndex(3 - c.card - 1);

        const qsizetype shown = TestEnvironment::shownMessages().size();
        dialog->OK();
        EXPECT_EQ(messageTexts().mid(shown), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(dialog->ApplyTag(), QStringLiteral("0"));
        EXPECT_EQ(dialog->result(), 0) << "the dialog stays open";
        EXPECT_EQ(dialog->Tabs().currentIndex(), c.card - 1);
        QTableWidget* grid = tab(c.card).Grid();
        EXPECT_EQ(grid->currentRow(), c.line - 1);
        EXPECT_EQ(grid->currentColumn(), c.column);
        ASSERT_EQ(grid->selectedItems().size(), 1);
        EXPECT_EQ(grid->selectedItems().first(), grid->item(c.line - 1, c.column));
        EXPECT_EQ(TestFiles::read(RegistryStore::machine().filePath()), before);
        EXPECT_EQ(line(3 - c.card, 1).Description, QStringLiteral("Old")) << "nothing made live";
        EXPECT_TRUE(manager.CheckingEnabled());
        dialog->hide();
    }
}

TEST_F(HardwareSettingsDialogTest, DeviceNumbersInHexadecimalAreAccepted) {
    addBoard(0x1A, 0, 8, 8);
    addBoard(0xFF, 0, 8, 8);
    open();
    const struct {
        const char* text;
        std::int32_t device;
    } cases[] = {{"ff", 255}, {" 1A ", 26}, {"00FF", 255}};
    tab(1).TypeList()->setCurrentIndex(tab(1).TypeList()->findData(hwCardAdvantech));
    for (const auto& c : cases) {
        tab(1).ReferenceBox()->setText(QString::fromLatin1(c.text));
        ASSERT_TRUE(dialog->Apply()) << c.text;
        EXPECT_EQ(Card(1).Reference, c.device) << c.text;
        EXPECT_EQ(RegistryStore::machine().readInt(cardKey(1), QStringLiteral("Reference"), -1),
                  c.device);
    }
}

// The box takes hexadecimal digits only; the device is counted when the box is left changed,
// and a missing one said once, not at every keystroke.
TEST_F(HardwareSettingsDialogTest, TheDeviceNumberTakesHexDigitsAndIsCountedOnceLeft) {
    addBoard(2, 0, 8, 8);
    makeCard(1, hwCardAdvantech, 2);
    open();
    ASSERT_EQ(tab(1).Grid()->rowCount(), 16);
    const qsizetype shown = TestEnvironment::shownMessages().size();
    ASSERT_NO_FATAL_FAILURE(typeDeviceNumber(1, "Zx7G"));
    EXPECT_EQ(tab(1).ReferenceBox()->text(), QStringLiteral("7"));
    EXPECT_EQ(TestEnvironment::shownMessages().size(), shown) << "nothing said while typing";
    EXPECT_EQ(tab(1).Grid()->rowCount(), 16) << "not counted while typing";

    tab(1).Grid()->setFocus();
    EXPECT_EQ(tab(1).Grid()->rowCount(), 0);
    EXPECT_EQ(deviceMessages(shown), 1) << messageTexts().mid(shown).join('|').toStdString();
    // Entering and leaving it unchanged counts nothing again.
    tab(1).ReferenceBox()->setFocus();
    tab(1).Grid()->setFocus();
    EXPECT_EQ(deviceMessages(shown), 1);

    // Left for Apply, the number is counted without a word and Apply says it once.
    ASSERT_NO_FATAL_FAILURE(typeDeviceNumber(1, "9"));
    auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("cmdApply"));
    ASSERT_NE(apply, nullptr);
    const qsizetype beforeApply = TestEnvironment::shownMessages().size();
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(Card(1).Reference, 9);
    EXPECT_EQ(deviceMessages(beforeApply), 1)
        << messageTexts().mid(beforeApply).join('|').toStdString();

    // Back to a device that is there: its lines once more.
    ASSERT_NO_FATAL_FAILURE(typeDeviceNumber(1, "2"));
    tab(1).Grid()->setFocus();
    EXPECT_EQ(tab(1).Grid()->rowCount(), 16);
}

// The box holds device numbers 0 to FF only: a digit past FF is not taken, so no device
// number that Apply refuses is ever counted, and an empty box is said once, by Apply.
TEST_F(HardwareSettingsDialogTest, TheDeviceNumberBoxHoldsZeroToFFAndOneMistakeIsSaidOnce) {
    addBoard(0x1F, 0, 8, 8);
    makeCard(1, hwCardAdvantech, 0x1F);
    open();
    const struct {
        const char* typed;
        const char* held;
    } cases[] = {{"1FF", "1F"}, {"100", "10"}, {"00FF", "00FF"}, {"0FFF", "0FF"}, {"1f", "1f"}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(typeDeviceNumber(1, c.typed));
        EXPECT_EQ(tab(1).ReferenceBox()->text(), QString::fromLatin1(c.held)) << c.typed;
    }
    const qsizetype shown = TestEnvironment::shownMessages().size();
    ASSERT_NO_FATAL_FAILURE(typeDeviceNumber(1, "1FF"));
    tab(1).Grid()->setFocus();
    EXPECT_EQ(tab(1).Grid()->rowCount(), 16) << "device 1F counted";
    EXPECT_EQ(messageTexts().mid(shown), QStringList());

    tab(1).ReferenceBox()->setFocus();
    tab(1).ReferenceBox()->selectAll();
    QTest::keyClick(tab(1).ReferenceBox(), Qt::Key_Backspace);
    ASSERT_TRUE(tab(1).ReferenceBox()->text().isEmpty());
    tab(1).Grid()->setFocus();
    EXPECT_EQ(tab(1).Grid()->rowCount(), 0);
    EXPECT_EQ(messageTexts().mid(shown), QStringList()) << "an empty box names no device 0";
    EXPECT_FALSE(dialog->Apply());
    EXPECT_EQ(messageTexts().mid(shown),
              QStringList{QStringLiteral("You must specify a Device Number from 0 to FF")});
}

TEST_F(HardwareSettingsDialogTest, OkWritesTheTableAndTheManagerPollsTheNewLines) {
    FakeSerialBox box;
    ASSERT_TRUE(box.ok());
    box.attachAs(2);
    open();
    // Card 1 becomes a serial box on COM 2 whose line 1 selects a master by name.
    tab(1).TypeList()->setCurrentIndex(tab(1).TypeList()->findData(hwCardSerial));
    tab(1).SelectPort(1);
    click(1, 1, uHardwareCardTab::colType);
    click(1, 1, uHardwareCardTab::colAction);
    choose(1, QStringLiteral("TavNet:Sel Master"));
    click(1, 1, uHardwareCardTab::colInfo1);
    tab(1).InfoBox()->setText(QStringLiteral("north"));

    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->OK();
    EXPECT_EQ(dialog->ApplyTag(), QStringLiteral("1"));
    EXPECT_EQ(accepted.count(), 1);

    const RegistryStore& registry = RegistryStore::machine();
    EXPECT_EQ(registry.readInt(cardKey(1), QStringLiteral("Type"), 0), hwCardSerial);
    EXPECT_EQ(registry.readInt(cardKey(1), QStringLiteral("Reference"), 0), 2);
    EXPECT_EQ(registry.readInt(lineKey(1, 1), QStringLiteral("Type"), 0), hwLineInput);
    EXPECT_EQ(registry.readInt(lineKey(1, 1), QStringLiteral("Action"), 0), hwaSelectMaster);
    EXPECT_EQ(registry.readString(lineKey(1, 1), QStringLiteral("StringData1")),
              QStringLiteral("north"));
    EXPECT_EQ(registry.readString(lineKey(1, 1), QStringLiteral("Description")),
              QStringLiteral("Master: north"));
    EXPECT_EQ(Card(1).Line(1).StringData[1], QStringLiteral("north"));

    // The manager took the table at once: the box is set up with line 1 as its input, asked
    // for its inputs, and a press reaches the callback.
    EXPECT_TRUE(manager.CheckingEnabled());
    ASSERT_TRUE(box.waitFor(QStringLiteral("!C1")));
    manager.UpdateHardware(cHardwareManager::kReadInputs | cHardwareManager::kWriteOutputs);
    ASSERT_TRUE(box.waitFor(QStringLiteral("!R")));
    box.send("!I1\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.calls.contains("process 1-1"); }, 5000));
    EXPECT_TRUE(line(1, 1).State);
}

TEST_F(HardwareSettingsDialogTest, ApplyAgainReopensTheCardsWithTheirOwnHandles) {
    addBoard(1, 0, 8, 8);
    makeCard(1, hwCardAdvantech, 1);
    open();
    ASSERT_EQ(dio->OpenHandles(), 1);
    ASSERT_TRUE(dialog->Apply());
    ASSERT_TRUE(dialog->Apply());
    EXPECT_EQ(dio->OpenHandles(), 1) << "no handle left open by an earlier Apply";
    EXPECT_NE(Card(1).DriverHandle, 0);
}

// What the program switched on before OK, before the dialog opened or while it was open, is on
// after it: the heartbeat, audio running, a group active, a pulse, the source line. The I/O
// card comes back with nothing driven and the serial box is set up afresh; both are driven
// again from what the program holds.
TEST_F(HardwareSettingsDialogTest, OutputsOnBeforeOkAreOnAfterIt) {
    cSimulatedDioDriver::Board& board = addBoard(1, 0, 8, 8);
    makeCard(1, hwCardAdvantech, 1);
    const auto use = [](int m, std::int32_t action, std::int32_t data1) {
        line(1, m).Action = action;
        line(1, m).ActionData[1] = data1;
    };
    use(9, hwaMiscOutput, hwmHeartbeatPulse);
    use(10, hwaMiscOutput, hwmAudioRunning);
    use(11, hwaGroupActive, 7);
    use(12, hwaGroupActive, 8);
    use(13, hwaMiscOutput, hwmAudioRunEnded);
    line(1, 14).Description = QStringLiteral("Source");
    FakeSerialBox box;
    ASSERT_TRUE(box.ok());
    box.attachAs(2);
    serialCard(2, 2);
    line(2, 1).Action = hwaMiscOutput;
    line(2, 1).ActionData[1] = hwmAudioRunning;
    open();
    StartHeartbeat();
    SetHardwareItem(hwaGroupActive, hwOn, 7, 255, 255, 255, false);
    // The rest while the dialog is open, after it took its copy of the table.
    SetHardwareItem(hwaMiscOutput, hwOn, hwmAudioRunning, 255, 255, 255, false);
    SetHardwareItem(hwaMiscOutput, hwPulse, hwmAudioRunEnded, 255, 255, 255, false);
    ASSERT_TRUE(SetHardware(14, hwOn));
    manager.Restore();
    ASSERT_TRUE(box.waitFor(QStringLiteral("!C0")));
    box.messages.clear();
    callback.calls.clear();

    dialog->OK();
    ASSERT_EQ(dialog->ApplyTag(), QStringLiteral("1"));
    EXPECT_TRUE(line(1, 9).State && line(1, 9).Flash) << "heartbeat";
    EXPECT_TRUE(line(1, 10).State) << "audio running";
    EXPECT_TRUE(line(1, 11).State) << "group 7 active";
    EXPECT_FALSE(line(1, 12).State) << "group 8 was not";
    EXPECT_TRUE(line(1, 13).PulseRunning()) << "the run-end pulse";
    EXPECT_TRUE(line(1, 14).State) << "source";
    EXPECT_TRUE(line(2, 1).State) << "audio running on the serial box";
    EXPECT_EQ(callback.calls.filter(QRegularExpression("^(pre|post)")),
              QStringList({"pre 1-9 2", "post 1-9 2"}))
        << "no callbacks beyond the heartbeat's: nothing changed for the program";
    EXPECT_EQ(manager.List().topLevelItem(10)->checkState(0), Qt::Checked)
        << "the list shows line 10 on";
    EXPECT_EQ(manager.List().topLevelItem(9)->text(1), QStringLiteral("Flash"));

    manager.UpdateHardware(cHardwareManager::kReadInputs | cHardwareManager::kWriteOutputs);
    EXPECT_EQ(board.Outputs[0], 0b110111) << "lines 9, 10, 11, 13 and 14 driven";
    ASSERT_TRUE(box.waitFor(QStringLiteral("!W1")));
    EXPECT_EQ(box.messages.first(), QStringLiteral("!C0"));

    // The pulse ends as it would have without the reload.
    Clock::advance(1000);
    manager.UpdateHardware(cHardwareManager::kWriteOutputs);
    EXPECT_FALSE(line(1, 13).State);
    EXPECT_EQ(board.Outputs[0], 0b100111);
}

// A line the dialog gives another usage or direction starts off: its state belonged to the
// old one. One given the heartbeat flashes with the others; a new description changes nothing.
TEST_F(HardwareSettingsDialogTest, ALineGivenAnotherUsageOrDirectionStartsOff) {
    serialCard(1, 1);
    for (int m = 1; m <= 4; ++m) {
        line(1, m).Action = hwaMiscOutput;
        line(1, m).ActionData[1] = hwmAudioRunning;
    }
    open();
    SetHardwareItem(hwaMiscOutput, hwOn, hwmAudioRunning, 255, 255, 255, false);
    ASSERT_TRUE(SetHardware(5, hwOn));
    dialog->EditCard(1).Line(1).Description = QStringLiteral("On air lamp");
    dialog->EditCard(1).Line(2).ActionData[1] = hwmHeartbeatPulse;
    dialog->EditCard(1).Line(3).Action = hwaGroupActive;
    dialog->EditCard(1).Line(4).LineType = hwLineInput;
    dialog->EditCard(1).Line(5).StringData[1] = QStringLiteral("x");

    ASSERT_TRUE(dialog->Apply());
    EXPECT_TRUE(line(1, 1).State) << "only its description changed";
    EXPECT_TRUE(line(1, 2).State && line(1, 2).Flash) << "now the heartbeat";
    EXPECT_FALSE(line(1, 3).State) << "now a group's";
    EXPECT_FALSE(line(1, 4).State) << "now an input";
    EXPECT_FALSE(line(1, 5).State) << "another parameter";
}

TEST_F(HardwareSettingsDialogTest, EscapeHidesAnOpenEditorFirstThenCancels) {
    serialCard(1, 1);
    open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    click(1, 1, uHardwareCardTab::colDescription);
    QLineEdit* description = tab(1).DescriptionBox();
    ASSERT_TRUE(QTest::qWaitFor([&] { return description->hasFocus(); }, 5000));
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    QTest::keyClick(description, Qt::Key_Escape);
    EXPECT_TRUE(description->isHidden());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_TRUE(tab(1).Grid()->hasFocus());
    QTest::keyClick(tab(1).Grid(), Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(HardwareSettingsDialogTest, EscapeOnTheOpenOptionListTakesTheEntryAndHidesListAndBox) {
    serialCard(1, 1);
    open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    click(1, 1, uHardwareCardTab::colAction);
    QComboBox* options = tab(1).Options();
    ASSERT_TRUE(QTest::qWaitFor([&] { return options->view()->isVisible(); }, 5000));
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    // The user moves to the last entry, then presses Escape: the entry is taken.
    EXPECT_EQ(dialog->EditCard(1).Line(1).Action, 0);
    const int last = options->count() - 1;
    ASSERT_GT(last, 0);
    const QString chosen = options->itemText(last);
    options->view()->setCurrentIndex(options->model()->index(last, 0));
    QTest::keyClick(options->view(), Qt::Key_Escape);
    EXPECT_NE(dialog->EditCard(1).Line(1).Action, 0);
    EXPECT_EQ(cell(1, 1, uHardwareCardTab::colAction), chosen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return options->isHidden(); }, 5000));
    EXPECT_FALSE(options->view()->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_TRUE(tab(1).Grid()->hasFocus());
    QTest::keyClick(tab(1).Grid(), Qt::Key_Escape);
    EXPECT_EQ(rejected.count(), 1);
}

TEST_F(HardwareSettingsDialogTest, AMouseDragOverTheGridOpensTheEditorOfTheClickedColumn) {
    serialCard(1, 1);
    open();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTableWidget* grid = tab(1).Grid();
    const QPoint from =
        grid->visualItemRect(grid->item(5, uHardwareCardTab::colActiveLow)).center();
    const QPoint to =
        grid->visualItemRect(grid->item(2, uHardwareCardTab::colDescription)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, grid->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, to);
    // Lines 6 back to 3 flip Active Low: the drag keeps to the column it started in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->EditCard(1).Line(3).ActiveLow; }, 5000));
    for (int m = 3; m <= 6; ++m)
        EXPECT_TRUE(dialog->EditCard(1).Line(m).ActiveLow) << m;
    EXPECT_FALSE(dialog->EditCard(1).Line(2).ActiveLow);
    EXPECT_FALSE(dialog->EditCard(1).Line(7).ActiveLow);

    // A click on "Built-in Action" while another control has the focus: the grid takes the
    // focus with the click, and the list that opens stays open for a choice.
    tab(1).PortList()->setFocus();
    const QPoint usage = grid->visualItemRect(grid->item(1, uHardwareCardTab::colAction)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, usage);
    QComboBox* list = tab(1).Options();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->isHidden());
    const int index = list->findText(QStringLiteral("TavNet:Group Active")); // an output
    ASSERT_GE(index, 0);
    QAbstractItemView* popup = list->view();
    popup->scrollTo(list->model()->index(index, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                      popup->visualRect(list->model()->index(index, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isHidden(); }, 5000));
    EXPECT_EQ(dialog->EditCard(1).Line(2).Action, hwaGroupActive);
}

TEST_F(HardwareSettingsDialogTest, AStoredReferenceOutOfRangeOpensWithNoPortChosen) {
    RegistryStore::machine().writeInt(cardKey(1), "Type", hwCardSerial);
    RegistryStore::machine().writeString(cardKey(1), "Reference", "-2147483648");
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));
    frmHardwareSettings3::Context context;
    context.ProfileName = kProfile;
    frmHardwareSettings3 window(context);
    window.Load();
    EXPECT_EQ(window.Tab(1).SelectedPort(), -1);
    EXPECT_FALSE(window.Apply()) << "Apply asks for a port";
    EXPECT_TRUE(messageTexts().contains("You must specify a Serial Port to connect to"));
}
