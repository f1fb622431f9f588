#pragma once

#include <QObject>

// Tells a listing of the item store that the store's carts changed: raised once the event loop
// runs again after one or more changes, whoever made them. Tells the program, too, when the
// store's first read lets questions of one cart be answered at once.
class cCartListingSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Raises Changed() on a later turn of the event loop, once for all the calls before it.
    void Post();

signals:
    void Changed();
    void AnswersAtOnce();

private:
    bool m_posted = false;
};
