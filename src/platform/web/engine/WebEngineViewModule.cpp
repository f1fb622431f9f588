#include "WebEngineViewModule.h"

#include "cWebEngineView.h"

// The engine's own start, which a program that links the engine runs before its application
// object exists. Loaded later, the engine needs it run before its first view: it makes the
// shared graphics context that the engine draws through.
namespace QtWebEngineCore {
void initialize();
} // namespace QtWebEngineCore

WebEngineViewModule::WebEngineViewModule() {
    QtWebEngineCore::initialize();
}

IWebView* WebEngineViewModule::CreateView(QWidget* parent) {
    return new cWebEngineView(parent);
}
