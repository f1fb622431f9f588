/*
 * Builds and reads the blank-separated name=value text, percent-encoding values as they are
 * written and decoding them as they are read.
 */
#include "AttributeText.h"

#include <QStringList>
#include <QUrl>

namespace AttributeText {

void Append(QString& text, const QString& name, const QString& value) {
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

void Append(QString& text, const QString& name, double value) {
    // Ten significant digits, so 0.1 is written as "0.1".
    Append(text, name, QString::number(value, 'g', 10));
}

QHash<QString, QString> Parse(const QString& text) {
    QHash<QString, QString> attributes;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const qsizetype sign = word.indexOf(QLatin1Char('='));
        // Skips a word with no equals sign, or with an empty name (sign 0). An empty value is
        // kept.
        if (sign <= 0)
            continue;
        attributes.insert(word.left(sign).toLower(),
                          QUrl::fromPercentEncoding(word.mid(sign + 1).toLatin1()));
    }
    return attributes;
}

QString Value(const QHash<QString, QString>& attributes, const QString& name) {
    return attributes.value(name.toLower());
}

double Number(const QHash<QString, QString>& attributes, const QString& name) {
    // A missing or non-numeric value gives 0.
    return Value(attributes, name).toDouble();
}

} // namespace AttributeText
