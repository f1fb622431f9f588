/*
 * Loads libcurl's major version 4 at run time the first time Get is called. It resolves a set of
 * easy-interface and slist functions into a CurlLibrary table and runs curl's global init once.
 * Get hands out that table, or null when the load or any symbol fails; in that case the failure is
 * logged and global init never runs. The function-local static keeps the library loaded until the
 * process exits, when global cleanup runs.
 */
#include "CurlLibrary.h"

#include "LibraryFunction.h"
#include "bwGeneral.h"

#include <QLibrary>

namespace {

constexpr int kMajorVersion = 4;

// The library and its global state, for as long as the process runs.
class LoadedCurl {
public:
    LoadedCurl() : m_library(QStringLiteral("curl"), kMajorVersion) {
        using LibraryFunction::resolve;
        CurlLibrary& f = m_functions;
        CURLcode (*globalInit)(long) = nullptr;
        // The && chain stops at the first symbol that does not resolve, so m_loaded is true only
        // when the load and every lookup succeeded.
        m_loaded = m_library.load() && resolve(m_library, "curl_global_init", globalInit) &&
                   resolve(m_library, "curl_global_cleanup", m_globalCleanup) &&
                   resolve(m_library, "curl_easy_init", f.easy_init) &&
                   resolve(m_library, "curl_easy_cleanup", f.easy_cleanup) &&
                   resolve(m_library, "curl_easy_reset", f.easy_reset) &&
                   resolve(m_library, "curl_easy_perform", f.easy_perform) &&
                   resolve(m_library, "curl_easy_setopt", f.easy_setopt) &&
                   resolve(m_library, "curl_easy_strerror", f.easy_strerror) &&
                   resolve(m_library, "curl_slist_append", f.slist_append) &&
                   resolve(m_library, "curl_slist_free_all", f.slist_free_all);
        if (!m_loaded) {
            bwGeneral::WriteDebugLog(QStringLiteral("libcurl could not be loaded: ") +
                                     m_library.errorString());
            return;
        }
        globalInit(CURL_GLOBAL_DEFAULT);
    }
    ~LoadedCurl() {
        if (m_loaded)
            m_globalCleanup();
    }

    // Null unless everything resolved, so callers must test the pointer before use.
    const CurlLibrary* Functions() const { return m_loaded ? &m_functions : nullptr; }

private:
    QLibrary m_library;
    CurlLibrary m_functions;
    void (*m_globalCleanup)() = nullptr;
    bool m_loaded = false;
};

} // namespace

const CurlLibrary* CurlLibrary::Get() {
    // Constructed once, on the first call; C++ makes that initialisation thread-safe.
    static const LoadedCurl loaded;
    return loaded.Functions();
}
