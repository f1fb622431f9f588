#pragma once

#include "SupportFileGenerator.h"

#include <QDialog>
#include <QStringList>

#include <array>

class IPlayoutGeneral;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class cSplits;
class frmZipStatus;

// "Create Brackwell Support File": the operator gives a reason, a support ID and the days, logs
// and carts to send; Make File packs them through the support-file generator (the packing shown
// in the zip progress window too) and then uploads or saves the file. Shown modally; every
// showing is a fresh window.
//
// Implemented by area: widgets and control rules here, Make File and the generator's events in
// frmSupportFile_Make.cpp.
class frmSupportFile : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kReasonPlaceholder =
        "<Enter the reason you are sending this file to Brackwell>";

    // Either may be absent (no profile, no play-out system): their files are then not sent.
    frmSupportFile(cSplits* splits, IPlayoutGeneral* playout, quint32 backColour,
                   QWidget* owner = nullptr);
    ~frmSupportFile() override;

    bool Busy() const { return m_busy; }
    SupportFileGenerator& Generator() { return m_generator; }
    frmZipStatus* ZipStatus() const { return m_zipStatus; }

    void cmdAddCart_Click();
    void cmdRemoveCart_Click();
    void cmdEditPerson_Click();
    void cmdMakeFile_Click();
    void cmdStop_Click();

    QTabWidget* tbsOptions = nullptr;
    QLineEdit* txtSupportID = nullptr;
    QGroupBox* fraReason = nullptr;
    QTextEdit* txtReason = nullptr;
    QGroupBox* fraInformation = nullptr;
    QCheckBox* chkAdLogFiles = nullptr;
    QDateEdit* dtpAdLogsStartDate = nullptr;
    QDateEdit* dtpAdLogsEndDate = nullptr;
    QLabel* lblAdLogsStartDateDesc = nullptr;
    QLabel* lblAdLogsEndDateDesc = nullptr;
    QCheckBox* chkPlayLogFiles = nullptr;
    QDateEdit* dtpPlayLogsStartDate = nullptr;
    QDateEdit* dtpPlayLogsEndDate = nullptr;
    QLabel* lblPlayLogsStartDateDesc = nullptr;
    QLabel* lblPlayLogsEndDateDesc = nullptr;
    QCheckBox* chkSolvane = nullptr;
    QCheckBox* chkSendCart = nullptr;
    QListWidget* listCarts = nullptr;
    QToolButton* cmdAddCart = nullptr;
    QToolButton* cmdRemoveCart = nullptr;
    QWidget* pnlStatus = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* prgProgress = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdMakeFile = nullptr;
    QPushButton* cmdEditPerson = nullptr;

public slots:
    // Esc: closes the window, but not while a file is built or sent.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool holdsPlaceholder(const QString& text);
    // The cart part of a list entry: everything before its first hyphen.
    static QString cartOf(const QString& entry);

    void buildWidgets();
    QWidget* buildInformation();
    void connectGenerator();

    // Control rules
    void chkAdLogFiles_Click();
    void chkPlayLogFiles_Click();
    // A log check box's pickers are enabled only while it is checked and enabled itself.
    static void followCheckBox(const QCheckBox* box, const std::array<QDateEdit*, 2>& pickers,
                               const std::array<QLabel*, 2>& labels);
    void chkSendCart_Click();
    void listCarts_Click();
    void setInputsEnabled(bool enabled);
    bool refusedWhileBusy();

    void ShowProgressPanel(const QString& text);
    void HideProgressPanel();
    void SendOrSaveSupportFile();

    // Make File's steps
    bool checkInputs();
    void startBuild();
    void configureGenerator();
    struct InputFile {
        QString path;
        QString entryName; // empty: the file's own name
    };
    QList<InputFile> inputFiles() const;
    bool exportCarts();
    int createWithContactDetails();
    void deleteCartFiles();
    void returnToIdle();
    bool showContactDialog();
    // The progress handlers: events run meanwhile, so Stop is seen; the answer is whether to stop.
    bool progressed(int percent);
    // Stop was pressed, or the program is ending: nothing more is asked, sent or kept.
    bool stopping() const;

    cSplits* m_splits = nullptr;
    IPlayoutGeneral* m_playout = nullptr;
    SupportFileGenerator m_generator;
    frmZipStatus* m_zipStatus = nullptr;
    bool m_busy = false;
    bool m_stopRequested = false;
    QStringList m_cartFiles;
};
