#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class QLineEdit;

// What the dialogs' text boxes do beyond plain typing: each selects its whole text when it gets
// the focus, drops the typed characters its filter refuses, and may have something done when it
// gets or loses the focus.
class cEditBoxBehaviour : public QObject {
    Q_OBJECT
public:
    // True keeps the typed character. Editing and movement keys always pass.
    using KeyFilter = std::function<bool(QChar)>;
    using FocusAction = std::function<void()>;

    explicit cEditBoxBehaviour(QObject* parent = nullptr);

    void Watch(QLineEdit* box, KeyFilter filter = {}, FocusAction gotFocus = {},
               FocusAction lostFocus = {});

    // The numeric key filter of the program's number boxes.
    static bool NumberKey(QChar character);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Box {
        KeyFilter filter;
        FocusAction gotFocus;
        FocusAction lostFocus;
    };
    QHash<QObject*, Box> m_boxes;
};
