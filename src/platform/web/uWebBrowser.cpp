/*
 * A widget around an IWebView made by a cWebViewModule. When the module gives no view, the widget
 * shows and logs why and keeps m_view null; every method checks for that. When there is a view,
 * its events are turned into the signals: a finished load first applies the edit mode again, and
 * the watcher's console marker becomes ContentChanged. Callbacks that get nothing while there is
 * no engine are still called, but later through the event loop, just as the engine would call
 * them.
 */
#include "uWebBrowser.h"

#include "LogSink.h"
#include "WebEngineSandbox.h"
#include "cWebViewModule.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What the watcher writes to the console when the user changes the document.
const QString kChangedMarker = QStringLiteral("uWebBrowser:content-changed");

// The watcher and the program's own scripts run apart from the page's, so a page can neither
// remove the watcher nor see what the program reads.
constexpr IWebView::World kProgramWorld = IWebView::World::Program;

// Name: value lines of a header block.
QList<IWebView::Header> headerLines(const QByteArray& headers) {
    QList<IWebView::Header> lines;
    for (const QByteArray& line : headers.split('\n')) {
        // colon > 0 skips lines with no name or no colon. trimmed drops the "\r" of CRLF, so
        // "Accept: text/html\r" gives ("Accept", "text/html").
        const int colon = line.indexOf(':');
        if (colon > 0)
            lines.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return lines;
}

} // namespace

// Views made without a module use the program's shared one.
uWebBrowser::uWebBrowser(QWidget* parent) : uWebBrowser(cWebViewModule::Shared(), parent) {}

uWebBrowser::uWebBrowser(cWebViewModule& module, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the view or the reason label fill the widget.
    layout->setContentsMargins(0, 0, 0, 0);
    WebEngineSandbox::Prepare();
    // m_unavailable receives the reason only when no view comes back.
    m_view = module.CreateView(this, &m_unavailable);
    if (!m_view) {
        showUnavailable();
        // Without a view no events or watcher are set up, and m_view stays null.
        return;
    }
    layout->addWidget(m_view->Widget());
    IWebView::Events events;
    events.LoadStarted = [this] { emit NavigateStarted(); };
    events.LoadFinished = [this](const QUrl& address) {
        // designMode belongs to each document, so a new document starts without it; applying the
        // mode here carries edit mode across navigations.
        applyEditMode();
        emit NavigateComplete(address);
    };
    // Only the exact marker counts; any other console output is ignored.
    events.ConsoleMessage = [this](const QString& message) {
        if (message == kChangedMarker)
            emit ContentChanged();
    };
    m_view->SetEvents(std::move(events));
    // The listener is registered for the capture phase (true), so input in any element of the
    // document reaches it.
    m_view->AddDocumentReadyScript(QStringLiteral("content-watcher"),
                                   QStringLiteral("document.addEventListener('input', function () "
                                                  "{ console.log('%1'); }, true);")
                                       .arg(kChangedMarker));
}

// The view goes first, while this window can still take what it reports on its way out.
uWebBrowser::~uWebBrowser() {
    if (!m_view)
        return;
    // With the events emptied, anything the view reports while it is destroyed finds nothing to
    // call.
    m_view->SetEvents({});
    // The view is a child of this widget; deleting it here keeps QWidget's destructor from
    // reaching it later.
    delete m_view->Widget();
}

void uWebBrowser::showUnavailable() {
    LogSink::Write(QStringLiteral("Web view: ") + m_unavailable);
    // The text is shown in the widget as well as logged, so the user sees why the page is empty.
    auto* why = new QLabel(QStringLiteral("The web view cannot be shown: ") + m_unavailable, this);
    why->setObjectName(QStringLiteral("unavailable"));
    why->setWordWrap(true);
    why->setAlignment(Qt::AlignCenter);
    layout()->addWidget(why);
}

void uWebBrowser::Navigate(const QUrl& address, const QByteArray& postData,
                           const QByteArray& headers) {
    if (m_view)
        m_view->Load(address, postData,
                     postData.isEmpty() ? QList<IWebView::Header>() : headerLines(headers));
}

void uWebBrowser::ShowText(const QString& text) {
    if (m_view)
        m_view->SetHtml(QStringLiteral("<html><body><p>") + text.toHtmlEscaped() +
                        QStringLiteral("</p></body></html>"));
}

void uWebBrowser::Reset() {
    // The flag is cleared before the empty document loads, so the LoadFinished it triggers applies
    // edit mode off.
    m_editMode = false;
    if (m_view)
        m_view->SetHtml(QString());
}

void uWebBrowser::SetEditMode(bool on) {
    m_editMode = on;
    // This applies to the current document right away; later documents get it from LoadFinished.
    applyEditMode();
}

void uWebBrowser::applyEditMode() {
    if (m_view)
        m_view->RunScript(
            QStringLiteral("document.designMode = '%1';").arg(m_editMode ? "on" : "off"),
            kProgramWorld, {});
}

void uWebBrowser::ReadContent(Content what, ContentReader done) {
    if (!m_view) {
        // done is called with read false after this returns, in the same order it would be with an
        // engine.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(false, {}, {}); });
        return;
    }
    const QString part =
        what == Content::Text ? QStringLiteral("innerText") : QStringLiteral("innerHTML");
    m_view->RunScript(
        QStringLiteral("[document.body ? document.body.%1 : '', document.characterSet]").arg(part),
        kProgramWorld, [done = std::move(done)](const QVariant& result) {
            const QVariantList values = result.toList();
            // read is true only for a two-item answer; no answer gives an empty list, and value()
            // then yields empty strings.
            done(values.size() == 2, values.value(0).toString(), values.value(1).toString());
        });
}

void uWebBrowser::RunScript(const QString& source, IWebView::ScriptResult done) {
    if (m_view) {
        // Caller scripts run in the page's world so that they see the page's own variables, unlike
        // the program's scripts.
        m_view->RunScript(source, IWebView::World::Page, std::move(done));
        return;
    }
    if (done)
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QVariant()); });
}
