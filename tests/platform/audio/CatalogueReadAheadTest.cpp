/*
 * Tests the read-ahead of the catalogue file, which reads the file's text through a given reader
 * and then lists its carts through a given listing step. HeldCatalogueListing or HeldStep holds
 * one of those stages, so the test can look at the state in between. TextHeld answers from the
 * text while the listing is held, unless the file changed after it was read. WhenTextRead and
 * WhenListed call back once, or at once when asked late. Take waits for the listing, and a reader
 * that throws fails TextHeld, Take and the text's wait alike.
 */
#include "CatalogueReadAhead.h"
#include "HeldCatalogueListing.h"
#include "HeldStep.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

namespace {

// A Store section and two carts, 0100 and 0101; the tests look up 0101's Title and expect two
// listed carts.
const QByteArray kTwoCartsAndStore = "[Store]\r\nHighestCart=500\r\n[0100]\r\nTitle=Jingle\r\n"
                                     "[0101]\r\nTitle=Ident\r\n";

QString readAheadPath() {
    return TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
}

// Loads whatever bytes the file gives into an IniText, or nothing when the read fails, with the
// second field saying whether it succeeded. The highestcart setting is set here, not parsed, so
// the later check of it shows that the read-ahead hands on what its reader returned.
CatalogueText textReadPlainly(WatchedFile file) {
    const std::optional<QByteArray> bytes = file.Read();
    CatalogueText read{std::move(file), bytes.has_value(), IniText(), {}};
    read.Text.Load(bytes.value_or(QByteArray()));
    read.Settings.insert(QStringLiteral("highestcart"), QStringLiteral("500"));
    return read;
}

WatchedFile readAheadFile() {
    return WatchedFile(readAheadPath(), [](const QString& path) -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
}

TEST(CatalogueReadAhead, AnswersFromTheTextWhileTheCartsAreStillListed) {
    TestFiles::write(readAheadPath(), kTwoCartsAndStore);
    TestFiles::waitUntilSettled(readAheadPath());
    HeldCatalogueListing listing;
    std::atomic<int> told = 0;
    CatalogueReadAhead read(readAheadFile(), &textReadPlainly, listing.Step());
    read.WhenListed([&] { ++told; });
    // The listing step takes the text it lists, so once it is held the text has been read and
    // TextHeld has something to answer with.
    listing.WaitUntilHeld();

    const CatalogueText* text = read.TextHeld();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(read.Listed());
    // The first key of section 0101, its Title.
    EXPECT_EQ(text->Text.Find("0101")->Values.value(0).second, "Ident");
    EXPECT_EQ(text->Settings.value("highestcart"), "500");
    EXPECT_EQ(told, 0);

    listing.Go();
    const CatalogueContents contents = read.Take();
    EXPECT_TRUE(read.Listed());
    EXPECT_EQ(told, 1);
    ASSERT_EQ(contents.Carts.size(), 2u);
    EXPECT_EQ(contents.Carts[1].Title, "Ident");
    EXPECT_EQ(contents.Read.Text.Bytes(), kTwoCartsAndStore);
    int toldLate = 0;
    // Once listed, a new WhenListed is called on this thread before it returns, so a plain int is
    // enough.
    read.WhenListed([&] { ++toldLate; });
    EXPECT_EQ(toldLate, 1) << "told at once once listed";
}

TEST(CatalogueReadAhead, AFileChangedAfterItsTextWasReadIsNotAnsweredFrom) {
    TestFiles::write(readAheadPath(), kTwoCartsAndStore);
    TestFiles::waitUntilSettled(readAheadPath());
    HeldCatalogueListing listing;
    CatalogueReadAhead read(readAheadFile(), &textReadPlainly, listing.Step());
    listing.WaitUntilHeld();
    // Rewritten while the listing is held: TextHeld gives null, yet Take still lists the two carts
    // the new text also has.
    TestFiles::write(readAheadPath(), QByteArray(kTwoCartsAndStore).replace("Ident", "Sweeper"));
    EXPECT_EQ(read.TextHeld(), nullptr);
    listing.Go();
    EXPECT_EQ(read.Take().Carts.size(), 2u);
}

// Who waits for the text to be read is told once, on the read's thread, and at once when it
// comes later.
TEST(CatalogueReadAhead, TellsWhenItsTextIsRead) {
    TestFiles::write(readAheadPath(), kTwoCartsAndStore);
    TestFiles::waitUntilSettled(readAheadPath());
    const HeldStep reading;
    HeldCatalogueListing listing;
    CatalogueReadAhead read(
        readAheadFile(),
        [reading](WatchedFile file) {
            reading.Pass();
            return textReadPlainly(std::move(file));
        },
        listing.Step());
    std::promise<void> toldPromise;
    std::future<void> told = toldPromise.get_future();
    std::atomic<int> tellings = 0;
    read.WhenTextRead([&] {
        // A std::promise throws if set twice, so only the first call sets it; the counter still
        // catches a second call.
        if (++tellings == 1)
            toldPromise.set_value();
    });
    reading.WaitUntilHeld();
    EXPECT_FALSE(read.TextRead());
    EXPECT_EQ(tellings, 0);

    reading.Go();
    // Bounded, so a callback that never comes fails the test instead of hanging it.
    ASSERT_EQ(told.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(read.TextRead());
    EXPECT_FALSE(read.Listed()) << "told before the carts are listed";
    int toldLate = 0;
    read.WhenTextRead([&] { ++toldLate; });
    EXPECT_EQ(toldLate, 1);
    listing.Go();
    read.Take();
    // The listing does not call the early WhenTextRead again.
    EXPECT_EQ(tellings, 1);
}

// A failed read tells who waits for its text as well: nothing waits for ever.
TEST(CatalogueReadAhead, AReadThatFailsFailsBothWaits) {
    CatalogueReadAhead read(
        WatchedFile(readAheadPath(), {}),
        [](WatchedFile) -> CatalogueText { throw std::runtime_error("no memory"); },
        [](const IniText&) { return std::vector<CartListing>(); });
    // The reader's exception comes out of each wait in turn, from TextHeld and again from Take.
    EXPECT_THROW(read.TextHeld(), std::runtime_error);
    EXPECT_THROW(read.Take(), std::runtime_error);
    // A failed read still counts as read, so a WhenTextRead added now is called at once.
    EXPECT_TRUE(read.TextRead());
    int told = 0;
    read.WhenTextRead([&] { ++told; });
    EXPECT_EQ(told, 1);
}

} // namespace
