#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the desktop's part for the given schemes while it lives: every address the program asks
// the desktop to open is kept here instead of starting a viewer.
class DesktopUrls : public QObject {
    Q_OBJECT
public:
    explicit DesktopUrls(const QStringList& schemes);
    ~DesktopUrls() override;

    const QList<QUrl>& opened() const { return m_opened; }

public slots:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
    QList<QUrl> m_opened;
};
