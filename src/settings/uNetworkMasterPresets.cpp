/*
 * Keeps kPresets network-master presets, each a mode, an address and a QVT source, and shows them
 * as read-only rows of a three-column grid. Editing goes through two floating editors: a mouse
 * release on the grid opens either a mode combo or a line edit over the current cell. Each change
 * is applied at once to every selected row in that column, and those rows are redrawn. LoadFrom
 * fills the presets from a cNetworkControl and SaveTo writes them back, while CheckPresets empties
 * the fields Tavrin mode ignores and reports the first preset that lacks a needed address. While
 * an editor has focus, the host dialog's OK button stops being the default, so Enter stays with
 * the editor.
 */
#include "uNetworkMasterPresets.h"

#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "SettingsControls.h"
#include "cNetworkControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <cmath>

namespace {

// The sizes below are in twips and are divided by this constant to get pixels.
constexpr int kTwips = IGeneralUtility::kTwipsPerPixel;
constexpr int kNumberColumnTwips = 400;
constexpr int kModeColumnTwips = 1200;
constexpr int kRowTwips = 300;

// Indexed by mode value from nmNone to nmSerial, which gives the mode editor its item texts.
const char* const kModeTexts[] = {"None", "Tavrin", "TavrinNetwork", "Serial"};

// Cells can be selected but not edited in place; values change only through the floating editors.
QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

} // namespace

// Both editors are children of the grid so they can be laid over its cells.
uNetworkMasterPresets::uNetworkMasterPresets(QWidget* parent)
    : QWidget(parent), m_grid(new QTableWidget(this)), m_modeEditor(new QComboBox(m_grid)),
      m_textEditor(new QLineEdit(m_grid)) {
    m_grid->setObjectName(QStringLiteral("grdNMBCD"));
    m_grid->setColumnCount(3);
    m_grid->setRowCount(kPresets);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Mode"),
                                       QStringLiteral("Network Master Address"),
                                       QStringLiteral("QVT Source")});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setFixedWidth(kNumberColumnTwips / kTwips);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowTwips / kTwips);
    // The grid's own editing is off; OpenEditor takes its place.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A contiguous selection lets one edit apply to a block of rows.
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Presets are numbered from 1 in the header and in the public methods, and row n - 1 shows
    // preset n.
    for (int n = 1; n <= kPresets; ++n) {
        m_grid->setVerticalHeaderItem(n - 1, new QTableWidgetItem(QString::number(n)));
        for (int column = colMode; column <= colQVTSource; ++column)
            m_grid->setItem(n - 1, column, readOnlyItem(QString()));
    }
    // Watching the viewport lets a mouse release open an editor.
    m_grid->viewport()->installEventFilter(this);
    // Scrolling moves cells out from under an open editor, so both editors are hidden.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &uNetworkMasterPresets::HideEditors);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &uNetworkMasterPresets::HideEditors);

    m_modeEditor->setObjectName(QStringLiteral("comboNetMasterType"));
    for (int mode = nmNone; mode <= nmSerial; ++mode)
        m_modeEditor->addItem(QLatin1String(kModeTexts[mode]), mode);
    m_modeEditor->hide();
    m_modeEditor->installEventFilter(this);
    // Only a choice by the user applies; setting the list when it opens does not.
    connect(m_modeEditor, &QComboBox::activated, this, &uNetworkMasterPresets::applyMode);

    m_textEditor->setObjectName(QStringLiteral("txtNMBCD"));
    m_textEditor->hide();
    m_textEditor->installEventFilter(this);
    // textEdited fires only on user edits, not on the setText in OpenEditor, so opening an editor
    // changes nothing.
    connect(m_textEditor, &QLineEdit::textEdited, this, &uNetworkMasterPresets::applyText);
}

// With no button set, editorFocused does nothing.
void uNetworkMasterPresets::SetHostOkButton(QPushButton* ok) {
    m_ok = ok;
}

// Reads every preset first, then redraws all rows with updates off. The current cell becomes
// preset 1's Mode.
void uNetworkMasterPresets::LoadFrom(const cNetworkControl& control) {
    for (int n = 1; n <= kPresets; ++n) {
        Preset& preset = m_presets[n - 1];
        const auto index = static_cast<std::int16_t>(n);
        preset.Address = control.MasterHWBCDAddress(index);
        preset.Mode = control.MasterHWBCDMode(index);
        preset.QVTSource = control.MasterHWBCDQVTSource(index);
    }
    m_grid->setUpdatesEnabled(false);
    for (int n = 1; n <= kPresets; ++n)
        DisplayNMBCDRow(n);
    m_grid->setCurrentCell(0, colMode);
    m_grid->setUpdatesEnabled(true);
}

// Returns the 1-based number of the first TavrinNetwork or Serial preset whose address is empty,
// or 0 if there is none. Tavrin presets before that point lose their address and QVT source; rows
// after it are left untouched.
int uNetworkMasterPresets::CheckPresets() {
    for (int n = 1; n <= kPresets; ++n) {
        Preset& preset = m_presets[n - 1];
        if (preset.Mode == nmTavrin) {
            preset.Address.clear();
            preset.QVTSource.clear();
        } else if ((preset.Mode == nmTavrinNetwork || preset.Mode == nmSerial) &&
                   preset.Address.isEmpty()) {
            return n;
        }
    }
    return 0;
}

// The QVT source is saved only for Serial presets, judged by reading back the mode just written.
// Other modes save an empty source.
void uNetworkMasterPresets::SaveTo(cNetworkControl& control) const {
    for (int n = 1; n <= kPresets; ++n) {
        const Preset& preset = m_presets[n - 1];
        const auto index = static_cast<std::int16_t>(n);
        control.SetMasterHWBCDMode(index, preset.Mode);
        control.SetMasterHWBCDAddress(index, preset.Address);
        control.SetMasterHWBCDQVTSource(
            index, control.MasterHWBCDMode(index) == nmSerial ? preset.QVTSource : QString());
    }
}

// Numbers outside 1..kPresets are ignored. Tavrin shows fixed texts instead of its stored values,
// and any other unlisted mode, nmNone included, shows three blank cells.
void uNetworkMasterPresets::DisplayNMBCDRow(int n) {
    if (!validPreset(n))
        return;
    const Preset& preset = m_presets[n - 1];
    QString texts[3];
    switch (preset.Mode) {
    case nmTavrin:
        texts[0] = QStringLiteral("Tavrin");
        texts[1] = QStringLiteral("(Not Applicable)");
        texts[2] = QStringLiteral("(Automatic)");
        break;
    case nmTavrinNetwork:
        texts[0] = QStringLiteral("TavrinNetwork");
        texts[1] = preset.Address;
        texts[2] = QStringLiteral("(Automatic)");
        break;
    case nmSerial:
        texts[0] = QStringLiteral("Serial");
        texts[1] = preset.Address;
        texts[2] = preset.QVTSource;
        break;
    default:
        break;
    }
    for (int column = colMode; column <= colQVTSource; ++column)
        m_grid->item(n - 1, column)->setText(texts[column]);
}

// A number out of range gives 0 here and an empty string from the two getters below.
std::int32_t uNetworkMasterPresets::Mode(int n) const {
    return validPreset(n) ? m_presets[n - 1].Mode : 0;
}

QString uNetworkMasterPresets::Address(int n) const {
    return validPreset(n) ? m_presets[n - 1].Address : QString();
}

QString uNetworkMasterPresets::QVTSource(int n) const {
    return validPreset(n) ? m_presets[n - 1].QVTSource : QString();
}

// When the current cell lies inside a selected range, that range's rows become the edit rows, and
// the last matching range wins. The selection is narrowed even when no editor opens, as happens
// for the text columns of None or Tavrin rows.
void uNetworkMasterPresets::OpenEditor() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const int column = current.column();
    int top = row;
    int bottom = row;
    for (const QTableWidgetSelectionRange& range : m_grid->selectedRanges()) {
        if (range.topRow() <= row && row <= range.bottomRow() && range.leftColumn() <= column &&
            column <= range.rightColumn()) {
            top = range.topRow();
            bottom = range.bottomRow();
        }
    }
    // The selection keeps its rows but only the current column.
    m_grid->selectionModel()->select(
        QItemSelection(m_grid->model()->index(top, column), m_grid->model()->index(bottom, column)),
        QItemSelectionModel::ClearAndSelect);

    // m_presets is indexed by the 0-based grid row, and the current row supplies each editor's
    // starting value.
    const Preset& anchor = m_presets[row];
    if (column == colMode) {
        m_modeEditor->setCurrentIndex(IFormUtility::FindByItemData(m_modeEditor, anchor.Mode));
    } else if (anchor.Mode == nmTavrinNetwork || anchor.Mode == nmSerial) {
        m_textEditor->setText(column == colAddress ? anchor.Address : anchor.QVTSource);
    } else {
        return;
    }
    // Stored only when an editor will show, since applyMode and applyText act on exactly these
    // rows and column.
    m_editTop = top;
    m_editBottom = bottom;
    m_editColumn = column;
    QWidget* editor = column == colMode ? static_cast<QWidget*>(m_modeEditor) : m_textEditor;
    SettingsControls::placeOverCell(editor, m_grid, row, column, column != colMode);
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
}

void uNetworkMasterPresets::HideEditors() {
    m_modeEditor->hide();
    m_textEditor->hide();
}

// Sets the chosen mode on each edit row and redraws it, passing row + 1 because DisplayNMBCDRow
// takes 1-based numbers. Nothing happens if the mode column is not being edited or no item is
// chosen.
void uNetworkMasterPresets::applyMode(int index) {
    if (m_editColumn != colMode || index < 0)
        return;
    const std::int32_t mode = m_modeEditor->itemData(index).toInt();
    for (int row = m_editTop; row <= m_editBottom; ++row) {
        m_presets[row].Mode = mode;
        DisplayNMBCDRow(row + 1);
    }
}

// Every keystroke writes the whole text into each edit row, so with rows 2 to 4 selected all three
// get the same address.
void uNetworkMasterPresets::applyText(const QString& text) {
    if (m_editColumn != colAddress && m_editColumn != colQVTSource)
        return;
    for (int row = m_editTop; row <= m_editBottom; ++row) {
        if (m_editColumn == colAddress)
            m_presets[row].Address = text;
        else
            m_presets[row].QVTSource = text;
        DisplayNMBCDRow(row + 1);
    }
}

// True when the focus is on the mode combo's popup list or on a widget inside it.
bool uNetworkMasterPresets::focusInModeList() const {
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* list = m_modeEditor->view();
    return focus && (focus == list || list->isAncestorOf(focus));
}

// While an editor has focus, OK stops being the default so Enter reaches the editor.
void uNetworkMasterPresets::editorFocused(bool focused) {
    if (m_ok)
        m_ok->setDefault(!focused);
}

// Viewport events always continue, so the grid still handles the click and updates its selection;
// the editor opens on the release.
bool uNetworkMasterPresets::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            OpenEditor();
        return false;
    }
    if (watched != m_modeEditor && watched != m_textEditor)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            static_cast<QWidget*>(watched)->hide();
            editorFocused(false);
            // The grid takes the keys again: the next Enter or Esc is the dialog's.
            m_grid->setFocus();
            return true;
        }
        // An address never holds a blank; a QVT source path may.
        if (watched == m_textEditor && m_editColumn == colAddress && key->key() == Qt::Key_Space)
            return true;
        return false;
    }
    case QEvent::ShortcutOverride: {
        // Enter and Esc belong to the editor, not to the dialog's buttons.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape)
            event->accept();
        return false;
    }
    case QEvent::FocusIn:
        // Selecting all text means the first keystroke replaces the old value.
        if (watched == m_textEditor)
            IFormUtility::SelectAllText(m_textEditor);
        editorFocused(true);
        return false;
    case QEvent::FocusOut:
        // The mode editor's own list takes the focus while it is open: the editor stays for the
        // choice made there.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason || focusInModeList())
            return false;
        // Any other focus loss closes the editor. Edits were applied keystroke by keystroke, so
        // nothing is lost.
        static_cast<QWidget*>(watched)->hide();
        editorFocused(false);
        return false;
    default:
        return false;
    }
}

void uNetworkMasterPresets::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grid fills the whole widget, and the column widths are recomputed for each size.
    m_grid->setGeometry(rect());
    setColumnWidths();
}

// Mode is as wide as its list needs to show the longest mode whole, beside the grid's line
// (never narrower than designed); the two texts share the rest.
void uNetworkMasterPresets::setColumnWidths() {
    m_modeEditor->ensurePolished();
    const int modeTwips =
        std::max(kModeColumnTwips, (m_modeEditor->sizeHint().width() + 1) * kTwips);
    const int gridTwips = m_grid->width() * kTwips;
    // For a 9000-twip grid with the mode column at 1200: (9000 - 60 - 400 - 1200 - 255) / 2 =
    // 3542.5, which nearbyint rounds to 3542 in the default rounding mode.
    const double textTwips =
        std::nearbyint((gridTwips - 60 - kNumberColumnTwips - modeTwips - 255) / 2.0);
    m_grid->setColumnWidth(colMode, modeTwips / kTwips);
    // Each text column is at least 20 pixels wide, even when a narrow grid makes the computed
    // width negative.
    const int textPixels = std::max(20, static_cast<int>(textTwips) / kTwips);
    m_grid->setColumnWidth(colAddress, textPixels);
    m_grid->setColumnWidth(colQVTSource, textPixels);
}
