/*
 * Links the current data root from a temporary folder and points DataRoot at either path, back at
 * the real one on destruction.
 */
#include "LinkedDataRoot.h"

#include "DataRoot.h"

#include <QFile>

#include <gtest/gtest.h>

LinkedDataRoot::LinkedDataRoot()
    : m_real(DataRoot::root()), m_link(m_linkFolder.path() + QStringLiteral("/linked root")) {
    EXPECT_TRUE(QFile::link(m_real, m_link)) << m_link.toStdString();
}

LinkedDataRoot::~LinkedDataRoot() {
    DataRoot::setRoot(m_real);
}

void LinkedDataRoot::use(bool throughLink) const {
    DataRoot::setRoot(throughLink ? m_link : m_real);
}
