/*
 * Maps a control-link client state to a caption text, the phrase followed by the server, and a
 * colour: yellow while connecting, connected or requesting, green while controlling.
 */
#include "ClientLinkCaption.h"

#include "uNetControlClient.h"

namespace ClientLinkCaption {

namespace {

constexpr quint32 kRed = 255;
constexpr quint32 kYellow = 65535;
constexpr quint32 kGreen = 65280;

} // namespace

Caption Of(std::int32_t state, const QString& server) {
    switch (state) {
    case uNetControlClient::stConnecting:
        return {QStringLiteral("Connecting to ") + server, kYellow};
    case uNetControlClient::stConnected:
        return {QStringLiteral("Connected to ") + server, kYellow};
    case uNetControlClient::stRequesting:
        return {QStringLiteral("Requesting ") + server, kYellow};
    case uNetControlClient::stControlling:
        return {QStringLiteral("Controlling ") + server, kGreen};
    // Every other value, an unknown one included, reads as disconnected and red.
    default:
        return {QStringLiteral("Disconnected from ") + server, kRed};
    }
}

} // namespace ClientLinkCaption
