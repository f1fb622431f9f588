#pragma once

#include "IWebView.h"

#include <QByteArray>
#include <QUrl>
#include <QWidget>

#include <functional>

class cWebViewModule;

// The web view: a web page or a local document shown by the web engine. Its document can be
// edited in place and read back as text or as the HTML of its body. The engine comes from its
// module, loaded when the first view is made; where it cannot be loaded the view says why and
// shows nothing.
class uWebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit uWebBrowser(QWidget* parent = nullptr);
    uWebBrowser(cWebViewModule& module, QWidget* parent);
    ~uWebBrowser() override;

    // With post data the address is sent a POST carrying the headers ("Name: value" lines);
    // without, the page is asked for as usual.
    void Navigate(const QUrl& address, const QByteArray& postData, const QByteArray& headers);
    // A text of the program's own, shown in place of a document.
    void ShowText(const QString& text);
    // An empty view, out of edit mode.
    void Reset();

    bool EditMode() const { return m_editMode; }
    void SetEditMode(bool on);

    // What of the document to read: its text, or the HTML inside its body.
    enum class Content { Text, BodyHtml };
    // Given to done once the engine has it, with the character set the document was read in;
    // read is false when the engine gave no answer (the view went away first, or there is no
    // engine).
    using ContentReader =
        std::function<void(bool read, const QString& content, const QString& characterSet)>;
    void ReadContent(Content what, ContentReader done);

    // A script among the page's own, as a user's action would run it; done has its result.
    void RunScript(const QString& source, IWebView::ScriptResult done);

    // Why there is no engine; empty when there is one.
    const QString& Unavailable() const { return m_unavailable; }

signals:
    void NavigateStarted();
    void NavigateComplete(const QUrl& address);
    // The user changed the document.
    void ContentChanged();

private:
    void showUnavailable();
    void applyEditMode();

    IWebView* m_view = nullptr;
    QString m_unavailable;
    bool m_editMode = false;
};
