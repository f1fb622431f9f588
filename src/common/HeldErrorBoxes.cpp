/*
 * A single process-wide hold: Begin turns it on and Add appends a message. End turns it off and
 * hands over everything kept, leaving the store empty for the next hold.
 */
#include "HeldErrorBoxes.h"

namespace HeldErrorBoxes {
namespace {

struct Held {
    bool holding = false;
    QStringList messages;
};

Held& held() {
    static Held boxes;
    return boxes;
}

} // namespace

void Begin() {
    held().holding = true;
}

QStringList End() {
    held().holding = false;
    QStringList messages;
    messages.swap(held().messages);
    return messages;
}

bool Holding() {
    return held().holding;
}

void Add(const QString& message) {
    held().messages.append(message);
}

} // namespace HeldErrorBoxes
