/*
 * Puts IWebView on top of QWebEngineView. The constructor swaps in a page that passes console text
 * to the events and connects the view's load signals to them. Every callback is looked up in
 * m_events when it fires, so SetEvents can replace the events, or empty them, at any time. Load
 * sends a GET or a POST depending on whether post data is given. Scripts run in the page's own
 * world or in one kept apart from it.
 */
#include "cWebEngineView.h"

#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// Hands what the page writes to its console to the view's events.
class ConsolePage : public QWebEnginePage {
public:
    ConsolePage(QObject* parent, std::function<void(const QString&)> message)
        : QWebEnginePage(parent), m_message(std::move(message)) {}

protected:
    // The level, line number and source are dropped; only the message text reaches the view.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        m_message(message);
    }

private:
    std::function<void(const QString&)> m_message;
};

// Page shares the world of the page's own scripts. Every other world maps to ApplicationWorld,
// which the page's scripts cannot reach.
quint32 worldId(IWebView::World world) {
    return world == IWebView::World::Page ? QWebEngineScript::MainWorld
                                          : QWebEngineScript::ApplicationWorld;
}

} // namespace

cWebEngineView::cWebEngineView(QWidget* parent) : QWebEngineView(parent) {
    // The page is parented to this view, so it goes with the view.
    setPage(new ConsolePage(this, [this](const QString& message) {
        if (m_events.ConsoleMessage)
            m_events.ConsoleMessage(message);
    }));
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        if (m_events.LoadStarted)
            m_events.LoadStarted();
    });
    // The load's success flag is dropped: LoadFinished gets the current url() whether or not the
    // load succeeded.
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        if (m_events.LoadFinished)
            m_events.LoadFinished(url());
    });
}

void cWebEngineView::SetEvents(Events events) {
    m_events = std::move(events);
}

void cWebEngineView::Load(const QUrl& address, const QByteArray& postData,
                          const QList<Header>& headers) {
    QWebEngineHttpRequest request(address, postData.isEmpty() ? QWebEngineHttpRequest::Get
                                                              : QWebEngineHttpRequest::Post);
    // Headers are set only with a POST; a GET sends none of them.
    if (!postData.isEmpty()) {
        for (const auto& [name, value] : headers)
            request.setHeader(name, value);
        request.setPostData(postData);
    }
    load(request);
}

void cWebEngineView::SetHtml(const QString& html) {
    setHtml(html);
}

void cWebEngineView::AddDocumentReadyScript(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    // Document-ready scripts always run in the program's world and only in the top frame, whatever
    // world the caller uses elsewhere.
    script.setWorldId(worldId(World::Program));
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    page()->scripts().insert(script);
}

void cWebEngineView::RunScript(const QString& source, World world, ScriptResult done) {
    // An empty done is allowed: the result is then dropped.
    page()->runJavaScript(source, worldId(world), [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result);
    });
}
