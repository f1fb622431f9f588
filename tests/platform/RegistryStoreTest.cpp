/*
 * Checks RegistryStore's machine and user stores, which are files kept under the data root and
 * apart from each other. Key paths match regardless of letter case, slash direction and a trailing
 * separator. deleteKey removes a key and its subkeys, reading a missing value gives the default,
 * and any text can be stored under any key.
 */
#include "RegistryStore.h"
#include "DataRoot.h"
#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(RegistryStore, StoresLiveUnderTheDataRootAndApart) {
    RegistryStore::machine().writeInt("SOFTWARE\\Brackwell", "DebugMode", -1);
    RegistryStore::user().writeString("Software\\Brackwell\\Tavrin Network v3", "LastProfile",
                                      "Main");
    EXPECT_TRUE(RegistryStore::machine().filePath().startsWith(DataRoot::root()));
    // Lower case and a trailing backslash still find the value written as "SOFTWARE\\Brackwell".
    EXPECT_EQ(RegistryStore::machine().readInt("software\\brackwell\\", "debugmode", 0), -1);
    // The user store does not see the machine store's value, so the default 7 comes back.
    EXPECT_EQ(RegistryStore::user().readInt("SOFTWARE\\Brackwell", "DebugMode", 7), 7);
    EXPECT_EQ(
        RegistryStore::user().readString("Software/Brackwell/Tavrin Network v3", "LastProfile"),
        "Main");
}

// "MainOther" shares the text "Main" but is not below it: only whole key names count as below the
// deleted key.
TEST(RegistryStore, DeleteKeyRemovesTheKeyAndEveryKeyBelowItOnly) {
    RegistryStore& store = RegistryStore::machine();
    const QString cards = "SOFTWARE\\Brackwell\\Hardware\\Profiles\\Main";
    store.writeInt(cards + "\\Card1", "Type", 1);
    store.writeInt(cards + "\\Card1\\Line3", "Usage", 150);
    store.writeInt(cards + "Other\\Card1", "Type", 2);
    EXPECT_TRUE(store.deleteKey(cards));
    EXPECT_FALSE(store.hasValue(cards + "\\Card1", "Type"));
    EXPECT_FALSE(store.hasValue(cards + "\\Card1\\Line3", "Usage"));
    EXPECT_EQ(store.readInt(cards + "Other\\Card1", "Type", 0), 2);
}

// Nothing has been written in this test, and reading a missing value must not create the store's
// file.
TEST(RegistryStore, MissingValuesGiveTheDefault) {
    EXPECT_EQ(RegistryStore::machine().readString("SOFTWARE\\Nothing", "Value", "dflt"), "dflt");
    EXPECT_FALSE(QFile::exists(RegistryStore::machine().filePath()));
}

// Like the registry it stands for, the store holds any text under any key: a profile named
// "Studio [A]" and a Polish station name read back as written.
TEST(RegistryStore, HoldsAnyTextUnderAnyKeyPath) {
    RegistryStore& store = RegistryStore::machine();
    // Brackets and spaces in a key name must survive as part of the key.
    const QString key = "SOFTWARE\\Brackwell\\Hardware\\Profiles\\Studio [A]\\Card1\\Line2";
    // Quotes, a check mark and Polish letters must round-trip unchanged.
    const QString description = QString::fromUtf8("Łódź \"on air\" ✓");
    ASSERT_TRUE(store.writeString(key, "Description", description));
    ASSERT_TRUE(store.writeInt(key, "Action", 151));
    EXPECT_EQ(store.readString(key, "Description"), description);
    EXPECT_EQ(store.readInt(key, "Action", 0), 151);
    // Deleting the profile, three levels above the written key, also takes the key's values.
    EXPECT_TRUE(store.deleteKey("SOFTWARE\\Brackwell\\Hardware\\Profiles\\Studio [A]"));
    EXPECT_FALSE(store.hasValue(key, "Action"));
}

} // namespace
