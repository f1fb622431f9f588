#pragma once

#include <QString>

#include <functional>

// Where the platform's own parts (the audio engine, the cart store, the recorder) report: lines
// for the debug log and errors for the user. The debug log installs itself here, so the platform
// needs nothing above it; until something is installed, reports are dropped.
// Safe from any thread: a report made off the main thread is delivered on the main thread,
// queued, so the debug log and the message boxes are only ever touched there.
namespace LogSink {

using LineWriter = std::function<void(const QString& text)>;
using ErrorReporter = std::function<void(const QString& action, const QString& description)>;

void Install(LineWriter writer, ErrorReporter reporter);
void Write(const QString& text);
// "There was a problem <action>" with the description, shown and logged.
void ReportError(const QString& action, const QString& description);

} // namespace LogSink
