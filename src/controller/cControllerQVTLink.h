#pragma once

#include "ILogItems.h"
#include "LinkReconnect.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class uNetControlClient;

namespace controller {

// The controller's client link to its QVT server (TCP 6900 plus the port offset): the current
// items go out while this client controls the server, and "GET_INFORMATION" asks for them.
// A link that drops is opened again after a growing wait (LinkReconnect), never at once in a
// loop.
class cControllerQVTLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kBasePort = 6900;
    static constexpr std::int32_t kStateControlling = 4;

    explicit cControllerQVTLink(QObject* parent = nullptr);
    ~cControllerQVTLink() override;

    // Drops any link and connects as "NetControl.<computer name>".
    void Connect(const QString& serverName, std::int16_t portOffset);
    void Disconnect();
    // Starts the waits between attempts afresh (a new configuration), and an unreachable
    // server is said again.
    void ResetBackoff();
    // 0 disconnected, 1 connecting, 2 connected, 3 requesting control, 4 controlling.
    std::int32_t State() const;
    static int Port(std::int16_t portOffset);

    // "SET LOG CURRENTITEMS," and the items; false (nothing sent) unless controlling.
    bool SendItems(const LogItemsPtr& items);
    static QString ItemsMessage(const ILogItems& items);
    // The item's text form: its values percent-encoded, so neither "," nor a line end in a
    // title can split the message or start another one.
    static QString ItemText(const ILogItem& item);
    // The first word of the message is "GET_INFORMATION" in any letter case.
    static bool IsInformationRequest(const QString& message);

    // The wait before the next attempt; 0 while none is due.
    int ReconnectDelayMs() const { return m_reconnect.DelayMs(); }

signals:
    void StateChanged();
    void InformationRequested();
    // The wait after a lost link is over: the owner connects again.
    void ReconnectDue();
    // The server could not be reached, with the reason; said once until a connection is made or
    // another server is asked for, while the attempts go on.
    void Unreachable(const QString& reason);
    // The server was dropped as stalled: its entry for the debug log and the history.
    void Dropped(const QString& entry);
    // A line of the server too long for the link was dropped: its entry, as for a drop.
    void Discarded(const QString& entry);

private:
    void lost();
    void messageReceived(const QString& message);

    std::unique_ptr<uNetControlClient> m_client;
    LinkReconnect m_reconnect;
    bool m_unreachableSaid = false;
};

} // namespace controller
