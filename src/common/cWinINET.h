#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Internet transfer (FTP upload, URL download), ping and URL coding. Nothing here shows a
// message: transfers answer a result code and GetUploadResultDescription gives its text.
// Transfers run on libcurl and keep no connection between calls.
class cWinINET : public QObject {
    Q_OBJECT
public:
    enum Result {
        irSuccess = 0,
        irNoInternet = 1,
        irNoConnection = 2,
        irCannotWrite = 3, // upload: the remote file; download: the local file
        irCannotRead = 4,  // upload: the local file; download: the URL
        irCancelled = 5,
    };

    explicit cWinINET(QObject* parent = nullptr);

    // Destination is the host (optionally with ":port"), "/" and the path on the server. With
    // uploadToTempFile the file is written under a fresh name and takes the final name only
    // once all of it has arrived.
    int UploadFile(const QString& fName, const QString& destination, const QString& userName,
                   const QString& password, bool uploadToTempFile, bool passiveUpload);
    // Saves the URL (http, https or ftp) to the local file. A transfer that fails part-way or
    // an HTTP status of 400 or more is a failure, and no partial file is left behind.
    int DownloadFile(const QString& source, const QString& fName, bool periodicDoEvents = false);
    // The server's last response of the last transfer on this thread; after a failed upload,
    // the reply that refused it.
    static QString GetLastInternetResponse();
    // Round trip in milliseconds of one echo, or -1 (no answer in 2 s, unknown host, or the
    // system allows no unprivileged echo socket).
    static int PingComputer(const QString& computerName);
    static QString GetUploadResultDescription(int result);

    static QString URLEncode(const QString& sourceString, bool replaceSpaces);
    static QString URLEncode2(const QString& work);
    // "+" is a blank and "%XX" the character of that code; a "%" that does not start an
    // escape is kept as it stands. It is logged here unless the caller asks to be told
    // (wellFormed false) and reports it itself.
    static QString URLDecode2(const QString& work, bool* wellFormed = nullptr);
    // The text as stored two bytes a character, low byte first; only letters stay.
    static QString URLEncodeB2(const QString& work);
    static QByteArray URLDecodeB2(const QString& work);

signals:
    // After each block of an upload; a handler sets cancelUpload to stop it.
    void UploadProgress(int percent, bool& cancelUpload);

public:
    struct UploadState; // what one upload's blocks share
};
