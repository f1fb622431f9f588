#pragma once

#include "bwGeneral.h"

#include <QString>

// One traced call in the debug log: its start line indents the lines that follow by one step,
// and its finish line (or the exit line given on the way out) takes the step back, however the
// call returns.
class cDebugTrace {
public:
    // "Start <name><detail>" ... "Finish <name>".
    explicit cDebugTrace(const QString& name, const QString& detail = QString(),
                         int level = bwGeneral::dbmNormal);
    // A start and a finish line of their own.
    static cDebugTrace Lines(const QString& startLine, const QString& finishLine,
                             int level = bwGeneral::dbmNormal);
    ~cDebugTrace();
    cDebugTrace(const cDebugTrace&) = delete;
    cDebugTrace& operator=(const cDebugTrace&) = delete;

    // Ends the trace with this line instead of the finish line ("Exit : Already NearEnd").
    void Exit(const QString& line);

private:
    struct OwnLines {};
    cDebugTrace(OwnLines, const QString& startLine, QString finishLine, int level);

    QString m_finishLine;
    int m_level;
    bool m_ended = false;
};
