#pragma once

#include <QString>

class QListWidgetItem;
class QTreeWidgetItem;

// How an editor's list shows a cart that the cart store does not hold: taken as typed, as the
// lists must keep it, but in a warning colour with a warning sign and a tip that
// says so, so that it is not taken for a cart without audio.
namespace MissingCartMark {

QString ToolTip(const QString& cart);
// Marks the entry as missing, or takes the mark away when the cart is known.
void Mark(QListWidgetItem& entry, const QString& cart, bool missing);
// The same for every column of a row; the cart stands in the first column, its title in the
// second.
void Mark(QTreeWidgetItem& row, const QString& cart, bool missing);
bool IsMarked(const QListWidgetItem& entry);
bool IsMarked(const QTreeWidgetItem& row);

} // namespace MissingCartMark
