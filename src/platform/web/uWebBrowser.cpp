#include "uWebBrowser.h"

#include "WebEngineSandbox.h"

#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

// What the watcher writes to the console when the user changes the document.
const QString kChangedMarker = QStringLiteral("uWebBrowser:content-changed");

// Runs apart from the page's own scripts, so a page cannot remove it.
constexpr quint32 kWatcherWorld = QWebEngineScript::ApplicationWorld;

// Tells the view of every change the user makes to the document.
class WatchedPage : public QWebEnginePage {
public:
    WatchedPage(QObject* parent, std::function<void()> changed)
        : QWebEnginePage(parent), m_changed(std::move(changed)) {
        QWebEngineScript watcher;
        watcher.setName(QStringLiteral("content-watcher"));
        watcher.setInjectionPoint(QWebEngineScript::DocumentReady);
        watcher.setWorldId(kWatcherWorld);
        watcher.setRunsOnSubFrames(false);
        watcher.setSourceCode(QStringLiteral("document.addEventListener('input', function () "
                                             "{ console.log('%1'); }, true);")
                                  .arg(kChangedMarker));
        scripts().insert(watcher);
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (message == kChangedMarker && m_changed)
            m_changed();
    }

private:
    std::function<void()> m_changed;
};

// Name: value lines of a header block.
void addHeaders(QWebEngineHttpRequest& request, const QByteArray& headers) {
    for (const QByteArray& line : headers.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
}

} // namespace

uWebBrowser::uWebBrowser(QWidget* parent) : QWidget(parent) {
    WebEngineSandbox::Prepare();
    m_view = new QWebEngineView(this);
    m_view->setPage(new WatchedPage(m_view, [this] { emit ContentChanged(); }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadStarted, this, &uWebBrowser::NavigateStarted);
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        applyEditMode();
        emit NavigateComplete(m_view->url());
    });
}

uWebBrowser::~uWebBrowser() = default;

void uWebBrowser::Navigate(const QUrl& address, const QByteArray& postData,
                           const QByteArray& headers) {
    QWebEngineHttpRequest request(address, postData.isEmpty() ? QWebEngineHttpRequest::Get
                                                              : QWebEngineHttpRequest::Post);
    if (!postData.isEmpty()) {
        addHeaders(request, headers);
        request.setPostData(postData);
    }
    m_view->load(request);
}

void uWebBrowser::ShowText(const QString& text) {
    m_view->setHtml(QStringLiteral("<html><body><p>") + text.toHtmlEscaped() +
                    QStringLiteral("</p></body></html>"));
}

void uWebBrowser::Reset() {
    m_editMode = false;
    m_view->setHtml(QString());
}

void uWebBrowser::SetEditMode(bool on) {
    m_editMode = on;
    applyEditMode();
}

void uWebBrowser::applyEditMode() {
    m_view->page()->runJavaScript(
        QStringLiteral("document.designMode = '%1';").arg(m_editMode ? "on" : "off"),
        kWatcherWorld);
}

void uWebBrowser::ReadContent(Content what, ContentReader done) {
    const QString part =
        what == Content::Text ? QStringLiteral("innerText") : QStringLiteral("innerHTML");
    m_view->page()->runJavaScript(
        QStringLiteral("[document.body ? document.body.%1 : '', document.characterSet]").arg(part),
        kWatcherWorld, [done = std::move(done)](const QVariant& result) {
            const QVariantList values = result.toList();
            done(values.size() == 2, values.value(0).toString(), values.value(1).toString());
        });
}
