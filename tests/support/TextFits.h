#pragma once

#include <QModelIndex>
#include <QString>

class QAbstractButton;
class QAbstractItemView;
class QFont;
class QHeaderView;
class QLabel;
class QLineEdit;
class QSize;

// Whether texts read whole where the layout put them, measured with the fonts they are drawn in
// against the widgets' real geometry. Each check gives an empty text when the text fits, and
// otherwise says what is cut and by how much.
namespace TextFits {

// Wrapped at its blanks (laid out with the drawing flags given) within room; one line when the
// flags do not wrap.
QString InRoom(const QFont& font, const QString& text, const QSize& room, int flags);
// A label, wrapped or on one line as it is set.
QString Label(const QLabel& label);
// A button or check box: its caption beside its indicator or picture.
QString Button(const QAbstractButton& button);
// A text box: what it shows, inside its frame and margins.
QString LineEdit(const QLineEdit& box);
// A cell of a list or table, wrapped where the view wraps.
QString Cell(const QAbstractItemView& view, const QModelIndex& index);
// A column's heading.
QString Heading(const QHeaderView& header, int section);

} // namespace TextFits
