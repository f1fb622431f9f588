#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QPrinter;
class QPushButton;
class QTextDocument;
class QTextEdit;
class QToolBar;

// A small window that shows a rich-text document, a text handed to it or a file, and lets the
// user reload, print and save it. One instance exists per program: the Display operations load
// it when it is not loaded and reuse it when it is; closing it unloads it.
class frmPrintPreview : public QDialog {
    Q_OBJECT
public:
    static const QString kDefaultCaption;
    // A file is shown as far as this many characters, so that laying it out never holds the
    // program up; the line below then says that the rest is not shown.
    static constexpr qsizetype kMaxShownCharacters = 200000;
    static const QString kShownInPart;

    // Information shown as plain text. Modal 1 waits until the window closes and unloads it;
    // Floating keeps it above the other windows until it closes.
    static void DisplayText(const QString& Information, const QString& Caption, int Modal,
                            bool Floating);
    // The file shown as rich text, or as plain text when it is not rich text; a missing file
    // shows nothing and reports nothing.
    static void DisplayFile(const QString& Filename, const QString& Caption, int Modal,
                            bool Floating);
    // The loaded window; null when none is.
    static frmPrintPreview* Loaded();
    // Unloads the window when one is loaded (the program's unload does this).
    static void UnloadLoaded();

    // The toolbar's buttons by key, compared in lower case: "refresh", "print", "save"; any
    // other key does nothing.
    void toolButtons_ButtonClick(const QString& key);
    void cmdOK_Click();

    // The file under the given name: rich text when its extension is "rtf" (any case), plain
    // text otherwise. False, after the error was reported, when it could not be written.
    bool SaveDocumentAs(const QString& fileName);
    // The name the save dialog suggests: the shown file's name without its folder.
    QString SuggestedSaveName() const;
    // What printing sends to the printer: the selection when asked and there is one, else all.
    std::unique_ptr<QTextDocument> DocumentToPrint(bool selectionOnly) const;
    // Prints onto a printer set up already; false, after the error was reported, on failure.
    bool PrintOn(QPrinter& printer, bool selectionOnly);

    QString DisplayedFile() const { return m_displayedFile; }
    // Whether the shown file went on beyond what is shown.
    bool ShownInPart() const { return m_shownInPart; }
    bool IsFloating() const;

    QToolBar* toolButtons = nullptr;
    QPushButton* cmdOK = nullptr;
    QTextEdit* rtfFile = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    frmPrintPreview();
    ~frmPrintPreview() override;

    static frmPrintPreview& load();
    void setFloating(bool floating);
    void showAs(int modal);
    void RefreshDisplay();
    void setShownInPart(bool inPart);
    void PrintDocument();
    void SaveDocument();
    void Form_Load();
    void Form_QueryUnload();

    QString m_displayedFile;
    bool m_shownInPart = false;
};
