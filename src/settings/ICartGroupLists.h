#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class FileReplacement;

// What the cart-group editor edits beside the definitions: each loaded split's cart list per
// group (splits 1 to the settings' NumberSplits, groups 1 to 400), the files they are kept in,
// and the network master that hears of the change. The split model provides it.
class ICartGroupLists {
public:
    virtual ~ICartGroupLists() = default;

    // The group's carts in play order.
    virtual QStringList HDReferences(int split, int group) const = 0;
    virtual std::int16_t LastItemPlayed(int split, int group) const = 0;
    // Puts a whole new list in place, with the position played last.
    virtual void SetCartGroupSplit(int split, int group, const QStringList& carts,
                                   std::int16_t lastItemPlayed) = 0;
    // The split's cart-group file as one of several files replaced together (the caller
    // commits them); false, with the reason in error, when it could not be written beside.
    virtual bool WriteCartGroupsInto(int split, FileReplacement& files, QString& error) = 0;
    // The split's cart-group file, so that a change made elsewhere can be noticed.
    virtual QString CartGroupFile(int split) const = 0;
    // Why a cart cannot go into a group, in words: the as-run record of its play could not name
    // it. Empty when it can.
    virtual QString CartRefusal(const QString& cart) const = 0;
    // A line up to this computer's network master; false when it was not sent.
    virtual bool SendMessageToMaster(const QString& line) = 0;
};
