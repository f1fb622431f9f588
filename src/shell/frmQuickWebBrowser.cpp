/*
 * Shows a page or local document in a top-most window for the macros. Local documents can be
 * edited and saved back in the character set they were read in. Navigate sends remote addresses
 * and existing files straight to the view; a missing local file is created empty, but only inside
 * the documents folder. Save reads the view's content asynchronously and then writes it through
 * FileReplacement. While a save is running, m_saving blocks a second save and any close. A close
 * that asks to save first waits in m_closeAfterSave until saveFinished closes the window.
 */
#include "frmQuickWebBrowser.h"

#include "ColourValue.h"
#include "DataRoot.h"
#include "FileReplacement.h"
#include "IFileUtility.h"
#include "MessageBox.h"
#include "TwipsLayout.h"
#include "bwGeneral.h"
#include "cHotKeyPreview.h"
#include "uWebBrowser.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringEncoder>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

const QString frmQuickWebBrowser::kCaption = QStringLiteral("Brackwell Quick Web Browser");
const QString frmQuickWebBrowser::kEmptyDocumentText =
    QStringLiteral("There is nothing in this document");

namespace {

// These bounds, in twips, apply to the window's width and height alike.
constexpr int kMinimumTwips = 5000;
constexpr int kMaximumTwips = 90000;

void log(const QString& text) {
    bwGeneral::WriteDebugLog(QStringLiteral("Quick Web Browser: ") + text);
}

// The converter is looked up by the character-set name given as Latin-1. A UTF-16 set writes a
// byte-order mark, so the document's encoding can be recognised when it is read again.
QStringEncoder encoderFor(const QString& characterSet) {
    // A UTF-16 document is known by its mark.
    const bool utf16 = characterSet.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive);
    return QStringEncoder(characterSet.toLatin1().constData(),
                          utf16 ? QStringConverter::Flag::WriteBom
                                : QStringConverter::Flag::Default);
}

// Each character of the text that the character set cannot hold, once, separated by blanks.
QString unstorable(const QString& text, const QString& characterSet) {
    // Each code point is tried with a fresh encoder, so an error on one character cannot hide
    // another. Code points below 0x80 are skipped, and a character is listed only once. For
    // example, "café – café" in ISO-8859-1 yields only "–".
    QStringList found;
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (c < 0x80 || found.contains(character))
            continue;
        QStringEncoder one = encoderFor(characterSet);
        const QByteArray ignored = one(character);
        if (one.hasError())
            found << character;
    }
    return found.join(QLatin1Char(' '));
}

// Written back in the character set the engine read the document in, so that it reads the same
// the next time; text that set cannot hold refuses the save, which would change it.
std::optional<QByteArray> encoded(const QString& content, const QString& characterSet,
                                  QString& error) {
    // An encoder that is not valid means the set's name is not known to the converter; in that
    // case the function returns no bytes and sets error.
    QStringEncoder encoder = encoderFor(characterSet);
    if (!encoder.isValid()) {
        error = QStringLiteral("the document is in the character set \"%1\", which this program "
                               "cannot write")
                    .arg(characterSet);
        return std::nullopt;
    }
    QByteArray bytes = encoder(content);
    if (!encoder.hasError())
        return bytes;
    // When an encoding error occurs, the message names the set and lists the characters it cannot
    // hold, so the user can see what to remove.
    error = QStringLiteral("the document is in the character set %1, which cannot hold these "
                           "characters: %2")
                .arg(characterSet, unstorable(content, characterSet));
    return std::nullopt;
}

} // namespace

frmQuickWebBrowser::frmQuickWebBrowser(QWidget* owner, HotKeys hotKeys)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_hotKeys(std::move(hotKeys)) {
    setObjectName(QStringLiteral("frmQuickWebBrowser"));
    setWindowTitle(kCaption);
    setMinimumSize(TwipsLayout::Pixels(kMinimumTwips), TwipsLayout::Pixels(kMinimumTwips));
    setMaximumSize(TwipsLayout::Pixels(kMaximumTwips), TwipsLayout::Pixels(kMaximumTwips));
    resize(640, 480);

    auto* coolBar = new QFrame(this);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    coolBar->setFrameShape(QFrame::StyledPanel);
    m_band1 = new QLabel(coolBar);
    m_band1->setObjectName(QStringLiteral("band1"));
    m_toolButtons = new QToolBar(coolBar);
    m_toolButtons->setObjectName(QStringLiteral("toolButtons"));
    m_toolButtons->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_save = m_toolButtons->addAction(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setToolTip(QStringLiteral("Save the edited page"));
    m_save->setEnabled(false);
    m_edit = m_toolButtons->addAction(QStringLiteral("Edit"));
    m_edit->setObjectName(QStringLiteral("edit"));
    m_edit->setCheckable(true);
    auto* bar = new QHBoxLayout(coolBar);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->addWidget(m_band1, 1);
    bar->addWidget(m_toolButtons);

    m_browser = new uWebBrowser(this);
    m_browser->setObjectName(QStringLiteral("wbBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(coolBar);
    layout->addWidget(m_browser, 1);

    connect(m_save, &QAction::triggered, this, &frmQuickWebBrowser::Save);
    connect(m_edit, &QAction::toggled, m_browser, &uWebBrowser::SetEditMode);
    connect(m_browser, &uWebBrowser::NavigateStarted, this, [this] { setCursor(Qt::WaitCursor); });
    // A file address is stored as a local path and any other address as its URL string. Save
    // relies on m_documentIsFile to refuse to write anything that is not a file.
    connect(m_browser, &uWebBrowser::NavigateComplete, this, [this](const QUrl& address) {
        unsetCursor();
        m_documentIsFile = address.isLocalFile();
        m_documentAddress = m_documentIsFile ? address.toLocalFile() : address.toString();
        emit NavigateComplete(m_documentAddress);
    });
    // Edits made while the window is not editable never enable Save.
    connect(m_browser, &uWebBrowser::ContentChanged, this, [this] {
        if (m_editable)
            m_save->setEnabled(true);
    });
    m_hotKeyPreview = std::make_unique<cHotKeyPreview>(
        *this, [this](const QKeyEvent& key) { return previewKey(key); });
    m_toolButtons->setVisible(false);
}

// The view goes first, while the window can still take what it answers on its way out.
frmQuickWebBrowser::~frmQuickWebBrowser() {
    m_hotKeyPreview.reset();
    delete m_browser;
}

void frmQuickWebBrowser::Load() {
    // SetEditable runs before m_loaded is set, so here it only clears the flag and leaves the
    // toolbar as it is.
    SetEditable(false);
    m_loaded = true;
    m_browser->Reset();
}

// hide() does not go through closeEvent, so unloading never asks about unsaved changes and never
// starts a save. Clearing m_closeAfterSave stops a save still in progress from closing the window
// afterwards.
void frmQuickWebBrowser::Unload() {
    m_loaded = false;
    m_closeAfterSave = false;
    m_edit->setChecked(false);
    m_browser->Reset();
    m_documentAddress.clear();
    m_documentIsFile = false;
    hide();
}

void frmQuickWebBrowser::SetBackColour(quint32 colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColourValue::ToQColor(colour));
    setPalette(colours);
    setAutoFillBackground(true);
}

QString frmQuickWebBrowser::BarCaption() const {
    return m_band1->text();
}

bool frmQuickWebBrowser::ToolbarShown() const {
    return !m_toolButtons->isHidden();
}

bool frmQuickWebBrowser::IsLocalPath(const QString& url) {
    return url.startsWith(QLatin1String("\\\\")) || url.mid(1, 1) == QLatin1String(":") ||
           url.startsWith(QLatin1Char('/')) ||
           url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// A "file:" URL is converted by QUrl; any other local form is mapped through DataRoot.
QString frmQuickWebBrowser::LocalFile(const QString& url) {
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(url).toLocalFile();
    return DataRoot::toLocalPath(url);
}

QString frmQuickWebBrowser::DocumentsFolder() {
    return DataRoot::programFolder() + QStringLiteral("/HTMLDocs");
}

// Judged on the real folders, links resolved, so that neither ".." nor a link leads out. A
// link in the document's own place could point anywhere and is never written through.
bool frmQuickWebBrowser::InsideDocumentsFolder(const QString& path) {
    const QFileInfo file(path);
    if (file.isSymLink())
        return false;
    // canonicalFilePath is empty for a folder that does not exist, so a missing documents folder
    // or parent folder refuses the path. The check compares against documents plus '/', which
    // keeps "/prog/HTMLDocsOld" from passing for "/prog/HTMLDocs".
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString documents = QFileInfo(DocumentsFolder()).canonicalFilePath();
    if (folder.isEmpty() || documents.isEmpty())
        return false;
    return folder == documents || folder.startsWith(documents + QLatin1Char('/'));
}

void frmQuickWebBrowser::Navigate(const QString& caption, const QString& url,
                                  const QString& postHeaders) {
    if (!m_loaded)
        return;
    m_band1->setText(caption);
    log(QStringLiteral("showing ") + url);
    // Form data is sent as the Latin-1 bytes of postHeaders, with a url-encoded content type.
    const QByteArray postData = postHeaders.toLatin1();
    const QByteArray headers = "Content-Type: application/x-www-form-urlencoded\r\n";
    const bool local = IsLocalPath(url);
    // Editing is offered only for local documents.
    m_edit->setEnabled(local);
    if (!local) {
        m_browser->Navigate(QUrl::fromUserInput(url), postData, headers);
        return;
    }
    const QString path = LocalFile(url);
    if (QFileInfo::exists(path)) {
        m_browser->Navigate(QUrl::fromLocalFile(path), postData, headers);
        return;
    }
    prepareLocalDocument(path);
}

// A document that does not exist starts empty, but only in the documents folder: a macro line
// from outside names any path it likes.
void frmQuickWebBrowser::prepareLocalDocument(const QString& path) {
    if (!InsideDocumentsFolder(path)) {
        log(path + QStringLiteral(" does not exist and lies outside ") + DocumentsFolder() +
            QStringLiteral(": nothing was created"));
        m_browser->ShowText(kEmptyDocumentText);
        return;
    }
    QFile file(path);
    const QByteArray text = kEmptyDocumentText.toLatin1();
    // NewOnly makes the open fail if the file exists by now, so an existing document is never
    // overwritten here.
    const bool created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    // The write may go only into the buffer: a full disk shows at the flush.
    const bool written = created && file.write(text) == text.size() && file.flush();
    // The error text is read before close, which could otherwise replace it.
    const QString why = file.errorString();
    file.close();
    if (!written) {
        // A document cut short would be taken as made the next time: it goes.
        if (created)
            QFile::remove(path);
        log(QStringLiteral("could not create ") + path + QStringLiteral(": ") + why);
        m_browser->ShowText(kEmptyDocumentText);
        return;
    }
    log(QStringLiteral("created the empty document ") + path);
    m_browser->Navigate(QUrl::fromLocalFile(path), QByteArray(), QByteArray());
}

// The flag is always stored, but the toolbar and Save are changed only while the window is loaded.
// Switching editing off also disables any pending Save.
void frmQuickWebBrowser::SetEditable(bool editable) {
    m_editable = editable;
    if (!m_loaded)
        return;
    m_toolButtons->setVisible(editable);
    if (!editable)
        m_save->setEnabled(false);
}

void frmQuickWebBrowser::Save() {
    // A second Save while the first is still reading or writing is ignored.
    if (m_saving)
        return;
    const QString path = m_documentAddress;
    // Only a file of this computer is written; a page's address is no path.
    const QString extension =
        m_documentIsFile ? IFileUtility::GetExtension(path).toLower() : QString();
    uWebBrowser::Content what = uWebBrowser::Content::Text;
    if (extension == QLatin1String("htm") || extension == QLatin1String("html")) {
        what = uWebBrowser::Content::BodyHtml;
    } else if (extension != QLatin1String("txt")) {
        saveFinished(true);
        return;
    }
    m_saving = true;
    // The content arrives later through the callback. m_saving stays set until then, which also
    // keeps closeEvent refusing the close.
    m_browser->ReadContent(
        what, [this, path](bool read, const QString& content, const QString& characterSet) {
            writeDocument(path, read, content, characterSet);
        });
}

void frmQuickWebBrowser::writeDocument(const QString& path, bool read, const QString& content,
                                       const QString& characterSet) {
    // m_saving is cleared first, so every path below, whether it succeeds or fails, ends the busy
    // state.
    m_saving = false;
    QString error = read ? QString() : QStringLiteral("the document could not be read");
    const std::optional<QByteArray> bytes =
        read ? encoded(content, characterSet, error) : std::nullopt;
    // Writing is attempted only when the content was read and encoded; each failing step leaves
    // its reason in error for the message.
    if (bytes && FileReplacement::write(path, *bytes, &error)) {
        saveFinished(true);
        return;
    }
    bwGeneral::ShowErrorMessage(QStringLiteral("saving the file to ") + path,
                                error + QStringLiteral("; nothing was saved"));
    saveFinished(false);
}

void frmQuickWebBrowser::saveFinished(bool written) {
    if (written)
        m_save->setEnabled(false);
    // The close flag is taken and cleared before Saved is emitted, so a handler of Saved that
    // saves again does not inherit the pending close.
    const bool closing = m_closeAfterSave;
    m_closeAfterSave = false;
    emit Saved(written);
    // A failed save keeps the window and its changes, to try again or to close without saving.
    if (closing && written)
        close();
}

void frmQuickWebBrowser::closeEvent(QCloseEvent* event) {
    if (m_saving) {
        event->ignore();
        return;
    }
    // A still-enabled Save means there are unsaved edits. Yes starts a save and puts the close off
    // until it succeeds; No closes without saving.
    if (m_save->isEnabled()) {
        const MessageBox::Answer answer =
            MessageBox::show(QStringLiteral("Do you want to save your changes?"),
                             MessageBox::Buttons::YesNoCancel, MessageBox::Icon::Question);
        if (answer == MessageBox::Answer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == MessageBox::Answer::Yes) {
            event->ignore();
            m_closeAfterSave = true;
            Save();
            return;
        }
    }
    // An accepted close unloads the window, so the next use has to Load it again.
    event->accept();
    Unload();
}

// The shared hot keys get the key first. Escape then closes the window through closeEvent, so
// unsaved edits are still asked about.
bool frmQuickWebBrowser::previewKey(const QKeyEvent& key) {
    if (m_hotKeys && m_hotKeys(key))
        return true;
    if (key.key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}
