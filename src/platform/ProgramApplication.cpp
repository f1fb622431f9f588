#include "ProgramApplication.h"

#include <QTimer>

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    m_eventsDelivered.fetch_add(1, std::memory_order_relaxed);
    if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(receiver))
        return QCoreApplication::notify(receiver, event);
    return QApplication::notify(receiver, event);
}
