#pragma once

#include "cCartCatalogue.h"

// Counts the reads of every cart catalogue's file while it lives.
class CatalogueReads {
public:
    CatalogueReads()
        : m_previous(cCartCatalogue::SetFileReader([this](const QString& path) {
              ++m_count;
              return m_previous(path);
          })) {}
    ~CatalogueReads() { cCartCatalogue::SetFileReader(m_previous); }
    CatalogueReads(const CatalogueReads&) = delete;
    CatalogueReads& operator=(const CatalogueReads&) = delete;

    int Count() const { return m_count; }

private:
    int m_count = 0;
    WatchedFile::Reader m_previous;
};
