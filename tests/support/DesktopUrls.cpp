/*
 * Stands in for the desktop's URL handlers for the given schemes, collecting each opened URL in
 * order.
 */
#include "DesktopUrls.h"

#include <QDesktopServices>

DesktopUrls::DesktopUrls(const QStringList& schemes) : m_schemes(schemes) {
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopUrls::~DesktopUrls() {
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopUrls::open(const QUrl& url) {
    m_opened.append(url);
}
