#pragma once

#include <QString>

class QWidget;

#include <functional>
#include <optional>

// The one way the system shows a message box. Tests replace the presenter to read
// the text and give the answer, so no dialog ever blocks a test.
namespace MessageBox {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct Request {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    // The button that Enter presses; none means the first button.
    std::optional<Answer> defaultButton;
};

using Presenter = std::function<Answer(const Request&)>;

// An empty title means the program's title.
Answer show(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
            const QString& title = QString(), std::optional<Answer> defaultButton = {});

// A person's answer; nothing when nobody was there to give one (the program is ending, before
// the box or while it was open). For a question whose No or Cancel throws away what a person
// made: the answer the end gives a box is nobody's.
std::optional<Answer> ask(const QString& text, Buttons buttons, Icon icon = Icon::Question,
                          const QString& title = QString(),
                          std::optional<Answer> defaultButton = {});

// The end's own last word to the person who asked for the end (what it could not write where it
// belongs): shown though the end has begun, while every other box asked meanwhile, by what was
// queued before the end, still is not.
void showAtTheEnd(const QString& text, Icon icon);

// The window a box or dialog that the program opens belongs to: the one in front, else the
// program's main window, so that the box opens over the program and stays with it.
QWidget* OwnerWindow();

// Installs a presenter and gives back the one it replaces; an empty one restores the dialog.
Presenter setPresenter(Presenter presenter);

// While one lives nobody is there to answer (the program is ending): a box is not shown but
// answered at once as closing it answers (Cancel, else No, else OK), and its text goes to the
// debug log; so is a box that was open when the first one began, once the end closes it. What
// would refuse something until a person had read why gives way instead.
class Unattended {
public:
    Unattended();
    ~Unattended();
    Unattended(const Unattended&) = delete;
    Unattended& operator=(const Unattended&) = delete;
};
bool IsUnattended();

} // namespace MessageBox
