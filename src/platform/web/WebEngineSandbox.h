#pragma once

#include <QString>

// The web engine keeps its pages in a sandbox, which cannot start for root or where the kernel
// gives users no namespaces of their own. There, and only there, it runs without one.
namespace WebEngineSandbox {

// Why the sandbox cannot run for this process; empty when it can.
QString ReasonToRunWithout(bool runningAsRoot, const QString& userNamespacesSetting);

// Decided once, before the first web view starts the engine; the debug log says when the
// sandbox is off and why. A sandbox switched off from outside is left so.
void Prepare();

} // namespace WebEngineSandbox
