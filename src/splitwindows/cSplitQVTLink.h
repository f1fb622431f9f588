#pragma once

#include "LinkReconnect.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ISplitWindowHost;
class cSplit;
class cSplits;
class uNetControlClient;

// A split window's link to the split's QVT server (TCP 6900 plus the split's QVT control
// port): the split's current items go out, "GET_INFORMATION" is answered, and the server's
// other lines go up to the network master for information. A lost link is opened again after
// a growing wait (LinkReconnect).
class cSplitQVTLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kBasePort = 6900;

    cSplitQVTLink(cSplits& splits, ISplitWindowHost& host, QObject* parent = nullptr);
    ~cSplitQVTLink() override;

    void SetSplit(cSplit* split) { m_split = split; }
    // (Re)opens the link; with no server name the link stays closed.
    void ConnectToQVT();
    void Disconnect();
    // 0 disconnected, 1 connecting, 2 connected, 3 requesting control, 4 controlling.
    int State() const;
    bool SendMessage(const QString& message);
    // "SET LOG CURRENTITEMS," and the split's current items, whatever the link's state.
    bool SendCurrentInfoToQVT();

    // The status panel: " QVT: " and the state's text, on its colour (0x00BBGGRR).
    const QString& StatusText() const { return m_statusText; }
    quint32 StatusColour() const { return m_statusColour; }
    // The wait before the next attempt after a lost link; 0 while none is due.
    int ReconnectDelayMs() const { return m_reconnect.DelayMs(); }
    int Connects() const { return m_connects; }

signals:
    void StatusChanged();

private:
    void UpdateQVTStatus();
    void messageReceived(const QString& text);
    void lost();
    void open();
    // "Split <n> QVT": the link's name in a drop's entry.
    QString linkName() const;
    // "[QVT00<n>]": where the communication log's entries of the link's lines came from.
    QString logTag() const;
    int splitNumber() const;

    cSplits& m_splits;
    ISplitWindowHost& m_host;
    QPointer<cSplit> m_split;
    std::unique_ptr<uNetControlClient> m_client;
    LinkReconnect m_reconnect;
    int m_connects = 0;
    QString m_statusText;
    quint32 m_statusColour = 0;
};
