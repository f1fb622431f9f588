#pragma once

#include <QString>
#include <QStringList>

// An error report's box shown while a program starts would hold the start-up until somebody
// answered it: an unattended restart would play nothing. While the start-up runs, error reports
// keep their boxes here (the debug log has their text at once), and the start-up shows them
// once its work is done and the station runs behind them, as it does the box about a stopped
// save (ProgramStartup::ReportHeldNotices).
namespace HeldErrorBoxes {

void Begin();
// Ends the hold and gives back what it kept, in its order.
QStringList End();
bool Holding();
void Add(const QString& message);

} // namespace HeldErrorBoxes
