/*
 * A vector-backed log-item list, positions from 1. Clear empties it in one step, and the bounds
 * checks and totals live in the source file.
 */
#pragma once

#include "ILogItems.h"

#include <vector>

// The engine's log-item collection.
class cLogItems : public ILogItems {
public:
    int Count() const override { return static_cast<int>(m_items.size()); }
    LogItemPtr Item(int position) const override;
    bool Add(const LogItemPtr& item) override;
    bool Insert(const LogItemPtr& item, int position) override;
    bool Remove(int position) override;
    void Clear() override { m_items.clear(); }
    float TotalLength(bool scheduleWeighted) const override;
    float TotalScheduledLength() const override;

private:
    // Never holds a null pointer, since Add and Insert refuse one.
    std::vector<LogItemPtr> m_items;
};
