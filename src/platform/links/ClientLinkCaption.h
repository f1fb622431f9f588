#pragma once

#include <QString>

#include <cstdint>

// What a window shows of its control link client to a server: a short text and a colour
// (a colour value: red while down, yellow on its way, green while in control).
namespace ClientLinkCaption {

struct Caption {
    QString text;
    quint32 colour = 0;
};

// The caption of a client in that state (uNetControlClient::LinkState) towards that server.
Caption Of(std::int32_t state, const QString& server);

} // namespace ClientLinkCaption
