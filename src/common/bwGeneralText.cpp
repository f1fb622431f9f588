// Named values in parameter texts, ISO date-time texts, escapes and tags.
#include "bwGeneral.h"

#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"

#include <QMetaMethod>
#include <QObject>
#include <QStringDecoder>
#include <QStringList>

#include <cmath>

namespace bwGeneral {
namespace {

// Which decoder readParameter applies to the value it finds: none, DecodeParameterValue for
// GetParameterValue, or DecodeField for GetParameterValueEx.
enum class Decoding { None, ParameterValue, ProtocolField };

// Finds name then assignment, ignoring case, and returns the value after the sign. When the value
// opens with a double quote, it is the text up to the closing quote; otherwise it is the word up
// to the next separator. Empty when the name and sign are not found.
QString readParameter(const QString& text, const QString& name, const QString& assignment,
                      Decoding decoding, const QString& separator, bool wholeName) {
    QString t = text;
    QString n = name;
    // A name counts only at the start of the text or right after a separator,
    // never as the tail of a longer name.
    if (wholeName) {
        // Prefixing both with the separator lets a name at the very start match like one after a
        // separator: "/A=1" and "/A" become " /A=1" and " /A".
        if (!t.startsWith(separator, Qt::CaseInsensitive))
            t.prepend(separator);
        if (!n.startsWith(separator, Qt::CaseInsensitive))
            n.prepend(separator);
    }
    const qsizetype found = t.indexOf(n + assignment, 0, Qt::CaseInsensitive);
    if (found < 0)
        return QString();
    int signAt = 0;
    // Positions passed to and from NextWord are treated as 1-based, hence found + 1 here and
    // signAt - 1 below.
    IGeneralUtility::NextWord(t, static_cast<int>(found) + 1, assignment, signAt);
    if (signAt <= 0)
        return QString();
    const qsizetype valueStart = signAt - 1 + assignment.size();
    QString value;
    if (valueStart < t.size() && t.at(valueStart) == QLatin1Char('"')) {
        const qsizetype close = t.indexOf(QLatin1Char('"'), valueStart + 1);
        // A quote that is never closed takes the rest of the text.
        value = t.mid(valueStart + 1, close < 0 ? -1 : close - valueStart - 1);
    } else {
        int separatorAt = 0;
        value =
            IGeneralUtility::NextWord(t, static_cast<int>(valueStart) + 1, separator, separatorAt);
    }
    switch (decoding) {
    case Decoding::ParameterValue:
        return IGeneralUtility::DecodeParameterValue(value);
    case Decoding::ProtocolField:
        return IGeneralUtility::DecodeField(value);
    case Decoding::None:
        break;
    }
    return value;
}

// The value of the hex digits at the start, stopping at the first other character: "4Z" gives 4
// and "Z4" gives 0.
int leadingHexValue(const QString& digits) {
    int value = 0;
    for (const QChar c : digits) {
        bool ok = false;
        const int digit = QString(c).toInt(&ok, 16);
        if (!ok)
            break;
        value = value * 16 + digit;
    }
    return value;
}

// True when a "}" sits three places on and the first character after "{" is a digit or a capital A
// to F; the second character is not checked, so "{4Z}" passes.
bool isHexEscapeStart(const QString& text, qsizetype at) {
    if (at + 3 >= text.size() || text.at(at + 3) != QLatin1Char('}'))
        return false;
    const QChar first = text.at(at + 1);
    return first.isDigit() || (first >= QLatin1Char('A') && first <= QLatin1Char('F'));
}

// Only a text identical to its number's own text becomes a double: "1.5" does, while "1.50" and
// "007" stay text.
QVariant argumentValue(const QString& argument) {
    bool ok = false;
    const double number = argument.toDouble(&ok);
    // Only a text that is its own number's text travels as a number.
    if (ok && QString::number(number) == argument)
        return number;
    return argument;
}

// With no arguments, member is read as a property. Otherwise the first method of the object's own
// class with that name and argument count is invoked; a failed conversion or a failed call gives
// an empty text.
QString callByName(QObject* object, const QString& member, const QStringList& arguments) {
    if (arguments.isEmpty())
        return object->property(member.toUtf8().constData()).toString();
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (QString::fromLatin1(method.name()) != member ||
            method.parameterCount() != arguments.size())
            continue;
        QVariantList values;
        for (int a = 0; a < arguments.size(); ++a) {
            QVariant value = argumentValue(arguments.at(a));
            if (!value.convert(method.parameterMetaType(a)))
                return QString();
            values << value;
        }
        // Holds a value of the return type for invoke to write into.
        QVariant result(method.returnMetaType(), nullptr);
        const auto arg = [&](int a) {
            return a < values.size() ? QGenericArgument(values[a].typeName(), values[a].constData())
                                     : QGenericArgument();
        };
        const bool called = method.invoke(object, Qt::DirectConnection,
                                          QGenericReturnArgument(method.typeName(), result.data()),
                                          arg(0), arg(1), arg(2), arg(3));
        // The first method matching name and count decides; later overloads are never tried.
        return called ? result.toString() : QString();
    }
    return QString();
}

} // namespace

// Whole-name matching is off for an empty separator, a name starting with "<" or a ">" sign.
QString GetParameterValue(const QString& text, const QString& name, const QString& assignment,
                          bool decode, const QString& separator) {
    const bool wholeName = !separator.isEmpty() && !name.startsWith(QLatin1Char('<')) &&
                           assignment != QLatin1String(">");
    return readParameter(text, name, assignment, decode ? Decoding::ParameterValue : Decoding::None,
                         separator, wholeName);
}

QString GetParameterValueEx(const QString& text, const QString& name, const QString& assignment,
                            bool decode, const QString& separator, bool wholeName) {
    return readParameter(text, name, assignment, decode ? Decoding::ProtocolField : Decoding::None,
                         separator, wholeName && !separator.isEmpty());
}

// Seconds of 86399.6 would round to 86400, so they are held at 86399, the day's last whole second.
QString FormatISODateTime(const SDDateTime& moment) {
    // Whole seconds round, but the last moments of a day stay on that day: "24:00:00" is
    // no time a peer reads.
    constexpr double kLastSecondOfDay = 86399.0;
    double seconds = moment.Seconds;
    if (std::llround(seconds) > kLastSecondOfDay)
        seconds = kLastSecondOfDay;
    return moment.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           IDateTimeUtility::SecondsToText(seconds, IDateTimeUtility::fmtHMS);
}

// Each round finds the first "{" again. A valid escape becomes the one character of its code, so
// "A{41}B" gives "AAB"; any other "{" is removed together with the three characters after it.
QString ExpandHexEscapes(const QString& text) {
    QString result = text;
    for (qsizetype at = result.indexOf(QLatin1Char('{')); at >= 0;
         at = result.indexOf(QLatin1Char('{'))) {
        if (isHexEscapeStart(result, at))
            result.replace(at, 4, QChar(leadingHexValue(result.mid(at + 1, 2))));
        else
            result.remove(at, 4);
    }
    return result;
}

// Splits on single blanks, so runs of blanks survive: "hELLO  wORLD" becomes "Hello  World".
QString ProperCase(const QString& text) {
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

QString TextOfBytes(const QByteArray& bytes) {
    // Stateless: an unfinished sequence at the end is an error here, not a wait for more bytes
    // (which would silently drop the file's last characters).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole text a byte a character.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Tags look like "<prefix_member_arg1_arg2>" and are matched ignoring case. Each is replaced by
// callByName's text, and the search restarts at the start of the text every round. Empty when the
// object is null or the text or prefix is empty.
QString ExpandCallByNameTags(QObject* object, const QString& text, const QString& prefix) {
    if (!object || text.isEmpty() || prefix.isEmpty())
        return QString();
    QString tagStart = prefix;
    if (!tagStart.startsWith(QLatin1Char('<')))
        tagStart.prepend(QLatin1Char('<'));
    if (!tagStart.endsWith(QLatin1Char('_')))
        tagStart.append(QLatin1Char('_'));

    QString result = text;
    for (qsizetype at = result.indexOf(tagStart, 0, Qt::CaseInsensitive); at >= 0;
         at = result.indexOf(tagStart, 0, Qt::CaseInsensitive)) {
        const qsizetype close = result.indexOf(QLatin1Char('>'), at);
        // A tag without its ">" runs to the end of the text, so every round shortens the text.
        const qsizetype end = close < 0 ? result.size() : close + 1;
        const QString inner =
            result.mid(at + tagStart.size(), (close < 0 ? end : close) - at - tagStart.size());
        QStringList parts = inner.split(QLatin1Char('_'));
        const QString member = parts.takeFirst();
        // More than four arguments give an empty text, since invoke is passed only four.
        const QString value = parts.size() <= 4 ? callByName(object, member, parts) : QString();
        result.replace(at, end - at, value);
    }
    return result;
}

// The array keeps its size: "ab" into four bytes gives 'a', 'b', 0, 0, and a longer text is cut to
// fit.
bool StringToByteArray(QByteArray& bytes, const QString& text) {
    QByteArray filled(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size() && i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        if (code > 0xFF)
            return false;
        filled[i] = static_cast<char>(code);
    }
    bytes = filled;
    return true;
}

} // namespace bwGeneral
