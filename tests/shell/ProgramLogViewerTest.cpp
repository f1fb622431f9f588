// The built network program on an X display of the test's own: View > View Log > 1 opens the
// advert log viewer on split 1's log of tomorrow, and Escape closes it.
#include "ProgramOnDisplay.h"

#include <QLocale>

namespace {

// Dark pixels, as the text of list rows leaves them.
int darkPixels(const QImage& picture) {
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 80)
                ++dark;
        }
    }
    return dark;
}

class ProgramLogViewer : public ProgramOnDisplay {
protected:
    ProgramLogViewer() : ProgramOnDisplay(41) {}
};

TEST_F(ProgramLogViewer, ViewLogOneShowsTomorrowsLogOfSplitOne) {
    ASSERT_TRUE(program.makeProfile(NetworkProgramUnderTest::shortDemo("Viewer")));
    program.start();
    ASSERT_FALSE(focusedMainWindow().isEmpty());

    // The demo's logs are dated from today, as the program's clock reads it.
    const QString title = "View Advert Log : " +
                          QLocale().toString(QDate::currentDate().addDays(1), QLocale::LongFormat);
    ASSERT_TRUE(display.Key("alt+v"));
    ASSERT_TRUE(display.Key("v"));
    ASSERT_TRUE(display.Key("1"));
    const QString viewer = display.WaitForWindowStartingWith(title, 20000);
    ASSERT_FALSE(viewer.isEmpty()) << "no window titled " << title.toStdString();

    // The list below the navigation strip holds tomorrow's rows.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return darkPixels(display.Picture(viewer).copy(16, 90, 540, 400)) > 500; }, 10000))
        << "the viewer's list is empty";

    ASSERT_TRUE(display.Focus(viewer));
    ASSERT_TRUE(display.Key("Escape"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return display.WaitForWindowStartingWith(title, 0).isEmpty(); }, 10000))
        << "Escape did not close the viewer";
    EXPECT_TRUE(program.running());
}

} // namespace
