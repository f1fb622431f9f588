#pragma once

#include <QString>
#include <QStringList>

// The profiles of this computer, and the user's choice of one.
class IProfileLibrary {
public:
    virtual ~IProfileLibrary() = default;

    virtual QStringList Profiles() const = 0;
    virtual int ProfileCount() const = 0;
    virtual QString SuggestedProfile() const = 0;
    virtual void SetSuggestedProfile(const QString& name) = 0;
    // Lets the user choose (or name a new) profile; empty when the user chose none.
    virtual QString ChooseProfile(const QString& libraryKey) = 0;
};
