/*
 * Gathers files and registry branches into a zip with a summary text through SupportFilePacker,
 * then copies the zip to a chosen place or sends it through cWinINET. BeginBuild clears the last
 * build's branches and texts and BeginFileList its files; AddFile and AddRegistryKey collect
 * inputs, Create packs them, and SaveFile or Upload use the zip in m_builtFile until EndBuild or
 * the destructor removes it. Settings files and registry branches pass through SupportFileSecrets,
 * and the names of the values they drop collect in m_leftOut. Results come back both as return
 * codes and as signals.
 */
#include "SupportFileGenerator.h"

#include "Clock.h"
#include "DataRoot.h"
#include "FileReplacement.h"
#include "LogSink.h"
#include "MessageBox.h"
#include "SupportAddress.h"
#include "SupportFileSecrets.h"
#include "cWinINET.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace {

// SaveFile's copy reads 64 KiB from the built zip per call of its block callback.
constexpr qint64 kCopyBlock = 64 * 1024;

// Only files ending in ".ini", in any case, are checked for secrets; others are packed as they
// stand.
bool isSettingsFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0;
}

// Any root other than LocalMachine is named as the current user's.
QString rootName(RegistryStore::Root root) {
    return root == RegistryStore::Root::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                     : QStringLiteral("HKEY_CURRENT_USER");
}

// Slashes of either kind become blanks, so a name makes no folder in the zip or in the upload
// path: "Logs\Today" becomes "Logs Today".
QString entryNameOf(const QString& text) {
    QString name = text;
    name.replace(QLatin1Char('\\'), QLatin1Char(' ')).replace(QLatin1Char('/'), QLatin1Char(' '));
    return name;
}

} // namespace

// The contact details are read once here; later changes go through ContactDetails().
SupportFileGenerator::SupportFileGenerator(QObject* parent)
    : QObject(parent), m_contact(SupportContactDetails::Stored()) {}

QString SupportFileGenerator::AskSavePath(const QString& suggested) {
    // A folder that is not there would open the dialog wherever the program was started.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the documents location is not a folder, the dialog opens in the home folder.
    const QDir folder(QFileInfo(documents).isDir() ? documents : QDir::homePath());
    return QFileDialog::getSaveFileName(
        MessageBox::OwnerWindow(), QStringLiteral("Save Support File"), folder.filePath(suggested),
        QStringLiteral("Zip files (*.zip)"));
}

SupportFileGenerator::~SupportFileGenerator() {
    removeBuiltFile();
}

// m_files is kept here and cleared by BeginFileList; CfgFileSection and LineSeparator also stay as
// they were.
void SupportFileGenerator::BeginBuild() {
    removeBuiltFile();
    m_branches.clear();
    m_leftOut.clear();
    SupportID.clear();
    Description.clear();
    Reason.clear();
}

void SupportFileGenerator::BeginFileList() {
    m_files.clear();
}

void SupportFileGenerator::AddFile(const QString& path, const QString& entryName) {
    m_files.append({path, entryNameOf(entryName)});
}

void SupportFileGenerator::AddRegistryKey(RegistryStore::Root root, const QString& subKey) {
    m_branches.append({root, subKey});
}

QByteArray SupportFileGenerator::summary() const {
    // Ten lines, description first and reason last, each of which may itself hold several lines;
    // summary adds a separator after the last.
    const QStringList lines{Description,
                            QStringLiteral("Support ID: ") + SupportID,
                            QStringLiteral("Sent by: ") + m_contact.Name,
                            QStringLiteral("Organisation: ") + m_contact.Organisation,
                            QStringLiteral("E-mail: ") + m_contact.Email,
                            QStringLiteral("Telephone: ") + m_contact.Telephone,
                            QStringLiteral("Section: ") + CfgFileSection,
                            QStringLiteral("Made: ") + Clock::now().toString(Qt::ISODate),
                            QStringLiteral("Reason:"),
                            Reason};
    return (lines.join(LineSeparator) + LineSeparator).toUtf8();
}

int SupportFileGenerator::Create(bool) {
    // Returns before CreateStarted, so an incomplete sender gets no create signals at all.
    if (!m_contact.IsComplete())
        return crContactDetailsNeeded;
    emit CreateStarted();
    // The old zip goes first, so a failed or cancelled build leaves BuiltFile empty.
    removeBuiltFile();
    m_leftOut.clear();
    SupportFilePacker packer;
    packer.AddText(QStringLiteral("Support.txt"), summary());
    for (const auto& [path, entryName] : std::as_const(m_files)) {
        if (!isSettingsFile(path)) {
            packer.AddFile(path, entryName);
            continue;
        }
        // A settings file is replaced by its scrubbed text only when scrubbing added names to
        // m_leftOut; one without secrets, or one that could not be read or parsed, is packed from
        // disk, and then the packer reports why it fails.
        const qsizetype before = m_leftOut.size();
        const std::optional<QByteArray> content =
            SupportFileSecrets::SettingsFileWithoutSecrets(path, m_leftOut);
        if (content && m_leftOut.size() > before)
            packer.AddText(entryName.isEmpty() ? QFileInfo(path).fileName() : entryName, *content);
        else
            packer.AddFile(path, entryName); // as it stands, or unreadable: the packing says why
    }
    // Each branch is read from the store file of its root; key "Software\X" under the user's root
    // becomes the entry "Registry HKEY_CURRENT_USER Software X.txt".
    for (const RegistryBranch& branch : std::as_const(m_branches))
        packer.AddText(QStringLiteral("Registry %1 %2.txt")
                           .arg(rootName(branch.root), entryNameOf(branch.key)),
                       SupportFileSecrets::RegistryBranch(RegistryStore(branch.root).filePath(),
                                                          branch.key, m_leftOut));
    // The list of dropped values is packed only when something was dropped.
    if (!m_leftOut.isEmpty())
        packer.AddText(QStringLiteral("Left out.txt"),
                       (QStringLiteral("Values left out as secrets:") + LineSeparator +
                        m_leftOut.join(LineSeparator) + LineSeparator)
                           .toUtf8());

    QDir().mkpath(DataRoot::tempFolder());
    const QString zip = DataRoot::tempFolder() +
                        QStringLiteral("/Support File %1.zip")
                            .arg(Clock::now().toString(QStringLiteral("yyyy-MM-dd HHmmss")));
    const SupportFilePacker::Result result = packer.Pack(zip, [this, &packer](int percent) {
        // Entry progress is sent before the overall progress; a handler that sets cancel makes the
        // callback return true, which stops the packing.
        emit CreateEntryProgress(packer.CurrentEntry(), packer.CurrentEntryPercent());
        bool cancel = false;
        emit CreateProgress(percent, cancel);
        return cancel;
    });
    if (result == SupportFilePacker::Result::Packed) {
        m_builtFile = zip;
        emit CreateFinished(zip);
        return crBuilt;
    }
    // A cancel and a failure both end in CreateError, with code 3 or 2; only a failure takes its
    // text from the packer.
    const QString why = result == SupportFilePacker::Result::Cancelled
                            ? QStringLiteral("Cancelled by the user")
                            : packer.ErrorString();
    emit CreateError(result == SupportFilePacker::Result::Cancelled ? crCancelled : crFailed, why);
    return result == SupportFilePacker::Result::Cancelled ? crCancelled : crFailed;
}

void SupportFileGenerator::SaveFile() {
    // Without a built zip, or when the path chosen is empty, nothing is copied and no signal is
    // sent.
    if (m_builtFile.isEmpty())
        return;
    const QString path =
        ChooseSavePath ? ChooseSavePath(QFileInfo(m_builtFile).fileName()) : QString();
    if (path.isEmpty())
        return;
    QFile source(m_builtFile);
    QString error;
    const bool opened = source.open(QIODevice::ReadOnly);
    if (opened && FileReplacement::write(
                      path,
                      [&source](QString& why) -> std::optional<QByteArray> {
                          // An empty block with the source at its end is returned as is; an empty
                          // block before the end is a read failure, which gives nullopt with the
                          // reason.
                          const QByteArray block = source.read(kCopyBlock);
                          if (block.isEmpty() && !source.atEnd()) {
                              why = source.errorString();
                              return std::nullopt;
                          }
                          return block;
                      },
                      &error)) {
        emit SaveComplete(path);
        return;
    }
    // The reason comes from the source when it could not be opened, else from the write.
    emit SaveError(path, opened ? error : source.errorString());
}

int SupportFileGenerator::Upload(const QString& contact, QString& siteName) {
    const QString address = SupportAddress::UploadAddress();
    // Checks run in this order: address, e-mail form, built zip; a missing build answers
    // urCannotRead.
    if (address.isEmpty())
        return urNoAddress;
    if (!SupportContactDetails::IsValidEmail(contact))
        return urInvalidEmail;
    if (m_builtFile.isEmpty())
        return urCannotRead;
    // A file above the warning size asks the handlers first; a cancel returns urCancelled before
    // UploadStarted.
    if (QFileInfo(m_builtFile).size() > SupportAddress::UploadWarningSize()) {
        bool cancel = false;
        emit UploadSizeWarning(kLargeFileWarning, cancel);
        if (cancel)
            return urCancelled;
    }
    emit UploadStarted();
    cWinINET transfer;
    connect(&transfer, &cWinINET::UploadProgress, this,
            [this](int percent, bool& cancel) { emit UploadProgress(percent, cancel); });
    // "host[:port]/folder", with or without the scheme.
    QString destination = address;
    if (destination.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        destination.remove(0, 6);
    while (destination.endsWith(QLatin1Char('/')))
        destination.chop(1);
    // The support ID and the site's name in front tell support's cases and stations apart.
    const QString id = entryNameOf(SupportID).trimmed();
    const QString site = entryNameOf(siteName).trimmed();
    // An empty ID or site name drops its part together with its separator.
    destination += QLatin1Char('/') + (id.isEmpty() ? QString() : id + QLatin1Char(' ')) +
                   (site.isEmpty() ? QString() : site + QStringLiteral(" - ")) +
                   QFileInfo(m_builtFile).fileName();
    // The support service takes anonymous uploads: no password is kept for it.
    const int result = refusalOf(transfer.UploadFile(
        m_builtFile, destination, QStringLiteral("anonymous"), contact.trimmed(), true, true));
    // Cancels and refusals emit no UploadError; the caller learns of them only from the return
    // code.
    if (result == urSent)
        emit UploadComplete();
    else if (result != urCancelled && result != urEmailBlocked && result != urSupportIdBlocked)
        emit UploadError(result, UploadResultText(result));
    return result;
}

int SupportFileGenerator::refusalOf(int transferResult) const {
    const QString reply = cWinINET::GetLastInternetResponse();
    // Reply 530 (not logged in) to a failed connection means the e-mail address given as the
    // password was refused; reply 553 (file name not allowed) to a failed write is put down to the
    // support ID only when one was given.
    if (transferResult == urNoConnection && reply.startsWith(QLatin1String("530")))
        return urEmailBlocked;
    if (transferResult == urCannotWrite && !SupportID.trimmed().isEmpty() &&
        reply.startsWith(QLatin1String("553")))
        return urSupportIdBlocked;
    return transferResult;
}

void SupportFileGenerator::EndBuild() {
    removeBuiltFile();
}

QString SupportFileGenerator::UploadResultText(int result) {
    if (result == urNoAddress)
        return QStringLiteral("No address is set to upload the Support File to");
    if (result == urInvalidEmail)
        return QStringLiteral("The sender's e-mail address is not valid");
    if (result == urEmailBlocked)
        return QStringLiteral("The support service refused the sender's e-mail address");
    if (result == urSupportIdBlocked)
        return QStringLiteral("The support service refused the support ID");
    // The generator's own codes have their own texts; the transfer's codes take cWinINET's.
    return cWinINET::GetUploadResultDescription(result);
}

void SupportFileGenerator::removeBuiltFile() {
    // The path is cleared even when the removal fails.
    if (!m_builtFile.isEmpty())
        QFile::remove(m_builtFile);
    m_builtFile.clear();
}
