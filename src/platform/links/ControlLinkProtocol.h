#pragma once

#include <QString>
#include <QStringList>

// The control link between a controlling client and a server that grants control to one
// client at a time (the play-out system's link to the network program, the QVT links).
// CR LF ended lines; a line whose first word is one of the words below steers the link, every
// other line is a protocol line. Written down in docs/protocols.md.
namespace ControlLinkProtocol {

// client -> server
inline constexpr const char* kHello = "!HELLO";     // !HELLO <name>,<detail>
inline constexpr const char* kRequest = "!REQUEST"; // ask for control
inline constexpr const char* kRelease = "!RELEASE"; // give control back
inline constexpr const char* kStatus = "!STATUS";   // ask for the status text
// server -> client
inline constexpr const char* kGranted = "!GRANTED";
inline constexpr const char* kDenied = "!DENIED"; // !DENIED <reason>
inline constexpr const char* kEnded = "!ENDED";   // control is over
// and "!STATUS <text>" answers the status question

struct Line {
    QString word;       // upper case; empty for a protocol line
    QStringList fields; // the decoded fields after the word
};

// A steering line is a known word, alone or followed by a blank and fields separated by ",".
Line parse(const QString& line);
QString make(const char* word, const QStringList& fields = {});

} // namespace ControlLinkProtocol
