/*
 * Tests one split's display window through the fixture: loadSplits takes one list of log lines per
 * split, window(n) gives that split's frmSplitDisplay, and the fake store, host, players, master
 * and dialog record what the window asks of them. SetUp adds the carts every test uses. Each test
 * then exercises one behaviour through the window's accessors and the split's saved log, not by
 * clicking: the future-log status row, dropping and dragging carts onto break blocks, the break
 * menu, the update timer and settings, the import progress bar, and how the log player and the log
 * picture share the window's height at small sizes.
 */
#include "SplitWindowFixture.h"
#include "TextFits.h"
#include "uLogPicture.h"
#include "uLogPlayer.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// The types of the events that reach a widget while it lives.
class EventRecorder : public QObject {
public:
    // The filter is installed at once, so only events sent after construction are recorded. The
    // destructor calls removeEventFilter on the watched object, so that object must outlive the
    // recorder; the tests declare recorders after the window, so they are destroyed first.
    explicit EventRecorder(QObject* watched) : m_watched(watched) {
        watched->installEventFilter(this);
    }
    ~EventRecorder() override { m_watched->removeEventFilter(this); }
    // Returning false lets every event go on to the widget, so recording never changes what the
    // widget does.
    bool eventFilter(QObject*, QEvent* event) override {
        types << event->type();
        return false;
    }
    QList<QEvent::Type> types;

private:
    QObject* m_watched;
};

class SplitWindowTest : public SplitWindowFixture {
protected:
    void SetUp() override {
        SplitWindowFixture::SetUp();
        // Each cart has a reference, a title and a length. Cart 3000 has length 0 and is given a
        // dropped list of carts 101, 102 and 103, which the drop test expects to be put at the
        // front of a break.
        store.carts.insert("1030", {"Thirty", 30});
        store.carts.insert("2001", {"New ad", 20});
        store.carts.insert("101", {"First", 10});
        store.carts.insert("102", {"Second", 11});
        store.carts.insert("103", {"Third", 12});
        store.carts.insert("3000", {"Package", 0});
        host.droppedLists.insert(
            "3000", {store.GetItem("101", 3), store.GetItem("102", 3), store.GetItem("103", 3)});
    }
    // Days to check for every weekday and hour.
    void warnDays(int days) {
        // The same value is written for each of the 7 days and 24 hours, 168 settings in all, so
        // the check gives the same result whatever the clock says. A value of 0 turns the check
        // off, as FutureLogPanel shows.
        for (std::int16_t day = 1; day <= 7; ++day)
            for (std::int16_t hour = 0; hour < 24; ++hour)
                splits.Settings().SetLogWarningDays(day, hour, static_cast<std::int16_t>(days));
    }
    // Reads split n's destination log for the current log day; the drop tests compare it before
    // and after a drop to see what was saved.
    QStringList localLog(int n = 1) {
        return readLines(split(n).GetDestLogFileName(logDay(), false));
    }
    // Uses the current locale's short format, so the expected caption matches the one the window
    // builds in the same process.
    static QString shortDate(std::int32_t day) {
        return QLocale().toString(SDDateTime{day, 0}.date(), QLocale::ShortFormat);
    }
};

TEST_F(SplitWindowTest, FutureLogPanel) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    frmSplitDisplay& w = window(1);
    const std::int32_t today = logDay();

    warnDays(0);
    EXPECT_FALSE(w.CheckForFutureLogFilesResult());
    EXPECT_EQ(w.FutureLogText(), "Not checking for Future Logs");
    EXPECT_EQ(w.FutureLogColour(), 65280u);

    warnDays(2);
    // With two warned days and a log only for today+1, the first day without a log is today+2, and
    // that is the day the caption names.
    writeLines(split(1).GetDestLogFileName(today + 1, false),
               {line("10:00:00", "A", "1030", "", 30)});
    EXPECT_TRUE(w.CheckForFutureLogFilesResult());
    EXPECT_EQ(w.FutureLogText(), "No logs for : " + shortDate(today + 2));
    EXPECT_EQ(w.FutureLogColour(), 255u);

    // An empty source file counts as present, so the status turns to the available text and the
    // colour returns to the "not checking" value.
    TestFiles::write(split(1).GetSourceLogFileName(today + 2, false), QByteArray());
    EXPECT_TRUE(w.CheckForFutureLogFilesResult());
    EXPECT_EQ(w.FutureLogText(), "All required Future Logs are available") << "0 bytes is there";
    EXPECT_EQ(w.FutureLogColour(), 65280u);

    QFile::remove(split(1).GetSourceLogFileName(today + 2, false));
    // While the split's log player is playing, the check returns false and keeps the previous
    // text, even though today+2's file has just been removed again.
    players.player(split(1).LogPlayer()).status = PlayerCodes::kStatusPlaying;
    EXPECT_FALSE(w.CheckForFutureLogFilesResult());
    EXPECT_EQ(w.FutureLogText(), "All required Future Logs are available") << "left alone";
}

// The check runs every minute or so; finding what it found before, it leaves the status row as it
// is: no event reaches the caption and the window is not laid out again.
TEST_F(SplitWindowTest, AFutureLogCheckThatFindsWhatItFoundBeforeLeavesTheStatusRowAlone) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    frmSplitDisplay& w = window(1);
    auto* caption = w.findChild<QLabel*>("pnlFutureLogStatus");
    ASSERT_NE(caption, nullptr);
    warnDays(1);
    ASSERT_TRUE(w.CheckForFutureLogFilesResult());
    ASSERT_EQ(w.FutureLogText(), "No logs for : " + shortDate(logDay() + 1));
    // Delivers the events posted by the first check, so the recorders made next see only what the
    // second check causes.
    QCoreApplication::sendPostedEvents();

    EventRecorder captionEvents(caption), windowEvents(&w);
    EXPECT_TRUE(w.CheckForFutureLogFilesResult());
    QCoreApplication::sendPostedEvents();
    // The caption must receive no event at all, not even a repaint, when the text is unchanged.
    EXPECT_EQ(captionEvents.types, QList<QEvent::Type>());
    EXPECT_FALSE(windowEvents.types.contains(QEvent::LayoutRequest));

    // What it finds anew is shown at once.
    TestFiles::write(split(1).GetSourceLogFileName(logDay() + 1, false), QByteArray());
    EXPECT_TRUE(w.CheckForFutureLogFilesResult());
    EXPECT_EQ(w.FutureLogText(), "All required Future Logs are available");
    EXPECT_EQ(w.FutureLogColour(), 65280u);
    EXPECT_FALSE(captionEvents.types.isEmpty());

    // A change found while the main window is minimised is laid out by the next check after.
    host.minimised = true;
    QFile::remove(split(1).GetSourceLogFileName(logDay() + 1, false));
    // This check finds a change while the host reports a minimised main window.
    EXPECT_TRUE(w.CheckForFutureLogFilesResult());
    host.minimised = false;
    QCoreApplication::sendPostedEvents();
    EventRecorder restored(&w);
    // The text is the same as at the previous check, yet a layout request must still follow,
    // because the change found while minimised was not laid out then.
    EXPECT_TRUE(w.CheckForFutureLogFilesResult());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(restored.types.contains(QEvent::LayoutRequest));
}

// At the width a split window has in the smallest main window (1000 x 650, two splits), the
// caption is cut to fit and shown whole as the tooltip, never clipped.
TEST_F(SplitWindowTest, TheFutureLogCaptionFitsTheSmallestWindow) {
    // 400 x 420 is the split window's size in the smallest main window named in the comment above.
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}}, QSize(400, 420));
    frmSplitDisplay& w = window(1);
    warnDays(0);
    // Tomorrow's file is written while checking is off; one warned day then makes the next check
    // find it and show the available text.
    TestFiles::write(split(1).GetSourceLogFileName(logDay() + 1, false), QByteArray());
    warnDays(1);
    ASSERT_TRUE(w.CheckForFutureLogFilesResult());
    ASSERT_EQ(w.FutureLogText(), "All required Future Logs are available");
    const auto* caption = w.findChild<QLabel*>("pnlFutureLogStatus");
    ASSERT_NE(caption, nullptr);
    // The caption's text, possibly shortened, must fit within the label's contents width in the
    // label's own font.
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()),
              caption->contentsRect().width())
        << caption->text().toStdString();
    // The tooltip is checked only when the caption was shortened.
    if (caption->text() != w.FutureLogText()) {
        EXPECT_EQ(caption->toolTip(), w.FutureLogText());
    }
}

TEST_F(SplitWindowTest, CartDropInsertsCartsAtTheTopOfTheBreakAndSaves) {
    MessageBoxCatcher boxes;
    loadSplits(
        {{line("09:00:00", "A", "1030", "Early", 30), line("10:00:00", "A", "1030", "Old", 30),
          line("10:00:00", "B", "1030", "Other chain", 30)}});
    frmSplitDisplay& w = window(1);
    // Builds the break blocks. The 09:00 and 10:00 lines give two blocks, and the two 10:00 lines
    // of chains A and B share the second block.
    w.UpdateLogDisplay(true);
    ASSERT_EQ(w.BreakBlocks().size(), 2);
    // Block positions come from BreakBlocks; 5 is added to StartY so the drop lands inside the
    // block rather than on its edge.
    const double secondBlock = w.BreakBlocks()[1].StartY + 5.0;

    EXPECT_TRUE(w.LogDrop("!BWHardDiskItem Reference=2001", secondBlock));
    // The new cart takes the break's time and chain A, and goes before the existing A line. The
    // chain B line stays where it was.
    EXPECT_EQ(localLog(), QStringList({line("09:00:00", "A", "1030", "Early", 30),
                                       line("10:00:00", "A", "2001", "New ad", 20),
                                       line("10:00:00", "A", "1030", "Old", 30),
                                       line("10:00:00", "B", "1030", "Other chain", 30)}));
    EXPECT_EQ(master.up, QStringList({"LOG EDITED"}));
    // After a drop no block is marked, and the display is rebuilt from the saved log, so the
    // second block now has two rows.
    EXPECT_EQ(w.DropMarkerBlock(), -1);
    EXPECT_EQ(w.BreakBlocks()[1].Rows.size(), 2) << "redrawn from the saved log";

    // A cart without length stands for its list: put in front in reverse list order.
    EXPECT_TRUE(w.LogDrop("!BWHardDiskItem Reference=3000", w.BreakBlocks()[0].StartY + 5.0));
    QStringList lines = localLog();
    // Cart 3000 itself is not inserted. Its three list carts come out as 103, 102, 101, in reverse
    // of the list 101, 102, 103, all at the 09:00 time, before the break's old first line.
    EXPECT_EQ(lines.mid(0, 4), QStringList({line("09:00:00", "A", "103", "Third", 12),
                                            line("09:00:00", "A", "102", "Second", 11),
                                            line("09:00:00", "A", "101", "First", 10),
                                            line("09:00:00", "A", "1030", "Early", 30)}));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(SplitWindowTest, RefusedDropsChangeNothing) {
    MessageBoxCatcher boxes;
    loadSplits({{line("10:00:00", "A", "1030", "Old", 30)},
                {line("10:00:00", "B", "1030", "", 30), line("11:00:00", "B", "1030", "", 30)}});
    frmSplitDisplay& w = window(1);
    w.UpdateLogDisplay(true);
    const QStringList before = localLog();
    const double onBreak = w.BreakBlocks()[0].StartY + 5.0;
    // Split 2 has an 11:00 break that split 1 lacks; window 1 still draws it as its second block,
    // where drops are refused.
    const double onMissingBreak = w.BreakBlocks()[1].StartY + 5.0;
    const struct {
        const char* name;
        const char* text;
        double y;
    } cases[] = {
        {"other text", "LOG GO", onBreak},
        {"other first word", "!Item Reference=2001", onBreak},
        {"no reference", "!BWHardDiskItem Title=x", onBreak},
        {"unknown cart", "!BWHardDiskItem Reference=777", onBreak},
        {"break missing from this split", "!BWHardDiskItem Reference=2001", onMissingBreak},
        {"outside every block", "!BWHardDiskItem Reference=2001", 1.0},
    };
    for (const auto& c : cases) {
        // Every case must return false and leave the saved log byte for byte as before; master.up
        // is checked once after all cases.
        EXPECT_FALSE(w.LogDrop(c.text, c.y)) << c.name;
        EXPECT_EQ(localLog(), before) << c.name;
    }
    EXPECT_TRUE(master.up.isEmpty());

    // A save the split refuses (its log plays) is told to the user and sends no edit.
    players.player(split(1).LogPlayer()).status = PlayerCodes::kStatusPlaying;
    EXPECT_FALSE(w.LogDrop("!BWHardDiskItem Reference=2001", onBreak));
    EXPECT_EQ(localLog(), before);
    EXPECT_TRUE(master.up.isEmpty());
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(SplitWindowTest, DragFeedbackAndMarker) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)},
                {line("10:00:00", "B", "1030", "", 30), line("11:00:00", "B", "1030", "", 30)}});
    frmSplitDisplay& w = window(1);
    w.UpdateLogDisplay(true);
    const double first = w.BreakBlocks()[0].StartY + 5.0;
    const double missing = w.BreakBlocks()[1].StartY + 5.0;

    // Reference 0 cannot be dropped, yet the marker still follows the pointer.
    EXPECT_FALSE(w.LogDragOver("!BWHardDiskItem Reference=0", first, 0)) << "cart 0: no drop";
    // The marker counts blocks from 1: over the first block it is 1, and 0 means no marker.
    EXPECT_EQ(w.DropMarkerBlock(), 1) << "but the marker moves";
    EXPECT_TRUE(w.LogDragOver("!BWHardDiskItem Reference=2001", missing, 2));
    EXPECT_EQ(w.DropMarkerBlock(), 0) << "no marker on a break this split lacks";
    EXPECT_TRUE(w.LogDragOver("!BWHardDiskItem Reference=2001", first, 2));
    EXPECT_EQ(w.DropMarkerBlock(), 1);
    // The image is kept while the marker is drawn, so it can be compared after the drag leaves.
    const QImage marked = w.LogPicture()->Image();
    // An empty text at y 0 is the drag leaving; the marker is cleared and the picture is drawn
    // again without it.
    w.LogDragOver(QString(), 0, 1);
    EXPECT_EQ(w.DropMarkerBlock(), 0);
    EXPECT_NE(w.LogPicture()->Image(), marked) << "leaving erases the marker";
    EXPECT_FALSE(w.LogDragOver("Plain text", first, 2));
}

TEST_F(SplitWindowTest, RightClickOnABreakOpensTheBreakMenu) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)},
                {line("10:00:00", "B", "1030", "", 30), line("11:00:00", "B", "1030", "", 30)}});
    frmSplitDisplay& w = window(1);
    w.UpdateLogDisplay(true);
    w.LogMouseDown(Qt::LeftButton, w.BreakBlocks()[0].StartY + 5.0, {});
    w.LogMouseDown(Qt::RightButton, w.BreakBlocks()[1].StartY + 5.0, {});
    // A left click on a break, or a right click on a break that split 1 lacks, opens nothing.
    EXPECT_TRUE(host.menus.isEmpty()) << "left button, or a break missing from this split";
    w.LogMouseDown(Qt::RightButton, w.BreakBlocks()[0].StartY + 5.0, {});
    // The menu is asked for with the break's time, 36000 for the 10:00:00 break, that is 10 × 3600
    // seconds.
    EXPECT_EQ(host.menus, QList<float>({36000.0f}));
}

TEST_F(SplitWindowTest, SettingsTimerAndClosing) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    frmSplitDisplay& w = window(1);
    EXPECT_TRUE(w.TimerActive());
    EXPECT_EQ(w.SplitNameCaption().left(7), "Split 1");

    // The timer cues the current break only into an empty player, only when asked to.
    FakeEngine::FakePlayer& player = players.player(split(1).LogPlayer());
    // Cues the 10:00 break, so each tick has a current break it could add to the player.
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 36000}, true, true, false));
    const int before = player.listsAdded;
    // The tick is called directly; the test never waits for the timer.
    w.LogUpdateTick();
    EXPECT_EQ(player.listsAdded, before) << "cueing at once is off";
    splits.Settings().SetCueLogItemsImmediately(true);
    // Even with cueing at once turned on, a player that already has something cued gets no list;
    // only an empty player does.
    player.status = PlayerCodes::kStatusCued;
    w.LogUpdateTick();
    EXPECT_EQ(player.listsAdded, before);
    player.status = PlayerCodes::kStatusEmpty;
    w.LogUpdateTick();
    EXPECT_EQ(player.listsAdded, before + 1);

    // A settings change moves an unset display time to the current break.
    w.SetDisplayBreakTime(-1);
    emit split(1).SettingsChanged();
    EXPECT_EQ(w.DisplayBreakTime(), 36000.0f);
    w.SetDisplayBreakTime(3600);
    emit split(1).SettingsChanged();
    EXPECT_EQ(w.DisplayBreakTime(), 3600.0f);

    // While the log plays the settings are not applied.
    split(1).SetSplitName("Renamed");
    player.status = PlayerCodes::kStatusPlaying;
    w.UpdateSettings();
    EXPECT_EQ(w.SplitNameCaption().left(7), "Split 1");

    // Closing by the user is refused and the window stays visible; only Unload hides it and stops
    // its timer.
    EXPECT_FALSE(w.close()) << "the user's close leaves it open";
    EXPECT_TRUE(w.isVisible());
    w.Unload();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.TimerActive());
}

// The caption names the day of the log the split holds whenever it is set: the settings applied
// again while a new split's dialog waits (a split added in the settings) leave the date there.
TEST_F(SplitWindowTest, TheCaptionKeepsItsDateWhileANewSplitsDialogIsOpen) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}, {line("10:00:00", "B", "1030", "", 30)}});
    // Cues the 10:00 break on all splits, so both captions carry the log day.
    ASSERT_TRUE(splits.BreakCueSD({logDay(), 36000}, false, true, false, true, 0, false));
    const QString north = window(1).SplitNameCaption();
    const QString south = window(2).SplitNameCaption();
    ASSERT_EQ(north, "Split 1 : 15 Nov 2010");
    ASSERT_EQ(south, "Split 2 : 15 Nov 2010");

    cSplits::Links links = splits.GetLinks();
    links.SplitSettingsDialog = &dialog;
    splits.SetLinks(links);
    QStringList whileOpen;
    // Runs while the settings dialog for the new split is open. It records both captions at that
    // moment, then declines the dialog by returning false.
    dialog.answer = [&](cSplit&) {
        whileOpen << window(1).SplitNameCaption() << window(2).SplitNameCaption();
        return false;
    };
    // Raising the count to 3 and reloading the profile opens the dialog for split 3 only.
    splits.Settings().SetNumberSplits(3);
    splits.LoadProfile(kProfile);
    ASSERT_EQ(dialog.shownFor, QList<int>{3});
    EXPECT_EQ(whileOpen, (QStringList{north, south}));

    // Applying the settings once more after the dialog still leaves the date in the caption.
    window(1).UpdateSettings();
    EXPECT_EQ(window(1).SplitNameCaption(), north);
}

TEST_F(SplitWindowTest, ImportProgressFollowsTheSplit) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    frmSplitDisplay& w = window(1);
    emit split(1).ImportingLogFileStart();
    // The progress bar is shown at the start, takes each reported value, and is hidden when the
    // import finishes.
    EXPECT_TRUE(w.ImportProgress()->isVisible());
    emit split(1).ImportingLogFileProgress(40);
    EXPECT_EQ(w.ImportProgress()->value(), 40);
    emit split(1).ImportingLogFileFinish();
    EXPECT_FALSE(w.ImportProgress()->isVisible());
}

// In a window as narrow as four splits give it, a title too long for the log player's row takes
// more lines, and the log player takes the height they need from the log picture; wide again,
// the row and the strip are as designed.
TEST_F(SplitWindowTest, ALongTitleTakesMoreLinesInTheLogPlayerAndTheWindowGivesThemRoom) {
    loadSplits({{line("10:00:00", "A", "1030", "Northgate Garden Centre Spring Sale", 30),
                 line("10:00:00", "A", "2001", "Ad", 20)}},
               QSize(420, 600));
    // Cueing the 10:00 break puts its two items in the log player's list.
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 36000}, true, true, false));
    frmSplitDisplay& w = window(1);
    uLogPlayer& player = *w.LogPlayerControl();
    const QTreeWidget& list = *player.ItemList();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(player.ExtraHeight(), 0);
    const int logHeight = w.LogPicture()->height();
    // Row 1 holds the short title, so its height is the height of one line.
    const int oneLine = list.visualItemRect(list.topLevelItem(1)).height();
    // resize may take effect only after events are processed, so qWaitFor polls until the width is
    // reached; processEvents then runs any layout that is still pending.
    const auto resizeTo = [&w](int width) {
        w.resize(width, 600);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.width() == width; }));
        QCoreApplication::processEvents();
    };

    resizeTo(200);
    const QModelIndex title = list.model()->index(0, 0);
    EXPECT_GT(list.visualRect(title).height(), oneLine) << "the title did not wrap";
    EXPECT_EQ(TextFits::Cell(list, title), "");
    EXPECT_EQ(TextFits::Cell(list, list.model()->index(0, 1)), "");
    EXPECT_GT(player.ExtraHeight(), 0);
    EXPECT_GE(list.viewport()->height(), list.visualRect(title).height());
    // The log picture gives up exactly the height the log player asks for beyond its designed
    // height.
    EXPECT_EQ(w.LogPicture()->height(), logHeight - player.ExtraHeight());

    resizeTo(420);
    // Back at the starting width, the title fits on one line again and both heights return to
    // their designed values.
    EXPECT_EQ(player.ExtraHeight(), 0);
    EXPECT_EQ(list.visualRect(title).height(), oneLine);
    EXPECT_EQ(w.LogPicture()->height(), logHeight);
}

// However long a title, the log player takes at most half of the log picture's room, in a window
// as small as four splits give it in the smallest main window: the break list keeps the other
// half, drawn again at its new size each time it changes.
TEST_F(SplitWindowTest, ALongTitleLeavesTheBreakListHalfItsRoom) {
    loadSplits({{line("10:00:00", "A", "1030", "Ad", 30), line("10:00:00", "A", "2001", "Ad", 20)}},
               QSize(200, 480));
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 36000}, true, true, false));
    frmSplitDisplay& w = window(1);
    uLogPlayer& player = *w.LogPlayerControl();
    ASSERT_EQ(player.ExtraHeight(), 0);
    // The picture's height with no extra height for the player, used as the reference for the
    // half-room rule.
    const int designed = w.LogPicture()->height();
    const LogItemPtr first = split(1).CurrentBreak()->Item(1);
    const QString words = QStringLiteral("Northgate Garden Centre Spring Sale every weekend ");
    const struct {
        int characters;
        bool whole; // the log player gets all the height it asks for
    } cases[] = {{60, true}, {359, false}, {719, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        // Builds a title of exactly c.characters characters from the 50-character phrase. For 359,
        // 359 / 50 + 1 = 8 repeats give 400 characters, cut to 359; for 60, 2 repeats give 100,
        // cut to 60.
        first->SetTitle(words.repeated(c.characters / words.size() + 1).left(c.characters));
        player.UpdateItemList(true);
        const int picture = w.LogPicture()->height();
        EXPECT_GE(picture, designed / 2) << "the break list keeps half its room";
        if (c.whole)
            EXPECT_EQ(picture, designed - player.ExtraHeight());
        else
            EXPECT_GT(player.ExtraHeight(), designed - picture) << "asked for more than it got";
        // The picture's image must match its new size, showing it was drawn again after each
        // change.
        EXPECT_EQ(w.LogPicture()->Image().size(), w.LogPicture()->size()) << "drawn at its size";
        ASSERT_FALSE(w.BreakBlocks().isEmpty());
        EXPECT_EQ(w.BreakBlocks().first().TimeText, "10:00");
    }
}

// At the window's least size the break list shows a break of one advert whole: with the large
// font, with a future-log caption that takes several lines, and with a title so long that the
// log player takes half of the log's room.
TEST_F(SplitWindowTest, TheLeastSizeLeavesTheBreakListRoomForOneBreak) {
    loadSplits({{line("10:00:00", "A", "1030", "Ad", 30), line("11:00:00", "A", "2001", "Ad", 20)}},
               QSize(400, 600));
    // Cues the 11:00 break (39600 seconds), and the checks expect the first block to be that
    // break.
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 39600}, true, true, false));
    frmSplitDisplay& w = window(1);
    // Shrinks the window to its minimum size and redraws the log, then requires the first block to
    // end within the picture's drawing height.
    const auto showsTheBreakWhole = [&] {
        w.resize(w.minimumSize());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == w.minimumSize(); }));
        QCoreApplication::processEvents();
        w.UpdateLogDisplay(true);
        ASSERT_FALSE(w.BreakBlocks().isEmpty());
        const LogDisplay::Block& block = w.BreakBlocks().first();
        EXPECT_EQ(block.TimeText, "11:00");
        EXPECT_LE(block.EndY, w.LogPicture()->ScaleHeight())
            << "least size " << w.minimumWidth() << " x " << w.minimumHeight();
    };
    {
        SCOPED_TRACE("as it starts");
        showsTheBreakWhole();
    }
    {
        SCOPED_TRACE("large font");
        splits.Settings().SetDisplayLogUseLargeFont(true);
        showsTheBreakWhole();
        // The large font is turned off again so the later cases start from the normal font.
        splits.Settings().SetDisplayLogUseLargeFont(false);
    }
    {
        SCOPED_TRACE("future logs missing");
        // Seven warned days and no future logs give the longer "No logs for" caption.
        warnDays(7);
        ASSERT_TRUE(w.CheckForFutureLogFilesResult());
        ASSERT_TRUE(w.FutureLogText().startsWith("No logs for : "));
        showsTheBreakWhole();
    }
    {
        SCOPED_TRACE("a long title in the log player");
        // 8 repeats of the 50-character phrase give a 400-character title, long enough that the
        // player asks for extra height.
        split(1).CurrentBreak()->Item(1)->SetTitle(
            QStringLiteral("Northgate Garden Centre Spring Sale every weekend ").repeated(8));
        w.LogPlayerControl()->UpdateItemList(true);
        ASSERT_GT(w.LogPlayerControl()->ExtraHeight(), 0);
        showsTheBreakWhole();
    }
}

TEST_F(SplitWindowTest, PlayersStripLayout) {
    const struct {
        int width;
        bool placed;
        QRect log, first, second;
    } cases[] = {
        {4060, true, {0, 0, 4060, 855}, {0, 915, 2000, 900}, {2060, 915, 2000, 900}},
        {2000, true, {0, 0, 2000, 855}, {0, 915, 970, 900}, {1030, 915, 970, 900}},
        {1999, false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto layout = frmSplitDisplay::PlayersStripLayout(c.width, 855);
        ASSERT_EQ(layout.has_value(), c.placed) << c.width;
        if (!layout)
            continue;
        EXPECT_EQ(layout->LogPlayer, c.log) << c.width;
        EXPECT_EQ(layout->CartGroupPlayer1, c.first) << c.width;
        EXPECT_EQ(layout->CartGroupPlayer2, c.second) << c.width;
    }
}

} // namespace
