#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

// One protocol line cut into its words: the first word, the rest after it, the second word,
// the parameter text after the second word (trimmed) and its ","-separated parameters.
struct NetworkLine {
    QString Line;
    QString FirstWord;
    QString Rest;
    QString SecondWord;
    QString ParameterText;
    QStringList Parameters;

    static NetworkLine Parse(const QString& line);
    // Upper-case keyword comparisons.
    bool FirstIs(const char* word) const;
    bool SecondIs(const char* word) const;
    // A parameter's keyword, blanks around it ignored, compared without case.
    static bool KeywordIsOneOf(const QString& text, std::initializer_list<const char*> words);
    // The decimal number at the start of a text, blanks ignored; 0 when there is none.
    static double NumberOf(const QString& text);
};
