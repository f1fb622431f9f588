#pragma once

#include <QString>
#include <QtGlobal>

// How the maker's technical support is reached: values of the machine registry store, read by
// every place that names them (the About box, the Help menu, the support file's questions and
// its upload).
namespace SupportAddress {

// The maker's web pages, the support site among them.
inline const QString kWebKey = QStringLiteral("SOFTWARE\\Brackwell\\Web");
inline const QString kWebPageValue = QStringLiteral("SupportPage");
inline const QString kDefaultWebPage = QStringLiteral("https://www.brackwell.example/support/");

inline const QString kKey = QStringLiteral("SOFTWARE\\Brackwell\\Support");
inline const QString kEmailValue = QStringLiteral("SupportEmail");
inline const QString kUploadValue = QStringLiteral("UploadAddress");
inline const QString kUploadWarningSizeValue = QStringLiteral("UploadWarningSize");
inline const QString kDefaultEmail = QStringLiteral("support@brackwell.example");
inline constexpr qint64 kDefaultUploadWarningSize = 10 * 1024 * 1024;

// The support web site; empty when the value is set to nothing.
QString WebPage();
QString Email();
// The support service that takes support files: "host[:port]/folder", with or without the
// "ftp://" in front; empty when none is set.
QString UploadAddress();
// A support file larger than this many bytes is sent only once the user agrees.
qint64 UploadWarningSize();

} // namespace SupportAddress
