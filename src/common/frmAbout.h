#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QSoundEffect;
class uHoverButton;

// The about box: product, version with the program file's build date, legal notice, links to
// the support web site and e-mail, a button for the system-information tool, and a sound that
// a click on the logo plays when one stands beside the program.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);
    ~frmAbout() override;

    // "<program folder>/about.bmp" when it exists; it replaces the design logo.
    QString LogoFilename;

    static const QString kDisclaimer;

    // Starts the system-information tool named in the registry, or says it is unavailable.
    void StartSysInfo();
    // A value of the machine-wide registry store; false (and an empty value) when missing.
    static bool GetKeyValue(const QString& keyName, const QString& valueName, QString& keyValue);

    // "Version 3.5.17 (Build Date: ...)"; without the date when the program file is not found.
    static QString VersionText(const QString& programFile);
    // The sound beside the program ("<program folder>/<program name>.abt").
    static QString SoundFile();
    QString SupportMailUrl() const;

    void OpenSupportWeb();
    void OpenSupportEmail();
    void PlayLogoSound();
    bool IsSoundPlaying() const;

    QLabel* picLogo = nullptr;
    QLabel* lblProductNameDesc = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* lblSupportWeb = nullptr;
    QLabel* lblSupportEmail = nullptr;
    uHoverButton* cmdSysInfo = nullptr;
    uHoverButton* cmdOK = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopSound();

    std::unique_ptr<QSoundEffect> m_sound;
};
