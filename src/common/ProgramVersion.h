#pragma once

#include <QString>

// What the version resource of a program holds: its numbers come from the build, the texts
// from the program's identity.
struct ProgramVersion {
    QString ProductName;
    QString CompanyName;
    QString LegalCopyright;
    int Major = 0;
    int Minor = 0;
    int Revision = 0;

    // The running program's: the product name is the application's display name.
    static ProgramVersion Current();

    // "3.5.17": major, minor and revision, each a plain decimal number.
    QString NumberText() const;

    // How the running program names itself to its peers in a "+Connected" greeting: its program
    // name (TavrinNet3 unless set) and the version the About box shows.
    static QString PeerProgramName();
    static QString PeerVersionText();
};
