#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QToolBar;
class cHotKeyPreview;
class uWebBrowser;

// A small window, on top of the others, that shows a web page or a local document for the
// macros' WEB action. A local text or HTML document can be edited and saved back while the
// window is editable. Closing it unloads it (the view is emptied) and the next use loads it.
class frmQuickWebBrowser : public QWidget {
    Q_OBJECT
public:
    static const QString kCaption;
    // What a document that does not exist yet starts with.
    static const QString kEmptyDocumentText;

    // The shared hot keys: a Qt key and its modifiers; true when a hot key used the key up.
    using HotKeys = std::function<bool(const QKeyEvent& key)>;

    explicit frmQuickWebBrowser(QWidget* owner = nullptr, HotKeys hotKeys = {});
    ~frmQuickWebBrowser() override;

    void Load();
    void Unload();
    bool IsLoaded() const { return m_loaded; }

    // Shows the page or file at url with the caption in the bar; postHeaders, when not empty,
    // is the form data posted to it. Does nothing while the window is not loaded.
    void Navigate(const QString& caption, const QString& url, const QString& postHeaders);
    bool Editable() const { return m_editable; }
    void SetEditable(bool editable);
    void SetBackColour(quint32 colour);

    // Writes the edited document back to its file: the text of a .txt document, the HTML of the
    // body of an .htm or .html one. Saved tells how it went.
    void Save();

    // An address that names a file of this computer rather than a page.
    static bool IsLocalPath(const QString& url);
    // The file a local address names.
    static QString LocalFile(const QString& url);
    // The one folder in which a document that does not exist may be created.
    static QString DocumentsFolder();
    static bool InsideDocumentsFolder(const QString& path);

    QString DocumentAddress() const { return m_documentAddress; }
    QString BarCaption() const;
    QAction* SaveButton() const { return m_save; }
    QAction* EditButton() const { return m_edit; }
    bool ToolbarShown() const;
    uWebBrowser* Browser() const { return m_browser; }

signals:
    void Saved(bool written);
    void NavigateComplete(const QString& address);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool previewKey(const QKeyEvent& key);
    void prepareLocalDocument(const QString& path);
    void writeDocument(const QString& path, bool read, const QString& content,
                       const QString& characterSet);
    void saveFinished(bool written);

    HotKeys m_hotKeys;
    std::unique_ptr<cHotKeyPreview> m_hotKeyPreview;
    QLabel* m_band1 = nullptr;
    QToolBar* m_toolButtons = nullptr;
    QAction* m_save = nullptr;
    QAction* m_edit = nullptr;
    uWebBrowser* m_browser = nullptr;
    bool m_loaded = false;
    bool m_editable = false;
    bool m_saving = false;
    // A close that waits for the save it asked for.
    bool m_closeAfterSave = false;
    QString m_documentAddress;
    bool m_documentIsFile = false;
};
