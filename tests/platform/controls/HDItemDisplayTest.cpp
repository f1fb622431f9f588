/*
 * Checks uHDItem, a display of one store item, against FakeItem, a stub item whose reference,
 * title and two lengths each test chooses. The parameterised cases run each item through SetItem
 * and compare the Lines() produced: reference, trimmed title and length as minutes and seconds.
 * Other tests check that the display clears when given null or an empty reference. They also check
 * that the picture area exists only while picture display is on.
 */
#include "TestEnvironment.h"
#include "uHDItem.h"

#include <gtest/gtest.h>

namespace {

// A cart with a reference, title and lengths of the test's choosing.
class FakeItem : public IHDItem {
public:
    // The audio length and play length are held apart, so a case can give a negative audio length
    // with a zero play length.
    FakeItem(QString reference, QString title, float audioLength, float playLength)
        : m_reference(std::move(reference)), m_title(std::move(title)), m_audioLength(audioLength),
          m_playLength(playLength) {}

    QString Reference() const override { return m_reference; }
    QString Title() const override { return m_title; }
    void SetTitle(const QString& title) override { m_title = title; }
    // The remaining overrides store nothing: getters return empty, zero or false, and setters
    // discard their arguments.
    QString ExtraText(int) const override { return {}; }
    void SetExtraText(int, const QString&) override {}
    QString FileName() const override { return {}; }
    float AudioLength() const override { return m_audioLength; }
    float TotalLength() const override { return m_playLength; }
    float GetLength() const override { return m_playLength; }
    float Length() const override { return m_playLength; }
    float StartPoint() const override { return 0; }
    float EndPoint() const override { return m_playLength; }
    float IntroEnd() const override { return 0; }
    float ExtroPoint() const override { return m_playLength; }
    int EndType() const override { return 0; }
    QString LinkedCarts() const override { return {}; }
    float TimeStretchRatio() const override { return 0; }
    void SetTimeStretchRatio(float) override {}
    SDDateTime TimeStamp() const override { return {}; }
    QString ItemStartCommand() const override { return {}; }
    bool HardwareAction(int, HDItemAction&) const override { return false; }
    float RealValue(int) const override { return 0; }
    void SetColours(quint32, quint32) override {}
    QString Serialisation() const override { return {}; }
    bool MarkExported(const QString&, int) override { return false; }

private:
    QString m_reference;
    QString m_title;
    float m_audioLength;
    float m_playLength;
};

// expected holds the three lines uHDItem should produce, or is empty when it should show nothing.
struct LineCase {
    const char* reference;
    const char* title;
    float audioLength;
    float playLength;
    QStringList expected;
};

class HDItemLines : public testing::TestWithParam<LineCase> {};

TEST_P(HDItemLines, ShowReferenceTitleAndLength) {
    const LineCase& c = GetParam();
    uHDItem display;
    display.SetItem(std::make_shared<FakeItem>(c.reference, c.title, c.audioLength, c.playLength));
    EXPECT_EQ(display.Lines(), c.expected);
}

// Traces: the title " Morning Jingle " is trimmed, and 95.4 s shows as 1:35. 0.4 s shows as 0:00.
// 3600 s stays in minutes as 60:00 rather than rolling into hours. A negative audio length shows
// as --:--. An empty reference produces no lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, HDItemLines,
    testing::Values(
        LineCase{"01234", " Morning Jingle ", 95.4f, 95.4f, {"01234", "Morning Jingle", "1:35"}},
        LineCase{"7", "Short", 0.4f, 0.4f, {"7", "Short", "0:00"}},
        LineCase{"8", "Hour", 3600.0f, 3599.6f, {"8", "Hour", "60:00"}},
        LineCase{"9", "Missing file", -1.0f, 0.0f, {"9", "Missing file", "--:--"}},
        // the store's way of saying there is no item
        LineCase{"", "Ignored", 10.0f, 10.0f, {}}));

// A display starts without an item, and setting null after an item must clear both the item and
// its lines.
TEST(HDItemDisplay, ShowsNothingWithoutAnItem) {
    uHDItem display;
    EXPECT_EQ(display.Item(), nullptr);
    EXPECT_TRUE(display.Lines().isEmpty());

    auto item = std::make_shared<FakeItem>(QStringLiteral("5"), QStringLiteral("Five"), 5, 5);
    display.SetItem(item);
    EXPECT_EQ(display.Item(), item);
    display.SetItem(nullptr);
    EXPECT_EQ(display.Item(), nullptr);
    EXPECT_TRUE(display.Lines().isEmpty());
}

// In a 240×48 display the picture rectangle is empty while picture display is off. While it is on,
// the rectangle must be a square inside the widget's rectangle.
TEST(HDItemDisplay, PictureTakesRoomOnlyWhileSwitchedOn) {
    uHDItem display;
    display.resize(240, 48);
    EXPECT_FALSE(display.PictureDisplay());
    EXPECT_TRUE(display.PictureRect().isEmpty());

    display.SetPictureDisplay(true);
    EXPECT_TRUE(display.PictureDisplay());
    const QRect picture = display.PictureRect();
    EXPECT_FALSE(picture.isEmpty());
    EXPECT_TRUE(display.rect().contains(picture));
    EXPECT_EQ(picture.width(), picture.height());

    display.SetPictureDisplay(false);
    EXPECT_TRUE(display.PictureRect().isEmpty());
}

} // namespace
