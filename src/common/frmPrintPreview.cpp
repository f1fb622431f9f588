/*
 * Shows either a handed text or a file's contents in one shared, read-only preview window, with
 * toolbar buttons to save, refresh and print, plus an OK button. The static loadedWindow pointer
 * holds the current window; DisplayText and DisplayFile reuse it or create a new one, fill it, and
 * show it modally or modelessly through showAs. Closing the window runs Form_QueryUnload, which
 * clears that pointer, and WA_DeleteOnClose then deletes the window, so the next Display call
 * builds a fresh one. A file longer than kMaxShownCharacters is shown only up to that length,
 * followed by a notice, and Save is disabled while that is so. Print and Save both work on the
 * document in the view.
 */
#include "frmPrintPreview.h"

#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "RichTextFormat.h"
#include "bwGeneral.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTextCharFormat>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>

namespace {

constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}

// The QPointer turns null by itself when the window is destroyed, so a deleted window is never
// handed out.
QPointer<frmPrintPreview>& loadedWindow() {
    static QPointer<frmPrintPreview> window;
    return window;
}

// The images of the toolbar and the OK button, keyed as the window names them.
QIcon picture(const QString& key) {
    // Each key draws its own 16 by 16 image on a transparent background; a key not listed here
    // gives a fully transparent icon.
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("disk")) {
        painter.fillRect(QRect(1, 1, 14, 14), QColor(40, 60, 140));
        painter.fillRect(QRect(4, 1, 8, 5), QColor(220, 220, 220));
        painter.fillRect(QRect(3, 9, 10, 6), Qt::white);
    } else if (key == QLatin1String("refresh")) {
        painter.setPen(QPen(QColor(30, 140, 50), 2.2));
        painter.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(9, 0);
        head.lineTo(14, 3.5);
        head.lineTo(9, 7);
        painter.fillPath(head, QColor(30, 140, 50));
    } else if (key == QLatin1String("print")) {
        painter.fillRect(QRect(4, 1, 8, 5), Qt::white);
        painter.setPen(QColor(90, 90, 90));
        painter.drawRect(QRect(4, 1, 8, 5));
        painter.fillRect(QRect(1, 6, 14, 6), QColor(120, 120, 120));
        painter.fillRect(QRect(4, 10, 8, 5), Qt::white);
        painter.drawRect(QRect(4, 10, 8, 5));
    } else if (key == QLatin1String("tick")) {
        painter.setPen(QPen(QColor(30, 140, 50), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
    }
    return QIcon(image);
}

} // namespace

const QString frmPrintPreview::kDefaultCaption = QStringLiteral("Print Preview");
const QString frmPrintPreview::kShownInPart =
    QStringLiteral("[The rest of this file is not shown here: it is too large. Open the file "
                   "itself to read or keep all of it.]");

frmPrintPreview::frmPrintPreview() : QDialog(nullptr) {
    // The window has no parent and deletes itself when closed; that deletion is what ends each
    // shown window's life.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(9315), px(5505));
    setWindowTitle(kDefaultCaption);

    toolButtons = new QToolBar(this);
    toolButtons->setObjectName(QStringLiteral("toolButtons"));
    toolButtons->setGeometry(0, 0, width(), px(360) + 2);
    toolButtons->setIconSize(QSize(16, 16));
    const struct {
        const char* key;
        const char* image;
        const char* tip;
    } buttons[] = {{"save", "disk", "Save this information"},
                   {"refresh", "refresh", "Refresh this Information"},
                   {"print", "print", "Print this information"}};
    // Each button follows a separator. Its object name is the key that Form_Load and
    // setShownInPart later find it by. The key is captured by value so that the click handler
    // still has it after this loop ends.
    for (const auto& button : buttons) {
        toolButtons->addSeparator();
        QAction* action = toolButtons->addAction(picture(QLatin1String(button.image)), QString());
        action->setObjectName(QLatin1String(button.key));
        action->setToolTip(QLatin1String(button.tip));
        const QString key = QLatin1String(button.key);
        connect(action, &QAction::triggered, this, [this, key] { toolButtons_ButtonClick(key); });
    }

    cmdOK = new QPushButton(picture(QStringLiteral("tick")), QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(8280), px(60), px(975), px(315));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmPrintPreview::cmdOK_Click);

    rtfFile = new QTextEdit(this);
    rtfFile->setObjectName(QStringLiteral("rtfFile"));
    // An information viewer: what is shown is what was handed or read, not edited here.
    rtfFile->setReadOnly(true);
    // Nothing here is edited, so nothing is to be undone: a large file keeps no undo history.
    rtfFile->setUndoRedoEnabled(false);
    rtfFile->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont plain(QStringLiteral("Arial"));
    plain.setPointSizeF(8.25);
    // Latin text needs no shaping to read right, and shaping is most of laying a large file out.
    plain.setStyleStrategy(QFont::PreferNoShaping);
    rtfFile->setFont(plain);
    // Tab stops every half inch, as rich text files expect.
    rtfFile->setTabStopDistance(px(720));
    const int top = px(420);
    // The text area's height is capped so that it ends px(60) above the bottom of the fixed-size
    // window.
    rtfFile->setGeometry(px(60), top, px(9195), std::min(px(5040), height() - top - px(60)));
    // Runs last because it needs the toolbar's print action already built.
    Form_Load();
}

frmPrintPreview::~frmPrintPreview() {
    // Clears the pointer only when it still names this window; a newer window may already be
    // loaded while this one waits to be deleted.
    if (loadedWindow() == this)
        loadedWindow() = nullptr;
}

frmPrintPreview* frmPrintPreview::Loaded() {
    return loadedWindow().data();
}

void frmPrintPreview::UnloadLoaded() {
    if (frmPrintPreview* window = Loaded())
        window->close();
}

frmPrintPreview& frmPrintPreview::load() {
    if (!loadedWindow())
        loadedWindow() = new frmPrintPreview();
    return *loadedWindow();
}

void frmPrintPreview::Form_Load() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window across the screen and places it one third of the way down. For
        // example, with an available height of 900 and a window height of 300, the top sits 200
        // below the area's top.
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 3);
    }
    if (auto* print = toolButtons->findChild<QAction*>(QStringLiteral("print")))
        print->setEnabled(!QPrinterInfo::availablePrinterNames().isEmpty());
}

void frmPrintPreview::setFloating(bool floating) {
    // Changing a window flag hides a window that is already shown; showAs shows it again
    // afterwards.
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
}

bool frmPrintPreview::IsFloating() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void frmPrintPreview::showAs(int modal) {
    // Only a value of 1 means modal; any other value shows the window modelessly and returns at
    // once.
    if (modal != 1) {
        show();
        raise();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    // Closing during exec schedules the window for deletion. The guard ensures close is called
    // only on a window that still exists.
    const QPointer<frmPrintPreview> self(this);
    exec();
    if (self)
        self->close();
}

void frmPrintPreview::DisplayText(const QString& Information, const QString& Caption, int Modal,
                                  bool Floating) {
    frmPrintPreview& window = load();
    // A false value never clears an earlier floating setting on a reused window.
    if (Floating)
        window.setFloating(true);
    window.setWindowTitle(Caption.isEmpty() ? kDefaultCaption : Caption);
    // A handed text has no file: refresh must not bring back a file shown before in this window.
    window.m_displayedFile.clear();
    window.rtfFile->clear();
    window.rtfFile->setPlainText(Information);
    window.setShownInPart(false);
    window.rtfFile->moveCursor(QTextCursor::Start);
    window.showAs(Modal);
}

void frmPrintPreview::DisplayFile(const QString& Filename, const QString& Caption, int Modal,
                                  bool Floating) {
    // A negative length ends the call before any window is loaded or shown; an empty file still
    // opens an empty window.
    if (IFileUtility::FileLength(Filename) < 0)
        return;
    frmPrintPreview& window = load();
    if (Floating)
        window.setFloating(true);
    window.m_displayedFile = Filename;
    window.setWindowTitle(Caption.isEmpty() ? kDefaultCaption + QStringLiteral(" - ") + Filename
                                            : Caption);
    window.RefreshDisplay();
    window.showAs(Modal);
}

void frmPrintPreview::RefreshDisplay() {
    rtfFile->clear();
    bool inPart = false;
    if (IFileUtility::FileLength(m_displayedFile) > 0) {
        QFile file(m_displayedFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = file.readAll();
            // Rich text is read up to the limit, which also sets inPart. When that fails, the
            // bytes are shown as plain text cut at kMaxShownCharacters. With a limit of N, a text
            // of N+1 characters shows N characters and sets inPart.
            if (!RichTextFormat::Read(data, *rtfFile->document(), &inPart, kMaxShownCharacters)) {
                const QString text = bwGeneral::TextOfBytes(data);
                inPart = text.size() > kMaxShownCharacters;
                rtfFile->setPlainText(text.left(kMaxShownCharacters));
            }
        }
    }
    if (inPart) {
        QTextCursor end(rtfFile->document());
        end.movePosition(QTextCursor::End);
        // The notice gets a block of its own with a default character format, so it does not take
        // on the formatting of the last shown text.
        end.insertBlock();
        end.insertText(kShownInPart, QTextCharFormat());
    }
    setShownInPart(inPart);
    rtfFile->moveCursor(QTextCursor::Start);
}

void frmPrintPreview::setShownInPart(bool inPart) {
    m_shownInPart = inPart;
    // Saving what is shown of a file shown in part would lose the rest.
    if (auto* save = toolButtons->findChild<QAction*>(QStringLiteral("save")))
        save->setEnabled(!inPart);
}

void frmPrintPreview::toolButtons_ButtonClick(const QString& key) {
    // Keys are compared in lower case; a key not listed does nothing.
    const QString lower = key.toLower();
    if (lower == QLatin1String("refresh"))
        RefreshDisplay();
    else if (lower == QLatin1String("print"))
        PrintDocument();
    else if (lower == QLatin1String("save"))
        SaveDocument();
}

// OK and reject both go through close, so every way out runs closeEvent and Form_QueryUnload.
void frmPrintPreview::cmdOK_Click() {
    close();
}

void frmPrintPreview::reject() {
    close();
}

void frmPrintPreview::closeEvent(QCloseEvent* event) {
    Form_QueryUnload();
    event->accept();
}

void frmPrintPreview::Form_QueryUnload() {
    // The next Display call loads a fresh window, also while this one waits to be deleted.
    if (loadedWindow() == this)
        loadedWindow() = nullptr;
    m_displayedFile.clear();
    rtfFile->clear();
}

std::unique_ptr<QTextDocument> frmPrintPreview::DocumentToPrint(bool selectionOnly) const {
    const QTextCursor cursor = rtfFile->textCursor();
    // A whole-document print, or a selection print with nothing selected, gets a copy of the full
    // document. Otherwise a new document carries the selection in the view's default font. The
    // caller owns whichever is returned.
    if (!selectionOnly || !cursor.hasSelection())
        return std::unique_ptr<QTextDocument>(rtfFile->document()->clone());
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(rtfFile->document()->defaultFont());
    QTextCursor(document.get()).insertFragment(cursor.selection());
    return document;
}

bool frmPrintPreview::PrintOn(QPrinter& printer, bool selectionOnly) {
    // Moving the cursor drops any selection and returns the view to the top.
    if (!selectionOnly)
        rtfFile->moveCursor(QTextCursor::Start);
    const std::unique_ptr<QTextDocument> document = DocumentToPrint(selectionOnly);
    if (printer.isValid())
        document->print(&printer);
    // An invalid printer is never printed on but is still reported as an error, as is a printer
    // left in the error state; both cases return false.
    if (!printer.isValid() || printer.printerState() == QPrinter::Error) {
        bwGeneral::ReportError(QStringLiteral("while printing."), 0, false);
        return false;
    }
    return true;
}

void frmPrintPreview::PrintDocument() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print Document"));
    const bool hasSelection = rtfFile->textCursor().hasSelection();
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // Printing the selection is offered only when text is selected, and it is then preselected.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
    if (hasSelection)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintOn(printer, dialog.printRange() == QAbstractPrintDialog::Selection);
}

QString frmPrintPreview::SuggestedSaveName() const {
    // A handed text has no file, so the save dialog opens with no name suggested.
    return m_displayedFile.isEmpty() ? QString() : IFileUtility::GetFileName(m_displayedFile);
}

void frmPrintPreview::SaveDocument() {
    QFileDialog dialog(this, QStringLiteral("Select File to Save to"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters({QStringLiteral("Rich Text Files (*.rtf)"),
                           QStringLiteral("Text files (*.txt)"), QStringLiteral("All Files (*)")});
    dialog.selectNameFilter(QStringLiteral("Rich Text Files (*.rtf)"));
    dialog.selectFile(SuggestedSaveName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only the first selected file is used; an empty name saves nothing.
    const QString fileName = dialog.selectedFiles().value(0);
    if (!fileName.isEmpty())
        SaveDocumentAs(fileName);
}

bool frmPrintPreview::SaveDocumentAs(const QString& fileName) {
    // The extension of the chosen name, compared in lower case, decides the format, whatever
    // filter is selected. .rtf gets rich text and any other extension gets plain UTF-8 text.
    const bool rich = IFileUtility::GetExtension(fileName).toLower() == QLatin1String("rtf");
    const QByteArray data = rich ? RichTextFormat::Write(*rtfFile->document())
                                 : rtfFile->document()->toPlainText().toUtf8();
    // Written whole or not at all: a failed save leaves an earlier file as it was.
    QSaveFile file(fileName);
    // A short write counts as failure just as an open or commit failure does; all three report the
    // file's error text and return false.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        bwGeneral::ShowErrorMessage(QStringLiteral("while saving to '") + fileName +
                                        QStringLiteral("'."),
                                    file.errorString(), false);
        return false;
    }
    return true;
}
