#include "MessageBox.h"

#include "IGeneralUtility.h"
#include "LogSink.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace MessageBox {
namespace {

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton qtButton(Answer answer) {
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// The first button unless the request names another, as the system's own boxes do.
Answer defaultOf(const Request& request) {
    if (request.defaultButton)
        return *request.defaultButton;
    switch (request.buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::Ok:
    case Buttons::OkCancel:
        break;
    }
    return Answer::Ok;
}

Answer showDialog(const Request& request) {
    QMessageBox box(qtIcon(request.icon), request.title, request.text, qtButtons(request.buttons),
                    OwnerWindow());
    box.setDefaultButton(qtButton(defaultOf(request)));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

Presenter& currentPresenter() {
    static Presenter presenter;
    return presenter;
}

int& unattendedCount() {
    static int count = 0;
    return count;
}

// What closing the box answers.
Answer closedAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::Ok:
        break;
    }
    return Answer::Ok;
}

Answer present(const QString& text, Buttons buttons, Icon icon, const QString& title,
               std::optional<Answer> defaultButton) {
    Request request{text, title, buttons, icon, defaultButton};
    if (request.title.isEmpty())
        request.title = IGeneralUtility::GetApplication().title;
    const Presenter& presenter = currentPresenter();
    return presenter ? presenter(request) : showDialog(request);
}

} // namespace

// Right after a dialog closes, and until the window system hands the focus back, the active
// window is the closed dialog or none: a box over it would open hidden or in the middle of the
// screen, apart from the program. A modal dialog that is open takes the box even before it is
// made active.
QWidget* OwnerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    }
    return nullptr;
}

Answer show(const QString& text, Buttons buttons, Icon icon, const QString& title,
            std::optional<Answer> defaultButton) {
    if (IsUnattended()) {
        LogSink::Write(QStringLiteral("Not shown, nobody is there to answer: ") + text);
        return closedAnswer(buttons);
    }
    const Answer answer = present(text, buttons, icon, title, defaultButton);
    // The end began while it was open, and closed it: whatever that answered, nobody did.
    if (IsUnattended()) {
        LogSink::Write(QStringLiteral("Closed unanswered as the program ends: ") + text);
        return closedAnswer(buttons);
    }
    return answer;
}

std::optional<Answer> ask(const QString& text, Buttons buttons, Icon icon, const QString& title,
                          std::optional<Answer> defaultButton) {
    const Answer answer = show(text, buttons, icon, title, defaultButton);
    return IsUnattended() ? std::nullopt : std::make_optional(answer);
}

void showAtTheEnd(const QString& text, Icon icon) {
    present(text, Buttons::Ok, icon, QString(), std::nullopt);
}

Unattended::Unattended() {
    ++unattendedCount();
}

Unattended::~Unattended() {
    --unattendedCount();
}

bool IsUnattended() {
    return unattendedCount() > 0;
}

Presenter setPresenter(Presenter presenter) {
    Presenter previous = std::move(currentPresenter());
    currentPresenter() = std::move(presenter);
    return previous;
}

} // namespace MessageBox
