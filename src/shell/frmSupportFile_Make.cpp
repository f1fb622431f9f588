/*
 * Runs Make File from the checks to the cleanup, and connects the support-file generator's events
 * to this window. cmdMakeFile_Click checks the inputs, marks the window busy and disables it, sets
 * up the generator, and adds the log, settings and exported cart files. It then creates the file,
 * asking for contact details for as long as the generator needs them, and finally uploads or saves
 * the result. Create and upload progress reaches the panel and the zip status window through
 * handlers that also run pending events, so a Stop press is seen mid-task. m_busy, m_stopRequested
 * and m_cartFiles hold the state of one run, and every run ends in the same cleanup.
 */
#include "frmSupportFile.h"

#include "DataRoot.h"
#include "IFileUtility.h"
#include "IPlayoutGeneral.h"
#include "ISystemInfo.h"
#include "MessageBox.h"
#include "NestedEvents.h"
#include "ProgramVersion.h"
#include "SDDateTime.h"
#include "SupportAddress.h"
#include "WaitCursor.h"
#include "bwGeneral.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmZipStatus.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The kind argument given to GetNamedLogFiles when collecting the advert logs in inputFiles.
constexpr std::int32_t kEveryLogKind = 0xFFFF;

void warn(const QString& text) {
    MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

void inform(const QString& text) {
    MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Information);
}

// True only when Yes is chosen; checkInputs passes No as the default so that pressing Enter on the
// Support ID question cancels.
bool askedYes(const QString& text, MessageBox::Answer defaultAnswer = MessageBox::Answer::Yes) {
    return MessageBox::show(text, MessageBox::Buttons::YesNo, MessageBox::Icon::Question, QString(),
                            defaultAnswer) == MessageBox::Answer::Yes;
}

// An upload refusal, and that the file is saved locally instead.
void warnUploadRefused(const QString& reason) {
    warn(reason +
         QStringLiteral("\n\nFor more information, please contact Brackwell Technical Support"
                        "\n\nYou will now be able to save the file to your local system"));
}

// Converts the picker's date into the SDDateTime day number, which the log lookups take as the
// ends of their day range.
std::int32_t dayOf(const QDateEdit* picker) {
    return SDDateTime::fromDate(picker->date()).Day;
}

} // namespace

// Wires each generator event once. The create events drive both the status panel and the zip
// window. The two progress events set their cancel flag from progressed. The size warning only
// ever sets cancel, and only for kLargeFileWarning answered No; any other code leaves the flag as
// the generator passed it.
void frmSupportFile::connectGenerator() {
    connect(&m_generator, &SupportFileGenerator::CreateStarted, this, [this] {
        ShowProgressPanel(QStringLiteral("Creating..."));
        m_zipStatus->SetMinorProgress(0);
        m_zipStatus->SetMajorProgress(0);
        m_zipStatus->setWindowTitle(QStringLiteral("Zipping - Support File"));
        m_zipStatus->show();
    });
    connect(&m_generator, &SupportFileGenerator::CreateEntryProgress, this,
            [this](const QString& entry, int percent) {
                m_zipStatus->lblMinor->setText(entry);
                m_zipStatus->SetMinorProgress(std::int16_t(percent));
            });
    connect(&m_generator, &SupportFileGenerator::CreateProgress, this,
            [this](int percent, bool& cancel) {
                m_zipStatus->SetMajorProgress(std::int16_t(percent));
                cancel = progressed(percent);
            });
    connect(&m_generator, &SupportFileGenerator::CreateFinished, this, [this] {
        m_zipStatus->hide();
        HideProgressPanel();
    });
    // An error closes the zip window and the panel just as CreateFinished does, so neither stays
    // up after a failed create.
    connect(&m_generator, &SupportFileGenerator::CreateError, this,
            [this](int, const QString& description) {
                m_zipStatus->hide();
                bwGeneral::ReportError(QStringLiteral("creating the Support File - ") + description,
                                       0, false);
                HideProgressPanel();
            });
    connect(&m_generator, &SupportFileGenerator::UploadStarted, this,
            [this] { ShowProgressPanel(QStringLiteral("Sending...")); });
    connect(&m_generator, &SupportFileGenerator::UploadProgress, this,
            [this](int percent, bool& cancel) { cancel = progressed(percent); });
    connect(&m_generator, &SupportFileGenerator::UploadComplete, this, [this] {
        HideProgressPanel();
        inform(QStringLiteral("Your Support File has been successfully sent to Brackwell"));
    });
    connect(&m_generator, &SupportFileGenerator::UploadError, this,
            [this](int, const QString& description) {
                bwGeneral::ReportError(
                    QStringLiteral("uploading the Support File - ") + description, 0, false);
                HideProgressPanel();
            });
    connect(&m_generator, &SupportFileGenerator::UploadSizeWarning, this,
            [](int code, bool& cancel) {
                if (code == SupportFileGenerator::kLargeFileWarning &&
                    !askedYes(QStringLiteral("Caution - this Support File is quite large and may "
                                             "take some time to send.\n\nAre you sure you want "
                                             "to continue?")))
                    cancel = true;
            });
    connect(&m_generator, &SupportFileGenerator::SaveComplete, this, [](const QString& path) {
        inform(QStringLiteral("Your Support File has been successfully saved to ") + path);
    });
    connect(&m_generator, &SupportFileGenerator::SaveError, this,
            [](const QString& path, const QString& description) {
                inform(QStringLiteral("There was a problem saving the Support File to ") + path +
                       QStringLiteral(" and the Description of the error was:\n\n") + description);
            });
}

// Pending events run here, so a Stop click can reach cmdStop_Click during a long create or upload.
// The callback handed to NestedEvents marks a stop whenever it is invoked. The returned value
// becomes the generator's cancel flag.
bool frmSupportFile::progressed(int percent) {
    NestedEvents::RunPendingOnce([this] { m_stopRequested = true; });
    prgProgress->setValue(percent);
    return stopping();
}

// Unattended message boxes count as stopping too, so no question is asked and nothing is sent or
// kept in that state.
bool frmSupportFile::stopping() const {
    return m_stopRequested || MessageBox::IsUnattended();
}

// The isEnabled test refuses a second click that arrives through the nested event processing,
// because startBuild disables the button. Only a crBuilt result goes on to send or save. EndBuild,
// the deletion of exported carts and returnToIdle run whatever the outcome, so a failed export or
// an abandoned create still leaves the window idle.
void frmSupportFile::cmdMakeFile_Click() {
    if (!cmdMakeFile->isEnabled() || !checkInputs())
        return;
    startBuild();
    configureGenerator();
    for (const auto& [path, entryName] : inputFiles())
        m_generator.AddFile(path, entryName);
    if (exportCarts()) {
        if (createWithContactDetails() == SupportFileGenerator::crBuilt)
            SendOrSaveSupportFile();
    } else {
        HideProgressPanel();
    }
    m_generator.EndBuild();
    deleteCartFiles();
    returnToIdle();
}

// Each failed check warns, focuses the field concerned and returns false before the checks after
// it run.
bool frmSupportFile::checkInputs() {
    const QString reason = txtReason->toPlainText();
    // A reason that is blank or still holds the placeholder text counts as missing.
    if (reason.trimmed().isEmpty() || holdsPlaceholder(reason)) {
        warn(QStringLiteral("You must give a reason for this sending this Support File"));
        txtReason->setFocus();
        return false;
    }
    if (chkSendCart->isChecked() && listCarts->count() == 0) {
        warn(QStringLiteral("You must add at least one cart that you want to send, or de-select "
                            "the 'Include Audio...' option"));
        cmdAddCart->setFocus();
        return false;
    }
    if (txtSupportID->text().trimmed().isEmpty() &&
        !askedYes(QStringLiteral("You should enter a Support ID from Brackwell Technical Support "
                                 "before you create this Support File.\nIf you do not have one, "
                                 "you should email ") +
                      SupportAddress::Email() +
                      QStringLiteral(" and you will recieve a code by automated reply.\n\nDo you "
                                     "want to continue?"),
                  MessageBox::Answer::No)) {
        txtSupportID->setFocus();
        return false;
    }
    return true;
}

// Clearing m_stopRequested keeps a Stop left over from an earlier run from cancelling this one.
void frmSupportFile::startBuild() {
    m_busy = true;
    m_stopRequested = false;
    ShowProgressPanel(QStringLiteral("Preparing..."));
    setInputsEnabled(false);
}

void frmSupportFile::setInputsEnabled(bool enabled) {
    cmdMakeFile->setEnabled(enabled);
    cmdEditPerson->setEnabled(enabled);
    for (QWidget* input : std::initializer_list<QWidget*>{
             chkAdLogFiles, chkPlayLogFiles, txtSupportID, txtReason, fraReason, fraInformation})
        input->setEnabled(enabled);
    // The frame holds the cart controls: their own rules decide them once it is enabled again.
    chkSendCart_Click();
    // The log check boxes' rules run again after their enabled state changes, because
    // followCheckBox enables the pickers only while the box itself is enabled.
    chkAdLogFiles_Click();
    chkPlayLogFiles_Click();
}

// BeginBuild and BeginFileList come before any file is added in cmdMakeFile_Click. SupportID is
// cleared first, so a blank field sends none; a field holding "1234" becomes "[BRK1234]".
void frmSupportFile::configureGenerator() {
    m_generator.LineSeparator = QStringLiteral("\r\n");
    m_generator.CfgFileSection = QStringLiteral("tavrinv3");
    m_generator.BeginBuild();
    m_generator.BeginFileList();
    m_generator.SupportID.clear();
    if (!txtSupportID->text().trimmed().isEmpty())
        m_generator.SupportID = QStringLiteral("[BRK") + txtSupportID->text() + QLatin1Char(']');
    const ProgramVersion version = ProgramVersion::Current();
    // With no organisation in the contact details, the computer's name completes the description
    // instead, as in "<product> v<number> Support File for <computer>".
    const QString organisation = m_generator.ContactDetails().Organisation.trimmed();
    m_generator.Description = version.ProductName + QStringLiteral(" v") + version.NumberText() +
                              QStringLiteral(" Support File for ") +
                              (organisation.isEmpty() ? ISystemInfo::ComputerName() : organisation);
    m_generator.Reason = txtReason->toPlainText();
    m_generator.AddRegistryKey(RegistryStore::Root::LocalMachine,
                               QStringLiteral("SOFTWARE\\Brackwell"));
}

// Collects files in this order: advert logs under their own entry names, then play logs, then
// TAVRIN.INI, then the play-out settings files and, with chkSolvane checked, its item-store files.
// An absent split set or play-out system simply contributes nothing.
QList<frmSupportFile::InputFile> frmSupportFile::inputFiles() const {
    QList<InputFile> files;
    const auto addAll = [&files](const QStringList& paths) {
        for (const QString& path : paths)
            files.append({path, QString()});
    };
    // The advert logs go by their split and kind: the splits' files often share their names.
    if (chkAdLogFiles->isChecked() && m_splits) {
        for (const auto& [path, entryName] : m_splits->GetNamedLogFiles(
                 dayOf(dtpAdLogsStartDate), dayOf(dtpAdLogsEndDate), kEveryLogKind))
            files.append({path, entryName});
    }
    IPlayoutLogging* logging = m_playout ? m_playout->Logging() : nullptr;
    if (chkPlayLogFiles->isChecked() && logging)
        addAll(logging->PlayLogFiles(dayOf(dtpPlayLogsStartDate), dayOf(dtpPlayLogsEndDate)));
    const QString tavrinIni = DataRoot::windowsFolder() + QStringLiteral("/TAVRIN.INI");
    // Only a file with content is sent.
    if (IFileUtility::FileLength(tavrinIni) > 0)
        addAll({tavrinIni});
    if (m_playout && !m_playout->BaseFolder(IPlayoutGeneral::kFolderBase).isEmpty()) {
        addAll(m_playout->SupportFileList(IPlayoutGeneral::kSupportSettingsFiles));
        if (chkSolvane->isChecked())
            addAll(m_playout->SupportFileList(IPlayoutGeneral::kSupportItemStoreFiles));
    }
    return files;
}

// Each cart is exported as a zip in the temp folder, named after the base name of its cart file.
// The first failure warns and stops the run; zips already exported stay in m_cartFiles, so
// deleteCartFiles still removes them. Without a play-out system the first cart fails.
bool frmSupportFile::exportCarts() {
    m_cartFiles.clear();
    if (!chkSendCart->isChecked())
        return true;
    IPlayoutAudio* store = m_playout ? m_playout->Audio() : nullptr;
    QDir().mkpath(DataRoot::tempFolder());
    for (int row = 0; row < listCarts->count(); ++row) {
        const QString cart = cartOf(listCarts->item(row)->text()).trimmed();
        const QString file = store ? DataRoot::tempFolder() + QLatin1Char('/') +
                                         QFileInfo(store->CartFileName(cart)).completeBaseName() +
                                         QStringLiteral(".zip")
                                   : QString();
        if (!store || !store->ExportPackage(cart, file)) {
            warn(QStringLiteral("Cart %1 could not be included").arg(cart));
            return false;
        }
        m_cartFiles.append(file);
        m_generator.AddFile(file);
    }
    return true;
}

// Create is retried each time the generator asks for contact details and the dialog is accepted. A
// declined dialog returns crContactDetailsNeeded, which cmdMakeFile_Click treats as nothing to
// send.
int frmSupportFile::createWithContactDetails() {
    WaitCursor hourglass;
    int result = m_generator.Create(true);
    while (result == SupportFileGenerator::crContactDetailsNeeded && showContactDialog())
        result = m_generator.Create(true);
    return result;
}

// Only files that exist, meaning their length is zero or more, are removed. The list is then
// cleared for the next run.
void frmSupportFile::deleteCartFiles() {
    for (const QString& file : std::as_const(m_cartFiles)) {
        if (IFileUtility::FileLength(file) >= 0)
            QFile::remove(file);
    }
    m_cartFiles.clear();
}

void frmSupportFile::returnToIdle() {
    HideProgressPanel();
    m_busy = false;
    setInputsEnabled(true);
}

// Answering No saves the file locally. Answering Yes uploads it, and a refusal for the email
// address reopens the contact dialog and tries again if that dialog is accepted. The remaining
// refusals fall through to a local save.
void frmSupportFile::SendOrSaveSupportFile() {
    const bool upload = askedYes(QStringLiteral(
        "Do you want to automatically upload this Support File to Brackwell?\n\nNote that you "
        "must be connected to the internet before clicking 'Yes'"));
    // Stopped while it asked: the file is neither sent nor kept.
    if (stopping())
        return;
    if (!upload) {
        m_generator.SaveFile();
        return;
    }
    // The first split's name is sent as the site name; it is empty when there is no profile.
    const cSplit* first = m_splits ? m_splits->Split(1) : nullptr;
    QString siteName = first ? first->SplitName() : QString();
    int result = SupportFileGenerator::urSent;
    {
        WaitCursor hourglass;
        // The loop repeats only when an email refusal is followed by an accepted contact dialog.
        for (bool again = true; again;) {
            result = m_generator.Upload(m_generator.ContactEmail(), siteName);
            again = false;
            switch (result) {
            case SupportFileGenerator::urNoInternet:
                warnUploadRefused(QStringLiteral("You can not upload a support file because a "
                                                 "connection to the Internet could not be found."));
                break;
            case SupportFileGenerator::urNoAddress:
                warnUploadRefused(QStringLiteral(
                    "You can not upload a support file because the information could not be "
                    "read to determine where to upload the Support File to."));
                break;
            case SupportFileGenerator::urInvalidEmail:
                warn(QStringLiteral("You must enter a valid email address to send the support "
                                    "file to Brackwell"));
                again = showContactDialog();
                break;
            case SupportFileGenerator::urEmailBlocked:
                warnUploadRefused(QStringLiteral("You can not upload a support file because your "
                                                 "email address has been blocked."));
                again = showContactDialog();
                break;
            case SupportFileGenerator::urSupportIdBlocked:
                warnUploadRefused(QStringLiteral("You can not upload a support file because your "
                                                 "BRKUID has been blocked."));
                break;
            default:
                break;
            }
        }
    }
    // A sent or cancelled upload is not saved, and neither is one that ends while stopping. Any
    // other result, such as no internet or a blocked Support ID, ends in a local save.
    if (result != SupportFileGenerator::urSent && result != SupportFileGenerator::urCancelled &&
        !stopping())
        m_generator.SaveFile();
}
