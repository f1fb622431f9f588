/*
 * Loads the web view module as a Qt plugin when the first view is asked for, and keeps its factory
 * for every later view. The shared instance looks in ../lib/tavrin-network beside the program,
 * unless SetSharedFolder named another folder before Shared was first called, since the path is
 * fixed then. While the plugin loads, a message handler drops two engine warnings and passes every
 * other message on.
 */
#include "cWebViewModule.h"

#include "LogSink.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

const QString cWebViewModule::kFileName = QStringLiteral("tavrin-webview");

namespace {

QString& overriddenFolder() {
    static QString folder;
    return folder;
}

// The engine warns when it is loaded after the application object exists, as if by mistake;
// here it is loaded late on purpose, and its module makes up for it.
QtMessageHandler& forwardedHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void dropLateLoadWarnings(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")) ||
        message.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts must be set")))
        return;
    forwardedHandler()(type, context, message);
}

QObject* loadQuietly(QPluginLoader& loader) {
    forwardedHandler() = qInstallMessageHandler(dropLateLoadWarnings);
    QObject* root = loader.instance();
    // The earlier handler comes back at once, so only messages sent during the load pass through
    // the filter.
    qInstallMessageHandler(forwardedHandler());
    return root;
}

} // namespace

cWebViewModule::cWebViewModule(const QString& path) : m_path(path) {}

cWebViewModule& cWebViewModule::Shared() {
    static const std::unique_ptr<cWebViewModule> shared =
        std::make_unique<cWebViewModule>(SharedFolder() + QLatin1Char('/') + kFileName);
    return *shared;
}

QString cWebViewModule::SharedFolder() {
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/tavrin-network"));
}

void cWebViewModule::SetSharedFolder(const QString& folder) {
    overriddenFolder() = folder;
}

IWebView* cWebViewModule::CreateView(QWidget* parent, QString* error) {
    IWebViewFactory* made = factory(error);
    return made ? made->CreateView(parent) : nullptr;
}

IWebViewFactory* cWebViewModule::factory(QString* error) {
    if (m_factory)
        return m_factory;
    // The file name is set only on the first try. A failed load leaves m_factory null, so a later
    // call tries the same file again.
    if (m_loader.fileName().isEmpty())
        m_loader.setFileName(m_path);
    QObject* root = loadQuietly(m_loader);
    m_factory = qobject_cast<IWebViewFactory*>(root);
    if (m_factory) {
        LogSink::Write(QStringLiteral("Web view: loaded the web engine from ") +
                       m_loader.fileName());
        return m_factory;
    }
    // A plugin that loads but is no IWebViewFactory gets a reason of its own, as the loader
    // reports no error then.
    const QString why = root ? QStringLiteral("it holds no web view") : m_loader.errorString();
    if (error)
        *error = QStringLiteral("the web engine module ") + m_path +
                 QStringLiteral(" could not be loaded: ") + why;
    return nullptr;
}
