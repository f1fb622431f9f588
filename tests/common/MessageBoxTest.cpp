#include "MessageBox.h"
#include "BoxOpenAsTheEndBegins.h"
#include "ModalDriver.h"
#include "ReportedLines.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Shows a real box and tells which window it opened over.
class MessageBoxOwner : public testing::Test {
protected:
    void SetUp() override {
        m_main.show();
        m_main.activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override { MessageBox::setPresenter(m_previous); }

    QWidget* shownOver() {
        QWidget* owner = nullptr;
        ModalDriver<QMessageBox> driver([&owner](QMessageBox* box) {
            owner = box->parentWidget();
            box->accept();
        });
        MessageBox::show(QStringLiteral("The settings were not saved"));
        EXPECT_TRUE(driver.seen);
        return owner;
    }

    QMainWindow m_main;
    MessageBox::Presenter m_previous = MessageBox::setPresenter({});
};

// A save runs after its dialog has closed, before the window system has made another window
// active: the closed dialog may still count as the active window (it closed before it was made
// active), or no window does. The box about the save must open over the program either way.
class MessageBoxAfterADialog : public MessageBoxOwner, public testing::WithParamInterface<bool> {};

TEST_P(MessageBoxAfterADialog, OpensOverTheMainWindow) {
    const bool madeActive = GetParam();
    QDialog dialog(&m_main);
    QTimer::singleShot(0, &dialog, [&dialog, madeActive] {
        if (madeActive) {
            dialog.activateWindow();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), &dialog);
        }
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(shownOver(), &m_main);
}

INSTANTIATE_TEST_SUITE_P(ClosedBeforeOrAfterItWasMadeActive, MessageBoxAfterADialog,
                         testing::Bool());

TEST_F(MessageBoxOwner, ABoxFromAnOpenDialogOpensOverIt) {
    QDialog dialog(&m_main);
    QWidget* owner = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        owner = shownOver();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(owner, &dialog);
}

// The program begins to end while a box is on screen, as its unload does: nobody is there to
// answer from then on, and the box is closed (NestedEvents). It answers as a box shown after the
// end began answers (as closing it answers), nobody's answer for whoever asked, and its text goes
// to the debug log.
struct OpenAtTheEnd {
    MessageBox::Buttons buttons;
    MessageBox::Answer closed;
};

class MessageBoxOpenAtTheEnd : public MessageBoxOwner,
                               public testing::WithParamInterface<OpenAtTheEnd> {};

TEST_P(MessageBoxOpenAtTheEnd, AnswersAsOneShownAfterTheEndBeganAndIsLogged) {
    const BoxOpenAsTheEndBegins ending;
    const ReportedLines reported;
    const QString question = QStringLiteral("Do you want to keep the recording for cart 0050?");
    EXPECT_EQ(MessageBox::ask(question, GetParam().buttons), std::nullopt);
    EXPECT_TRUE(reported.text().contains("Closed unanswered as the program ends: " + question))
        << reported.text().toStdString();

    // One shown after it, to compare.
    ASSERT_TRUE(ending.began());
    EXPECT_EQ(MessageBox::show(question, GetParam().buttons), GetParam().closed);
    EXPECT_TRUE(reported.text().contains("Not shown, nobody is there to answer: " + question));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageBoxOpenAtTheEnd,
    testing::Values(OpenAtTheEnd{MessageBox::Buttons::YesNo, MessageBox::Answer::No},
                    OpenAtTheEnd{MessageBox::Buttons::YesNoCancel, MessageBox::Answer::Cancel},
                    OpenAtTheEnd{MessageBox::Buttons::OkCancel, MessageBox::Answer::Cancel},
                    OpenAtTheEnd{MessageBox::Buttons::Ok, MessageBox::Answer::Ok}));

// The end's own last box is shown to the person who asked for the end; a box that something
// queued before the end asks while it is open (its loop runs what was queued) is not.
TEST(MessageBoxAtTheEnd, ShowsItsOwnBoxAndNoOtherAskedWhileItIsOpen) {
    const ReportedLines reported;
    const QString queued = QStringLiteral("The serial port could not be opened.");
    const QString summary = QStringLiteral("3 as-run records could not be written where they "
                                           "belong.");
    QStringList presented;
    std::optional<MessageBox::Answer> queuedAnswer;
    const MessageBox::Presenter previous =
        MessageBox::setPresenter([&](const MessageBox::Request& request) {
            presented << request.text;
            if (!queuedAnswer)
                queuedAnswer = MessageBox::show(queued, MessageBox::Buttons::YesNo);
            return MessageBox::Answer::Ok;
        });
    {
        const MessageBox::Unattended ending;
        MessageBox::showAtTheEnd(summary, MessageBox::Icon::Exclamation);
    }
    MessageBox::setPresenter(previous);
    EXPECT_EQ(presented, QStringList{summary});
    EXPECT_EQ(queuedAnswer, MessageBox::Answer::No);
    EXPECT_TRUE(reported.text().contains("Not shown, nobody is there to answer: " + queued))
        << reported.text().toStdString();
}

} // namespace
