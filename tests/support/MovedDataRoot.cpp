/*
 * Renames the data root to its path plus " moved" and points DataRoot there, renaming it back on
 * destruction.
 */
#include "MovedDataRoot.h"

#include "DataRoot.h"

#include <QDir>

#include <gtest/gtest.h>

MovedDataRoot::MovedDataRoot() : m_from(DataRoot::root()), m_to(m_from + QStringLiteral(" moved")) {
    EXPECT_TRUE(QDir().rename(m_from, m_to)) << m_to.toStdString();
    DataRoot::setRoot(m_to);
}

MovedDataRoot::~MovedDataRoot() {
    EXPECT_TRUE(QDir().rename(m_to, m_from)) << m_from.toStdString();
    DataRoot::setRoot(m_from);
}
