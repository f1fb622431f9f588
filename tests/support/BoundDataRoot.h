#pragma once

#include <QString>
#include <QTemporaryDir>

// The test's data root reached a second way that is no link: bound at another path, as a share
// mounted at two points or a folder bound into a home is. The bind is made only inside a child
// process of its own mount namespace (as root, or in a user namespace of its own where the
// machine allows one unprivileged), so that neither the test's process nor the machine sees it.
class BoundDataRoot {
public:
    BoundDataRoot();
    BoundDataRoot(const BoundDataRoot&) = delete;
    BoundDataRoot& operator=(const BoundDataRoot&) = delete;

    const QString& realPath() const { return m_real; }
    const QString& boundPath() const { return m_bound; }

    // Only in a child process (one thread, as fork leaves it): the root bound at boundPath()
    // and the program's folders derived from there. False, with why, where it cannot be made.
    bool enter(QString* why = nullptr) const;

    // Whether a child can enter one here; why not when it cannot. Tried once.
    static bool available(QString& why);

private:
    QString m_real;
    QTemporaryDir m_mountPoints;
    QString m_bound;
};
