/*
 * Reads and writes the four sender details as string values under one key of the user's registry
 * store, tells whether a name and an e-mail address are given, checks an address's form, and shows
 * the dialog that edits the details. Save trims each value before writing it, and
 * ShowContactDialog counts the dialog as confirmed only when Save also succeeded.
 */
#include "SupportContactDetails.h"

#include "MessageBox.h"
#include "RegistryStore.h"
#include "frmSupportContactDetails.h"

#include <QRegularExpression>

namespace {

const QString kName = QStringLiteral("Name");
const QString kOrganisation = QStringLiteral("Organisation");
const QString kEmail = QStringLiteral("Email");
const QString kTelephone = QStringLiteral("Telephone");

QString key() {
    return QString::fromLatin1(SupportContactDetails::kContactKey);
}

} // namespace

SupportContactDetails SupportContactDetails::Stored() {
    const RegistryStore& store = RegistryStore::user();
    SupportContactDetails details;
    details.Name = store.readString(key(), kName);
    details.Organisation = store.readString(key(), kOrganisation);
    details.Email = store.readString(key(), kEmail);
    details.Telephone = store.readString(key(), kTelephone);
    return details;
}

bool SupportContactDetails::Save() const {
    RegistryStore& store = RegistryStore::user();
    // The && stops at the first write that fails, so the values after it keep what was stored
    // before.
    return store.writeString(key(), kName, Name.trimmed()) &&
           store.writeString(key(), kOrganisation, Organisation.trimmed()) &&
           store.writeString(key(), kEmail, Email.trimmed()) &&
           store.writeString(key(), kTelephone, Telephone.trimmed());
}

// Organisation and telephone are optional; a name or address of blanks only counts as missing.
SupportContactDetails::Field SupportContactDetails::FirstMissing() const {
    if (Name.trimmed().isEmpty())
        return Field::Name;
    if (Email.trimmed().isEmpty())
        return Field::Email;
    return Field::None;
}

bool SupportContactDetails::IsValidEmail(const QString& address) {
    static const QRegularExpression form(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s.]+$"));
    return form.match(address.trimmed()).hasMatch();
}

void SupportContactDetails::ShowContactDialog(bool modal, quint32 backColour, bool& confirmed) {
    frmSupportContactDetails dialog(*this, backColour, MessageBox::OwnerWindow());
    dialog.setModal(modal);
    // A rejected dialog skips Save through the &&, so confirmed is false and nothing is written.
    confirmed = dialog.exec() == QDialog::Accepted && Save();
}
