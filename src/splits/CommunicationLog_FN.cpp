#include "CommunicationLog_FN.h"

#include "DataRoot.h"

#include <QFile>

namespace CommunicationLog_FN {

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
} // namespace

QString LogFileName(const QString& dataFolder, const QDate& date, const QString& computerName) {
    QString folder = DataRoot::toLocalPath(dataFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Tavrin Network/") +
           date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') + computerName +
           QStringLiteral(".log");
}

bool AppendLine(const QString& fileName, const QString& text) {
    QString line = text;
    if (line.endsWith(kLineEnd))
        line.chop(kLineEnd.size());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (line + kLineEnd).toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace CommunicationLog_FN
