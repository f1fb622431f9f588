#pragma once

#include <QString>

// Text typed at a terminal arrives with any line end and with backspaces: appends it to buffer
// with CR LF and LF as CR, each backspace taking back the character before it.
void AppendTypedInput(QString& buffer, const QString& data);
