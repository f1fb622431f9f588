#pragma once

#include <QHash>
#include <QTreeWidget>

// A list of named categories, each holding Boolean rows that the user ticks. Categories
// and rows are found by key; keys match regardless of case and each names one entry. A
// caption too long for the list's width wraps.
class uListSettings : public QTreeWidget {
    Q_OBJECT
public:
    explicit uListSettings(QWidget* parent = nullptr);

    // The new category's node, or nullptr when the key is empty or already taken.
    QTreeWidgetItem* AddCategory(const QString& key, const QString& caption);
    // False when the category is not one of this list's, or the key is empty or taken.
    bool AddBoolean(QTreeWidgetItem* category, const QString& key, const QString& caption,
                    bool value);
    // The row's ticked state; false for a key that names no row.
    bool BooleanValue(const QString& key) const;

private:
    QHash<QString, QTreeWidgetItem*> m_categories;
    QHash<QString, QTreeWidgetItem*> m_rows;
};
