#include "LocalFtpServer.h"

namespace {

const char* kServerScript = R"(
import logging, sys
logging.basicConfig(level=logging.CRITICAL)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
if len(sys.argv) > 2:
    authorizer.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elradfmwMT')
else:
    authorizer.add_anonymous(sys.argv[1], perm='elradfmwMT')
FTPHandler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

} // namespace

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
    m_server.start(QStringLiteral("/usr/bin/python3"), arguments);
    // Python's start-up alone can take seconds on a loaded machine.
    constexpr int kStartMs = 30000;
    if (!m_server.waitForStarted(kStartMs) || !m_server.waitForReadyRead(kStartMs))
        return false;
    const int port = m_server.readLine().trimmed().toInt();
    if (port <= 0)
        return false;
    m_host = QStringLiteral("127.0.0.1:") + QString::number(port);
    return true;
}
