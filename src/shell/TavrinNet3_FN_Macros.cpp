#include "TavrinNet3_FN.h"

#include "ISplitWindowHost.h"
#include "cCommandProcessor.h"

namespace {

class RemoteMacros : public IRemoteMacroRunner {
public:
    bool RunRemoteMacro(const QString& source, const QString& macro) override {
        return TavrinNet3_FN::RunRemoteMacro(source, macro);
    }
};

} // namespace

namespace TavrinNet3_FN {

bool RunRemoteMacro(const QString& commandReference, const QString& fullCommand) {
    return gCommandProcessor && gCommandProcessor->RunRemote(commandReference, fullCommand);
}

IRemoteMacroRunner& RemoteMacroRunner() {
    static RemoteMacros runner;
    return runner;
}

} // namespace TavrinNet3_FN
