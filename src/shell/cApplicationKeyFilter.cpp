/*
 * Keeps one event filter on the application and sorts the events by type. Key presses go first to
 * the registered hot-key previews, newest first, then to Ctrl+Tab window stepping, then to the
 * adopted MDI areas, whose own application filters it replaces. The filter installs itself
 * whenever a preview or area is added, and takes itself off once none remain.
 */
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
    // A QPointer, so it reads null once the application, which is the filter's parent, has deleted
    // it; instance then makes a new one.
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
    // Installing again moves this filter ahead of any installed since, as Qt runs the filter
    // installed last first.
    QCoreApplication::instance()->installEventFilter(this);
}

void cApplicationKeyFilter::removeWhenUnused() {
    // Areas whose widget has been destroyed are dropped first, so that a deleted area cannot keep
    // the filter installed.
    std::erase_if(m_areas, [](const Area& area) { return area.Widget.isNull(); });
    if (m_previews.empty() && m_areas.empty())
        QCoreApplication::instance()->removeEventFilter(this);
}

void cApplicationKeyFilter::AddPreview(cHotKeyPreview& preview) {
    // The newest goes to the front, so the hot keys of the window opened last are tried first.
    m_previews.insert(m_previews.begin(), &preview);
    installFirst();
}

void cApplicationKeyFilter::RemovePreview(cHotKeyPreview& preview) {
    std::erase(m_previews, &preview);
    removeWhenUnused();
}

void cApplicationKeyFilter::AdoptMdiArea(QMdiArea& area,
                                         std::function<void(int step)> stepWindows) {
    // Taking the area's own filter off means the area sees these events once, through areasTake,
    // and not twice.
    QCoreApplication::instance()->removeEventFilter(&area);
    m_areas.push_back({&area, std::move(stepWindows)});
    installFirst();
}

bool cApplicationKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return previewsTake(watched, event) || stepsTake(watched, event) ||
               areasTake(watched, event);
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
        // Skips a preview that an earlier preview's hot key removed during this same pass, as its
        // window may be gone.
        if (std::find(m_previews.begin(), m_previews.end(), preview) == m_previews.end())
            continue;
        if (preview->Take(watched, *static_cast<QKeyEvent*>(event)))
            return true;
    }
    return false;
}

bool cApplicationKeyFilter::stepsTake(QObject* watched, QEvent* event) const {
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // Only Ctrl+Tab or Ctrl+Backtab without Alt steps windows; Ctrl+Alt+Tab is left to the areas.
    if (!tab || !(key->modifiers() & Qt::ControlModifier) || (key->modifiers() & Qt::AltModifier))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    for (const Area& area : m_areas) {
        if (!area.Widget || !area.StepWindows ||
            (widget != area.Widget && !area.Widget->isAncestorOf(widget)))
            continue;
        // Backtab or Shift gives -1, as Ctrl+Shift+Tab may arrive as Backtab or as Tab with Shift.
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        // Copied: the step may change the areas.
        const std::function<void(int)> step = area.StepWindows;
        step(back ? -1 : 1);
        return true;
    }
    return false;
}

bool cApplicationKeyFilter::areasTake(QObject* watched, QEvent* event) {
    // Loops over a copy, so a handler that changes the areas does not disturb the loop.
    for (const Area& area : std::vector<Area>(m_areas)) {
        // The area's handler of its filter on the application, reached through QObject's.
        QObject* filter = area.Widget.data();
        if (filter && filter->eventFilter(watched, event))
            return true;
    }
    return false;
}
