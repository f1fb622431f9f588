#pragma once

#include <QString>

// The 8-bit code page (ISO 8859-1) of the settings files that other programs read: one byte a
// character. Text it cannot hold is refused, never changed.
namespace CodePage {

bool CanHold(const QString& text);
// Each character the code page cannot hold, once, in the order they first appear, separated by
// blanks; empty when it holds them all.
QString Unstorable(const QString& text);
// The message for a typed text that the code page cannot hold, naming the characters; empty
// when it can.
QString Refusal(const QString& text);

} // namespace CodePage
