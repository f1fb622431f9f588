#pragma once

#include <QByteArray>

// A station's cart catalogue as the cart store keeps it: each cart with its audio file, title,
// client, extro and end type, six lines of about 110 bytes.
namespace StationCatalogue {

// The records of carts first to first + count - 1.
inline QByteArray Records(int first, int count) {
    QByteArray text;
    text.reserve(qsizetype(count) * 110);
    for (int cart = first; cart < first + count; ++cart) {
        const QByteArray reference = QByteArray::number(cart);
        text += "[" + reference + "]\r\nFile=" + reference + ".wav\r\nTitle=Cart " + reference +
                " of the morning show\r\nExtra1=Riverside Pharmacy\r\nExtro=27.5\r\nEndType=1\r\n";
    }
    return text;
}

// A whole catalogue of carts 1 to carts, its store's range wide enough for all of them.
inline QByteArray Text(int carts) {
    return "[Store]\r\nLowestCart=1\r\nHighestCart=9999999\r\n" + Records(1, carts);
}

} // namespace StationCatalogue
