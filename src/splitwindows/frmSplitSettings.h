#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class cTypedLimit;
class cEditBoxBehaviour;
class cSplit;
class cSplits;
class uHoverButton;

// The dialog that edits one split's settings: its name and chain code, how its log files are
// named and where they come from and go, its cart offset, its players and its QVT server. It
// reads and writes the split's variables only, never Split<n>.ini: LoadSplit fills it, the
// modal run ends with OK (every check passed) or Cancel, and StoreSplit writes the values back.
// Every control carries its name as its object name.
class frmSplitSettings : public QDialog {
    Q_OBJECT
public:
    enum Tab { tabGeneral = 0, tabAudio = 1, tabQVT = 2 };
    static constexpr int kQVTPorts = 20;

    struct Services {
        // The name of output device n (1-based); empty when it has none.
        std::function<QString(int device)> DeviceName;
        // The folder dialog: owner, title, the folder it starts on and its flags; empty when
        // cancelled.
        std::function<QString(QWidget*, const QString&, const QString&, int)> BrowseForFolder;
    };

    frmSplitSettings(cSplits& splits, Services services, QWidget* parent = nullptr);
    ~frmSplitSettings() override;

    // Shows the split's values as they are, with the players listed and those of other splits
    // noted.
    void LoadSplit(const cSplit& split);
    // Writes the values back into the split (after OK).
    void StoreSplit(cSplit& split) const;
    // True unless the dialog was left with a successful OK.
    bool Cancelled() const { return m_cancelled; }

    // OK: the checks in their order; the first that fails selects its tab, says why and keeps
    // the dialog open. True when every check passed and the dialog hid.
    bool cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowseSource_Click();
    void cmdBrowseDest_Click();

    // What the controls show.
    QString SampleFilename() const;
    QString SecondaryCartGroupPlayer() const;
    QTabWidget* Tabs() const { return m_tabs; }

protected:
    // Esc and the close box are Cancel.
    void reject() override;

private:
    void buildGeneralTab(QWidget* page);
    void buildAudioTab(QWidget* page);
    void buildQVTTab(QWidget* page);
    void watchBoxes();
    void fillPlayerLists(const cSplit& split);
    QString playerEntry(int player, const cSplit& split) const;
    // The first clash of the chosen players with another split's, as the user is told.
    QString playerClash() const;

    bool refuse(int tab, const QString& message, bool exclamation);
    // False when the user cancelled the question; a folder declined stays as typed.
    bool offerToCreate(const QString& which, const QString& folder);
    void browse(QLineEdit* box, const QString& title);
    void UpdateSampleFilename();
    void chkHDRefOffset_Click();
    void chkUseQVT_Click();
    void comboCartGroupPlayer_Click();
    void txtHDOffset_LostFocus();
    int hdOffset() const;

    cSplits& m_splits;
    Services m_services;
    bool m_cancelled = true;
    int m_splitNumber = 0;
    // Owned here rather than as a child: it goes, with the focus actions that reach into this
    // window, before the dialog's own end takes the focus from the boxes.
    std::unique_ptr<cEditBoxBehaviour> m_boxes;

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_txtSplitName = nullptr;
    QLineEdit* m_txtLogTXChainCode = nullptr;
    QLineEdit* m_txtPrefix = nullptr;
    QLineEdit* m_txtFormat = nullptr;
    QLineEdit* m_txtSuffix = nullptr;
    QLineEdit* m_txtFileExtension = nullptr;
    QLineEdit* m_txtReconcileFileExtension = nullptr;
    QLabel* m_lblSampleFilename = nullptr;
    QLineEdit* m_txtSourceDirectory = nullptr;
    QLineEdit* m_txtDestinationDirectory = nullptr;
    uHoverButton* m_cmdBrowseSource = nullptr;
    uHoverButton* m_cmdBrowseDest = nullptr;
    QCheckBox* m_chkHDRefOffset = nullptr;
    QLineEdit* m_txtHDOffset = nullptr;
    cTypedLimit* m_offsetLimit = nullptr;
    QComboBox* m_comboLogPlayer = nullptr;
    QComboBox* m_comboCartGroupPlayer = nullptr;
    QLabel* m_lblSecCartGroupPlayer = nullptr;
    QCheckBox* m_chkUseQVT = nullptr;
    QGroupBox* m_fraQVTDetails = nullptr;
    QLabel* m_lblQVTServer = nullptr;
    QLineEdit* m_txtQVTServer = nullptr;
    QLabel* m_lblQVTPortNumber = nullptr;
    QComboBox* m_comboQVTPort = nullptr;
};
