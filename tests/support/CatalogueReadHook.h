#pragma once

#include "cCartCatalogue.h"

#include <functional>
#include <memory>

// Runs a step before every read of a cart catalogue's file begun while it lives, then the reader
// it found, which it puts back when it goes. A first read let go with its catalogue goes on on its
// own thread and may still call the step after this is gone: the step and the reader go with it.
class CatalogueReadHook {
public:
    explicit CatalogueReadHook(std::function<void()> step) {
        *m_plain = cCartCatalogue::SetFileReader(
            [step = std::move(step), plain = m_plain](const QString& path) {
                step();
                return (*plain)(path);
            });
    }
    ~CatalogueReadHook() { cCartCatalogue::SetFileReader(*m_plain); }
    CatalogueReadHook(const CatalogueReadHook&) = delete;
    CatalogueReadHook& operator=(const CatalogueReadHook&) = delete;

private:
    std::shared_ptr<WatchedFile::Reader> m_plain = std::make_shared<WatchedFile::Reader>();
};
