/*
 * Runs an FTP server as a python3 child process from an inline script. The served folder and an
 * optional user and password go in as arguments, and the two refusals go in as environment
 * variables. The script prints the port it bound, which start() reads into the host string.
 */
#include "LocalFtpServer.h"

namespace {

// An empty environment value turns that refusal off. With a user given, only that account exists,
// with full permissions; otherwise anonymous access to the root is allowed. Port 0 lets the system
// choose.
const char* kServerScript = R"(
import logging, os, sys
logging.basicConfig(level=logging.CRITICAL)
from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
refused_password = os.environ.get('FTP_REFUSED_PASSWORD', '')
refused_name = os.environ.get('FTP_REFUSED_NAME', '')
class Authorizer(DummyAuthorizer):
    def validate_authentication(self, username, password, handler):
        if refused_password and password == refused_password:
            raise AuthenticationFailed('Refused.')
        DummyAuthorizer.validate_authentication(self, username, password, handler)
class Handler(FTPHandler):
    auth_failed_timeout = 0
    def ftp_RNTO(self, path):
        if refused_name and refused_name in path:
            self._rnfr = None
            self.respond('553 File name not allowed.')
            return
        return FTPHandler.ftp_RNTO(self, path)
authorizer = Authorizer()
if len(sys.argv) > 2:
    authorizer.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elradfmwMT')
else:
    authorizer.add_anonymous(sys.argv[1], perm='elradfmwMT')
Handler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

} // namespace

// Kills only a server that is still running, then waits up to ten seconds for it to exit before
// the QProcess goes.
LocalFtpServer::~LocalFtpServer() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
}

bool LocalFtpServer::start(const QString& root, const QString& user, const QString& password) {
    QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(kServerScript), root};
    if (!user.isEmpty())
        arguments << user << password;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Read by the child only at its start, so refusePassword() and refuseNamesHolding() must be
    // called before start().
    environment.insert(QStringLiteral("FTP_REFUSED_PASSWORD"), m_refusedPassword);
    environment.insert(QStringLiteral("FTP_REFUSED_NAME"), m_refusedName);
    m_server.setProcessEnvironment(environment);
    m_server.start(QStringLiteral("/usr/bin/python3"), arguments);
    // Python's start-up alone can take seconds on a loaded machine.
    constexpr int kStartMs = 30000;
    if (!m_server.waitForStarted(kStartMs) || !m_server.waitForReadyRead(kStartMs))
        return false;
    // The script's first printed line is the port; anything that does not parse to a positive
    // number counts as a failed start.
    const int port = m_server.readLine().trimmed().toInt();
    if (port <= 0)
        return false;
    m_host = QStringLiteral("127.0.0.1:") + QString::number(port);
    return true;
}
