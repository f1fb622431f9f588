// A file held whole as its text reads and changes as IniFile reads and changes it, and keeps
// every byte of the sections a change does not touch.
#include "IniText.h"
#include "IniFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Readings = QList<QPair<QString, QList<QPair<QString, QString>>>>;

// What a reader of the file finds: each section that counts, by its name as written, and its
// keys and values.
Readings readingsOf(const QByteArray& bytes) {
    IniFile ini{QString()};
    ini.loadContent(bytes);
    Readings readings;
    QStringList seen;
    for (const QString& name : ini.sectionNames()) {
        if (seen.contains(ini.lookupName(name)))
            continue;
        seen.append(ini.lookupName(name));
        readings.append({name, ini.keyValues(name)});
    }
    return readings;
}

Readings readingsOf(const IniText& text) {
    Readings readings;
    text.ForEachSection([&](const IniText::Section& section) {
        readings.append({section.Name, section.Values});
    });
    return readings;
}

struct Source {
    const char* what;
    QByteArray bytes;
};

const Source kSources[] = {
    {"a hand-edited file", "; made by hand\r\n"
                           "[General]\r\n"
                           "Name = First \r\n"
                           "Quoted=\"  padded  \"\r\n"
                           "\r\n"
                           "[Cart]\r\n"
                           "File=a.wav\r\n"
                           "\r\n"
                           "[general]\r\n"
                           "Name=shadowed\r\n"
                           "  [Indented]  \r\n"
                           "Key=1\r\n"},
    {"line feeds, no last line end", "[General]\nName=First\n[Cart]\nFile=a.wav"},
    {"UTF-8, marked", "\xEF\xBB\xBF[Caf\xC3\xA9]\r\nTitre=Cr\xC3\xA8me\r\n[General]\r\nName=x\r\n"},
    {"a header after a blank of Latin-1", "[General]\r\nName=1\r\n\xA0[Odd]\r\nKey=2\r\n"},
    {"an escaped name", "[a%5Db]\r\nKey=1\r\n[General]\r\nName=1\r\n"},
    {"no sections", "; only a comment\r\n"},
};

struct Edit {
    const char* what;
    QString section;
    std::function<bool(IniFile&)> change; // nothing: the section is removed
};

const Edit kEdits[] = {
    {"a key changed", "General",
     [](IniFile& ini) { return ini.writeString("General", "Name", "Changed"); }},
    {"a key added", "General",
     [](IniFile& ini) { return ini.writeString("General", "Added", "Yes"); }},
    {"a section added", "New", [](IniFile& ini) { return ini.writeString("New", "Key", "1"); }},
    {"a section removed", "General", nullptr},
    {"a Latin-1 name", "Caf\xC3\xA9",
     [](IniFile& ini) {
         return ini.writeString(QString::fromUtf8("Caf\xC3\xA9"), "K", "\xC3\xA9t\xC3\xA9");
     }},
};

class IniTextEdits : public testing::TestWithParam<std::tuple<Source, Edit>> {};

TEST_P(IniTextEdits, ReadAsIniFileReadsTheWholeFileChangedTheSameWay) {
    const auto& [source, edit] = GetParam();
    IniText text;
    text.Load(source.bytes);
    ASSERT_EQ(readingsOf(text), readingsOf(source.bytes)) << source.what;

    IniFile whole{QString()};
    whole.loadContent(source.bytes);
    if (edit.change) {
        ASSERT_TRUE(edit.change(whole));
        ASSERT_TRUE(text.Write(edit.section, edit.change));
    } else {
        const bool had = whole.hasSection(edit.section);
        whole.deleteSection(edit.section);
        EXPECT_EQ(text.Remove(edit.section), had);
    }
    const Readings expected = readingsOf(whole.content());
    EXPECT_EQ(readingsOf(text.Bytes()), expected) << source.what << ", " << edit.what;
    EXPECT_EQ(readingsOf(text), expected) << source.what << ", " << edit.what;
    const std::optional<IniText::Section> found = text.Find(edit.section);
    ASSERT_EQ(found.has_value(), whole.hasSection(edit.section));
    if (found)
        EXPECT_EQ(found->Values, whole.keyValues(edit.section));
}

INSTANTIATE_TEST_SUITE_P(Cases, IniTextEdits,
                         testing::Combine(testing::ValuesIn(kSources), testing::ValuesIn(kEdits)));

TEST(IniText, AChangeKeepsEveryByteOfTheOtherSections) {
    const QByteArray before = "; made by hand\r\n[One]\r\n  Key = 1 ;x\r\n\r\n[Two]\r\nKey=2\r\n"
                              "[Three]\r\nKey=3";
    IniText text;
    text.Load(before);
    ASSERT_TRUE(
        text.Write("Two", [](IniFile& ini) { return ini.writeString("Two", "Key", "22"); }));
    EXPECT_EQ(text.Bytes(), QByteArray("; made by hand\r\n[One]\r\n  Key = 1 ;x\r\n\r\n[Two]\r\n"
                                       "Key=22\r\n[Three]\r\nKey=3"));
    ASSERT_TRUE(text.Write("Four", [](IniFile& ini) { return ini.writeString("Four", "K", "4"); }));
    EXPECT_TRUE(text.Bytes().endsWith("[Three]\r\nKey=3\r\n[Four]\r\nK=4\r\n"));
    ASSERT_TRUE(text.Remove("One"));
    EXPECT_TRUE(text.Bytes().startsWith("; made by hand\r\n[Two]\r\nKey=22\r\n"));
}

// IniFile would move it to the end of the file, or into a later section of its name that the
// deletion uncovers; here what is written is what reads back.
TEST(IniText, ASectionWrittenAnewKeepsItsPlaceAndReadsAsWritten) {
    IniText text;
    text.Load("[Cart]\r\nFile=a.wav\r\nTitle=Old\r\n[Next]\r\nKey=1\r\n[cart]\r\nTitle=Stale\r\n");
    ASSERT_TRUE(text.Write("CART", [](IniFile& ini) {
        ini.deleteSection("CART");
        return ini.writeString("CART", "File", "b.wav");
    }));
    EXPECT_EQ(text.Bytes(),
              QByteArray("[CART]\r\nFile=b.wav\r\n[Next]\r\nKey=1\r\n[cart]\r\nTitle=Stale\r\n"));
    const std::optional<IniText::Section> cart = text.Find("Cart");
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->Values, (IniText::NamedValues{{"File", "b.wav"}}));
    ASSERT_TRUE(text.Remove("Cart"));
    EXPECT_EQ(text.Find("Cart")->Values, (IniText::NamedValues{{"Title", "Stale"}}))
        << "a removed section uncovers the next of its name";
}

TEST(IniText, ARefusedChangeChangesNothing) {
    const QByteArray before = "[One]\r\nKey=1\r\n";
    IniText text;
    text.Load(before);
    EXPECT_FALSE(text.Write("One", [](IniFile& ini) {
        return ini.writeString("One", "Key", "2") && ini.writeString("One", "Bad", "a\nb");
    }));
    EXPECT_EQ(text.Bytes(), before);
    EXPECT_FALSE(text.Remove("Missing"));
    EXPECT_EQ(text.Bytes(), before);
}

} // namespace
