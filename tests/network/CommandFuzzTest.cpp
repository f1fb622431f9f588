/*
 * Sends 1500 generated lines from the two raw slaves to the network master and checks that each
 * one is handled to its end. Every reply must be a ping answer, a known answer or a `+FAIL` that
 * quotes the line, and no line may come back to its source. `LineGenerator` builds the lines from
 * one seeded engine. `settleQuickly` follows each line with a `?` ping and waits for a new `*`
 * answer. At the end, a request from slave A must still be answered, and a line from the master
 * peer must still reach both slaves.
 */
#include "CommandFixture.h"

#include <QDeadlineTimer>

#include <random>

namespace {

// Generated lines from the two slaves: random words, protocol keywords with random
// parameters, long and binary lines. A fixed seed and a fixed count keep it the same each run.
class LineGenerator {
public:
    // The seed fixes the whole sequence, because every pick draws from this one engine in call
    // order; with seed 14 each run sends the same 1500 lines.
    explicit LineGenerator(std::uint32_t seed) : m_random(seed) {}

    QString next() {
        // A pick from 0 to 99 splits the lines: 0–54 give commands (55%), 55–74 give words (20%),
        // 75–94 give short binary (20%) and 95–99 give long binary (5%).
        const int kind = pick(100);
        if (kind < 55)
            return command();
        if (kind < 75)
            return words();
        if (kind < 95)
            return binary(1 + pick(200));
        // Lengths run from 2000 to 71999. Of these, 65538 to 71999 (6462 of 70000 values, about
        // 9%) exceed the test's kept limit of 65537.
        return binary(2000 + pick(70000)); // some past the 64 KiB a line
    }

private:
    // Returns a value from 0 to count-1, so count must be positive; for example, pick(1) is always
    // 0.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    // Takes one entry of a fixed C-string array, deducing N from the array type, and reads it as
    // Latin-1.
    template <typename T, std::size_t N> QString any(const T (&choices)[N]) {
        return QString::fromLatin1(choices[pick(static_cast<int>(N))]);
    }

    QString parameter() {
        static const char* const kKeywords[] = {"NM",
                                                "NETMASTER",
                                                "RG",
                                                "RANGE",
                                                "INUSE",
                                                "INS",
                                                "INFOS",
                                                "GL",
                                                "GLS",
                                                "IN",
                                                "INFO",
                                                "LENGTH",
                                                "LENGTHS",
                                                "BL",
                                                "BLS",
                                                "BLSR",
                                                "BREAKLENGTHSRANGE",
                                                "STATUS",
                                                "TIME",
                                                "COUNT",
                                                "COUNTALL",
                                                "NAMES",
                                                "CURRENTITEMS",
                                                "GUIDS",
                                                "COM2",
                                                "Group=12",
                                                "x:1"};
        // Each of the eight kinds is equally likely: a keyword, a number from -100 to 899, a large
        // multiple of 97, a timestamp, a decimal, an empty string, a keyword padded with blanks,
        // or random words.
        switch (pick(8)) {
        case 0:
            return any(kKeywords);
        case 1:
            return QString::number(pick(1000) - 100);
        case 2:
            // The product is widened to qint64 first, because (2^30-1)*97 does not fit in an int.
            return QString::number(static_cast<qint64>(pick(1 << 30)) * 97);
        case 3:
            // The hours go up to 29 and the minutes up to 69, unpadded, so some stamps are not
            // valid times, for example "T5:7:00".
            return QStringLiteral("2010-11-15T%1:%2:00").arg(pick(30)).arg(pick(70));
        case 4:
            return QStringLiteral("%1.%2").arg(pick(100000)).arg(pick(100));
        case 5:
            return QString();
        case 6:
            return QStringLiteral(" ") + any(kKeywords) + QStringLiteral(" ");
        default:
            return words();
        }
    }

    // Builds a line from a first word, then in four of five cases a second word, then 0 to 5
    // parameters. The first parameter follows a blank and the rest follow commas. For example,
    // "GET" + " SPLITS" + " COUNT" gives "GET SPLITS COUNT".
    QString command() {
        static const char* const kFirst[] = {"GET",
                                             "REQUEST",
                                             "SET",
                                             "LOG",
                                             "CG",
                                             "CARTGROUP",
                                             "CGR",
                                             "CART",
                                             "DIS",
                                             "DISPLAY",
                                             "CFG",
                                             "CONFIG",
                                             "SYS",
                                             "?",
                                             "*",
                                             "+OK",
                                             "+FAIL",
                                             "+FAILED",
                                             "AD_PLAY",
                                             "AD_CUE",
                                             "AD_RECUE",
                                             "AD_DUMP",
                                             "AD_PREVIOUS",
                                             "CART_GROUP",
                                             "CART_GROUP_CUE",
                                             "CART_GROUP_DUMP",
                                             "CART_GROUP_DUMPALL",
                                             "KILL",
                                             "DISPLAY_GROUP_RANGE",
                                             "SERVICE_NAME?",
                                             "GET_BREAK_LENGTH",
                                             "GET_CART_LENGTH",
                                             "GET_CARTGROUP_LENGTH",
                                             "GET_CARTGROUP_INFO"};
        static const char* const kSecond[] = {
            "TIME",        "SYS",       "SYSTEM",   "SPLITS", "SERVICES", "LOG",    "CG",
            "CGR",         "CARTGROUP", "GO",       "PLAY",   "CUE",      "RECUE",  "DUMP",
            "CLOSE",       "KILL",      "PREVIOUS", "PLAYED", "DUMPED",   "EDITED", "DUMPALL",
            "DUMPALLCUED", "SLAVES",    "X",        "12",     "Group=7"};
        QString line = any(kFirst);
        if (pick(5) > 0)
            line += QStringLiteral(" ") + any(kSecond);
        const int count = pick(6);
        for (int i = 0; i < count; ++i)
            line += (i == 0 ? QStringLiteral(" ") : QStringLiteral(",")) + parameter();
        // Keywords in any case.
        return pick(4) == 0 ? line.toLower() : line;
    }

    QString words() {
        QString line;
        // Builds 1 to 5 words of 1 to 10 characters each, separated by 1 to 3 blanks.
        const int count = 1 + pick(5);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                line += QString(pick(3) + 1, QLatin1Char(' '));
            const int length = 1 + pick(10);
            for (int c = 0; c < length; ++c)
                line += QChar(0x21 + pick(0x5e));
        }
        return line;
    }

    // Any byte but the line ends and the backspace, which the framing acts on.
    QString binary(int length) {
        // Codes from 0 to 255, NUL included, each become one QChar. Rejected codes are simply
        // redrawn, so the line always ends up exactly `length` long.
        QString line;
        line.reserve(length);
        while (line.size() < length) {
            const int code = pick(256);
            if (code != '\r' && code != '\n' && code != '\b')
                line += QChar(code);
        }
        return line;
    }

    // The one engine that all picks share.
    std::mt19937 m_random;
};

// As settle(), but woken by each event rather than polling, so that many lines run quickly.
bool settleQuickly(RawPeer& peer) {
    // Counts the `*` answers already present, so that an earlier ping answer is not taken for the
    // answer to this ping.
    const qsizetype before = peer.lines().count("*");
    peer.send("?");
    QDeadlineTimer deadline(10000);
    while (peer.lines().count("*") <= before) {
        if (deadline.hasExpired())
            return false;
        // Blocks until an event arrives or 50 ms pass, then rechecks both the answer count and the
        // 10 s deadline.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Lists the prefixes of replies the master gives to requests. `CARTGROUP_INFO` alone has no
// trailing blank, so any continuation of that word matches.
bool isAnswer(const QString& reply) {
    for (const char* start :
         {"SET ", "BREAK_LENGTH ", "CARTGROUP_LENGTH ", "CARTGROUP_INFO", "SERVICE_NAME "})
        if (reply.startsWith(QLatin1String(start)))
            return true;
    return false;
}

TEST_F(CommandFixture, GeneratedLinesFromSlavesNeverCrashHangOrComeBack) {
    // Stops after 1500 lines; at each line end the ping proves the line was fully handled.
    constexpr int kLines = 1500;
    // The limit is 64 KiB plus one. Lines longer than 65537 characters must draw no `+FAIL` at
    // all.
    constexpr int kLongestKept = 64 * 1024 + 1;
    LineGenerator generator(14);
    for (int n = 0; n < kLines; ++n) {
        const QString line = generator.next();
        // Even lines come from A and odd lines from B, so both slave links are exercised.
        RawPeer& source = n % 2 == 0 ? a : b;
        // Old replies are cleared before each send, so only this line's replies are checked.
        source.lines().clear();
        source.send(line);
        // The ping after it is answered, so the line was handled to its end.
        ASSERT_TRUE(settleQuickly(source)) << "line " << n;
        for (const QString& reply : source.lines()) {
            // Each reply is a whole line of its own: a ping answer, an answer or a refusal
            // that quotes the line.
            const bool known = reply == "*" || isAnswer(reply) ||
                               (reply.startsWith("+FAIL ") && reply.mid(6) == line);
            EXPECT_TRUE(known) << "line " << n << ": " << reply.left(80).toStdString();
            // The ping answer is skipped here because the generator can itself produce the line
            // "*", which would otherwise falsely match its own ping answer.
            if (reply != "*") {
                EXPECT_NE(reply, line) << "line " << n << " came back to its source";
            }
        }
        if (line.size() > kLongestKept) {
            EXPECT_FALSE(source.linesStartingWith("+FAIL").size() > 0) << "line " << n;
        }
        // Stops at the first failing line, so one fault does not repeat across up to 1500 lines.
        if (HasFailure())
            return;
    }
    // The links still carry commands both ways.
    EXPECT_TRUE(settle(up));
    // Exactly one answer is expected, and it reports the fixture's two splits.
    EXPECT_EQ(send("GET SPLITS COUNT", 'A').answers, QStringList{"SET SPLITS COUNT,2"});
    // An unknown line from the master peer is still passed on to both slaves.
    EXPECT_EQ(send("XYZ", 'M').receivers, "AB");
}

} // namespace
