#pragma once

#include "IWebView.h"

#include <QPluginLoader>
#include <QString>

// The module that holds the web engine, loaded the first time a view is asked for and kept for
// the rest of the run: the engine costs a start-up that only its one window should pay.
class cWebViewModule {
public:
    // The file, without its suffix, that the build and the installation put in the module folder.
    static const QString kFileName;

    explicit cWebViewModule(const QString& path);
    cWebViewModule(const cWebViewModule&) = delete;
    cWebViewModule& operator=(const cWebViewModule&) = delete;

    // The module of this program: "lib/tavrin-network" beside the program's folder. Tests whose
    // programs live elsewhere point it at the build's module folder before a view is made.
    static cWebViewModule& Shared();
    static QString SharedFolder();
    static void SetSharedFolder(const QString& folder);

    // A new view owned by parent; nullptr when the module cannot be loaded, with why in error.
    IWebView* CreateView(QWidget* parent, QString* error);
    // The module's file, without its suffix.
    const QString& Path() const { return m_path; }

private:
    IWebViewFactory* factory(QString* error);

    const QString m_path;
    QPluginLoader m_loader;
    IWebViewFactory* m_factory = nullptr;
};
