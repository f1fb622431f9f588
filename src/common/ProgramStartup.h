#pragma once

#include <QString>

// What both programs do first: name themselves, read the debug settings from the command
// line or the registry, and keep the command line as their start-up options.
namespace ProgramStartup {

void Initialise(const QString& programName, const QString& title);

} // namespace ProgramStartup
