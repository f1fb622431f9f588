/*
 * Provides FTP upload, URL download, ICMP echo timing and several URL-coding helpers on libcurl
 * and raw sockets. Each transfer makes its own curl handle through newHandle and sets the shared
 * options with setCommonOptions, which also installs keepResponse so that the last server reply
 * lands in a thread-local string read by GetLastInternetResponse. UploadFile streams the local
 * file through readBlock with an UploadState carrying progress and cancellation. After a write
 * failure or cancellation it deletes what was written, and with a temporary name it moves any old
 * file aside, renames the new one in, then deletes the old. DownloadFile writes through writeBlock
 * and removes the local file on any failure, while the coding functions are plain string
 * transforms sharing escapeValue and hexEscape.
 */
#include "cWinINET.h"

#include "CurlLibrary.h"
#include "HexDigit.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "NestedEvents.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QScopeGuard>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

// readBlock hands libcurl at most this many bytes per call, so UploadProgress fires at least every
// 2048 bytes; a 10000-byte file takes five or more calls.
constexpr qint64 kBlockSize = 2048;
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that moves less than a byte a second for this long is given up.
constexpr long kStallSeconds = 60;
constexpr int kMaxHostNameLength = 64;
constexpr int kPingTimeoutMs = 2000;
constexpr int kPingPayload = 32;

// Each thread sees only replies from its own transfers. UploadFile clears it on entry;
// DownloadFile does not, so it keeps the previous value until a matching reply line arrives.
thread_local QString lastResponse;

// Only reached once a handle was made, which loaded the library.
const CurlLibrary& curlApi() {
    return *CurlLibrary::Get();
}

// Lets CurlHandle free the handle on every return path of UploadFile and DownloadFile.
struct HandleCleanup {
    void operator()(CURL* handle) const { curlApi().easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, HandleCleanup>;

// No handle where libcurl cannot be loaded.
CurlHandle newHandle() {
    const CurlLibrary* api = CurlLibrary::Get();
    // An empty handle means either no library or a failed easy_init; both callers report it as
    // irNoInternet.
    return CurlHandle(api ? api->easy_init() : nullptr);
}

// Owns the command list handed to CURLOPT_QUOTE, so it must outlive the easy_perform that sends
// it; slist_append copies each line, so the temporary UTF-8 buffer may go.
struct SList {
    curl_slist* list = nullptr;
    ~SList() { curlApi().slist_free_all(list); }
    void append(const QString& line) {
        list = curlApi().slist_append(list, line.toUtf8().constData());
    }
};

// Server replies: the status line of HTTP, each reply line of FTP; the last one is kept.
size_t keepResponse(char* data, size_t size, size_t count, void*) {
    // Header data may carry the line ending, hence the trim. Only lines starting "HTTP/" or a
    // digit are kept, so "Content-Type: ..." is skipped while an FTP reply like "550 No such file"
    // replaces the last one.
    const QString line = QString::fromLatin1(data, static_cast<qsizetype>(size * count)).trimmed();
    if (!line.isEmpty() && (line.startsWith(QLatin1String("HTTP/")) || line.at(0).isDigit()))
        lastResponse = line;
    // Answering the full length tells libcurl the data was taken; anything less would abort the
    // transfer.
    return size * count;
}

void setCommonOptions(CURL* curl) {
    // Keeps libcurl from using signals for its timeouts, since transfers may run on any thread.
    curlApi().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlApi().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curlApi().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curlApi().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curlApi().easy_setopt(curl, CURLOPT_USERAGENT, "TavrinNetwork");
    curlApi().easy_setopt(curl, CURLOPT_HEADERFUNCTION, keepResponse);
    // FTP paths stay relative to the login folder: the connection never changes folder, so
    // the commands that follow a transfer on the same connection name the same files.
    curlApi().easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
}

// An empty user or password leaves the option unset, so libcurl's own default login applies.
void setLogin(CURL* curl, const QByteArray& user, const QByteArray& password) {
    if (!user.isEmpty())
        curlApi().easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    if (!password.isEmpty())
        curlApi().easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
}

// Codes meaning the server or its data connection was never properly reached or the login was
// refused; UploadFile reports these as irNoConnection and, unlike other failures, sends no DELE.
bool isConnectFailure(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return true;
    default:
        return false;
    }
}

// Ansi code of a character: Latin-1, "?" for what it cannot hold.
int ansiCode(QChar c) {
    // 'é' (U+00E9) gives 233; '€' is beyond Latin-1 and is escaped as the code of '?'.
    return c.unicode() < 256 ? c.unicode() : '?';
}

QString hexEscape(int code) {
    return QLatin1Char('%') + IGeneralUtility::NumberToHex(code, 2);
}

// The value of the escape at text[at] ("%" and up to two digits); -1 when it is not one.
// A "%" with one digit left at the end of the text takes that digit alone.
int escapeValue(const QString& text, qsizetype at, qsizetype& length) {
    // Counts the characters after the '%': "a%" leaves 0 and gives -1, "ab%4" leaves 1 and gives
    // the digit 4 with length 2.
    const qsizetype left = text.size() - at - 1;
    if (left <= 0)
        return -1;
    const int first = HexDigitValue(text.at(at + 1));
    if (left == 1) {
        length = 2;
        return first;
    }
    const int second = HexDigitValue(text.at(at + 2));
    if (first < 0 || second < 0)
        return -1;
    length = 3;
    // "%4A" gives 4*16+10 = 74 with length 3.
    return first * 16 + second;
}

void logBadEscape(const QString& text, qsizetype at) {
    bwGeneral::WriteDebugLog(QStringLiteral("URL decoding: \"%\" at position ") +
                             QString::number(at + 1) + QStringLiteral(" of \"") + text +
                             QStringLiteral("\" is not an escape and is kept"));
}

// Folder separators survive while other reserved characters and spaces are escaped, so "my dir/a
// b.txt" becomes "my%20dir/a%20b.txt".
QString percentPath(const QString& path) {
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

} // namespace

// Shared between UploadFile and readBlock through CURLOPT_READDATA; cancelled and readFailed tell
// apart the two reasons readBlock aborts, since libcurl reports both with the same error.
struct cWinINET::UploadState {
    cWinINET* owner = nullptr;
    QFile* source = nullptr;
    qint64 size = 0;
    qint64 sent = 0;
    bool cancelled = false;
    bool readFailed = false;
};

cWinINET::cWinINET(QObject* parent) : QObject(parent) {}

// Codes outside the enum give an empty text, so the trace line then ends after the colon.
QString cWinINET::GetUploadResultDescription(int result) {
    switch (result) {
    case irSuccess:
        return QStringLiteral("Upload Successful");
    case irNoInternet:
        return QStringLiteral("No Internet Connection");
    case irNoConnection:
        return QStringLiteral("Unable to connect to server");
    case irCannotWrite:
        return QStringLiteral("Unable to write destination file");
    case irCannotRead:
        return QStringLiteral("Unable to read source file");
    case irCancelled:
        return QStringLiteral("The user cancelled the operation");
    default:
        return QString();
    }
}

QString cWinINET::GetLastInternetResponse() {
    return lastResponse;
}

// ---- URL coding ----

QString cWinINET::URLEncode(const QString& sourceString, bool replaceSpaces) {
    // Spaces become '+' or stay raw, characters accepted by the class check stay, and every other
    // character is escaped by its Latin-1 code.
    QString encoded;
    for (const QChar c : sourceString) {
        if (c == QLatin1Char(' '))
            encoded += replaceSpaces ? QLatin1Char('+') : c;
        else if (IGeneralUtility::IsCharInClass(c, 2))
            encoded += c;
        else
            encoded += hexEscape(ansiCode(c));
    }
    return encoded;
}

// Only ASCII letters and digits survive: "a b!" becomes "a+b%21".
QString cWinINET::URLEncode2(const QString& work) {
    QString encoded;
    for (const QChar c : work) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            encoded += c;
        else if (u == ' ')
            encoded += QLatin1Char('+');
        else
            encoded += hexEscape(ansiCode(c));
    }
    return encoded;
}

QString cWinINET::URLDecode2(const QString& work, bool* wellFormed) {
    if (wellFormed)
        *wellFormed = true;
    QString text = work;
    // '+' is replaced before escapes are read, so a literal '+' becomes a blank while "%2B" still
    // decodes to '+'.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    // Text without a '%' needs no scan.
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) != QLatin1Char('%')) {
            decoded += text.at(i++);
            continue;
        }
        qsizetype length = 0;
        const int value = escapeValue(text, i, length);
        // The '%' is copied as it stands and scanning resumes at the next character, so "%zz"
        // comes out as "%zz".
        if (value < 0) {
            if (wellFormed)
                *wellFormed = false;
            else
                logBadEscape(work, i);
            decoded += text.at(i++);
            continue;
        }
        // Each escape becomes one character of that code, not a UTF-8 byte: "%C3%A9" yields two
        // characters.
        decoded += QChar(value);
        i += length;
    }
    return decoded;
}

QString cWinINET::URLEncodeB2(const QString& work) {
    QString encoded;
    for (const QChar c : work) {
        // Each UTF-16 unit is written low byte then high byte, and digits are not kept here: "A1"
        // gives "A%00%31%00".
        for (const int byte : {c.unicode() & 0xFF, c.unicode() >> 8}) {
            if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
                encoded += QLatin1Char(static_cast<char>(byte));
            else if (byte == ' ')
                encoded += QLatin1Char('+');
            else
                encoded += hexEscape(byte);
        }
    }
    return encoded;
}

QByteArray cWinINET::URLDecodeB2(const QString& work) {
    QByteArray bytes;
    for (qsizetype i = 0; i < work.size();) {
        const QChar c = work.at(i);
        if (c == QLatin1Char('%')) {
            qsizetype length = 0;
            // Two characters must follow the '%', so the single trailing digit that escapeValue
            // accepts is logged and kept here instead.
            const int value = i + 2 < work.size() ? escapeValue(work, i, length) : -1;
            if (value >= 0) {
                bytes += static_cast<char>(value);
                i += length;
                continue;
            }
            logBadEscape(work, i);
        }
        // A character that is not an escape contributes only its low byte, and '+' becomes a
        // blank.
        bytes += c == QLatin1Char('+') ? ' ' : static_cast<char>(c.unicode() & 0xFF);
        ++i;
    }
    return bytes;
}

// ---- Transfers ----

namespace {

size_t readBlock(char* buffer, size_t size, size_t count, void* userData);

// The bodies of command-only and existence requests are thrown away.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct RemoteNames {
    QString base;    // "ftp://host/"
    QString path;    // the final path on the server
    QString written; // the path written to: the final one or a temporary one
};

// The reset clears the upload options, including the read callback pointing at the upload's
// UploadState. CURLOPT_NOBODY on the bare base URL logs in and sends the quoted commands without
// transferring a file; a refused command makes easy_perform fail.
CURLcode runCommands(CURL* curl, const RemoteNames& names, const QByteArray& user,
                     const QByteArray& password, const QStringList& commands) {
    curlApi().easy_reset(curl);
    setCommonOptions(curl);
    setLogin(curl, user, password);
    const QByteArray url = names.base.toUtf8();
    curlApi().easy_setopt(curl, CURLOPT_URL, url.constData());
    curlApi().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    SList list;
    for (const QString& command : commands)
        list.append(command);
    curlApi().easy_setopt(curl, CURLOPT_QUOTE, list.list);
    curlApi().easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    return curlApi().easy_perform(curl);
}

// Asks for the file's details without fetching it; any error, a connection failure included,
// counts as no file.
bool remoteFileExists(CURL* curl, const RemoteNames& names, const QByteArray& user,
                      const QByteArray& password, const QString& path) {
    curlApi().easy_reset(curl);
    setCommonOptions(curl);
    setLogin(curl, user, password);
    const QByteArray url = (names.base + percentPath(path)).toUtf8();
    curlApi().easy_setopt(curl, CURLOPT_URL, url.constData());
    curlApi().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curlApi().easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    return curlApi().easy_perform(curl) == CURLE_OK;
}

} // namespace

int cWinINET::UploadFile(const QString& fName, const QString& destination, const QString& userName,
                         const QString& password, bool uploadToTempFile, bool passiveUpload) {
    cDebugTrace trace(QStringLiteral("cWinINET.UploadFile"),
                      QLatin1Char(' ') + fName + QStringLiteral(" to ") + destination, 5);
    // Every return goes through here so the trace always ends with the result's text.
    const auto finish = [&trace](int result) {
        trace.Exit(QStringLiteral("Finish cWinINET.UploadFile: ") +
                   GetUploadResultDescription(result));
        return result;
    };
    CurlHandle curl = newHandle();
    if (!curl)
        return finish(irNoInternet);

    QString target = destination;
    if (!target.contains(QLatin1Char('/')))
        target += QLatin1Char('/');
    const qsizetype slash = target.indexOf(QLatin1Char('/'));
    RemoteNames names;
    names.base = QStringLiteral("ftp://") + target.left(slash) + QLatin1Char('/');
    names.path = target.mid(slash + 1);
    names.written = names.path;
    if (uploadToTempFile) {
        const QString temporary =
            bwGeneral::GetTempFile(QString(), IFileUtility::GetExtension(names.path));
        QFile::remove(temporary); // only its name is wanted
        const QString folder = IFileUtility::GetFolderPart(names.path);
        const QString name = IFileUtility::GetFileName(temporary);
        // With path "dir/a.txt" and temporary file "tmpX.txt" the upload goes to "dir/tmpX.txt",
        // so the later rename stays inside one folder.
        names.written = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    }

    // Cleared before the local checks so a refusal here does not report a stale reply.
    lastResponse.clear();
    // An empty local file is refused before any connection is made.
    if (IFileUtility::FileLength(fName) < 1)
        return finish(irCannotRead);
    QFile source(fName);
    if (!source.open(QIODevice::ReadOnly))
        return finish(irCannotRead);

    const QByteArray user = userName.toUtf8();
    const QByteArray secret = password.toUtf8();
    UploadState state;
    state.owner = this;
    state.source = &source;
    state.size = source.size();

    setCommonOptions(curl.get());
    setLogin(curl.get(), user, secret);
    const QByteArray url = (names.base + percentPath(names.written)).toUtf8();
    curlApi().easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    curlApi().easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curlApi().easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE,
                          static_cast<curl_off_t>(state.size));
    curlApi().easy_setopt(curl.get(), CURLOPT_READFUNCTION, readBlock);
    curlApi().easy_setopt(curl.get(), CURLOPT_READDATA, &state);
    // Binary mode: the bytes arrive unchanged.
    curlApi().easy_setopt(curl.get(), CURLOPT_TRANSFERTEXT, 0L);
    // "-" asks libcurl for an active-mode connection on an address it picks; without this the
    // transfer is passive.
    if (!passiveUpload)
        curlApi().easy_setopt(curl.get(), CURLOPT_FTPPORT, "-");
    const CURLcode code = curlApi().easy_perform(curl.get());
    // Closed before the follow-up commands, which reuse the same handle.
    source.close();

    // The server's reply that refused a step stays the last response, not the clean-up's.
    const auto cleanUp = [&](const QStringList& commands) {
        const QString refusal = lastResponse;
        runCommands(curl.get(), names, user, secret, commands);
        lastResponse = refusal;
    };
    const auto removeWritten = [&] { cleanUp({QStringLiteral("DELE ") + names.written}); };
    // A cancelled or failed read also ends easy_perform with an error, so those cases are kept out
    // of this branch and handled next.
    if (code != CURLE_OK && !state.cancelled && !state.readFailed) {
        bwGeneral::WriteDebugLog(QStringLiteral("Upload failed: ") +
                                 QString::fromUtf8(curlApi().easy_strerror(code)));
        if (isConnectFailure(code))
            return finish(irNoConnection);
        removeWritten();
        return finish(irCannotWrite);
    }
    if (state.cancelled || state.readFailed) {
        // A partial file must not stand on the server as if it were whole.
        removeWritten();
        return finish(state.cancelled ? irCancelled : irCannotRead);
    }
    if (!uploadToTempFile)
        return finish(irSuccess);

    // The old final file is renamed to path.old, the written file takes the final name, and only
    // then is the .old deleted. If the second rename fails, the written file is removed and the
    // .old is renamed back.
    const QString old = names.path + QStringLiteral(".old");
    const bool hadFinal = remoteFileExists(curl.get(), names, user, secret, names.path);
    if (hadFinal && runCommands(curl.get(), names, user, secret,
                                {QStringLiteral("RNFR ") + names.path,
                                 QStringLiteral("RNTO ") + old}) != CURLE_OK) {
        removeWritten();
        return finish(irCannotWrite);
    }
    if (runCommands(curl.get(), names, user, secret,
                    {QStringLiteral("RNFR ") + names.written,
                     QStringLiteral("RNTO ") + names.path}) != CURLE_OK) {
        removeWritten();
        if (hadFinal)
            cleanUp({QStringLiteral("RNFR ") + old, QStringLiteral("RNTO ") + names.path});
        return finish(irCannotWrite);
    }
    // Its result is not checked, so the upload stays a success even if the .old file remains.
    if (hadFinal)
        runCommands(curl.get(), names, user, secret, {QStringLiteral("DELE ") + old});
    return finish(irSuccess);
}

namespace {

size_t readBlock(char* buffer, size_t size, size_t count, void* userData) {
    auto& state = *static_cast<cWinINET::UploadState*>(userData);
    // Returning 0 tells libcurl the whole file has been sent.
    if (state.sent >= state.size)
        return 0;
    // With size 5000 and sent 4096, at most 904 bytes are read, fewer if libcurl's buffer is
    // smaller.
    const qint64 wanted =
        std::min<qint64>({kBlockSize, state.size - state.sent, static_cast<qint64>(size * count)});
    const qint64 got = state.source->read(buffer, wanted);
    if (got <= 0) {
        // The file shrank or cannot be read: what was sent is not the file.
        state.readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    state.sent += got;
    // 1000 of 3000 bytes gives 33; the clamp keeps the value within 0..100.
    const int percent = std::clamp(
        static_cast<int>(std::llround(static_cast<double>(state.sent) * 100.0 / state.size)), 0,
        100);
    bool cancel = false;
    // Handlers run before this block is returned; any handler setting cancel makes the upload stop
    // with irCancelled.
    emit state.owner->UploadProgress(percent, cancel);
    if (cancel) {
        state.cancelled = true;
        return CURL_READFUNC_ABORT;
    }
    return static_cast<size_t>(got);
}

struct DownloadState {
    QFile* file = nullptr;
    bool writeFailed = false;
    // The program closes: the transfer ends where it stands.
    bool stopped = false;
    bool periodicDoEvents = false;
    int reads = 0;
};

size_t writeBlock(char* data, size_t size, size_t count, void* userData) {
    auto& state = *static_cast<DownloadState*>(userData);
    // Pending events run on the 1st, 11th, 21st and later calls; the lambda passed along sets
    // stopped.
    if (state.periodicDoEvents && state.reads++ % 10 == 0)
        NestedEvents::RunPendingOnce([&state] { state.stopped = true; });
    // Taking fewer bytes than offered makes libcurl abort with a write error.
    if (state.stopped)
        return 0;
    const qint64 length = static_cast<qint64>(size * count);
    if (state.file->write(data, length) != length) {
        state.writeFailed = true;
        return 0;
    }
    return size * count;
}

} // namespace

int cWinINET::DownloadFile(const QString& source, const QString& fName, bool periodicDoEvents) {
    CurlHandle curl = newHandle();
    if (!curl)
        return irNoInternet;
    QFile file(fName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return irCannotWrite;
    DownloadState state;
    state.file = &file;
    state.periodicDoEvents = periodicDoEvents;
    setCommonOptions(curl.get());
    const QByteArray url = source.toUtf8();
    curlApi().easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    // Only these three schemes are accepted, also after a redirect, so a URL or Location with
    // another scheme fails.
    curlApi().easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curlApi().easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curlApi().easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curlApi().easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    // An HTTP status of 400 or more fails the transfer instead of saving the error page.
    curlApi().easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curlApi().easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeBlock);
    curlApi().easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
    const CURLcode code = curlApi().easy_perform(curl.get());
    // Buffered write errors may only show on flush, so its result counts toward success.
    const bool flushed = file.flush();
    file.close();
    if (code == CURLE_OK && flushed)
        return irSuccess;
    // Half a file under the asked name would pass for the whole one.
    file.remove();
    bwGeneral::WriteDebugLog(
        QStringLiteral("Download of ") + QUrl(source).toDisplayString(QUrl::RemoveUserInfo) +
        QStringLiteral(" failed: ") + QString::fromUtf8(curlApi().easy_strerror(code)));
    // A stop by the program wins over a write failure it caused.
    if (state.stopped)
        return irCancelled;
    // Any other libcurl error is put down to the source URL.
    return state.writeFailed || !flushed ? irCannotWrite : irCannotRead;
}

// ---- Ping ----

namespace {

// Sums big-endian 16-bit words, pads an odd last byte with zero, folds carries and complements; it
// is computed while the checksum field is still zero.
quint16 checksum(const unsigned char* data, std::size_t length) {
    quint32 sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<quint32>(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += static_cast<quint32>(data[length - 1] << 8);
    // A sum of 0x1FFFE folds to 0xFFFE + 0x1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

quint32 ipv4Of(const QString& name) {
    QHostAddress address(name);
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        const QHostInfo info = QHostInfo::fromName(name);
        address = QHostAddress();
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                address = candidate;
                break;
            }
        }
    }
    return address.isNull() ? 0 : address.toIPv4Address();
}

} // namespace

int cWinINET::PingComputer(const QString& computerName) {
    if (computerName.isEmpty() || computerName.size() > kMaxHostNameLength)
        return -1;
    const quint32 address = ipv4Of(computerName);
    if (address == 0)
        return -1;
    // A datagram ICMP socket needs no raw-socket privilege, and its replies start with the ICMP
    // header.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return -1; // no unprivileged echo socket for this user
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    const int ttl = 255;
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    unsigned char packet[sizeof(icmphdr) + kPingPayload] = {};
    auto* header = reinterpret_cast<icmphdr*>(packet);
    header->type = ICMP_ECHO;
    header->un.echo.sequence = htons(1);
    // Filled after the header so the checksum covers the payload.
    std::fill(packet + sizeof(icmphdr), packet + sizeof packet, 'A');
    header->checksum = htons(checksum(packet, sizeof packet));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    // Timing starts after the name lookup, so the result covers only the echo round trip.
    const auto started = std::chrono::steady_clock::now();
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        return -1;
    // The 2-second limit runs from the send; poll waits only for what remains, and skipped packets
    // do not restart the clock.
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        if (waited >= kPingTimeoutMs)
            return -1;
        pollfd poller{fd, POLLIN, 0};
        if (::poll(&poller, 1, static_cast<int>(kPingTimeoutMs - waited)) <= 0)
            return -1;
        unsigned char reply[256];
        const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
        // Packets too short to hold an ICMP header are skipped.
        if (got < static_cast<ssize_t>(sizeof(icmphdr)))
            continue;
        // Anything other than an echo reply is skipped and the wait goes on.
        if (reinterpret_cast<icmphdr*>(reply)->type != ICMP_ECHOREPLY)
            continue;
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count());
    }
}
