// Cart 0009's audio leads through cart 0001's file, as stations keep a take once: a link to it,
// a chain of links, a link through a linked folder, the file named through a linked folder, or a
// hard link. An import into 0001 (of another format or the same), a move of 0001, a copy onto it
// or its delete, killed after any of its steps or run to its end, never leaves 0009 without its
// audio or with another's: the change is refused, naming cart 0009, where 0009 leads through the
// name; a hard link is a file of its own and lets it go ahead. The next start leaves nothing of the
// writer's, and a delete's record and audio go together.
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "ReportedLines.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "cCartStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <vector>

namespace CartSharedAudioTest {

// How cart 0009's audio reaches cart 0001's file.
enum class Through { Nothing, HardLink, Link, ChainOfLinks, LinkThroughLinkedFolder, LinkedFolder };

struct Way {
    Through through;
    const char* name;
};

const Way kWays[] = {
    {Through::Nothing, "NotAtAll"},
    {Through::HardLink, "AHardLink"},
    {Through::Link, "ALink"},
    {Through::ChainOfLinks, "AChainOfLinks"},
    {Through::LinkThroughLinkedFolder, "ALinkThroughALinkedFolder"},
    {Through::LinkedFolder, "ItsNameThroughALinkedFolder"},
};

// Where cart 0001 stands once the change is made.
struct Operation {
    const char* name;
    std::function<bool(cCartStore&, const QString& in)> run; // in: the folder of the takes
    const char* cart;    // the cart that holds 0001's new audio; empty when none does
    const char* file;    // its file in the store
    const char* audioOf; // "old": 0001's take; otherwise a take of "in"
};

const Operation kOperations[] = {
    {"ImportOfAnotherFormat",
     [](cCartStore& store, const QString& in) {
         return store.ImportFile("0001", in + "/new.aiff");
     },
     "0001", "0001.aiff", "new.aiff"},
    {"ImportOfTheSameFormat",
     [](cCartStore& store, const QString& in) { return store.ImportFile("0001", in + "/new.wav"); },
     "0001", "0001.wav", "new.wav"},
    {"Move", [](cCartStore& store, const QString&) { return store.MoveCart("0001", "0003"); },
     "0003", "0003.wav", "old"},
    {"CopyOntoIt", [](cCartStore& store, const QString&) { return store.CopyCart("0004", "0001"); },
     "0001", "0001.wav", "plain.wav"},
    {"Delete", [](cCartStore& store, const QString&) { return store.DeleteCart("0001"); }, "", "",
     ""},
};

struct Case {
    Way way;
    Operation operation;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Way& way : kWays)
        for (const Operation& operation : kOperations)
            cases.push_back({way, operation});
    return cases;
}

std::string nameOf(const Case& param) {
    return std::string("Through") + param.way.name + "_" + param.operation.name;
}

void PrintTo(const Case& param, std::ostream* out) {
    *out << nameOf(param);
}

class CartSharedAudio : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        for (const auto& [name, seconds] :
             {std::pair{"new.aiff", 0.3}, {"new.wav", 0.4}, {"plain.wav", 0.5}, {"old.wav", 0.6}}) {
            const QString path = AudioTestFiles::WriteWav(folderOfTakes() + '/' + name, seconds);
            ASSERT_FALSE(path.isEmpty());
            m_takes.insert(name, TestFiles::read(path));
        }
        m_takes.insert("old", m_takes.value("old.wav"));
    }

    static QString store() { return DataRoot::root() + "/Store"; }
    static QString library() { return DataRoot::root() + "/Library"; }
    static QString linkedStore() { return DataRoot::root() + "/StoreLink"; }
    static QString folderOfTakes() { return DataRoot::root() + "/in"; }

    bool refused() const {
        const Through through = GetParam().way.through;
        return through != Through::Nothing && through != Through::HardLink;
    }

    // Cart 0001 with its own take, cart 0004 a plain cart, and cart 0009 whose audio reaches
    // 0001's file the way of the case (a copy of the take of its own where it does not).
    void prepare() const {
        for (const QString& folder : {store(), library()})
            ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile::remove(linkedStore());
        ASSERT_TRUE(QDir().mkpath(store()));
        ASSERT_TRUE(QDir().mkpath(library()));
        ASSERT_TRUE(QFile::link("Store", linkedStore()));
        const QString takes = folderOfTakes();
        cCartStore carts(store());
        ASSERT_TRUE(carts.ImportFile("0001", takes + "/old.wav"));
        ASSERT_TRUE(carts.ImportFile("0004", takes + "/plain.wav"));
        const QString other = store() + "/0009.wav";
        QString named = "0009.wav";
        switch (GetParam().way.through) {
        case Through::Nothing:
            ASSERT_TRUE(QFile::copy(takes + "/old.wav", other));
            break;
        case Through::HardLink:
            // Not link(): a test of a file system without hard links refuses that one.
            ASSERT_EQ(::linkat(AT_FDCWD, QFile::encodeName(store() + "/0001.wav").constData(),
                               AT_FDCWD, QFile::encodeName(other).constData(), 0),
                      0);
            break;
        case Through::Link:
            ASSERT_TRUE(QFile::link("0001.wav", other));
            break;
        case Through::ChainOfLinks:
            ASSERT_TRUE(QFile::link("../Store/0001.wav", library() + "/take.wav"));
            ASSERT_TRUE(QFile::link("../Library/take.wav", other));
            break;
        case Through::LinkThroughLinkedFolder:
            ASSERT_TRUE(QFile::link("../StoreLink/0001.wav", other));
            break;
        case Through::LinkedFolder:
            named = linkedStore() + "/0001.wav";
            break;
        }
        CartRecord record;
        record.Reference = "0009";
        record.File = named;
        record.Title = "The same take";
        ASSERT_TRUE(carts.AddCart(record));
    }

    bool run() const {
        cCartStore carts(store());
        return GetParam().operation.run(carts, folderOfTakes());
    }

    // The audio files in the store: the carts' of the change, and 0009's where it has one there.
    QString audioInTheStore() const {
        return QDir(store())
            .entryList({"*.wav", "*.aiff"}, QDir::Files | QDir::System, QDir::Name)
            .join(' ');
    }
    QString audioInTheStore(QStringList expected) const {
        if (GetParam().way.through != Through::LinkedFolder)
            expected.append("0009.wav");
        expected.sort();
        return expected.join(' ');
    }

    bool isOld(const cCartStore& carts) const {
        return carts.CartFileName("0001") == store() + "/0001.wav" &&
               TestFiles::read(store() + "/0001.wav") == m_takes.value("old") &&
               !carts.GetItem("0003") &&
               audioInTheStore() == audioInTheStore({"0001.wav", "0004.wav"});
    }

    bool isNew(const cCartStore& carts) const {
        const Operation& operation = GetParam().operation;
        const QString cart = operation.cart;
        if (cart.isEmpty())
            return !carts.GetItem("0001") && audioInTheStore() == audioInTheStore({"0004.wav"});
        return carts.CartFileName(cart) == store() + '/' + operation.file &&
               TestFiles::read(carts.CartFileName(cart)) == m_takes.value(operation.audioOf) &&
               (cart == "0001" || !carts.GetItem("0001")) &&
               audioInTheStore() == audioInTheStore({operation.file, "0004.wav"});
    }

    QString state(const cCartStore& carts) const {
        QStringList named;
        for (const char* cart : {"0001", "0003", "0004", "0009"}) {
            const QFileInfo info(carts.CartFileName(cart));
            named.append(QString(cart) + "=" + (carts.GetItem(cart) ? info.fileName() : "-") +
                         (info.isSymLink() ? " (link)" : ""));
        }
        return named.join(", ") + "; in the store: " +
               QDir(store()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ');
    }

    // Cart 0009 plays the take it had, reached as it was.
    void expectTheOtherCartsAudio(const cCartStore& carts) const {
        const QString file = carts.CartFileName("0009");
        EXPECT_TRUE(carts.GetItem("0009"));
        EXPECT_EQ(TestFiles::read(file), m_takes.value("old")) << "cart 0009's audio";
        const Through through = GetParam().way.through;
        EXPECT_EQ(QFileInfo(store() + "/0009.wav").isSymLink(),
                  through != Through::Nothing && through != Through::HardLink &&
                      through != Through::LinkedFolder);
    }

    QHash<QString, QByteArray> m_takes;
};

// Killed after each step, with and without hard links, and once run to its end; each time
// started again.
TEST_P(CartSharedAudio, KilledAtAnyStepTheOtherCartKeepsItsAudio) {
    bool sawOld = false;
    bool sawNew = false;
    const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
        [&] { prepare(); }, [&] { return run(); },
        [&](const StoppedSave::Stop& stop) {
            const ReportedLines reported;
            const cCartStore nextStart(store());
            const bool old = isOld(nextStart);
            const bool done = isNew(nextStart);
            EXPECT_TRUE(old || done) << state(nextStart).toStdString() << '\n'
                                     << reported.text().toStdString();
            if (refused()) {
                EXPECT_TRUE(!stop.stopped && !stop.saved && old) << state(nextStart).toStdString();
            } else {
                EXPECT_TRUE(stop.stopped || (stop.saved && done)) << state(nextStart).toStdString();
            }
            expectTheOtherCartsAudio(nextStart);
            EXPECT_EQ(StoppedSave::leftIn({store(), library()}), QStringList())
                << reported.text().toStdString();
            sawOld = sawOld || old;
            sawNew = sawNew || done;
        });
    if (refused()) {
        EXPECT_EQ(steps, 0) << "a refused change takes no step";
    } else {
        EXPECT_GE(steps, 3);
        EXPECT_TRUE(sawOld && sawNew) << "the steps cover both sides of the change";
    }
}

// What the change answers, and what it says when it is refused.
TEST_P(CartSharedAudio, ARefusalNamesTheCartThatKeepsTheAudio) {
    prepare();
    const ReportedLines reported;
    cCartStore carts(store());
    const bool done = GetParam().operation.run(carts, folderOfTakes());
    EXPECT_EQ(done, !refused()) << reported.text().toStdString();
    if (refused()) {
        EXPECT_TRUE(reported.text().contains("'0001.wav' is also the audio of cart 0009"))
            << reported.text().toStdString();
        EXPECT_TRUE(carts.LastFailure().contains("'0001.wav' is also the audio of cart 0009"))
            << carts.LastFailure().toStdString();
        EXPECT_TRUE(isOld(carts)) << state(carts).toStdString();
    } else {
        EXPECT_EQ(carts.LastFailure(), QString());
        EXPECT_TRUE(isNew(carts)) << state(carts).toStdString();
    }
    expectTheOtherCartsAudio(carts);
    // The next operation answers for itself alone.
    ASSERT_TRUE(carts.CopyCart("0004", "0005"));
    EXPECT_EQ(carts.LastFailure(), QString());
}

INSTANTIATE_TEST_SUITE_P(Ways, CartSharedAudio, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return nameOf(info.param);
                         });

} // namespace CartSharedAudioTest
