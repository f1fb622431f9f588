#pragma once

#include "MessageBox.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <optional>

// The program begins to end while a box is on screen, as its unload does: as soon as the next
// box is open, nobody is there to answer any more, and that box is closed. The end lasts as long
// as this does.
class BoxOpenAsTheEndBegins {
public:
    BoxOpenAsTheEndBegins() {
        m_watch.setInterval(kLookEveryMs);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            m_watch.stop();
            m_ending.emplace();
            box->close();
        });
        m_watch.start();
    }
    BoxOpenAsTheEndBegins(const BoxOpenAsTheEndBegins&) = delete;
    BoxOpenAsTheEndBegins& operator=(const BoxOpenAsTheEndBegins&) = delete;

    bool began() const { return m_ending.has_value(); }

private:
    static constexpr int kLookEveryMs = 10;
    QTimer m_watch;
    std::optional<MessageBox::Unattended> m_ending;
};
