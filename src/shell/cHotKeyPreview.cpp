#include "cHotKeyPreview.h"

#include "cApplicationKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

cHotKeyPreview::cHotKeyPreview(QWidget& window, Handler handler)
    : m_window(window), m_handler(std::move(handler)) {
    cApplicationKeyFilter::instance().AddPreview(*this);
}

cHotKeyPreview::~cHotKeyPreview() {
    if (cApplicationKeyFilter* filter = cApplicationKeyFilter::existing())
        filter->RemovePreview(*this);
}

bool cHotKeyPreview::Take(QObject* watched, const QKeyEvent& key) const {
    if (!watched->isWidgetType() || !m_handler)
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // A key arrives at the focus widget, or at the window itself while nothing in it has the
    // focus; it then passes each parent in turn while none of them has used it.
    const QWidget* focus = QApplication::focusWidget();
    const bool arriving = focus ? receiver == focus : receiver->isWindow();
    if (!arriving || !m_window.isAncestorOf(receiver))
        return false;
    return m_handler(key);
}
