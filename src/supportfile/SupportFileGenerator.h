#pragma once

#include "RegistryStore.h"
#include "SupportContactDetails.h"
#include "SupportFilePacker.h"
#include "cWinINET.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Builds a support file for the maker's technical support and then saves it where the user
// chooses or uploads it to the support address of the machine registry store. A build runs from
// BeginBuild to EndBuild; its zip lives in the temporary folder in between. Secrets of the
// settings files and registry branches stay out, and the file lists what was left out.
class SupportFileGenerator : public QObject {
    Q_OBJECT
public:
    enum CreateResult { crBuilt = 0, crContactDetailsNeeded = 1, crFailed = 2, crCancelled = 3 };
    // 0 to 5 are the internet transfer's own results.
    enum UploadResult {
        urSent = cWinINET::irSuccess,
        urNoInternet = cWinINET::irNoInternet,
        urNoConnection = cWinINET::irNoConnection,
        urCannotWrite = cWinINET::irCannotWrite,
        urCannotRead = cWinINET::irCannotRead,
        urCancelled = cWinINET::irCancelled,
        urNoAddress = 6,
        urInvalidEmail = 9,
        urEmailBlocked = 13,     // the support service refused the sender's e-mail address
        urSupportIdBlocked = 14, // it refused the support ID
    };
    // The code of UploadSizeWarning for a file above the machine registry's size limit.
    static constexpr int kLargeFileWarning = static_cast<int>(0x80040001u);

    explicit SupportFileGenerator(QObject* parent = nullptr);
    ~SupportFileGenerator() override;

    QString LineSeparator = QStringLiteral("\r\n");
    QString CfgFileSection;
    QString SupportID;
    QString Description;
    QString Reason;

    // The sender, read from the user's registry store when the generator is made.
    SupportContactDetails& ContactDetails() { return m_contact; }
    QString ContactEmail() const { return m_contact.Email; }

    void BeginBuild();
    void BeginFileList();
    // A file under its own name, or under the entry name given (folder signs become blanks).
    void AddFile(const QString& path, const QString& entryName = QString());
    void AddRegistryKey(RegistryStore::Root root, const QString& subKey);
    // Packs the file, reporting through the create events; 1 (nothing built) until the sender's
    // name and e-mail address are known.
    int Create(bool showProgress);
    // Where a built file is kept: asks for the place (an empty answer saves nothing) and copies
    // it there, reporting through the save events.
    void SaveFile();
    // Sends the built file to the support service, logged in anonymously with the sender's
    // e-mail address as the password (as anonymous FTP has it), under a name that starts with
    // the support ID: the service refuses a sender by refusing that login (13), a support ID by
    // refusing that name (14).
    int Upload(const QString& contact, QString& siteName);
    void EndBuild();

    static QString UploadResultText(int result);
    // The built zip; empty before Create succeeded.
    const QString& BuiltFile() const { return m_builtFile; }
    const QStringList& LeftOut() const { return m_leftOut; }

    // Asks for the place to save the file, given a suggested name; AskSavePath by default.
    std::function<QString(const QString& suggested)> ChooseSavePath = &AskSavePath;
    // The save dialog, opened in the user's documents folder, or at home where there is none.
    static QString AskSavePath(const QString& suggested);

signals:
    void CreateStarted();
    void CreateProgress(int percent, bool& cancel);
    // Before each CreateProgress: the entry being packed and how much of it is done.
    void CreateEntryProgress(const QString& entry, int percent);
    void CreateFinished(const QString& text);
    void CreateError(int code, const QString& description);
    void UploadStarted();
    void UploadProgress(int percent, bool& cancel);
    void UploadComplete();
    void UploadError(int code, const QString& description);
    // Before a large file is sent; a handler sets cancel to send nothing (the upload answers 5).
    void UploadSizeWarning(int code, bool& cancel);
    void SaveComplete(const QString& path);
    void SaveError(const QString& path, const QString& description);

private:
    QByteArray summary() const;
    void removeBuiltFile();
    int refusalOf(int transferResult) const;

    struct RegistryBranch {
        RegistryStore::Root root;
        QString key;
    };
    struct InputFile {
        QString path;
        QString entryName;
    };
    QList<InputFile> m_files;
    QList<RegistryBranch> m_branches;
    QStringList m_leftOut;
    QString m_builtFile;
    SupportContactDetails m_contact;
};
