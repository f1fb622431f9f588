// A file held whole as its text reads and changes as IniFile reads and changes it, and keeps
// every byte of the sections a change does not touch.
#include "IniText.h"
#include "IniFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Readings = QList<QPair<QString, QList<QPair<QString, QString>>>>;

// What a reader of the file finds: each section that counts, by its name as written, and its
// keys and values.
Readings readingsOf(const QByteArray& bytes) {
    // Uses an IniFile with an empty path only to parse the bytes, via loadContent. lookupName
    // makes "General" and "general" the same, so a section is added only for the first header of
    // each name, with the keyValues that count for it.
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

// The readings must match the IniFile ones, so ForEachSection has to visit the counting sections
// in file order, each with its name as written.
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

// The sources cover a shadowed [general], an indented header with spaces around it, LF line ends
// with no final line end, a UTF-8 mark, a non-ASCII byte in front of a header, an escaped ']' in a
// name, and a file with no sections.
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

// section is the name passed to IniText::Write, Remove and Find. The same change function also
// runs on a whole IniFile, so both must end up in the same state.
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
    // Combine runs every source with every edit. In each run, the IniText must first read exactly
    // as IniFile reads the untouched bytes.
    const auto& [source, edit] = GetParam();
    IniText text;
    text.Load(source.bytes);
    ASSERT_EQ(readingsOf(text), readingsOf(source.bytes)) << source.what;

    IniFile whole{QString()};
    whole.loadContent(source.bytes);
    if (edit.change) {
        ASSERT_TRUE(edit.change(whole));
        // Write receives the same change function as the whole-file IniFile, so Write runs it on
        // an IniFile and returns its result.
        ASSERT_TRUE(text.Write(edit.section, edit.change));
    } else {
        const bool had = whole.hasSection(edit.section);
        whole.deleteSection(edit.section);
        // Remove must return true exactly when the whole-file IniFile had that section before the
        // delete.
        EXPECT_EQ(text.Remove(edit.section), had);
    }
    // Both the bytes IniText produces and its own readings must match what IniFile reads from its
    // own changed content.
    const Readings expected = readingsOf(whole.content());
    EXPECT_EQ(readingsOf(text.Bytes()), expected) << source.what << ", " << edit.what;
    EXPECT_EQ(readingsOf(text), expected) << source.what << ", " << edit.what;
    const std::optional<IniText::Section> found = text.Find(edit.section);
    ASSERT_EQ(found.has_value(), whole.hasSection(edit.section));
    if (found) {
        EXPECT_EQ(found->Values, whole.keyValues(edit.section));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IniTextEdits,
                         testing::Combine(testing::ValuesIn(kSources), testing::ValuesIn(kEdits)));

TEST(IniText, AChangeKeepsEveryByteOfTheOtherSections) {
    // The last line of the text has no line end, and [One] has spaces and a trailing ";x" that
    // must survive the rewrite of [Two] untouched.
    const QByteArray before = "; made by hand\r\n[One]\r\n  Key = 1 ;x\r\n\r\n[Two]\r\nKey=2\r\n"
                              "[Three]\r\nKey=3";
    IniText text;
    text.Load(before);
    ASSERT_TRUE(
        text.Write("Two", [](IniFile& ini) { return ini.writeString("Two", "Key", "22"); }));
    EXPECT_EQ(text.Bytes(), QByteArray("; made by hand\r\n[One]\r\n  Key = 1 ;x\r\n\r\n[Two]\r\n"
                                       "Key=22\r\n[Three]\r\nKey=3"));
    ASSERT_TRUE(text.Write("Four", [](IniFile& ini) { return ini.writeString("Four", "K", "4"); }));
    // Appending after the last line first adds the missing CRLF, then writes the new section with
    // CRLF endings.
    EXPECT_TRUE(text.Bytes().endsWith("[Three]\r\nKey=3\r\n[Four]\r\nK=4\r\n"));
    ASSERT_TRUE(text.Remove("One"));
    // Removing [One] takes its blank line with it, as IniFile does, but keeps the leading comment.
    EXPECT_TRUE(text.Bytes().startsWith("; made by hand\r\n[Two]\r\nKey=22\r\n"));
}

// IniFile would move it to the end of the file, or into a later section of its name that the
// deletion uncovers; here what is written is what reads back.
TEST(IniText, ASectionWrittenAnewKeepsItsPlaceAndReadsAsWritten) {
    IniText text;
    // The later [cart] has the same name as [Cart], so it is shadowed until [Cart] is removed.
    text.Load("[Cart]\r\nFile=a.wav\r\nTitle=Old\r\n[Next]\r\nKey=1\r\n[cart]\r\nTitle=Stale\r\n");
    ASSERT_TRUE(text.Write("CART", [](IniFile& ini) {
        ini.deleteSection("CART");
        return ini.writeString("CART", "File", "b.wav");
    }));
    // The rewritten section stays in the first position under the spelling "CART" and holds only
    // File. Title=Old is gone and the shadowed [cart] is untouched.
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
    // The first write succeeds and the second is refused. Write must still return false and keep
    // the text as it was, not half-changed.
    EXPECT_FALSE(text.Write("One", [](IniFile& ini) {
        return ini.writeString("One", "Key", "2") && ini.writeString("One", "Bad", "a\nb");
    }));
    EXPECT_EQ(text.Bytes(), before);
    EXPECT_FALSE(text.Remove("Missing"));
    EXPECT_EQ(text.Bytes(), before);
}

// What a reloaded text must answer as a text loaded afresh does: its readings, each name's
// section, one value of every section, and the bytes after the same change.
void expectSameAsLoaded(IniText& reloaded, const QByteArray& bytes, const QString& what) {
    // Checks bytes, readings, and the "title" values per section. It then applies the same Write
    // and Remove to both texts and compares them again.
    IniText loaded;
    loaded.Load(bytes);
    ASSERT_EQ(reloaded.Bytes(), bytes) << qPrintable(what);
    ASSERT_EQ(readingsOf(reloaded), readingsOf(loaded)) << qPrintable(what);
    QList<QPair<QString, QString>> titles[2];
    for (int side = 0; side < 2; ++side)
        (side == 0 ? reloaded : loaded)
            .ForEachSectionValue(u"title", [&](const QString& name, const QString& value) {
                titles[side].append({name, value});
            });
    ASSERT_EQ(titles[0], titles[1]) << qPrintable(what);
    for (const IniText* text : {&reloaded, &loaded}) {
        // The loop runs over const pointers so that both texts can be handled together, which is
        // why const_cast is needed to change them.
        const_cast<IniText*>(text)->Write(
            "b", [](IniFile& ini) { return ini.writeString("b", "Added", "1"); });
        const_cast<IniText*>(text)->Remove("A");
    }
    ASSERT_EQ(reloaded.Bytes(), loaded.Bytes()) << qPrintable(what) << ", then changed";
    ASSERT_EQ(readingsOf(reloaded), readingsOf(loaded)) << qPrintable(what) << ", then changed";
    // A second Remove("A") reaches any later section that shares A's name, so the section it
    // uncovers must also agree between the two texts.
    ASSERT_EQ(reloaded.Remove("A"), loaded.Remove("A")) << qPrintable(what);
    ASSERT_EQ(readingsOf(reloaded), readingsOf(loaded)) << qPrintable(what) << ", then uncovered";
}

// Each name whose section that counts reads otherwise after the reload is given back, with the
// name its section had before.
void expectChangesNamed(const IniText& before, const IniText& after,
                        const QList<IniText::NameChange>& changes, const QString& what) {
    // Collects names from both texts, so added, removed and changed sections are all checked.
    QStringList names;
    for (const IniText* text : {&before, &after})
        text->ForEachSection([&](const IniText::Section& section) { names.append(section.Name); });
    for (const QString& name : names) {
        const std::optional<IniText::Section> was = before.Find(name);
        const std::optional<IniText::Section> now = after.Find(name);
        const bool same = was.has_value() == now.has_value() &&
                          (!was || (was->Name == now->Name && was->Values == now->Values));
        if (same)
            continue;
        // A changed name must have an entry whose Key matches the new text's NameKey for that
        // name. NameBefore must hold the old spelling, or be empty if no section had the name
        // before.
        const auto change = std::find_if(changes.cbegin(), changes.cend(), [&](const auto& c) {
            return c.Key == after.NameKey(name);
        });
        ASSERT_NE(change, changes.cend()) << qPrintable(what) << ": " << qPrintable(name);
        EXPECT_EQ(change->NameBefore, was ? std::optional<QString>(was->Name) : std::nullopt)
            << qPrintable(what) << ": " << qPrintable(name);
    }
}

struct Reload {
    const char* what;
    QByteArray before;
    QByteArray after;
    // When followed is false, Reload must return nullopt, and the text must still answer as if it
    // had been loaded afresh.
    bool followed; // false: read whole again
};

class IniTextReloads : public testing::TestWithParam<Reload> {};

TEST_P(IniTextReloads, AnswerAsTheNewContentLoadedAfresh) {
    const Reload& reload = GetParam();
    // This separate text loaded from the old bytes keeps the state before the reload, which
    // expectChangesNamed compares against.
    IniText before;
    before.Load(reload.before);
    IniText text;
    text.Load(reload.before);
    const std::optional<QList<IniText::NameChange>> changes = text.Reload(reload.after);
    ASSERT_EQ(changes.has_value(), reload.followed) << reload.what;
    if (changes)
        expectChangesNamed(before, text, *changes, reload.what);
    expectSameAsLoaded(text, reload.after, reload.what);
}

const QByteArray kThree =
    "; head\r\n[A]\r\nTitle=One\r\n[B]\r\nTitle=Two\r\n[C]\r\nTitle=Three\r\n";

// Builds count sections named by their index, each holding Title set to the given text.
QByteArray manySections(int count, const char* title) {
    QByteArray bytes;
    for (int n = 0; n < count; ++n)
        bytes += "[" + QByteArray::number(n) + "]\r\nTitle=" + title + "\r\n";
    return bytes;
}

// Adding the UTF-8 mark, switching to LF line ends, or changing all 2000 sections must make Reload
// return nullopt. A change to just one of the 2000 sections must still be followed.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniTextReloads,
    testing::Values(
        Reload{"nothing changed", kThree, kThree, true},
        Reload{"a value changed", kThree, QByteArray(kThree).replace("Two", "Deux"), true},
        Reload{"a section added in the middle", kThree,
               QByteArray(kThree).replace("[C]", "[Bb]\r\nTitle=New\r\n[C]"), true},
        Reload{"a section added at the end", kThree, kThree + "[D]\r\nTitle=Four\r\n", true},
        Reload{"a section added at the start", kThree,
               QByteArray(kThree).replace("; head\r\n", "; head\r\n[Z]\r\nTitle=Last\r\n"), true},
        Reload{"the first section removed", kThree,
               QByteArray(kThree).replace("[A]\r\nTitle=One\r\n", ""), true},
        Reload{"a header renamed", kThree, QByteArray(kThree).replace("[B]", "[b2]"), true},
        Reload{"a header no more a header", kThree, QByteArray(kThree).replace("[B]", "B=x"), true},
        Reload{"a line made a header", kThree, QByteArray(kThree).replace("Title=Two", "[Two]"),
               true},
        Reload{"a section that shadows a later one", kThree,
               QByteArray(kThree).replace("[B]", "[c]\r\nTitle=Early\r\n[B]"), true},
        Reload{"the section that shadowed one removed", kThree + "[b]\r\nTitle=Shadowed\r\n",
               QByteArray(kThree + "[b]\r\nTitle=Shadowed\r\n").replace("[B]\r\nTitle=Two\r\n", ""),
               true},
        Reload{"the last line end gone", kThree, kThree.chopped(2), true},
        Reload{"emptied", kThree, QByteArray(), true},
        Reload{"from nothing", QByteArray(), kThree, true},
        Reload{"the UTF-8 mark added", kThree, "\xEF\xBB\xBF" + kThree, false},
        Reload{"line feeds for line ends", kThree, QByteArray(kThree).replace("\r\n", "\n"), false},
        Reload{"more sections than are followed", manySections(2000, "Old"),
               manySections(2000, "New"), false},
        Reload{"one of many sections changed", manySections(2000, "Old"),
               manySections(2000, "Old").replace("[1000]\r\nTitle=Old", "[1000]\r\nTitle=New"),
               true}));

// Random edits of small files, each reloaded over the one before it.
TEST(IniText, AReloadAfterAnyEditAnswersAsTheNewContentLoadedAfresh) {
    // The pool holds names that shadow each other, a header with spaces, an escaped name, a broken
    // "[", and a header after a non-ASCII byte.
    const QList<QByteArray> lines{"[A]",     "[a]",           "[B]", " [ b ] ", "[C]", "[%41]",
                                  "Title=1", "title = \"2\"", "K=3", "; note",  "",    "x",
                                  "[",       "\xA0[D]"};
    // A fixed seed makes every run produce the same edits, so a failing round can be repeated.
    std::mt19937 random(62);
    const auto pick = [&](int size) {
        return std::uniform_int_distribution<int>(0, size - 1)(random);
    };
    QList<QByteArray> file;
    IniText text;
    text.Load(QByteArray());
    for (int round = 0; round < 3000; ++round) {
        const IniText before = text;
        for (int edits = 1 + pick(3); edits > 0; --edits) {
            // at can equal the file size, so an insert can append. A remove or replace at that
            // position is skipped instead.
            const int at = pick(int(file.size()) + 1);
            switch (pick(3)) {
            case 0:
                // Inserts stop once the file holds 40 lines, which keeps the files small.
                if (file.size() < 40)
                    file.insert(at, lines[pick(int(lines.size()))]);
                break;
            case 1:
                if (at < file.size())
                    file.removeAt(at);
                break;
            default:
                if (at < file.size())
                    file[at] = lines[pick(int(lines.size()))];
                break;
            }
        }
        // Lines are always joined with CRLF and a final CRLF, and there is never a UTF-8 mark, so
        // every reload must be followed.
        const QByteArray bytes = file.join("\r\n") + (file.isEmpty() ? "" : "\r\n");
        const std::optional<QList<IniText::NameChange>> changes = text.Reload(bytes);
        ASSERT_TRUE(changes.has_value()) << round;
        const QString what =
            QStringLiteral("round %1: %2 after %3")
                .arg(round)
                .arg(QString::fromLatin1(bytes), QString::fromLatin1(before.Bytes()));
        expectChangesNamed(before, text, *changes, what);
        // Checks a copy, because expectSameAsLoaded writes and removes sections, while text must
        // carry into the next round unchanged.
        IniText checked = text;
        expectSameAsLoaded(checked, bytes, what);
        // An ASSERT inside the helpers returns only from the helper, so this check stops the loop
        // at the first failing round.
        if (HasFatalFailure())
            return;
    }
}

} // namespace
