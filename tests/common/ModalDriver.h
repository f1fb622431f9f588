#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the first visible window of type T once it shows, from inside its modal wait. A
// window that never shows, or never closes, is closed by a guard so the test fails instead of
// hanging.
template <typename T> class ModalDriver {
public:
    explicit ModalDriver(std::function<void(T*)> action) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this, action] {
            if (T* window = find()) {
                m_poll.stop();
                seen = true;
                action(window);
            }
        });
        m_poll.start();
        m_guard.setSingleShot(true);
        QObject::connect(&m_guard, &QTimer::timeout, [this] {
            if (T* window = find())
                window->hide();
        });
        m_guard.start(20000);
    }
    bool seen = false;

private:
    static T* find() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<T*>(w); window && window->isVisible())
                return window;
        }
        return nullptr;
    }

    QTimer m_poll;
    QTimer m_guard;
};
