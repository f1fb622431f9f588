/*
 * Writes an indenting start line on construction and, on destruction, the outdenting finish line
 * unless Exit already wrote its own, so each trace takes its indent step back once.
 */
#include "cDebugTrace.h"

cDebugTrace::cDebugTrace(const QString& name, const QString& detail, int level)
    : cDebugTrace(OwnLines{}, QStringLiteral("Start ") + name + detail,
                  QStringLiteral("Finish ") + name, level) {}

// The tag type keeps this constructor apart from the public (name, detail, level) one.
cDebugTrace::cDebugTrace(OwnLines, const QString& startLine, QString finishLine, int level)
    : m_finishLine(std::move(finishLine)), m_level(level) {
    bwGeneral::WriteDebugLog(startLine, m_level, bwGeneral::bwIndent);
}

cDebugTrace cDebugTrace::Lines(const QString& startLine, const QString& finishLine, int level) {
    return cDebugTrace(OwnLines{}, startLine, finishLine, level);
}

cDebugTrace::~cDebugTrace() {
    if (!m_ended)
        bwGeneral::WriteDebugLog(m_finishLine, m_level, bwGeneral::bwOutdent);
}

void cDebugTrace::Exit(const QString& line) {
    if (m_ended)
        return;
    m_ended = true;
    bwGeneral::WriteDebugLog(line, m_level, bwGeneral::bwOutdent);
}
