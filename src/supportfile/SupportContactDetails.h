#pragma once

#include <QString>

// Who sends a support file, so that support can answer: kept in the user's registry store and
// written into every support file. A file is built only once a name and an e-mail address are
// known.
class SupportContactDetails {
public:
    static constexpr const char* kContactKey = "SOFTWARE\\Brackwell\\Support\\Contact";

    QString Name;
    QString Organisation;
    QString Email;
    QString Telephone;

    // The details last saved (all empty the first time).
    static SupportContactDetails Stored();
    bool Save() const;

    // The first of the details a file needs that is not given.
    enum class Field { None, Name, Email };
    Field FirstMissing() const;
    bool IsComplete() const { return FirstMissing() == Field::None; }
    static bool IsValidEmail(const QString& address);

    // Shows the contact-details dialog over the active window with that background colour (a
    // system colour or an RGB value); confirmed when OK saved what was entered.
    void ShowContactDialog(bool modal, quint32 backColour, bool& confirmed);
};
