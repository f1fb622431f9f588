/*
 * Normalizes line ends and applies backspaces while appending typed text to a buffer.
 */
#include "TypedInput.h"

void AppendTypedInput(QString& buffer, const QString& data) {
    QString text = data;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    buffer += text;
    // A backspace can erase text already in the buffer, and one at the very start is simply
    // dropped. Example: "ab" followed by "c\b\b" leaves "a".
    for (qsizetype at = buffer.indexOf(QChar(8)); at >= 0; at = buffer.indexOf(QChar(8))) {
        if (at == 0)
            buffer.remove(0, 1);
        else
            buffer.remove(at - 1, 2);
    }
}
