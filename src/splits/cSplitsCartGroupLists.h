/*
 * Lets the cart-group editor read and change each split's cart lists through cSplits. It holds
 * only a reference, so the cSplits must outlive it.
 */
#pragma once

#include "ICartGroupLists.h"

class cSplits;

// The cart-group editor's view of the loaded splits and of their network master.
class cSplitsCartGroupLists : public ICartGroupLists {
public:
    explicit cSplitsCartGroupLists(cSplits& splits) : m_splits(splits) {}

    QStringList HDReferences(int split, int group) const override;
    std::int16_t LastItemPlayed(int split, int group) const override;
    void SetCartGroupSplit(int split, int group, const QStringList& carts,
                           std::int16_t lastItemPlayed) override;
    bool WriteCartGroupsInto(int split, FileReplacement& files, QString& error) override;
    QString CartGroupFile(int split) const override;
    QString CartRefusal(const QString& cart) const override;
    bool SendMessageToMaster(const QString& line) override;

private:
    // Not owned; every call looks the split up again at call time.
    cSplits& m_splits;
};
