#pragma once

#include <curl/curl.h>

// libcurl, loaded the first time a transfer is made rather than at every start: with what it
// brings along (TLS, LDAP, Kerberos, SSH) it is a third of the libraries a start would load,
// for the few actions that send or fetch a file.
struct CurlLibrary {
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    void (*easy_reset)(CURL*) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;

    // Loaded and set up once for the process; null when libcurl cannot be loaded, which the
    // debug log says.
    static const CurlLibrary* Get();
};
