#pragma once

#include "CatalogueReadHook.h"

#include <atomic>
#include <memory>

// Counts the reads of every cart catalogue's file begun while it lives, on whichever thread reads:
// a first read on its own thread and a question's on the test's may read at once.
class CatalogueReads {
public:
    int Count() const { return *m_count; }

private:
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
    CatalogueReadHook m_hook{[count = m_count] { ++*count; }};
};
