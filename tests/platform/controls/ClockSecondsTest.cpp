#include "ClockSeconds.h"
#include "ClockGlyphs.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A face far taller than its text, as the main window's strip is.
const QSize kTallFace(120, 90);
const ClockSeconds::Look kTallLook{kTallFace, QColor(40, 40, 40), QColor(250, 250, 250),
                                   QImage::Format_RGB32};

QFont secondsFont() {
    QFont font;
    font.setBold(true);
    return font;
}

QString timeAtSecond(int second) {
    return QStringLiteral("10:41:%1").arg(second, 2, 10, QLatin1Char('0'));
}

// The face as a full paint draws it at the second.
QImage paintedFace(const ClockGlyphs& glyphs, int second) {
    QImage face(kTallFace, kTallLook.Format);
    face.fill(kTallLook.Face);
    QPainter painter(&face);
    painter.setPen(kTallLook.Text);
    glyphs.Draw(painter, QRect(QPoint(0, 0), kTallFace), timeAtSecond(second));
    return face;
}

// Copying a second into the face painted at another gives the face painted at that second,
// whatever second it follows, although only the part the seconds change is copied.
TEST(ClockSeconds, CopyingASecondOverAnotherShowsWhatAPaintShows) {
    const ClockGlyphs glyphs(secondsFont());
    ASSERT_TRUE(glyphs.FixedPlaces());
    ClockSeconds seconds;
    ASSERT_TRUE(seconds.Draw(kTallLook, glyphs, timeAtSecond(0)));
    struct Step {
        int from;
        int to;
    };
    for (const Step step : {Step{0, 1}, Step{9, 10}, Step{18, 11}, Step{59, 0}, Step{0, 59},
                            Step{37, 48}, Step{44, 44}}) {
        SCOPED_TRACE(testing::Message() << step.from << " to " << step.to);
        QImage face = paintedFace(glyphs, step.from);
        ASSERT_TRUE(seconds.Copy(step.to, face, seconds.Area().topLeft()));
        EXPECT_EQ(face, paintedFace(glyphs, step.to));
    }
}

// Only the rows and columns a second's digits reach are sent to the screen each second, not
// the whole height of the face.
TEST(ClockSeconds, AreaHoldsOnlyWhatTheSecondsChange) {
    const ClockGlyphs glyphs(secondsFont());
    ClockSeconds seconds;
    ASSERT_TRUE(seconds.Draw(kTallLook, glyphs, timeAtSecond(0)));
    const QFontMetrics metrics(secondsFont());
    const QRect area = seconds.Area();
    EXPECT_LE(area.height(), metrics.height());
    EXPECT_LE(area.width(), metrics.horizontalAdvance(QStringLiteral("00")) + 2);
    EXPECT_GE(area.left(), kTallFace.width() / 2) << "the hours and minutes stay out";

    // Every pixel outside the area is the same at every second.
    const QImage first = paintedFace(glyphs, 0);
    for (int second = 1; second < 60; ++second) {
        QImage face = paintedFace(glyphs, second);
        QPainter(&face).drawImage(area.topLeft(), first.copy(area));
        EXPECT_EQ(face, first) << second;
    }
}

} // namespace
