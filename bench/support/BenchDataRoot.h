#pragma once

#include "DataRoot.h"

#include <QString>
#include <QTemporaryDir>

// A temporary folder that the program's data root points to while it lives. Where no folder
// could be made the root is left alone, so that nothing of the bench lands anywhere else.
class BenchDataRoot {
public:
    BenchDataRoot() {
        if (m_folder.isValid())
            DataRoot::setRoot(m_folder.path());
    }

    // False when there is no folder: the bench cannot measure.
    bool IsMade() const { return m_folder.isValid(); }
    QString Path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};
