// The packing progress window: bars kept within 0..100, and Cancel a flag that leaves it open.
#include "frmZipStatus.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ZipStatus, ProgressIsLimitedToWholeBars) {
    frmZipStatus window;
    EXPECT_EQ(window.windowTitle(), "Zipping - ");
    const struct {
        std::int16_t percent;
        int shown;
    } cases[] = {{150, 100}, {-5, 0}, {42, 42}, {100, 100}, {0, 0}, {-32768, 0}, {32767, 100}};
    for (const auto& c : cases) {
        window.SetMinorProgress(c.percent);
        window.SetMajorProgress(std::int16_t(100 - c.shown));
        EXPECT_EQ(window.prgMinor->value(), c.shown) << c.percent;
        EXPECT_EQ(window.prgMajor->value(), 100 - c.shown) << c.percent;
    }
}

TEST(ZipStatus, CancelAsksTheJobToStopAndTheWindowStays) {
    frmZipStatus window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.CancelOption());
    QSignalSpy pressed(&window, &frmZipStatus::CancelPressed);
    QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
    QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
    EXPECT_TRUE(window.CancelOption());
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_TRUE(window.isVisible());

    QTest::keyClick(&window, Qt::Key_Escape); // Esc is Cancel too, not a close
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(pressed.count(), 3);

    window.hide(); // the job closes it: the next showing starts without the flag
    EXPECT_FALSE(window.CancelOption());
}

} // namespace
