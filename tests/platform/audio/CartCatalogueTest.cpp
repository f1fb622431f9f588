#include "CatalogueReads.h"
#include "FileChangeLock.h"
#include "FileReplacement.h"
#include "FileSizeLimit.h"
#include "HeldCatalogueListing.h"
#include "HeldCatalogueText.h"
#include "ProcessesAtOnce.h"
#include "ReportedLines.h"
#include "StoppedChange.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "UnreadableForms.h"
#include "cCartCatalogue.h"
#include "cCartListingSignal.h"

#include "ThreadCpuTimer.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

CartRecord fullRecord(const QString& reference) {
    CartRecord record;
    record.Reference = reference;
    record.File = QStringLiteral("Adverts/Bread Spot.wav");
    record.Title = QStringLiteral("Bread, fresh = daily");
    record.ExtraText1 = QStringLiteral("Baker's");
    record.ExtraText2 = QStringLiteral("50% off");
    record.IntroEnd = 2.5f;
    record.ExtroPoint = 27.25f;
    record.EndType = 3;
    record.LinkedCarts = QStringLiteral("0002,0003");
    record.StartCommand = QStringLiteral("LIGHT ON");
    record.Actions.insert(224, {101, 1});
    record.Actions.insert(18, {7, 0});
    record.Value1 = 1.5f;
    record.BackColour = 0xFF8000;
    record.ForeColour = 16777215;
    return record;
}

void expectSameRecord(const CartRecord& actual, const CartRecord& expected) {
    EXPECT_EQ(actual.Reference, expected.Reference);
    EXPECT_EQ(actual.File, expected.File);
    EXPECT_EQ(actual.Title, expected.Title);
    EXPECT_EQ(actual.ExtraText1, expected.ExtraText1);
    EXPECT_EQ(actual.ExtraText2, expected.ExtraText2);
    EXPECT_FLOAT_EQ(actual.IntroEnd, expected.IntroEnd);
    EXPECT_FLOAT_EQ(actual.ExtroPoint, expected.ExtroPoint);
    EXPECT_EQ(actual.EndType, expected.EndType);
    EXPECT_EQ(actual.LinkedCarts, expected.LinkedCarts);
    EXPECT_EQ(actual.StartCommand, expected.StartCommand);
    EXPECT_FLOAT_EQ(actual.Value1, expected.Value1);
    EXPECT_EQ(actual.BackColour, expected.BackColour);
    EXPECT_EQ(actual.ForeColour, expected.ForeColour);
    ASSERT_EQ(actual.Actions.keys(), expected.Actions.keys());
    for (const int event : expected.Actions.keys()) {
        EXPECT_EQ(actual.Actions[event].HardwareLine, expected.Actions[event].HardwareLine);
        EXPECT_EQ(actual.Actions[event].State, expected.Actions[event].State);
    }
}

TEST(CartCatalogue, EveryValueOfARecordSurvivesTheFileAndThePackageText) {
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
    ASSERT_TRUE(cCartCatalogue(path).Store(fullRecord(QStringLiteral("0001"))));

    const std::optional<CartRecord> stored = cCartCatalogue(path).Record(QStringLiteral("0001"));
    ASSERT_TRUE(stored.has_value());
    expectSameRecord(*stored, fullRecord(QStringLiteral("0001")));

    const QString text = cCartCatalogue::ToText(fullRecord(QStringLiteral("0001")));
    expectSameRecord(cCartCatalogue::FromText(text, QStringLiteral("0042")),
                     fullRecord(QStringLiteral("0042")));
}

TEST(CartCatalogue, NamesOfAHandEditedFileMatchRegardlessOfCaseAndTheFirstCounts) {
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
    TestFiles::write(path, "[0007]\r\nfile=a.wav\r\nTITLE=First\r\nTitle=Second\r\n"
                           "action224 = 12 , 1\r\nActionX=broken\r\nEndType=2 \r\n");
    const std::optional<CartRecord> record = cCartCatalogue(path).Record(QStringLiteral("0007"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->File, "a.wav");
    EXPECT_EQ(record->Title, "First");
    EXPECT_EQ(record->EndType, 2);
    ASSERT_EQ(record->Actions.keys(), QList<int>{224});
    EXPECT_EQ(record->Actions[224].HardwareLine, 12);
    EXPECT_EQ(record->Actions[224].State, 1);
}

// The catalogue file is parsed once: a large store answers its first look-up at once. The
// bound only catches a reader that searches the whole file again for every cart.
TEST(CartCatalogue, ALargeCatalogueIsReadInOnePass) {
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
    QByteArray file = "[Store]\r\nFolder=Audio\r\n";
    for (int cart = 1; cart <= 20000; ++cart) {
        const QByteArray reference = QByteArray::number(cart).rightJustified(5, '0');
        file += "[" + reference + "]\r\nFile=" + reference + ".wav\r\nTitle=Cart " + reference +
                "\r\nEndType=1\r\n";
    }
    TestFiles::write(path, file);
    cCartCatalogue catalogue(path);
    ThreadCpuTimer timer;
    const std::optional<CartRecord> last = catalogue.Record(QStringLiteral("20000"));
    const qint64 elapsed = timer.elapsed();
    RecordProperty("elapsed_ms", QString::number(elapsed).toStdString());
    EXPECT_LT(elapsed, 10000);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Title, "Cart 20000");
    EXPECT_EQ(catalogue.Record(QStringLiteral("00001"))->File, "00001.wav");
    EXPECT_FALSE(catalogue.Contains(QStringLiteral("Store")));
}

QString cataloguePath() {
    return TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
}

CartRecord cart(const QString& reference, const QString& title) {
    CartRecord record;
    record.Reference = reference;
    record.File = reference + QStringLiteral(".wav");
    record.Title = title;
    return record;
}

// A catalogue as a station's other programs leave it: written by hand as much as by programs.
const QByteArray kHandWritten = "; carts of the morning show\r\n"
                                "[Store]\r\nLowestCart=100\r\n\r\n"
                                "[0100]\r\nFile=0100.wav\r\nTitle = Jingle \r\n\r\n"
                                "[0101]\r\nfile=0101.wav\r\nTitle=\"Ident\"\r\n";

TEST(CartCatalogue, OnceReadItAnswersEveryQuestionFromMemory) {
    TestFiles::write(cataloguePath(), kHandWritten);
    TestFiles::waitUntilSettled(cataloguePath());
    const CatalogueReads reads;
    const cCartCatalogue catalogue(cataloguePath());
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(catalogue.Record("0101")->Title, "Ident");
        ASSERT_TRUE(catalogue.Contains("0100"));
        ASSERT_FALSE(catalogue.Contains("0102"));
        ASSERT_EQ(catalogue.StoreSetting("lowestcart", "1"), "100");
        ASSERT_EQ(catalogue.Listing().Count(), 2);
        ASSERT_EQ(catalogue.FirstUnusedNumber(100, 200, 4), 102);
    }
    EXPECT_EQ(reads.Count(), 1);
}

struct OtherProgram {
    const char* what;
    std::function<void()> change; // the title of cart 0101 becomes "Other"
};

class ChangedCatalogue : public testing::TestWithParam<OtherProgram> {};

// Another program's change is read however it was made: even one that keeps the file's size and
// sets its time back, within the same second.
TEST_P(ChangedCatalogue, IsReadAgain) {
    TestFiles::write(cataloguePath(), kHandWritten);
    const cCartCatalogue catalogue(cataloguePath());
    ASSERT_EQ(catalogue.Record("0101")->Title, "Ident");
    GetParam().change();
    EXPECT_EQ(catalogue.Record("0101")->Title, "Other") << GetParam().what;
    EXPECT_EQ(catalogue.Record("0100")->Title, "Jingle");
}

QByteArray otherTitle() {
    return QByteArray(kHandWritten).replace("\"Ident\"", "\"Other\"");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedCatalogue,
    testing::Values(OtherProgram{"another catalogue of the same file",
                                 [] {
                                     cCartCatalogue other(cataloguePath());
                                     ASSERT_TRUE(other.Store(cart("0101", "Other")));
                                 }},
                    OtherProgram{"written in place, same size, its time set back",
                                 [] {
                                     const qint64 before = TestFiles::modifiedNs(cataloguePath());
                                     TestFiles::write(cataloguePath(), otherTitle());
                                     TestFiles::setModifiedNs(cataloguePath(), before);
                                 }},
                    OtherProgram{"replaced by a file of the same size and time", [] {
                                     const qint64 before = TestFiles::modifiedNs(cataloguePath());
                                     const QString other =
                                         cataloguePath() + QStringLiteral(".other");
                                     TestFiles::write(other, otherTitle());
                                     TestFiles::setModifiedNs(other, before);
                                     ASSERT_EQ(
                                         ::rename(QFile::encodeName(other).constData(),
                                                  QFile::encodeName(cataloguePath()).constData()),
                                         0);
                                 }}));

TEST(CartCatalogue, AChangeRewritesOnlyTheSectionOfItsCart) {
    TestFiles::write(cataloguePath(), kHandWritten);
    cCartCatalogue catalogue(cataloguePath());
    ASSERT_TRUE(catalogue.Store(cart("0100", "Morning")));
    ASSERT_TRUE(catalogue.Store(cart("0102", "New")));
    EXPECT_EQ(TestFiles::read(cataloguePath()),
              QByteArray(kHandWritten)
                      .replace("[0100]\r\nFile=0100.wav\r\nTitle = Jingle \r\n\r\n",
                               "[0100]\r\nFile=0100.wav\r\nTitle=Morning\r\n") +
                  "[0102]\r\nFile=0102.wav\r\nTitle=New\r\n");
    EXPECT_EQ(cCartCatalogue(cataloguePath()).Record("0100")->Title, "Morning");
}

// Nothing of a change that cannot be written whole reaches the file, and the catalogue answers
// as the file stands: a value the file cannot hold, a full disk, a replacement that was dropped.
TEST(CartCatalogue, AChangeIsWrittenWholeOrNotAtAll) {
    TestFiles::write(cataloguePath(), kHandWritten);
    cCartCatalogue catalogue(cataloguePath());
    ASSERT_TRUE(catalogue.Contains("0100"));

    CartRecord outsideCodePage = cart("0100", QString::fromUtf8("\xD0\x96ingle"));
    EXPECT_FALSE(catalogue.Store(outsideCodePage));
    {
        const FileSizeLimit full(64);
        EXPECT_FALSE(catalogue.Store(cart("0100", "Full disk")));
        EXPECT_FALSE(catalogue.Remove("0101"));
    }
    {
        FileReplacement dropped;
        EXPECT_TRUE(catalogue.StoreInto(dropped, cart("0100", "Never committed"), "0101"));
    }
    EXPECT_EQ(TestFiles::read(cataloguePath()), kHandWritten);
    EXPECT_EQ(catalogue.Record("0100")->Title, "Jingle");
    EXPECT_EQ(catalogue.Record("0101")->Title, "Ident");

    FileReplacement committed;
    ASSERT_TRUE(catalogue.StoreInto(committed, cart("0105", "Moved"), "0101"));
    ASSERT_TRUE(committed.commit());
    catalogue.Committed();
    EXPECT_EQ(catalogue.Record("0105")->Title, "Moved");
    EXPECT_FALSE(catalogue.Contains("0101"));
    EXPECT_FALSE(cCartCatalogue(cataloguePath()).Contains("0101"));
}

// Right after a write the file's stamp cannot tell another change, so the next question
// compares its content: a move's two steps are one change, and the second must not take the
// first for another program's.
TEST(CartCatalogue, AMoveRightAfterAnotherChangeKeepsBothOfItsSteps) {
    TestFiles::write(cataloguePath(), kHandWritten);
    cCartCatalogue catalogue(cataloguePath());
    for (int round = 0; round < 20; ++round) {
        const QString from = QString::number(1000 + round);
        const QString to = QString::number(2000 + round);
        ASSERT_TRUE(catalogue.Store(cart(from, "Moving")));
        FileReplacement move;
        ASSERT_TRUE(catalogue.StoreInto(move, cart(to, "Moved"), from));
        ASSERT_TRUE(move.commit());
        catalogue.Committed();
        const cCartCatalogue reader(cataloguePath());
        ASSERT_TRUE(reader.Contains(to)) << round;
        ASSERT_FALSE(reader.Contains(from)) << round;
    }
}

// Two programs (the network program and the audio browser of another, say) each adding 60 carts
// to one catalogue at the same time: every cart of both is in the file afterwards.
TEST(CartCatalogue, TwoProcessesStoringAtOnceLoseNoCart) {
    constexpr int kCarts = 60;
    const std::vector<int> firsts{1000, 2000};
    TestFiles::write(cataloguePath(), kHandWritten);
    const std::vector<bool> stored = ProcessesAtOnce::Run(2, [&](int process) {
        // A machine under load may hold a write longer than the usual wait: the test is of carts
        // lost, not of waits.
        FileChangeLock::setLongestWaitMs(60000);
        cCartCatalogue catalogue(cataloguePath());
        bool all = true;
        for (int number = firsts[size_t(process)]; number < firsts[size_t(process)] + kCarts;
             ++number)
            all = catalogue.Store(cart(QString::number(number), "Added")) && all;
        return all;
    });
    EXPECT_EQ(stored, std::vector<bool>(2, true)) << "every store said so";
    const cCartCatalogue catalogue(cataloguePath());
    QStringList missing;
    for (const int first : firsts) {
        for (int number = first; number < first + kCarts; ++number) {
            if (!catalogue.Contains(QString::number(number)))
                missing << QString::number(number);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(", ").toStdString();
    EXPECT_EQ(catalogue.Record("0101")->Title, "Ident");
}

// What a change of the catalogue made while another program's change of it hangs would do to
// the file, as each kind of change makes it.
struct WaitingCatalogueChange {
    const char* name;
    // Stores cart 0200; what it says of a failure beside the debug log goes to said.
    std::function<bool(cCartCatalogue& catalogue, QString& said)> change;
};

class CatalogueChangeBehindAHungChange : public testing::TestWithParam<WaitingCatalogueChange> {
protected:
    void TearDown() override {
        FileChangeLock::setLongestWaitMs(0);
        cCartCatalogue::SetFileReader({});
    }
};

// Another program stops (SIGSTOP) in the middle of its store, holding the catalogue it read: a
// change that waited past the bound for it is refused and said, and when the other program goes
// on and saves, its cart and every cart reported stored are in the file.
TEST_P(CatalogueChangeBehindAHungChange, IsRefusedAndNoCartReportedStoredIsLost) {
    TestFiles::write(cataloguePath(), kHandWritten);
    StoppedChange hung([](const std::function<void()>& stop) {
        cCartCatalogue::SetFileReader([stop](const QString& path) -> std::optional<QByteArray> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            const QByteArray bytes = file.readAll();
            stop();
            return bytes;
        });
        return cCartCatalogue(cataloguePath()).Store(cart("0300", "Hung"));
    });
    ASSERT_TRUE(hung.waitUntilStopped());
    FileChangeLock::setLongestWaitMs(200);
    const ReportedLines reported;

    cCartCatalogue catalogue(cataloguePath());
    QString said;
    const bool stored = GetParam().change(catalogue, said);
    EXPECT_FALSE(stored);
    said += reported.text();
    EXPECT_TRUE(said.contains("'" + cataloguePath() +
                              "' cannot be changed now: another program has been changing it for "
                              "longer than 200 ms"))
        << said.toStdString();
    EXPECT_FALSE(catalogue.Contains("0200")) << "the catalogue answers as the file stands";

    ASSERT_TRUE(hung.resume());
    const cCartCatalogue after(cataloguePath());
    EXPECT_EQ(after.Record("0300")->Title, "Hung");
    EXPECT_EQ(after.Contains("0200"), stored);
    EXPECT_EQ(after.Record("0101")->Title, "Ident");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CatalogueChangeBehindAHungChange,
    testing::Values(WaitingCatalogueChange{"Stored",
                                           [](cCartCatalogue& catalogue, QString&) {
                                               return catalogue.Store(cart("0200", "Waited"));
                                           }},
                    // As a cart's audio goes in with its record: the store says the
                    // replacement's error.
                    WaitingCatalogueChange{"StoredWithItsAudio",
                                           [](cCartCatalogue& catalogue, QString& said) {
                                               FileReplacement withAudio;
                                               const bool stored =
                                                   catalogue.StoreInto(withAudio,
                                                                       cart("0200", "Waited")) &&
                                                   withAudio.commit();
                                               said = withAudio.errorString();
                                               return stored;
                                           }}),
    [](const testing::TestParamInfo<WaitingCatalogueChange>& info) { return info.param.name; });

class UnreadableCatalogues : public testing::TestWithParam<UnreadableForm> {};

// A catalogue in a form that these files never take (an export in UTF-16, an editor's second
// UTF-8 mark): every change is refused and said, and the file keeps every byte.
TEST_P(UnreadableCatalogues, AreLeftByteForByteAndEveryChangeIsRefused) {
    const QByteArray bytes = GetParam().bytes;
    TestFiles::write(cataloguePath(), bytes);
    cCartCatalogue catalogue(cataloguePath());
    const ReportedLines reported;
    EXPECT_FALSE(catalogue.Store(cart("0102", "New")));
    EXPECT_FALSE(catalogue.Remove("0101"));
    EXPECT_FALSE(catalogue.WriteValue("0101", "Title", "Changed"));
    EXPECT_FALSE(catalogue.WriteStoreSetting("LowestCart", "1"));
    FileReplacement withAudio;
    EXPECT_FALSE(catalogue.StoreInto(withAudio, cart("0102", "New"), "0101"));
    withAudio.commit();
    EXPECT_EQ(TestFiles::read(cataloguePath()), bytes);
    EXPECT_TRUE(reported.text().contains("'" + cataloguePath() +
                                         "' cannot be read: " + GetParam().why +
                                         "; the change is refused, and nothing is written into it"))
        << reported.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableCatalogues,
                         testing::ValuesIn(UnreadableForms::Of(QString::fromLatin1(kHandWritten))),
                         UnreadableForms::NameOf);

QStringList listingOf(const CartIndex& listing) {
    QStringList carts;
    for (int position = 0; position < listing.Count(); ++position)
        carts.append(listing.At(position).Reference + "=" + listing.At(position).Title);
    return carts;
}

// The changes taken one by one, each at its position, turn the listing before into the listing
// after: what a list that follows them shows.
QStringList replayed(QStringList listing, const QList<CartListingChange>& changes,
                     const CartIndex& after) {
    for (const CartListingChange& change : changes) {
        const int now = after.PositionOf(change.Reference);
        const QString cart = change.Reference + "=" + (now < 0 ? QString() : after.At(now).Title);
        switch (change.What) {
        case CartListingChange::Kind::Added:
            listing.insert(change.Position, cart);
            break;
        case CartListingChange::Kind::Changed:
            EXPECT_TRUE(listing.value(change.Position).startsWith(change.Reference + "="));
            listing[change.Position] = cart;
            break;
        case CartListingChange::Kind::Removed:
            EXPECT_TRUE(listing.value(change.Position).startsWith(change.Reference + "="));
            listing.removeAt(change.Position);
            break;
        }
    }
    return listing;
}

const QByteArray kThreeCarts = "[Store]\r\nHighestCart=9999\r\n"
                               "[0100]\r\nFile=0100.wav\r\nTitle=Jingle\r\n"
                               "[0102]\r\nFile=0102.wav\r\nTitle=Ident\r\n"
                               "[0104]\r\nFile=0104.wav\r\nTitle=Promo\r\n";

struct ListingEdit {
    const char* what;
    QByteArray after; // as another program leaves the file
    int changes;
    QStringList listing;
};

class ListingEdits : public testing::TestWithParam<ListingEdit> {};

// Another program's change is taken in as the changes of its carts alone, each where it
// stands in the listing.
TEST_P(ListingEdits, AnotherProgramsChangeIsListedAsTheCartsItChanged) {
    const ListingEdit& edit = GetParam();
    TestFiles::write(cataloguePath(), kThreeCarts);
    const cCartCatalogue catalogue(cataloguePath());
    const QStringList before = listingOf(catalogue.Listing());
    const quint64 version = catalogue.Listing().Version();
    QCoreApplication::processEvents(); // the first read's signal
    QSignalSpy signalled(catalogue.ListingSignal(), &cCartListingSignal::Changed);

    TestFiles::write(cataloguePath(), edit.after);
    const CartIndex& after = catalogue.Listing();
    EXPECT_EQ(listingOf(after), edit.listing) << edit.what;
    const std::optional<QList<CartListingChange>> changes = after.ChangesSince(version);
    ASSERT_TRUE(changes.has_value()) << edit.what;
    EXPECT_EQ(changes->size(), edit.changes) << edit.what;
    EXPECT_EQ(replayed(before, *changes, after), edit.listing) << edit.what;
    QCoreApplication::processEvents(); // the signal comes on a later turn, once
    EXPECT_EQ(signalled.size(), edit.changes > 0 ? 1 : 0) << edit.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingEdits,
    testing::Values(
        ListingEdit{"a cart added between two",
                    QByteArray(kThreeCarts)
                        .replace("[0104]", "[0103]\r\nFile=0103.wav\r\nTitle=Added\r\n[0104]"),
                    1,
                    {"0100=Jingle", "0102=Ident", "0103=Added", "0104=Promo"}},
        ListingEdit{"a cart added at the end out of order",
                    kThreeCarts + "[0101]\r\nTitle=Late\r\n",
                    1,
                    {"0100=Jingle", "0101=Late", "0102=Ident", "0104=Promo"}},
        ListingEdit{"a title changed",
                    QByteArray(kThreeCarts).replace("Ident", "Sweeper"),
                    1,
                    {"0100=Jingle", "0102=Sweeper", "0104=Promo"}},
        ListingEdit{"a cart's audio changed, its title kept",
                    QByteArray(kThreeCarts).replace("0102.wav", "other.wav"),
                    1,
                    {"0100=Jingle", "0102=Ident", "0104=Promo"}},
        ListingEdit{
            "the first cart removed",
            QByteArray(kThreeCarts).replace("[0100]\r\nFile=0100.wav\r\nTitle=Jingle\r\n", ""),
            1,
            {"0102=Ident", "0104=Promo"}},
        ListingEdit{"a cart renumbered",
                    QByteArray(kThreeCarts).replace("[0102]", "[0105]"),
                    2,
                    {"0100=Jingle", "0104=Promo", "0105=Ident"}},
        ListingEdit{"a cart shadowed by one of its name before it",
                    QByteArray(kThreeCarts).replace("[0100]", "[0104]\r\nTitle=Shadow\r\n[0100]"),
                    1,
                    {"0100=Jingle", "0102=Ident", "0104=Shadow"}},
        ListingEdit{"the store's settings changed",
                    QByteArray(kThreeCarts).replace("9999", "99999"),
                    0,
                    {"0100=Jingle", "0102=Ident", "0104=Promo"}}));

TEST(CartCatalogue, ItsOwnChangesAreListedAndAWholeNewFileListsEveryCartAgain) {
    TestFiles::write(cataloguePath(), kThreeCarts);
    cCartCatalogue catalogue(cataloguePath());
    const QStringList before = listingOf(catalogue.Listing());
    const quint64 version = catalogue.Listing().Version();
    ASSERT_TRUE(catalogue.Store(cart("0101", "Own")));
    ASSERT_TRUE(catalogue.Remove("0104"));
    const std::optional<QList<CartListingChange>> changes =
        catalogue.Listing().ChangesSince(version);
    ASSERT_TRUE(changes.has_value());
    ASSERT_EQ(changes->size(), 2);
    EXPECT_EQ(replayed(before, *changes, catalogue.Listing()),
              QStringList({"0100=Jingle", "0101=Own", "0102=Ident"}));

    // Line feeds for line ends: every section is read again, and the changes before are gone.
    const quint64 own = catalogue.Listing().Version();
    TestFiles::write(cataloguePath(), QByteArray(kThreeCarts).replace("\r\n", "\n"));
    EXPECT_EQ(listingOf(catalogue.Listing()),
              QStringList({"0100=Jingle", "0102=Ident", "0104=Promo"}));
    EXPECT_FALSE(catalogue.Listing().ChangesSince(own).has_value());
}

// Read ahead on a thread of its own, the catalogue is the first question's as if read then,
// however the read and another program's change fall in time.
TEST(CartCatalogue, AReadAheadIsTakenByTheFirstQuestionAndAChangeMeanwhileIsSeen) {
    TestFiles::write(cataloguePath(), kThreeCarts);
    TestFiles::waitUntilSettled(cataloguePath());
    const CatalogueReads reads;
    {
        cCartCatalogue catalogue(cataloguePath());
        catalogue.ReadAhead();
        catalogue.ReadAhead(); // one read is enough
        EXPECT_EQ(listingOf(catalogue.Listing()),
                  QStringList({"0100=Jingle", "0102=Ident", "0104=Promo"}));
        EXPECT_EQ(catalogue.StoreSetting("HighestCart", "1"), "9999");
        catalogue.ReadAhead(); // read already: nothing
    }
    EXPECT_EQ(reads.Count(), 1);

    cCartCatalogue catalogue(cataloguePath());
    catalogue.ReadAhead();
    TestFiles::write(cataloguePath(), QByteArray(kThreeCarts).replace("Ident", "Sweeper"));
    EXPECT_EQ(catalogue.Record("0102")->Title, "Sweeper");
    EXPECT_EQ(listingOf(catalogue.Listing()),
              QStringList({"0100=Jingle", "0102=Sweeper", "0104=Promo"}));
}

// A read begun before any catalogue of its path is made is the first read of the next one made:
// the file is read once, and a change made after the read began is seen all the same.
TEST(CartCatalogue, AReadBegunBeforeItsCatalogueIsMadeIsTakenByTheNextOneMade) {
    TestFiles::write(cataloguePath(), kThreeCarts);
    TestFiles::waitUntilSettled(cataloguePath());
    const QString otherPath = TestEnvironment::dataRoot() + QStringLiteral("/Other/Carts.ini");
    TestFiles::write(otherPath, "[0200]\r\nTitle=Other\r\n");
    const CatalogueReads reads;
    cCartCatalogue::ReadAheadAt(cataloguePath());
    cCartCatalogue::ReadAheadAt(cataloguePath()); // one read is enough
    EXPECT_EQ(listingOf(cCartCatalogue(otherPath).Listing()), QStringList({"0200=Other"}));
    EXPECT_EQ(listingOf(cCartCatalogue(cataloguePath()).Listing()),
              QStringList({"0100=Jingle", "0102=Ident", "0104=Promo"}));
    EXPECT_EQ(reads.Count(), 2) << "the other path's and the read begun before";
    EXPECT_EQ(cCartCatalogue(cataloguePath()).Record("0100")->Title, "Jingle");
    EXPECT_EQ(reads.Count(), 3) << "the read begun before is taken once";

    cCartCatalogue::ReadAheadAt(cataloguePath());
    TestFiles::write(cataloguePath(), QByteArray(kThreeCarts).replace("Ident", "Sweeper"));
    const cCartCatalogue changed(cataloguePath());
    EXPECT_EQ(changed.Record("0102")->Title, "Sweeper");
    EXPECT_EQ(listingOf(changed.Listing()),
              QStringList({"0100=Jingle", "0102=Sweeper", "0104=Promo"}));
}

// While the first read lists the carts, a question of one cart is answered from the text it has;
// a change made meanwhile is answered from the file, and the carts come in by themselves.
TEST(CartCatalogue, OneCartIsAnsweredWhileTheFirstReadStillListsTheCarts) {
    TestFiles::write(cataloguePath(), kThreeCarts);
    TestFiles::waitUntilSettled(cataloguePath());
    const CatalogueReads reads;
    cCartCatalogue catalogue(cataloguePath());
    HeldCatalogueListing held;
    catalogue.ReadAhead();
    held.WaitUntilHeld();
    EXPECT_EQ(catalogue.Record("0102")->Title, "Ident");
    EXPECT_FALSE(catalogue.Record("0103"));
    EXPECT_FALSE(catalogue.Record("Store"));
    EXPECT_EQ(catalogue.StoreSetting("HIGHESTCART", "1"), "9999");
    EXPECT_EQ(catalogue.StoreSetting("LowestCart", "1"), "1");
    EXPECT_FALSE(catalogue.ListingReady());
    EXPECT_EQ(catalogue.ListingAsRead().Count(), 0);

    TestFiles::write(cataloguePath(), QByteArray(kThreeCarts).replace("Ident", "Sweeper"));
    held.Go();
    EXPECT_EQ(catalogue.Record("0102")->Title, "Sweeper");
    EXPECT_EQ(listingOf(catalogue.Listing()),
              QStringList({"0100=Jingle", "0102=Sweeper", "0104=Promo"}));
    EXPECT_EQ(reads.Count(), 1) << "the change is read as a change";
}

// With nothing asked, the carts are taken in on the catalogue's thread when the read ends, and
// the listing says so.
TEST(CartCatalogue, AFirstReadsCartsComeInByThemselvesWhenItEnds) {
    TestFiles::write(cataloguePath(), kThreeCarts);
    cCartCatalogue catalogue(cataloguePath());
    HeldCatalogueListing held;
    catalogue.ReadAhead();
    held.WaitUntilHeld();
    QSignalSpy signalled(catalogue.ListingSignal(), &cCartListingSignal::Changed);
    held.Go();
    ASSERT_TRUE(signalled.wait(5000));
    EXPECT_TRUE(catalogue.ListingReady());
    EXPECT_EQ(listingOf(catalogue.ListingAsRead()),
              QStringList({"0100=Jingle", "0102=Ident", "0104=Promo"}));
}

// Taking a first read in on the program's thread sorts nothing there: the read puts a
// catalogue written out of order in order, each cart once, on its own thread.
TEST(CartCatalogue, AFirstReadListsTheCartsInOrderOnItsOwnThread) {
    TestFiles::write(cataloguePath(), "[0104]\r\nTitle=Promo\r\n[0100]\r\nTitle=Jingle\r\n"
                                      "[0104]\r\nTitle=Again\r\n[0102]\r\nTitle=Ident\r\n");
    struct Listed {
        std::atomic<bool> inOrder{false};
        std::atomic<bool> elsewhere{false};
    };
    const auto listed = std::make_shared<Listed>();
    const auto plain = std::make_shared<CatalogueReadAhead::ListCarts>();
    *plain = cCartCatalogue::SetListingStep(
        [plain, listed, test = std::this_thread::get_id()](const IniText& text) {
            std::vector<CartListing> carts = (*plain)(text);
            QStringList references;
            for (const CartListing& cart : carts)
                references << cart.Reference;
            listed->inOrder = references == QStringList({"0100", "0102", "0104"});
            listed->elsewhere = std::this_thread::get_id() != test;
            return carts;
        });
    const auto restore = qScopeGuard([plain] { cCartCatalogue::SetListingStep(*plain); });
    cCartCatalogue catalogue(cataloguePath());
    QSignalSpy signalled(catalogue.ListingSignal(), &cCartListingSignal::Changed);
    catalogue.ReadAhead();
    ASSERT_TRUE(signalled.wait(5000));
    EXPECT_TRUE(listed->elsewhere);
    EXPECT_TRUE(listed->inOrder);
    EXPECT_EQ(listingOf(catalogue.ListingAsRead()),
              QStringList({"0100=Jingle", "0102=Ident", "0104=Promo"}));
}

// Until the first read has its text a question of one cart would wait; the program learns when
// it no longer does by the signal, on its own thread, before the carts are listed.
TEST(CartCatalogue, SaysWhenOneCartIsAnsweredAtOnce) {
    TestFiles::write(cataloguePath(), kThreeCarts);
    TestFiles::waitUntilSettled(cataloguePath());
    cCartCatalogue catalogue(cataloguePath());
    EXPECT_TRUE(catalogue.AnswersAtOnce()) << "nothing is being read: a question reads";
    HeldCatalogueText text;
    HeldCatalogueListing listing;
    catalogue.ReadAhead();
    text.WaitUntilHeld();
    EXPECT_FALSE(catalogue.AnswersAtOnce());
    QSignalSpy answering(catalogue.ListingSignal(), &cCartListingSignal::AnswersAtOnce);

    text.Go();
    ASSERT_TRUE(answering.wait(5000));
    EXPECT_TRUE(catalogue.AnswersAtOnce());
    EXPECT_FALSE(catalogue.ListingReady());
    EXPECT_EQ(catalogue.Record("0102")->Title, "Ident");
    listing.Go();
}

// A program that ends while the first read is still reading ends at once: the catalogue lets the
// read go, and nobody is told of it once the catalogue is gone.
TEST(CartCatalogue, GoesWithoutWaitingForItsFirstRead) {
    TestFiles::write(cataloguePath(), kThreeCarts);
    TestFiles::waitUntilSettled(cataloguePath());
    HeldCatalogueText text;
    HeldCatalogueListing listing;
    {
        cCartCatalogue catalogue(cataloguePath());
        catalogue.ReadAhead();
        text.WaitUntilHeld();
    }
    EXPECT_TRUE(text.Holding()) << "the catalogue waited for its read";
    text.Go();
    // The read ends on its own thread with the catalogue gone: it lists nothing and posts to
    // nothing.
    QCoreApplication::processEvents();
    listing.Go();
}

struct TitledCatalogue {
    const char* what;
    QByteArray file;
    QStringList listing; // reference=title, in the listing's order
};

class ListedTitles : public testing::TestWithParam<TitledCatalogue> {};

// The listing reads one key of every section without reading the section whole: each title it
// lists is the one the cart's record holds, whatever the section's lines and coding.
TEST_P(ListedTitles, AreTheTitlesOfTheRecords) {
    TestFiles::write(cataloguePath(), GetParam().file);
    cCartCatalogue catalogue(cataloguePath());
    {
        const HeldCatalogueListing held;
        catalogue.ReadAhead();
        held.WaitUntilHeld();
        // Each cart answered from the read's text while the listing is held: the same record.
        for (const QString& listed : GetParam().listing) {
            const QString reference = listed.section(QLatin1Char('='), 0, 0);
            const std::optional<CartRecord> record = catalogue.Record(reference);
            ASSERT_TRUE(record) << GetParam().what << ": " << qPrintable(reference);
            EXPECT_EQ(record->Title, listed.section(QLatin1Char('='), 1)) << GetParam().what;
        }
        EXPECT_FALSE(catalogue.ListingReady()) << GetParam().what;
    }
    const CartIndex& listing = catalogue.Listing();
    EXPECT_EQ(listingOf(listing), GetParam().listing) << GetParam().what;
    for (int position = 0; position < listing.Count(); ++position) {
        const CartListing& cart = listing.At(position);
        const std::optional<CartRecord> record = catalogue.Record(cart.Reference);
        ASSERT_TRUE(record) << GetParam().what << ": " << qPrintable(cart.Reference);
        EXPECT_EQ(record->Title, cart.Title) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListedTitles,
    testing::Values(
        TitledCatalogue{"the title after other keys, blanks and letter case",
                        "[7]\r\nFile=7.wav\r\nExtro=1.5\r\n  tITLE  =  Late  \r\nTitle=Second\r\n",
                        {"7=Late"}},
        TitledCatalogue{"no title, then a title behind a comment",
                        "[8]\r\nFile=8.wav\r\n\r\n[9]\r\n;Title=Not this\r\nTitle=This\r\n",
                        {"8=", "9=This"}},
        TitledCatalogue{"line feeds alone, no last line end",
                        "[10]\nFile=10.wav\nTitle=Plain\n[11]\nTitle=Last",
                        {"10=Plain", "11=Last"}},
        TitledCatalogue{"the code page's bytes, a long section before a short one",
                        "[12]\r\nTitle=Caf\xE9 cr\xE8me \xA0 and a long tail of words\r\n"
                        "Extra1=More words again\r\n[13]\r\nTitle=Br\xFC\r\n",
                        {QString::fromUtf8("12=Caf\xC3\xA9 cr\xC3\xA8me \xC2\xA0 and a long tail "
                                           "of words"),
                         QString::fromUtf8("13=Br\xC3\xBC")}},
        TitledCatalogue{
            "UTF-8, marked, with a stray byte, between plain sections",
            "\xEF\xBB\xBF[1]\r\nTitle=Plain one\r\n"
            "[2]\r\nTitle=Cr\xC3\xA8me \xE9t\xC3\xA9 \xE2\x82\xAC\r\n[3]\r\nTitle=Short\r\n",
            {"1=Plain one", QString::fromUtf8("2=Cr\xC3\xA8me \xC3\xA9t\xC3\xA9 \xE2\x82\xAC"),
             "3=Short"}},
        TitledCatalogue{"an escaped key, a quoted value",
                        "[14]\r\nTi%74le=\"  Quoted  \"\r\n",
                        {"14=  Quoted  "}},
        TitledCatalogue{"a header after a blank of the code page, a name that is not its key",
                        "\xA0[15]\r\nTitle=After a blank\r\n[ Promo A ]\r\nTitle=Named\r\n",
                        {"15=After a blank", "Promo A=Named"}},
        TitledCatalogue{"numbers out of order, by value, leading zeros first",
                        "[42]\r\nTitle=b\r\n[9999999999]\r\nTitle=c\r\n[042]\r\nTitle=a\r\n"
                        "[7]\r\nTitle=d\r\n[Jingle]\r\nTitle=e\r\n[12345678901]\r\nTitle=f\r\n",
                        {"7=d", "042=a", "42=b", "9999999999=c", "12345678901=f", "Jingle=e"}},
        TitledCatalogue{"a section of a name that came before",
                        "[16]\r\nTitle=First\r\n[17]\r\nTitle=Other\r\n[16]\r\nTitle=Shadowed\r\n",
                        {"16=First", "17=Other"}}));

} // namespace
