/*
 * Pulls complete "<Control ... />" elements out of one connection's receive buffer. It takes the
 * whole buffer when that is a finished run, or, once the buffer is past kMaxBuffer, the finished
 * elements before its last "/>".
 */
#include "MonitorElements.h"

namespace MonitorElements {

namespace {

const QString kStart = QStringLiteral("<Control ");
const QString kEnd = QStringLiteral("/>");

// The text before each "/>" of a run that ends in one.
QStringList split(const QString& run) {
    QStringList elements;
    qsizetype from = 0;
    for (qsizetype at = run.indexOf(kEnd); at >= 0; at = run.indexOf(kEnd, from)) {
        elements.append(run.mid(from, at - from));
        from = at + kEnd.size();
    }
    return elements;
}

} // namespace

QStringList Take(QString& buffer, Qt::CaseSensitivity letterCase) {
    // A buffer that does not start with an element gives nothing and is left as it is.
    if (!buffer.startsWith(kStart, letterCase))
        return {};
    if (buffer.endsWith(kEnd)) {
        const QStringList elements = split(buffer);
        buffer.clear();
        return elements;
    }
    if (buffer.size() <= kMaxBuffer)
        return {};
    // Example: past the bound, "<Control a/><Control b..." gives "<Control a" and leaves "<Control
    // b..." in the buffer.
    const qsizetype last = buffer.lastIndexOf(kEnd);
    if (last < 0)
        return {};
    const QStringList elements = split(buffer.left(last + kEnd.size()));
    buffer.remove(0, last + kEnd.size());
    return elements;
}

} // namespace MonitorElements
