// Drives the INI reader and writer with generated files: sections, keys, comments, quotes,
// 8-bit bytes, every kind of line end and random bytes, followed by reads, writes (values with
// line breaks, which are refused, and names with them, which are escaped), deletes, a save and
// a second load. A fixed seed keeps each run the same.
#include "DataRoot.h"
#include "IniFile.h"
#include "TestFiles.h"

#include "ThreadCpuTimer.h"
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int kFiles = 500;
constexpr std::uint32_t kSeed = 20101117;
constexpr qint64 kHangMs = 1000;

class IniGenerator {
public:
    explicit IniGenerator(std::uint32_t seed) : m_random(seed) {}

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    QByteArray file() {
        if (below(6) == 0)
            return bytes(below(400), 0, 256);
        static const char* kEnds[] = {"\r\n", "\n", "\r", "\r\r\n"};
        QByteArray text;
        for (int line = below(60); line > 0; --line) {
            switch (below(6)) {
            case 0:
                text += "[" + name() + (below(8) == 0 ? "" : "]");
                break;
            case 1:
                text += ";" + bytes(below(30), 32, 256);
                break;
            case 2:
                text += bytes(below(40), 0, 256);
                break;
            default:
                text += name() + (below(10) == 0 ? "" : "=") + value();
                break;
            }
            text += kEnds[below(4)];
        }
        return text;
    }
    // A name from a small set, so that lookups hit.
    QByteArray name() {
        static const char* kNames[] = {"Store", "store", " General ", "Key",       "KEY",
                                       "a",     "",      "x y",       "\xe9t\xe9", "[b]"};
        return kNames[below(10)];
    }
    QByteArray value() {
        switch (below(4)) {
        case 0:
            return "\"" + bytes(below(12), 32, 256) + "\"";
        case 1:
            return " " + QByteArray::number(below(200000) - 100000) + "x ";
        default:
            return bytes(below(20), 1, 256);
        }
    }
    // Characters from a range of byte values; 10 and 13 never come from 32 upwards.
    QByteArray bytes(int size, int from, int to) {
        QByteArray text;
        for (int i = 0; i < size; ++i)
            text.append(char(from + below(to - from)));
        return text;
    }

private:
    std::mt19937 m_random;
};

QString latin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// Plain names and values that read back as written.
QString plain(IniGenerator& g, int size) {
    QString text;
    for (int i = 0; i < size; ++i)
        text += QChar(char16_t(g.below(2) == 0 ? 'a' + g.below(26) : 0xc0 + g.below(0x3f)));
    return text;
}

TEST(IniFileFuzz, ReaderAndWriterTakeAnyFile) {
    IniGenerator g(kSeed);
    const QString path = DataRoot::root() + "/fuzz.ini";
    qint64 slowest = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray content = g.file();
        SCOPED_TRACE(i);
        TestFiles::write(path, content);
        ThreadCpuTimer timer;

        IniFile ini(path);
        ASSERT_TRUE(ini.load());
        for (int r = 0; r < 20; ++r) {
            const QString section = latin1(g.name());
            const QString key = latin1(g.name());
            (void)ini.readString(section, key, QStringLiteral("-"));
            (void)ini.readInt(section, key, 7);
            (void)ini.hasKey(section, key);
        }
        for (const QString& section : ini.sectionNames())
            (void)ini.keyValues(section);

        // A value with a line break is refused and changes nothing; a section name with one
        // is a name like any other.
        const QString broken = latin1(g.name()) + (g.below(2) ? "\r" : "\n") + "[Injected]";
        const QStringList before = ini.sectionNames();
        EXPECT_FALSE(ini.writeString(QStringLiteral("Store"), QStringLiteral("Folder"), broken));
        EXPECT_EQ(ini.sectionNames(), before);
        EXPECT_TRUE(ini.writeString(broken, QStringLiteral("Folder"), QStringLiteral("x")));
        EXPECT_EQ(ini.readString(broken, QStringLiteral("Folder")), QStringLiteral("x"));

        // A plain write reads back as written, also after a save and a second load.
        const QString section = QStringLiteral("S") + plain(g, 1 + g.below(6));
        const QString key = QStringLiteral("K") + plain(g, 1 + g.below(6));
        const QString value = plain(g, g.below(10));
        EXPECT_TRUE(ini.writeString(section, key, value));
        if (g.below(3) == 0)
            ini.deleteKey(latin1(g.name()), latin1(g.name()));
        if (g.below(4) == 0)
            ini.deleteSection(latin1(g.name()));
        EXPECT_EQ(ini.readString(section, key), value);
        ini.save(); // false when a write was refused; the rest is saved all the same
        IniFile again(path);
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.readString(section, key), value);
        EXPECT_FALSE(again.hasSection(QStringLiteral("Injected")) &&
                     !content.contains("[Injected]"));

        slowest = std::max(slowest, timer.elapsed());
        ASSERT_LT(timer.elapsed(), kHangMs) << content.toHex().left(400).toStdString();
        if (testing::Test::HasFailure())
            return;
    }
    RecordProperty("slowest_ms", QString::number(slowest).toStdString());
}

} // namespace
