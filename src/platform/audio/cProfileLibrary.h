/*
 * Profiles are the subfolders of one profiles folder.
 */
#pragma once

#include "IProfileLibrary.h"

#include <QString>

// The profiles of this computer: the folders of the profiles folder.
class cProfileLibrary : public IProfileLibrary {
public:
    explicit cProfileLibrary(QString profilesFolder);

    QStringList Profiles() const override;
    // This re-reads the folder on every call.
    int ProfileCount() const override { return int(Profiles().size()); }
    QString SuggestedProfile() const override { return m_suggested; }
    // ChooseProfile preselects this name when it is listed.
    void SetSuggestedProfile(const QString& name) override { m_suggested = name; }
    QString ChooseProfile(const QString& libraryKey) override;

private:
    QString m_folder;
    QString m_suggested;
};
