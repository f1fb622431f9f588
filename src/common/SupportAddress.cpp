/*
 * Reads the support settings from the machine registry store and trims each one. A fixed default
 * takes its place when a value is empty or unusable.
 */
#include "SupportAddress.h"

#include "RegistryStore.h"

namespace SupportAddress {

namespace {

QString setting(const QString& value) {
    return RegistryStore::machine().readString(kKey, value).trimmed();
}

} // namespace

QString WebPage() {
    return RegistryStore::machine().readString(kWebKey, kWebPageValue, kDefaultWebPage).trimmed();
}

QString Email() {
    const QString email = setting(kEmailValue);
    return email.isEmpty() ? kDefaultEmail : email;
}

QString UploadAddress() {
    return setting(kUploadValue);
}

// A negative, non-numeric or unset value gives the default.
qint64 UploadWarningSize() {
    bool isNumber = false;
    const qint64 bytes = setting(kUploadWarningSizeValue).toLongLong(&isNumber);
    return isNumber && bytes >= 0 ? bytes : kDefaultUploadWarningSize;
}

} // namespace SupportAddress
