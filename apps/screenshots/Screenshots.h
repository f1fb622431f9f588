#pragma once

#include <QString>

#include <functional>

class QWidget;

// The screenshot tool: every window of the programs rendered off screen into a PNG file.
// Each area adds its windows in a file of its own (Shots<Area>.cpp) with TAVRIN_SCREENSHOT;
// the tool runs them all, or those named on its command line.
namespace Screenshots {

// A shot renders its window(s) and saves them with Save; false when it failed.
using Shot = std::function<bool()>;

struct Registration {
    Registration(const char* name, Shot shot);
};

// Saves the widget as <output folder>/<name>.png; false when it could not be written.
bool Save(QWidget& widget, const QString& name);
QString OutputFolder();
// Lets a window settle: runs the event loop for a while (timers, layouts, paints).
void RunEvents(int milliseconds);

// Every shot starts on a fresh data root and the same fixed clock, 12 March 2025 at 09:58:30.
QString DataRoot();

} // namespace Screenshots

#define TAVRIN_SCREENSHOT_CONCAT2(a, b) a##b
#define TAVRIN_SCREENSHOT_CONCAT(a, b) TAVRIN_SCREENSHOT_CONCAT2(a, b)
// TAVRIN_SCREENSHOT("name") { ... return Screenshots::Save(window, "name"); }
#define TAVRIN_SCREENSHOT(name)                                                                    \
    static bool TAVRIN_SCREENSHOT_CONCAT(shot_, __LINE__)();                                       \
    static const Screenshots::Registration TAVRIN_SCREENSHOT_CONCAT(registration_, __LINE__)(      \
        name, &TAVRIN_SCREENSHOT_CONCAT(shot_, __LINE__));                                         \
    static bool TAVRIN_SCREENSHOT_CONCAT(shot_, __LINE__)()
