#pragma once

#include <QModelIndex>
#include <QString>

#include <string>

class QAbstractButton;
class QAbstractItemView;
class QFont;
class QHeaderView;
class QLabel;
class QLineEdit;
class QSize;

// Whether texts read whole where the layout put them, measured with the fonts they are drawn in
// against the widgets' real geometry. Each check gives an empty text when the text fits, and
// otherwise says what is cut and by how much (a standard string, which every test prints).
namespace TextFits {

// Wrapped at its blanks (laid out with the drawing flags given) within room; one line when the
// flags do not wrap.
std::string InRoom(const QFont& font, const QString& text, const QSize& room, int flags);
// A label, wrapped or on one line as it is set.
std::string Label(const QLabel& label);
// A button or check box: its caption beside its indicator or picture.
std::string Button(const QAbstractButton& button);
// A text box: what it shows, inside its frame and margins.
std::string LineEdit(const QLineEdit& box);
// A cell of a list or table, wrapped where the view wraps, within the list's width.
std::string Cell(const QAbstractItemView& view, const QModelIndex& index);
// A column's heading.
std::string Heading(const QHeaderView& header, int section);

} // namespace TextFits
