// Settings that a split reads its log with (cart offset, transmitter code, log folder), changed
// while a break plays: stored at once, the break plays on as it was read, and once it has ended
// the split holds its log as the new settings read it. A line is written back only as it was read.
#include "IniFile.h"
#include "PlayoutFixture.h"

#include <functional>
#include <ostream>

namespace {

using namespace PlayerCodes;

// Split 1 reads chain A with an offset of 10: a break at 09:30 and one at 10:00 whose lines hold
// 1013, 1020 and 1027. Chain Z has a line at 10:00 too, and another folder a copy of its own.
class SettingsDuringBreak : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        for (const char* cart :
             {"1013", "1023", "1030", "1033", "1037", "1040", "1047", "1050", "1060"})
            ASSERT_TRUE(carts.AddCart(cart, 1.0, QStringLiteral("Advert %1").arg(cart)));
        configureSplit(1, "A", {{"Audio", "HDOffset", "10"}});
        ASSERT_TRUE(loadProfile(1));
        writeDay(
            1, {line("09:30:00", "A", "1013", "Early", 1), "",
                line("10:00:00", "A", "1013", "One", 1), line("10:00:00", "A", "1020", "Two", 1),
                line("10:00:00", "A", "1027", "Three", 1), line("10:00:00", "Z", "1040", "Z", 1)});
        otherFolder = DataRoot::root() + QStringLiteral("/OtherCopies");
        ASSERT_TRUE(QDir().mkpath(otherFolder));
        writeLines(otherFolder + QStringLiteral("/AD101115.log"),
                   {line("09:30:00", "A", "1013", "Early", 1), "",
                    line("10:00:00", "A", "1003", "Other", 1)});
        openDayAt("09:30:00");
    }
    cSplit& split() { return *splits.Split(1); }
    QString logFile() { return split().GetDestLogFileName(logDay(), false); }
    // The carts of the split's current break, as it holds them.
    QStringList currentCarts() {
        QStringList carts;
        const LogItemsPtr& items = split().CurrentBreak();
        for (int i = 1; items && i <= items->Count(); ++i)
            carts << items->Item(i)->CartReference();
        return carts;
    }
    // The 10:00 break as the split holds it, as an editor opened now would take it.
    LogItemsPtr breakAtTen() {
        return split().GetBreak(split().GetBreakIndexByTime(36000.0f), 0, false);
    }
    // Confirms the split's settings dialog with the change while the 09:30 break plays.
    void changeWhilePlaying(const std::function<void(cSplit&)>& change) {
        ASSERT_TRUE(splits.BreakPlay(false, 0));
        ASSERT_TRUE(splits.LogRunning());
        dialog.answer = [&](cSplit& s) {
            change(s);
            return true;
        };
        EXPECT_TRUE(split().DisplaySettings());
    }

    QString otherFolder;
};

struct SettingCase {
    const char* name;
    std::function<void(cSplit&)> change;
    const char* key; // as Split1.ini holds the new setting
    const char* section;
    QString stored;
    QStringList heldAfter; // the 10:00 break once the break at 09:30 has ended
};

void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsDuringBreakTable : public SettingsDuringBreak,
                                 public testing::WithParamInterface<SettingCase> {};

TEST_P(SettingsDuringBreakTable, AreStoredAtOnceAndHoldForTheSplitOnceTheBreakHasEnded) {
    const SettingCase& c = GetParam();
    QString stored = c.stored;
    stored.replace(QStringLiteral("<other>"), otherFolder);
    changeWhilePlaying(c.change);
    IniFile ini(profileFolder() + QStringLiteral("/Split1.ini"));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(c.section, c.key), stored) << "stored at once";
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusPlaying) << "the break plays on";
    EXPECT_EQ(currentCarts(), QStringList{"1023"}) << "as it was read";
    EXPECT_TRUE(split().HoldsBreaksOfOtherSettings());

    ASSERT_TRUE(playToTheEnd());
    ASSERT_TRUE(WaitUntil([&] { return split().GetCurrentBreakDate().Seconds == 36000.0f; }));
    EXPECT_EQ(currentCarts(), c.heldAfter);
    EXPECT_FALSE(split().HoldsBreaksOfOtherSettings());
    EXPECT_EQ(journal.starting("up LOG PLAYED").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsDuringBreakTable,
                         testing::Values(SettingCase{"Offset",
                                                     [](cSplit& s) { s.SetAudioHDOffset(20); },
                                                     "HDOffset",
                                                     "Audio",
                                                     "20",
                                                     {"1033", "1040", "1047"}},
                                         SettingCase{"TransmitterCode",
                                                     [](cSplit& s) { s.SetLogTXChainCode("Z"); },
                                                     "TXChainCode",
                                                     "General",
                                                     "Z",
                                                     {"1050"}},
                                         SettingCase{"LogFolder",
                                                     [](cSplit& s) {
                                                         s.SetLogDestinationDirectory(
                                                             DataRoot::root() +
                                                             QStringLiteral("/OtherCopies"));
                                                     },
                                                     "DestinationDirectory",
                                                     "LogFiles",
                                                     "<other>",
                                                     {"1013"}}),
                         [](const testing::TestParamInfo<SettingCase>& info) {
                             return std::string(info.param.name);
                         });

// The whole profile read again while the break plays (the program's settings confirmed) is the
// same change by another way in.
TEST_F(SettingsDuringBreak, AProfileReadAgainDuringTheBreakHoldsOnceItHasEnded) {
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    writeIni(profileFolder() + QStringLiteral("/Split1.ini"),
             {{"LogFiles", "SourceDirectory", sourceFolder()},
              {"LogFiles", "Prefix", "AD"},
              {"General", "TXChainCode", "A"},
              {"Audio", "HDOffset", "20"}});
    ASSERT_TRUE(split().ReadSettings(kProfile, 1));
    EXPECT_EQ(currentCarts(), QStringList{"1023"});
    ASSERT_TRUE(playToTheEnd());
    ASSERT_TRUE(WaitUntil([&] { return split().GetCurrentBreakDate().Seconds == 36000.0f; }));
    EXPECT_EQ(currentCarts(), (QStringList{"1033", "1040", "1047"}));
}

// An editor opened before the change and answered after the split read its log again: the lines
// nobody touched stay as they were, and a cart added reads back as the cart chosen.
TEST_F(SettingsDuringBreak, AnEditAfterwardsKeepsEveryUntouchedLineAsItWas) {
    const LogItemsPtr opened = breakAtTen();
    ASSERT_EQ(opened->Count(), 3);
    const QStringList before = readLines(logFile());
    changeWhilePlaying([](cSplit& s) { s.SetAudioHDOffset(20); });
    ASSERT_TRUE(playToTheEnd());
    ASSERT_TRUE(WaitUntil([&] { return split().GetCurrentBreakDate().Seconds == 36000.0f; }));
    ASSERT_TRUE(WaitUntil([&] { return !split().IsLogBusy(); }));

    ASSERT_TRUE(split().SaveBreakIntoLog(36000.0f, opened));
    EXPECT_EQ(readLines(logFile()), before) << "saved unchanged, the log is unchanged";

    // Opened after the change: its lines go back as read, the new cart under the new offset.
    const LogItemsPtr edited = breakAtTen();
    LogItemPtr added = ILogItem::Create();
    added->SetCartReference(QStringLiteral("1060"));
    added->SetTitle(QStringLiteral("Added"));
    added->SetLength(1.0f);
    edited->Add(added);
    ASSERT_TRUE(split().SaveBreakIntoLog(36000.0f, edited));
    QStringList carts;
    for (const QString& text : readLines(logFile())) {
        if (!text.isEmpty() && AdvertLog_FN::GetAdLogLineTime(text) == 36000.0f &&
            AdvertLog_FN::GetAdLogLineChainCode(text) == "A")
            carts << AdvertLog_FN::GetAdLogLineCart(text, 0);
    }
    EXPECT_EQ(carts, (QStringList{"1013", "1020", "1027", "1040"}));
    EXPECT_EQ(currentCarts(), (QStringList{"1033", "1040", "1047", "1060"}));
}

// A split that does not play the break (it has none at that time) takes the change at once.
TEST_F(SettingsDuringBreak, WithNoBreakPlayingTheChangeHoldsAtOnce) {
    dialog.answer = [](cSplit& s) {
        s.SetAudioHDOffset(20);
        return true;
    };
    EXPECT_TRUE(split().DisplaySettings());
    ASSERT_TRUE(WaitUntil([&] { return !currentCarts().isEmpty(); }));
    EXPECT_EQ(currentCarts(), QStringList{"1033"});
    EXPECT_FALSE(split().HoldsBreaksOfOtherSettings());
}

} // namespace
