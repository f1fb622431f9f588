// OK of the cart-group editor: every text checked first, then the definitions and every split's
// lists handed over and written together, or, when the files cannot take them, nothing changed.
#include "frmCartGroups.h"

#include "CartEntry.h"
#include "CodePage.h"
#include "FileReplacement.h"
#include "ICartGroupLists.h"
#include "MessageBox.h"
#include "bwGeneral.h"
#include "cSettings.h"

#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

// One complete set of what OK hands over. held() fills it from what the program holds and edited()
// from the working copies. Slots for splits past m_numberSplits keep empty lists and zeroed
// counters.
struct frmCartGroups::Handover {
    std::array<QString, kRanges> rangeNames;
    std::array<cCartGroup, kGroups> groups;
    std::array<std::array<QStringList, kGroups>, kMaxSplits> carts;
    std::array<std::array<std::int16_t, kGroups>, kMaxSplits> lastItemPlayed{};
};

// The code page's refusal gets "The cart " put in front of it. An empty refusal stays empty, so
// callers only need to test isEmpty().
QString frmCartGroups::cartRefusal(const QString& cart) {
    const QString refusal = CodePage::Refusal(cart);
    return refusal.isEmpty() ? refusal : QStringLiteral("The cart ") + refusal;
}

// The first refusal found is returned. The code page is checked first, then the cart store's range
// for the playout audio, then what the splits' lists refuse. Only the last two are wrapped in a
// sentence with the trimmed cart name.
QString frmCartGroups::addRefusal(const QString& cart) const {
    if (QString refusal = cartRefusal(cart); !refusal.isEmpty())
        return refusal;
    QString why = CartEntry::Refusal(m_settings.GetDialogServices().PlayoutAudio, cart);
    if (why.isEmpty())
        why = m_lists.CartRefusal(cart);
    return why.isEmpty() ? why
                         : QStringLiteral("Cart %1 cannot go into the cart group: %2.")
                               .arg(cart.trimmed(), why);
}

// The files keep their code page: the first text they cannot hold is shown, in focus, and
// refused before anything is written.
bool frmCartGroups::textsStorable() {
    // Shows the message, puts focus on the offending control and returns false, so the first
    // refusal ends the whole check.
    const auto refused = [](const QString& message, QWidget* culprit) {
        MessageBox::show(message, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        culprit->setFocus();
        return false;
    };
    // Range names are checked first, then group names, then each split's carts. Selecting the
    // range or group first brings the offending text into its field before the message appears.
    for (int r = 1; r <= kRanges; ++r) {
        if (const QString message = CodePage::Refusal(m_rangeNames[r - 1]); !message.isEmpty()) {
            SelectRange(r);
            return refused(message, m_txtRangeName);
        }
    }
    for (int g = 1; g <= kGroups; ++g) {
        const QString& name = m_workingGroups[g - 1].GroupName();
        if (const QString message = CodePage::Refusal(name); !message.isEmpty()) {
            SelectGroup(g);
            return refused(message, m_txtGroupName);
        }
    }
    for (int s = 1; s <= m_numberSplits; ++s) {
        for (int g = 1; g <= kGroups; ++g) {
            const QStringList& carts = m_workingCarts[s - 1][g - 1];
            for (int i = 0; i < carts.size(); ++i) {
                if (const QString message = cartRefusal(carts[i]); !message.isEmpty()) {
                    // Selecting the group fills the split lists, so the refused cart's row can
                    // only be made current afterwards. The list's buttons are then refreshed to
                    // match that row.
                    SelectGroup(g);
                    QListWidget* list = m_columns[s - 1].items;
                    list->setCurrentRow(i);
                    refreshListButtons(s);
                    return refused(message, list);
                }
            }
        }
    }
    return true;
}

// A copy of everything the program holds before OK changes it, so it can be put back if writing
// fails. When the settings give no group g, that slot keeps its default definition.
std::unique_ptr<frmCartGroups::Handover> frmCartGroups::held() const {
    auto held = std::make_unique<Handover>();
    for (int r = 1; r <= kRanges; ++r)
        held->rangeNames[r - 1] = m_settings.CartGroupRangeName(r);
    for (int g = 1; g <= kGroups; ++g) {
        if (const auto group = m_settings.CartGroup(g))
            held->groups[g - 1] = *group;
        for (int s = 1; s <= m_numberSplits; ++s) {
            held->carts[s - 1][g - 1] = m_lists.HDReferences(s, g);
            held->lastItemPlayed[s - 1][g - 1] = m_lists.LastItemPlayed(s, g);
        }
    }
    return held;
}

// Each counter is raised to at least its list's size and capped at 32767 to fit int16. For
// example, 5 carts with a counter of 2 gives 5, while a counter of 9 stays 9.
std::unique_ptr<frmCartGroups::Handover> frmCartGroups::edited() const {
    auto edited = std::make_unique<Handover>();
    edited->rangeNames = m_rangeNames;
    edited->groups = m_workingGroups;
    edited->carts = m_workingCarts;
    for (int s = 1; s <= m_numberSplits; ++s) {
        for (int g = 1; g <= kGroups; ++g) {
            // In-order groups start again at their first cart.
            const auto count = static_cast<std::int16_t>(
                std::min<qsizetype>(m_workingCarts[s - 1][g - 1].size(), 32767));
            edited->lastItemPlayed[s - 1][g - 1] = std::max(m_lists.LastItemPlayed(s, g), count);
        }
    }
    return edited;
}

// Pushes a handover into the settings and the splits' lists. It serves both to apply the edits and
// to restore the held state. Group g is written only when the settings give one.
void frmCartGroups::handOver(const Handover& handover) {
    for (int r = 1; r <= kRanges; ++r)
        m_settings.SetCartGroupRangeName(r, handover.rangeNames[r - 1]);
    for (int g = 1; g <= kGroups; ++g) {
        if (const auto group = m_settings.CartGroup(g))
            *group = handover.groups[g - 1];
        for (int s = 1; s <= m_numberSplits; ++s)
            m_lists.SetCartGroupSplit(s, g, handover.carts[s - 1][g - 1],
                                      handover.lastItemPlayed[s - 1][g - 1]);
    }
}

// Every split's file, Settings.ini and CartGroups.ini, replaced together or not at all.
bool frmCartGroups::writeFiles(QString& error) {
    // Collects every replacement file. Nothing on disk changes until commit(), so each early
    // return leaves the files untouched.
    FileReplacement files;
    for (int s = 1; s <= m_numberSplits; ++s) {
        if (!m_lists.WriteCartGroupsInto(s, files, error))
            return false;
    }
    QString profileName;
    if (!m_settings.WriteSettingsInto(files, profileName, &error))
        return false;
    // On a failed commit, the replacement's own error text becomes the reported error.
    if (files.commit())
        return true;
    error = files.errorString();
    return false;
}

bool frmCartGroups::SaveCartGroups() {
    if (!textsStorable())
        return false;
    // The files are compared with their state when the window opened. Answering anything but Yes
    // returns false with nothing saved.
    if (fileSnapshot() != m_filesAtOpening &&
        MessageBox::show(QStringLiteral("The cart groups were changed outside this window since "
                                        "it was opened.\n\nDo you want to replace those changes "
                                        "with yours?"),
                         MessageBox::Buttons::YesNo,
                         MessageBox::Icon::Exclamation) != MessageBox::Answer::Yes)
        return false;

    // The held state must be taken before handOver() changes what the program holds, or there
    // would be nothing to restore.
    const std::unique_ptr<Handover> before = held();
    handOver(*edited());
    QString error;
    if (!writeFiles(error)) {
        // The files are as they were: so is everything the program holds, and the edits stay.
        handOver(*before);
        bwGeneral::ShowErrorMessage(QStringLiteral("saving the cart groups"),
                                    error + QStringLiteral("; nothing was saved"));
        return false;
    }
    // The master is told only after every file was committed. accept() then closes the window.
    m_lists.SendMessageToMaster(QStringLiteral("CG EDITED"));
    accept();
    return true;
}
