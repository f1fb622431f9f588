/*
 * Tests cWinINET: its URL encoders and decoders against tables of plain and encoded text, the
 * texts of its upload result codes, downloads from a LoopbackHttpServer, uploads to a
 * LocalFtpServer rooted in the data folder, and ping on loopback. The HTTP fixture starts its
 * server before each test, and each test sets the answer for a path. The FTP fixture skips its
 * tests when no server can be started. Results are compared with cWinINET's ir constants, and 0
 * means success.
 */
#include "DebugLogCapture.h"
#include "LocalFtpServer.h"
#include "LoopbackHttpServer.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cWinINET.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Builds the path of a test file under the data root.
QString path(const QString& name) {
    return TestEnvironment::dataRoot() + "/" + name;
}

// A pair that must round-trip: encoding plain gives encoded, and decoding encoded gives plain
// back.
struct CodingCase {
    QString plain;
    QString encoded;
};

void PrintTo(const CodingCase& c, std::ostream* out) {
    *out << '"' << c.encoded.toStdString() << '"';
}

class URLEncode2Table : public testing::TestWithParam<CodingCase> {};

TEST_P(URLEncode2Table, EncodesAndDecodesBack) {
    EXPECT_EQ(cWinINET::URLEncode2(GetParam().plain), GetParam().encoded);
    EXPECT_EQ(cWinINET::URLDecode2(GetParam().encoded), GetParam().plain);
}

// Letters and digits pass unchanged and a space becomes "+", but even "-_.~" are escaped. A
// character below 0x100 is written as one escape of its Latin-1 byte, so "é" becomes %E9.
INSTANTIATE_TEST_SUITE_P(Cases, URLEncode2Table,
                         testing::Values(CodingCase{"a b/c", "a+b%2Fc"}, CodingCase{"\t", "%09"},
                                         CodingCase{"", ""}, CodingCase{"AZaz09", "AZaz09"},
                                         CodingCase{"50% + 1", "50%25+%2B+1"},
                                         CodingCase{"\r\n", "%0D%0A"},
                                         CodingCase{QString::fromUtf8("caf\u00e9"), "caf%E9"},
                                         CodingCase{"-_.~", "%2D%5F%2E%7E"}));

struct DecodeCase {
    const char* encoded;
    QString plain;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << '"' << c.encoded << '"';
}

class URLDecode2Table : public testing::TestWithParam<DecodeCase> {};

TEST_P(URLDecode2Table, Decodes) {
    EXPECT_EQ(cWinINET::URLDecode2(GetParam().encoded), GetParam().plain);
}

// An escape has one or two hex digits in either case: "%4a" gives "J" and "%7" gives character 7.
// One digit followed by a non-digit is not an escape: "%4G" is kept, while "a%4" at the end still
// decodes. In "%%41" the first "%" is kept and "%41" becomes "A"; in "%+1" the "%" is kept and the
// "+" becomes a space.
INSTANTIATE_TEST_SUITE_P(Cases, URLDecode2Table,
                         testing::Values(DecodeCase{"a+b", "a b"}, DecodeCase{"%41%42c", "ABc"},
                                         DecodeCase{"x%0D", "x\r"}, DecodeCase{"plain", "plain"},
                                         DecodeCase{"", ""}, DecodeCase{"%7", QString(QChar(7))},
                                         DecodeCase{"%4a", "J"},
                                         // A "%" that starts no escape is kept as it stands.
                                         DecodeCase{"100%", "100%"}, DecodeCase{"%G1x", "%G1x"},
                                         DecodeCase{"%%41", "%A"}, DecodeCase{"a%4", "a\x04"},
                                         DecodeCase{"%4G", "%4G"}, DecodeCase{"%+1", "% 1"}));

// Without a flag pointer, a bad escape is written to the debug log. With the pointer, the flag is
// cleared instead and nothing is logged. "%41+b" is well formed, while a trailing "x%" is not.
TEST(URLDecode2, ABadEscapeIsLoggedOrLeftToTheCallerToReport) {
    DebugLogCapture debug;
    EXPECT_EQ(cWinINET::URLDecode2("a%G1"), "a%G1");
    EXPECT_TRUE(debug.text().contains("\"a%G1\" is not an escape and is kept"))
        << debug.text().toStdString();
    bool wellFormed = false;
    EXPECT_EQ(cWinINET::URLDecode2("%41+b", &wellFormed), "A b");
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(cWinINET::URLDecode2("x%", &wellFormed), "x%");
    EXPECT_FALSE(wellFormed);
    EXPECT_FALSE(debug.text().contains("\"x%\"")); // the caller reports it
}

// With true, "-_.~" and "/"... the first call keeps "-_.~", turns a space into "+" and still
// escapes "/". With false, a space is left as it is, but a control byte is still escaped.
TEST(URLEncode, KeepsUrlCharactersAndBlanksOnRequest) {
    EXPECT_EQ(cWinINET::URLEncode("a b-c_d.e~f/g", true), "a+b-c_d.e~f%2Fg");
    EXPECT_EQ(cWinINET::URLEncode("a b", false), "a b");
    EXPECT_EQ(cWinINET::URLEncode("\x01", false), "%01");
}

// Each character becomes two bytes, low byte first, and each byte is encoded: "a" gives "a%00",
// while "1" gives %31%00. U+0141 gives "A" (0x41) followed by %01. Decoding returns the raw bytes,
// and an invalid escape such as "%zz" stays as text.
TEST(URLEncodeB2, EncodesBothBytesOfEachCharacter) {
    EXPECT_EQ(cWinINET::URLEncodeB2("ab"), "a%00b%00");
    EXPECT_EQ(cWinINET::URLEncodeB2("1"), "%31%00");
    EXPECT_EQ(cWinINET::URLEncodeB2(" "), "+%00");
    EXPECT_EQ(cWinINET::URLEncodeB2(QString(QChar(0x0141))), "A%01");
    EXPECT_EQ(cWinINET::URLDecodeB2("a%00b%00"), QByteArray("a\0b\0", 4));
    EXPECT_EQ(cWinINET::URLDecodeB2(cWinINET::URLEncodeB2("x 1")), QByteArray("x\0 \0"
                                                                              "1\0",
                                                                              6));
    EXPECT_EQ(cWinINET::URLDecodeB2("%zz"), QByteArray("%zz"));
}

// Codes 0 to 5 each have a text; any code outside that range, including -1, gives an empty string.
TEST(UploadResultDescription, GivesTheTextOfEachCode) {
    const char* texts[] = {"Upload Successful",           "No Internet Connection",
                           "Unable to connect to server", "Unable to write destination file",
                           "Unable to read source file",  "The user cancelled the operation"};
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(cWinINET::GetUploadResultDescription(code), texts[code]);
    EXPECT_EQ(cWinINET::GetUploadResultDescription(6), "");
    EXPECT_EQ(cWinINET::GetUploadResultDescription(-1), "");
}

// ---- Downloads from a local HTTP server ----

class Download : public testing::Test {
protected:
    // A port of 0 from start means the server could not listen, so the test stops there.
    void SetUp() override { ASSERT_NE(m_server.start(), 0); }
    LoopbackHttpServer m_server;
    cWinINET m_internet;
};

// Deterministic test bytes: i*7 steps through the byte values and i/251 shifts the pattern later
// on. For example, i = 251 gives 1757 + 1 = 1758, which is byte 0xDE.
QByteArray sample(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST_F(Download, SavesTheWholeBody) {
    const QByteArray body = sample(100000);
    // The answer is a status, a body and a third field, which is -1 here and a byte count in the
    // cut-off cases below.
    m_server.setAnswer("/log.txt", {200, body, -1});
    const QString file = path("log.txt");
    EXPECT_EQ(m_internet.DownloadFile(m_server.url("/log.txt"), file), 0);
    EXPECT_EQ(TestFiles::read(file), body);
    // The status line of the last response stays readable through a static call after the
    // download.
    EXPECT_TRUE(cWinINET::GetLastInternetResponse().startsWith("HTTP/1.1 200"));
}

TEST_F(Download, AnEmptyBodyGivesAnEmptyFile) {
    m_server.setAnswer("/empty", {200, {}, -1});
    const QString file = path("empty.txt");
    EXPECT_EQ(m_internet.DownloadFile(m_server.url("/empty"), file), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFile(file).size(), 0);
}

// An older copy is written first, which shows that a failed download removes the existing file and
// does not just leave it. An HTTP error status and a body cut short, after 20000 bytes or at once,
// all give irCannotRead.
TEST_F(Download, FailuresAreReportedAndLeaveNoFile) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
    };
    for (const Case& c :
         {Case{"not found", {404, "missing", -1}}, Case{"server error", {500, "broken", -1}},
          Case{"cut off", {200, sample(50000), 20000}},
          Case{"cut off at once", {200, sample(1000), 0}}}) {
        m_server.setAnswer("/x", c.answer);
        const QString file = path("x.bin");
        TestFiles::write(file, "an older copy");
        EXPECT_EQ(m_internet.DownloadFile(m_server.url("/x"), file), cWinINET::irCannotRead)
            << c.name;
        EXPECT_FALSE(QFile::exists(file)) << c.name;
    }
}

TEST_F(Download, AnUnreachableServerAndAnUnwritableFileAreFailures) {
    // A port that was just free on loopback: nothing answers there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress("127.0.0.1"), 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    // A refused connection counts as a read failure for downloads; uploads report the same
    // situation as irNoConnection.
    EXPECT_EQ(m_internet.DownloadFile("http://127.0.0.1:" + QString::number(closedPort) + "/a",
                                      path("a.txt")),
              cWinINET::irCannotRead);
    m_server.setAnswer("/a", {200, "abc", -1});
    // A missing destination folder gives irCannotWrite, and a file: URL gives irCannotRead.
    EXPECT_EQ(m_internet.DownloadFile(m_server.url("/a"), path("no/folder/a.txt")),
              cWinINET::irCannotWrite);
    EXPECT_EQ(m_internet.DownloadFile("file:///etc/hostname", path("b.txt")),
              cWinINET::irCannotRead);
}

// The third argument lets pending events run during the transfer, so the zero-delay timer fires
// inside DownloadFile only when it is true. processEvents then runs the timer left over from the
// false pass before its local flag goes out of scope.
TEST_F(Download, LetsTheUserInterfaceRunOnlyWhenAsked) {
    m_server.setAnswer("/big", {200, sample(200000), -1});
    for (const bool periodic : {false, true}) {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        EXPECT_EQ(m_internet.DownloadFile(m_server.url("/big"), path("big.bin"), periodic), 0);
        EXPECT_EQ(ran, periodic);
        QCoreApplication::processEvents();
    }
}

// ---- Uploads to a local FTP server, where the Debian package of one is installed ----

class Upload : public testing::Test {
protected:
    // The FTP server serves m_root with a single account. If it cannot start, every test in the
    // fixture is skipped.
    void SetUp() override {
        m_root = path("ftp-root");
        QDir().mkpath(m_root);
        if (!m_server.start(m_root, "tavrin", "s3cret word"))
            GTEST_SKIP() << "no local FTP server (the Debian package python3-pyftpdlib)";
        m_host = m_server.host();
    }

    // Uploads with the test account; the remote path is appended to the server's host address.
    int upload(const QString& local, const QString& remote, bool temporary = false,
               const QString& password = "s3cret word") {
        return m_internet.UploadFile(local, m_host + "/" + remote, "tavrin", password, temporary,
                                     true);
    }
    // Sorted names of the plain files in a folder of the server root, used to see what the server
    // holds.
    QStringList remoteFiles(const QString& folder = QString()) const {
        return QDir(m_root + "/" + folder).entryList(QDir::Files, QDir::Name);
    }

    LocalFtpServer m_server;
    QString m_root;
    QString m_host;
    cWinINET m_internet;
};

// 10000 bytes in 2048-byte blocks give five progress reports. The first block is 2048/10000,
// reported as 20, and the last, partial block reaches 100.
TEST_F(Upload, SendsTheFileAndReportsProgressUpTo100) {
    const QByteArray content = sample(10000);
    TestFiles::write(path("local.bin"), content);
    QList<int> percentages;
    QObject::connect(&m_internet, &cWinINET::UploadProgress,
                     [&](int percent, bool&) { percentages << percent; });
    EXPECT_EQ(upload(path("local.bin"), "remote.bin"), 0);
    EXPECT_EQ(TestFiles::read(m_root + "/remote.bin"), content);
    ASSERT_EQ(percentages.size(), 5); // blocks of 2048 bytes
    EXPECT_EQ(percentages.first(), 20);
    EXPECT_EQ(percentages.last(), 100);
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
}

// With temporary set, the file is sent under another name and then put in place. The progress
// handler records the folder's contents while the transfer runs.
TEST_F(Upload, ThroughATemporaryNameReplacesTheOldFileWhole) {
    QDir().mkpath(m_root + "/logs");
    TestFiles::write(m_root + "/logs/day.txt", "old content");
    const QByteArray content = sample(5000);
    TestFiles::write(path("day.txt"), content);
    QStringList seenDuringTransfer;
    QObject::connect(&m_internet, &cWinINET::UploadProgress,
                     [&](int, bool&) { seenDuringTransfer = remoteFiles("logs"); });
    EXPECT_EQ(upload(path("day.txt"), "logs/day.txt", true), 0);
    EXPECT_EQ(TestFiles::read(m_root + "/logs/day.txt"), content);
    EXPECT_EQ(remoteFiles("logs"), QStringList{"day.txt"}); // no temporary or .old file
    // While it was sent, the old file stood untouched beside the temporary one.
    EXPECT_TRUE(seenDuringTransfer.contains("day.txt"));
}

TEST_F(Upload, ThroughATemporaryNameToANewFile) {
    TestFiles::write(path("new.txt"), "fresh");
    EXPECT_EQ(upload(path("new.txt"), "new.txt", true), 0);
    EXPECT_EQ(remoteFiles(), QStringList{"new.txt"});
    EXPECT_EQ(TestFiles::read(m_root + "/new.txt"), "fresh");
}

// The handler sets the cancel flag on its third report. In both modes the call returns irCancelled
// and the partly sent file is gone. Disconnecting stops this pass's handler, whose counter goes
// out of scope, from running in the next pass.
TEST_F(Upload, ACancelledUploadLeavesNothingOnTheServer) {
    TestFiles::write(path("big.bin"), sample(50000));
    for (const bool temporary : {false, true}) {
        int calls = 0;
        const auto connection = QObject::connect(&m_internet, &cWinINET::UploadProgress,
                                                 [&](int, bool& cancel) { cancel = ++calls == 3; });
        EXPECT_EQ(upload(path("big.bin"), "big.bin", temporary), cWinINET::irCancelled);
        EXPECT_EQ(calls, 3);
        EXPECT_TRUE(remoteFiles().isEmpty()) << remoteFiles().join(",").toStdString();
        QObject::disconnect(connection);
    }
}

// A wrong password counts as no connection, and a missing or empty local file as unreadable. A
// remote folder that does not exist counts as unwritable, and none of these cases leaves a file on
// the server.
TEST_F(Upload, FailuresGiveTheirCodes) {
    TestFiles::write(path("f.txt"), "data");
    TestFiles::write(path("empty.txt"), "");
    EXPECT_EQ(upload(path("f.txt"), "f.txt", false, "wrong"), cWinINET::irNoConnection);
    EXPECT_EQ(upload(path("missing.txt"), "f.txt"), cWinINET::irCannotRead);
    EXPECT_EQ(upload(path("empty.txt"), "f.txt"), cWinINET::irCannotRead);
    EXPECT_EQ(upload(path("f.txt"), "no/such/folder/f.txt"), cWinINET::irCannotWrite);
    EXPECT_TRUE(remoteFiles().isEmpty());
}

// A port that was just freed on loopback refuses the connection, and UploadFile reports this as
// irNoConnection.
TEST(UploadWithoutServer, NoServerIsNoConnection) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress("127.0.0.1"), 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    TestFiles::write(path("f.txt"), "data");
    cWinINET internet;
    EXPECT_EQ(internet.UploadFile(path("f.txt"),
                                  "127.0.0.1:" + QString::number(closedPort) + "/f.txt", "", "",
                                  false, true),
              cWinINET::irNoConnection);
}

// ---- Ping ----

bool echoSocketsAllowed() {
    // Unprivileged ICMP echo needs a datagram socket of protocol IPPROTO_ICMP, which the system
    // may refuse; if it does, PingComputer is expected to return -1.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// When echo sockets are allowed, loopback must answer in under 2000 ms; otherwise the result must
// be -1.
TEST(PingComputer, AnswersLoopbackOrMinusOneWhereEchoSocketsAreNotAllowed) {
    const int roundTrip = cWinINET::PingComputer("127.0.0.1");
    if (echoSocketsAllowed()) {
        EXPECT_GE(roundTrip, 0);
        EXPECT_LT(roundTrip, 2000);
    } else {
        EXPECT_EQ(roundTrip, -1);
    }
}

// An empty host and a 65-character name are both refused with -1.
TEST(PingComputer, RefusesNamesItCannotUse) {
    EXPECT_EQ(cWinINET::PingComputer(""), -1);
    EXPECT_EQ(cWinINET::PingComputer(QString(65, 'a')), -1);
}

} // namespace
