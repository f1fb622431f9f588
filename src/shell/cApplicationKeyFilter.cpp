#include "cApplicationKeyFilter.h"

#include "cHotKeyPreview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>

#include <algorithm>

cApplicationKeyFilter::cApplicationKeyFilter(QObject* parent) : QObject(parent) {}

namespace {
// A child of the application, so that a new application gets a filter of its own.
QPointer<cApplicationKeyFilter>& theFilter() {
    static QPointer<cApplicationKeyFilter> filter;
    return filter;
}
} // namespace

cApplicationKeyFilter* cApplicationKeyFilter::existing() {
    return theFilter().data();
}

cApplicationKeyFilter& cApplicationKeyFilter::instance() {
    if (!theFilter())
        theFilter() = new cApplicationKeyFilter(QCoreApplication::instance());
    return *theFilter();
}

void cApplicationKeyFilter::installFirst() {
    QCoreApplication::instance()->installEventFilter(this);
}

void cApplicationKeyFilter::removeWhenUnused() {
    std::erase_if(m_areas, [](const QPointer<QMdiArea>& area) { return area.isNull(); });
    if (m_previews.empty() && m_areas.empty())
        QCoreApplication::instance()->removeEventFilter(this);
}

void cApplicationKeyFilter::AddPreview(cHotKeyPreview& preview) {
    m_previews.insert(m_previews.begin(), &preview);
    installFirst();
}

void cApplicationKeyFilter::RemovePreview(cHotKeyPreview& preview) {
    std::erase(m_previews, &preview);
    removeWhenUnused();
}

void cApplicationKeyFilter::AdoptMdiArea(QMdiArea& area) {
    QCoreApplication::instance()->removeEventFilter(&area);
    m_areas.emplace_back(&area);
    installFirst();
}

bool cApplicationKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return previewsTake(watched, event) || areasTake(watched, event);
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ApplicationActivate:
    case QEvent::ApplicationDeactivate:
        return areasTake(watched, event);
    default:
        return false;
    }
}

bool cApplicationKeyFilter::previewsTake(QObject* watched, QEvent* event) const {
    // A hot key may close a window, and its preview with it.
    const std::vector<cHotKeyPreview*> previews = m_previews;
    for (cHotKeyPreview* preview : previews) {
        if (std::find(m_previews.begin(), m_previews.end(), preview) == m_previews.end())
            continue;
        if (preview->Take(watched, *static_cast<QKeyEvent*>(event)))
            return true;
    }
    return false;
}

bool cApplicationKeyFilter::areasTake(QObject* watched, QEvent* event) {
    for (const QPointer<QMdiArea>& area : std::vector<QPointer<QMdiArea>>(m_areas)) {
        // The area's handler of its filter on the application, reached through QObject's.
        QObject* filter = area.data();
        if (filter && filter->eventFilter(watched, event))
            return true;
    }
    return false;
}
