/*
 * Marks a list or tree entry as a cart missing from the cart store, with a warning icon, a tooltip
 * and dark red text, or clears those marks. It also tells later whether an entry is marked.
 */
#include "MissingCartMark.h"

#include <QApplication>
#include <QBrush>
#include <QIcon>
#include <QListWidgetItem>
#include <QStyle>
#include <QTreeWidgetItem>

namespace MissingCartMark {
namespace {

const QColor kWarning(0xB0, 0x00, 0x00);

QIcon warningSign() {
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

} // namespace

QString ToolTip(const QString& cart) {
    return QStringLiteral("Cart %1 is not in the cart store").arg(cart.trimmed());
}

// With missing false, all three go back to their defaults, so the same call also removes a mark.
void Mark(QListWidgetItem& entry, const QString& cart, bool missing) {
    entry.setIcon(missing ? warningSign() : QIcon());
    entry.setToolTip(missing ? ToolTip(cart) : QString());
    entry.setForeground(missing ? QBrush(kWarning) : QBrush());
}

void Mark(QTreeWidgetItem& row, const QString& cart, bool missing) {
    // The sign stands beside the cart, where the title of a known cart would be.
    row.setIcon(1, missing ? warningSign() : QIcon());
    for (int column = 0; column < row.columnCount(); ++column) {
        row.setToolTip(column, missing ? ToolTip(cart) : QString());
        row.setForeground(column, missing ? QBrush(kWarning) : QBrush());
    }
}

// The tooltip serves as the mark: any tooltip set on the entry elsewhere also reads as marked.
bool IsMarked(const QListWidgetItem& entry) {
    return !entry.toolTip().isEmpty();
}

bool IsMarked(const QTreeWidgetItem& row) {
    // Column 0 suffices, as Mark sets the same tooltip on every column.
    return !row.toolTip(0).isEmpty();
}

} // namespace MissingCartMark
