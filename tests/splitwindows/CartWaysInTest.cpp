// Every way a cart reaches a line of a split's log or of its as-run record, with carts of 1 to 10
// digits: the line holds the cart asked for, or the cart is refused and said; no line ever holds
// another cart.
#include "AdvertLog_FN.h"
#include "RemoteClient.h"
#include "SplitWindowFixture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cCommandProcessor.h"
#include "cSplitCommandServer.h"
#include "cSplitsCartGroupLists.h"
#include "frmCartGroups.h"
#include "frmEditBreak.h"

#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <ostream>

namespace {

enum class Way {
    Typed,     // into the break editor's box, then Enter
    Browsed,   // chosen in the audio browser from the break editor
    Removed,   // taken out of the break by Remove and added again
    Dropped,   // dropped onto the break in the split window
    CartGroup, // added to a group in the cart-group editor, then played
    Labelled,  // named by a labelled section of a new source log
    Remote     // played by a remote client's macro on a split's cart-group player
};

struct WayCase {
    const char* name;
    Way way;
    int offset;          // the split's cart offset
    int refusedFrom;     // the carts of this many digits and more are refused; 0: none is
    int refusedUpTo = 0; // the carts of at most this many digits are refused: not above the offset
};

// A cart of that many digits: nines, and a ten-digit one that a split's offset can reach.
QString cartOf(int digits) {
    return digits < 10 ? QString(digits, QLatin1Char('9')) : QStringLiteral("1999999999");
}

const WayCase kWays[] = {
    {"Typed", Way::Typed, 0, 9},
    // 99999999 is written as 100000099, which no line holds.
    {"TypedNegativeOffset", Way::Typed, -100, 8},
    // 9 would be written as -91, which no scheduler knows; 999999999 as 999999899.
    {"TypedPositiveOffset", Way::Typed, 100, 9, 2},
    {"Browsed", Way::Browsed, 0, 9},
    // The log holds 1 and the offset makes it the cart: it goes back as it came.
    {"Removed", Way::Removed, 0, 0},
    {"Dropped", Way::Dropped, 0, 9},
    {"DroppedNegativeOffset", Way::Dropped, -100, 8},
    {"DroppedPositiveOffset", Way::Dropped, 100, 9, 2},
    {"BrowsedPositiveOffset", Way::Browsed, 100, 9, 2},
    {"CartGroup", Way::CartGroup, 0, 9},
    {"Labelled", Way::Labelled, 0, 9},
    {"Remote", Way::Remote, 0, 9},
};

struct Case {
    WayCase way;
    int digits;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.way.name << " " << c.digits;
}

// Runs a remote client's line as the program does: on the command processor.
class ProcessorMacros : public IRemoteMacroRunner {
public:
    explicit ProcessorMacros(cCommandProcessor& processor) : m_processor(processor) {}
    void RunRemoteMacro(const QString& source, const QString& macro, QObject* owner,
                        quint64 connection, std::function<void(bool)> done) override {
        m_processor.RunRemote(source, macro, owner, connection, std::move(done));
    }

private:
    cCommandProcessor& m_processor;
};

class CartWaysInFixture : public SplitWindowFixture {
protected:
    void SetUp() override {
        SplitWindowFixture::SetUp();
        store.highest = QStringLiteral("9999999999");
        store.carts.insert("1030", {"Thirty", 30});
        ASSERT_TRUE(QDir().mkpath(sourceFolder()));
    }
    void ask(const QString& asked) {
        cart = asked;
        store.carts.insert(cart, {"Asked for", 20});
    }

    // Split 1 (chain A) with its offset, its log holding the break at 10:00: cart 1030 as the
    // split reads it, unless the log is to hold another.
    void loadSplit(int offset, const QString& cartInLog = QString()) {
        configureSplit(1, "A", {{"Audio", "HDOffset", QString::number(offset)}});
        const QString held = cartInLog.isEmpty() ? QString::number(1030 - offset) : cartInLog;
        loadSplits({{line("10:00:00", "A", held.toLatin1().constData(), "", 30)}});
    }

    // The carts of the split's log, as the split reads them.
    QStringList cartsOfLog() {
        QStringList carts;
        for (const QString& text : readLines(split(1).GetDestLogFileName(logDay(), false))) {
            if (!text.isEmpty())
                carts << AdvertLog_FN::GetAdLogLineCart(text, split(1).AudioHDOffset());
        }
        return carts;
    }
    QString reconcileFile() { return sourceFolder() + QStringLiteral("/AD101115.rec"); }
    QStringList cartsOfRecords() {
        QStringList carts;
        if (QFile::exists(reconcileFile())) {
            for (const QString& text : readLines(reconcileFile()))
                carts << AdvertLog_FN::GetAdLogLineCart(text, 0);
        }
        return carts;
    }
    // The as-run record of a play of the cart on one of the split's players.
    void recordPlayOf(const QString& played) {
        auto entry = std::make_shared<FakeEngine::PlayLogEntry>();
        entry->item = std::make_shared<FakeEngine::HDItem>(played, "Asked for", 20);
        entry->title = "Asked for";
        entry->start = SDDateTime::fromDate(QDate(2010, 11, 15), 36000);
        entry->secondsPlayed = 20;
        split(1).AppendToReconcile(entry);
    }
    QString newMessages(qsizetype before) {
        QStringList texts;
        const auto& shown = TestEnvironment::shownMessages();
        for (qsizetype i = before; i < shown.size(); ++i)
            texts << shown[i].text;
        return texts.join('\n');
    }

    std::unique_ptr<frmEditBreak> openEditor() {
        frmEditBreak::Services services;
        services.BackgroundColour = [this] { return host.main->BackgroundColour(); };
        services.BrowseForCart = [this](QWidget*, const QString&) {
            return std::optional<QString>(cart);
        };
        auto editor = std::make_unique<frmEditBreak>(splits, services);
        editor->LoadBreak({logDay(), 36000});
        return editor;
    }

    // Each way: what it says, and the carts the lines it writes to hold afterwards.
    struct Result {
        QString said;
        QStringList carts;
    };

    Result typed(int offset) {
        loadSplit(offset);
        const auto editor = openEditor();
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        const qsizetype shown = TestEnvironment::shownMessages().size();
        QLineEdit* box = editor->CartBox(1);
        box->setFocus();
        QTest::keyClicks(box, cart);
        EXPECT_EQ(box->text(), cart) << "the box takes every digit typed";
        QTest::keyClick(box, Qt::Key_Return);
        const QString said = newMessages(shown);
        EXPECT_TRUE(editor->cmdOK_Click());
        return {said, cartsOfLog()};
    }
    Result browsed(int offset) {
        loadSplit(offset);
        const auto editor = openEditor();
        const qsizetype shown = TestEnvironment::shownMessages().size();
        editor->cmdBrowse_Click(1);
        const QString said = newMessages(shown);
        EXPECT_TRUE(editor->cmdOK_Click());
        return {said, cartsOfLog()};
    }
    Result removed() {
        const qint64 offset = cart.toLongLong() - 1;
        loadSplit(int(offset), QStringLiteral("1"));
        const auto editor = openEditor();
        QTreeWidget* list = editor->SplitList(1);
        list->topLevelItem(0)->setSelected(true);
        editor->cmdRemoveHD_Click(1);
        EXPECT_EQ(editor->CartBox(1)->text(), cart) << "put back whole";
        const qsizetype shown = TestEnvironment::shownMessages().size();
        editor->cmdAddHD_Click(1);
        const QString said = newMessages(shown);
        EXPECT_TRUE(editor->cmdOK_Click());
        return {said, cartsOfLog()};
    }
    Result dropped(int offset) {
        loadSplit(offset);
        frmSplitDisplay& w = window(1);
        w.UpdateLogDisplay(true);
        EXPECT_EQ(w.BreakBlocks().size(), 1);
        const qsizetype shown = TestEnvironment::shownMessages().size();
        w.LogDrop("!BWHardDiskItem Reference=" + cart, w.BreakBlocks()[0].StartY + 5.0);
        return {newMessages(shown), cartsOfLog()};
    }
    Result cartGroup() {
        // The editor saves into the profile it was read from.
        writeIni(profileFolder() + QStringLiteral("/Settings.ini"),
                 {{"General", "NumberSplits", "1"}});
        EXPECT_TRUE(splits.Settings().ReadSettings(kProfile));
        loadSplit(0);
        splits.Settings().SetDialogServices({{}, &store, {}, nullptr});
        cSplitsCartGroupLists lists(splits);
        frmCartGroups editor(splits.Settings(), lists);
        editor.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        auto* box = editor.findChild<QLineEdit*>(QStringLiteral("txtAddHDRef1"));
        const qsizetype shown = TestEnvironment::shownMessages().size();
        box->setFocus();
        QTest::keyClicks(box, cart);
        EXPECT_EQ(box->text(), cart) << "the box takes every digit typed";
        QTest::keyClick(box, Qt::Key_Return);
        const QString said = newMessages(shown);
        const qsizetype saving = TestEnvironment::shownMessages().size();
        EXPECT_TRUE(editor.SaveCartGroups()) << newMessages(saving).toStdString();
        for (const QString& played : split(1).GetCartGroupSplit(1)->HDReferences())
            recordPlayOf(played);
        return {said, cartsOfRecords()};
    }
    Result labelled() {
        loadSplit(0);
        const QString source = sourceFolder() + QStringLiteral("/AD101115.log");
        const QString errors = sourceFolder() + QStringLiteral("/AD101115.ERR");
        QFile::remove(split(1).GetDestLogFileName(logDay(), false));
        // The cart from column 15, running past column 22 when it is longer than the field.
        TestFiles::write(source, "         LABL START\r\n"
                                 "10:00:00 SOFT\r\n"
                                 "         SPOT     1030\r\n"
                                 "         SPOT " +
                                     cart.toLatin1() + "\r\n");
        TestFiles::setModified(source, settled());
        EXPECT_TRUE(split(1).OpenLogFileByDate(logDay()));
        QFile errorLog(errors);
        const QString said = errorLog.open(QIODevice::ReadOnly)
                                 ? QString::fromLatin1(errorLog.readAll())
                                 : QString();
        return {said, cartsOfLog()};
    }
    Result remote() {
        loadSplit(0);
        cCommandProcessor processor;
        cCommandProcessor::Services services;
        services.Splits = &splits;
        processor.SetServices(services);
        ProcessorMacros macros(processor);
        splits.Settings().NetworkControl().SetAllowTCPControl(true);
        splits.Settings().NetworkControl().SetAllowRemoteMacros(true);
        const QHostAddress address(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 1 +
                                   QRandomGenerator::global()->bounded(1u << 23));
        cSplitCommandServer& server = window(1).CommandServer();
        server.SetListenAddress(address);
        server.Setup();
        window(1).SetRemoteMacroRunner(&macros);
        const int player = split(1).CartGroupPrimaryPlayer();
        players.player(player).plays = true;
        RemoteClient client;
        EXPECT_TRUE(client.connectTo(address, 6951));
        EXPECT_TRUE(client.next().startsWith("+Connected"));
        const QByteArray macro =
            "PLAYER PLAY " + QByteArray::number(player) + "," + cart.toLatin1();
        client.send(macro + "\r");
        const QString reply = client.next();
        QString said;
        if (reply == "+Success") {
            EXPECT_EQ(players.player(player).status, PlayerCodes::kStatusPlaying);
            recordPlayOf(cart);
        } else {
            EXPECT_EQ(reply, "+Failed " + macro);
            EXPECT_NE(players.player(player).status, PlayerCodes::kStatusPlaying);
            said = reply;
        }
        window(1).SetRemoteMacroRunner(nullptr);
        return {said, cartsOfRecords()};
    }

    Result run(const WayCase& c) {
        switch (c.way) {
        case Way::Typed:
            return typed(c.offset);
        case Way::Browsed:
            return browsed(c.offset);
        case Way::Removed:
            return removed();
        case Way::Dropped:
            return dropped(c.offset);
        case Way::CartGroup:
            return cartGroup();
        case Way::Labelled:
            return labelled();
        case Way::Remote:
            return remote();
        }
        return {};
    }
    // What the lines held besides the cart: the break's cart, where the way leaves it.
    static QStringList base(Way way) {
        switch (way) {
        case Way::Removed:
        case Way::CartGroup:
        case Way::Remote:
            return {};
        default:
            return {QStringLiteral("1030")};
        }
    }

    QString cart;
};

class CartWaysIn : public CartWaysInFixture, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        CartWaysInFixture::SetUp();
        ask(cartOf(GetParam().digits));
    }
};

TEST_P(CartWaysIn, TheLineHoldsTheCartAskedForOrTheCartIsRefusedAndSaid) {
    const WayCase& c = GetParam().way;
    const bool tooShort = GetParam().digits <= c.refusedUpTo;
    const bool refused = tooShort || (c.refusedFrom > 0 && GetParam().digits >= c.refusedFrom);
    Result result = run(c);
    QStringList expected = base(c.way);
    if (!refused)
        expected << cart;
    std::sort(result.carts.begin(), result.carts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(result.carts, expected);
    if (refused) {
        EXPECT_TRUE(result.said.contains(cart)) << result.said.toStdString();
        // The remote hears its line refused; the debug log says why.
        if (c.way != Way::Remote) {
            EXPECT_TRUE(
                result.said.contains(tooShort ? "a log line holds carts of 1 or more"
                                              : "a log line holds a cart of at most 8 characters"))
                << result.said.toStdString();
        }
    } else {
        EXPECT_TRUE(result.said.isEmpty()) << result.said.toStdString();
    }
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const WayCase& way : kWays) {
        for (int digits = 1; digits <= 10; ++digits)
            cases.push_back({way, digits});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, CartWaysIn, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.way.name) + "_" +
                                    std::to_string(info.param.digits) + "Digits";
                         });

// Carts against the split's positive offset, and carts that the store names with leading zeros:
// the line holds a number of 1 or more that reads back through the offset as the cart asked for,
// or the cart is refused and said; never another cart, never 0.
struct OffsetCase {
    const char* name;
    const char* cart;
    int offset;
    const char* refusal; // a part of what is said; nullptr: taken
};

const OffsetCase kOffsetCases[] = {
    {"EqualToTheOffset", "100", 100, "would hold it as 0, and a log line holds carts of 1 or more"},
    {"EqualToALargeOffset", "10000", 10000, "would hold it as 0"},
    {"BelowTheOffset", "1005", 2000,
     "would hold it as -995, and a log line holds carts of 1 or more"},
    {"JustAboveTheOffset", "2001", 2000, nullptr},
    {"LeadingZerosPastTheField", "000001030", 0,
     "a log line holds a cart of at most 8 characters (the store takes 000001030 for a cart of "
     "its own, not for cart 1030)"},
    {"LeadingZerosWithinTheField", "01030", 0, nullptr},
    {"LeadingZerosUnderAnOffset", "01030", 100,
     "would hold it as 930, and the split would read it back as 1030, another cart (the store "
     "takes 01030 for a cart of its own, not for cart 1030)"},
};

struct OffsetWayCase {
    OffsetCase cart;
    Way way;
};

void PrintTo(const OffsetWayCase& c, std::ostream* out) {
    *out << c.cart.name << " " << int(c.way);
}

class CartOffsetWaysIn : public CartWaysInFixture,
                         public testing::WithParamInterface<OffsetWayCase> {
protected:
    void SetUp() override {
        CartWaysInFixture::SetUp();
        ask(QString::fromLatin1(GetParam().cart.cart));
    }
};

TEST_P(CartOffsetWaysIn, TheLineReadsBackAsTheCartAskedForOrTheCartIsRefusedAndSaid) {
    const OffsetCase& c = GetParam().cart;
    Result result = run({c.name, GetParam().way, c.offset, 0});
    QStringList expected{QStringLiteral("1030")};
    if (!c.refusal)
        expected << cart;
    std::sort(result.carts.begin(), result.carts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(result.carts, expected);
    if (c.refusal) {
        EXPECT_TRUE(result.said.contains(QStringLiteral("Cart %1 cannot go").arg(cart)))
            << result.said.toStdString();
        EXPECT_TRUE(result.said.contains(QString::fromLatin1(c.refusal)))
            << result.said.toStdString();
    } else {
        EXPECT_TRUE(result.said.isEmpty()) << result.said.toStdString();
    }
}

std::vector<OffsetWayCase> offsetCases() {
    std::vector<OffsetWayCase> cases;
    for (const OffsetCase& c : kOffsetCases) {
        for (const Way way : {Way::Typed, Way::Browsed, Way::Dropped})
            cases.push_back({c, way});
    }
    return cases;
}

std::string offsetCaseName(const testing::TestParamInfo<OffsetWayCase>& info) {
    static const char* const ways[] = {"Typed", "Browsed", "Removed", "Dropped"};
    return std::string(info.param.cart.name) + "_" + ways[int(info.param.way)];
}

INSTANTIATE_TEST_SUITE_P(Table, CartOffsetWaysIn, testing::ValuesIn(offsetCases()), offsetCaseName);

} // namespace
