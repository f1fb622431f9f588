/*
 * Routes the macro lines of remote clients to the global command processor. The runner object
 * handed to the split windows forwards each call to the free function, which passes it on.
 */
#include "TavrinNet3_FN.h"

#include "ISplitWindowHost.h"
#include "cCommandProcessor.h"

namespace {

class RemoteMacros : public IRemoteMacroRunner {
public:
    void RunRemoteMacro(const QString& source, const QString& macro, QObject* owner,
                        quint64 connection, std::function<void(bool succeeded)> done) override {
        TavrinNet3_FN::RunRemoteMacro(source, macro, owner, connection, std::move(done));
    }
};

} // namespace

namespace TavrinNet3_FN {

void RunRemoteMacro(const QString& commandReference, const QString& fullCommand, QObject* owner,
                    quint64 connection, std::function<void(bool succeeded)> done) {
    // With no command processor the line fails at once, and done hears false if it was given.
    if (gCommandProcessor)
        gCommandProcessor->RunRemote(commandReference, fullCommand, owner, connection,
                                     std::move(done));
    else if (done)
        done(false);
}

IRemoteMacroRunner& RemoteMacroRunner() {
    static RemoteMacros runner;
    return runner;
}

} // namespace TavrinNet3_FN
