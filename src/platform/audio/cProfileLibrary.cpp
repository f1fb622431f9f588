/*
 * Lists the profile folders and lets the user pick one or type a new name.
 */
#include "cProfileLibrary.h"

#include <QDir>
#include <QInputDialog>

cProfileLibrary::cProfileLibrary(QString profilesFolder) : m_folder(std::move(profilesFolder)) {}

QStringList cProfileLibrary::Profiles() const {
    // This returns subfolder names only, sorted ignoring case.
    return QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase);
}

QString cProfileLibrary::ChooseProfile(const QString& libraryKey) {
    const QStringList profiles = Profiles();
    bool chosen = false;
    const QString name =
        QInputDialog::getItem(nullptr, libraryKey.isEmpty() ? QObject::tr("Profiles") : libraryKey,
                              QObject::tr("Profile:"), profiles,
                              std::max(0, int(profiles.indexOf(m_suggested))), true, &chosen);
    // Cancel gives an empty name.
    return chosen ? name.trimmed() : QString();
}
