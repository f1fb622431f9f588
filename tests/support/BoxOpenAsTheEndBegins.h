#pragma once

#include "MessageBox.h"

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <optional>

// The program begins to end while a box is on screen, as its unload does: a moment after this is
// made (once the box shown next is open), nobody is there to answer any more, and the box then
// on screen is closed. It lasts as long as this does.
class BoxOpenAsTheEndBegins {
public:
    explicit BoxOpenAsTheEndBegins(int afterMs = 0) {
        QTimer::singleShot(afterMs, &m_context, [this] {
            m_ending.emplace();
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
    }
    BoxOpenAsTheEndBegins(const BoxOpenAsTheEndBegins&) = delete;
    BoxOpenAsTheEndBegins& operator=(const BoxOpenAsTheEndBegins&) = delete;

    bool began() const { return m_ending.has_value(); }

private:
    QObject m_context;
    std::optional<MessageBox::Unattended> m_ending;
};
