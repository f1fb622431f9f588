#pragma once

#include <QString>

// Values as the system writes them into its logs and network lines.

inline QString TrueFalseText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A single in its short form, with a point whatever the locale: peers read it as a number.
inline QString SingleText(float value) {
    return QString::number(static_cast<double>(value), 'g', 7);
}
