#pragma once

#include "IWebView.h"

#include <QWebEngineView>

// The web view on Qt WebEngine, made only inside the web view module.
class cWebEngineView : public QWebEngineView, public IWebView {
    Q_OBJECT
public:
    explicit cWebEngineView(QWidget* parent);

    QWidget* Widget() override { return this; }
    void SetEvents(Events events) override;
    void Load(const QUrl& address, const QByteArray& postData,
              const QList<Header>& headers) override;
    void SetHtml(const QString& html) override;
    void AddDocumentReadyScript(const QString& name, const QString& source) override;
    void RunScript(const QString& source, World world, ScriptResult done) override;

private:
    Events m_events;
};
