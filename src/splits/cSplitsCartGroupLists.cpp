/*
 * Resolves a split number to its loaded cSplit, and a group to that split's cart-group state, then
 * forwards each call to that object. Each lookup allows for an unloaded split or a missing group:
 * reads return an empty list or 0, stores are skipped, and a file write reports the reason in the
 * error text. Cart refusals wrap the as-run log's reason, and master messages go through the
 * splits' network-master link.
 */
#include "cSplitsCartGroupLists.h"

#include "AdvertLog_FN.h"
#include "INetworkMaster.h"
#include "cCartGroupSplit.h"
#include "cSplit.h"
#include "cSplits.h"

namespace {

// Gives nullptr both when the split is not loaded and when it has no state for the group, so
// callers treat the two cases alike.
std::shared_ptr<cCartGroupSplit> stateOf(const cSplits& splits, int split, int group) {
    const cSplit* owner = splits.Split(split);
    return owner ? owner->GetCartGroupSplit(group) : nullptr;
}

} // namespace

QStringList cSplitsCartGroupLists::HDReferences(int split, int group) const {
    const auto state = stateOf(m_splits, split, group);
    return state ? state->HDReferences() : QStringList();
}

std::int16_t cSplitsCartGroupLists::LastItemPlayed(int split, int group) const {
    const auto state = stateOf(m_splits, split, group);
    return state ? state->LastItemPlayed() : std::int16_t(0);
}

void cSplitsCartGroupLists::SetCartGroupSplit(int split, int group, const QStringList& carts,
                                              std::int16_t lastItemPlayed) {
    // For an unknown split or group nothing is stored, and the caller gets no sign of it.
    if (const auto state = stateOf(m_splits, split, group)) {
        state->SetHDReferences(carts);
        state->SetLastItemPlayed(lastItemPlayed);
    }
}

bool cSplitsCartGroupLists::WriteCartGroupsInto(int split, FileReplacement& files, QString& error) {
    const cSplit* owner = m_splits.Split(split);
    if (!owner) {
        error = QStringLiteral("Split %1 is not loaded").arg(split);
        return false;
    }
    // The error is passed by address, so the split fills the same string the caller reads.
    return owner->WriteCartGroupsInto(files, &error);
}

QString cSplitsCartGroupLists::CartGroupFile(int split) const {
    const cSplit* owner = m_splits.Split(split);
    return owner ? owner->CartGroupFile() : QString();
}

// A group's plays are recorded by the cart as the store names it, without a split's offset.
QString cSplitsCartGroupLists::CartRefusal(const QString& cart) const {
    const QString refusal = AdvertLog_FN::CartRefusal(cart);
    // An empty refusal means the cart is accepted and is passed back unchanged so callers can test
    // isEmpty; a reason R becomes "an as-run record of its plays could not name it, as R".
    return refusal.isEmpty()
               ? refusal
               : QStringLiteral("an as-run record of its plays could not name it, as ") + refusal;
}

bool cSplitsCartGroupLists::SendMessageToMaster(const QString& line) {
    INetworkMaster* master = m_splits.GetLinks().NetworkMaster;
    // False both when no master is linked and when the master's send fails.
    return master && master->SendMessageToMaster(line);
}
