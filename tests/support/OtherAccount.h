#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

// Work run in a child process (fork) as another account of the machine, as that account's own
// program would run it: its user, its group and the further groups given, without any of an
// administrator's powers. Only an administrator's process can switch; where the tests run as
// anybody else, reason() says why they are not run.
class OtherAccount {
public:
    // The account of that name, with its own group and those named; nothing when there is
    // none such on this machine.
    static std::optional<OtherAccount> named(const char* name,
                                             const std::vector<const char*>& groups = {});
    // Why no account can be switched to here; empty where one can.
    static QString reason();
    // The number of a group of the machine; nothing when there is none of that name.
    static std::optional<gid_t> group(const char* name);
    static std::optional<uid_t> user(const char* name);

    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

    // For QProcess::setChildProcessModifier: the started program runs as the account, as its
    // own login's would, or ends at once.
    std::function<void()> asTheAccount() const;

    // Runs the work as the account; what it said (said) comes back with what it gave. False
    // when the child did not end normally.
    bool run(const std::function<bool(QString& said)>& work, QString* said = nullptr) const;

private:
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    std::vector<gid_t> m_groups;
};
