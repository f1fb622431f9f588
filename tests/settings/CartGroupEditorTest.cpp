/*
 * Drives the cart group editor dialog through its widgets on a fixture profile and checks what it
 * shows, what it keeps while open, and what OK, Cancel and failed saves do to the settings, the
 * splits' cart lists, the profile files and the network master. The fixture records lines sent to
 * the master, seeds a fake cart store with two carts, loads a profile with a chosen number of
 * splits and then builds and shows the editor. Split state seeded between load and openEditor is
 * what the editor starts from. Helpers find child widgets by object name with the split number
 * appended. Parameterised suites cover column visibility per split count and two ways a save can
 * fail.
 */
#include "ButtonKeys.h"
#include "FileSizeLimit.h"
#include "INetworkMaster.h"
#include "MissingCartMark.h"
#include "PrivateProfile.h"
#include "SplitsFixture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cCartGroupSplit.h"
#include "cSplitsCartGroupLists.h"
#include "frmCartGroups.h"
#include "uHoverButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

namespace {

// The network master as far as the editor reaches it: the lines sent up.
class RecordingMaster : public INetworkMaster {
public:
    // Every line given to SendMessageToMaster, in order; tests compare it with a one-entry list to
    // prove a notice went exactly once, or check it is empty after a refused or cancelled save.
    QStringList sentUp;
    // Messages to the whole network are accepted and dropped; only the line to the master matters
    // here.
    bool SendMessageToNetwork(const QString&, std::int32_t, bool) override { return true; }
    bool SendMessageToMaster(const QString& line) override {
        sentUp << line;
        return true;
    }
};

class CartGroupEditor : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        // The links are taken as a local copy, so the recording master only reaches the splits
        // once the copy is put back with SetLinks.
        cSplits::Links links = splits.GetLinks();
        links.NetworkMaster = &master;
        splits.SetLinks(links);
        // The padded title shows trimmed as "00123-Jingle", and 75 seconds shows as "(1:15)";
        // "200" is the cart the save tests add.
        addCart("00123", " Jingle ", 75.0f);
        addCart("200", "Promo", 30.0f);
    }

    void addCart(const QString& reference, const QString& title, float length) {
        FakeEngine::ItemStore::Cart cart;
        cart.title = title;
        cart.length = length;
        store.carts.insert(reference, cart);
    }

    // The profile with that many splits, read as the program reads it.
    void load(int numberSplits) {
        // Each split in use gets a configuration named C1, C2 and so on before Settings.ini
        // records how many splits there are.
        for (int s = 1; s <= numberSplits; ++s)
            configureSplit(s, QStringLiteral("C%1").arg(s));
        writeIni(settingsFile(), {{"General", "NumberSplits", QString::number(numberSplits)}});
        // Settings are read first and the profile loaded after; a failure here stops this helper,
        // not the calling test.
        ASSERT_TRUE(splits.Settings().ReadSettings(kProfile));
        ASSERT_TRUE(loadProfile(numberSplits));
        // The fake store goes in as the second dialog service, which is where the editor looks up
        // titles, lengths and the highest cart.
        splits.Settings().SetDialogServices({{}, &store, {}, nullptr});
    }

    void open(int numberSplits) {
        load(numberSplits);
        openEditor();
    }

    void openEditor() {
        editor = std::make_unique<frmCartGroups>(splits.Settings(), lists);
        editor->show();
        editor->activateWindow();
        // Waiting until the window is active lets the key clicks below reach the focused widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }

    static QString settingsFile() { return profileFolder() + "/Settings.ini"; }
    static QString cartGroupsFile() { return profileFolder() + "/CartGroups.ini"; }
    static QString splitGroupsFile(int s) {
        return profileFolder() + QStringLiteral("/SplitCartGroups%1.ini").arg(s);
    }

    // A missing widget records a failure naming it and the call still returns, so the caller
    // receives null.
    template <typename T> T* control(const QString& name) {
        T* found = editor->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QListWidget* list(int s) {
        return control<QListWidget>(QStringLiteral("listHDItems%1").arg(s));
    }
    QLineEdit* addBox(int s) { return control<QLineEdit>(QStringLiteral("txtAddHDRef%1").arg(s)); }
    uHoverButton* button(const char* name, int s) {
        return control<uHoverButton>(QLatin1String(name) + QString::number(s));
    }
    // The tree holds one top-level node per range of 20 groups. Group 21 gives range index
    // (21-1)/20 = 1 and child (21-1)%20 = 0; group 20 gives range 0, child 19.
    QTreeWidgetItem* groupNode(int g) {
        QTreeWidgetItem* range = editor->Tree()->topLevelItem((g - 1) / 20);
        return range->child((g - 1) % 20);
    }
    // A node counts as grey when drawn in the palette's disabled text colour; the tests show a
    // group grey while no split lists a cart for it.
    bool grey(int g) {
        return groupNode(g)->foreground(0).color() ==
               editor->palette().color(QPalette::Disabled, QPalette::Text);
    }

    void typeCart(int s, const QString& cart) {
        // Focus goes to the box first so the typed keys and Return go through its key handling,
        // including the filter that drops non-digits.
        addBox(s)->setFocus();
        QTest::keyClicks(addBox(s), cart);
        QTest::keyClick(addBox(s), Qt::Key_Return); // the add button is the default here
    }

    // The split's held cart-group state, which only OK changes, as against the editor's working
    // copy read through WorkingCarts.
    std::shared_ptr<cCartGroupSplit> state(int s, int g) {
        return splits.Split(s)->GetCartGroupSplit(g);
    }

    RecordingMaster master;
    // The per-split cart lists the editor edits are built over the fixture's splits and outlive
    // each editor.
    cSplitsCartGroupLists lists{splits};
    std::unique_ptr<frmCartGroups> editor;
};

// Splits in use and how many of the four cart list columns should be visible for them.
struct ColumnsCase {
    int splits;
    int visibleColumns;
};

class Columns : public CartGroupEditor, public testing::WithParamInterface<ColumnsCase> {};

TEST_P(Columns, OnlyTheSplitsInUseHaveAColumn) {
    open(GetParam().splits);
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(list(s)->isVisible(), s <= GetParam().visibleColumns) << s;
}

INSTANTIATE_TEST_SUITE_P(Splits, Columns,
                         testing::Values(ColumnsCase{1, 1}, ColumnsCase{2, 2}, ColumnsCase{4, 4}));

// With one split, list 1 stretches to the right edge of the second column and its add button sits
// where split 2's would; the window is then as wide as a two-split one, and only four splits make
// it wider.
TEST_F(CartGroupEditor, OneSplitSpansTwoColumnsInAWindowAsWideAsForTwo) {
    open(1);
    const int oneSplitWidth = editor->width();
    EXPECT_EQ(list(1)->geometry().right(), list(2)->geometry().right());
    EXPECT_EQ(button("cmdAddHD", 1)->x(), button("cmdAddHD", 2)->x());
    EXPECT_EQ(editor->windowTitle(), "Cart Groups");

    // The first editor goes before the split count changes; the later ones are only built and
    // measured, never shown.
    editor.reset();
    splits.Settings().SetNumberSplits(2);
    editor = std::make_unique<frmCartGroups>(splits.Settings(), lists);
    EXPECT_EQ(editor->width(), oneSplitWidth);
    splits.Settings().SetNumberSplits(4);
    editor = std::make_unique<frmCartGroups>(splits.Settings(), lists);
    EXPECT_GT(editor->width(), oneSplitWidth);
}

TEST_F(CartGroupEditor, AddingAndRemovingACartKeepsListTreeAndButtonsInStep) {
    open(2);
    EXPECT_EQ(editor->CurrentGroup(), 1);
    EXPECT_TRUE(grey(1));
    EXPECT_FALSE(button("cmdAddHD", 2)->isEnabled());

    // "0" is refused and stays in the box, which is why it has to be cleared before the next cart.
    typeCart(2, "0");
    EXPECT_EQ(list(2)->count(), 0); // not a cart number
    addBox(2)->clear();
    typeCart(2, "00123");
    typeCart(2, "9x9"); // the letter never reaches the box
    ASSERT_EQ(list(2)->count(), 2);
    EXPECT_EQ(list(2)->item(0)->text(), "00123-Jingle");
    EXPECT_EQ(list(2)->item(1)->text(), "99");
    EXPECT_EQ(editor->WorkingCarts(2, 1), (QStringList{"00123", "99"}));
    EXPECT_FALSE(grey(1));
    EXPECT_TRUE(addBox(2)->text().isEmpty());
    EXPECT_FALSE(button("cmdRemoveHD", 2)->isEnabled()); // nothing selected yet

    // Removing the last row moves the selection to the new last entry, row 0.
    list(2)->setCurrentRow(1);
    button("cmdRemoveHD", 2)->click();
    EXPECT_EQ(list(2)->currentRow(), 0); // the new last entry
    list(2)->setCurrentRow(0);
    button("cmdRemoveHD", 2)->click();
    // The removed cart returns to the box so it can be added again; "00123" comes back as "123".
    EXPECT_EQ(addBox(2)->text(), "123"); // ready to be added again, without the zeros
    EXPECT_EQ(list(2)->count(), 0);
    EXPECT_EQ(list(2)->currentRow(), -1);
    for (const char* name : {"cmdRemoveHD", "cmdMoveHDUp", "cmdMoveHDDown"})
        EXPECT_FALSE(button(name, 2)->isEnabled()) << name;
    EXPECT_TRUE(grey(1));
    EXPECT_TRUE(state(2, 1)->HDReferences().isEmpty()); // nothing handed over before OK
}

// The cart box takes every digit typed. A cart put back by Remove shows whole, never cut to
// another cart, and Add takes it again as it stands, or says why it cannot: outside the store's
// range, or longer than an as-run record of its play could name.
TEST_F(CartGroupEditor, ACartPutBackShowsWholeAndAddTakesItOrSaysWhy) {
    // The store's highest cart sets the top of the range quoted in the refusal messages.
    store.highest = "999999";
    load(1);
    // Three held carts: one within range, one above 999999, and one with leading zeros.
    state(1, 1)->SetHDReferences({"200123", "1234567", "0000123"});
    openEditor();
    addBox(1)->setFocus();
    // Eight digits go into the box, yet Add refuses them and leaves the working list as it was.
    QTest::keyClicks(addBox(1), "12345678");
    EXPECT_EQ(addBox(1)->text(), "12345678") << "the box takes every digit typed";
    QTest::keyClick(addBox(1), Qt::Key_Return);
    EXPECT_EQ(TestEnvironment::shownMessages().back().text,
              "Cart 12345678 cannot go into the cart group: it is not a cart of the store's "
              "range, 1 to 999999.");
    EXPECT_EQ(editor->WorkingCarts(1, 1), (QStringList{"200123", "1234567", "0000123"}));
    addBox(1)->clear();

    const struct {
        int row;
        const char* shown;
        const char* message; // empty: added again
    } cases[] = {
        {2, "123", ""},
        {1, "1234567",
         "Cart 1234567 cannot go into the cart group: it is not a cart of the "
         "store's range, 1 to 999999."},
        {0, "200123", ""},
    };
    QStringList kept{"200123", "1234567", "0000123"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        list(1)->setCurrentRow(c.row);
        button("cmdRemoveHD", 1)->click();
        kept.removeAt(c.row);
        EXPECT_EQ(addBox(1)->text(), c.shown);
        // Messages are counted before Return so each branch can tell whether exactly one more
        // appeared.
        const qsizetype shown = TestEnvironment::shownMessages().size();
        addBox(1)->setFocus();
        QTest::keyClick(addBox(1), Qt::Key_Return);
        if (*c.message) {
            ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
            EXPECT_EQ(TestEnvironment::shownMessages().back().text, c.message);
            EXPECT_EQ(addBox(1)->text(), c.shown) << "kept to be put right";
            addBox(1)->clear();
        } else {
            EXPECT_EQ(TestEnvironment::shownMessages().size(), shown);
            kept.append(c.shown);
        }
        EXPECT_EQ(editor->WorkingCarts(1, 1), kept);
    }
}

TEST_F(CartGroupEditor, MovingKeepsTheListAndTheCartsInTheSameOrder) {
    load(1);
    // Carts "1", "2" and "3" are not in the store, so each row's text is the bare reference and
    // can be compared with the working carts directly.
    state(1, 3)->SetHDReferences({"1", "2", "3"});
    openEditor();
    editor->SelectGroup(3);
    ASSERT_EQ(list(1)->count(), 3);
    list(1)->setCurrentRow(0);
    EXPECT_FALSE(button("cmdMoveHDUp", 1)->isEnabled());
    // Two moves down carry row 0 to the end, [1,2,3] to [2,1,3] to [2,3,1], with the selection
    // following it; Down is then disabled at the bottom.
    button("cmdMoveHDDown", 1)->click();
    button("cmdMoveHDDown", 1)->click();
    EXPECT_EQ(list(1)->currentRow(), 2);
    EXPECT_FALSE(button("cmdMoveHDDown", 1)->isEnabled());
    EXPECT_EQ(editor->WorkingCarts(1, 3), (QStringList{"2", "3", "1"}));
    button("cmdMoveHDUp", 1)->click();
    EXPECT_EQ(editor->WorkingCarts(1, 3), (QStringList{"2", "1", "3"}));
    QStringList shown;
    for (int i = 0; i < list(1)->count(); ++i)
        shown << list(1)->item(i)->text();
    EXPECT_EQ(shown, editor->WorkingCarts(1, 3));
    EXPECT_EQ(list(1)->currentRow(), 1);
}

TEST_F(CartGroupEditor, AStoredCartShowsItsTitleAndLength) {
    load(1);
    state(1, 1)->SetHDReferences({"00123", "555"});
    openEditor();
    // The title comes trimmed from the store and 75 seconds is shown as minutes and seconds; a
    // cart the store lacks shows only its reference.
    EXPECT_EQ(list(1)->item(0)->text(), "00123-Jingle (1:15)");
    EXPECT_EQ(list(1)->item(1)->text(), "555");
}

// A cart the store does not hold stays in the list as typed, marked as missing wherever it
// moves; a cart the store holds is not marked.
TEST_F(CartGroupEditor, ACartTheStoreDoesNotHoldIsMarkedAsMissing) {
    load(1);
    state(1, 1)->SetHDReferences({"00123", "99999"});
    openEditor();
    EXPECT_FALSE(MissingCartMark::IsMarked(*list(1)->item(0)));
    EXPECT_TRUE(MissingCartMark::IsMarked(*list(1)->item(1)));
    // The tooltip names the reference as typed.
    EXPECT_EQ(list(1)->item(1)->toolTip(), "Cart 99999 is not in the cart store");
    list(1)->setCurrentRow(1);
    button("cmdMoveHDUp", 1)->click();
    EXPECT_EQ(list(1)->item(0)->text(), "99999");
    EXPECT_TRUE(MissingCartMark::IsMarked(*list(1)->item(0))) << "the mark moves with it";
    EXPECT_FALSE(MissingCartMark::IsMarked(*list(1)->item(1)));
    // A cart typed in that the store lacks is marked the moment it is added.
    typeCart(1, "88888");
    ASSERT_EQ(list(1)->count(), 3);
    EXPECT_TRUE(MissingCartMark::IsMarked(*list(1)->item(2)));
    EXPECT_EQ(editor->WorkingCarts(1, 1), (QStringList{"99999", "00123", "88888"}));
}

TEST_F(CartGroupEditor, OkHandsEverythingOverWritesEveryFileAndTellsTheMasterOnce) {
    load(2);
    // Group 21 is the first group of range 2, so SelectRange(2) and the range name below belong to
    // the same range.
    state(1, 21)->SetHDReferences({"7", "8"});
    state(1, 21)->SetLastItemPlayed(1);
    state(2, 21)->SetHDReferences({"9"});
    state(2, 21)->SetLastItemPlayed(5);
    openEditor();
    editor->SelectGroup(21);
    // The padded name is stored trimmed, and the checked mute box is stored as "-1".
    control<QLineEdit>("txtGroupName")->setText("  News  ");
    control<QCheckBox>("chkMuteSource")->setChecked(true);
    typeCart(1, "200");
    editor->SelectRange(2);
    control<QLineEdit>("txtRangeName")->setText("Sport");
    // A range name typed shows in the tree at once, before anything is saved.
    EXPECT_EQ(editor->Tree()->topLevelItem(1)->text(0), "Sport");

    // A successful save also hides the editor.
    ASSERT_TRUE(editor->SaveCartGroups());
    EXPECT_FALSE(editor->isVisible());

    EXPECT_EQ(master.sentUp, QStringList{"CG EDITED"});
    EXPECT_EQ(state(1, 21)->HDReferences(), (QStringList{"7", "8", "200"}));
    EXPECT_EQ(state(1, 21)->LastItemPlayed(), 3); // the larger of 1 and three carts
    // A last-played position already beyond the split's cart count is left as it is.
    EXPECT_EQ(state(2, 21)->LastItemPlayed(), 5); // already past its one cart
    EXPECT_EQ(splits.Settings().CartGroup(21)->GroupName(), "News");
    EXPECT_EQ(splits.Settings().CartGroupRangeName(2), "Sport");

    // The added cart is the third of split 1's group 21, hence key HDReference3 in that split's
    // own file.
    EXPECT_EQ(PrivateProfile::readString("CartGroup21", "HDReference3", "", splitGroupsFile(1)),
              "200");
    EXPECT_EQ(PrivateProfile::readString("CartGroup21", "LastItemPlayed", "", splitGroupsFile(1)),
              "3");
    EXPECT_EQ(PrivateProfile::readString("CartGroup21", "Name", "", cartGroupsFile()), "News");
    EXPECT_EQ(PrivateProfile::readString("CartGroup21", "Mute", "", cartGroupsFile()), "-1");
    EXPECT_EQ(PrivateProfile::readString("CartGroupRanges", "Name2", "", cartGroupsFile()),
              "Sport");
}

// The notice to the master goes even when nothing was edited.
TEST_F(CartGroupEditor, OkWithoutChangesStillSendsOneNotice) {
    open(1);
    control<QPushButton>("cmdOK")->click();
    EXPECT_EQ(master.sentUp, QStringList{"CG EDITED"});
}

struct FailedWriteCase {
    const char* name;
    // The second split's file is replaced by a directory of the same path.
    bool folderInPlace;                // a folder where the second split's file should be
    // When set, writes are capped at this many bytes while the save runs; unset means no cap.
    std::optional<qint64> fileSizeCap; // a nearly full disk
};

class FailedWrite : public CartGroupEditor, public testing::WithParamInterface<FailedWriteCase> {};

// Every split's file, Settings.ini and CartGroups.ini go together or not at all: a save the
// files cannot take is said, the editor stays open with its edits, and the files, the
// definitions and the splits' lists are all as they were.
TEST_P(FailedWrite, LeavesEveryFileAndEverythingHeldAsItWas) {
    // Both splits' files and the settings are written first so each file has contents to compare
    // against afterwards.
    load(2);
    state(1, 1)->SetHDReferences({"100"});
    state(2, 1)->SetHDReferences({"7"});
    QString name = kProfile;
    ASSERT_TRUE(splits.Settings().WriteSettings(name));
    for (int s = 1; s <= 2; ++s)
        ASSERT_TRUE(splits.Split(s)->WriteCartGroups());
    if (GetParam().folderInPlace) {
        // It can be neither read nor replaced.
        ASSERT_TRUE(QFile::remove(splitGroupsFile(2)));
        ASSERT_TRUE(QDir().mkpath(splitGroupsFile(2)));
    }
    openEditor();
    typeCart(1, "200");
    control<QLineEdit>("txtGroupName")->setText("Edited");
    const QStringList files{settingsFile(), cartGroupsFile(), splitGroupsFile(1),
                            splitGroupsFile(2)};
    QList<QByteArray> before;
    for (const QString& file : files)
        before << TestFiles::read(file);
    const qsizetype shown = TestEnvironment::shownMessages().size();

    {
        // The cap lives only for this block, so it is lifted again before the files are read back
        // below.
        const std::optional<FileSizeLimit> nearlyFull =
            GetParam().fileSizeCap
                ? std::optional<FileSizeLimit>(std::in_place, *GetParam().fileSizeCap)
                : std::nullopt;
        EXPECT_FALSE(editor->SaveCartGroups());
    }

    // Exactly one message, naming the problem and saying nothing was saved.
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    const QString text = TestEnvironment::shownMessages().back().text;
    EXPECT_TRUE(text.startsWith("There was a problem saving the cart groups"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("nothing was saved")) << text.toStdString();
    // Every file is compared byte for byte with its contents before the save.
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(TestFiles::read(files[i]), before[i]) << files[i].toStdString();
    // The held state is untouched: split 1 still lists only "100", its last-played position stays
    // 0 and group 1 keeps its empty name.
    EXPECT_EQ(state(1, 1)->HDReferences(), QStringList{"100"});
    EXPECT_EQ(state(1, 1)->LastItemPlayed(), 0);
    EXPECT_EQ(splits.Settings().CartGroup(1)->GroupName(), "");
    EXPECT_TRUE(master.sentUp.isEmpty());
    EXPECT_TRUE(editor->isVisible());
    // The editor's working copy still has both the added cart and the new name, so the user can
    // try again.
    EXPECT_EQ(editor->WorkingCarts(1, 1), (QStringList{"100", "200"})) << "the edits stay";
    EXPECT_EQ(editor->WorkingGroup(1).GroupName(), "Edited");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWrite,
    testing::Values(FailedWriteCase{"AFolderInPlaceOfASplitsFile", true, std::nullopt},
                    FailedWriteCase{"ANearlyFullDisk", false, 256}),
    [](const testing::TestParamInfo<FailedWriteCase>& info) { return info.param.name; });

// Typing takes only digits; a pasted cart that the files cannot hold is refused where it is
// added, and the box keeps it for the user to correct.
TEST_F(CartGroupEditor, APastedCartBeyondTheCodePageIsRefusedWhereItIsAdded) {
    open(1);
    typeCart(1, "100");
    const qsizetype shown = TestEnvironment::shownMessages().size();
    addBox(1)->setFocus();
    // setText bypasses the digit filter on typing, the way a paste would.
    addBox(1)->setText(QString::fromUtf8("1Ж"));
    QTest::keyClick(addBox(1), Qt::Key_Return);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    // The message quotes the whole cart and then lists the characters that cannot be stored.
    EXPECT_EQ(TestEnvironment::shownMessages().back().text,
              QString::fromUtf8(
                  "The cart \"1Ж\" holds characters that the settings files cannot store: Ж"));
    EXPECT_EQ(editor->WorkingCarts(1, 1), QStringList{"100"});
    EXPECT_EQ(list(1)->count(), 1);
    EXPECT_EQ(addBox(1)->text(), QString::fromUtf8("1Ж"));
    // Focus stays in the box for the user to correct the cart.
    EXPECT_EQ(editor->focusWidget(), addBox(1));
}

// A list that holds such a cart already (from a file another program wrote) is refused at OK,
// with the cart chosen and in focus, before anything is written or handed over.
TEST_F(CartGroupEditor, AHeldCartBeyondTheCodePageIsShownAndRefusedAtOk) {
    load(1);
    // The unstorable cart is second in group 5, while the editor opens on group 1.
    state(1, 5)->SetHDReferences({"100", QString::fromUtf8("1Ж"), "200"});
    openEditor();
    control<QLineEdit>("txtGroupName")->setText("Renamed");
    const QByteArray groups = TestFiles::read(cartGroupsFile());
    const QByteArray splitFile = TestFiles::read(splitGroupsFile(1));
    const qsizetype shown = TestEnvironment::shownMessages().size();
    EXPECT_FALSE(editor->SaveCartGroups());
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().back().text,
              QString::fromUtf8(
                  "The cart \"1Ж\" holds characters that the settings files cannot store: Ж"));
    // The refusal switches the editor to group 5 and selects row 1, the offending cart, with focus
    // on that split's list.
    EXPECT_EQ(editor->CurrentGroup(), 5);
    EXPECT_EQ(list(1)->currentRow(), 1);
    EXPECT_EQ(editor->focusWidget(), list(1));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(TestFiles::read(cartGroupsFile()), groups);
    EXPECT_EQ(TestFiles::read(splitGroupsFile(1)), splitFile);
    // The rename typed for group 1 is not handed over either, since the whole save stops.
    EXPECT_EQ(splits.Settings().CartGroup(1)->GroupName(), "");
    EXPECT_TRUE(master.sentUp.isEmpty());
}

// CartGroups.ini keeps its code page: a name it cannot hold is refused, never saved changed.
TEST_F(CartGroupEditor, ANameBeyondTheCodePageIsRefusedAndNothingIsWritten) {
    open(1);
    editor->SelectGroup(2);
    // Only the characters the files cannot store are listed, so the "ó" here is not in the
    // message.
    control<QLineEdit>("txtGroupName")->setText(QString::fromUtf8("Łódź news"));
    const QByteArray before = TestFiles::read(cartGroupsFile());
    const qsizetype shown = TestEnvironment::shownMessages().size();
    EXPECT_FALSE(editor->SaveCartGroups());
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_EQ(TestEnvironment::shownMessages().back().text,
              QString::fromUtf8(
                  "\"Łódź news\" holds characters that the settings files cannot store: Ł ź"));
    EXPECT_EQ(TestFiles::read(cartGroupsFile()), before);
    EXPECT_TRUE(master.sentUp.isEmpty());
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(CartGroupEditor, FilesChangedElsewhereAreOnlyOverwrittenWhenTheUserAgrees) {
    open(1);
    editor->SelectGroup(2);
    control<QLineEdit>("txtGroupName")->setText("Mine");
    // CartGroups.ini changes on disk after the editor opened, the way another program's save would
    // change it.
    writeIni(cartGroupsFile(), {{"CartGroup2", "Name", "Theirs"}});
    const QByteArray theirs = TestFiles::read(cartGroupsFile());
    const QByteArray splitFile = TestFiles::read(splitGroupsFile(1));

    // Every message box that follows is answered No until another answer is set.
    TestEnvironment::answerMessagesWith(MessageBox::Answer::No);
    EXPECT_FALSE(editor->SaveCartGroups());
    ASSERT_FALSE(TestEnvironment::shownMessages().isEmpty());
    // The change is put to the user as a Yes/No question.
    EXPECT_EQ(TestEnvironment::shownMessages().back().buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(TestFiles::read(cartGroupsFile()), theirs);
    EXPECT_EQ(TestFiles::read(splitGroupsFile(1)), splitFile);
    EXPECT_TRUE(master.sentUp.isEmpty());
    EXPECT_TRUE(editor->isVisible());

    // Answering Yes overwrites the other program's name with the editor's one.
    TestEnvironment::answerMessagesWith(MessageBox::Answer::Yes);
    EXPECT_TRUE(editor->SaveCartGroups());
    EXPECT_EQ(PrivateProfile::readString("CartGroup2", "Name", "", cartGroupsFile()), "Mine");
    EXPECT_EQ(master.sentUp, QStringList{"CG EDITED"});
}

TEST_F(CartGroupEditor, CancelEscAndTheCloseBoxLeaveEverythingAsItWas) {
    load(1);
    state(1, 1)->SetHDReferences({"5"});
    openEditor();
    QString name = kProfile;
    // The profile files are written after the first editor opens so there are contents to compare;
    // that editor is replaced in the loop below.
    ASSERT_TRUE(splits.Settings().WriteSettings(name));
    ASSERT_TRUE(splits.Split(1)->WriteCartGroups());
    const QByteArray groups = TestFiles::read(cartGroupsFile());
    const QByteArray splitFile = TestFiles::read(splitGroupsFile(1));

    const std::function<void(frmCartGroups&)> ways[] = {
        [](frmCartGroups& e) { e.findChild<QPushButton*>("cmdCancel")->click(); },
        [](frmCartGroups& e) { QTest::keyClick(&e, Qt::Key_Escape); },
        [](frmCartGroups& e) { e.close(); },
        // Enter on the focused Cancel is Cancel, never the default OK.
        [](frmCartGroups& e) {
            ButtonKeys::ClickedByKey(*e.findChild<QPushButton*>("cmdCancel"), Qt::Key_Return);
        },
    };
    // Each way opens a fresh editor, which again shows the held cart "5" at row 0, makes the same
    // three edits and then leaves.
    for (const auto& leave : ways) {
        editor = std::make_unique<frmCartGroups>(splits.Settings(), lists);
        editor->show();
        control<QLineEdit>("txtGroupName")->setText("Changed");
        list(1)->setCurrentRow(0);
        button("cmdRemoveHD", 1)->click();
        editor->SelectRange(1);
        control<QLineEdit>("txtRangeName")->setText("");
        leave(*editor);
        EXPECT_FALSE(editor->isVisible());
    }
    // After all four ways, none of the edits reached the settings, the split's state, the files or
    // the master.
    EXPECT_EQ(splits.Settings().CartGroup(1)->GroupName(), "");
    EXPECT_EQ(splits.Settings().CartGroupRangeName(1), "Groups 1 to 20");
    EXPECT_EQ(state(1, 1)->HDReferences(), QStringList{"5"});
    EXPECT_EQ(TestFiles::read(cartGroupsFile()), groups);
    EXPECT_EQ(TestFiles::read(splitGroupsFile(1)), splitFile);
    EXPECT_TRUE(master.sentUp.isEmpty());
}

TEST_F(CartGroupEditor, EmptyNamesShowNoTitleOnceEdited) {
    // Range 3 is stored with an empty name, and group 5 is named.
    writeIni(cartGroupsFile(), {{"CartGroupRanges", "Name3", ""}, {"CartGroup5", "Name", "Ads"}});
    open(1);
    // A name stored empty shows empty; only a name cleared in the editor shows "<No Title>".
    EXPECT_EQ(editor->Tree()->topLevelItem(2)->text(0), ""); // stored empty
    // Group nodes show their number in parentheses before the name.
    EXPECT_EQ(groupNode(5)->text(0), "(5) Ads");
    editor->SelectGroup(5);
    control<QLineEdit>("txtGroupName")->clear();
    EXPECT_EQ(groupNode(5)->text(0), "(5) <No Title>");
    editor->SelectRange(1);
    control<QLineEdit>("txtRangeName")->clear();
    EXPECT_EQ(editor->Tree()->topLevelItem(0)->text(0), "<No Title>");
}

TEST_F(CartGroupEditor, WithoutCartGroupStretchingALengthIsShownGreyAndKept) {
    // 12500 stored milliseconds are 12.5 seconds.
    writeIni(cartGroupsFile(), {{"CartGroup4", "RequiredLengthms", "12500"}});
    open(1);
    editor->SelectGroup(4);
    auto* stretch = control<QCheckBox>("chkRequiredLength");
    EXPECT_FALSE(stretch->isEnabled());
    EXPECT_FALSE(stretch->isChecked());
    // Without stretching the box is disabled and unchecked, and shows 10 rather than the stored
    // length.
    EXPECT_EQ(control<QLineEdit>("txtRequiredLength")->text(), "10");
    ASSERT_TRUE(editor->SaveCartGroups());
    // The saved definition keeps the stored 12.5 seconds, not the 10 shown.
    EXPECT_EQ(splits.Settings().CartGroup(4)->RequiredLength(), 12.5f);
}

TEST_F(CartGroupEditor, TheStretchBoxSetsAndClearsTheRequiredLength) {
    // Cart group stretching is switched on in Settings.ini before the profile is read.
    writeIni(settingsFile(), {{"General", "TimeStretchCartGroups", "1"}});
    writeIni(cartGroupsFile(), {{"CartGroup6", "RequiredLengthms", "12500"}});
    open(1);
    editor->SelectGroup(6);
    auto* stretch = control<QCheckBox>("chkRequiredLength");
    auto* length = control<QLineEdit>("txtRequiredLength");
    EXPECT_TRUE(stretch->isChecked());
    EXPECT_EQ(length->text(), "12.5");
    editor->SelectGroup(7);
    stretch->setChecked(true);
    // Checking the box for a group with no length gives it 10 seconds; unchecking sets the length
    // to 0.
    EXPECT_EQ(editor->WorkingGroup(7).RequiredLength(), 10.0f);
    stretch->setChecked(false);
    EXPECT_EQ(editor->WorkingGroup(7).RequiredLength(), 0.0f);
    editor->SelectGroup(6);
    EXPECT_EQ(editor->WorkingGroup(6).RequiredLength(), 12.5f); // switching loses nothing
}

} // namespace
