#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class uHoverButton;

// "Windows Automatic Logon": reminds the user that the computer does not log on by itself,
// keeps the automatic logon switch, user and domain in the machine registry store, and lets
// the user stop the reminder. No password is asked for or stored: here the display manager
// logs on by itself and needs none, and a password kept in the clear would be readable by all.
class frmAutoLogon : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kWinlogonKey =
        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    static constexpr const char* kReminderKey = "SOFTWARE\\Brackwell\\Utils\\AutoLogon";

    explicit frmAutoLogon(QWidget* owner = nullptr);

    // True when automatic logon is off and the user did not ask to stop the reminder.
    static bool ShouldDisplay();

    QLabel* Label1 = nullptr;
    QCheckBox* chkAutomaticLogon = nullptr;
    QGroupBox* fraAutoLogon = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblNoPassword = nullptr;
    QLabel* lblDomainDesc = nullptr;
    QLineEdit* txtDomain = nullptr;
    uHoverButton* cmdOK = nullptr;
    QCheckBox* chkShowAgain = nullptr;

public slots:
    void chkAutomaticLogon_Click();
    void chkShowAgain_Click();
    void cmdOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Texts here run longer than in the window's design: what does not fit grows and moves
    // what lies below it.
    void fitTexts();
    void load();
};
