#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>
#include <utility>

class QWidget;

// The web engine's view as the program sees it. The engine is large and only one window uses
// it, so it lives in a module of its own, loaded when that window is first opened; the program
// reaches the engine through this interface alone and links none of it.
class IWebView {
public:
    using Header = std::pair<QByteArray, QByteArray>;
    using ScriptResult = std::function<void(const QVariant& result)>;

    // Where a script runs: with the page's own scripts, or in a world of the program's own
    // that the page cannot reach.
    enum class World { Page, Program };

    struct Events {
        std::function<void()> LoadStarted;
        std::function<void(const QUrl& address)> LoadFinished;
        std::function<void(const QString& message)> ConsoleMessage;
    };

    virtual ~IWebView() = default;

    // The widget that shows the page; its parent owns it.
    virtual QWidget* Widget() = 0;
    virtual void SetEvents(Events events) = 0;

    // With post data the address is sent a POST carrying the headers; without, a GET.
    virtual void Load(const QUrl& address, const QByteArray& postData,
                      const QList<Header>& headers) = 0;
    virtual void SetHtml(const QString& html) = 0;
    // Run in the program's world of every document once it is ready.
    virtual void AddDocumentReadyScript(const QString& name, const QString& source) = 0;
    virtual void RunScript(const QString& source, World world, ScriptResult done) = 0;
};

// What the module hands out: views of the engine.
class IWebViewFactory {
public:
    virtual ~IWebViewFactory() = default;
    // A new view owned by parent.
    virtual IWebView* CreateView(QWidget* parent) = 0;
};

#define TAVRIN_WEB_VIEW_FACTORY_IID "TavrinNetwork.IWebViewFactory/1"
Q_DECLARE_INTERFACE(IWebViewFactory, TAVRIN_WEB_VIEW_FACTORY_IID)
