#pragma once

#include <QString>

// What a control-link server knows of one client.
struct INetControlClientInfo {
    QString ClientName;   // the name the client gave
    QString ClientDetail; // the detail the client gave
    QString ClientText;   // the client's address and port
};
