// A cart whose audio file in the store is a link, as stations keep one take once: to a library's
// take, to another cart's audio, or to a file outside the data root. An import, a move or a copy
// of that cart, killed after any of its steps or run to its end, never writes or removes what the
// link leads to: the cart takes its new audio, and the next start leaves both carts whole with
// nothing of the writer's left.
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "ReportedLines.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "cCartStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace CartLinkedAudioTest {

enum class LeadsTo { Library, AnotherCart, OutsideTheRoot };

// What becomes of cart 0001, whose audio is the link.
enum class Linked { Replaced, Stays, Gone };

struct Operation {
    const char* name;
    std::function<bool(cCartStore&, const QString& in)> run; // in: the folder of the takes
    // Once it ran: the cart that took new audio, its file, and whose audio that is ("linked":
    // what the link leads to; otherwise a take of "in").
    const char* cart;
    const char* file;
    const char* audioOf;
    Linked linked;
    const char* audioInTheStore; // besides the other cart's, where the link leads to it
};

const Operation kOperations[] = {
    {"ImportOfAnotherFormat",
     [](cCartStore& store, const QString& in) {
         return store.ImportFile("0001", in + "/new.aiff");
     },
     "0001", "0001.aiff", "new.aiff", Linked::Replaced, "0001.aiff 0004.wav"},
    {"ImportOfTheSameFormat",
     [](cCartStore& store, const QString& in) { return store.ImportFile("0001", in + "/new.wav"); },
     "0001", "0001.wav", "new.wav", Linked::Replaced, "0001.wav 0004.wav"},
    {"Move", [](cCartStore& store, const QString&) { return store.MoveCart("0001", "0003"); },
     "0003", "0003.wav", "linked", Linked::Gone, "0003.wav 0004.wav"},
    {"Copy", [](cCartStore& store, const QString&) { return store.CopyCart("0001", "0003"); },
     "0003", "0003.wav", "linked", Linked::Stays, "0001.wav 0003.wav 0004.wav"},
    {"CopyOfAnotherCartOntoIt",
     [](cCartStore& store, const QString&) { return store.CopyCart("0004", "0001"); }, "0001",
     "0001.wav", "plain.wav", Linked::Replaced, "0001.wav 0004.wav"},
};

struct Case {
    LeadsTo leadsTo;
    Operation operation;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const LeadsTo leadsTo : {LeadsTo::Library, LeadsTo::AnotherCart, LeadsTo::OutsideTheRoot})
        for (const Operation& operation : kOperations)
            cases.push_back({leadsTo, operation});
    return cases;
}

std::string nameOf(const Case& param) {
    const char* leads = param.leadsTo == LeadsTo::Library       ? "ToALibraryTake"
                        : param.leadsTo == LeadsTo::AnotherCart ? "ToAnotherCartsAudio"
                                                                : "OutOfTheDataRoot";
    return std::string(leads) + "_" + param.operation.name;
}

void PrintTo(const Case& param, std::ostream* out) {
    *out << nameOf(param);
}

class CartLinkedAudio : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_outside.isValid());
        const QString in = folderOfTakes();
        for (const auto& [name, seconds] :
             {std::pair{"new.aiff", 0.3}, {"new.wav", 0.4}, {"plain.wav", 0.5}}) {
            ASSERT_FALSE(AudioTestFiles::WriteWav(in + '/' + name, seconds).isEmpty());
            m_takes.insert(name, TestFiles::read(in + '/' + name));
        }
        const QString linkedTake = AudioTestFiles::WriteWav(in + "/linked.wav", 0.6);
        m_linkedBytes = TestFiles::read(linkedTake);
        switch (GetParam().leadsTo) {
        case LeadsTo::Library:
            m_leadsTo = DataRoot::root() + "/Library/take.wav";
            break;
        case LeadsTo::AnotherCart:
            m_leadsTo = store() + "/0002.wav";
            break;
        case LeadsTo::OutsideTheRoot:
            m_leadsTo = m_outside.path() + "/take.wav";
            break;
        }
    }

    static QString store() { return DataRoot::root() + "/Store"; }
    static QString folderOfTakes() { return DataRoot::root() + "/in"; }

    // Cart 0001's audio a link to the take; cart 0002 with audio of its own (the take itself
    // where the link leads to it); cart 0004 a plain cart.
    void prepare() const {
        ASSERT_TRUE(QDir(store()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(store()));
        TestFiles::write(m_leadsTo, m_linkedBytes);
        const QString takes = folderOfTakes();
        cCartStore carts(store());
        ASSERT_TRUE(carts.ImportFile("0004", takes + "/plain.wav"));
        if (GetParam().leadsTo == LeadsTo::AnotherCart) {
            ASSERT_TRUE(carts.AddCart(recordOf("0002", "0002.wav")));
        }
        ASSERT_TRUE(QFile::link(m_leadsTo, store() + "/0001.wav"));
        ASSERT_TRUE(carts.AddCart(recordOf("0001", "0001.wav")));
    }

    static CartRecord recordOf(const QString& reference, const QString& file) {
        CartRecord record;
        record.Reference = reference;
        record.File = file;
        record.Title = "Cart " + reference;
        return record;
    }

    bool run() const {
        cCartStore carts(store());
        return GetParam().operation.run(carts, folderOfTakes());
    }

    QByteArray audioOf(const char* name) const {
        return QString(name) == "linked" ? m_linkedBytes : m_takes.value(name);
    }

    // The audio files in the store, and the other cart's where the link leads to it.
    QString audioInTheStore(QString expected) const {
        if (GetParam().leadsTo == LeadsTo::AnotherCart)
            expected += " 0002.wav";
        QStringList names = expected.split(' ');
        names.sort();
        return names.join(' ');
    }
    static QString audioInTheStore() {
        return QDir(store())
            .entryList({"*.wav", "*.aiff"}, QDir::Files | QDir::System, QDir::Name)
            .join(' ');
    }

    bool isOld(const cCartStore& carts) const {
        return QFileInfo(carts.CartFileName("0001")).fileName() == "0001.wav" &&
               QFileInfo(store() + "/0001.wav").symLinkTarget() == m_leadsTo &&
               !carts.GetItem("0003") &&
               TestFiles::read(carts.CartFileName("0004")) == m_takes.value("plain.wav") &&
               audioInTheStore() == audioInTheStore("0001.wav 0004.wav");
    }

    bool isNew(const cCartStore& carts) const {
        const Operation& operation = GetParam().operation;
        const QString file = carts.CartFileName(operation.cart);
        const bool tookItsAudio =
            carts.GetItem(operation.cart) && QFileInfo(file).fileName() == operation.file &&
            !QFileInfo(file).isSymLink() && TestFiles::read(file) == audioOf(operation.audioOf);
        const bool linkedCart =
            operation.linked == Linked::Gone
                ? !carts.GetItem("0001")
                : operation.linked == Linked::Replaced ||
                      QFileInfo(carts.CartFileName("0001")).symLinkTarget() == m_leadsTo;
        return tookItsAudio && linkedCart &&
               audioInTheStore() == audioInTheStore(operation.audioInTheStore);
    }

    QString state(const cCartStore& carts) const {
        QStringList named;
        for (const char* cart : {"0001", "0002", "0003", "0004"}) {
            const QFileInfo info(carts.CartFileName(cart));
            named.append(QString(cart) + "=" + (carts.GetItem(cart) ? info.fileName() : "-") +
                         (info.isSymLink() ? " (link)" : ""));
        }
        return named.join(", ") + "; in the store: " +
               QDir(store()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ');
    }

    void expectTheLinkedTakeUntouched(const cCartStore& carts) const {
        EXPECT_FALSE(QFileInfo(m_leadsTo).isSymLink());
        EXPECT_EQ(TestFiles::read(m_leadsTo), m_linkedBytes) << "the take the link led to";
        if (GetParam().leadsTo == LeadsTo::AnotherCart) {
            EXPECT_EQ(carts.CartFileName("0002"), m_leadsTo) << "the other cart keeps its audio";
        }
        EXPECT_EQ(StoppedSave::leftIn({QFileInfo(m_leadsTo).path()}), QStringList());
    }

    QTemporaryDir m_outside; // beside the data root, not in it
    QString m_leadsTo;
    QByteArray m_linkedBytes;
    QHash<QString, QByteArray> m_takes;
};

// Killed after each step, with and without hard links, and once run to its end.
TEST_P(CartLinkedAudio, KilledAtAnyStepTheCartIsWholeAndTheTakeTheLinkLedToUntouched) {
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
            EXPECT_TRUE(stop.stopped || (stop.saved && done)) << state(nextStart).toStdString();
            expectTheLinkedTakeUntouched(nextStart);
            EXPECT_EQ(StoppedSave::leftIn({store()}), QStringList())
                << reported.text().toStdString();
            sawOld = sawOld || old;
            sawNew = sawNew || done;
        });
    EXPECT_GE(steps, 6);
    EXPECT_TRUE(sawOld && sawNew) << "the steps cover both sides of the change";
}

INSTANTIATE_TEST_SUITE_P(Links, CartLinkedAudio, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return nameOf(info.param);
                         });

} // namespace CartLinkedAudioTest
