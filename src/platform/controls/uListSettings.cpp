/*
 * Builds a one-column, headerless tree of bold category nodes with checkable rows under them. Both
 * kinds are indexed by case-folded key in two hashes, so a row is found by key rather than by
 * walking the tree. AddCategory must come first, since AddBoolean accepts only a node this list
 * created.
 */
#include "uListSettings.h"

#include "WrappingItemDelegate.h"

#include <QHeaderView>

namespace {
// Case folding makes "Audio" and "AUDIO" the same key.
QString KeyOf(const QString& key) {
    return key.toCaseFolded();
}
} // namespace

uListSettings::uListSettings(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A caption longer than the list is wide takes more lines.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new WrappingItemDelegate(this);
}

QTreeWidgetItem* uListSettings::AddCategory(const QString& key, const QString& caption) {
    const QString found = KeyOf(key);
    if (found.isEmpty() || m_categories.contains(found))
        return nullptr;
    auto* category = new QTreeWidgetItem(this, {caption});
    // Enabled only: a category can be neither selected nor ticked.
    category->setFlags(Qt::ItemIsEnabled);
    QFont bold = font();
    bold.setBold(true);
    category->setFont(0, bold);
    category->setExpanded(true);
    m_categories.insert(found, category);
    return category;
}

bool uListSettings::AddBoolean(QTreeWidgetItem* category, const QString& key,
                               const QString& caption, bool value) {
    const QString found = KeyOf(key);
    // key returns an empty string for a node missing from the hash, and stored keys are never
    // empty, so this tells this list's own categories from any other item.
    const bool ownCategory = category && !m_categories.key(category).isEmpty();
    if (!ownCategory || found.isEmpty() || m_rows.contains(found))
        return false;
    auto* row = new QTreeWidgetItem(category, {caption});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, value ? Qt::Checked : Qt::Unchecked);
    m_rows.insert(found, row);
    return true;
}

bool uListSettings::BooleanValue(const QString& key) const {
    const QTreeWidgetItem* row = m_rows.value(KeyOf(key));
    return row && row->checkState(0) == Qt::Checked;
}
