#pragma once

#include "cWebViewModule.h"
#include "uWebBrowser.h"

#include <QTest>

// Drives a web view in tests as its user would, waiting for the engine each time. Only for
// tests that link the web view, and define TAVRIN_WEBVIEW_FOLDER as the build's module folder.
namespace WebViewDriver {

inline constexpr int kLoadMs = 30000;

// The tests live outside the programs' folders: their views take the build's module.
inline const bool kBuildModule = [] {
    cWebViewModule::SetSharedFolder(QStringLiteral(TAVRIN_WEBVIEW_FOLDER));
    return true;
}();

// What a user's typing does: the text inserted at the end of the document's first element.
inline bool TypeAtEnd(uWebBrowser& browser, const QString& text) {
    bool done = false;
    browser.RunScript(
        QStringLiteral("{ const range = document.createRange();"
                       "range.selectNodeContents(document.body.firstElementChild);"
                       "range.collapse(false);"
                       "getSelection().removeAllRanges(); getSelection().addRange(range);"
                       "document.execCommand('insertText', false, '%1'); }")
            .arg(text),
        [&](const QVariant&) { done = true; });
    return QTest::qWaitFor([&] { return done; }, kLoadMs);
}

// The document's text or body HTML as the view reads it back; empty when it gave no answer.
inline QString Read(uWebBrowser& browser, uWebBrowser::Content what,
                    QString* characterSet = nullptr) {
    bool answered = false;
    QString content;
    browser.ReadContent(what, [&](bool read, const QString& text, const QString& set) {
        answered = read;
        content = text;
        if (characterSet)
            *characterSet = set;
    });
    return QTest::qWaitFor([&] { return answered; }, kLoadMs) ? content : QString();
}

} // namespace WebViewDriver
