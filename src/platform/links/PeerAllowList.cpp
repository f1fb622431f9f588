/*
 * Parses allow-list entries into single addresses and subnets, and checks peer addresses against
 * them, comparing IPv4-mapped IPv6 addresses in their IPv4 form.
 */
#include "PeerAllowList.h"

PeerAllowList::PeerAllowList(const QStringList& entries) {
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        if (entry.contains(QLatin1Char('/'))) {
            const auto network = QHostAddress::parseSubnet(entry);
            if (!network.first.isNull())
                m_networks.append(network);
            continue;
        }
        const QHostAddress address(entry);
        if (!address.isNull())
            m_addresses.append(plain(address));
    }
}

QHostAddress PeerAllowList::plain(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool PeerAllowList::allows(const QHostAddress& peer) const {
    if (isEmpty())
        return true;
    const QHostAddress address = plain(peer);
    for (const QHostAddress& allowed : m_addresses) {
        if (allowed.isEqual(address))
            return true;
    }
    // Networks are tested against the plain form, so an IPv4 network also matches peers mapped
    // into IPv6.
    for (const auto& network : m_networks) {
        if (address.isInSubnet(network))
            return true;
    }
    return false;
}

PeerAllowList::Verdict PeerAllowList::verdictOn(const QHostAddress& peer) const {
    // Checked before the list, so even an empty list reports Gone for a null address.
    if (peer.isNull())
        return Verdict::Gone;
    return allows(peer) ? Verdict::Allowed : Verdict::Refused;
}
