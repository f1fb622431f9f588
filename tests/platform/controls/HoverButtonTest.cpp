/*
 * Checks uHoverButton as a shown widget: left clicks raise Click, Return in a dialog reaches the
 * button set as default, enter and leave events drive IsHovered, and the style and picture setters
 * read back. Each test builds its widgets on the stack, shows them and counts Click with a
 * QSignalSpy after simulated input.
 */
#include "TestEnvironment.h"
#include "uHoverButton.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The count stays at 1 after the two later clicks: a disabled button raises nothing, and a right
// click is not a click.
TEST(HoverButton, MouseClickRaisesClickOnceAndOnlyWhileEnabled) {
    uHoverButton button;
    button.SetCaption(QStringLiteral("OK"));
    button.resize(80, 25);
    button.show();
    EXPECT_EQ(button.Caption(), QStringLiteral("OK"));
    QSignalSpy clicks(&button, &uHoverButton::Click);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 1) << "only the left button clicks";
}

// Focus is in the line edit, not on either button, so Return must reach ok through the dialog's
// default button; other, laid out before it, must stay unclicked.
TEST(HoverButton, EnterPressesTheDefaultButtonOfItsDialog) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new QLineEdit(&dialog);
    auto* other = new uHoverButton(&dialog);
    auto* ok = new uHoverButton(&dialog);
    other->SetCaption(QStringLiteral("Other"));
    ok->SetCaption(QStringLiteral("OK"));
    for (QWidget* widget :
         {static_cast<QWidget*>(box), static_cast<QWidget*>(other), static_cast<QWidget*>(ok)})
        layout->addWidget(widget);
    ok->setDefault(true);
    dialog.show();
    // Key events go to the active window, so the dialog is made active before Return is sent.
    QApplication::setActiveWindow(&dialog);
    box->setFocus();
    QSignalSpy okClicks(ok, &uHoverButton::Click);
    QSignalSpy otherClicks(other, &uHoverButton::Click);

    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(okClicks.count(), 1);
    EXPECT_EQ(otherClicks.count(), 0);
}

TEST(HoverButton, LightsWhileThePointerIsOverItAndNotOnceDisabled) {
    uHoverButton button;
    button.resize(80, 25);
    button.show();
    const QPointF inside(10, 10);
    // The enter event is sent straight to the button instead of moving a real pointer, so the
    // hover state follows these events alone.
    QEnterEvent enter(inside, button.mapToGlobal(inside), button.mapToGlobal(inside));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHovered());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHovered());

    // Hover is entered again, and disabling alone must then clear IsHovered, with no Leave event
    // sent.
    QApplication::sendEvent(&button, &enter);
    button.setEnabled(false);
    EXPECT_FALSE(button.IsHovered());
}

TEST(HoverButton, StylePropertiesAndPicture) {
    uHoverButton button;
    EXPECT_FALSE(button.AlternativeStyle());
    button.SetAlternativeStyle(true);
    EXPECT_TRUE(button.AlternativeStyle());
    button.SetBackColour(65535);
    EXPECT_EQ(button.BackColour(), 65535u);

    QPixmap picture(16, 12);
    picture.fill(Qt::red);
    // A picture sets iconSize to the pixmap's own 16 by 12, and the caption stays empty.
    button.SetPicture(picture);
    EXPECT_EQ(button.Picture().size(), QSize(16, 12));
    EXPECT_EQ(button.iconSize(), QSize(16, 12));
    EXPECT_TRUE(button.Caption().isEmpty());
}

} // namespace
