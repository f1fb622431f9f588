#pragma once

#include "CheckedNumber.h"
#include "CodePage.h"
#include "MessageBox.h"
#include "ProfileIni.h"
#include "TwipsLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

// Small builders and readers shared by the settings dialogs' tabs.
namespace SettingsControls {

using TwipsLayout::Place;

template <typename T> T named(T widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width) {
    auto* result = named(new QLabel(caption, parent), name);
    Place(result, left, top, width);
    return result;
}

inline QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width,
                          int maxLength = 0) {
    auto* box = named(new QLineEdit(parent), name);
    Place(box, left, top, width);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

inline QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int height) {
    auto* box = named(new QGroupBox(caption, parent), name);
    // The tab page starts below the tabs; the designed tops count from the tab control's top.
    Place(box, left, top - 300, 7960, height);
    return box;
}

inline double numericValue(const QLineEdit* box) {
    return ProfileIni::LeadingNumber(box->text());
}

// What the profile stores as a whole number reads back only when it is one.
inline bool isWholeNumber(double value) {
    return std::floor(value) == value;
}

// Halves go to the even neighbour; numbers past the type's range stop at its ends.
template <typename T> T roundedTo(double value) {
    return CheckedNumber::Clamped<T>(value);
}

// Puts an editor in front of a cell of a grid inside the editor's parent: the cell's width, and
// the cell's height or the editor's own.
inline void placeOverCell(QWidget* editor, const QTableView* grid, int row, int column,
                          bool cellHeight) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    const QPoint topLeft = grid->viewport()->mapTo(editor->parentWidget(), cell.topLeft());
    editor->setGeometry(topLeft.x(), topLeft.y(), cell.width(),
                        cellHeight ? cell.height() : editor->sizeHint().height());
    editor->raise();
}

// A typed text the settings files cannot store: the box or grid that holds it and the message
// that names its characters.
struct UnstorableText {
    QWidget* Holder = nullptr;
    QString Message;
};

// A text a dialog will write that no box shows as it is written (a file chosen by its title),
// what it is, and the control that chooses it.
struct ChosenText {
    QWidget* Holder = nullptr;
    QString What; // "The serial profile file"
    QString Text;
};

// The file name in a hidden list beside the title chosen in the list that shows the titles, in
// the same order; empty when none is chosen.
inline QString ChosenFileName(const QComboBox* titles, const QListWidget* files) {
    const int index = titles->currentIndex();
    return index >= 0 && index < files->count() ? files->item(index)->text() : QString();
}

// The serial control profile a settings dialog stores by its file name, chosen by its title.
inline ChosenText ChosenSerialProfile(QComboBox* titles, const QListWidget* files) {
    return {titles, QStringLiteral("The serial profile file"), ChosenFileName(titles, files)};
}

// The first text box or grid cell under root, or else the first chosen text, whose text the
// settings files' code page cannot hold (a cell is made its grid's current one); none when
// every one can be stored.
inline std::optional<UnstorableText> FindUnstorableText(const QWidget* root,
                                                        const QList<ChosenText>& chosen = {}) {
    for (QLineEdit* box : root->findChildren<QLineEdit*>()) {
        if (const QString message = CodePage::Refusal(box->text()); !message.isEmpty())
            return UnstorableText{box, message};
    }
    for (QTableWidget* grid : root->findChildren<QTableWidget*>()) {
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column) {
                const QTableWidgetItem* cell = grid->item(row, column);
                const QString message = cell ? CodePage::Refusal(cell->text()) : QString();
                if (!message.isEmpty()) {
                    grid->setCurrentCell(row, column);
                    return UnstorableText{grid, message};
                }
            }
    }
    for (const ChosenText& text : chosen) {
        if (const QString message = CodePage::Refusal(text.Text); !message.isEmpty())
            return UnstorableText{text.Holder, text.What + QLatin1Char(' ') + message};
    }
    return std::nullopt;
}

// Shows the modal dialog until it is cancelled (false) or what it confirmed is saved (true). A
// save that fails is said with its reason; restore puts back what the dialog changed, so that
// the program holds what the files still hold, and the dialog shows again with its edits.
inline bool ShowUntilSaved(QDialog& dialog, const std::function<bool()>& cancelled,
                           const std::function<bool(QString& error)>& save,
                           const std::function<void()>& restore) {
    for (;;) {
        dialog.exec();
        if (cancelled())
            return false;
        QString error;
        if (save(error))
            return true;
        restore();
        MessageBox::show(
            QStringLiteral("The settings were not saved, and nothing was changed:\n\n") + error,
            MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
    }
}

// The page of the tabs that holds the widget; -1 when none does.
inline int TabHolding(const QTabWidget* tabs, const QWidget* widget) {
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (tabs->widget(tab)->isAncestorOf(widget))
            return tab;
    }
    return -1;
}

// The boxes were designed for a narrower font than this system may have: a caption that does
// not fit grows into free room on its right, or else takes a smaller font.
inline void FitCaptions(QWidget* root) {
    const auto fits = [](QWidget* w) { return w->sizeHint().width() <= w->width(); };
    QList<QWidget*> captioned;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (!label->wordWrap())
            captioned << label;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && !qobject_cast<QGroupBox*>(button))
            captioned << button;
    for (QWidget* widget : captioned) {
        if (fits(widget) || !widget->parentWidget())
            continue;
        QRect wanted = widget->geometry();
        wanted.setWidth(std::min(widget->sizeHint().width(),
                                 widget->parentWidget()->width() - 4 - wanted.left()));
        bool free = true;
        for (QObject* object : widget->parentWidget()->children()) {
            auto* sibling = qobject_cast<QWidget*>(object);
            if (sibling && sibling != widget && !sibling->isHidden() && !sibling->isWindow() &&
                sibling->geometry().intersects(wanted) &&
                !sibling->geometry().intersects(widget->geometry()))
                free = false;
        }
        if (free)
            widget->setGeometry(wanted);
        QFont font = widget->font();
        while (!fits(widget) && font.pointSizeF() > 6.5) {
            font.setPointSizeF(font.pointSizeF() - 0.25);
            widget->setFont(font);
        }
    }
}

} // namespace SettingsControls
