/*
 * Applies one action to whichever of several Qt widget types is passed, trying qobject_cast for
 * each in turn; a widget of any other type is left alone.
 */
#include "IFormUtility.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QStyle>

void IFormUtility::SelectAllText(QWidget* box) {
    // A combo box without a line edit, which is not editable, has no text to select and is
    // skipped.
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void IFormUtility::EnableControl(QWidget* control, bool enabled) {
    if (!control)
        return;
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    // The colours come from the style's standard palette rather than the control's current one; a
    // control without a style gets a default QPalette.
    const QPalette standard = control->style() ? control->style()->standardPalette() : QPalette();
    // Only the Base role changes; every other colour the control had is kept.
    palette.setColor(QPalette::Base,
                     enabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    control->setPalette(palette);
}

int IFormUtility::FindByItemData(QWidget* list, const QVariant& value) {
    // findData searches Qt::UserRole by default, the same role the list-widget branch compares.
    if (auto* combo = qobject_cast<QComboBox*>(list))
        return combo->findData(value);
    if (auto* widget = qobject_cast<QListWidget*>(list)) {
        for (int i = 0; i < widget->count(); ++i) {
            // The first match wins, and the comparison uses QVariant equality.
            if (widget->item(i)->data(Qt::UserRole) == value)
                return i;
        }
    }
    return -1;
}
