// The usage grid's mouse handling and the editors that open over a clicked cell.
#include "HardwareGridEdits.h"
#include "SettingsControls.h"
#include "uHardwareCardTab.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>

using HardwareUsages::Choice;

// Rows count from 1, so row 0 is never a line, and a row is a line only while both the grid has it
// and the card can hold that many lines.
bool uHardwareCardTab::lineExists(int row) const {
    return row >= 1 && row <= m_grid->rowCount() && row <= HWCard::kMaxLines;
}

bool uHardwareCardTab::inputLine(int row) const {
    return m_card.Line(row).LineType == hwLineInput;
}

QList<int> uHardwareCardTab::selectedRows() const {
    if (!lineExists(m_row))
        return {};
    // The far end is clamped into the grid: a drag that ended with m_rowSel past the last row
    // still gives the rows up to the last one.
    const int last = std::clamp(m_rowSel, 1, int(m_grid->rowCount()));
    // The anchor must be a line, or no row is selected at all.
    return HardwareGridEdits::SelectedRows(m_row, last);
}

void uHardwareCardTab::SetCellSelection(int row, int col, int rowSel, int colSel) {
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    Q_UNUSED(colSel); // the selection shrinks to the clicked column
    if (!lineExists(row))
        return;
    // Grid rows count from 0, and min/max lets a drag run upwards. For example, row 5 dragged up
    // to rowSel 2 selects grid rows 1 to 4 in the clicked column only.
    m_grid->clearSelection();
    m_grid->setRangeSelected(
        QTableWidgetSelectionRange(std::min(row, rowSel) - 1, col, std::max(row, rowSel) - 1, col),
        true);
}

void uHardwareCardTab::SelectCell(int row, int col) {
    // Editors close first, so none stays over the cell being left.
    closeEditors();
    SetCellSelection(row, col, row, col);
    if (!lineExists(row))
        return;
    // The Current flag moves the current cell without replacing the selection that
    // SetCellSelection just made.
    m_grid->setCurrentCell(row - 1, col, QItemSelectionModel::Current);
    m_grid->scrollTo(m_grid->model()->index(row - 1, col));
    m_grid->setFocus();
}

void uHardwareCardTab::gridMouse(QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!index.isValid())
            return;
        // Only a press on a cell starts a drag, so a release that follows a press outside the
        // cells is ignored.
        m_dragging = true;
        m_row = m_rowSel = index.row() + 1;
        m_col = index.column();
        break;
    case QEvent::MouseMove:
        if (m_dragging && index.isValid())
            m_rowSel = index.row() + 1;
        break;
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return;
        m_dragging = false;
        if (index.isValid())
            m_rowSel = index.row() + 1;
        // After the view has taken the release, so the selection shown is ours.
        QMetaObject::invokeMethod(
            this,
            [this] {
                SetCellSelection(m_row, m_col, m_rowSel, m_col);
                GridMouseUp();
            },
            Qt::QueuedConnection);
        break;
    default:
        break;
    }
}

void uHardwareCardTab::closeEditors() {
    m_comboOptions->hide();
    // The mark goes idle before the list is cleared, as openList keeps it idle while filling, so
    // clearing it commits nothing.
    m_optionsMark = kIdle;
    m_comboOptions->clear();
    m_choices.clear();
    m_txtDescription->hide();
    m_txtInfo->hide();
    m_txtInfo->clear();
    // Back to the default, which is also what openList leaves for commitInfo.
    m_infoIsNumber = true;
}

void uHardwareCardTab::GridMouseUp() {
    closeEditors();
    if (!lineExists(m_row))
        return; // no line behind the row
    switch (m_col) {
    case colType:
        if (CardType() == hwCardAdvantech || CardType() == hwCardJoystick)
            return; // their directions follow from the card
        toggleType();
        break;
    case colActiveLow:
        toggleActiveLow();
        break;
    case colDescription:
        openDescription();
        break;
    case colAction:
        openUsageList();
        break;
    case colInfo1:
    case colInfo2:
        // colInfo1 gives parameter 1 and colInfo2 gives 2, matching the 1 to 4 marks that
        // commitOptions accepts. colInfo3 and colInfo4 open nothing and only redraw.
        openInfo(m_col - colAction);
        return; // the opener redraws where it must
    default:
        break;
    }
    // Toggles and openers change the working card or the editors, so every row is redrawn from it.
    UpdateGridDisplay();
}

void uHardwareCardTab::toggleType() {
    // The new direction follows the clicked line alone and is set on every selected row. For
    // example, clicking an input with rows 2 to 4 selected makes all three outputs, even those
    // that already were.
    const std::int32_t type = inputLine(m_row) ? hwLineOutput : hwLineInput;
    for (int row : selectedRows())
        m_card.Line(row).LineType = type;
}

void uHardwareCardTab::toggleActiveLow() {
    // Each row flips on its own, so rows that differed still differ afterwards.
    for (int row : selectedRows())
        m_card.Line(row).ActiveLow = !m_card.Line(row).ActiveLow;
}

void uHardwareCardTab::openDescription() {
    m_txtDescription->setText(m_card.Line(m_row).Description.trimmed());
    SettingsControls::placeOverCell(m_txtDescription, m_grid, m_row - 1, m_col, false);
    m_txtDescription->show();
    m_txtDescription->setFocus();
    // This selects the first kMaxDescription (20) characters, so typing replaces them.
    m_txtDescription->setSelection(0, kMaxDescription);
}

void uHardwareCardTab::openUsageList() {
    const QList<Choice> usages = HardwareUsages::UsageList(inputLine(m_row), m_offering.Offer);
    const std::int32_t action = m_card.Line(m_row).Action;
    const auto found = std::find_if(usages.begin(), usages.end(),
                                    [action](const Choice& c) { return c.Value == action; });
    // If the line's current action is not in the list, the first entry is preselected.
    openList(usages, found == usages.end() ? 0 : int(found - usages.begin()), kUsage);
}

void uHardwareCardTab::openInfo(int parameter) {
    using Kind = HardwareGridEdits::InfoEditor::Kind;
    const HardwareGridEdits::InfoEditor editor = HardwareGridEdits::InfoEditorOf(
        m_card.Line(m_row), parameter, m_offering.Offer, m_offering.CommandNames);
    switch (editor.Editor) {
    case Kind::Number:
    case Kind::Text:
        openValueBox(editor.Text, editor.Editor == Kind::Number);
        break;
    case Kind::List:
        openList(editor.Choices, editor.Position, parameter);
        // A list covers the cell without drawing it, so the row is redrawn now. Value boxes are
        // redrawn only by commitInfo.
        UpdateGridDisplay();
        break;
    case Kind::None:
        break;
    }
}

void uHardwareCardTab::openList(const QList<Choice>& choices, int position, int mark) {
    // Filled and preselected while the mark says idle, so nothing of it is committed.
    m_optionsMark = kIdle;
    m_comboOptions->clear();
    m_choices = choices;
    for (const Choice& choice : choices)
        m_comboOptions->addItem(choice.Text, choice.Value);
    if (!choices.isEmpty())
        m_comboOptions->setCurrentIndex(std::clamp(position, 0, int(choices.size()) - 1));
    m_optionsMark = mark;
    SettingsControls::placeOverCell(m_comboOptions, m_grid, m_row - 1, m_col, false);
    m_comboOptions->show();
    m_comboOptions->setFocus();
    // The popup opens only if the box really became visible, which show() alone does not ensure
    // while the tab is hidden.
    if (m_comboOptions->isVisible())
        m_comboOptions->showPopup();
}

void uHardwareCardTab::openValueBox(const QString& text, bool number) {
    m_infoIsNumber = number;
    m_txtInfo->setText(text); // while hidden: commits nothing
    SettingsControls::placeOverCell(m_txtInfo, m_grid, m_row - 1, m_col, true);
    m_txtInfo->show();
    m_txtInfo->setFocus();
    m_txtInfo->selectAll();
}

void uHardwareCardTab::commitOptions(int position) {
    // A position outside the list, such as -1 from an empty list, commits nothing, yet the box
    // still hides and the grid redraws.
    if (position >= 0 && position < m_choices.size()) {
        const QList<int> rows = selectedRows();
        // Mark kUsage commits an action, marks 1 to 4 commit the option of that info parameter,
        // and kIdle commits nothing.
        if (m_optionsMark == kUsage)
            HardwareGridEdits::CommitUsage(m_card, rows, m_choices.at(position).Value);
        else if (m_optionsMark >= 1 && m_optionsMark <= 4)
            HardwareGridEdits::CommitOption(m_card, rows, m_optionsMark, m_choices.at(position));
    }
    m_comboOptions->hide();
    UpdateGridDisplay();
}

void uHardwareCardTab::commitDescription() {
    // A hidden box commits nothing, which keeps setText in openDescription and closeEditors from
    // writing into the lines.
    if (m_txtDescription->isHidden())
        return;
    HardwareGridEdits::CommitDescription(m_card, selectedRows(), m_txtDescription->text());
    UpdateGridDisplay();
}

void uHardwareCardTab::commitInfo() {
    if (m_txtInfo->isHidden())
        return;
    // The parameter comes from the column, as in openInfo, and the number flag was set when the
    // box opened.
    HardwareGridEdits::CommitValue(m_card, selectedRows(), m_col - colAction, m_txtInfo->text(),
                                   m_infoIsNumber);
    UpdateGridDisplay();
}

void uHardwareCardTab::GridScrolled() {
    // The description is already in the lines; the value box stays where it was.
    m_comboOptions->hide();
    m_txtDescription->hide();
}

bool uHardwareCardTab::HideFocusedEditor() {
    // Only the first of the three that is focused and shown is hidden.
    for (QWidget* editor :
         {static_cast<QWidget*>(m_comboOptions), static_cast<QWidget*>(m_txtDescription),
          static_cast<QWidget*>(m_txtInfo)}) {
        if (editor->hasFocus() && !editor->isHidden()) {
            editor->hide();
            m_grid->setFocus();
            return true;
        }
    }
    return false;
}

bool uHardwareCardTab::editorKey(QWidget* editor, int key) {
    // Escape leaves the option list with the entry it shows chosen.
    if (key == Qt::Key_Escape && editor == m_comboOptions && !m_comboOptions->isHidden()) {
        commitOptions(m_comboOptions->currentIndex());
        m_grid->setFocus();
        return true;
    }
    if (key == Qt::Key_Escape)
        return HideFocusedEditor();
    // Other keys are left to the editor itself.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    editor->hide();
    m_grid->setFocus();
    return true;
}

bool uHardwareCardTab::eventFilter(QObject* watched, QEvent* event) {
    // Mouse events are only watched and never swallowed, so the view still makes its own
    // selection. This is why the release handler is queued.
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease)
            gridMouse(event);
        return false;
    }
    if (watched == m_comboOptions->view()) {
        // Escape on the open list takes the entry it points at, and closes the list and its box
        // at once.
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        // The row highlighted in the popup is taken, not the box's current entry, which has not
        // yet followed the highlight.
        const int position = m_comboOptions->view()->currentIndex().row();
        m_comboOptions->hidePopup();
        commitOptions(position);
        m_grid->setFocus();
        return true;
    }
    // Every other watched object is treated as one of the editors.
    auto* editor = qobject_cast<QWidget*>(watched);
    if (!editor)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return editorKey(editor, static_cast<QKeyEvent*>(event)->key());
    case QEvent::FocusOut:
        // The list's own drop-down takes the focus for a while, and a view that took the focus
        // with the click which opened the list may take it back meanwhile; neither is leaving.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            !(editor == m_comboOptions && m_comboOptions->view()->isVisible()))
            editor->hide();
        return false;
    default:
        return false;
    }
}
