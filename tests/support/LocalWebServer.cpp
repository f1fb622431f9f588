/*
 * Runs Python's threading HTTP server as a child process and learns of requests through its
 * standard output. start() reads the PORT line, and readRequests() parses each later line into a
 * Request, kept in arrival order. requests() and waitForRequest() call readRequests() first, so
 * output is read only when the test asks.
 */
#include "LocalWebServer.h"

#include <QTest>

namespace {

// One line per request on standard output: method, path, content type and the body in hex.
const char* const kServer = R"(
import http.server, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def answer(self, text):
        body = ('<html><head><title>%s</title></head><body><p>%s</p></body></html>'
                % (self.path, text)).encode('utf-8')
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def tell(self, body):
        print(self.command, self.path, self.headers.get('Content-Type', '-'), body.hex() or '-',
              flush=True)
    def do_GET(self):
        self.tell(b'')
        self.answer('Page ' + self.path)
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        self.tell(body)
        self.answer('Posted ' + body.decode('latin-1'))
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print('PORT', server.server_address[1], flush=True)
server.serve_forever()
)";

} // namespace

LocalWebServer::LocalWebServer() = default;

LocalWebServer::~LocalWebServer() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

// Python's start-up alone can take seconds on a loaded machine.
constexpr int kStartMs = 30000;

bool LocalWebServer::start() {
    // Python's errors go to the test's own error stream, so standard output carries only the port
    // line and the request lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromUtf8(kServer)});
    if (!m_process.waitForStarted(kStartMs))
        return false;
    return QTest::qWaitFor(
               [&] {
                   // Blocks up to 100 ms per poll; a partial line stays in m_pending until its
                   // newline arrives.
                   m_process.waitForReadyRead(100);
                   m_pending += m_process.readAllStandardOutput();
                   const qsizetype end = m_pending.indexOf('\n');
                   if (end < 0)
                       return false;
                   const QList<QByteArray> words = m_pending.left(end).split(' ');
                   m_pending.remove(0, end + 1);
                   // A first line other than PORT leaves the port at 0, which makes start() fail
                   // even though the wait ended.
                   m_port = words.value(0) == "PORT" ? words.value(1).toUShort() : 0;
                   return true;
               },
               kStartMs) &&
           m_port != 0;
}

QString LocalWebServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void LocalWebServer::readRequests() {
    m_pending += m_process.readAllStandardOutput();
    // Consumes every complete line. For example, "POST /form application/x-www-form-urlencoded
    // 613d31" becomes a POST request with body "a=1"; "-" stands for no content type or an empty
    // body.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QList<QByteArray> words = m_pending.left(end).split(' ');
        m_pending.remove(0, end + 1);
        // Lines with fewer than four words are dropped.
        if (words.size() < 4)
            continue;
        const QByteArray body = words[3] == "-" ? QByteArray() : QByteArray::fromHex(words[3]);
        m_requests.append({QString::fromLatin1(words[0]), QString::fromLatin1(words[1]),
                           words[2] == "-" ? QString() : QString::fromLatin1(words[2]), body});
    }
}

const QList<LocalWebServer::Request>& LocalWebServer::requests() {
    readRequests();
    return m_requests;
}

std::optional<LocalWebServer::Request> LocalWebServer::waitForRequest(const QString& path,
                                                                      int timeoutMs) {
    std::optional<Request> found;
    (void)QTest::qWaitFor(
        [&] {
            // Searches every request had so far, so an earlier request for the same path also
            // satisfies the wait; the first match wins.
            for (const Request& request : requests()) {
                if (request.path == path) {
                    found = request;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // Empty when no request for the path came before the timeout.
    return found;
}
