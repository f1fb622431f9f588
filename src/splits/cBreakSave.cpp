#include "cBreakSave.h"

#include "ResolvedPath.h"
#include "cSplit.h"

cBreakSave::~cBreakSave() {
    release();
}

bool cBreakSave::fail(const cSplit* split, Stage at, const QString& description) {
    if (!m_failed)
        m_failure = {split, at, description};
    m_failed = true;
    return false;
}

bool cBreakSave::Add(cSplit& split, float breakTime, const LogItemsPtr& items) {
    if (m_failed)
        return false;
    if (!split.CanSaveBreak(breakTime, items))
        return fail(&split, Stage::Refused, QString());
    if (const QString refusal = split.BreakCartRefusal(items); !refusal.isEmpty())
        return fail(&split, Stage::CartRefused, refusal);
    m_entries.push_back({&split, std::nullopt});
    split.SetLogCopyInProgress(true);
    // Splits whose local copies are one file edit it in turn, each on what the one before made.
    const QString log = split.CurrentLogFileName();
    QString error;
    const std::optional<QByteArray> edited =
        split.LogWithBreak(m_logs.contentOf(log), breakTime, items, error);
    if (!edited)
        return fail(&split, Stage::Reading, error);
    if (!m_logs.add(log, *edited))
        return fail(&split, Stage::Writing, m_logs.errorString());
    return true;
}

bool cBreakSave::Commit() {
    if (m_failed)
        return false;
    // Taken now, not at Add: the network may have moved on meanwhile (the lock's wait).
    for (Entry& entry : m_entries)
        entry.ResumeFrom = entry.Split->ResumeFrom();
    if (!m_logs.commit()) {
        const QString error = m_logs.errorString();
        return fail(splitNamedIn(error), Stage::PuttingInPlace, error);
    }
    const std::vector<Entry> saved = std::move(m_entries);
    m_entries.clear();
    for (const Entry& entry : saved) {
        entry.Split->SetLogCopyInProgress(false);
        entry.Split->ReloadEditedLog(entry.ResumeFrom);
    }
    return true;
}

// The replacement names the file that failed, its folder resolved; the split whose log that is.
const cSplit* cBreakSave::splitNamedIn(const QString& description) const {
    for (const Entry& entry : m_entries) {
        if (description.contains(QLatin1Char('\'') +
                                 ResolvedPath::ofName(entry.Split->CurrentLogFileName()) +
                                 QLatin1Char('\'')))
            return entry.Split;
    }
    return nullptr;
}

void cBreakSave::release() {
    for (const Entry& entry : m_entries)
        entry.Split->SetLogCopyInProgress(false);
    m_entries.clear();
}
