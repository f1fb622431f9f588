#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class cNetworkControl;
class cSettings;
class cTypedLimit;
class uListSettings;
class uNetworkMasterPresets;

// The profile settings dialog: general, network control, audio/hardware and log-file tabs.
// It copies the settings into its controls when it is made, and back only when OK has passed
// every check; it writes no file itself. Every control carries its name as its object name.
class frmSettings : public QDialog {
    Q_OBJECT
public:
    enum Tab { tabGeneral = 0, tabNetworkControl = 1, tabAudioHardware = 2, tabLogFiles = 3 };

    // The Select Port box: gives back true when the user cancelled, else the text entered.
    using InputBox = std::function<bool(const QString& prompt, const QString& title, QString& text,
                                        int maxLength)>;

    explicit frmSettings(cSettings& settings, QWidget* parent = nullptr);
    ~frmSettings() override;

    // True unless the dialog was left with a successful OK.
    bool Cancelled() const { return m_cancelled; }
    void SetCancelled(bool cancelled) { m_cancelled = cancelled; }

    // OK: the checks in their order; the first that fails is reported on its tab and nothing
    // is written. When all pass, the values go back into the settings and the dialog hides.
    bool ConfirmSettings();
    // Cancel (also Esc and the close box): nothing is written.
    void CancelSettings();

    std::int32_t TavrinControlPort() const { return m_tavrinControlPort; }
    void SelectTavrinControlPort();
    void SetInputBox(InputBox inputBox) { m_inputBox = std::move(inputBox); }

    uNetworkMasterPresets* Presets() const { return m_presets; }
    QTabWidget* Tabs() const { return m_tabs; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class KeyFilter { None, Number, NoBlanks, WeekCell };

    // Building the controls, one tab each.
    void buildGeneralTab(QWidget* page);
    void buildNetworkTab(QWidget* page);
    void buildAudioTab(QWidget* page);
    void buildLogFilesTab(QWidget* page);
    void watch(QWidget* box, KeyFilter filter, bool selectAllOnFocus = true);

    // Loading, in the dialog's order.
    void loadNumberSplitsAndTimeStretch();
    void loadNetworkSettingsList();
    void loadOtherSettingsList();
    void loadNetworkControl();
    void loadSerialProfiles();
    void loadAudioAndRouter();
    void loadLogFileChecking();
    void loadResync();
    void loadDropBreak();
    void loadReconciliation();
    void loadWeekGrid();

    // The checks of OK, in order; each reports itself and answers false when it fails.
    bool checkMaster();
    bool checkPlayers();
    bool checkDropBreak();
    bool checkSerial();
    bool checkLogFiles();
    bool checkPresets();
    bool checkStorableText();
    bool checkReconciliation();
    void refuse(int tab, const QString& message, bool tabBefore, QWidget* focus = nullptr,
                bool information = false);
    int playerCount() const;

    // Writing back, in order.
    void saveGeneral(cSettings& settings);
    void saveNetwork(cNetworkControl& control);
    void saveLogFiles(cSettings& settings);
    void saveTimeStretchAndDrop(cSettings& settings);
    void saveOtherSettingsList(cSettings& settings);
    void saveWeekGrid(cSettings& settings);

    // Reactions of the controls.
    void dropBreakClicked();
    void timeStretchLogItemsClicked();
    void setMaxPercentageControls();
    void leaveAdjustMS();
    void leaveMaxPercentage();
    void checkForUpdatedLogFilesClicked();
    void automaticLogResyncClicked();
    void recAudioRangeClicked();
    void leaveTimeBox(QLineEdit* box);
    void masterOptionClicked();
    void serialEnabledClicked();
    void serialQVTSourceClicked();
    void serialLinkClicked();
    void dataProfileChosen();
    void weekGridReleased();
    void weekEditorChanged(const QString& text);
    void weekEditorFocused(bool focused);

    QString profileFolder() const;
    // Cart numbers as the play-out system's store knows them.
    bool isValidCart(const QString& cart) const;
    bool isCartInRange(const QString& cart, const QString& first, const QString& last) const;
    QString lowestCart() const;
    QString highestCart() const;

    cSettings& m_settings;
    bool m_cancelled = true;
    std::int32_t m_tavrinControlPort = 0;
    InputBox m_inputBox;
    bool m_weekGridPressed = false;
    bool m_loadingWeekEditor = false;
    struct BoxBehaviour {
        KeyFilter filter = KeyFilter::None;
        bool selectAllOnFocus = false;
    };
    QHash<QObject*, BoxBehaviour> m_boxes;

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

    // General
    QComboBox* m_comboNumberSplits = nullptr;
    uListSettings* m_ctlSettings = nullptr;
    QCheckBox* m_chkDropBreak = nullptr;
    QLineEdit* m_txtDropMins = nullptr;
    QCheckBox* m_chkTimeStretchLogItems = nullptr;
    QLineEdit* m_txtTimeStretchAdjustMS = nullptr;
    QCheckBox* m_chkTimeStretchCartGroups = nullptr;
    QLabel* m_lblTimeStretchMaxDesc = nullptr;
    QLineEdit* m_txtTimeStretchMaxPerc = nullptr;
    QLabel* m_lblTimeStretchMaxPercDesc = nullptr;

    // Network Control
    QRadioButton* m_optNetMasterNone = nullptr;
    QRadioButton* m_optNetMasterTavrin = nullptr;
    QPushButton* m_cmdNetMasterTavrinPort = nullptr;
    QRadioButton* m_optNetMasterTavNet = nullptr;
    QLineEdit* m_txtNetworkMaster = nullptr;
    QRadioButton* m_optNetMasterSerial = nullptr;
    QCheckBox* m_chkSerialEnabled = nullptr;
    QGroupBox* m_frameUseSerial = nullptr;
    QLabel* m_lblSerialProfileDesc = nullptr;
    QComboBox* m_comboDataProfile = nullptr;
    QListWidget* m_listDataProfile = nullptr;
    QCheckBox* m_chkSerialQVTSource = nullptr;
    QLineEdit* m_txtSerialQVTSource = nullptr;
    QRadioButton* m_optSerialRemoteTCP = nullptr;
    QLabel* m_lblSerialRemoteAddressDesc = nullptr;
    QLineEdit* m_txtSerialRemoteAddress = nullptr;
    QLabel* m_lblSerialRemoteAddressDesc2 = nullptr;
    QRadioButton* m_optSerialTCPPort = nullptr;
    QLabel* m_lblSerialTCPPort = nullptr;
    QLineEdit* m_txtSerialTCPPort = nullptr;
    QRadioButton* m_optSerialCOMMPort = nullptr;
    QLabel* m_lblSerialPortDesc = nullptr;
    QComboBox* m_comboSerialPort = nullptr;
    QLabel* m_lblSerialSettingsDesc = nullptr;
    QLineEdit* m_txtSerialSettings = nullptr;
    QLabel* m_lblSerialExample = nullptr;
    QLabel* m_lblSerialHandshakingDesc = nullptr;
    QComboBox* m_comboSerialHandshaking = nullptr;

    // Audio/Hardware
    QLineEdit* m_txtAudioLengthMismatchThreshold = nullptr;
    QLineEdit* m_txtBreakLengthMismatchThreshold = nullptr;
    QLineEdit* m_txtSourceHWLine = nullptr;
    QCheckBox* m_chkMuteSource = nullptr;
    uNetworkMasterPresets* m_presets = nullptr;

    // Log Files
    QCheckBox* m_chkCheckForUpdatedLogFiles = nullptr;
    QGroupBox* m_fraCheckNewLogFiles = nullptr;
    QRadioButton* m_optLogFileCheckPeriodic = nullptr;
    QLineEdit* m_txtCheckLogFilePeriodic = nullptr;
    QLabel* m_lblCheckLogFilePeriodicDesc = nullptr;
    QRadioButton* m_optLogFileCheckHourly = nullptr;
    QLineEdit* m_mskLogFileCheckHourly = nullptr;
    QLabel* m_lblLogFileCheckHourlyDesc = nullptr;
    QLabel* m_lblLogWarning = nullptr;
    QTableWidget* m_gridWeek = nullptr;
    QLineEdit* m_txtLogWarning = nullptr;
    QCheckBox* m_chkAutomaticLogResync = nullptr;
    QGroupBox* m_fraLogFileReloading = nullptr;
    QRadioButton* m_optLogResyncDaily = nullptr;
    QLineEdit* m_mskLogResyncDaily = nullptr;
    QLabel* m_lblLogResyncDailyDesc = nullptr;
    QRadioButton* m_optLogResyncHourly = nullptr;
    QLineEdit* m_mskLogResyncHourly = nullptr;
    QLabel* m_lblLogResyncHourlyDesc = nullptr;
    QComboBox* m_comboRecFileLocation = nullptr;
    QCheckBox* m_chkRecAudioRange = nullptr;
    QLineEdit* m_txtRecAudioRangeStart = nullptr;
    QLineEdit* m_txtRecAudioRangeEnd = nullptr;
    // The range's carts show whole, however many digits the store's carts have.
    cTypedLimit* m_recAudioRangeStartLimit = nullptr;
    cTypedLimit* m_recAudioRangeEndLimit = nullptr;
};
