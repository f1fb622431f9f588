/*
 * Request arms a pending selection. Each Polled signal from the watched manager compares the BCD
 * input states of card 1 with those of the previous poll, and only an unchanged reading runs the
 * select callback and clears the flag. With no manager watched, Request selects at once.
 */
#include "cSettledBCDSelection.h"

#include "HWAction.h"
#include "Hardware3_FN.h"
#include "cHardwareManager.h"

cSettledBCDSelection::cSettledBCDSelection(QObject* parent) : QObject(parent) {}

// Watching the same manager again is skipped, so the signal is never connected twice.
void cSettledBCDSelection::WatchPolls(cHardwareManager* manager) {
    if (manager == m_manager)
        return;
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager)
        connect(manager, &cHardwareManager::Polled, this, &cSettledBCDSelection::onPoll);
}

void cSettledBCDSelection::Request() {
    if (!m_manager) {
        if (m_select)
            m_select();
        return;
    }
    m_pending = true;
    // The first poll after a request only records the states, so at least two polls pass even when
    // the lines are already still.
    m_seen = false;
}

std::vector<bool> cSettledBCDSelection::lineStates() {
    std::vector<bool> states;
    const HWCard& card = Hardware3_FN::Card(1);
    for (int line = 1; line <= card.NumberLines && line <= HWCard::kMaxLines; ++line) {
        if (Hardware3_FN::IsInputLine(card, line) && card.Line(line).Action == hwaSelectMasterBCD)
            states.push_back(card.Line(line).State);
    }
    return states;
}

void cSettledBCDSelection::onPoll() {
    if (!m_pending)
        return;
    const std::vector<bool> now = lineStates();
    // Example: readings (1,0), then (1,1), then (1,1) select on the third poll; every change
    // restarts the wait.
    if (!m_seen || now != m_last) {
        m_seen = true;
        m_last = now;
        return;
    }
    m_pending = false;
    if (m_select)
        m_select();
}
