/*
 * Tests the control-source parsers: the plain-text search of a profile's code table, the packet
 * parser with start codes, end codes, fixed lengths and a buffer limit, the RCS parser through a
 * table of cases, and a fuzz run over all three. Every parser reports through an Actions set built
 * by Journal, which turns each action and discard into one text. Each test compares that journal,
 * and often what is left in the buffer, with the expected result.
 */
#include "MonitorElementReader.h"
#include "cControlSourceParser.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace cControlSourceParser;

namespace {

// One-character start and end codes, used both in the stxEtx profile and in the buffers fed to it.
const QString STX = QString(QChar(2));
const QString ETX = QString(QChar(3));

// Records every action and discard as one journal of texts.
struct Journal {
    QStringList entries;
    bool rangesShown = false;
    int rangeBase = 40;
    // Each lambda captures this, so the Actions returned must not outlive the Journal.
    // RangesVisible and RangeBase read back the state that ToggleRangeDisplay, HideRangeDisplay
    // and SetRangeBase write, starting hidden with base 40.
    Actions actions() {
        Actions a;
        a.PerformSerialCommand = [this](const QString& code) { entries << "do " + code; };
        a.LogDiscard = [this](const QString& line) { entries << line; };
        a.ToggleRangeDisplay = [this] {
            rangesShown = !rangesShown;
            entries << QString("ranges %1").arg(rangesShown ? "shown" : "hidden");
        };
        a.RangesVisible = [this] { return rangesShown; };
        a.SetRangeBase = [this](int base) {
            rangeBase = base;
            entries << QString("base %1").arg(base);
        };
        a.HideRangeDisplay = [this] {
            rangesShown = false;
            entries << "ranges hidden";
        };
        a.RangeBase = [this] { return rangeBase; };
        a.CartGroupPlay = [this](int group) { entries << QString("group %1").arg(group); };
        a.CueBreak = [this](float seconds, int offset) {
            entries << QString("cue %1+%2").arg(seconds).arg(offset);
        };
        a.MasterAnnounced = [this](const QString& uid) { entries << "master " + uid; };
        return a;
    }
};

// Each table key is written with its start and end codes around it: a framed A1 runs GR1 and a
// framed B2 runs BR.
Profile stxEtx() {
    Profile p;
    p.StartCode = STX;
    p.EndCode = ETX;
    p.ControlString = STX + "A1" + ETX + "=GR1 " + STX + "B2" + ETX + "=BR ";
    return p;
}

} // namespace

// The table is searched as plain text: a packet that is the end of a longer code finds that
// code's entry when it stands first, as stored profiles have always been read.
TEST(CodeTable, IsSearchedAsPlainTextForThePacketAndItsSign) {
    // Worked cases: "1" first matches inside "XA1=GR1"; "xa1" still finds GR1, so case is ignored;
    // "B=" has an empty sign; "Q" is absent and also gives an empty string.
    const QString table = "XA1=GR1 A1=GR2 Z=PLAY B=";
    EXPECT_EQ(LookUp(table, "A1"), "GR1") << "the end of XA1 stands first";
    EXPECT_EQ(LookUp(table, "1"), "GR1");
    EXPECT_EQ(LookUp("A1=GR2 XA1=GR1 ", "A1"), "GR2");
    EXPECT_EQ(LookUp(table, "xa1"), "GR1");
    EXPECT_EQ(LookUp(table, "Z"), "PLAY");
    EXPECT_EQ(LookUp(table, "B"), "");
    EXPECT_EQ(LookUp(table, "Q"), "");
}

TEST(PacketParser, JunkBeforeTheStartCodeIsDiscardedAndThePacketRuns) {
    Journal j;
    // "xy" comes before any start code, so it is logged with its reason, and the framed A1 still
    // runs.
    QString buffer = "xy" + STX + "A1" + ETX;
    ParsePackets(buffer, stxEtx(), j.actions());
    EXPECT_EQ(j.entries, (QStringList{"DISCARD : xy : PREVALID START CODE", "do GR1"}));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(PacketParser, AnUnfinishedPacketGivesWayToTheNextOne) {
    Journal j;
    // The first start code's "A" reaches the next start code before any end code, so it is
    // discarded, and the two packets after it run in order.
    QString buffer = STX + "A" + STX + "B2" + ETX + STX + "A1" + ETX;
    ParsePackets(buffer, stxEtx(), j.actions());
    EXPECT_EQ(j.entries, (QStringList{"DISCARD : " + STX + "A : NO END CODE", "do BR", "do GR1"}));
}

TEST(PacketParser, APacketSplitOverTwoReadsRunsOnce) {
    Journal j;
    QString buffer = STX + "A";
    ParsePackets(buffer, stxEtx(), j.actions());
    EXPECT_TRUE(j.entries.isEmpty());
    // The first call left the unfinished packet in the buffer. The second call completes and
    // consumes it, so the third call finds nothing to run again.
    buffer += "1" + ETX;
    ParsePackets(buffer, stxEtx(), j.actions());
    ParsePackets(buffer, stxEtx(), j.actions());
    EXPECT_EQ(j.entries, QStringList{"do GR1"});
}

TEST(PacketParser, IgnoredCommandsAreConsumedButNotCarriedOut) {
    Journal j;
    Profile p = stxEtx();
    // Junk is still discarded with its line, but the packet is consumed without
    // PerformSerialCommand.
    p.IgnoreCommands = true;
    QString buffer = "z" + STX + "A1" + ETX;
    ParsePackets(buffer, p, j.actions());
    EXPECT_EQ(j.entries, QStringList{"DISCARD : z : PREVALID START CODE"});
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(PacketParser, FixedLengthPackets) {
    Journal j;
    Profile p;
    p.StartCode = "#";
    p.PacketLength = 5;
    p.ControlString = "#ABCD=KI #EF=BR ";
    // "#ABCD" is exactly five characters and runs KI. The three left in "#EF" wait for more input.
    QString buffer = "#ABCD#EF";
    ParsePackets(buffer, p, j.actions());
    EXPECT_EQ(j.entries, QStringList{"do KI"});
    EXPECT_EQ(buffer, "#EF");
    buffer = "#ABCDEFG";
    j.entries.clear();
    ParsePackets(buffer, p, j.actions());
    EXPECT_TRUE(buffer.isEmpty()) << "too long, no further start: dropped without a line";
    EXPECT_TRUE(j.entries.isEmpty());
    // "#AB" reaches the next start code before five characters, so it is discarded with NOT IN
    // PACKET. "#ABCD" then runs.
    buffer = "#AB#ABCD";
    ParsePackets(buffer, p, j.actions());
    EXPECT_EQ(j.entries, (QStringList{"DISCARD : #AB : NOT IN PACKET", "do KI"}));
    EXPECT_TRUE(buffer.isEmpty()) << "exactly one packet long";
    j.entries.clear();
    buffer = "#ABC";
    ParsePackets(buffer, p, j.actions());
    EXPECT_EQ(buffer, "#ABC") << "a short packet waits";
    EXPECT_TRUE(j.entries.isEmpty());
}

TEST(PacketParser, WithoutStartCodeFixedLengthPacketsFollowOneAnother) {
    Journal j;
    Profile p;
    p.PacketLength = 2;
    p.ControlString = "AB=BR CD=KI ";
    // Without a start code every two characters form a packet: AB, then CD, and the lone "E"
    // waits.
    QString buffer = "ABCDE";
    ParsePackets(buffer, p, j.actions());
    EXPECT_EQ(j.entries, (QStringList{"do BR", "do KI"}));
    EXPECT_EQ(buffer, "E");
}

TEST(PacketParser, WithNeitherEndCodeNorLengthNothingLoops) {
    Journal j;
    Profile p;
    p.StartCode = "#";
    // With no way to tell where a packet ends, the buffer is left whole and nothing runs.
    QString buffer = "#A1#B2";
    ParsePackets(buffer, p, j.actions());
    EXPECT_EQ(buffer, "#A1#B2");
    EXPECT_TRUE(j.entries.isEmpty());
}

TEST(PacketParser, APacketWhoseEndCodeComesFirstIsConsumedWithoutLookUp) {
    Journal j;
    Profile p;
    // The end code is the first character, so the packet is empty. It is consumed and the "\r=BR"
    // entry is not used.
    p.EndCode = "\r";
    p.ControlString = "\r=BR ";
    QString buffer = "\r";
    ParsePackets(buffer, p, j.actions());
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_TRUE(j.entries.isEmpty());
}

TEST(PacketParser, AFullBufferStartsAgainAtAStartCode) {
    Journal j;
    // The junk is ten characters past kMaxBuffer, so one BUFFER FULL discard is logged and parsing
    // resumes at the start code.
    QString buffer = QString(kMaxBuffer + 10, 'x') + STX + "A1" + ETX;
    ParsePackets(buffer, stxEtx(), j.actions());
    ASSERT_EQ(j.entries.size(), 2);
    EXPECT_TRUE(j.entries[0].endsWith(" : BUFFER FULL"));
    EXPECT_EQ(j.entries[1], "do GR1");
}

// RCS ---------------------------------------------------------------------------------------

struct RCSCase {
    // The input, the range display's state before parsing, the expected journal, and what the
    // buffer should keep.
    const char* input;
    bool rangesShown;
    QStringList expected;
    const char* left;
};

class RCSParser : public testing::TestWithParam<RCSCase> {};

TEST_P(RCSParser, Table) {
    const RCSCase& c = GetParam();
    Journal j;
    j.rangesShown = c.rangesShown;
    Profile p;
    p.Mode = kModeRCS;
    // "@Z" and "@1" are keys found in this table; other keys the parser handles itself.
    p.ControlString = "@Z=KI @1=TE ";
    QString buffer = QString::fromLatin1(c.input);
    ParseRCS(buffer, p, j.actions());
    EXPECT_EQ(j.entries, c.expected);
    EXPECT_EQ(buffer, QString::fromLatin1(c.left));
}

// Worked cases: with ranges hidden, "@A", "@C" and "@T" play groups 41, 43 and 60 from base 40.
// With ranges shown, "@C" sets base 40 and "@A" sets base 0, and the display is hidden again. "Y
// 10:30:00 002" cues 10*3600+30*60 = 37800 seconds with offset 2, but two offset digits wait for
// more. "<MASTER>" without a UID is consumed silently, while an element without its closing ">" is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Messages, RCSParser,
    testing::Values(RCSCase{"@A", false, {"group 41"}, ""}, RCSCase{"@C", false, {"group 43"}, ""},
                    RCSCase{"@T", false, {"group 60"}, ""},
                    RCSCase{"@C", true, {"base 40", "ranges hidden"}, ""},
                    RCSCase{"@A", true, {"base 0", "ranges hidden"}, ""},
                    RCSCase{"@?@?", false, {"ranges shown", "ranges hidden"}, ""},
                    RCSCase{"@U@V@W@X@Y", false, {}, ""},
                    RCSCase{"@Z@1", false, {"do KI", "do TE"}, ""}, RCSCase{"@", false, {}, "@"},
                    RCSCase{"\r\nq@B", false, {"group 42"}, ""},
                    RCSCase{"Y 10:30:00 002", false, {"cue 37800+2"}, ""},
                    RCSCase{"Y 10:30:00 000", false, {"cue 37800+0"}, ""},
                    RCSCase{"Y 10:30:00 00", false, {}, "Y 10:30:00 00"},
                    RCSCase{"<MASTER UID=\"rcs-7\" name=x>", false, {"master rcs-7"}, ""},
                    RCSCase{"<MASTER>", false, {}, ""},
                    RCSCase{"<MASTER UID=abc", false, {}, "<MASTER UID=abc"},
                    RCSCase{"<Other a=1>@A", false, {"group 41"}, ""}));

// Keys and cues are consumed without any action, but the MASTER element is still announced.
TEST(RCSParserIgnore, KeysAndCuesAreConsumedButElementsStillAnswered) {
    Journal j;
    Profile p;
    p.Mode = kModeRCS;
    p.IgnoreCommands = true;
    QString buffer = "@AY 10:30:00 001<MASTER UID=u1>";
    ParseRCS(buffer, p, j.actions());
    EXPECT_EQ(j.entries, QStringList{"master u1"});
    EXPECT_TRUE(buffer.isEmpty());
}

// Fuzz: random bytes and fragments of real messages, in random pieces; fixed seed and count.
TEST(ControlSourceFuzz, ParsersNeverHangAndKeepTheirBuffersBounded) {
    // A fixed seed makes every run see the same pieces, so any failure repeats.
    QRandomGenerator random(20101115);
    const QStringList fragments{STX,
                                ETX,
                                "A1",
                                "B2",
                                "@",
                                "@A",
                                "@?",
                                "Y 10:30:00 001",
                                "<",
                                ">",
                                "<MASTER UID=x>",
                                "<Control cmd=\"STATUS?\" />",
                                "\r\n",
                                "\b",
                                "#",
                                "/>",
                                "<Control "};
    Profile packet = stxEtx();
    Profile fixed;
    fixed.StartCode = "#";
    fixed.PacketLength = 4;
    Profile rcs;
    rcs.Mode = kModeRCS;
    Journal j;
    // One journal and one copy of its actions serve all three parsers.
    const Actions actions = j.actions();
    QString buffers[3];
    MonitorElementReader monitor(Qt::CaseInsensitive);
    for (int round = 0; round < 3000; ++round) {
        QString piece;
        // Each piece has 1 to 39 parts; about a third are single random Latin-1 characters and the
        // rest are message fragments.
        const int parts = int(random.bounded(1, 40));
        for (int i = 0; i < parts; ++i) {
            if (random.bounded(3) == 0)
                piece += QChar(char16_t(random.bounded(0, 256)));
            else
                piece += fragments[int(random.bounded(int(fragments.size())))];
        }
        // Every 500th round, round 0 included, adds half a buffer of filler, which drives the
        // buffer-full path.
        if (round % 500 == 0)
            piece += QString(kMaxBuffer / 2, 'q');
        buffers[0] += piece;
        buffers[1] += piece;
        buffers[2] += piece;
        ParsePackets(buffers[0], packet, actions);
        ParsePackets(buffers[1], fixed, actions);
        ParseRCS(buffers[2], rcs, actions);
        monitor.Take(piece);
        for (const QString& b : buffers)
            ASSERT_LE(b.size(), kMaxBuffer + piece.size());
        ASSERT_LE(monitor.Buffer().size(), MonitorElementReader::kMaxElement);
        // The journal is cut back so it does not grow over the 3000 rounds.
        if (j.entries.size() > 10000)
            j.entries.clear();
    }
}
