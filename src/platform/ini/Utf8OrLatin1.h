#pragma once

#include <QByteArrayView>
#include <QString>

// Text of a file that may mix UTF-8 with bytes of the 8-bit code page (an older file, a hand
// edit): every well-formed UTF-8 sequence reads as its character and every other byte as the
// code page's character, so no byte is lost and a save never turns one character into another.
namespace Utf8OrLatin1 {

QString Decoded(QByteArrayView bytes);

} // namespace Utf8OrLatin1
