#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class cHotKeyPreview;
class QMdiArea;

// The program's one filter on the application. Every event of the program passes the
// application's filters, a dozen times a second while nothing happens, and nearly all of them
// concern no filter: here a look at the event's type sends them on at once. Key presses go to
// the windows' hot keys (the newest window first), then keys and the application's activation
// to the MDI areas, whose own filter on the application would look at every event.
class cApplicationKeyFilter : public QObject {
public:
    static cApplicationKeyFilter& instance();
    // The filter when there is one, without making it.
    static cApplicationKeyFilter* existing();

    void AddPreview(cHotKeyPreview& preview);
    void RemovePreview(cHotKeyPreview& preview);
    // Takes the area's own filter off the application; the area gets what it uses from here.
    // With stepWindows, Ctrl+Tab and Ctrl+Shift+Tab within the area call it with 1 and -1 in
    // place of the area's own, which goes back to the window used last when tapped.
    void AdoptMdiArea(QMdiArea& area, std::function<void(int step)> stepWindows = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit cApplicationKeyFilter(QObject* parent);
    // Before the filters installed earlier, as a filter of its own would stand.
    void installFirst();
    void removeWhenUnused();
    bool previewsTake(QObject* watched, QEvent* event) const;
    bool areasTake(QObject* watched, QEvent* event);
    bool stepsTake(QObject* watched, QEvent* event) const;

    struct Area {
        QPointer<QMdiArea> Widget;
        std::function<void(int step)> StepWindows;
    };
    std::vector<cHotKeyPreview*> m_previews; // newest first
    std::vector<Area> m_areas;
};
