#pragma once

#include <QString>

// The files the demo maker wrote into a profile, each with a digest of what it wrote, kept
// beside them (DemoMade.ini): a file is the maker's to remove only while it is exactly as the
// maker left it. One that the program or a person changed since, or one from before this record
// was kept, is not the maker's to remove.
class DemoMadeFiles {
public:
    explicit DemoMadeFiles(const QString& folder);

    // Records the file as the maker has just written it.
    bool Note(const QString& path, QString* error);

    enum class Removal { Removed, Absent, NotProvenMade, Failed };
    // Removes the file when the maker made it as it stands; *why says why not.
    Removal RemoveIfMade(const QString& path, QString* why);

private:
    static QString digestOf(const QString& path);
    QString m_record;
};
