#pragma once

#include <QString>
#include <QTemporaryDir>

// The test's data root reached two ways, as a station's is behind a linked home or a linked
// mount: by its real path and through a symbolic link to it, made beside it. While one lives,
// useLink() and useRealPath() say which one the program's folders are derived from; it goes
// back to the real path when it goes.
class LinkedDataRoot {
public:
    LinkedDataRoot();
    ~LinkedDataRoot();
    LinkedDataRoot(const LinkedDataRoot&) = delete;
    LinkedDataRoot& operator=(const LinkedDataRoot&) = delete;

    const QString& realPath() const { return m_real; }
    const QString& link() const { return m_link; }
    void use(bool throughLink) const;

private:
    QString m_real;
    QTemporaryDir m_linkFolder;
    QString m_link;
};
