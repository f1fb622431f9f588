#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QStringList>

// The peers a listener accepts: addresses ("127.0.0.3") or networks ("127.0.0.0/8").
// An empty list accepts any peer.
class PeerAllowList {
public:
    PeerAllowList() = default;
    // Entries that are neither an address nor a network are ignored.
    explicit PeerAllowList(const QStringList& entries);

    bool isEmpty() const { return m_addresses.isEmpty() && m_networks.isEmpty(); }
    bool allows(const QHostAddress& peer) const;

    // What a listener does with a connection it has just taken from its queue. A peer that
    // reset its connection before it was taken has left no address to check: it is gone, and
    // no list refuses or allows it.
    enum class Verdict { Allowed, Refused, Gone };
    Verdict verdictOn(const QHostAddress& peer) const;

    // IPv4 peers reached through an IPv6 listener in the IPv4 form.
    static QHostAddress plain(const QHostAddress& address);

private:
    QList<QHostAddress> m_addresses;
    QList<QPair<QHostAddress, int>> m_networks;
};
