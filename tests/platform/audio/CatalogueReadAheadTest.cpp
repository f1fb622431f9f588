#include "CatalogueReadAhead.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace {

const QByteArray kTwoCartsAndStore = "[Store]\r\nHighestCart=500\r\n[0100]\r\nTitle=Jingle\r\n"
                                     "[0101]\r\nTitle=Ident\r\n";

QString readAheadPath() {
    return TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
}

CatalogueText textReadPlainly(WatchedFile file) {
    const std::optional<QByteArray> bytes = file.Read();
    CatalogueText read{std::move(file), bytes.has_value(), IniText(), {}};
    read.Text.Load(bytes.value_or(QByteArray()));
    read.Settings.insert(QStringLiteral("highestcart"), QStringLiteral("500"));
    return read;
}

// A listing step held until the test lets it go, so that what is asked meanwhile is asked
// while the read's thread still reads the text.
class HeldListing {
public:
    CatalogueReadAhead::ListCarts Step() {
        return [this](const IniText& text) {
            m_begun.set_value();
            m_go.get_future().wait();
            std::vector<CartListing> carts;
            text.ForEachSectionValue(u"Title", [&](const QString& name, const QString& title) {
                carts.push_back({name, title});
            });
            return carts;
        };
    }
    void WaitUntilBegun() { m_begun.get_future().wait(); }
    void Go() { m_go.set_value(); }

private:
    std::promise<void> m_begun;
    std::promise<void> m_go;
};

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
    HeldListing listing;
    std::atomic<int> told = 0;
    CatalogueReadAhead read(readAheadFile(), &textReadPlainly, listing.Step());
    read.WhenListed([&] { ++told; });
    listing.WaitUntilBegun();

    const CatalogueText* text = read.TextHeld();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(read.Listed());
    EXPECT_EQ(text->Text.Find("0101")->Values.value(0).second, "Ident");
    EXPECT_EQ(text->Settings.value("highestcart"), "500");
    EXPECT_EQ(told, 0);

    listing.Go();
    const CatalogueContents contents = read.Take();
    EXPECT_TRUE(read.Listed());
    EXPECT_EQ(told, 1);
    ASSERT_EQ(contents.Carts.size(), 3u) << "the store's section is the caller's to leave out";
    EXPECT_EQ(contents.Carts[2].Title, "Ident");
    EXPECT_EQ(contents.Read.Text.Bytes(), kTwoCartsAndStore);
    int toldLate = 0;
    read.WhenListed([&] { ++toldLate; });
    EXPECT_EQ(toldLate, 1) << "told at once once listed";
}

TEST(CatalogueReadAhead, AFileChangedAfterItsTextWasReadIsNotAnsweredFrom) {
    TestFiles::write(readAheadPath(), kTwoCartsAndStore);
    TestFiles::waitUntilSettled(readAheadPath());
    HeldListing listing;
    CatalogueReadAhead read(readAheadFile(), &textReadPlainly, listing.Step());
    listing.WaitUntilBegun();
    TestFiles::write(readAheadPath(), QByteArray(kTwoCartsAndStore).replace("Ident", "Sweeper"));
    EXPECT_EQ(read.TextHeld(), nullptr);
    listing.Go();
    EXPECT_EQ(read.Take().Carts.size(), 3u);
}

TEST(CatalogueReadAhead, AReadThatFailsFailsBothWaits) {
    CatalogueReadAhead read(
        WatchedFile(readAheadPath(), {}),
        [](WatchedFile) -> CatalogueText { throw std::runtime_error("no memory"); },
        [](const IniText&) { return std::vector<CartListing>(); });
    EXPECT_THROW(read.TextHeld(), std::runtime_error);
    EXPECT_THROW(read.Take(), std::runtime_error);
}

} // namespace
