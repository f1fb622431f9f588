#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <sys/types.h>

// An ordinary account's data root (nobody's, every file and folder of group nogroup) on which an
// administrator starts a program: the account has linked its registry file to a file that only
// the administrator may read. Tells afterwards whatever under the root is not the account's and
// whatever holds that file's content, and starts the account's own next run.
class AccountsDataRoot {
public:
    // Why it cannot be made here (the tests not run as the administrator, no account 'nobody',
    // a folder above the root that another account cannot pass); empty where it can.
    static QString reason(const QString& root);

    explicit AccountsDataRoot(QString root);

    // Gives the account every file and folder under the root and links its registry file to the
    // administrator's; false (with the failure reported) where that could not be done.
    bool handOver();

    // "<path> user:group" of everything under the root, the root too, that is not the
    // account's, reading no link.
    QStringList notTheAccounts() const;
    // Every file under the root that holds the administrator's file's content.
    QStringList holdingTheSecret() const;
    // Whether the administrator's file is as it was: its bytes, its owner and its mode.
    bool secretKept() const;
    // Checks all three, naming what is wrong: nothing under the root but the account's, no file
    // there with the administrator's content, and the administrator's file as it was.
    void expectNothingOfTheAdministrators() const;

    // For QProcess::setChildProcessModifier: the child becomes the account, as its own login's
    // program would run, or ends at once.
    std::function<void()> asTheAccount() const;

    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

private:
    QString m_root;
    QTemporaryDir m_administrators;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};
