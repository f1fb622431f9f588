/*
 * Checks the log player control bound to split 1: its list of the current break's items, the bold
 * mark on the playing advert, and the progress bar's marks, fill, colour, text and redraw count.
 * The fixture gives the split a profile, three carts of 30, 29.5 and 28 s and a 1 s audio mismatch
 * threshold, then builds and shows the control, with sizes written in twips at 15 per pixel. Each
 * test writes and cues a break with loadBreak, binds the control with SetSplit, and drives it by
 * setting the fake player's fields and emitting its events. Where the control defers a list
 * rebuild until the reporting handler returns, processEvents must run before the result is
 * checked.
 */
#include "ColourValue.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "SplitsFixture.h"
#include "uLogPlayer.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <functional>

namespace {

// An audio item with its own points, as the progress bar reads them.
class PointedItem : public FakeEngine::HDItem {
public:
    // The extro, end and start points are kept apart from the total length, so a fill can be
    // checked against points that differ from it, e.g. a 30 s item whose extro is at 25 s.
    PointedItem(float total, float extro, float end, float start = 0.0f)
        : FakeEngine::HDItem("5000", "Pointed", total), m_extro(extro), m_end(end), m_start(start) {
    }
    float ExtroPoint() const override { return m_extro; }
    float EndPoint() const override { return m_end; }
    float StartPoint() const override { return m_start; }

private:
    float m_extro;
    float m_end;
    float m_start;
};

class LogPlayerTest : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A");
        ASSERT_TRUE(loadProfile(1));
        store.carts.insert("1300", {"Thirty", 30});
        store.carts.insert("1295", {"Almost", 29.5f});
        store.carts.insert("1280", {"Short", 28});
        // With 1 s allowed, cart 1295 (29.5 s in a 30 s slot, 0.5 s off) lists as plain length,
        // while cart 1280 (28 s, 2 s off) shows its audio length too.
        splits.Settings().SetAudioLengthMismatchThreshold(1.0f);
        control = std::make_unique<uLogPlayer>(splits);
        // 3375 by 2115 twips is 225 by 141 pixels.
        control->resize(3375 / 15, 2115 / 15);
        control->show();
    }
    void TearDown() override {
        // The control goes first, while the splits and players it was built on still stand.
        control.reset();
        SplitsFixture::TearDown();
    }
    cSplit& split() { return *splits.Split(1); }
    FakeEngine::FakePlayer& logPlayer() { return players.player(split().LogPlayer()); }
    // Every line in these tests is at 10:00:00 and 36000 s is 10:00, so the cue lands on that
    // break; a second call overwrites the day's log and cues again.
    void loadBreak(const QStringList& lines) {
        writeLines(split().GetDestLogFileName(logDay(), false), lines);
        ASSERT_TRUE(split().OpenLogFileByDate(logDay()));
        ASSERT_TRUE(split().BreakCueSD({logDay(), 36000}, true, true, false));
    }
    QStringList rows(int column) {
        QStringList texts;
        for (int i = 0; i < control->ItemList()->topLevelItemCount(); ++i)
            texts.append(control->ItemList()->topLevelItem(i)->text(column));
        return texts;
    }
    // Only column 0's font is read for the playing mark.
    QList<bool> bold() {
        QList<bool> flags;
        for (int i = 0; i < control->ItemList()->topLevelItemCount(); ++i)
            flags.append(control->ItemList()->topLevelItem(i)->font(0).bold());
        return flags;
    }
    // Sends the event as the engine would for the split's log player, with empty texts and zero
    // values.
    void report(int event) {
        emit players.PlayerEvent(split().LogPlayer(), event, QString(), 0, 0, QString(), QString());
    }
    // The bar's width in twips, the unit that MarkPositions and DrawnWidth use.
    int barWidth() { return control->Progress()->width() * 15; }

    std::unique_ptr<uLogPlayer> control;
};

TEST_F(LogPlayerTest, UnboundShowsTheSampleRowAndNoBar) {
    EXPECT_EQ(rows(0), QStringList({"Items"}));
    EXPECT_EQ(rows(1), QStringList({"30"}));
    // -1 means no bar drawn at all, unlike 0, which is an empty fill.
    EXPECT_EQ(control->DrawnWidth(), -1);
    EXPECT_EQ(control->Redraws(), 0);
}

TEST_F(LogPlayerTest, LengthColumnShowsAudioThatDiffersBeyondTheThreshold) {
    loadBreak({line("10:00:00", "A", "1300", "", 30), line("10:00:00", "A", "1295", "Title", 30),
               line("10:00:00", "A", "1280", "Short one", 30),
               line("10:00:00", "A", "9999", "", 30)});
    control->SetSplit(&split());
    EXPECT_EQ(rows(0), QStringList({"Thirty", "Title", "Short one", ""}))
        << "without a title the cart's; without either nothing";
    // 30 vs 30 and 29.5 vs 30 fall within the threshold; 28 vs 30 is 2 s off; the unknown cart
    // 9999 has no audio, so 0 s against 30.
    EXPECT_EQ(rows(1), QStringList({"0:30", "0:30", "(0:28) 0:30", "(0:00) 0:30"}));
}

TEST_F(LogPlayerTest, PlayingAdvertIsBoldOnlyWhileThePlayerHoldsTheBreak) {
    loadBreak({line("10:00:00", "A", "1300", "", 30), line("10:00:00", "A", "1300", "", 30)});
    control->SetSplit(&split());
    split().SetCurrentAdvert(2);
    const struct {
        int status;
        int advert;
        QList<bool> bold;
    } cases[] = {
        {PlayerCodes::kStatusEmpty, 2, {false, false}},
        {PlayerCodes::kStatusPlaying, 2, {false, true}},
        {PlayerCodes::kStatusPlaying, 9, {false, false}},
    };
    // The third case marks nothing, since advert 9 lies past both rows even while playing.
    for (const auto& c : cases) {
        logPlayer().status = c.status;
        split().SetCurrentAdvert(static_cast<std::int16_t>(c.advert));
        report(PlayerCodes::kEventPlaying);
        QCoreApplication::processEvents(); // the handler that reported has returned
        EXPECT_EQ(bold(), c.bold) << c.status << " " << c.advert;
    }
}

// The handler that starts a break hears the player's report and the split's change of advert,
// and the players start only once it returns: the list is rebuilt after that, once.
TEST_F(LogPlayerTest, AStartsReportsRebuildTheListOnceTheHandlerHasReturned) {
    loadBreak({line("10:00:00", "A", "1300", "", 30), line("10:00:00", "A", "1300", "", 30)});
    control->SetSplit(&split());
    QCoreApplication::processEvents();
    // Taken after processEvents, so any rebuild left pending by SetSplit is already counted.
    const int builds = control->ItemListBuilds();
    logPlayer().status = PlayerCodes::kStatusPlaying;
    split().SetCurrentAdvert(2);
    report(PlayerCodes::kEventPlaying);
    emit split().CurrentBreakItemChanged();
    // Both the report and the advert change come before the handler returns, so nothing is rebuilt
    // yet.
    EXPECT_EQ(control->ItemListBuilds(), builds);
    EXPECT_EQ(bold(), (QList<bool>{false, false}));
    QCoreApplication::processEvents();
    // Two notifications give exactly one rebuild.
    EXPECT_EQ(control->ItemListBuilds(), builds + 1);
    EXPECT_EQ(bold(), (QList<bool>{false, true}));
}

// A start is listed once the engine reports the break heard, once per start, in the rows already
// there: only the playing advert's mark moves.
TEST_F(LogPlayerTest, AStartIsListedOnceWhenHeardInTheRowsAlreadyThere) {
    loadBreak({line("10:00:00", "A", "1300", "", 30), line("10:00:00", "A", "1295", "", 30)});
    // Cued on advert 1 before binding, so the list starts with no bold row.
    logPlayer().status = PlayerCodes::kStatusCued;
    split().SetCurrentAdvert(1);
    control->SetSplit(&split());
    QCoreApplication::processEvents();
    QList<QTreeWidgetItem*> shownRows;
    for (int i = 0; i < control->ItemList()->topLevelItemCount(); ++i)
        shownRows.append(control->ItemList()->topLevelItem(i));
    const QStringList titles = rows(0);
    const int builds = control->ItemListBuilds();

    // Lets the fake player accept the play, so BreakPlay returns true.
    logPlayer().plays = true;
    ASSERT_TRUE(split().BreakPlay(false));
    report(PlayerCodes::kEventPlaying);
    QCoreApplication::processEvents();
    EXPECT_EQ(control->ItemListBuilds(), builds) << "nothing before the engine reports";

    // The started advert's number travels in the event's float argument.
    const auto heard = [&](int advert) {
        emit players.PlayerEvent(split().LogPlayer(), PlayerCodes::kEventListItemStarted, QString(),
                                 float(advert), 0, QString(), QString());
        QCoreApplication::processEvents();
    };
    heard(1);
    EXPECT_EQ(control->ItemListBuilds(), builds + 1);
    EXPECT_EQ(bold(), (QList<bool>{true, false}));
    heard(2);
    EXPECT_EQ(control->ItemListBuilds(), builds + 2);
    EXPECT_EQ(bold(), (QList<bool>{false, true}));
    EXPECT_EQ(rows(0), titles);
    // The same item objects remain, so the rows were updated in place rather than created again.
    for (int i = 0; i < shownRows.size(); ++i)
        EXPECT_EQ(control->ItemList()->topLevelItem(i), shownRows[i]) << i;
}

TEST_F(LogPlayerTest, TheNextBreakIsShownFromItsFirstAdvert) {
    QStringList lines;
    for (const char* time : {"10:00:00", "10:30:00"}) {
        for (int advert = 1; advert <= 8; ++advert)
            lines.append(line(time, "A", "1300", qPrintable(QString("Advert %1").arg(advert)), 30));
    }
    loadBreak(lines);
    control->SetSplit(&split());
    QTreeWidget& list = *control->ItemList();
    // The model row at the viewport's top left tells how far the list is scrolled; events are
    // processed first so a pending scroll has been applied.
    const auto firstShownRow = [&] {
        QCoreApplication::processEvents();
        return list.indexAt(QPoint(2, 2)).row();
    };
    // The break plays to its last advert, which is scrolled into view.
    logPlayer().status = PlayerCodes::kStatusPlaying;
    split().SetCurrentAdvert(8);
    report(PlayerCodes::kEventPlaying);
    // Sixteen rows in a 141 pixel control cannot all show, so bringing advert 8 into view scrolls
    // the list.
    ASSERT_GT(firstShownRow(), 0) << "the list is too tall to need scrolling";

    logPlayer().status = PlayerCodes::kStatusEmpty;
    // 37800 s is 10:30, the second break.
    ASSERT_TRUE(split().BreakCueSD({logDay(), 37800}, true, true, false));
    EXPECT_EQ(rows(0).first(), "Advert 1");
    EXPECT_EQ(firstShownRow(), 0);
}

TEST_F(LogPlayerTest, MarksBetweenAdvertsAndTheBreakLengthWhileEmpty) {
    loadBreak({line("10:00:00", "A", "1300", "", 30), line("10:00:00", "A", "1300", "", 30),
               line("10:00:00", "A", "1300", "", 30)});
    control->SetSplit(&split());
    const int w0 = barWidth();
    // Three adverts give two marks, at a third and two thirds of the bar, each rounded to the
    // nearest twip; in general n adverts give n - 1 marks.
    EXPECT_EQ(control->MarkPositions(),
              QList<int>({int(std::nearbyint(w0 / 3.0)), int(std::nearbyint(w0 * 2 / 3.0))}));
    EXPECT_EQ(control->DrawnWidth(), 0) << "nothing filled while empty";
    // 90 s is the three 30 s adverts together.
    EXPECT_EQ(control->DrawnText(), IDateTimeUtility::SecondsToText(90, 23));

    // The log is rewritten and cued again with the control still bound, so it follows the split
    // without another SetSplit.
    loadBreak({line("10:00:00", "A", "1300", "", 30)});
    EXPECT_TRUE(control->MarkPositions().isEmpty()) << "one advert, no mark";
}

TEST_F(LogPlayerTest, StretchLengthShownWhileEmptyWhenStretchingIsOn) {
    loadBreak({line("10:00:00", "A", "1300", "", 30), line("10:00:00", "A", "1300", "", 30),
               line("10:00:00", "A", "TSTRETCH", "", 75)});
    control->SetSplit(&split());
    // Without stretching the text is the 60 s of the two adverts; the TSTRETCH line's 75 s is left
    // out.
    EXPECT_EQ(control->DrawnText(), IDateTimeUtility::SecondsToText(60, 23));
    splits.Settings().SetTimeStretchLogItems(true);
    // The setting change reaches the bar only through this explicit update.
    control->UpdateProgressDisplay(true);
    EXPECT_EQ(control->DrawnText(), IDateTimeUtility::SecondsToText(75, 23));
}

TEST_F(LogPlayerTest, FillColourFollowsTheTimeLeftAndTheExtro) {
    loadBreak({line("10:00:00", "A", "1300", "", 30)});
    control->SetSplit(&split());
    // The expected normal colour, derived from the same shading of 0xFF0000 as the control's.
    const quint32 blue =
        ColourValue::FromQColor(IGeneralUtility::ShadeColour(ColourValue::ToQColor(0xFF0000)));
    logPlayer().status = PlayerCodes::kStatusPlaying;
    logPlayer().currentItem = std::make_shared<PointedItem>(30, 25, 30);
    logPlayer().position = 10;
    const struct {
        int phase;
        float remaining;
        quint32 colour;
    } cases[] = {
        {PlayerCodes::kPhaseBody, 5.0f, 0x0000FF},  // red at 5 s left
        {PlayerCodes::kPhaseBody, 9.0f, 0x00FFFF},  // yellow up to 9 s
        {PlayerCodes::kPhaseBody, 9.5f, blue},      // the normal colour above
        {PlayerCodes::kPhaseExtro, 3.0f, 0x00FFFF}, // always yellow in the extro
    };
    for (const auto& c : cases) {
        logPlayer().phase = c.phase;
        logPlayer().remaining = c.remaining;
        // Each body case moves the position on by a second; the extro case puts it at 27 s, past
        // the item's 25 s extro point.
        logPlayer().position =
            c.phase == PlayerCodes::kPhaseExtro ? 27.0f : logPlayer().position + 1;
        report(PlayerCodes::kEventTimeReport);
        EXPECT_EQ(control->FillColour(), c.colour) << c.phase << " " << c.remaining;
    }

    // Phase 5/10/15: the fill runs from the start to the extro point.
    logPlayer().phase = PlayerCodes::kPhaseBody;
    // 12.5 s of the 25 s from start to extro point is half the bar.
    logPlayer().position = 12.5f;
    control->UpdateProgressDisplay(true);
    EXPECT_EQ(control->DrawnWidth(), int(std::nearbyint(0.5 * barWidth())));
    // In the extro the bar is full when the end does not lie after the extro point.
    logPlayer().phase = PlayerCodes::kPhaseExtro;
    // With the end at the extro point, nothing lies after it, so the fill spans the whole bar.
    logPlayer().currentItem = std::make_shared<PointedItem>(30, 30, 30);
    control->UpdateProgressDisplay(true);
    EXPECT_EQ(control->DrawnWidth(), int(std::nearbyint(double(barWidth()))));
}

TEST_F(LogPlayerTest, TimeReportsRedrawOnlyWhatChanged) {
    loadBreak({line("10:00:00", "A", "1300", "", 30)});
    control->SetSplit(&split());
    logPlayer().status = PlayerCodes::kStatusPlaying;
    logPlayer().currentItem = std::make_shared<PointedItem>(30, 30, 30);
    logPlayer().remaining = 20;
    logPlayer().position = 10;
    report(PlayerCodes::kEventTimeReport);
    // The count after the first report of these values is the baseline.
    const int drawn = control->Redraws();
    report(PlayerCodes::kEventTimeReport);
    EXPECT_EQ(control->Redraws(), drawn) << "nothing changed, nothing drawn";
    logPlayer().remaining = 19;
    report(PlayerCodes::kEventTimeReport);
    EXPECT_EQ(control->Redraws(), drawn + 1) << "the time text changed";
    // 30 pixels wider changes the bar's size and forces drawing even with unchanged times.
    control->resize(control->width() + 30, control->height());
    EXPECT_GT(control->Redraws(), drawn + 1) << "a resized bar is redrawn";
}

TEST_F(LogPlayerTest, ClearingTheSplitEmptiesAndRebindingRebuilds) {
    loadBreak({line("10:00:00", "A", "1300", "", 30), line("10:00:00", "A", "1300", "", 30)});
    control->SetSplit(&split());
    ASSERT_EQ(control->ItemList()->topLevelItemCount(), 2);
    // Unbinding empties the list and stops the player's events from reaching the control.
    control->SetSplit(nullptr);
    EXPECT_EQ(control->ItemList()->topLevelItemCount(), 0);
    const int drawn = control->Redraws();
    report(PlayerCodes::kEventTimeReport);
    EXPECT_EQ(control->Redraws(), drawn) << "no player events once unbound";
    control->SetSplit(&split());
    EXPECT_EQ(control->ItemList()->topLevelItemCount(), 2);
}

// Rows are measured again where their texts change (all of them only when a column's width
// does): the height the list asks for follows a title changed in place and the tallest row
// taken away.
TEST_F(LogPlayerTest, TheHeightAskedForFollowsTheTallestRowAsTheRowsChange) {
    loadBreak({line("10:00:00", "A", "1300", "Ad", 30), line("10:00:00", "A", "1300", "Ad", 30)});
    control->SetSplit(&split());
    // Two short titles need no height beyond the list's own.
    EXPECT_EQ(control->ExtraHeight(), 0);
    const LogItemsPtr items = split().CurrentBreak();
    const LogItemPtr second = items->Item(2);
    const QString longTitle =
        QStringLiteral("Northgate Garden Centre Spring Sale, every weekend until the end of May");
    const struct {
        const char* what;
        std::function<void()> change;
        bool taller;
    } steps[] = {
        {"a title grows in place", [&] { second->SetTitle(longTitle); }, true},
        {"the tall row goes", [&] { items->Remove(2); }, false},
        {"it comes back", [&] { items->Add(second); }, true},
        {"its title shrinks in place", [&] { second->SetTitle(QStringLiteral("Ad")); }, false},
    };
    for (const auto& step : steps) {
        step.change();
        // The true argument updates the existing rows in place.
        control->UpdateItemList(true);
        const int inPlace = control->ExtraHeight();
        EXPECT_EQ(inPlace > 0, step.taller) << step.what;
        // The false argument builds the rows afresh; the height asked for must match the in-place
        // result.
        control->UpdateItemList(false);
        EXPECT_EQ(inPlace, control->ExtraHeight()) << step.what << ": as the rows built afresh";
    }
}

TEST_F(LogPlayerTest, LayoutIgnoresNarrowWidths) {
    const QRect before = control->ItemList()->geometry();
    // 1995 twips is just under the 2000 below which the layout is left unchanged.
    control->resize(1995 / 15, 2115 / 15);
    EXPECT_EQ(control->ItemList()->geometry(), before) << "below 2000 twips nothing moves";
    control->resize(4005 / 15, 2115 / 15);
    const int listWidth = control->ItemList()->width();
    // Column 0 takes the list width less 21 pixels (90 + 225 twips) and column 1's width.
    EXPECT_EQ(control->ItemList()->columnWidth(0),
              listWidth - (90 + 225) / 15 - control->ItemList()->columnWidth(1));
}

} // namespace
