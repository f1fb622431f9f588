// The quick web browser on a local document: as the WEB macro action shows it, and editable with
// a change made.
#include "Screenshots.h"

#include "DataRoot.h"
#include "frmQuickWebBrowser.h"
#include "uWebBrowser.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

// Four rows of three cells, so the page has twelve td elements; the editing shot counts on that
// when it picks cell 10, the last row's Presenter cell.
const QByteArray kRota =
    "<html><head><meta charset=\"utf-8\"><style>body { font-family: sans-serif; }"
    "td, th { padding: 2px 10px; text-align: left; }</style></head><body>"
    "<h2>North FM - presenter rota</h2>"
    "<table><tr><th>Hours</th><th>Presenter</th><th>Producer</th></tr>"
    "<tr><td>06:00 - 10:00</td><td>Maria Holt</td><td>Sam Reid</td></tr>"
    "<tr><td>10:00 - 13:00</td><td>Dev Patel</td><td>Sam Reid</td></tr>"
    "<tr><td>13:00 - 16:00</td><td>Ann Okafor</td><td>Lee Chan</td></tr>"
    "<tr><td>16:00 - 19:00</td><td>Tom Berg</td><td>Lee Chan</td></tr></table>"
    "<p>Breaks run every 20 minutes; the 10:00 break is longer on South.</p>"
    "</body></html>";

// Spins a nested event loop until sender emits signal. It returns true only when the signal came:
// quit() makes exec() return 0, while the 30-second timer's exit(1) makes it return 1. The signal
// is passed as a SIGNAL() string, so a wrong signature is only found at run time; the connect then
// fails and the wait runs out.
bool waitFor(QObject* sender, const char* signal) {
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, [&loop] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, SLOT(quit()));
    return loop.exec() == 0;
}

// The window on the demo's rota document, as it shows once the page is drawn.
bool showRota(frmQuickWebBrowser& window) {
    const QString path = frmQuickWebBrowser::DocumentsFolder() + QStringLiteral("/rota.htm");
    // QFile does not create missing folders, so the documents folder is made before the file is
    // opened for writing.
    QDir().mkpath(frmQuickWebBrowser::DocumentsFolder());
    QFile file(path);
    // A file that cannot be written fails the shot, rather than leaving the browser on a page that
    // does not exist.
    if (!file.open(QIODevice::WriteOnly) || file.write(kRota) < 0)
        return false;
    file.close();
    window.resize(620, 420);
    window.show();
    window.Load();
    window.Navigate(QStringLiteral("Presenter Rota"), path, QString());
    // Navigation finishes asynchronously, so the shot waits for NavigateComplete and gives up
    // after 30 seconds.
    if (!waitFor(&window, SIGNAL(NavigateComplete(QString))))
        return false;
    // The page may still be painting after the signal, so events run on for another 1.5 s before
    // anything is grabbed.
    Screenshots::RunEvents(1500);
    return true;
}

} // namespace

TAVRIN_SCREENSHOT("web-browser") {
    frmQuickWebBrowser window;
    return showRota(window) && Screenshots::Save(window, QStringLiteral("web-browser"));
}

TAVRIN_SCREENSHOT("web-browser-editing") {
    frmQuickWebBrowser window;
    if (!showRota(window))
        return false;
    window.SetEditable(true);
    window.EditButton()->trigger();
    // Selects the contents of td number 10 and types over it with insertText, so the page takes it
    // as an edit made in the editable document.
    window.Browser()->RunScript(
        QStringLiteral("const cell = document.querySelectorAll('td')[10];"
                       "const range = document.createRange(); range.selectNodeContents(cell);"
                       "getSelection().removeAllRanges(); getSelection().addRange(range);"
                       "document.execCommand('insertText', false, 'Jo Marsh');"),
        {});
    Screenshots::RunEvents(1500);
    // The shot fails unless the Save button has become enabled, so the picture is never taken of
    // an edit the window did not register.
    return window.SaveButton()->isEnabled() &&
           Screenshots::Save(window, QStringLiteral("web-browser-editing"));
}
