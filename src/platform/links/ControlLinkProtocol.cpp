/*
 * Reads and builds steering lines. parse accepts a line only when its first word, in upper case,
 * is a known word, and then decodes the comma-separated fields after the first blank. make encodes
 * each field and joins them the same way.
 */
#include "ControlLinkProtocol.h"

#include "IGeneralUtility.h"

namespace ControlLinkProtocol {

namespace {
const char* const kWords[] = {kHello, kRequest, kRelease, kStatus, kGranted, kDenied, kEnded};
}

Line parse(const QString& line) {
    if (!line.startsWith(QLatin1Char('!')))
        return {};
    const int blank = line.indexOf(QLatin1Char(' '));
    // Upper-casing first lets "!hello a,b" match kHello.
    const QString word = (blank < 0 ? line : line.left(blank)).toUpper();
    for (const char* known : kWords) {
        if (word != QLatin1String(known))
            continue;
        Line parsed{word, {}};
        if (blank >= 0) {
            for (const QString& field : line.mid(blank + 1).split(QLatin1Char(',')))
                parsed.fields.append(IGeneralUtility::DecodeField(field));
        }
        return parsed;
    }
    // A "!" word that is not known gives an empty Line, the same as a protocol line.
    return {};
}

QString make(const char* word, const QStringList& fields) {
    QString line = QString::fromLatin1(word);
    // With no fields the word stands alone, with no trailing blank.
    if (fields.isEmpty())
        return line;
    QStringList encoded;
    for (const QString& field : fields)
        encoded.append(IGeneralUtility::EncodeField(field));
    return line + QLatin1Char(' ') + encoded.join(QLatin1Char(','));
}

} // namespace ControlLinkProtocol
