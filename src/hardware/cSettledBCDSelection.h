#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class cHardwareManager;

// A network master selected by the BCD lines of card 1 is taken once those lines have read the
// same on two polls of the manager in a row: the lines of one number change over more than one
// reading while a switch moves, and no number passed on the way is applied. Without a manager
// the selection is made at once.
class cSettledBCDSelection : public QObject {
    Q_OBJECT
public:
    explicit cSettledBCDSelection(QObject* parent = nullptr);

    void WatchPolls(cHardwareManager* manager);
    // What selecting the master is.
    void SetSelect(std::function<void()> select) { m_select = std::move(select); }
    // A BCD line changed.
    void Request();
    bool Pending() const { return m_pending; }

private:
    void onPoll();
    // The states of card 1's input lines of the BCD usage, in line order.
    static std::vector<bool> lineStates();

    std::function<void()> m_select;
    QPointer<cHardwareManager> m_manager;
    bool m_pending = false;
    bool m_seen = false;
    std::vector<bool> m_last;
};
