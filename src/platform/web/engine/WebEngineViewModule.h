#pragma once

#include "IWebView.h"

#include <QObject>

// The module's one object, which the program finds when it loads the module.
class WebEngineViewModule : public QObject, public IWebViewFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TAVRIN_WEB_VIEW_FACTORY_IID)
    Q_INTERFACES(IWebViewFactory)
public:
    WebEngineViewModule();

    IWebView* CreateView(QWidget* parent) override;
};
