// Drives the line codec and the break reader with generated input: lines in every layout with
// random edits, and random text. A fixed seed keeps each run the same; a failure names the
// input that caused it.
#include "SplitsFixture.h"

#include <QBuffer>

#include <random>

using namespace AdvertLog_FN;

namespace {

constexpr int kLines = 20000;
constexpr int kLogs = 300;
constexpr std::uint32_t kSeed = 20101115;

// What log files hold and what the layouts are recognised by, so that edits reach the
// interesting branches more often than plain random text would.
const QString kAlphabet = QStringLiteral("0123456789|:%+ CcAB-.eTSRETCH\t\u00e9\u20ac");

class LineGenerator {
public:
    explicit LineGenerator(std::uint32_t seed) : m_random(seed) {}

    QString next() {
        switch (below(4)) {
        case 0:
            return randomText(below(130));
        default:
            return edited(seedLine());
        }
    }

private:
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    QChar anyChar() {
        return below(8) == 0 ? QChar(static_cast<char16_t>(1 + below(0x2ff)))
                             : kAlphabet.at(below(static_cast<int>(kAlphabet.size())));
    }
    QString randomText(int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += anyChar();
        return text;
    }

    QString seedLine() {
        switch (below(5)) {
        case 0:
            return MakeAdLogLine("06:00:00", "AB", "1234", "Title", "REF", 30).value();
        case 1:
            return MakeAdLogLine("23:59:59", "CD", "TSTRETCH", "", "", 120, false,
                                 randomText(below(20)))
                .value();
        case 2:
            return QStringLiteral("C0615:  5678Old Style Title            1:30    OLDREF");
        case 3:
            return QStringLiteral("    |07:45:10|00777|ab  |A bar layout title              |  45");
        default:
            return QStringLiteral("06:15|NORT|4321|Short One                     | 20|SREF");
        }
    }

    // Replaces, inserts, deletes or cuts a few characters.
    QString edited(QString line) {
        const int edits = below(6);
        for (int e = 0; e < edits; ++e) {
            const int at = line.isEmpty() ? 0 : below(static_cast<int>(line.size()));
            switch (below(4)) {
            case 0:
                if (!line.isEmpty())
                    line[at] = anyChar();
                break;
            case 1:
                line.insert(at, randomText(1 + below(4)));
                break;
            case 2:
                line.remove(at, 1 + below(3));
                break;
            default:
                line.truncate(at);
                break;
            }
        }
        return line;
    }

    std::mt19937 m_random;
};

// Every reader on one line: no crash, and each field within its columns.
void readEveryField(const QString& line) {
    const QString normalised = NormaliseAdLogLine(line);
    (void)GetAdLogLineTime(line);
    (void)GetAdLogLineLength(line);
    (void)GetAdLogLineNotes(line);
    EXPECT_LE(GetAdLogLineSchedulerRef(line).size(), 40);
    EXPECT_LE(GetAdLogLineTitle(line).size(), 30);
    (void)GetAdLogLineChainCode(line); // upper case may lengthen it (ß)
    for (const int offset : {0, 100, -100000})
        (void)GetAdLogLineCart(line, offset);
    bool ok = true;
    (void)DecodeAdLogNotes(line, &ok);
    EXPECT_EQ(DecodeAdLogNotes(EncodeAdLogNotes(line)), line);
    EXPECT_EQ(line.isEmpty(), normalised.isEmpty());
}

TEST(AdvertLogFuzz, EveryReaderTakesAnyLine) {
    LineGenerator generator(kSeed);
    for (int i = 0; i < kLines; ++i) {
        const QString line = generator.next();
        SCOPED_TRACE(line.toStdString());
        readEveryField(line);
        if (testing::Test::HasFailure())
            return;
    }
}

using AdvertLogFileFuzz = SplitsFixture;

// Whole generated logs read break by break, as a split reads its day: every call moves on,
// and the breaks together never hold more items than the log has lines.
TEST_F(AdvertLogFileFuzz, BreakReaderTakesAnyLog) {
    cSplit split(splits);
    LineGenerator generator(kSeed + 1);
    std::mt19937 random(kSeed + 2);
    for (int log = 0; log < kLogs; ++log) {
        QStringList lines;
        const int count = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i)
            lines.append(random() % 5 == 0 ? QString() : generator.next());
        split.SetLogTXChainCode(random() % 2 == 0 ? QString() : QStringLiteral("AB"));
        QByteArray text = lines.join(QStringLiteral("\r\n")).toUtf8();
        QBuffer file(&text);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        SCOPED_TRACE(lines.join(QLatin1Char('\n')).toStdString());

        qint64 position = 1;
        int items = 0;
        while (!file.atEnd() && position != 0) {
            const qint64 before = position;
            if (const LogItemsPtr found =
                    split.ReadBreakFromFile(logDay(), file, position, position, false))
                items += found->Count();
            ASSERT_TRUE(position == 0 || position > before) << "the reader moves on";
        }
        EXPECT_LE(items, count);
        float time = 0;
        (void)split.GetFirstBreakFromFileNo(file, time);
    }
}

} // namespace
