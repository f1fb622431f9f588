/*
 * Tests the QVT current-items list that the splits collection keeps. SetCurrentQVTItems reads a
 * CURRENTITEMS line of serialised items, leaves out unreadable fields and items with unfit
 * numbers, and pushes the new list to windows whose link is controlling. A split's own list copies
 * the shared one, putting its on-air advert or group first when the settings ask for it.
 * Serialisation reads back the same, and CheckQVTSource adopts the file source only in serial
 * master mode while no break plays. QVTRecordingDisplay records every call the model makes on a
 * window.
 */
#include "IGeneralUtility.h"
#include "ISplitDisplay.h"
#include "SplitsFixture.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"

namespace {

// A split window that records what the split model asks of its QVT link.
class QVTRecordingDisplay : public ISplitDisplay {
public:
    // Returned by QVTLinkState; it stays 0 unless a test sets it, and a window then counts as not
    // controlling.
    int linkState = 0;
    QStringList sent;
    // Counts calls to SendCurrentInfoToQVT, the push the collection makes after each change to the
    // current items.
    int currentInfoSends = 0;

    void CheckForFutureLogFiles() override {}
    int QVTLinkState() const override { return linkState; }
    bool SendToQVT(const QString& message) override {
        sent.append(message);
        return true;
    }
    bool SendCurrentInfoToQVT() override {
        ++currentInfoSends;
        return true;
    }
};

// Every item built here is 30 long; only the cart and title vary between tests.
LogItemPtr item(const QString& cart, const QString& title) {
    LogItemPtr made = ILogItem::Create();
    made->SetCartReference(cart);
    made->SetTitle(title);
    made->SetLength(30);
    return made;
}

// Each item is serialised into its own comma-separated field after CURRENTITEMS, which is the form
// SetCurrentQVTItems reads.
QString itemsLine(const QList<LogItemPtr>& items) {
    QString text = QStringLiteral("CURRENTITEMS");
    for (const LogItemPtr& each : items)
        text += QLatin1Char(',') + each->Serialise();
    return text;
}

QStringList titlesOf(const LogItemsPtr& items) {
    QStringList titles;
    // Item lists are indexed from 1.
    for (int i = 1; i <= items->Count(); ++i)
        titles.append(items->Item(i)->Title());
    return titles;
}

// Two splits with their windows; split 1 has a day of breaks loaded and cued.
class CurrentItems : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A");
        configureSplit(2, "B");
        ASSERT_TRUE(loadProfile(2));
        store.carts.insert("1001", {"Bread", 25});
        store.carts.insert("1002", {"Butter", 12});
        store.carts.insert("1003", {"Jam", 20});
        // Split 1's log holds one 10:00:00 break of three adverts, opened and cued, so the split
        // has an advert it can show as on air.
        writeLines(split().GetDestLogFileName(logDay(), false),
                   {line("10:00:00", "A", "1001", "Bread ad", 25),
                    line("10:00:00", "A", "1002", "Butter ad", 12),
                    line("10:00:00", "A", "1003", "Jam ad", 20)});
        ASSERT_TRUE(split().OpenLogFileByDate(logDay()));
        ASSERT_TRUE(split().BreakCueSD({logDay(), 36000}, true, true, false));
        setDisplay(1, &window1);
        setDisplay(2, &window2);
    }
    cSplit& split() { return *splits.Split(1); }
    cNetworkControl& links() { return splits.Settings().NetworkControl(); }
    void receive(const QStringList& titles) {
        QList<LogItemPtr> items;
        for (const QString& title : titles)
            items.append(item(QStringLiteral("9"), title));
        ASSERT_TRUE(splits.SetCurrentQVTItems(itemsLine(items)));
    }

    QVTRecordingDisplay window1;
    QVTRecordingDisplay window2;
};

TEST_F(CurrentItems, ReceivedItemsReplaceTheListAndGoToControllingLinksOnly) {
    window2.linkState = ISplitDisplay::kQVTControlling;
    receive({"Now", "Next"});
    EXPECT_EQ(titlesOf(splits.GetCurrentQVTItems()), QStringList({"Now", "Next"}));
    EXPECT_EQ(window1.currentInfoSends, 0) << "not in control";
    EXPECT_EQ(window2.currentInfoSends, 1);

    // An unreadable field is left out; an empty text empties the list and still sends.
    ASSERT_TRUE(splits.SetCurrentQVTItems(QStringLiteral("CURRENTITEMS,,") +
                                          item("1", "Kept")->Serialise()));
    EXPECT_EQ(titlesOf(splits.GetCurrentQVTItems()), QStringList({"Kept"}));
    ASSERT_TRUE(splits.SetCurrentQVTItems(QString()));
    EXPECT_EQ(splits.GetCurrentQVTItems()->Count(), 0);
    // One push per SetCurrentQVTItems call: the first receive, the line with an empty field, and
    // the empty text.
    EXPECT_EQ(window2.currentInfoSends, 3);
}

TEST_F(CurrentItems, SplitPutsItsOwnOnAirItemFirst) {
    receive({"Outside now", "Outside next", "Outside later"});
    // The log player and slot 2 of the group players are the ones whose status decides what the
    // split shows as on air.
    FakeEngine::FakePlayer& logPlayer = players.player(split().LogPlayer());
    FakeEngine::FakePlayer& groupPlayer = players.player(split().CartGroupPrimaryPlayer() + 1);
    ASSERT_TRUE(splits.Settings().ReadSettings(kProfile)) << "reads the group definitions";
    splits.Settings().CartGroup(17)->SetGroupName("Weather jingles");

    struct Case {
        const char* name;
        bool showAdverts;
        bool showGroups;
        bool logPlaying;
        bool groupPlaying;
        QStringList titles;
    };
    const Case cases[] = {
        {"nothing asked",
         false,
         false,
         true,
         true,
         {"Outside now", "Outside next", "Outside later"}},
        {"nothing plays",
         true,
         true,
         false,
         false,
         {"Outside now", "Outside next", "Outside later"}},
        {"advert on air", true, true, true, true, {"Jam ad", "Outside next", "Outside later"}},
        {"group on air",
         false,
         true,
         true,
         true,
         {"Weather jingles", "Outside next", "Outside later"}},
    };
    for (const Case& c : cases) {
        links().SetQVTOnAirShowAdvertsNow(c.showAdverts);
        links().SetQVTOnAirShowGroupsNow(c.showGroups);
        // Advert 3 is the Jam advert in the cued break, which replaces the first item when adverts
        // are shown and the log player is playing.
        split().SetCurrentAdvert(3);
        logPlayer.status = c.logPlaying ? PlayerCodes::kStatusPlaying : PlayerCodes::kStatusCued;
        groupPlayer.status =
            c.groupPlaying ? PlayerCodes::kStatusPlaying : PlayerCodes::kStatusCued;
        groupPlayer.SetTag(QStringLiteral("GRP:17"));
        // When the group is shown, its first item takes its title from the group definition and
        // its cart and length from this player's current item.
        groupPlayer.currentItem = std::make_shared<FakeEngine::HDItem>("2002", "Sunny", 7.5f);
        const LogItemsPtr own = split().GetCurrentQVTItems();
        EXPECT_EQ(titlesOf(own), c.titles) << c.name;
        // The split builds a new list each time, so changing it cannot touch the shared list.
        EXPECT_NE(own, splits.GetCurrentQVTItems()) << "a new list";
        if (QString(c.name) == "group on air") {
            EXPECT_EQ(own->Item(1)->CartReference(), "2002");
            EXPECT_FLOAT_EQ(own->Item(1)->Length(), 7.5f);
        }
    }
}

TEST_F(CurrentItems, SerialisationKeepsTitlesWithCommasAndLineEndsInOneField) {
    LogItemPtr tricky = item("1", "Salt, pepper\r\nLOG GO");
    // Only an item with an audio item gets the audio attributes, so the test attaches one to the
    // first item both before and after parsing.
    tricky->SetHDItem(std::make_shared<FakeEngine::HDItem>("1", "Salt", 10.0f));
    ASSERT_TRUE(splits.SetCurrentQVTItems(itemsLine({tricky, item("2", "Plain")})));
    splits.GetCurrentQVTItems()->Item(1)->SetHDItem(tricky->HDItem());

    const QString text = splits.GetCurrentQVTItemsSerialisation();
    EXPECT_FALSE(text.contains('\r'));
    EXPECT_FALSE(text.contains('\n'));
    // The comma and the line ends inside the title are encoded so that the output stays one line
    // with exactly one field per item.
    const QStringList fields = text.split(',');
    ASSERT_EQ(fields.size(), 2);
    EXPECT_TRUE(fields[0].contains("HDInEn=0")) << fields[0].toStdString();
    EXPECT_TRUE(fields[0].contains("HDEnType=0"));
    EXPECT_FALSE(fields[1].contains("HDInEn")) << "no audio item, no audio attributes";

    // What goes out reads back the same.
    ASSERT_TRUE(splits.SetCurrentQVTItems(QStringLiteral("CURRENTITEMS,") + text));
    EXPECT_EQ(titlesOf(splits.GetCurrentQVTItems()),
              QStringList({"Salt, pepper\r\nLOG GO", "Plain"}));
}

// A number from outside that does not fit its field refuses the item; the others still come.
TEST_F(CurrentItems, AnItemWhoseNumberDoesNotFitItsFieldIsLeftOut) {
    // Each value is out of range for its field, or is NaN or infinite; the item holding it is
    // dropped while the item after it is kept.
    for (const char* unfit :
         {"Date=1e300", "Date=2147483648", "Date=-2147483649", "Date=nan", "FPos=1e19", "C1=inf",
          "V2=-1e10", "Len=1e300", "Time=-inf", "TSLen=nan"}) {
        SCOPED_TRACE(unfit);
        const QString line = QStringLiteral("CURRENTITEMS,Cart=0001 Title=Bad ") + unfit +
                             QStringLiteral(",Cart=0002 Title=Good Date=40000 FPos=1e15");
        ASSERT_TRUE(splits.SetCurrentQVTItems(line));
        const LogItemsPtr items = splits.GetCurrentQVTItems();
        EXPECT_EQ(titlesOf(items), QStringList{"Good"});
        EXPECT_EQ(items->Item(1)->BreakDate(), 40000);
    }
}

// SendToQVT reaches only a window whose link is controlling, while SendCurrentInfoToQVT goes to
// every window whatever its link state.
TEST_F(CurrentItems, ForeignLinesGoOnlyToControllingLinks) {
    window1.linkState = ISplitDisplay::kQVTControlling;
    window2.linkState = 3;
    splits.SendToQVT(QStringLiteral("SHOW TEXT"));
    EXPECT_EQ(window1.sent, QStringList({"SHOW TEXT"}));
    EXPECT_TRUE(window2.sent.isEmpty());

    splits.SendCurrentInfoToQVT();
    EXPECT_EQ(window1.currentInfoSends, 1) << "every window, whatever its link state";
    EXPECT_EQ(window2.currentInfoSends, 1);
}

} // namespace

namespace {

// The file source is read only in serial master mode while the log player is not playing; the
// other cases leave the list unchanged and push nothing.
TEST_F(CurrentItems, ControlSourceIsReadOnlyInItsModeAndWhileNothingPlays) {
    cQVTFileSource& source = links().QVTFileSource();
    const QString path = DataRoot::root() + QStringLiteral("/OnAir.txt");
    source.SetSourceLocation(path);
    TestFiles::write(path, "Now\r\nNext\r\n");
    const LogItemsPtr before = splits.GetCurrentQVTItems();

    links().SetMasterMode(nmNone);
    splits.CheckQVTSource();
    EXPECT_EQ(splits.GetCurrentQVTItems(), before) << "another master mode";

    links().SetMasterMode(nmSerial);
    players.player(split().LogPlayer()).status = PlayerCodes::kStatusPlaying;
    splits.CheckQVTSource();
    EXPECT_EQ(splits.GetCurrentQVTItems(), before) << "a break plays";
    EXPECT_EQ(window1.currentInfoSends, 0);

    players.player(split().LogPlayer()).status = PlayerCodes::kStatusCued;
    splits.CheckQVTSource();
    // The collection takes over the reader's own list object rather than a copy, and then pushes
    // it to both windows.
    EXPECT_EQ(splits.GetCurrentQVTItems(), source.LogItems()) << "the reader's own list";
    EXPECT_EQ(window1.currentInfoSends, 1);
    EXPECT_EQ(window2.currentInfoSends, 1);
}

} // namespace
