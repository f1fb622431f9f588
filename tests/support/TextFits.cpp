/*
 * Checks whether a text fits the space that a widget gives it. Each check measures the text
 * against the widget's real size, using the widget's font or its style's size hints. InRoom
 * measures raw text against a rectangle. Label derives that rectangle from the label's contents
 * and margins and then defers to InRoom. The button, line edit, cell and heading checks compare a
 * size hint computed the way Qt lays the widget out. Every check returns an empty string on a fit,
 * and otherwise the message built by cut.
 */
#include "TextFits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace TextFits {

namespace {

// "OK" needing 30x16 in a room of 20x16 gives "\"OK\" needs 30x16, has 20x16".
std::string cut(const QString& text, const QSize& needed, const QSize& room) {
    return QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
        .arg(text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height())
        .toStdString();
}

} // namespace

std::string InRoom(const QFont& font, const QString& text, const QSize& room, int flags) {
    // Laying the text out in a rectangle of the room's size lets TextWordWrap break lines at that
    // width. The height needed then grows with the number of lines.
    const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), room), flags, text);
    return needed.width() <= room.width() && needed.height() <= room.height()
               ? std::string()
               : cut(text, needed.size(), room);
}

std::string Label(const QLabel& label) {
    const QString text = label.text();
    // The margin applies on both sides, but a negative indent, which QLabel treats as automatic,
    // counts as zero.
    const int margins = 2 * label.margin() + std::max(0, label.indent());
    // Only the width is reduced, since the margins and indent are taken as horizontal here.
    const QSize room = label.contentsRect().size() - QSize(margins, 0);
    return InRoom(label.font(), text, room,
                  int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0));
}

std::string Button(const QAbstractButton& button) {
    const QSize needed = button.sizeHint();
    // Only the width is compared, so a button that is too short but wide enough still passes.
    return needed.width() <= button.width() ? std::string()
                                            : cut(button.text(), needed, button.size());
}

std::string LineEdit(const QLineEdit& box) {
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    // The frame width is asked of the style only when the box draws a frame. Otherwise it stays 0,
    // so sizeFromContents adds no border.
    frame.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box) : 0;
    // The box's own side margins and its cursor, as QLineEdit lays its text out.
    constexpr int kTextMargins = 2 * 2 + 1;
    const QMargins margins = box.textMargins();
    // The text's own width plus the fixed margins and any margins set on the box. Its height is
    // one line of the box's font.
    const QSize text(box.fontMetrics().horizontalAdvance(box.displayText()) + kTextMargins +
                         margins.left() + margins.right(),
                     box.fontMetrics().height());
    // The style turns that text size into the whole box's size, frame included. This is compared
    // against the box's actual width.
    const QSize needed = box.style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, &box);
    return needed.width() <= box.width() ? std::string()
                                         : cut(box.displayText(), needed, box.size());
}

std::string Cell(const QAbstractItemView& view, const QModelIndex& index) {
    // Only what lies across the list's width is seen, whichever row is scrolled into view.
    const QRect place = view.visualRect(index).intersected(QRect(0, view.visualRect(index).top(),
                                                                 view.viewport()->width(),
                                                                 view.visualRect(index).height()));
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.rect = place;
    option.decorationSize = view.iconSize();
    option.showDecorationSelected = true;
    // Only a tree view's wordWrap is consulted. Other views are measured on one line.
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    if (tree && tree->wordWrap())
        option.features |= QStyleOptionViewItem::WrapText;
    // The delegate for that index gives the needed size under the same option the view would paint
    // with. Either dimension exceeding the clipped place reports a cut.
    const QSize needed = view.itemDelegateForIndex(index)->sizeHint(option, index);
    return needed.width() <= place.width() && needed.height() <= place.height()
               ? std::string()
               : cut(index.data().toString(), needed, place.size());
}

std::string Heading(const QHeaderView& header, int section) {
    const int needed = header.sectionSizeHint(section);
    const int has = header.sectionSize(section);
    // A heading is checked on its length along the header only, so the message shows 0 for both
    // heights.
    return needed <= has ? std::string()
                         : cut(header.model()->headerData(section, header.orientation()).toString(),
                               QSize(needed, 0), QSize(has, 0));
}

} // namespace TextFits
