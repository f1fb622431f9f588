/*
 * Checks uListSettings, a tree of categories that each hold boolean rows found by key. The fixture
 * fills the list from kCategories through AddCategory and AddBoolean, so each test starts with
 * three categories holding 3, 2 and 1 rows, shown at 400 by 300. RowItem finds a row by its shown
 * caption. The tests cover order, case-blind lookup through BooleanValue, ticking by key and by
 * check state, refusal of repeated or empty keys, and parents that are not this list's categories.
 */
#include "TestEnvironment.h"
#include "uListSettings.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// One boolean row: the key it is read back by, the text shown and its starting value.
struct Row {
    const char* key;
    const char* caption;
    bool value;
};

// A category's key, its heading and its rows in the order they are added.
struct Category {
    const char* key;
    const char* caption;
    std::vector<Row> rows;
};

// The shape the settings dialog fills the list with.
const std::vector<Category> kCategories = {
    {"OTHERNET",
     "Connections with other computers",
     {{"NetworkAllowSlaveConnections", "Allow other computers to connect", true},
      {"NetworkAllowTCPControl", "Allow control over TCP/IP", false},
      {"NetworkSendPlayFromHardware", "Send Play commands to slaves", true}}},
    {"QVT",
     "Send 'Now Playing' Information for:",
     {{"QVTOnAirShowAdvertsNow", "Advert Log Items", false},
      {"QVTOnAirShowGroupsNow", "Cart Group Items", true}}},
    {"DISPLAY", "Display Settings", {{"DisplayCartGroupsAtStartup", "Display Cart Groups", true}}},
};

class ListSettings : public testing::Test {
protected:
    // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor; a failed
    // add is reported with its key.
    ListSettings() {
        for (const Category& category : kCategories) {
            QTreeWidgetItem* node = list.AddCategory(category.key, category.caption);
            EXPECT_TRUE(node) << category.key;
            for (const Row& row : category.rows)
                EXPECT_TRUE(list.AddBoolean(node, row.key, row.caption, row.value)) << row.key;
        }
        list.resize(400, 300);
        list.show();
    }

    QTreeWidgetItem* RowItem(const QString& caption) const {
        // MatchRecursive also searches the rows under each category; the first exact caption match
        // is returned, or null when nothing matches.
        const auto found = list.findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    uListSettings list;
};

TEST_F(ListSettings, CategoriesHoldTheirRowsInOrder) {
    // Top-level items are the categories in kCategories order, each with its rows in the order
    // added.
    ASSERT_EQ(list.topLevelItemCount(), int(kCategories.size()));
    for (int c = 0; c < int(kCategories.size()); ++c) {
        const QTreeWidgetItem* node = list.topLevelItem(c);
        EXPECT_EQ(node->text(0), QString::fromUtf8(kCategories[c].caption));
        ASSERT_EQ(node->childCount(), int(kCategories[c].rows.size()));
        for (int r = 0; r < node->childCount(); ++r)
            EXPECT_EQ(node->child(r)->text(0), QString::fromUtf8(kCategories[c].rows[r].caption));
    }
}

TEST_F(ListSettings, RowsReadBackByKeyRegardlessOfCase) {
    for (const Category& category : kCategories) {
        for (const Row& row : category.rows) {
            EXPECT_EQ(list.BooleanValue(row.key), row.value) << row.key;
            // The upper-cased key finds the same row, so lookup ignores case.
            EXPECT_EQ(list.BooleanValue(QString::fromUtf8(row.key).toUpper()), row.value);
        }
    }
    EXPECT_FALSE(list.BooleanValue(QStringLiteral("NoSuchRow")));
    // An existing category key still gives false, since only rows hold values.
    EXPECT_FALSE(list.BooleanValue(QStringLiteral("OTHERNET"))) << "a category is not a row";
}

TEST_F(ListSettings, TheUserTicksAndClearsRows) {
    QTreeWidgetItem* row = RowItem(QStringLiteral("Allow control over TCP/IP"));
    ASSERT_TRUE(row);
    list.setFocus();
    list.setCurrentItem(row);
    // Space on the viewport toggles the current row: false becomes true, then false again on the
    // second press.
    QTest::keyClick(list.viewport(), Qt::Key_Space);
    EXPECT_TRUE(list.BooleanValue(QStringLiteral("NetworkAllowTCPControl")));
    QTest::keyClick(list.viewport(), Qt::Key_Space);
    EXPECT_FALSE(list.BooleanValue(QStringLiteral("NetworkAllowTCPControl")));

    const QRect place = list.visualItemRect(row);
    // A check state set in code reads back just as a tick by the user does.
    row->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(list.BooleanValue(QStringLiteral("NetworkAllowTCPControl")));
    EXPECT_FALSE(place.isEmpty()) << "the row is shown under its expanded category";
}

TEST_F(ListSettings, KeysNameOneEntryEach) {
    // "qvt" matches the existing "QVT" regardless of case, so null is returned; an empty key is
    // refused the same way.
    EXPECT_EQ(list.AddCategory(QStringLiteral("qvt"), QStringLiteral("Again")), nullptr);
    EXPECT_EQ(list.AddCategory(QString(), QStringLiteral("No key")), nullptr);

    // Index 2 is the DISPLAY category, which holds a single row.
    QTreeWidgetItem* display = list.topLevelItem(2);
    EXPECT_FALSE(list.AddBoolean(display, QStringLiteral("QVTONAIRSHOWADVERTSNOW"),
                                 QStringLiteral("Duplicate"), true));
    // The refused duplicate's true did not overwrite the first row's false.
    EXPECT_FALSE(list.BooleanValue(QStringLiteral("QVTOnAirShowAdvertsNow")))
        << "the first row keeps its key";
    EXPECT_FALSE(list.AddBoolean(display, QString(), QStringLiteral("No key"), true));
    // Neither refused row was added, so DISPLAY keeps its one row.
    EXPECT_EQ(display->childCount(), 1);
}

TEST_F(ListSettings, RowsGoOnlyUnderThisListsCategories) {
    uListSettings other;
    QTreeWidgetItem* foreign = other.AddCategory(QStringLiteral("AUDIO"), QStringLiteral("Audio"));
    ASSERT_TRUE(foreign);
    // A category of another list, a null parent and a row used as parent are each refused with
    // false.
    EXPECT_FALSE(list.AddBoolean(foreign, QStringLiteral("AudioDisplayErrors"),
                                 QStringLiteral("Display errors"), true));
    EXPECT_FALSE(list.AddBoolean(nullptr, QStringLiteral("AudioDisplayErrors"),
                                 QStringLiteral("Display errors"), true));
    QTreeWidgetItem* row = RowItem(QStringLiteral("Advert Log Items"));
    EXPECT_FALSE(list.AddBoolean(row, QStringLiteral("Nested"), QStringLiteral("Nested"), true))
        << "a row is not a category";
}

} // namespace
