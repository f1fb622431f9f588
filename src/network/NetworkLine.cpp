/*
 * Cuts a protocol line at its first two blanks and reads keywords and leading numbers from its
 * parts without regard to case.
 */
#include "NetworkLine.h"

NetworkLine NetworkLine::Parse(const QString& line) {
    // Example: "SET PLAYER 1, 2" gives FirstWord "SET", Rest "PLAYER 1, 2", SecondWord "PLAYER",
    // ParameterText "1, 2" and Parameters "1" and " 2", each left untrimmed.
    NetworkLine parsed;
    parsed.Line = line;
    const int firstBlank = line.indexOf(QLatin1Char(' '));
    if (firstBlank < 0) {
        parsed.FirstWord = line;
        return parsed;
    }
    parsed.FirstWord = line.left(firstBlank);
    parsed.Rest = line.mid(firstBlank + 1);
    // Two blanks in a row give an empty SecondWord: "A  B" has ParameterText "B".
    const int secondBlank = line.indexOf(QLatin1Char(' '), firstBlank + 1);
    if (secondBlank < 0) {
        parsed.SecondWord = parsed.Rest;
        return parsed;
    }
    parsed.SecondWord = line.mid(firstBlank + 1, secondBlank - firstBlank - 1);
    parsed.ParameterText = line.mid(secondBlank + 1).trimmed();
    // Guarded because splitting an empty text would give one empty parameter.
    if (!parsed.ParameterText.isEmpty())
        parsed.Parameters = parsed.ParameterText.split(QLatin1Char(','));
    return parsed;
}

bool NetworkLine::FirstIs(const char* word) const {
    return FirstWord.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool NetworkLine::SecondIs(const char* word) const {
    return SecondWord.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool NetworkLine::KeywordIsOneOf(const QString& text, std::initializer_list<const char*> words) {
    const QString keyword = text.trimmed();
    for (const char* word : words) {
        if (keyword.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

double NetworkLine::NumberOf(const QString& text) {
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() &&
        (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    // Only a sign, digits and points are taken, so "12.5kg" reads 12.5, while "1.2.3" or a lone
    // "-" fail to convert and give 0.
    while (end < trimmed.size() && (trimmed[end].isDigit() || trimmed[end] == QLatin1Char('.')))
        ++end;
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}
