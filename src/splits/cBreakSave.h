#pragma once

#include "FileReplacement.h"
#include "ILogItems.h"
#include "SDDateTime.h"

#include <QString>

#include <optional>
#include <vector>

class cSplit;

// An edited break saved into the local log copies of one or more splits as one: each split's
// new log is written whole beside its log first, then all of them take their places together,
// or none does and every split keeps its log and its breaks as they were. Splits that share one
// local copy edit it in turn, so that it takes every split's edit. Between Add and the
// end of the save the splits count as copying a log, so that nothing else rewrites or re-reads
// their logs meanwhile.
class cBreakSave {
public:
    enum class Stage {
        Refused,       // the split cannot take a break now (nothing read or written)
        CartRefused,   // the split's log cannot hold a cart of the items (nothing read or written)
        Reading,       // its log could not be read
        Writing,       // its new log could not be written whole
        PuttingInPlace // a new log could not take its place; every log was put back
    };
    struct Failure {
        const cSplit* Split = nullptr; // unknown when no split can be named
        Stage At = Stage::Refused;
        QString Description;
    };

    cBreakSave() = default;
    ~cBreakSave(); // a save not committed changes nothing
    cBreakSave(const cBreakSave&) = delete;
    cBreakSave& operator=(const cBreakSave&) = delete;

    // The split's log with its break at that time replaced by the items, written beside the
    // log. False (see Failed) when the split cannot take it; the save then commits nothing.
    bool Add(cSplit& split, float breakTime, const LogItemsPtr& items);
    // Puts every new log in place; each split then reads its log again and cues again the
    // break that was current before.
    bool Commit();
    const Failure& Failed() const { return m_failure; }

private:
    struct Entry {
        cSplit* Split = nullptr;
        // The network's break as the save is committed, where the split takes up again.
        std::optional<SDDateTime> ResumeFrom;
    };
    bool fail(const cSplit* split, Stage at, const QString& description);
    const cSplit* splitNamedIn(const QString& description) const;
    void release();

    FileReplacement m_logs;
    std::vector<Entry> m_entries;
    Failure m_failure;
    bool m_failed = false;
};
