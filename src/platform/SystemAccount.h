#pragma once

#include <QByteArray>

#include <optional>

#include <sys/types.h>

// An account of the machine as its user database names it.
struct SystemAccount {
    QByteArray name;
    gid_t group = 0; // the account's own group
    QByteArray home;

    // The account numbered uid, where the machine has one.
    static std::optional<SystemAccount> ofUser(uid_t uid);
};
